#pragma once

#include "Decimal.h"
#include "KvDocument.h"

#include <QDateTime>
#include <QString>

class TKvDB;

// The cashier's hand-over at the end of a shift, one new `lapkasir` row each time:
//
//  - saldopenjualan: the cash this cashier's till sales left in the drawer (each sale's total
//    with its rounding, i.e. paid minus change), from the cashier's previous hand-over today, or
//    midnight, up to the moment of this report on the server's clock;
//  - saldosebelum: the counted balance last handed to this cashier in that shift (0 when none);
//  - saldosebenarnya: what the cashier counted; it starts as the sum of the two.
//
// A saved report is never written over: two tills handing over at once each add their own row.
class TLapKasir : public TKvDocument {
public:
    explicit TLapKasir(TKvDB* db = nullptr);

    // A new report of cashier iduser, stamped with the server's time now, its figures read.
    void New(int iduser);
    // The same at the given moment (the server's time, as New reads it).
    void NewAt(int iduser, const QDateTime& tanggal);

    int iduser() const { return m_iduser; }
    const QDateTime& tanggal() const { return m_tanggal; }
    // Where the shift's sales start: the cashier's previous hand-over today, else midnight.
    const QDateTime& shiftStart() const { return m_shiftStart; }
    const Decimal& saldosebelum() const { return m_saldosebelum; }
    const Decimal& saldopenjualan() const { return m_saldopenjualan; }
    const Decimal& saldosebenarnya() const { return m_saldosebenarnya; }
    int userdiberi() const { return m_userdiberi; }
    const QString& namaUserDiberi() const { return m_namaUserDiberi; }

    // Amounts below 0 are refused.
    void SetSaldoSebelum(const Decimal& amount);
    void SetSaldoSebenarnya(const Decimal& amount);
    // The user the drawer is handed to; 0 clears it.
    void SetUserDiberi(int iduser, const QString& nama);

    // "Diberikan kepada harus diisi" and the amounts, as EKvError.
    void Validate() const;
    static QString ReceiverMissingMessage() { return QStringLiteral("Diberikan kepada harus diisi"); }

    // SaveDocument in a transaction of its own; returns the new row's id.
    int Save();
    // The id of the saved report; 0 before.
    int id() const { return m_id; }

    // The cash of cashier iduser's till sales in (from, until].
    static Decimal SalesCash(TKvDB* db, int iduser, const QDateTime& from, const QDateTime& until);

    TKvDocumentHeader Header() const override;
    void Write(TKvDB* db, const QString& number) override;
    void Saved(const QString& number) override;

private:
    static void checkAmount(const Decimal& amount, const QString& label);

    TKvDB* m_db;
    int m_iduser = 0;
    QDateTime m_tanggal;
    QDateTime m_shiftStart;
    Decimal m_saldosebelum;
    Decimal m_saldopenjualan;
    Decimal m_saldosebenarnya;
    int m_userdiberi = 0;
    QString m_namaUserDiberi;
    int m_id = 0;
    quint64 m_writtenId = 0; // the row the last Write inserted; taken by Saved after the commit
};
