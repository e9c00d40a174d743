/*
 * Holds one purchase being entered or corrected. The header lives in members, and the lines live
 * in the connection's temporary table belidetailtemp, shown through the read-only qryTemp. Each
 * line setter reads the line back from that table, recomputes its discounts and subtotal, checks
 * it, writes it with writeLine, and refreshes the view with reloadLines. Storing goes through
 * CheckUnderLock (validation and checks against other rows while the supplier row is locked),
 * Write (header, lines and stock card under the number) and Saved (the number and tgledit read
 * back). DeleteStatements puts back the goods' prices that the purchase still owns before it
 * removes the rows, and PostingDef gives the rules for posting and un-posting.
 */
#include "BeliDocument.h"

#include "KvDocumentSupport.h"

#include "GoodsSQL.h"
#include "GoodsSearch.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvUnits.h"
#include "TypeUnit.h"

#include <memory>

namespace {

// Connection-private: every workstation enters its own purchase.
const char* const CreateWorkTable = "create temporary table if not exists belidetailtemp ("
                                    " nourut INT(11) NOT NULL AUTO_INCREMENT,"
                                    " kodebarang VARCHAR(20) NOT NULL,"
                                    " kode VARCHAR(20) NOT NULL,"
                                    " namabarang VARCHAR(50) DEFAULT NULL,"
                                    " qty DECIMAL(19,4) DEFAULT NULL,"
                                    " idsatuan INT(11) DEFAULT NULL,"
                                    " satuan VARCHAR(30) NOT NULL,"
                                    " hargabeli DECIMAL(19,4) DEFAULT '0.0000',"
                                    " hargabelitemp DECIMAL(19,4) DEFAULT '0.0000',"
                                    " diskpersen DECIMAL(19,4) DEFAULT '0.0000',"
                                    " disknominal DECIMAL(19,4) DEFAULT '0.0000',"
                                    " disknilai DECIMAL(19,4) DEFAULT '0.0000',"
                                    " diskabc VARCHAR(20) DEFAULT '0',"
                                    " diskabcnominal DECIMAL(19,4) DEFAULT '0.0000',"
                                    " disktotal DECIMAL(19,4) DEFAULT NULL,"
                                    " hargajual DECIMAL(19,4) DEFAULT '0.0000',"
                                    " subtotal DECIMAL(19,4) DEFAULT NULL,"
                                    " memo VARCHAR(50) DEFAULT NULL,"
                                    " hargajual_lama DECIMAL(19,4) DEFAULT '0.0000',"
                                    " PRIMARY KEY (nourut))";

// The SQL literal of a decimal, unquoted, as Decimal::toString renders it.
QString num(const Decimal& d) {
    return d.toString();
}

// Empty text becomes SQL null and anything else is quoted, so a blank line memo is stored as NULL.
QString nullableText(const QString& s) {
    return s.isEmpty() ? QStringLiteral("null") : Quote(s);
}

// Zero passes; only a negative value is refused, and the label names the field in the message.
void checkNotNegative(const Decimal& value, const QString& label) {
    if (value.isNegative())
        throw EKvError(label + QStringLiteral(" tidak boleh minus"));
}

// The unit factor of a purchase line d (alias) as the stock procedure takes it: 1 for the base
// unit or a unit without a usable conversion.
QString factorSQL(const QString& d) {
    // The factor is jumlahkonv × jumlahasli of the conversion row for the line's unit. Example: a
    // box row with 12 and 1 gives 12. When the line's unit is the goods' own unit (the null-safe
    // <=> also matches two nulls), when there is no row, or when the product is not positive (IF
    // gives NULL), COALESCE gives 1.
    return QStringLiteral(
               "COALESCE((SELECT IF(s.jumlahkonv * s.jumlahasli > 0, s.jumlahkonv * s.jumlahasli, NULL)"
               " FROM barang g JOIN barang_satuan s ON s.kodebarang = g.kodebarang"
               " AND s.idsatuan_konv = %1.idsatuan WHERE g.kodebarang = %1.kodebarang"
               " AND NOT (g.idsatuan <=> %1.idsatuan) LIMIT 1), 1)")
        .arg(d);
}

// The net purchase price of one base unit of line d, as the stock procedure computes it (the
// goods' cost price keeps it in whole rupiah).
QString netPerBaseSQL(const QString& d) {
    // The price less all three discounts, with nulls taken as 0, divided by the factor and cast to
    // four decimals. Example: hargabeli 120000, disknominal 12000, factor 12 gives 9000.0000.
    return QStringLiteral(
               "CAST((COALESCE(%1.hargabeli, 0) - COALESCE(%1.disknominal, 0) - COALESCE(%1.disknilai, 0)"
               " - COALESCE(%1.diskabcnominal, 0)) / %2 AS DECIMAL(19,4))")
        .arg(d, factorSQL(d));
}

} // namespace

// The table is created if missing and then truncated, so a new document starts with no lines even
// when the connection still holds an earlier one's. The table belongs to the connection, so a
// second document on the same m_db empties the first one's lines.
TBeliDocument::TBeliDocument(TKvDB* db, QObject* parent) : QObject(parent), m_db(ModuleOr(db)) {
    qryTemp = new TKvDataset(m_db, this);
    qryTemp->setObjectName(QStringLiteral("qryTemp"));
    qryTemp->setReadOnly(true);
    qryTemp->setSQL(QStringLiteral("select * from belidetailtemp order by nourut"));
    exec(QString::fromLatin1(CreateWorkTable));
    exec(QStringLiteral("TRUNCATE belidetailtemp"));
    reloadLines();
}

TBeliDocument::~TBeliDocument() = default;

// Runs a statement with no result set on the document's own connection.
void TBeliDocument::exec(const QString& sql) const {
    m_db->Execute(sql);
}

// Closing and reopening re-runs the select, so qryTemp shows the table as it was just written.
// Every change to the lines ends here, which is why linesChanged follows each of them.
void TBeliDocument::reloadLines() {
    qryTemp->close();
    qryTemp->open();
    SetFieldFormats(qryTemp, {}, {});
    emit linesChanged();
}

// A negative m_iduser means none was set, and the current user's id is used instead.
int TBeliDocument::iduser() const {
    return m_iduser >= 0 ? m_iduser : CurrentUser().iduser;
}

// --- the purchase -----------------------------------------------------------------------------

void TBeliDocument::New(const QDate& today) {
    // Resets the header to a fresh cash purchase: term "Tunai" with no days, due date today, the
    // invoice number on but blank, and "0+0+0" as the A+B+C notation. m_nofaktur stays empty until
    // Load or Saved sets it.
    m_nofaktur.clear();
    m_loadedEdit = QDateTime();
    m_posted = false;
    m_nonotaOn = true;
    m_nonota.clear();
    m_tanggal = today;
    m_idkaryawan = QVariant();
    m_karyawan.clear();
    m_idgudang = QVariant();
    m_asalgudang.clear();
    m_idsupplier = QVariant();
    m_supplier.clear();
    m_alamat.clear();
    m_telp.clear();
    m_idtermin = CashTerm;
    m_termin = QStringLiteral("Tunai");
    m_terminHari = m_terminBulan = m_terminTahun = 0;
    m_jatuhtempo = today;
    m_memo.clear();
    m_diskpersen = Decimal();
    m_disknilai = Decimal();
    m_diskabc = QStringLiteral("0+0+0");
    m_pajakpersen = Decimal();
    // The lines go too, so the document is as empty as when it was constructed.
    exec(QStringLiteral("TRUNCATE belidetailtemp"));
    reloadLines();
}

// LEFT JOINs keep the purchase row even when its supplier, term, employee or warehouse row is
// gone; the missing names then read as empty.
void TBeliDocument::Load(const QString& nofaktur) {
    const auto h =
        OpenOn(m_db, QStringLiteral(
                         "SELECT b.*, t.termin, t.hari, t.bulan, t.tahun, k.nama karyawan, s.nama supplier,"
                         " s.alamat, s.telp, g.asalgudang FROM beli b"
                         " LEFT JOIN supplier s ON s.idsupplier = b.idsupplier"
                         " LEFT JOIN termin t ON t.idtermin = b.idtermin"
                         " LEFT JOIN karyawan k ON k.idkaryawan = b.idkaryawan"
                         " LEFT JOIN gudang g ON g.idgudang = b.idgudang WHERE b.nofaktur = ") +
                         Quote(nofaktur));
    // The lines are cleared before the not-found check. A failed Load therefore shows no lines
    // while the header members still hold the previous purchase.
    exec(QStringLiteral("DELETE FROM belidetailtemp"));
    if (h->isEmpty()) {
        reloadLines();
        throw EKvError(QStringLiteral("Data tidak ditemukan"));
    }
    auto text = [&](const char* f) { return h->fieldByName(QString::fromLatin1(f)).asString(); };
    auto value = [&](const char* f) { return h->fieldByName(QString::fromLatin1(f)).value(); };
    auto amount = [&](const char* f) { return h->fieldByName(QString::fromLatin1(f)).asDecimal(); };

    m_nofaktur = text("nofaktur");
    m_loadedEdit = h->fieldByName(QStringLiteral("tgledit")).asDateTime();
    // Any nonzero posting value counts as posted.
    m_posted = h->fieldByName(QStringLiteral("posting")).asInteger() != 0;
    // Only a NULL nonota turns the invoice number off; a stored empty string keeps it on and
    // blank.
    m_nonotaOn = !h->fieldByName(QStringLiteral("nonota")).isNull();
    m_nonota = text("nonota");
    m_tanggal = h->fieldByName(QStringLiteral("tanggal")).asDate();
    m_idkaryawan = value("idkaryawan");
    m_karyawan = text("karyawan");
    m_idgudang = value("idgudang");
    m_asalgudang = text("asalgudang");
    m_idsupplier = value("idsupplier");
    m_supplier = text("supplier");
    m_alamat = text("alamat");
    m_telp = text("telp");
    m_idtermin = value("idtermin");
    m_termin = text("termin");
    m_terminHari = h->fieldByName(QStringLiteral("hari")).asInteger();
    m_terminBulan = h->fieldByName(QStringLiteral("bulan")).asInteger();
    m_terminTahun = h->fieldByName(QStringLiteral("tahun")).asInteger();
    m_jatuhtempo = h->fieldByName(QStringLiteral("jatuhtempo")).asDate();
    m_memo = text("memo");
    m_diskpersen = amount("diskpersen");
    m_disknilai = amount("disknilai");
    m_diskabc = text("diskabc").trimmed();
    // A stored empty or "0" notation is read as "0+0+0", the same value New starts from.
    if (m_diskabc.isEmpty() || m_diskabc == QLatin1String("0"))
        m_diskabc = QStringLiteral("0+0+0");
    m_pajakpersen = amount("pajakpersen");

    // hargabelitemp is the price of one base unit, so that a unit change prices the line from it;
    // hargajual_lama comes along, or a correction saved now would lose the price to put back.
    exec(QStringLiteral(
             "INSERT INTO belidetailtemp (nourut, kodebarang, kode, namabarang, qty, idsatuan, satuan,"
             " hargabeli, hargabelitemp, diskpersen, disknominal, disknilai, diskabc, diskabcnominal,"
             " disktotal, hargajual, subtotal, memo, hargajual_lama)"
             " SELECT bd.nourut, bd.kodebarang, COALESCE(b.kode, ''), bd.namabarang, bd.qty, bd.idsatuan,"
             " COALESCE(s.satuan, ''), COALESCE(bd.hargabeli, 0), COALESCE(bd.hargabeli, 0) / %1,"
             " COALESCE(bd.diskpersen, 0), COALESCE(bd.disknominal, 0), COALESCE(bd.disknilai, 0),"
             " COALESCE(bd.diskabc, '0'), COALESCE(bd.diskabcnominal, 0),"
             " COALESCE(bd.disknominal, 0) + COALESCE(bd.disknilai, 0) + COALESCE(bd.diskabcnominal, 0),"
             " round(COALESCE(bd.hargajual, 0)),"
             " bd.qty * (COALESCE(bd.hargabeli, 0) - (COALESCE(bd.disknominal, 0) + COALESCE(bd.disknilai, 0)"
             " + COALESCE(bd.diskabcnominal, 0))), bd.memo, COALESCE(bd.hargajual_lama, 0)"
             " FROM belidetail bd LEFT JOIN barang b ON b.kodebarang = bd.kodebarang"
             " LEFT JOIN satuan s ON s.idsatuan = bd.idsatuan WHERE bd.nofaktur = %2 ORDER BY bd.nourut")
             .arg(factorSQL(QStringLiteral("bd")), Quote(m_nofaktur)));
    // The copied lines keep their stored nourut. Their hargabelitemp is the stored price divided
    // by the unit factor, for example 120000 for a box of 12 giving 10000. Their subtotal is
    // recomputed as qty × (price − the three discounts), not read from storage.
    reloadLines();
}

// --- header -------------------------------------------------------------------------------

void TBeliDocument::SetNoNota(bool on, const QString& nonota) {
    // Turning the number off drops its text; Write then stores null.
    m_nonotaOn = on;
    m_nonota = on ? nonota : QString();
}

// An invalid date is refused and leaves m_tanggal as it was. The due date is not moved here: only
// SetTermin derives it from the date.
void TBeliDocument::SetTanggal(const QDate& tanggal) {
    if (!tanggal.isValid())
        throw EKvError(QStringLiteral("Tanggal Beli tidak sah"));
    m_tanggal = tanggal;
}

// IdSQL runs before any member changes, so if it throws, the previous employee stays. The same
// holds for the warehouse, supplier and term setters below.
void TBeliDocument::SetKaryawan(const QVariant& idkaryawan, const QString& nama) {
    IdSQL(idkaryawan);
    m_idkaryawan = idkaryawan;
    m_karyawan = nama;
}

void TBeliDocument::SetGudang(const QVariant& idgudang, const QString& asalgudang) {
    IdSQL(idgudang);
    m_idgudang = idgudang;
    m_asalgudang = asalgudang;
}

void TBeliDocument::SetSupplier(const QVariant& idsupplier, const QString& nama, const QString& alamat,
                                const QString& telp) {
    IdSQL(idsupplier);
    m_idsupplier = idsupplier;
    m_supplier = nama;
    m_alamat = alamat;
    m_telp = telp;
}

// Example: tanggal 10 March with hari 30, bulan 0 and tahun 0 gives a due date of 9 April. A due
// date set with SetJatuhTempo is replaced whenever a term is set again.
void TBeliDocument::SetTermin(const QVariant& idtermin, const QString& termin, int hari, int bulan,
                              int tahun) {
    IdSQL(idtermin);
    m_idtermin = idtermin;
    m_termin = termin;
    m_terminHari = hari;
    m_terminBulan = bulan;
    m_terminTahun = tahun;
    // Years first, then months, then days: 31 January plus one month is the end of February.
    m_jatuhtempo = m_tanggal.addYears(tahun).addMonths(bulan).addDays(hari);
}

// A purchase with no term id at all also counts as cash, so it skips the debt limit and cannot
// keep settled payments.
bool TBeliDocument::isCash() const {
    return NoId(m_idtermin) || m_idtermin.toLongLong() == CashTerm;
}

void TBeliDocument::SetJatuhTempo(const QDate& jatuhtempo) {
    if (!jatuhtempo.isValid())
        throw EKvError(QStringLiteral("Jatuh Tempo tidak sah"));
    m_jatuhtempo = jatuhtempo;
}

// A refused percentage leaves the previous one in place.
void TBeliDocument::SetDiskPersen(const Decimal& percent) {
    CheckPercent(percent, QStringLiteral("Disk %"));
    m_diskpersen = percent;
}

// The amount is checked against the subtotal of the lines as they stand now. Lines lowered
// afterwards can leave it too high, which Validate checks again.
void TBeliDocument::SetDiskNilai(const Decimal& amount) {
    CheckDiscountWithinBase(amount, Totals().subtotal, QStringLiteral("Disk Nilai"),
                            QStringLiteral("Subtotal"));
    m_disknilai = amount;
}

// The notation is checked before it is trimmed; a blank one is stored as "0+0+0".
void TBeliDocument::SetDiskABC(const QString& notation) {
    CheckDiskonABC(notation, QStringLiteral("Disk A+B+C"));
    m_diskabc = notation.trimmed().isEmpty() ? QStringLiteral("0+0+0") : notation.trimmed();
}

void TBeliDocument::SetPajakPersen(const Decimal& percent) {
    CheckPercent(percent, QStringLiteral("Pajak"));
    m_pajakpersen = percent;
}

// Sums the lines' subtotals from the table on every call, giving 0 when there are no lines; the
// discounts and tax on top come from DocumentTotals.
TDocumentTotals TBeliDocument::Totals() const {
    const Decimal s =
        m_db->OpenScalarDecimal(QStringLiteral("select COALESCE(sum(subtotal), 0) from belidetailtemp"));
    return DocumentTotals(s, m_diskpersen, m_disknilai, ParseDiskonABC(m_diskabc), m_pajakpersen);
}

// --- lines --------------------------------------------------------------------------------

QList<TBeliLine> TBeliDocument::Lines() const {
    // Reads the table directly rather than qryTemp, so the result always matches the last write.
    // Line, SetGoods, GoodsToLock and the other callers each re-read every line.
    const auto ds = OpenOn(m_db, QStringLiteral("select * from belidetailtemp order by nourut"));
    QList<TBeliLine> lines;
    for (ds->first(); !ds->eof(); ds->next()) {
        auto d = [&](const char* f) { return ds->fieldByName(QString::fromLatin1(f)).asDecimal(); };
        auto t = [&](const char* f) { return ds->fieldByName(QString::fromLatin1(f)).asString(); };
        TBeliLine l;
        l.nourut = ds->fieldByName(QStringLiteral("nourut")).asInteger();
        l.kodebarang = t("kodebarang");
        l.kode = t("kode");
        l.namabarang = t("namabarang");
        l.qty = d("qty");
        l.idsatuan = ds->fieldByName(QStringLiteral("idsatuan")).value();
        l.satuan = t("satuan");
        l.hargabeli = d("hargabeli");
        l.hargabelitemp = d("hargabelitemp");
        l.diskpersen = d("diskpersen");
        l.disknominal = d("disknominal");
        l.disknilai = d("disknilai");
        l.diskabc = t("diskabc");
        l.diskabcnominal = d("diskabcnominal");
        l.disktotal = d("disktotal");
        l.hargajual = d("hargajual");
        l.subtotal = d("subtotal");
        l.memo = t("memo");
        l.hargajual_lama = d("hargajual_lama");
        lines << l;
    }
    return lines;
}

// A linear search over a fresh read; a number with no line is refused.
TBeliLine TBeliDocument::Line(int nourut) const {
    for (const TBeliLine& l : Lines())
        if (l.nourut == nourut)
            return l;
    throw EKvError(QStringLiteral("Baris %1 tidak ditemukan").arg(nourut));
}

int TBeliDocument::LineCount() const {
    return m_db->OpenScalar(QStringLiteral("select count(*) from belidetailtemp"), ftInteger).toInt();
}

// Example: lines holding goods A and B give "and b.grup <> 'Jasa' and b.kodebarang not in (…)"
// with their two quoted keys, followed by the grouping. With no lines only the group filter and
// the grouping remain.
QString TBeliDocument::GoodsSearchSuffix() const {
    // The working table cannot be named twice in one statement (a temporary table), so the goods
    // already on a line are listed by their keys.
    QStringList onLines;
    for (const TBeliLine& l : Lines())
        onLines << Quote(l.kodebarang);
    const QString notOnLines = onLines.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" and b.kodebarang not in (%1)").arg(onLines.join(u", "));
    return QStringLiteral("and b.grup <> 'Jasa'%1 group by kodebarang").arg(notOnLines);
}

// A blank code gives an empty record, and so does a code matching no goods or more than one after
// grouping. A field the search does not return is filled as null.
TBarangRecord TBeliDocument::OfferedGoods(const QString& kode) const {
    if (kode.trimmed().isEmpty())
        return {};
    // The code goes inside the grouped statement: outside it, every goods of the shop would be
    // grouped before the one asked for is picked out (seconds on a large shop).
    const auto ds = OpenOn(m_db, CariBarangSQL(QStringLiteral("and b.kode = %1 ").arg(Quote(kode.trimmed())) +
                                               GoodsSearchSuffix()));
    if (ds->recordCount() != 1)
        return {};
    QVariantMap row;
    for (const QString& f : BarangRecordFields())
        row.insert(f, ds->fieldIndex(f) < 0 ? QVariant() : ds->fieldByName(f).value());
    return BarangRecordFromRow(row);
}

// Derives the discount amounts from the price, the percentage, the value and the parsed A+B+C,
// then the subtotal from qty, price and total discount. hargajual and memo take no part, so their
// setters skip it.
void TBeliDocument::recompute(TBeliLine& line) {
    const TLineDiscount d =
        LineDiscount(line.hargabeli, line.diskpersen, line.disknilai, ParseDiskonABC(line.diskabc));
    line.disknominal = d.disknominal;
    line.diskabcnominal = d.diskabcnominal;
    line.disktotal = d.disktotal;
    line.subtotal = LineSubtotal(line.qty, line.hargabeli, line.disktotal);
}

// The per-unit total discount may not exceed the per-unit purchase price of the line.
void TBeliDocument::checkLine(const TBeliLine& l) const {
    CheckDiscountWithinBase(l.disktotal, l.hargabeli, QStringLiteral("Diskon ") + l.kode,
                            QStringLiteral("Harga Beli"));
}

// namabarang is cut to the column's 50 characters, and an empty notation is stored as "0". nourut
// 0 inserts, and the AUTO_INCREMENT key gives the new number; any other number updates that row,
// and if no row has it, nothing is written.
void TBeliDocument::writeLine(const TBeliLine& l) {
    const QString values =
        QStringLiteral("kodebarang = %1, kode = %2, namabarang = %3, qty = %4, idsatuan = %5, satuan = %6,"
                       " hargabeli = %7, hargabelitemp = %8, diskpersen = %9, disknominal = %10,"
                       " disknilai = %11, diskabc = %12, diskabcnominal = %13, disktotal = %14,"
                       " hargajual = %15, subtotal = %16, memo = %17, hargajual_lama = %18")
            .arg(Quote(l.kodebarang), Quote(l.kode), Quote(l.namabarang.left(50)), num(l.qty),
                 IdSQL(l.idsatuan), Quote(l.satuan), num(l.hargabeli), num(l.hargabelitemp),
                 num(l.diskpersen), num(l.disknominal), num(l.disknilai),
                 Quote(l.diskabc.isEmpty() ? QStringLiteral("0") : l.diskabc), num(l.diskabcnominal),
                 num(l.disktotal), num(l.hargajual), num(l.subtotal), nullableText(l.memo),
                 num(l.hargajual_lama));
    if (l.nourut == 0)
        exec(QStringLiteral("INSERT INTO belidetailtemp SET ") + values);
    else
        exec(QStringLiteral("UPDATE belidetailtemp SET %1 WHERE nourut = %2")
                 .arg(values, QString::number(l.nourut)));
    reloadLines();
}

// Null goods change nothing and return the given number. Goods already on another line are
// refused, so each goods appears once on the purchase.
int TBeliDocument::SetGoods(int nourut, const TBarangRecord& goods) {
    if (goods.isNull())
        return nourut;
    for (const TBeliLine& other : Lines())
        if (other.kodebarang == goods.kodebarang && other.nourut != nourut)
            throw EKvError(QStringLiteral("Barang %1 sudah ada di baris lain").arg(goods.kode));
    // An existing line gets new goods with qty 1 and no discounts, and only its memo is kept.
    TBeliLine l = nourut == 0 ? TBeliLine() : Line(nourut);
    l.kodebarang = goods.kodebarang;
    l.kode = goods.kode;
    l.namabarang = goods.nama;
    // An id that is not positive is stored as no unit.
    l.idsatuan = goods.idsatuan > 0 ? QVariant(goods.idsatuan) : QVariant();
    l.satuan = goods.satuan;
    l.hargabelitemp = goods.hargapokok;
    // The cost price is the starting price of the line's own unit and its base-unit price at once,
    // since the line takes the goods' id there.
    l.hargabeli = goods.hargapokok;
    // The tier-1 price as that tier keeps it (its own unit), not the search's price per base
    // unit: this is the figure the purchase writes back.
    l.hargajual = m_db->OpenScalarDecimal(
        QStringLiteral("select hargajual from barang_harga where kodebarang = %1 and idharga = 1")
            .arg(Quote(goods.kodebarang)));
    // The tier price found now is kept apart, so that DeleteStatements can put it back once the
    // purchase has overwritten it.
    l.hargajual_lama = l.hargajual;
    l.qty = 1;
    l.diskpersen = Decimal();
    l.disknilai = Decimal();
    l.diskabc = QStringLiteral("0");
    l.memo = nourut == 0 ? QString() : l.memo;
    // With every discount at zero, the line needs no checkLine here.
    recompute(l);
    writeLine(l);
    if (nourut == 0)
        return int(m_db->lastInsertId());
    return nourut;
}

// Zero and negative quantities are refused. The discount limit is per unit, so a new qty needs no
// checkLine.
void TBeliDocument::SetQty(int nourut, const Decimal& qty) {
    if (qty <= Decimal())
        throw EKvError(QStringLiteral("Qty harus lebih dari 0"));
    TBeliLine l = Line(nourut);
    l.qty = qty;
    recompute(l);
    writeLine(l);
}

// The unit must be one that Units lists for the line's goods; any other is refused before the
// factor is looked up.
void TBeliDocument::SetUnit(int nourut, const QVariant& idsatuan) {
    TBeliLine l = Line(nourut);
    QString name;
    for (const TBeliUnit& u : Units(l.kodebarang))
        if (u.idsatuan.toLongLong() == idsatuan.toLongLong())
            name = u.satuan;
    if (name.isEmpty())
        throw EKvError(QStringLiteral("Satuan tersebut tidak ada untuk barang %1").arg(l.kode));
    const Decimal f = UnitFactor(m_db, l.kodebarang, idsatuan);
    l.idsatuan = idsatuan;
    l.satuan = name;
    // From the base-unit price every time: converting the converted price again would multiply
    // it by both factors. Cents, so that 100.000 / 12 x 12 shows 100.000 again.
    l.hargabeli = FromBasePrice(l.hargabelitemp, f).round(2);
    recompute(l);
    checkLine(l);
    writeLine(l);
}

// The base-unit price follows the new price through the current unit's factor, so a later SetUnit
// starts from the price just entered.
void TBeliDocument::SetHargaBeli(int nourut, const Decimal& price) {
    checkNotNegative(price, QStringLiteral("Harga Beli"));
    TBeliLine l = Line(nourut);
    l.hargabeli = price;
    l.hargabelitemp = ToBasePrice(price, UnitFactor(m_db, l.kodebarang, l.idsatuan));
    recompute(l);
    checkLine(l);
    writeLine(l);
}

void TBeliDocument::SetLineDiskPersen(int nourut, const Decimal& percent) {
    CheckPercent(percent, QStringLiteral("Diskon %"));
    TBeliLine l = Line(nourut);
    l.diskpersen = percent;
    recompute(l);
    checkLine(l);
    writeLine(l);
}

// The value alone is checked against the price first; checkLine then checks it together with the
// other two discounts.
void TBeliDocument::SetLineDiskNilai(int nourut, const Decimal& amount) {
    TBeliLine l = Line(nourut);
    CheckDiscountWithinBase(amount, l.hargabeli, QStringLiteral("Diskon Nilai"),
                            QStringLiteral("Harga Beli"));
    l.disknilai = amount;
    recompute(l);
    checkLine(l);
    writeLine(l);
}

void TBeliDocument::SetLineDiskABC(int nourut, const QString& notation) {
    CheckDiskonABC(notation, QStringLiteral("Diskon (a+b+c)"));
    TBeliLine l = Line(nourut);
    l.diskabc = notation.trimmed().isEmpty() ? QStringLiteral("0") : notation.trimmed();
    recompute(l);
    checkLine(l);
    writeLine(l);
}

// Example: 12345.6 is kept as 12346. The subtotal does not depend on the selling price, so nothing
// is recomputed.
void TBeliDocument::SetHargaJual(int nourut, const Decimal& price) {
    checkNotNegative(price, QStringLiteral("Harga Jual"));
    TBeliLine l = Line(nourut);
    // Whole rupiah: what the goods' price row will hold.
    l.hargajual = price.round(0);
    writeLine(l);
}

// An over-long memo is refused before the line is read.
void TBeliDocument::SetLineMemo(int nourut, const QString& memo) {
    if (memo.size() > LineMemoMaxLength)
        throw EKvError(QStringLiteral("Memo tidak boleh lebih dari %1 karakter").arg(LineMemoMaxLength));
    TBeliLine l = Line(nourut);
    l.memo = memo;
    writeLine(l);
}

// A number with no line deletes nothing and raises no error. The other lines keep their numbers,
// with a gap.
void TBeliDocument::RemoveLine(int nourut) {
    exec(QStringLiteral("DELETE FROM belidetailtemp WHERE nourut = %1").arg(nourut));
    reloadLines();
}

void TBeliDocument::ClearLines() {
    exec(QStringLiteral("TRUNCATE belidetailtemp"));
    reloadLines();
}

// The goods' own unit comes first (urut 0), then each conversion unit other than it, by name.
// Goods whose unit has no satuan row list only their conversions.
QList<TBeliUnit> TBeliDocument::Units(const QString& kodebarang) const {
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
    QList<TBeliUnit> units;
    for (ds->first(); !ds->eof(); ds->next())
        units << TBeliUnit{ds->field(0).value(), ds->field(1).asString()};
    return units;
}

// --- save ---------------------------------------------------------------------------------

QString TBeliDocument::MissingField() const {
    if (NoId(m_idsupplier))
        return QStringLiteral("Supplier");
    if (NoId(m_idkaryawan))
        return QStringLiteral("Karyawan");
    if (NoId(m_idtermin))
        return QStringLiteral("Termin Pembayaran");
    if (NoId(m_idgudang))
        return QStringLiteral("Gudang");
    return {};
}

// Repeats every setter's check over the state as it now stands, since values accepted at different
// times can conflict: a header discount value checked against a subtotal that was later lowered.
// The invoice number's length is taken trimmed, as Write stores it.
void TBeliDocument::Validate() const {
    const QString missing = MissingField();
    if (!missing.isEmpty())
        throw EKvError(missing + QStringLiteral(" harus diisi"));
    if (m_nonotaOn && m_nonota.trimmed().size() > NoNotaMaxLength)
        throw EKvError(QStringLiteral("No. Faktur tidak boleh lebih dari %1 karakter").arg(NoNotaMaxLength));
    if (!m_tanggal.isValid())
        throw EKvError(QStringLiteral("Tanggal Beli tidak sah"));
    if (!m_jatuhtempo.isValid())
        throw EKvError(QStringLiteral("Jatuh Tempo tidak sah"));
    CheckDiskonABC(m_diskabc, QStringLiteral("Disk A+B+C"));
    CheckPercent(m_diskpersen, QStringLiteral("Disk %"));
    CheckPercent(m_pajakpersen, QStringLiteral("Pajak"));
    for (const TBeliLine& l : Lines()) {
        if (l.qty <= Decimal())
            throw EKvError(QStringLiteral("Qty %1 harus lebih dari 0").arg(l.kode));
        checkNotNegative(l.hargabeli, QStringLiteral("Harga Beli ") + l.kode);
        checkNotNegative(l.hargajual, QStringLiteral("Harga Jual ") + l.kode);
        CheckPercent(l.diskpersen, QStringLiteral("Diskon % ") + l.kode);
        CheckDiskonABC(l.diskabc, QStringLiteral("Diskon (a+b+c) ") + l.kode);
        checkLine(l);
    }
    // The discounts on the whole purchase may not exceed its subtotal.
    const TDocumentTotals t = Totals();
    CheckDiscountWithinBase(t.disktotal, t.subtotal, QStringLiteral("Diskon"), QStringLiteral("Subtotal"));
}

QString TBeliDocument::DebtLimitMessage() const {
    return QStringLiteral("Hutang anda terhadap supplier ") + m_supplier +
           QStringLiteral(" sudah mencapai batas, Silakan anda bayar tagihan terlebih dahulu");
}

// loadedEdit carries the tgledit read by Load or Saved, together with the table, key and posting
// field.
TKvDocumentHeader TBeliDocument::Header() const {
    TKvDocumentHeader h(QStringLiteral("beli"), QStringLiteral("nofaktur"), m_nofaktur,
                        QStringLiteral("posting"));
    h.loadedEdit = m_loadedEdit;
    return h;
}

// Each key appears at most once, because SetGoods refuses duplicates.
QStringList TBeliDocument::GoodsToLock() const {
    QStringList keys;
    for (const TBeliLine& l : Lines())
        keys << l.kodebarang;
    return keys;
}

QString TBeliDocument::NumberingKind() const {
    return QStringLiteral("Beli");
}

// The order is validation, unit conversions, the supplier lock, the supplier's invoice number,
// payments already settled, and finally the debt limit. Each later check runs while the supplier's
// row is locked.
void TBeliDocument::CheckUnderLock(TKvDB* db) {
    db = ModuleOr(db);
    Validate();
    // Every unit must convert, or the stock card would take a box as one piece.
    for (const TBeliLine& l : Lines())
        UnitFactor(db, l.kodebarang, l.idsatuan);

    // The supplier's row is locked: two workstations entering his purchases take turns, so
    // neither the debt limit nor the supplier's invoice numbers can be passed by both at once.
    const QString supplier = IdSQL(m_idsupplier);
    // A false result means no supplier row with that id.
    if (!LockRow(db, QStringLiteral("supplier"), QStringLiteral("idsupplier"), supplier))
        throw EKvError(QStringLiteral("Supplier %1 tidak ditemukan").arg(m_supplier));

    if (m_nonotaOn && !m_nonota.trimmed().isEmpty()) {
        // Any other purchase of the same supplier with the same trimmed invoice number is refused;
        // the message names that purchase.
        const QString other = db->OpenScalar(QStringLiteral("select nofaktur from beli where idsupplier = %1"
                                                            " and nonota = %2 and nofaktur <> %3 limit 1")
                                                 .arg(supplier, Quote(m_nonota.trimmed()), Quote(m_nofaktur)),
                                             ftString)
                                  .toString();
        if (!other.isEmpty())
            throw EKvError(QStringLiteral("No. Faktur %1 dari supplier %2 sudah dicatat pada pembelian %3")
                               .arg(m_nonota.trimmed(), m_supplier, other));
    }

    // What payments already settled on a stored purchase stays right only while the purchase
    // stays the supplier's, on credit, and at least that much. Its header is locked, and a
    // payment locks it too, so this holds until the commit.
    if (!isNew()) {
        // The supplier currently stored on the purchase and the sum settled on it by payments; no
        // row reads as nothing paid.
        const auto settled = OpenOn(
            db, QStringLiteral("select b.idsupplier, (select COALESCE(sum(pp.saldo), 0) from"
                               " pembayaran_penyelesaian pp where pp.nofaktur = b.nofaktur) from beli b"
                               " where b.nofaktur = %1")
                    .arg(Quote(m_nofaktur)));
        const Decimal paid = settled->isEmpty() ? Decimal() : settled->field(1).asDecimal();
        // Example: 500,000 already settled and a new total of 400,000 is refused; the same applies
        // to a switch to cash or to another supplier.
        if (paid > Decimal() &&
            (isCash() || IdSQL(settled->field(0).value()) != supplier || Totals().total < paid))
            throw EKvError(
                QStringLiteral("Pembelian %1 sudah dibayar %2: supplier dan termin kreditnya tidak bisa"
                               " diubah, dan totalnya tidak boleh kurang dari itu.")
                    .arg(m_nofaktur, FormatFloat(QStringLiteral(",0.##"), paid)));
    }

    // Cash purchases are not held to the debt limit.
    if (isCash())
        return;
    const Decimal limit = db->OpenScalarDecimal(
        QStringLiteral("select COALESCE(maxhutang, 0) from supplier where idsupplier = ") + supplier);
    // A limit of zero or less means the supplier has none.
    if (limit <= Decimal())
        return;
    // One sum of the purchases and one of the payments: joined in one sum, a purchase paid in
    // two payments would count twice. The purchase being changed is this one, not a debt besides it.
    const QString purchases =
        QStringLiteral("from beli b where b.idsupplier = %1 and b.idtermin <> %2 and b.nofaktur <> %3")
            .arg(supplier, QString::number(CashTerm), Quote(m_nofaktur));
    // The stored totals of the supplier's other credit purchases: subtotal less the three
    // discounts, plus tax.
    const Decimal bought = db->OpenScalarDecimal(
        QStringLiteral("select COALESCE(sum(b.subtotal - b.disknominal - b.disknilai - b.diskabcnominal"
                       " + b.pajaknominal), 0) ") +
        purchases);
    const Decimal paid = db->OpenScalarDecimal(
        QStringLiteral(
            "select COALESCE(sum(pp.saldo), 0) from pembayaran_penyelesaian pp where pp.nofaktur in"
            " (select b.nofaktur ") +
        purchases + QStringLiteral(")"));
    // Example: limit 10,000,000, other purchases 8,000,000, 3,000,000 paid on them, and this
    // purchase 6,000,000 give 11,000,000, which is refused.
    if (Totals().total + bought - paid > limit)
        throw EKvError(DebtLimitMessage());
}

void TBeliDocument::Write(TKvDB* db, const QString& nofaktur) {
    db = ModuleOr(db);
    const TDocumentTotals t = Totals();
    const QString key = Quote(nofaktur);
    // Columns and values pair by position, both for the insert and for the SET list of the update,
    // so any new column goes into both lists at the same place.
    const QStringList columns = {
        QStringLiteral("nonota"),         QStringLiteral("tanggal"),     QStringLiteral("idsupplier"),
        QStringLiteral("idkaryawan"),     QStringLiteral("idgudang"),    QStringLiteral("idtermin"),
        QStringLiteral("jatuhtempo"),     QStringLiteral("subtotal"),    QStringLiteral("diskpersen"),
        QStringLiteral("disknominal"),    QStringLiteral("disknilai"),   QStringLiteral("diskabc"),
        QStringLiteral("diskabcnominal"), QStringLiteral("pajakpersen"), QStringLiteral("pajaknominal"),
        QStringLiteral("memo"),           QStringLiteral("iduser"),      QStringLiteral("posting"),
    };
    const QStringList values = {
        m_nonotaOn ? Quote(m_nonota.trimmed()) : QStringLiteral("null"),
        QuotedDate(QStringLiteral("yyyy-mm-dd"), m_tanggal),
        IdSQL(m_idsupplier),
        IdSQL(m_idkaryawan),
        IdSQL(m_idgudang),
        IdSQL(m_idtermin),
        QuotedDate(QStringLiteral("yyyy-mm-dd"), m_jatuhtempo),
        num(t.subtotal),
        num(m_diskpersen),
        num(t.disknominal),
        num(m_disknilai),
        Quote(m_diskabc.trimmed()),
        num(t.diskabcnominal),
        num(m_pajakpersen),
        num(t.pajaknominal),
        Quote(m_memo),
        iduser() > 0 ? QString::number(iduser()) : QStringLiteral("null"),
        QStringLiteral("1"),
    };
    if (isNew()) {
        db->Execute(QStringLiteral("INSERT INTO beli (nofaktur, %1) VALUES (%2, %3)")
                        .arg(columns.join(u", "), key, values.join(u", ")));
    } else {
        QStringList set;
        for (int i = 0; i < columns.size(); ++i)
            set << columns[i] + QStringLiteral(" = ") + values[i];
        db->Execute(QStringLiteral("UPDATE beli SET %1 WHERE nofaktur = %2").arg(set.join(u", "), key));
        // The stored lines and the purchase's own stock card rows are dropped before they are
        // written again from the working table.
        db->Execute(QStringLiteral("DELETE FROM belidetail WHERE nofaktur = ") + key);
        // Only the purchase's own rows: another kind's rows under the same number are not ours.
        db->Execute(QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi = %1 AND jenistransaksi = 2")
                        .arg(key));
    }
    // Lines with an empty goods key are left out, and the selling price is stored rounded to whole
    // rupiah.
    db->Execute(
        QStringLiteral("INSERT INTO belidetail (nofaktur, nourut, kodebarang, namabarang, qty, idsatuan,"
                       " hargabeli, diskpersen, disknominal, disknilai, diskabc, diskabcnominal,"
                       " hargajual, memo, hargajual_lama)"
                       " SELECT %1, nourut, kodebarang, namabarang, qty, idsatuan, hargabeli, diskpersen,"
                       " disknominal, disknilai, diskabc, diskabcnominal, round(hargajual), memo,"
                       " hargajual_lama FROM belidetailtemp WHERE kodebarang <> ''")
            .arg(key));
    // The stock procedure is called after the lines are in belidetail, with the purchase's number.
    db->Execute(QStringLiteral("CALL sp_kartu_stok_beli(%1)").arg(key));
}

// Marks the document as stored and posted, and reads back the tgledit this save left, so the
// header of the next save carries the current value.
void TBeliDocument::Saved(const QString& nofaktur) {
    m_nofaktur = nofaktur;
    m_posted = true;
    m_loadedEdit =
        m_db->OpenScalar(QStringLiteral("select tgledit from beli where nofaktur = ") + Quote(nofaktur),
                         ftDateTime)
            .toDateTime();
}

QString TBeliDocument::Save() {
    return SaveDocument(*this, m_db);
}

// Works from the stored rows of belidetail, not the working table. Their goods are locked before
// any price is read or changed.
void TBeliDocument::DeleteStatements(TKvDB* db, const QString& nofaktur) {
    db = ModuleOr(db);
    const QString key = Quote(nofaktur);
    LockGoods(db, [&] {
        QStringList goods;
        const auto ds =
            OpenOn(db, QStringLiteral("select kodebarang from belidetail where nofaktur = ") + key);
        for (ds->first(); !ds->eof(); ds->next())
            goods << ds->field(0).asString();
        return goods;
    }());

    // A later posted purchase of the goods set its prices after this one: they are not ours to undo.
    const QString later =
        QStringLiteral("EXISTS (SELECT 1 FROM belidetail d2 JOIN beli b2 ON b2.nofaktur = d2.nofaktur"
                       " WHERE d2.kodebarang = bd.kodebarang AND b2.posting = 1"
                       " AND d2.nofaktur <> bd.nofaktur AND (b2.tanggal > b.tanggal"
                       " OR (b2.tanggal = b.tanggal AND b2.nofaktur > b.nofaktur)))");
    const QString latestOther =
        QStringLiteral(
            "(SELECT %1 FROM belidetail d2 JOIN beli b2 ON b2.nofaktur = d2.nofaktur"
            " WHERE d2.kodebarang = bd.kodebarang AND b2.posting = 1 AND d2.nofaktur <> bd.nofaktur"
            " ORDER BY b2.tanggal DESC, b2.nofaktur DESC LIMIT 1)")
            .arg(netPerBaseSQL(QStringLiteral("d2")));
    // Example: a box of 12 bought at 120,000 with no discount gives 10,000 per base unit; if the
    // goods' hargapokok is 10,000, pokokkita is 1. pokoklama is the net per base unit of the
    // newest other posted purchase, or null when there is none.
    const auto lines = OpenOn(
        db, QStringLiteral("SELECT bd.kodebarang, ROUND(%1) = g.hargapokok AS pokokkita, %2 AS pokoklama,"
                           " COALESCE(bh.hargajual = round(bd.hargajual), 0) AS jualkita,"
                           " COALESCE(bd.hargajual_lama, 0) AS hargajual_lama, %3 AS adabaru"
                           " FROM belidetail bd JOIN beli b ON b.nofaktur = bd.nofaktur"
                           " JOIN barang g ON g.kodebarang = bd.kodebarang"
                           " LEFT JOIN barang_harga bh ON bh.kodebarang = bd.kodebarang AND bh.idharga = 1"
                           " WHERE bd.nofaktur = %4")
                .arg(netPerBaseSQL(QStringLiteral("bd")), latestOther, later, key));
    for (lines->first(); !lines->eof(); lines->next()) {
        // Goods bought by a later posted purchase keep both of their prices.
        if (lines->fieldByName(QStringLiteral("adabaru")).asInteger() != 0)
            continue;
        const QString goods = Quote(lines->fieldByName(QStringLiteral("kodebarang")).asString());
        const auto pokokLama = lines->fieldByName(QStringLiteral("pokoklama"));
        // The cost price goes back only while it is still this purchase's figure and another
        // posted purchase exists to take it from; otherwise it stays.
        if (lines->fieldByName(QStringLiteral("pokokkita")).asInteger() != 0 && !pokokLama.isNull())
            db->Execute(QStringLiteral("UPDATE barang SET hargapokok = %1 WHERE kodebarang = %2")
                            .arg(num(pokokLama.asDecimal()), goods));
        // Zero is no price to put back: the tier row was made by this purchase.
        const Decimal jualLama = lines->fieldByName(QStringLiteral("hargajual_lama")).asDecimal();
        // The tier-1 price goes back only while it still equals this purchase's rounded selling
        // price.
        if (lines->fieldByName(QStringLiteral("jualkita")).asInteger() != 0 && jualLama > Decimal())
            db->Execute(
                QStringLiteral("UPDATE barang_harga SET hargajual = %1 WHERE kodebarang = %2 AND idharga = 1")
                    .arg(num(jualLama), goods));
    }
    // The lines go before the header row they belong to.
    db->Execute(QStringLiteral("DELETE FROM belidetail WHERE nofaktur = ") + key);
    db->Execute(QStringLiteral("DELETE FROM beli WHERE nofaktur = ") + key);
}

// Un-posting is allowed only while both the return and payment flags are 0 and no payment
// settlement names the purchase. Card kind 2 and the procedure are the same ones Write uses.
TKvPostingDef TBeliDocument::PostingDef() {
    TKvPostingDef def;
    def.table = QStringLiteral("beli");
    def.keyField = QStringLiteral("nofaktur");
    def.postingField = QStringLiteral("posting");
    // The payment line is checked too: the flag alone is only as good as the last writer of it.
    def.unpostCondition = QStringLiteral("retur = 0 AND pembayaran = 0 AND NOT EXISTS (SELECT 1 FROM"
                                         " pembayaran_penyelesaian pp WHERE pp.nofaktur = beli.nofaktur)");
    def.unpostRefusal =
        QStringLiteral("Pembelian ini sudah mempunyai pembayaran atau retur, tidak bisa di-unposting.");
    def.cardKinds = {2};
    def.postProcedure = QStringLiteral("sp_kartu_stok_beli");
    return def;
}
