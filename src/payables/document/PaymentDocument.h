#pragma once

#include "Decimal.h"
#include "KvDocument.h"
#include "PaymentSide.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class TKvDB;
class TKvDataset;

// A settlement row: this payment pays saldo on the document dokumen; maksimal is what was still
// owed on it, leaving this payment aside, when it was picked or loaded.
struct TSettlementLine {
    int nourut = 0;
    QString dokumen;
    Decimal saldo;
    Decimal maksimal;
};

// A means row: how much went by which way.
struct TMeansLine {
    int nourut = 0;
    Decimal saldo;
    QString metodebayar;
    QString nomordokumen;
    QDate tgldokumen;
    QVariant idbank;
    QString namabank;
};

// A document the payment may settle, as the database has it now.
struct TOpenDocument {
    QString dokumen;
    Decimal total;
    Decimal terbayar; // what every other payment paid on it
    Decimal sisa() const { return total - terbayar; }
};

// The supplier payment or customer receipt being entered or corrected (one object for both,
// told apart by its side): the header, the settlement rows and the means rows in the
// connection's own working tables, their totals, and the save through the documents' one
// pattern.
//
// The save locks the documents it settles (and those its stored version settled) in key order,
// then checks again, per document, that this payment's rows together stay within what every
// other payment left owed, that each belongs to the party and is on credit, that every amount is
// above 0 and that the two totals are equal; then draws the number, writes, and sets each
// touched document's flag to whether some settlement row names it.
//
// Every operation checks its input first and throws EKvError with one Indonesian message;
// nothing is changed then.
class TPaymentDocument : public QObject, public TKvDocument {
    Q_OBJECT
public:
    static constexpr int NoReferensiMaxLength = 30;
    static constexpr int NomorDokumenMaxLength = 30;

    // db null: the module's connection. Creates the working tables when the connection has none
    // yet and empties them.
    explicit TPaymentDocument(const TPaymentSide& side, TKvDB* db = nullptr, QObject* parent = nullptr);
    ~TPaymentDocument() override;

    const TPaymentSide& side() const { return m_side; }
    TKvDataset* qryPenyelesaian = nullptr; // the settlement rows, in row order
    TKvDataset* qryTerbayar = nullptr;     // the means rows, in row order, with the bank's name

    // --- the payment -------------------------------------------------------------------------
    // A new payment dated today (the server's date): no party, no rows.
    void New(const QDate& today);
    // The stored payment number with its rows; EKvError "Data tidak ditemukan" when it is gone.
    // Each row may pay up to what is owed on its document leaving this payment aside. The stored
    // date is kept.
    void Load(const QString& number);
    const QString& number() const { return m_number; }
    bool isNew() const { return m_number.isEmpty(); }
    bool isPosted() const { return m_posted; }

    // --- header ------------------------------------------------------------------------------
    void SetTanggal(const QDate& tanggal);
    QDate tanggal() const { return m_tanggal; }
    // Another party clears the settlement rows: they were that party's documents.
    void SetParty(const QVariant& id, const QString& nama);
    const QVariant& idparty() const { return m_idparty; }
    const QString& partyName() const { return m_partyName; }
    void SetNoReferensi(const QString& text);
    const QString& noReferensi() const { return m_noreferensi; }
    void SetMemo(const QString& memo) { m_memo = memo; }
    const QString& memo() const { return m_memo; }

    // --- settlement ---------------------------------------------------------------------------
    QList<TSettlementLine> SettlementLines() const;
    // The party's document as the database has it now; EKvError when it is not there, not the
    // party's, or cash.
    TOpenDocument OpenDocument(const QString& dokumen) const;
    // Puts the document on row nourut (0: a new row) with what is still owed on it less what
    // the other rows of this payment already pay on it; refused when nothing is left. Returns
    // the row's number.
    int SetDokumen(int nourut, const QString& dokumen);
    // The amount paid on the row. Above what is left for it, it is cut to that and the
    // over-payment message returned (empty otherwise); below 0 refused.
    QString SetSaldo(int nourut, const Decimal& saldo);
    void RemoveSettlement(int nourut);
    Decimal TotalSettled() const;

    // --- means ---------------------------------------------------------------------------------
    static QStringList Methods(); // "B/G", "Cash", "Cek", "Transfer"
    QList<TMeansLine> MeansLines() const;
    // The amount of row nourut (0: a new row, paid in cash until said otherwise); below 0
    // refused. Returns the row's number.
    int SetMeansSaldo(int nourut, const Decimal& saldo);
    // One of Methods(); cash drops the bank.
    void SetMetode(int nourut, const QString& metode);
    void SetNomorDokumen(int nourut, const QString& text);
    void SetTglDokumen(int nourut, const QDate& date);
    // Why the row cannot take a bank ("Silakan isi jumlah saldo terlebih dahulu", "Metode bayar
    // ini tidak memerlukan bank"); empty when it can.
    QString BankRefusal(int nourut) const;
    void SetBank(int nourut, const QVariant& idbank, const QString& namabank);
    void RemoveMeans(int nourut);
    Decimal TotalPaid() const;

    // --- save ----------------------------------------------------------------------------------
    QString OverPaymentMessage() const;
    QString TotalsMismatchMessage() const;
    QString EmptyMessage() const;
    // The required field left empty ("Supplier", "Pelanggan"), or empty.
    QString MissingField() const;
    // Everything that can be checked without locks, in the save's order.
    void Validate() const;

    TKvDocumentHeader Header() const override;
    QList<TKvDocumentRef> Sources() const override;
    QString NumberingKind() const override;
    void CheckUnderLock(TKvDB* db) override;
    void Write(TKvDB* db, const QString& number) override;
    void Saved(const QString& number) override;
    QString Save();

    // What the register's Hapus runs inside its guarded transaction: the settled documents
    // locked in key order, the rows and the header deleted, the documents' flags set again.
    static void DeleteStatements(TKvDB* db, const TPaymentSide& side, const QString& number);
    // How the register posts, un-posts and deletes a payment (no stock card rows).
    static TKvPostingDef PostingDef(const TPaymentSide& side);
    // Sets each document's flag to whether some settlement row names it.
    static void RecomputeFlags(TKvDB* db, const TPaymentSide& side, const QStringList& documents);

Q_SIGNALS:
    void settlementChanged();
    void meansChanged();

private:
    void exec(const QString& sql) const;
    void reloadSettlement();
    void reloadMeans();
    TSettlementLine settlementLine(int nourut) const;
    TMeansLine meansLine(int nourut) const;
    // What the other rows of this payment pay on dokumen.
    Decimal paidOnOtherRows(const QString& dokumen, int nourut) const;
    QStringList storedDocuments(TKvDB* db) const;
    QString sourceName(const QString& dokumen) const;

    const TPaymentSide& m_side;
    TKvDB* m_db;
    QString m_number;
    QDateTime m_loadedEdit;
    bool m_posted = false;
    QDate m_tanggal;
    QVariant m_idparty;
    QString m_partyName;
    QString m_noreferensi;
    QString m_memo;
};
