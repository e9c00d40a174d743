/*
 * Holds one sales invoice being entered or edited: the header in members and the lines in the
 * connection's temporary table jualdetailtemp, which qryTemp shows ordered by nourut. New resets
 * the document and Load copies a stored invoice into it. Each line setter follows the same path:
 * read the row with Line, change it, recompute its discounts and subtotal, validate, then
 * writeLine, which rewrites the row, reopens qryTemp and emits linesChanged. Header setters
 * validate and store, and some of them refresh or clear the lines. Save hands the document to
 * SaveDocument; CheckUnderLock checks stock, settled receipts and the credit limit, Write stores
 * the header, lines and stock card under a given number, and Saved records the result.
 */
#include "JualDocument.h"

#include "KvDocumentSupport.h"

#include "GoodsSQL.h"
#include "GoodsSearch.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvUnits.h"
#include "TypeUnit.h"

#include <QMap>
#include <memory>

namespace {

// Connection-private: every workstation enters its own invoice.
const char* const CreateWorkTable = "CREATE temporary table if not exists jualdetailtemp ("
                                    " nourut INT(11) NOT NULL AUTO_INCREMENT,"
                                    " kodebarang VARCHAR(20) NOT NULL,"
                                    " kode VARCHAR(20) NOT NULL,"
                                    " namabarang VARCHAR(50),"
                                    " grup VARCHAR(50),"
                                    " qty DECIMAL(19,4),"
                                    " qtyada DECIMAL(19,4),"
                                    " idsatuan INT(11),"
                                    " satuan VARCHAR(30) NOT NULL,"
                                    " hargajual DECIMAL(19,4) default 0,"
                                    " hargajualtemp DECIMAL(19,4) default 0,"
                                    " hargaasli DECIMAL(19,4) default 0,"
                                    " diskpersen DECIMAL(19,4) default 0,"
                                    " disknominal DECIMAL(19,4) default 0,"
                                    " disknilai DECIMAL(19,4) default 0,"
                                    " diskabc VARCHAR(20) default '0',"
                                    " diskabcnominal DECIMAL(19,4) default 0,"
                                    " disktotal DECIMAL(19,4),"
                                    " subtotal DECIMAL(19,4),"
                                    " memo VARCHAR(50),"
                                    " PRIMARY KEY (nourut))";

// Writes the Decimal as an unquoted SQL number through its toString.
QString num(const Decimal& d) {
    return d.toString();
}

// Empty text becomes SQL null; any other text is quoted.
QString nullableText(const QString& s) {
    return s.isEmpty() ? QStringLiteral("null") : Quote(s);
}

} // namespace

// Trimmed and compared without case, so " jasa " also counts. Service lines are never capped to
// stock and are left out of the stock check in CheckUnderLock.
bool TJualLine::isService() const {
    return grup.trimmed().compare(QLatin1String("Jasa"), Qt::CaseInsensitive) == 0;
}

// The table is created if missing and then truncated, so a connection that already has it starts
// with no lines. reloadLines then opens the read-only view.
TJualDocument::TJualDocument(TKvDB* db, QObject* parent) : QObject(parent), m_db(ModuleOr(db)) {
    qryTemp = new TKvDataset(m_db, this);
    qryTemp->setObjectName(QStringLiteral("qryTemp"));
    qryTemp->setReadOnly(true);
    qryTemp->setSQL(QStringLiteral("select * from jualdetailtemp order by nourut"));
    // The create comes first because the truncate fails on a table that does not exist.
    exec(QString::fromLatin1(CreateWorkTable));
    exec(QStringLiteral("TRUNCATE jualdetailtemp"));
    reloadLines();
}

TJualDocument::~TJualDocument() = default;

// Every statement goes through the document's own connection m_db, the only connection that sees
// its temporary table.
void TJualDocument::exec(const QString& sql) const {
    m_db->Execute(sql);
}

// Close and reopen so the view shows the table as it now stands. The signal follows every change
// to the lines.
void TJualDocument::reloadLines() {
    qryTemp->close();
    qryTemp->open();
    SetFieldFormats(qryTemp, {}, {});
    emit linesChanged();
}

// An iduser set on the document (0 or more) wins; otherwise the current user's id is used.
int TJualDocument::iduser() const {
    return m_iduser >= 0 ? m_iduser : CurrentUser().iduser;
}

// --- the invoice ------------------------------------------------------------------------------

void TJualDocument::New(const QDateTime& now) {
    // An empty number makes the document new. The invoice number is switched on but empty, so
    // MissingField asks for it.
    m_nonota.clear();
    m_loadedEdit = QDateTime();
    m_posted = false;
    m_nofakturOn = true;
    m_nofaktur.clear();
    m_tanggal = now;
    m_idkaryawan = QVariant();
    m_karyawan.clear();
    m_idgudang = QVariant();
    m_asalgudang.clear();
    m_idpelanggan = QVariant();
    m_pelanggan.clear();
    m_alamat.clear();
    // Price tier 1 until a customer brings their own.
    m_idharga = 1;
    // With CashTerm, isCash holds and the credit checks in CheckUnderLock are skipped. The due
    // date is the invoice date.
    m_idtermin = CashTerm;
    m_termin = QStringLiteral("Tunai");
    m_terminHari = m_terminBulan = m_terminTahun = 0;
    m_jatuhtempo = now.date();
    m_memo.clear();
    m_diskpersen = Decimal();
    m_disknilai = Decimal();
    m_diskabc = QStringLiteral("0+0+0");
    m_pajakpersen = Decimal();
    // Empties the table and refreshes the view.
    exec(QStringLiteral("TRUNCATE jualdetailtemp"));
    reloadLines();
}

// Reads the stored header joined with the names of its customer, term, employee and warehouse.
// When no row is found it throws after emptying the lines, so no lines from the previous invoice
// stay behind.
void TJualDocument::Load(const QString& nonota) {
    const auto h = OpenOn(
        m_db, QStringLiteral("SELECT j.*, p.nama pelanggan, p.idharga, p.alamat, t.termin, t.hari, t.bulan,"
                             " t.tahun, k.nama karyawan, g.asalgudang FROM jual j"
                             " LEFT JOIN pelanggan p ON p.idpelanggan = j.idpelanggan"
                             " LEFT JOIN termin t ON t.idtermin = j.idtermin"
                             " LEFT JOIN karyawan k ON k.idkaryawan = j.idkaryawan"
                             " LEFT JOIN gudang g ON g.idgudang = j.idgudang WHERE j.nonota = ") +
                  Quote(nonota));
    // Clears the lines before the check, so that a failed load also leaves no old lines.
    exec(QStringLiteral("DELETE FROM jualdetailtemp"));
    if (h->isEmpty()) {
        reloadLines();
        throw EKvError(QStringLiteral("Data tidak ditemukan"));
    }
    auto text = [&](const char* f) { return h->fieldByName(QString::fromLatin1(f)).asString(); };
    auto value = [&](const char* f) { return h->fieldByName(QString::fromLatin1(f)).value(); };
    auto amount = [&](const char* f) { return h->fieldByName(QString::fromLatin1(f)).asDecimal(); };

    m_nonota = text("nonota");
    m_loadedEdit = h->fieldByName(QStringLiteral("tgledit")).asDateTime();
    m_posted = h->fieldByName(QStringLiteral("posting")).asInteger() != 0;
    // A null stored number means the invoice number is switched off.
    m_nofakturOn = !h->fieldByName(QStringLiteral("nofaktur")).isNull();
    m_nofaktur = text("nofaktur");
    m_tanggal = h->fieldByName(QStringLiteral("tanggal")).asDateTime();
    m_idkaryawan = value("idkaryawan");
    m_karyawan = text("karyawan");
    m_idgudang = value("idgudang");
    m_asalgudang = text("asalgudang");
    m_idpelanggan = value("idpelanggan");
    m_pelanggan = text("pelanggan");
    m_alamat = text("alamat");
    // No customer, or a customer without a tier, gives tier 1.
    m_idharga = h->fieldByName(QStringLiteral("idharga")).isNull()
                    ? 1
                    : h->fieldByName(QStringLiteral("idharga")).asInteger();
    m_idtermin = value("idtermin");
    m_termin = text("termin");
    m_terminHari = h->fieldByName(QStringLiteral("hari")).asInteger();
    m_terminBulan = h->fieldByName(QStringLiteral("bulan")).asInteger();
    m_terminTahun = h->fieldByName(QStringLiteral("tahun")).asInteger();
    m_jatuhtempo = h->fieldByName(QStringLiteral("jatuhtempo")).asDate();
    m_memo = text("memo");
    m_diskpersen = amount("diskpersen");
    m_disknilai = amount("disknilai");
    // An empty stored notation falls back to the empty three-part form.
    m_diskabc = text("diskabc").trimmed();
    if (m_diskabc.isEmpty())
        m_diskabc = QStringLiteral("0+0+0");
    m_pajakpersen = amount("pajakpersen");

    // Stock in the invoice's own warehouse; the base-unit price at the customer's tier, or else
    // the line's own price per base unit, so that a unit change prices the line sensibly.
    const QString factor = QStringLiteral("IF(jd.idsatuan <=> b.idsatuan OR jd.idsatuan IS NULL, 1, (SELECT "
                                          "NULLIF(bu.jumlahkonv * bu.jumlahasli, 0)"
                                          " FROM barang_satuan bu WHERE bu.kodebarang = jd.kodebarang AND "
                                          "bu.idsatuan_konv = jd.idsatuan LIMIT 1))");
    // The customer's tier price per base unit. A 0 price becomes null so that the fallback in the
    // insert applies.
    const QString tierPrice =
        QStringLiteral("(SELECT NULLIF(%1, 0) FROM barang_harga bh LEFT JOIN barang_satuan bt"
                       " ON bt.kodebarang = bh.kodebarang AND bt.idsatuan_konv = bh.idsatuan"
                       " WHERE bh.kodebarang = jd.kodebarang AND bh.idharga = %2 LIMIT 1)")
            .arg(TierPricePerBaseUnitSQL(QStringLiteral("b"), QStringLiteral("bh"), QStringLiteral("bt")))
            .arg(m_idharga);
    // Without a warehouse the stock on hand reads 0.
    const QString stock =
        NoId(m_idgudang) ? QStringLiteral("0") : StockOnHandSQL(QStringLiteral("b"), IdSQL(m_idgudang));
    // Copies the stored lines under their own nourut. hargajualtemp, the base-unit price that
    // SetUnit converts from, is the tier price, else the line price divided by the factor (120000
    // in a unit of factor 12 gives 10000), else 0. disktotal and subtotal are rebuilt from the
    // stored discount amounts, not recomputed from the percentages.
    exec(QStringLiteral(
             "INSERT INTO jualdetailtemp (nourut, kodebarang, kode, namabarang, grup, qty, qtyada,"
             " idsatuan, satuan, hargajual, hargajualtemp, hargaasli, diskpersen, disknominal,"
             " disknilai, diskabc, diskabcnominal, disktotal, subtotal, memo)"
             " SELECT jd.nourut, jd.kodebarang, COALESCE(b.kode, ''), jd.namabarang, b.grup, jd.qty,"
             " COALESCE(%1, 0), jd.idsatuan, COALESCE(s.satuan, ''), jd.hargajual,"
             " COALESCE(%2, jd.hargajual / %3, 0), jd.hargajual,"
             " COALESCE(jd.diskpersen, 0), COALESCE(jd.disknominal, 0), COALESCE(jd.disknilai, 0),"
             " COALESCE(jd.diskabc, '0'), COALESCE(jd.diskabcnominal, 0),"
             " COALESCE(jd.disknominal, 0) + COALESCE(jd.disknilai, 0) + COALESCE(jd.diskabcnominal, 0),"
             " jd.qty * (jd.hargajual - (COALESCE(jd.disknominal, 0) + COALESCE(jd.disknilai, 0)"
             " + COALESCE(jd.diskabcnominal, 0))), jd.memo"
             " FROM jualdetail jd LEFT JOIN barang b ON b.kodebarang = jd.kodebarang"
             " LEFT JOIN satuan s ON s.idsatuan = jd.idsatuan WHERE jd.nonota = %4 ORDER BY jd.nourut")
             .arg(stock, tierPrice, factor, Quote(m_nonota)));
    reloadLines();
}

// --- header -------------------------------------------------------------------------------

void TJualDocument::SetNoFaktur(bool on, const QString& nofaktur) {
    // Switching the number off also empties it; Write then stores null.
    m_nofakturOn = on;
    m_nofaktur = on ? nofaktur : QString();
}

// Only the date part changes and the time of day is kept. With a term set, the due date is the
// date plus the term's years, then months, then days. QDate clamps a month step to the last valid
// day of a shorter month.
void TJualDocument::SetTanggal(const QDate& tanggal) {
    if (!tanggal.isValid())
        throw EKvError(QStringLiteral("Tanggal Jual tidak sah"));
    m_tanggal.setDate(tanggal);
    if (!NoId(m_idtermin))
        m_jatuhtempo = tanggal.addYears(m_terminTahun).addMonths(m_terminBulan).addDays(m_terminHari);
}

void TJualDocument::SetKaryawan(const QVariant& idkaryawan, const QString& nama) {
    m_idkaryawan = idkaryawan;
    m_karyawan = nama;
}

void TJualDocument::SetGudang(const QVariant& idgudang, const QString& asalgudang) {
    IdSQL(idgudang);
    m_idgudang = idgudang;
    m_asalgudang = asalgudang;
    // With no lines there is no stock to refresh.
    if (LineCount() == 0)
        return;
    const QString stock =
        NoId(idgudang) ? QStringLiteral("0") : StockOnHandSQL(QStringLiteral("b"), IdSQL(idgudang));
    // Rereads qtyada of every line for the new warehouse. The quantities are not capped to the new
    // stock here.
    exec(QStringLiteral("UPDATE jualdetailtemp t LEFT JOIN barang b ON b.kodebarang = t.kodebarang"
                        " SET t.qtyada = COALESCE(%1, 0)")
             .arg(stock));
    reloadLines();
}

// Returns true when the lines were cleared. That happens only when lines exist and the customer or
// the tier differs, because the line prices came from the old tier. same needs a previous customer
// id, so the first customer never clears lines.
bool TJualDocument::SetPelanggan(const QVariant& idpelanggan, const QString& nama, const QString& alamat,
                                 int idharga) {
    IdSQL(idpelanggan);
    const bool same = !NoId(m_idpelanggan) && m_idpelanggan.toLongLong() == idpelanggan.toLongLong() &&
                      m_idharga == idharga;
    m_idpelanggan = idpelanggan;
    m_pelanggan = nama;
    m_alamat = alamat;
    // A tier of 0 or less is stored as 1.
    m_idharga = idharga > 0 ? idharga : 1;
    if (same || LineCount() == 0)
        return false;
    ClearLines();
    return true;
}

// The due date counts from the invoice date: a term of 0 years, 0 months and 30 days ends 30 days
// after it.
void TJualDocument::SetTermin(const QVariant& idtermin, const QString& termin, int hari, int bulan,
                              int tahun) {
    IdSQL(idtermin);
    m_idtermin = idtermin;
    m_termin = termin;
    m_terminHari = hari;
    m_terminBulan = bulan;
    m_terminTahun = tahun;
    m_jatuhtempo = m_tanggal.date().addYears(tahun).addMonths(bulan).addDays(hari);
}

// A missing term counts as cash, the same as CashTerm.
bool TJualDocument::isCash() const {
    return NoId(m_idtermin) || m_idtermin.toLongLong() == CashTerm;
}

void TJualDocument::SetJatuhTempo(const QDate& jatuhtempo) {
    if (!jatuhtempo.isValid())
        throw EKvError(QStringLiteral("Jatuh Tempo tidak sah"));
    m_jatuhtempo = jatuhtempo;
}

void TJualDocument::SetDiskPersen(const Decimal& percent) {
    CheckPercent(percent, QStringLiteral("Disk %"));
    m_diskpersen = percent;
}

// Checked against the subtotal of the lines as they stand now. Validate checks the whole discount
// again at save, after the lines may have changed.
void TJualDocument::SetDiskNilai(const Decimal& amount) {
    CheckDiscountWithinBase(amount, Totals().subtotal, QStringLiteral("Disk Nilai"),
                            QStringLiteral("Subtotal"));
    m_disknilai = amount;
}

void TJualDocument::SetDiskABC(const QString& notation) {
    CheckDiskonABC(notation, QStringLiteral("Disk A+B+C"));
    // Blank notation is stored in the empty three-part form.
    m_diskabc = notation.trimmed().isEmpty() ? QStringLiteral("0+0+0") : notation.trimmed();
}

void TJualDocument::SetPajakPersen(const Decimal& percent) {
    CheckPercent(percent, QStringLiteral("Pajak"));
    m_pajakpersen = percent;
}

// The subtotal is summed from the lines in SQL, 0 when there are none. DocumentTotals applies the
// header discounts and the tax to it.
TDocumentTotals TJualDocument::Totals() const {
    const Decimal s =
        m_db->OpenScalarDecimal(QStringLiteral("select COALESCE(sum(subtotal), 0) from jualdetailtemp"));
    return DocumentTotals(s, m_diskpersen, m_disknilai, ParseDiskonABC(m_diskabc), m_pajakpersen);
}

// --- lines --------------------------------------------------------------------------------

QList<TJualLine> TJualDocument::Lines() const {
    const auto ds = OpenOn(m_db, QStringLiteral("select * from jualdetailtemp order by nourut"));
    QList<TJualLine> lines;
    for (ds->first(); !ds->eof(); ds->next()) {
        auto d = [&](const char* f) { return ds->fieldByName(QString::fromLatin1(f)).asDecimal(); };
        auto t = [&](const char* f) { return ds->fieldByName(QString::fromLatin1(f)).asString(); };
        TJualLine l;
        l.nourut = ds->fieldByName(QStringLiteral("nourut")).asInteger();
        l.kodebarang = t("kodebarang");
        l.kode = t("kode");
        l.namabarang = t("namabarang");
        l.grup = t("grup");
        l.qty = d("qty");
        l.qtyada = d("qtyada");
        l.idsatuan = ds->fieldByName(QStringLiteral("idsatuan")).value();
        l.satuan = t("satuan");
        l.hargajual = d("hargajual");
        l.hargajualtemp = d("hargajualtemp");
        l.diskpersen = d("diskpersen");
        l.disknominal = d("disknominal");
        l.disknilai = d("disknilai");
        l.diskabc = t("diskabc");
        l.diskabcnominal = d("diskabcnominal");
        l.disktotal = d("disktotal");
        l.subtotal = d("subtotal");
        l.memo = t("memo");
        lines << l;
    }
    return lines;
}

// Scans a fresh read of every line; throws when the number is not on any line.
TJualLine TJualDocument::Line(int nourut) const {
    for (const TJualLine& l : Lines())
        if (l.nourut == nourut)
            return l;
    throw EKvError(QStringLiteral("Baris %1 tidak ditemukan").arg(nourut));
}

int TJualDocument::LineCount() const {
    return m_db->OpenScalar(QStringLiteral("select count(*) from jualdetailtemp"), ftInteger).toInt();
}

// Names the first header field that goods lookup needs, or empty when all are set. The customer
// gives the price tier, the warehouse gives the stock, and the invoice number is needed only while
// it is switched on. The order differs from MissingField.
QString TJualDocument::LookupMissingField() const {
    if (NoId(m_idpelanggan))
        return QStringLiteral("Pelanggan");
    if (m_nofakturOn && m_nofaktur.trimmed().isEmpty())
        return QStringLiteral("nofaktur");
    if (NoId(m_idgudang))
        return QStringLiteral("Gudang");
    return {};
}

// The tail appended to CariBarangSQL. Its first part keeps stocked goods to the invoice's
// warehouse and the customer's tier, and leaves out services and goods already on a line. The
// union adds services straight from the goods at the tier's base-unit price, with 0 in the last
// column. The union's select list must match the search's in count and order.
QString TJualDocument::GoodsSearchSuffix() const {
    const QString gudang = IdSQL(m_idgudang);
    const QString harga = QString::number(m_idharga);
    // The working table cannot be named twice in one statement (a temporary table), so the
    // goods already on a line are listed by their keys.
    QStringList onLines;
    for (const TJualLine& l : Lines())
        onLines << Quote(l.kodebarang);
    // With no lines the NOT IN clause is left out, because an empty IN list is invalid SQL.
    const QString notOnLines = onLines.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" and b.kodebarang not in (%1)").arg(onLines.join(u", "));
    // Services are kept in no warehouse: they come once, from the goods, at the customer's tier.
    return QStringLiteral(
               "and bs.idgudang = %1 and bh.idharga = %2 and b.grup <> 'Jasa'%3"
               " union select b.kodebarang, b.kode, b.Barcode, b.nama, b.memo, b.grup, b.idkategori,"
               " b.idtipe, b.idmerk, b.idsatuan, b.hargapokok, b.berpajak, b.multisatuan,"
               " b.konsinyasi, b.tutup, b.iduser, b.tgledit, m.merk, t.tipe, s.satuan, k.kategori,"
               " %1, %2, g.asalgudang, %4, 0"
               " from barang b"
               " left join merk m on m.idmerk = b.idmerk"
               " left join tipe t on t.idtipe = b.idtipe"
               " left join satuan s on s.idsatuan = b.idsatuan"
               " left join kategori k on k.idkategori = b.idkategori"
               " left join gudang g on g.idgudang = %1"
               " left join barang_harga bh on bh.kodebarang = b.kodebarang and bh.idharga = %2"
               " left join barang_satuan bt on bt.kodebarang = b.kodebarang"
               " and bt.idsatuan_konv = bh.idsatuan"
               " where b.grup = 'Jasa'%3")
        .arg(gudang, harga, notOnLines,
             TierPricePerBaseUnitSQL(QStringLiteral("b"), QStringLiteral("bh"), QStringLiteral("bt")));
}

// Returns a null record unless the header is ready and exactly one offered goods has this exact
// code. None or several matches give null. Fields the search does not return are read as null.
TBarangRecord TJualDocument::OfferedGoods(const QString& kode) const {
    if (kode.trimmed().isEmpty() || !LookupMissingField().isEmpty())
        return {};
    const auto ds = OpenOn(m_db, QStringLiteral("select * from (%1) x where x.kode = %2")
                                     .arg(CariBarangSQL(GoodsSearchSuffix()), Quote(kode.trimmed())));
    if (ds->recordCount() != 1)
        return {};
    QVariantMap row;
    for (const QString& f : BarangRecordFields())
        row.insert(f, ds->fieldIndex(f) < 0 ? QVariant() : ds->fieldByName(f).value());
    return BarangRecordFromRow(row);
}

// LineDiscount turns the price, percent, value and A+B+C notation into discount amounts; the
// subtotal follows from qty, price and disktotal. Must run after any change to these and before
// writeLine.
void TJualDocument::recompute(TJualLine& line) {
    const TLineDiscount d =
        LineDiscount(line.hargajual, line.diskpersen, line.disknilai, ParseDiskonABC(line.diskabc));
    line.disknominal = d.disknominal;
    line.diskabcnominal = d.diskabcnominal;
    line.disktotal = d.disktotal;
    line.subtotal = LineSubtotal(line.qty, line.hargajual, line.disktotal);
}

Decimal TJualDocument::factorOf(const TJualLine& line) const {
    return UnitFactor(m_db, line.kodebarang, line.idsatuan);
}

// Returns true when qty was lowered. Compares in base units: with factor 12, 3 units need 36
// against a qtyada of 25. Negative stock lowers to 0. If FromBaseQty rounds 25/12 upward, the loop
// steps q down by Decimal::fromUnits(1) until q in base units fits within 25.
bool TJualDocument::capToStock(TJualLine& line) const {
    if (line.isService())
        return false;
    const Decimal f = factorOf(line);
    if (ToBaseQty(line.qty, f) <= line.qtyada)
        return false;
    // The most of the line's unit the stock holds, never a rounding above it.
    Decimal q = line.qtyada.isNegative() ? Decimal() : FromBaseQty(line.qtyada, f);
    while (q > Decimal() && ToBaseQty(q, f) > line.qtyada)
        q -= Decimal::fromUnits(1);
    line.qty = q;
    return true;
}

// The same stock expression as in Load, over the alias goods.
QString TJualDocument::stockSQL(const QString& goods) const {
    return NoId(m_idgudang) ? QStringLiteral("0") : StockOnHandSQL(goods, IdSQL(m_idgudang));
}

// nourut 0 inserts, and the auto-increment picks the number; otherwise that row is overwritten.
// The name is cut to the column's 50 characters, an empty notation is stored as "0" and an empty
// memo as null.
void TJualDocument::writeLine(const TJualLine& l) {
    const QString values =
        QStringLiteral("kodebarang = %1, kode = %2, namabarang = %3, grup = %4, qty = %5, qtyada = %6,"
                       " idsatuan = %7, satuan = %8, hargajual = %9, hargajualtemp = %10, diskpersen = %11,"
                       " disknominal = %12, disknilai = %13, diskabc = %14, diskabcnominal = %15,"
                       " disktotal = %16, subtotal = %17, memo = %18")
            .arg(Quote(l.kodebarang), Quote(l.kode), Quote(l.namabarang.left(50)), Quote(l.grup), num(l.qty),
                 num(l.qtyada), IdSQL(l.idsatuan), Quote(l.satuan), num(l.hargajual), num(l.hargajualtemp),
                 num(l.diskpersen), num(l.disknominal), num(l.disknilai),
                 Quote(l.diskabc.isEmpty() ? QStringLiteral("0") : l.diskabc), num(l.diskabcnominal),
                 num(l.disktotal), num(l.subtotal), nullableText(l.memo));
    if (l.nourut == 0)
        exec(QStringLiteral("INSERT INTO jualdetailtemp SET ") + values);
    else
        exec(QStringLiteral("UPDATE jualdetailtemp SET %1 WHERE nourut = %2")
                 .arg(values, QString::number(l.nourut)));
    reloadLines();
}

// A null record changes nothing and returns nourut. Goods already on another line throw. nourut 0
// adds a line and returns its new number from the insert writeLine made. A replaced line keeps
// only its memo: qty goes back to 1 and the discounts are cleared.
int TJualDocument::SetGoods(int nourut, const TBarangRecord& goods) {
    if (goods.isNull())
        return nourut;
    for (const TJualLine& other : Lines())
        if (other.kodebarang == goods.kodebarang && other.nourut != nourut)
            throw EKvError(QStringLiteral("Barang %1 sudah ada di baris lain").arg(goods.kode));
    TJualLine l = nourut == 0 ? TJualLine() : Line(nourut);
    l.kodebarang = goods.kodebarang;
    l.kode = goods.kode;
    l.namabarang = goods.nama;
    l.grup = goods.grup;
    l.idsatuan = goods.idsatuan > 0 ? QVariant(goods.idsatuan) : QVariant();
    l.satuan = goods.satuan;
    // Kept unrounded as the base price that SetUnit converts.
    l.hargajualtemp = goods.hargajual;
    // Whole rupiah as the line is priced, so that the stored line and the header agree.
    l.hargajual = goods.hargajual.round(0);
    l.qtyada =
        m_db->OpenScalarDecimal(QStringLiteral("select COALESCE(%1, 0) from barang b where b.kodebarang = %2")
                                    .arg(stockSQL(QStringLiteral("b")), Quote(goods.kodebarang)));
    // Qty 1 is not capped to stock here; SetQty and CheckUnderLock check it.
    l.qty = 1;
    l.diskpersen = Decimal();
    l.disknilai = Decimal();
    l.diskabc = QStringLiteral("0");
    l.memo = nourut == 0 ? QString() : l.memo;
    recompute(l);
    writeLine(l);
    if (nourut == 0)
        return int(m_db->lastInsertId());
    return nourut;
}

// Returns true when the quantity asked for was lowered to the stock.
bool TJualDocument::SetQty(int nourut, const Decimal& qty) {
    if (qty <= Decimal())
        throw EKvError(QStringLiteral("Qty harus lebih dari 0"));
    TJualLine l = Line(nourut);
    l.qty = qty;
    const bool capped = capToStock(l);
    recompute(l);
    writeLine(l);
    return capped;
}

// The unit must be one of Units for these goods. The price is the base price times the new factor,
// rounded: 10000 at factor 12 gives 120000. A throw comes before writeLine, so the stored line
// stays as it was. Returns true when the quantity was capped.
bool TJualDocument::SetUnit(int nourut, const QVariant& idsatuan) {
    TJualLine l = Line(nourut);
    QString name;
    for (const TJualUnit& u : Units(l.kodebarang))
        if (u.idsatuan.toLongLong() == idsatuan.toLongLong())
            name = u.satuan;
    if (name.isEmpty())
        throw EKvError(QStringLiteral("Satuan tersebut tidak ada untuk barang %1").arg(l.kode));
    l.idsatuan = idsatuan;
    l.satuan = name;
    const Decimal f = factorOf(l);
    l.hargajual = FromBasePrice(l.hargajualtemp, f).round(0);
    recompute(l);
    CheckDiscountWithinBase(l.disktotal, l.hargajual, QStringLiteral("Diskon"), QStringLiteral("Harga Jual"));
    const bool capped = capToStock(l);
    // Recomputed again because the cap may have changed qty and so the subtotal.
    recompute(l);
    writeLine(l);
    return capped;
}

// The checks run before writeLine, so a rejected percent leaves the stored line unchanged. The
// same holds for the value and A+B+C setters below.
void TJualDocument::SetLineDiskPersen(int nourut, const Decimal& percent) {
    CheckPercent(percent, QStringLiteral("Diskon %"));
    TJualLine l = Line(nourut);
    l.diskpersen = percent;
    recompute(l);
    CheckDiscountWithinBase(l.disktotal, l.hargajual, QStringLiteral("Diskon"), QStringLiteral("Harga Jual"));
    writeLine(l);
}

void TJualDocument::SetLineDiskNilai(int nourut, const Decimal& amount) {
    TJualLine l = Line(nourut);
    // The value alone is checked first, then again as part of the whole line discount.
    CheckDiscountWithinBase(amount, l.hargajual, QStringLiteral("Diskon Nilai"),
                            QStringLiteral("Harga Jual"));
    l.disknilai = amount;
    recompute(l);
    CheckDiscountWithinBase(l.disktotal, l.hargajual, QStringLiteral("Diskon"), QStringLiteral("Harga Jual"));
    writeLine(l);
}

void TJualDocument::SetLineDiskABC(int nourut, const QString& notation) {
    CheckDiskonABC(notation, QStringLiteral("Diskon (a+b+c)"));
    TJualLine l = Line(nourut);
    l.diskabc = notation.trimmed().isEmpty() ? QStringLiteral("0") : notation.trimmed();
    recompute(l);
    CheckDiscountWithinBase(l.disktotal, l.hargajual, QStringLiteral("Diskon"), QStringLiteral("Harga Jual"));
    writeLine(l);
}

// Longer memos throw before the line is read.
void TJualDocument::SetLineMemo(int nourut, const QString& memo) {
    if (memo.size() > LineMemoMaxLength)
        throw EKvError(QStringLiteral("Memo tidak boleh lebih dari %1 karakter").arg(LineMemoMaxLength));
    TJualLine l = Line(nourut);
    l.memo = memo;
    writeLine(l);
}

// An absent number deletes nothing. The remaining lines keep their numbers, so gaps can appear.
void TJualDocument::RemoveLine(int nourut) {
    exec(QStringLiteral("DELETE FROM jualdetailtemp WHERE nourut = %1").arg(nourut));
    reloadLines();
}

void TJualDocument::ClearLines() {
    exec(QStringLiteral("TRUNCATE jualdetailtemp"));
    reloadLines();
}

// The goods' base unit comes first (urut 0), then its conversion units sorted by name. The
// null-safe <=> keeps the base unit from being listed twice.
QList<TJualUnit> TJualDocument::Units(const QString& kodebarang) const {
    const QString k = Quote(kodebarang);
    const auto ds =
        OpenOn(m_db, QStringLiteral("SELECT b.idsatuan, s.satuan, 0 urut FROM barang b"
                                    " JOIN satuan s ON s.idsatuan = b.idsatuan WHERE b.kodebarang = %1"
                                    " UNION ALL SELECT bs.idsatuan_konv, s.satuan, 1 FROM barang_satuan bs"
                                    " JOIN barang b ON b.kodebarang = bs.kodebarang"
                                    " JOIN satuan s ON s.idsatuan = bs.idsatuan_konv"
                                    " WHERE bs.kodebarang = %1 AND NOT (bs.idsatuan_konv <=> b.idsatuan)"
                                    " ORDER BY urut, satuan")
                         .arg(k));
    QList<TJualUnit> units;
    for (ds->first(); !ds->eof(); ds->next())
        units << TJualUnit{ds->field(0).value(), ds->field(1).asString()};
    return units;
}

// --- save ---------------------------------------------------------------------------------

QString TJualDocument::MissingField() const {
    if (m_nofakturOn && m_nofaktur.trimmed().isEmpty())
        return QStringLiteral("nofaktur");
    if (NoId(m_idpelanggan))
        return QStringLiteral("Pelanggan");
    if (NoId(m_idkaryawan))
        return QStringLiteral("Karyawan");
    if (NoId(m_idtermin))
        return QStringLiteral("Termin Pembayaran");
    if (NoId(m_idgudang))
        return QStringLiteral("Gudang");
    return {};
}

// Throws at the first failure, in this order: header fields, dates, header discounts and tax, each
// line, then the whole discount against the subtotal.
void TJualDocument::Validate() const {
    const QString missing = MissingField();
    if (!missing.isEmpty())
        throw EKvError(missing + QStringLiteral(" harus diisi"));
    if (m_nofakturOn && m_nofaktur.trimmed().size() > NoFakturMaxLength)
        throw EKvError(QStringLiteral("No Faktur tidak boleh lebih dari %1 karakter").arg(NoFakturMaxLength));
    if (!m_tanggal.isValid())
        throw EKvError(QStringLiteral("Tanggal Jual tidak sah"));
    CheckDiskonABC(m_diskabc, QStringLiteral("Disk A+B+C"));
    CheckPercent(m_diskpersen, QStringLiteral("Disk %"));
    CheckPercent(m_pajakpersen, QStringLiteral("Pajak"));
    for (const TJualLine& l : Lines()) {
        if (l.qty <= Decimal())
            throw EKvError(QStringLiteral("Qty %1 harus lebih dari 0").arg(l.kode));
        CheckPercent(l.diskpersen, QStringLiteral("Diskon % ") + l.kode);
        CheckDiskonABC(l.diskabc, QStringLiteral("Diskon (a+b+c) ") + l.kode);
        CheckDiscountWithinBase(l.disktotal, l.hargajual, QStringLiteral("Diskon ") + l.kode,
                                QStringLiteral("Harga Jual"));
    }
    const TDocumentTotals t = Totals();
    CheckDiscountWithinBase(t.disktotal, t.subtotal, QStringLiteral("Diskon"), QStringLiteral("Subtotal"));
}

QString TJualDocument::CreditLimitMessage() const {
    return QStringLiteral("Jumlah hutang pelanggan ") + m_pelanggan +
           QStringLiteral(" telah mencapai batas, silakan ingatkan pelanggan yang dimaksud");
}

// Describes the stored row: table, key column, current number (empty while new) and posting
// column. It carries the tgledit read by Load or Saved.
TKvDocumentHeader TJualDocument::Header() const {
    TKvDocumentHeader h(QStringLiteral("jual"), QStringLiteral("nonota"), m_nonota,
                        QStringLiteral("posting"));
    h.loadedEdit = m_loadedEdit;
    return h;
}

// Every line's goods key, services included. A key appears once because SetGoods refuses
// duplicates.
QStringList TJualDocument::GoodsToLock() const {
    QStringList keys;
    for (const TJualLine& l : Lines())
        keys << l.kodebarang;
    return keys;
}

QString TJualDocument::NumberingKind() const {
    return QStringLiteral("Jual");
}

// Validates, then checks stock, settled receipts and the credit limit against db; each failure
// throws with its reason.
void TJualDocument::CheckUnderLock(TKvDB* db) {
    Validate();

    // Stock, in base units, per goods over all its lines, as committed now under the goods lock.
    QMap<QString, Decimal> need;
    QMap<QString, QString> names;
    for (const TJualLine& l : Lines()) {
        if (l.isService())
            continue;
        // Example: 2 units of factor 12 and 5 base units of the same goods need 29 base units.
        need[l.kodebarang] += ToBaseQty(l.qty, UnitFactor(db, l.kodebarang, l.idsatuan));
        names[l.kodebarang] = l.namabarang.isEmpty() ? l.kode : l.namabarang;
    }
    for (auto it = need.cbegin(); it != need.cend(); ++it) {
        // The stock in the invoice's warehouse as LockedStock reads it on db.
        const Decimal stock = LockedStock(db, it.key(), int(m_idgudang.toLongLong()));
        if (it.value() > stock)
            throw EKvError(QStringLiteral("Stok %1 di gudang %2 tidak mencukupi: tersedia %3, dibutuhkan %4"
                                          " (satuan dasar)")
                               .arg(names.value(it.key()), m_asalgudang,
                                    FormatFloat(QStringLiteral(",0.####"), stock),
                                    FormatFloat(QStringLiteral(",0.####"), it.value())));
    }

    // What receipts already settled on a stored invoice stays right only while the invoice stays
    // the customer's, on credit, and at least that much. Its header is locked, and a receipt
    // locks it too, so this holds until the commit.
    if (!isNew()) {
        // The customer now stored on the invoice and what receipts have settled on it.
        const auto settled =
            OpenOn(db, QStringLiteral("select j.idpelanggan, (select COALESCE(sum(pp.saldo), 0) from"
                                      " penerimaan_penyelesaian pp where pp.nonota = j.nonota) from jual j"
                                      " where j.nonota = %1")
                           .arg(Quote(m_nonota)));
        const Decimal received = settled->isEmpty() ? Decimal() : settled->field(1).asDecimal();
        // A settled invoice throws if it turns to cash, changes customer, or falls below what was
        // received. Example: 500000 received and a new total of 400000 throws.
        if (received > Decimal() && (isCash() || IdSQL(settled->field(0).value()) != IdSQL(m_idpelanggan) ||
                                     Totals().total < received))
            throw EKvError(
                QStringLiteral("Penjualan %1 sudah menerima pembayaran %2: pelanggan dan termin kreditnya"
                               " tidak bisa diubah, dan totalnya tidak boleh kurang dari itu.")
                    .arg(m_nonota, FormatFloat(QStringLiteral(",0.##"), received)));
    }

    // Credit limit: the customer's row is locked, so two workstations invoicing him take turns.
    if (isCash())
        return;
    // A missing customer row throws instead of passing the limit unchecked.
    if (!LockRow(db, QStringLiteral("pelanggan"), QStringLiteral("idpelanggan"), IdSQL(m_idpelanggan)))
        throw EKvError(QStringLiteral("Pelanggan %1 tidak ditemukan").arg(m_pelanggan));
    const QString customer = IdSQL(m_idpelanggan);
    const Decimal limit = ModuleOr(db)->OpenScalarDecimal(
        QStringLiteral("select COALESCE(maxpiutang, 0) from pelanggan where idpelanggan = ") + customer);
    // A limit of 0 or less means no limit.
    if (limit <= Decimal())
        return;
    // One sum of the invoices and one of the receipts: joined in one sum, an invoice with two
    // receipts would count twice. The invoice being changed is this one, not a debt besides it.
    const QString invoices =
        QStringLiteral("from jual j where j.idpelanggan = %1 and j.idtermin <> %2 and j.nonota <> %3")
            .arg(customer, QString::number(CashTerm), Quote(m_nonota));
    const Decimal invoiced = ModuleOr(db)->OpenScalarDecimal(
        QStringLiteral("select COALESCE(sum(j.subtotal - j.disknominal - j.disknilai - j.diskabcnominal"
                       " + j.pajaknominal), 0) ") +
        invoices);
    const Decimal received = ModuleOr(db)->OpenScalarDecimal(
        QStringLiteral("select COALESCE(sum(pp.saldo), 0) from penerimaan_penyelesaian pp where pp.nonota in"
                       " (select j.nonota ") +
        invoices + QStringLiteral(")"));
    // Example: limit 10000000, other credit invoices 7000000, their receipts 1000000, this total
    // 4500000 gives 10500000, which is over the limit and throws.
    if (Totals().total + invoiced - received > limit)
        throw EKvError(CreditLimitMessage());
}

// Stores the header under nonota with posting 1. A stored invoice first loses its old lines and
// its sale stock card rows. The lines are then copied from the work table, skipping those without
// goods and rounding prices, and sp_kartu_stok_jual writes the stock card.
void TJualDocument::Write(TKvDB* db, const QString& nonota) {
    db = ModuleOr(db);
    const TDocumentTotals t = Totals();
    const QString key = Quote(nonota);
    // A new invoice takes the time of its save; a stored one keeps its time of day, by which
    // the day's sales are listed.
    const QString tanggal = isNew() ? QStringLiteral("TIMESTAMP(%1, CURTIME())")
                                          .arg(QuotedDate(QStringLiteral("yyyy-mm-dd"), m_tanggal.date()))
                                    : QuotedDateTime(m_tanggal);
    const QStringList columns = {
        QStringLiteral("nofaktur"),    QStringLiteral("tanggal"),        QStringLiteral("idkaryawan"),
        QStringLiteral("idpelanggan"), QStringLiteral("idtermin"),       QStringLiteral("jatuhtempo"),
        QStringLiteral("subtotal"),    QStringLiteral("diskpersen"),     QStringLiteral("disknominal"),
        QStringLiteral("disknilai"),   QStringLiteral("pajakpersen"),    QStringLiteral("pajaknominal"),
        QStringLiteral("diskabc"),     QStringLiteral("diskabcnominal"), QStringLiteral("memo"),
        QStringLiteral("iduser"),      QStringLiteral("idgudang"),       QStringLiteral("posting"),
    };
    const QStringList values = {
        m_nofakturOn ? Quote(m_nofaktur.trimmed()) : QStringLiteral("null"),
        tanggal,
        IdSQL(m_idkaryawan),
        IdSQL(m_idpelanggan),
        IdSQL(m_idtermin),
        QuotedDate(QStringLiteral("yyyy-mm-dd"), m_jatuhtempo),
        num(t.subtotal),
        num(m_diskpersen),
        num(t.disknominal),
        num(m_disknilai),
        num(m_pajakpersen),
        num(t.pajaknominal),
        Quote(m_diskabc.trimmed()),
        num(t.diskabcnominal),
        Quote(m_memo),
        iduser() > 0 ? QString::number(iduser()) : QStringLiteral("null"),
        IdSQL(m_idgudang),
        QStringLiteral("1"),
    };
    // isNew depends on m_nonota, so Saved must run only after Write has used it.
    if (isNew()) {
        db->Execute(QStringLiteral("INSERT INTO jual (nonota, %1) VALUES (%2, %3)")
                        .arg(columns.join(u", "), key, values.join(u", ")));
    } else {
        QStringList set;
        for (int i = 0; i < columns.size(); ++i)
            set << columns[i] + QStringLiteral(" = ") + values[i];
        db->Execute(QStringLiteral("UPDATE jual SET %1 WHERE nonota = %2").arg(set.join(u", "), key));
        db->Execute(QStringLiteral("DELETE FROM jualdetail WHERE nonota = ") + key);
        // Only the sale's own rows: another kind's rows under the same number are not ours.
        db->Execute(QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi = %1 AND jenistransaksi = 1")
                        .arg(key));
    }
    db->Execute(
        QStringLiteral("INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan,"
                       " hargajual, diskpersen, disknominal, disknilai, diskabc, diskabcnominal, memo)"
                       " SELECT %1, nourut, kodebarang, namabarang, qty, idsatuan, round(hargajual),"
                       " diskpersen, disknominal, disknilai, diskabc, diskabcnominal, memo"
                       " FROM jualdetailtemp WHERE kodebarang <> ''")
            .arg(key));
    db->Execute(QStringLiteral("CALL sp_kartu_stok_jual(%1)").arg(key));
}

// Takes the saved number, marks the invoice posted and rereads its tgledit, so that Header carries
// the stamp this save left.
void TJualDocument::Saved(const QString& nonota) {
    m_nonota = nonota;
    m_posted = true;
    m_loadedEdit =
        m_db->OpenScalar(QStringLiteral("select tgledit from jual where nonota = ") + Quote(nonota),
                         ftDateTime)
            .toDateTime();
}

// Returns what SaveDocument returns for this document on m_db.
QString TJualDocument::Save() {
    return SaveDocument(*this, m_db);
}

// Deletes the lines before their header. The stock card rows are not touched here.
void TJualDocument::DeleteStatements(TKvDB* db, const QString& nonota) {
    db = ModuleOr(db);
    db->Execute(QStringLiteral("DELETE FROM jualdetail WHERE nonota = ") + Quote(nonota));
    db->Execute(QStringLiteral("DELETE FROM jual WHERE nonota = ") + Quote(nonota));
}
