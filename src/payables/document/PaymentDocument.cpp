/*
 * Holds one payment or receipt while it is entered, using two temporary tables on the connection.
 * Settlement rows name a document and the amount paid on it; means rows carry an amount, method,
 * document number, date and bank. qryPenyelesaian and qryTerbayar read them back. Every setter
 * writes SQL to a temporary table and then reloads its dataset, which emits settlementChanged or
 * meansChanged; line lists and totals come from those datasets, so each write must be followed by
 * its reload. Save hands the object to SaveDocument, and Write and DeleteStatements finish by
 * recomputing each touched document's flag.
 */
#include "PaymentDocument.h"

#include "KvDocumentSupport.h"
#include "PaymentSQL.h"

#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvFunctions.h"

#include <algorithm>

namespace {

// num gives plain decimal text for SQL literals; amount below formats with grouping (",0.##") and
// is used only in messages.
QString num(const Decimal& d) {
    return d.toString();
}

QString amount(const Decimal& d) {
    return FormatFloat(QStringLiteral(",0.##"), d);
}

// Int and LongLong values become Decimals directly, without going through text; other types are
// parsed from their string form, and null gives a default Decimal.
Decimal decimalOf(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return Decimal();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return Decimal(v.toLongLong());
    return Decimal::fromString(v.toString());
}

// Empty text becomes SQL null; anything else is quoted.
QString nullableText(const QString& s) {
    return s.isEmpty() ? QStringLiteral("null") : Quote(s);
}

// Drops empty keys, sorts and removes duplicates: {"B2", "", "A1", "B2"} becomes {"A1", "B2"}.
// Locks, reads and flag updates then always run in the same order.
QStringList distinctSorted(QStringList keys) {
    keys.removeAll(QString());
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

} // namespace

// Each table is created only if it does not exist yet and is then truncated. A second document of
// the same side on the same connection therefore uses the same tables and empties them.
TPaymentDocument::TPaymentDocument(const TPaymentSide& side, TKvDB* db, QObject* parent)
    : QObject(parent), m_side(side), m_db(ModuleOr(db)) {
    // Connection-private: every workstation enters its own payment.
    exec(QStringLiteral(" CREATE temporary table if not exists %1 ( %2 varchar(20) DEFAULT NULL,"
                        " nourut int(11) NOT NULL AUTO_INCREMENT,"
                        " tipetransaksi enum('Invoice','A/P C/N') DEFAULT 'Invoice',"
                        " %3 varchar(20) DEFAULT NULL, %4 varchar(20) DEFAULT NULL,"
                        " saldo decimal(19,4) DEFAULT '0.0000', bayar decimal(19,4) DEFAULT '0.0000',"
                        " MaksimalBayar decimal(19,4) DEFAULT '0.0000', PRIMARY KEY (`nourut`)) ")
             .arg(m_side.settlementTemp, m_side.key, m_side.sourceKey, m_side.sourceOther));
    exec(QStringLiteral(" CREATE temporary table if not exists %1 ( %2 varchar(20) DEFAULT NULL,"
                        " nourut int(11) NOT NULL AUTO_INCREMENT, saldo decimal(19,4) DEFAULT '0.0000',"
                        " metodebayar enum('B/G','Cash','Cek','Transfer') DEFAULT NULL,"
                        " nomordokumen varchar(30) DEFAULT NULL, tgldokumen date DEFAULT NULL,"
                        " idbank int(11) DEFAULT NULL, namabank varchar(30) DEFAULT NULL,"
                        " PRIMARY KEY (`nourut`) ) ")
             .arg(m_side.meansTemp, m_side.key));
    exec(QStringLiteral("TRUNCATE ") + m_side.settlementTemp);
    exec(QStringLiteral("TRUNCATE ") + m_side.meansTemp);

    qryPenyelesaian = new TKvDataset(m_db, this);
    qryPenyelesaian->setObjectName(QStringLiteral("qryPenyelesaian"));
    qryPenyelesaian->setReadOnly(true);
    // nourut is auto-increment, so ordering by it shows rows in the order they were entered.
    qryPenyelesaian->setSQL(QStringLiteral("select * from %1 order by nourut").arg(m_side.settlementTemp));
    qryTerbayar = new TKvDataset(m_db, this);
    qryTerbayar->setObjectName(QStringLiteral("qryTerbayar"));
    qryTerbayar->setReadOnly(true);
    qryTerbayar->setSQL(QStringLiteral("SELECT * FROM %1 order by nourut").arg(m_side.meansTemp));
    reloadSettlement();
    reloadMeans();
}

TPaymentDocument::~TPaymentDocument() = default;

void TPaymentDocument::exec(const QString& sql) const {
    m_db->Execute(sql);
}

// Display formats are set again after every open because the dataset is reopened each time.
void TPaymentDocument::reloadSettlement() {
    qryPenyelesaian->close();
    qryPenyelesaian->open();
    for (const char* f : {"saldo", "bayar", "MaksimalBayar"})
        qryPenyelesaian->setDisplayFormat(QString::fromLatin1(f), QStringLiteral(",0.00"));
    emit settlementChanged();
}

void TPaymentDocument::reloadMeans() {
    qryTerbayar->close();
    qryTerbayar->open();
    qryTerbayar->setDisplayFormat(QStringLiteral("saldo"), QStringLiteral(",0.00"));
    qryTerbayar->setDisplayFormat(QStringLiteral("tgldokumen"), QStringLiteral("dd mmmm yyyy"));
    emit meansChanged();
}

// --- the payment -------------------------------------------------------------------------------

void TPaymentDocument::New(const QDate& today) {
    // Clearing m_number makes the document new again. The invalid m_loadedEdit means no stored
    // version is held.
    m_number.clear();
    m_loadedEdit = QDateTime();
    m_posted = false;
    m_tanggal = today;
    m_idparty = QVariant();
    m_partyName.clear();
    m_noreferensi.clear();
    m_memo.clear();
    exec(QStringLiteral("truncate ") + m_side.settlementTemp);
    exec(QStringLiteral("truncate ") + m_side.meansTemp);
    reloadSettlement();
    reloadMeans();
}

void TPaymentDocument::Load(const QString& number) {
    // Both temporary tables are emptied before the header's existence is known. When it is missing
    // they are reloaded empty before the throw, so the grids do not keep the previous payment.
    const QString key = Quote(number);
    const auto h = OpenOn(m_db, QStringLiteral("SELECT h.*, p.nama FROM %1 h LEFT JOIN %2 p ON p.%3 = h.%3"
                                               " WHERE h.%4 = %5")
                                    .arg(m_side.header, m_side.party, m_side.partyKey, m_side.key, key));
    exec(QStringLiteral("DELETE FROM %1;").arg(m_side.settlementTemp));
    exec(QStringLiteral("DELETE FROM %1;").arg(m_side.meansTemp));
    if (h->isEmpty()) {
        reloadSettlement();
        reloadMeans();
        throw EKvError(QStringLiteral("Data tidak ditemukan"));
    }
    m_number = h->fieldByName(m_side.key).asString();
    // A correction keeps the day the money went, unless the user changes it.
    m_tanggal = h->fieldByName(QStringLiteral("tanggal")).asDate();
    m_idparty = h->fieldByName(m_side.partyKey).value();
    m_partyName = h->fieldByName(QStringLiteral("nama")).asString();
    m_noreferensi = h->fieldByName(QStringLiteral("noreferensi")).asString();
    m_memo = h->fieldByName(QStringLiteral("memo")).asString();
    m_posted = h->fieldByName(QStringLiteral("posting")).asInteger() != 0;
    // tgledit is the stored version's edit stamp; Header passes it on, and Write moves it forward
    // on every save.
    m_loadedEdit = h->fieldByName(QStringLiteral("tgledit")).asDateTime();

    // Each row may pay what is owed on its document once this payment is left aside.
    exec(QStringLiteral("INSERT INTO %1 (%2, nourut, tipetransaksi, %3, saldo, bayar, MaksimalBayar)"
                        " SELECT s.%2, s.nourut, s.tipetransaksi, s.%3, s.saldo, s.saldo, %4 - %5"
                        " FROM %6 s LEFT JOIN %7 x ON x.%3 = s.%3 WHERE s.%2 = %8 ORDER BY s.nourut")
             .arg(m_side.settlementTemp, m_side.key, m_side.sourceKey, SourceTotalSQL(QStringLiteral("x")),
                  PaidByOthersSQL(m_side, QStringLiteral("x"), m_number), m_side.settlement, m_side.source,
                  key));
    // The bank name is looked up by idbank; an idbank with no bank row leaves namabank null.
    exec(QStringLiteral(
             "INSERT INTO %1 (%2, nourut, saldo, metodebayar, nomordokumen, tgldokumen, idbank,"
             " namabank) SELECT m.%2, m.nourut, m.saldo, m.metodebayar, m.nomordokumen, m.tgldokumen,"
             " m.idbank, b.namabank FROM %3 m LEFT JOIN bank b ON b.idbank = m.idbank"
             " WHERE m.%2 = %4 ORDER BY m.nourut")
             .arg(m_side.meansTemp, m_side.key, m_side.means, key));
    reloadSettlement();
    reloadMeans();
}

// --- header ------------------------------------------------------------------------------------

void TPaymentDocument::SetTanggal(const QDate& tanggal) {
    // An invalid date throws and keeps the previous one.
    if (!tanggal.isValid())
        throw EKvError(QStringLiteral("Tanggal tidak sah"));
    m_tanggal = tanggal;
}

void TPaymentDocument::SetParty(const QVariant& id, const QString& nama) {
    // Ids are compared as SQL text, so the same id held in different variant types counts as
    // unchanged. A real change empties the settlement rows, which belonged to the old party's
    // documents; means rows stay. A NoId id clears both party fields.
    if (IdSQL(id) != IdSQL(m_idparty) && !qryPenyelesaian->isEmpty()) {
        exec(QStringLiteral("truncate ") + m_side.settlementTemp);
        reloadSettlement();
    }
    m_idparty = NoId(id) ? QVariant() : id;
    m_partyName = NoId(id) ? QString() : nama;
}

void TPaymentDocument::SetNoReferensi(const QString& text) {
    // The limit is checked on trimmed text, but the text is stored as typed; Write trims it when
    // saving.
    if (text.trimmed().size() > NoReferensiMaxLength)
        throw EKvError(
            QStringLiteral("No Referensi tidak boleh lebih dari %1 karakter").arg(NoReferensiMaxLength));
    m_noreferensi = text;
}

// --- settlement --------------------------------------------------------------------------------

QList<TSettlementLine> TPaymentDocument::SettlementLines() const {
    // Lines are read from the dataset, not from the table, so they show only what the last reload
    // fetched.
    QList<TSettlementLine> lines;
    TKvDataset* q = qryPenyelesaian;
    const int nourut = q->fieldIndex(QStringLiteral("nourut"));
    const int dokumen = q->fieldIndex(m_side.sourceKey);
    const int saldo = q->fieldIndex(QStringLiteral("saldo"));
    const int maksimal = q->fieldIndex(QStringLiteral("MaksimalBayar"));
    for (int row = 0; row < q->recordCount(); ++row)
        lines << TSettlementLine{q->value(row, nourut).toInt(), q->value(row, dokumen).toString(),
                                 decimalOf(q->value(row, saldo)), decimalOf(q->value(row, maksimal))};
    return lines;
}

// A linear search that throws for an unknown nourut. Callers that ignore the result use it only as
// an existence check.
TSettlementLine TPaymentDocument::settlementLine(int nourut) const {
    for (const TSettlementLine& l : SettlementLines())
        if (l.nourut == nourut)
            return l;
    throw EKvError(QStringLiteral("Baris %1 tidak ditemukan").arg(nourut));
}

// Example: document A has 1000 left and row 1 pays 600. For row 2 this returns 600, so row 2 may
// take at most 400.
Decimal TPaymentDocument::paidOnOtherRows(const QString& dokumen, int nourut) const {
    Decimal sum;
    for (const TSettlementLine& l : SettlementLines())
        if (l.nourut != nourut && l.dokumen == dokumen)
            sum += l.saldo;
    return sum;
}

QString TPaymentDocument::sourceName(const QString& dokumen) const {
    return m_side.sourceNoun + QLatin1Char(' ') + dokumen;
}

// Reads the document's party, its idtermin (null taken as 1), its total and what payments other
// than m_number have paid. It refuses a missing document, one belonging to another party, and a
// term of 1 (cash).
TOpenDocument TPaymentDocument::OpenDocument(const QString& dokumen) const {
    const auto row = OpenOn(
        m_db,
        QStringLiteral("SELECT x.%1, x.%2, COALESCE(x.idtermin,1), %3, %4 FROM %5 x WHERE x.%1 = %6")
            .arg(m_side.sourceKey, m_side.partyKey, SourceTotalSQL(QStringLiteral("x")),
                 PaidByOthersSQL(m_side, QStringLiteral("x"), m_number), m_side.source, Quote(dokumen)));
    const QString title = m_side.SourceTitle() + QLatin1Char(' ') + dokumen;
    if (row->isEmpty())
        throw EKvError(title + QStringLiteral(" tidak ditemukan"));
    if (IdSQL(row->field(1).value()) != IdSQL(m_idparty))
        throw EKvError(QStringLiteral("%1 bukan milik %2 %3").arg(title, m_side.party, m_partyName));
    if (row->field(2).asInteger() == 1)
        throw EKvError(QStringLiteral("%1 tunai; hanya %2 kredit yang bisa di%3 di sini.")
                           .arg(title, m_side.sourceNoun, m_side.verb));
    TOpenDocument d;
    d.dokumen = row->field(0).asString();
    d.total = row->field(3).asDecimal();
    d.terbayar = row->field(4).asDecimal();
    return d;
}

// nourut 0 appends a row; any other nourut must already exist and is replaced. The row takes all
// that is left after the other rows. Example: sisa 1000 with 600 on another row gives saldo 400
// and MaksimalBayar 1000.
int TPaymentDocument::SetDokumen(int nourut, const QString& dokumen) {
    const QString key = dokumen.trimmed();
    if (NoId(m_idparty))
        throw EKvError(m_side.partyLabel + QStringLiteral(" harus diisi"));
    if (key.isEmpty())
        throw EKvError(QStringLiteral("No.%1 harus diisi").arg(m_side.SourceTitle()));
    if (nourut != 0)
        settlementLine(nourut);
    const TOpenDocument d = OpenDocument(key);
    const Decimal left = d.sisa() - paidOnOtherRows(d.dokumen, nourut);
    // A fully paid document is reported before a remainder already used by other rows, although
    // left is computed first.
    if (d.sisa() <= Decimal())
        throw EKvError(QStringLiteral("%1 %2 sudah lunas").arg(m_side.SourceTitle(), d.dokumen));
    if (left <= Decimal())
        throw EKvError(QStringLiteral("Sisa %1 %2 %3 sudah di%4 pada baris lain")
                           .arg(m_side.debtNoun, m_side.sourceNoun, d.dokumen, m_side.verb));
    if (nourut == 0) {
        exec(QStringLiteral("INSERT INTO %1 (%2, saldo, bayar, MaksimalBayar) VALUES (%3, %4, %4, %5)")
                 .arg(m_side.settlementTemp, m_side.sourceKey, Quote(d.dokumen), num(left), num(d.sisa())));
        // LAST_INSERT_ID on the same connection returns the nourut just assigned.
        nourut = m_db->OpenScalar(QStringLiteral("SELECT LAST_INSERT_ID()"), ftInteger).toInt();
    } else {
        exec(QStringLiteral(
                 "UPDATE %1 SET %2 = %3, saldo = %4, bayar = %4, MaksimalBayar = %5 WHERE nourut = %6")
                 .arg(m_side.settlementTemp, m_side.sourceKey, Quote(d.dokumen), num(left), num(d.sisa()),
                      QString::number(nourut)));
    }
    reloadSettlement();
    return nourut;
}

// Amounts above what is left are capped, not refused. The capped value is stored, and the
// over-payment text is returned for the caller to show.
QString TPaymentDocument::SetSaldo(int nourut, const Decimal& saldo) {
    if (saldo.isNegative())
        throw EKvError(QStringLiteral("Jumlah %1 tidak boleh minus").arg(m_side.verb));
    const TSettlementLine l = settlementLine(nourut);
    // The cap is the row's maximum minus the other rows for the same document, floored at zero.
    // Example: maximum 1000, others 600, typed 500: 400 is stored with the message.
    Decimal allowed = l.maksimal - paidOnOtherRows(l.dokumen, nourut);
    if (allowed.isNegative())
        allowed = Decimal();
    Decimal value = saldo;
    QString message;
    if (value > allowed) {
        value = allowed;
        message = OverPaymentMessage();
    }
    // bayar always mirrors saldo.
    exec(QStringLiteral("UPDATE %1 SET saldo = %2, bayar = %2 WHERE nourut = %3")
             .arg(m_side.settlementTemp, num(value), QString::number(nourut)));
    reloadSettlement();
    return message;
}

void TPaymentDocument::RemoveSettlement(int nourut) {
    // An unknown nourut deletes nothing and raises no error.
    exec(QStringLiteral("DELETE FROM %1 WHERE nourut = %2").arg(m_side.settlementTemp).arg(nourut));
    reloadSettlement();
}

Decimal TPaymentDocument::TotalSettled() const {
    Decimal sum;
    for (const TSettlementLine& l : SettlementLines())
        sum += l.saldo;
    return sum;
}

// --- means ---------------------------------------------------------------------------------------

QStringList TPaymentDocument::Methods() {
    // These must match the metodebayar enum of the means table.
    return {QStringLiteral("B/G"), QStringLiteral("Cash"), QStringLiteral("Cek"), QStringLiteral("Transfer")};
}

QList<TMeansLine> TPaymentDocument::MeansLines() const {
    QList<TMeansLine> lines;
    TKvDataset* q = qryTerbayar;
    // Column indices are looked up once, not once per row.
    auto col = [q](const char* f) { return q->fieldIndex(QString::fromLatin1(f)); };
    const int nourut = col("nourut"), saldo = col("saldo"), metode = col("metodebayar"),
              nomor = col("nomordokumen"), tgl = col("tgldokumen"), idbank = col("idbank"),
              namabank = col("namabank");
    for (int row = 0; row < q->recordCount(); ++row) {
        TMeansLine l;
        l.nourut = q->value(row, nourut).toInt();
        l.saldo = decimalOf(q->value(row, saldo));
        l.metodebayar = q->value(row, metode).toString();
        l.nomordokumen = q->value(row, nomor).toString();
        l.tgldokumen = q->value(row, tgl).toDate();
        l.idbank = q->value(row, idbank);
        l.namabank = q->value(row, namabank).toString();
        lines << l;
    }
    return lines;
}

TMeansLine TPaymentDocument::meansLine(int nourut) const {
    for (const TMeansLine& l : MeansLines())
        if (l.nourut == nourut)
            return l;
    throw EKvError(QStringLiteral("Baris %1 tidak ditemukan").arg(nourut));
}

int TPaymentDocument::SetMeansSaldo(int nourut, const Decimal& saldo) {
    // A new row starts as Cash. A zero amount is accepted here; Validate refuses it at save.
    if (saldo.isNegative())
        throw EKvError(QStringLiteral("Saldo tidak boleh minus"));
    if (nourut == 0) {
        exec(QStringLiteral("INSERT INTO %1 (saldo, metodebayar) VALUES (%2, 'Cash')")
                 .arg(m_side.meansTemp, num(saldo)));
        nourut = m_db->OpenScalar(QStringLiteral("SELECT LAST_INSERT_ID()"), ftInteger).toInt();
    } else {
        meansLine(nourut);
        exec(QStringLiteral("UPDATE %1 SET saldo = %2 WHERE nourut = %3")
                 .arg(m_side.meansTemp, num(saldo), QString::number(nourut)));
    }
    reloadMeans();
    return nourut;
}

void TPaymentDocument::SetMetode(int nourut, const QString& metode) {
    // Empty text stores null. Any other text must be one of Methods().
    const QString m = metode.trimmed();
    if (!m.isEmpty() && !Methods().contains(m))
        throw EKvError(QStringLiteral("Metode Bayar \"%1\" tidak dikenal (pilih: %2)")
                           .arg(m, Methods().join(QStringLiteral(", "))));
    meansLine(nourut);
    // Cash or no method clears the bank, since such rows take none (see BankRefusal).
    const bool cash = m.isEmpty() || m == QLatin1String("Cash");
    exec(QStringLiteral("UPDATE %1 SET metodebayar = %2%3 WHERE nourut = %4")
             .arg(m_side.meansTemp, nullableText(m),
                  cash ? QStringLiteral(", idbank = NULL, namabank = NULL") : QString(),
                  QString::number(nourut)));
    reloadMeans();
}

void TPaymentDocument::SetNomorDokumen(int nourut, const QString& text) {
    const QString t = text.trimmed();
    // Length is checked after trimming; blank text is stored as null.
    if (t.size() > NomorDokumenMaxLength)
        throw EKvError(
            QStringLiteral("Nomor Dokumen tidak boleh lebih dari %1 karakter").arg(NomorDokumenMaxLength));
    meansLine(nourut);
    exec(QStringLiteral("UPDATE %1 SET nomordokumen = %2 WHERE nourut = %3")
             .arg(m_side.meansTemp, nullableText(t), QString::number(nourut)));
    reloadMeans();
}

void TPaymentDocument::SetTglDokumen(int nourut, const QDate& date) {
    meansLine(nourut);
    // An invalid date stores null.
    exec(QStringLiteral("UPDATE %1 SET tgldokumen = %2 WHERE nourut = %3")
             .arg(m_side.meansTemp,
                  date.isValid() ? QuotedDate(QStringLiteral("yyyy-mm-dd"), date) : QStringLiteral("null"),
                  QString::number(nourut)));
    reloadMeans();
}

// The amount is checked before the method. An empty result means a bank may be set.
QString TPaymentDocument::BankRefusal(int nourut) const {
    const TMeansLine l = meansLine(nourut);
    if (l.saldo.isZero())
        return QStringLiteral("Silakan isi jumlah saldo terlebih dahulu");
    if (l.metodebayar.isEmpty() || l.metodebayar == QLatin1String("Cash"))
        return QStringLiteral("Metode bayar ini tidak memerlukan bank");
    return {};
}

void TPaymentDocument::SetBank(int nourut, const QVariant& idbank, const QString& namabank) {
    const QString refusal = BankRefusal(nourut);
    if (!refusal.isEmpty())
        throw EKvError(refusal);
    // A NoId bank clears both columns. The name is cut to 30 characters to fit namabank
    // varchar(30).
    exec(QStringLiteral("UPDATE %1 SET idbank = %2, namabank = %3 WHERE nourut = %4")
             .arg(m_side.meansTemp, IdSQL(idbank),
                  NoId(idbank) ? QStringLiteral("null") : Quote(namabank.left(30)), QString::number(nourut)));
    reloadMeans();
}

void TPaymentDocument::RemoveMeans(int nourut) {
    exec(QStringLiteral("DELETE FROM %1 WHERE nourut = %2").arg(m_side.meansTemp).arg(nourut));
    reloadMeans();
}

Decimal TPaymentDocument::TotalPaid() const {
    Decimal sum;
    for (const TMeansLine& l : MeansLines())
        sum += l.saldo;
    return sum;
}

// --- save --------------------------------------------------------------------------------------

QString TPaymentDocument::OverPaymentMessage() const {
    return QStringLiteral("Jumlah bayar anda melebihi jumlah sisa hutang anda");
}

QString TPaymentDocument::TotalsMismatchMessage() const {
    return QStringLiteral(
               "Maaf, total hutang yang akan dibayarkan dan Nominal %1 tidak sama, Silakan Isi data "
               "kembali dengan benar")
        .arg(m_side.actionNoun);
}

QString TPaymentDocument::EmptyMessage() const {
    return QStringLiteral("Detail %1 harus diisi").arg(m_side.actionNoun);
}

QString TPaymentDocument::MissingField() const {
    return NoId(m_idparty) ? m_side.partyLabel : QString();
}

// Checks run in order and the first failure throws. Means rows are reported by their 1-based
// position, not by nourut.
void TPaymentDocument::Validate() const {
    const QString missing = MissingField();
    if (!missing.isEmpty())
        throw EKvError(missing + QStringLiteral(" harus diisi"));
    if (!m_tanggal.isValid())
        throw EKvError(QStringLiteral("Tanggal tidak sah"));
    if (m_noreferensi.trimmed().size() > NoReferensiMaxLength)
        throw EKvError(
            QStringLiteral("No Referensi tidak boleh lebih dari %1 karakter").arg(NoReferensiMaxLength));
    const QList<TSettlementLine> lines = SettlementLines();
    if (lines.isEmpty())
        throw EKvError(EmptyMessage());
    for (const TSettlementLine& l : lines)
        if (l.saldo <= Decimal())
            throw EKvError(QStringLiteral("Jumlah %1 untuk %2 harus lebih dari 0")
                               .arg(m_side.verb, sourceName(l.dokumen)));
    const QList<TMeansLine> means = MeansLines();
    for (int i = 0; i < means.size(); ++i) {
        if (means[i].saldo <= Decimal())
            throw EKvError(
                QStringLiteral("Saldo %1 baris %2 harus lebih dari 0").arg(m_side.actionNoun).arg(i + 1));
        if (means[i].metodebayar.isEmpty())
            throw EKvError(QStringLiteral("Metode Bayar baris %1 harus diisi").arg(i + 1));
    }
    // No means rows are refused only here: TotalPaid is then zero while every settlement row is
    // above zero. Example: settled 1500 with means 1000 + 500 passes; 1000 + 400 does not.
    if (TotalSettled() != TotalPaid())
        throw EKvError(TotalsMismatchMessage());
}

TKvDocumentHeader TPaymentDocument::Header() const {
    // loadedEdit goes with the header so that a version changed since Load is refused.
    TKvDocumentHeader h(m_side.header, m_side.key, m_number, QStringLiteral("posting"));
    h.loadedEdit = m_loadedEdit;
    return h;
}

// A new payment has no stored documents. Otherwise the rows are read through the given db, which
// can be the saving connection.
QStringList TPaymentDocument::storedDocuments(TKvDB* db) const {
    if (isNew())
        return {};
    const auto ds = OpenOn(db, QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 = %4")
                                   .arg(m_side.sourceKey, m_side.settlement, m_side.key, Quote(m_number)));
    QStringList keys;
    for (ds->first(); !ds->eof(); ds->next())
        keys << ds->field(0).asString();
    return keys;
}

QList<TKvDocumentRef> TPaymentDocument::Sources() const {
    // Read after the header's lock: the documents the stored payment settles get their flags
    // set again too, so they are locked with the rest.
    QStringList keys = storedDocuments(m_db);
    // Documents that have left the settlement are kept, so they are locked too and their flags are
    // recomputed.
    for (const TSettlementLine& l : SettlementLines())
        keys << l.dokumen;
    QList<TKvDocumentRef> refs;
    for (const QString& k : distinctSorted(keys))
        refs << TKvDocumentRef{m_side.source, m_side.sourceKey, k};
    return refs;
}

QString TPaymentDocument::NumberingKind() const {
    return m_side.numbering;
}

// Repeats Validate, then checks on the locked connection that the party still exists. Each
// document is checked again, because other payments may have changed its balance since entry.
void TPaymentDocument::CheckUnderLock(TKvDB* db) {
    db = ModuleOr(db);
    Validate();
    if (db->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3")
                           .arg(m_side.party, m_side.partyKey, IdSQL(m_idparty)),
                       ftInteger)
            .toInt() == 0)
        throw EKvError(QStringLiteral("%1 %2 tidak ditemukan").arg(m_side.partyLabel, m_partyName));

    // The documents are locked: what other payments paid on them holds until the commit.
    const QList<TSettlementLine> lines = SettlementLines();
    QStringList keys;
    for (const TSettlementLine& l : lines)
        keys << l.dokumen;
    for (const QString& key : distinctSorted(keys)) {
        const auto row = OpenOn(db, QStringLiteral("SELECT x.%1, COALESCE(x.idtermin,1), %2, %3 FROM %4 x"
                                                   " WHERE x.%5 = %6")
                                        .arg(m_side.partyKey, SourceTotalSQL(QStringLiteral("x")),
                                             PaidByOthersSQL(m_side, QStringLiteral("x"), m_number),
                                             m_side.source, m_side.sourceKey, Quote(key)));
        const QString title = m_side.SourceTitle() + QLatin1Char(' ') + key;
        if (row->isEmpty())
            throw EKvError(title + QStringLiteral(" tidak ditemukan"));
        if (IdSQL(row->field(0).value()) != IdSQL(m_idparty))
            throw EKvError(QStringLiteral("%1 bukan milik %2 %3").arg(title, m_side.party, m_partyName));
        if (row->field(1).asInteger() == 1)
            throw EKvError(QStringLiteral("%1 tunai; hanya %2 kredit yang bisa di%3 di sini.")
                               .arg(title, m_side.sourceNoun, m_side.verb));
        // Example: total 2000 with 1500 paid by others leaves 500. Rows of 300 + 300 on it give
        // 600 and are refused; a negative remainder is shown as 0.
        const Decimal left = row->field(2).asDecimal() - row->field(3).asDecimal();
        Decimal here;
        for (const TSettlementLine& l : lines)
            if (l.dokumen == key)
                here += l.saldo;
        if (here > left)
            throw EKvError(QStringLiteral("Jumlah %1 untuk %2 (%3) melebihi sisa %4nya (%5).")
                               .arg(m_side.verb, sourceName(key), amount(here), m_side.debtNoun,
                                    amount(left.isNegative() ? Decimal() : left)));
    }
}

void TPaymentDocument::Write(TKvDB* db, const QString& number) {
    db = ModuleOr(db);
    const QString key = Quote(number);
    const QString tanggal = QuotedDate(QStringLiteral("yyyy-mm-dd"), m_tanggal);
    // Read before the delete below, so documents that were dropped from this payment still get
    // their flags recomputed.
    const QStringList touched = storedDocuments(db);
    if (isNew()) {
        db->Execute(QStringLiteral("INSERT INTO %1 (%2, tanggal, %3, noreferensi, memo, posting)"
                                   " VALUES (%4, %5, %6, %7, %8, 1)")
                        .arg(m_side.header, m_side.key, m_side.partyKey, key, tanggal, IdSQL(m_idparty),
                             Quote(m_noreferensi.trimmed()), Quote(m_memo.trimmed())));
    } else {
        // The edit stamp always moves, so that a workstation holding the older version is refused
        // even when only the rows changed.
        db->Execute(
            QStringLiteral("UPDATE %1 SET tanggal = %2, %3 = %4, noreferensi = %5, memo = %6, posting = 1,"
                           " tgledit = GREATEST(CURRENT_TIMESTAMP, COALESCE(tgledit, CURRENT_TIMESTAMP)"
                           " + INTERVAL 1 SECOND) WHERE %7 = %8")
                .arg(m_side.header, tanggal, m_side.partyKey, IdSQL(m_idparty),
                     Quote(m_noreferensi.trimmed()), Quote(m_memo.trimmed()), m_side.key, key));
        db->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(m_side.settlement, m_side.key, key));
        db->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(m_side.means, m_side.key, key));
    }
    // Rows are renumbered from 1 in entry order, and rows without a document are skipped.
    db->Execute(QStringLiteral("INSERT INTO %1 (%2, nourut, tipetransaksi, %3, saldo, bayar)"
                               " SELECT %4, ROW_NUMBER() OVER (ORDER BY nourut),"
                               " COALESCE(tipetransaksi, 'Invoice'), %3, saldo, saldo FROM %5"
                               " WHERE COALESCE(%3, '') <> ''")
                    .arg(m_side.settlement, m_side.key, m_side.sourceKey, key, m_side.settlementTemp));
    // Blank document numbers are stored as null; bank names are not stored, only idbank.
    db->Execute(
        QStringLiteral("INSERT INTO %1 (%2, nourut, saldo, metodebayar, nomordokumen, tgldokumen, idbank)"
                       " SELECT %3, ROW_NUMBER() OVER (ORDER BY nourut), saldo, metodebayar,"
                       " NULLIF(TRIM(nomordokumen), ''), tgldokumen, idbank FROM %4")
            .arg(m_side.means, m_side.key, key, m_side.meansTemp));
    QStringList keys = touched;
    for (const TSettlementLine& l : SettlementLines())
        keys << l.dokumen;
    RecomputeFlags(db, m_side, keys);
}

void TPaymentDocument::Saved(const QString& number) {
    m_number = number;
    m_posted = true;
    // The stamp the server just wrote is kept, so the next save of this object compares against
    // it.
    m_loadedEdit = m_db->OpenScalar(QStringLiteral("select tgledit from %1 where %2 = %3")
                                        .arg(m_side.header, m_side.key, Quote(number)),
                                    ftDateTime)
                       .toDateTime();
}

QString TPaymentDocument::Save() {
    return SaveDocument(*this, m_db);
}

// The documents are read before the rows are deleted and locked one by one in sorted order. Then
// settlement, means and header are removed and the flags recomputed, so documents no longer named
// get their flag cleared.
void TPaymentDocument::DeleteStatements(TKvDB* db, const TPaymentSide& side, const QString& number) {
    db = ModuleOr(db);
    const QString key = Quote(number);
    QStringList documents;
    {
        const auto ds = OpenOn(db, QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 = %4")
                                       .arg(side.sourceKey, side.settlement, side.key, key));
        for (ds->first(); !ds->eof(); ds->next())
            documents << ds->field(0).asString();
    }
    documents = distinctSorted(documents);
    for (const QString& d : documents)
        LockRow(db, side.source, side.sourceKey, d);
    db->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(side.settlement, side.key, key));
    db->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(side.means, side.key, key));
    db->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(side.header, side.key, key));
    RecomputeFlags(db, side, documents);
}

TKvPostingDef TPaymentDocument::PostingDef(const TPaymentSide& side) {
    TKvPostingDef def;
    def.table = side.header;
    def.keyField = side.key;
    def.postingField = QStringLiteral("posting");
    return def;
}

void TPaymentDocument::RecomputeFlags(TKvDB* db, const TPaymentSide& side, const QStringList& documents) {
    const QStringList keys = distinctSorted(documents);
    // An empty list issues no statement.
    if (keys.isEmpty())
        return;
    QStringList quoted;
    for (const QString& k : keys)
        quoted << Quote(k);
    // Whether some row names it, not how many: a count read before another payment's commit
    // would leave the flag wrong.
    ModuleOr(db)->Execute(
        QStringLiteral("UPDATE %1 x SET x.%2 = EXISTS (SELECT 1 FROM %3 s WHERE s.%4 = x.%4)"
                       " WHERE x.%4 IN (%5)")
            .arg(side.source, side.flag, side.settlement, side.sourceKey, quoted.join(QStringLiteral(", "))));
}
