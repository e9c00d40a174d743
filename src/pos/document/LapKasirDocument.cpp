/*
 * Builds and saves a cashier's end-of-shift report. NewAt takes the shift window from the
 * cashier's earlier reports today, reads both balances from the database and clears the receiver
 * and id. New only adds the server's clock. The setters let the screen change the counted amounts
 * and the receiver. Save validates and calls SaveDocument; Write inserts the row and keeps its id,
 * which Saved copies into id().
 */
#include "LapKasirDocument.h"

#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "TypeUnit.h"

TLapKasir::TLapKasir(TKvDB* db) : m_db(ModuleOr(db)) {}

void TLapKasir::New(int iduser) {
    NewAt(iduser, m_db->RefreshServerTime());
}

void TLapKasir::NewAt(int iduser, const QDateTime& tanggal) {
    // Whole seconds: the row stores seconds, and the next report's window starts at this one.
    const QDateTime at = tanggal.addMSecs(-tanggal.time().msec());
    // The day's window opens at midnight of the report's own date.
    const QDateTime midnight(at.date(), QTime(0, 0));
    const QString user = QString::number(iduser);
    const QString upTo = QuotedDateTime(at);

    // The cashier's latest report today, up to this moment, ends the previous shift.
    const QVariant previous = m_db->OpenScalar(
        QStringLiteral(
            "SELECT MAX(tanggal) FROM lapkasir WHERE iduser = %1 AND tanggal >= %2 AND tanggal <= %3")
            .arg(user, QuotedDateTime(midnight), upTo),
        ftDateTime);
    // With no earlier report today, the shift runs from midnight. Example: a report at 14:30:05
    // after one at 08:00:00 counts sales in (08:00:00, 14:30:05].
    const QDateTime start = previous.toDateTime().isValid() ? previous.toDateTime() : midnight;

    m_iduser = iduser;
    m_tanggal = at;
    m_shiftStart = start;
    m_saldopenjualan = SalesCash(m_db, iduser, start, at);
    // What was handed to this cashier during the shift; a count he handed on before (his own
    // previous report) is no longer in his drawer.
    m_saldosebelum = m_db->OpenScalarDecimal(
        QStringLiteral("SELECT saldosebenarnya FROM lapkasir WHERE userdiberi = %1 AND tanggal >= %2"
                       " AND tanggal <= %3 ORDER BY tanggal DESC, id DESC LIMIT 1")
            .arg(user, QuotedDateTime(start), upTo));
    // The counted amount starts as what should be in the drawer; the cashier can change it through
    // SetSaldoSebenarnya.
    m_saldosebenarnya = m_saldosebelum + m_saldopenjualan;
    // Receiver and id are cleared, so an object used for a second report carries neither the last
    // receiver nor the last saved id.
    m_userdiberi = 0;
    m_namaUserDiberi.clear();
    m_id = 0;
}

Decimal TLapKasir::SalesCash(TKvDB* db, int iduser, const QDateTime& from, const QDateTime& until) {
    // Paid at the till (bayar above 0; an invoice is paid later, through receipts): what stayed
    // in the drawer is the amount due, the total with its rounding, not the amount tendered.
    return ModuleOr(db)->OpenScalarDecimal(
        QStringLiteral(
            "SELECT COALESCE(SUM(subtotal - disknominal - disknilai - diskabcnominal + pajaknominal"
            " + pembulatan), 0) FROM jual WHERE iduser = %1 AND bayar > 0 AND tanggal > %2"
            " AND tanggal <= %3")
            .arg(QString::number(iduser), QuotedDateTime(from), QuotedDateTime(until)));
}

void TLapKasir::checkAmount(const Decimal& amount, const QString& label) {
    // Zero is allowed; only amounts below zero throw.
    if (amount < Decimal())
        throw EKvError(QStringLiteral("%1 tidak boleh kurang dari 0").arg(label));
}

void TLapKasir::SetSaldoSebelum(const Decimal& amount) {
    checkAmount(amount, QStringLiteral("Saldo Sebelum"));
    m_saldosebelum = amount;
}

void TLapKasir::SetSaldoSebenarnya(const Decimal& amount) {
    checkAmount(amount, QStringLiteral("Saldo Sebenarnya"));
    m_saldosebenarnya = amount;
}

void TLapKasir::SetUserDiberi(int iduser, const QString& nama) {
    // Any id below 1 clears the receiver and its name.
    m_userdiberi = iduser > 0 ? iduser : 0;
    m_namaUserDiberi = m_userdiberi ? nama : QString();
}

void TLapKasir::Validate() const {
    // NewAt must have run first.
    if (m_iduser <= 0 || !m_tanggal.isValid())
        throw EKvError(QStringLiteral("Laporan kasir belum dibuat"));
    if (m_userdiberi <= 0)
        throw EKvError(ReceiverMissingMessage());
    checkAmount(m_saldosebelum, QStringLiteral("Saldo Sebelum"));
    checkAmount(m_saldosebenarnya, QStringLiteral("Saldo Sebenarnya"));
}

int TLapKasir::Save() {
    Validate();
    SaveDocument(*this, m_db);
    return m_id;
}

TKvDocumentHeader TLapKasir::Header() const {
    TKvDocumentHeader h(QStringLiteral("lapkasir"), QStringLiteral("id"));
    h.editField.clear();
    return h;
}

// The number argument is unused; each Write inserts a new row and never updates one.
void TLapKasir::Write(TKvDB* db, const QString&) {
    db = ModuleOr(db);
    Validate();
    db->Execute(
        QStringLiteral("INSERT INTO lapkasir (iduser, tanggal, saldosebelum, saldopenjualan, saldosebenarnya,"
                       " userdiberi) VALUES (%1, %2, %3, %4, %5, %6)")
            .arg(QString::number(m_iduser), QuotedDateTime(m_tanggal), m_saldosebelum.toString(),
                 m_saldopenjualan.toString(), m_saldosebenarnya.toString(), QString::number(m_userdiberi)));
    // Held apart from m_id, which only Saved sets.
    m_writtenId = db->lastInsertId();
}

void TLapKasir::Saved(const QString&) {
    m_id = int(m_writtenId);
}
