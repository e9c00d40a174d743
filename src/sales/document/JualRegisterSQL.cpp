/*
 * Builds the SQL text for the sales register and its reports: the invoice list, one invoice's
 * lines, the line report, gross margin, goods ranking and a customer's open receivables. The
 * shared fragments in the anonymous namespace define a line's net price, its unit factor and the
 * per-invoice subtotal once, so every query computes them the same way. A TJualCategoryFilter
 * becomes " AND ..." conditions. Those conditions assume a WHERE already begun by periodWhere and
 * the aliases g, m, t, p and jd already joined. Values enter the text only through Quote or
 * QuotedDate.
 */
#include "JualRegisterSQL.h"

#include "KvFunctions.h"
#include "KvSQL.h"

namespace {

// What one line comes to after all its discounts (they are amounts per unit of the line).
const char* const LineNet = "(jd.hargajual-(jd.disknominal+jd.disknilai+jd.diskabcnominal))";

// The unit factor F of a line: base units in one unit of the line, as the stock card counts it
// (a unit without a usable conversion counts 1). Needs barang b and barang_satuan bs joined on
// the line's goods and unit.
const char* const LineFactor = "COALESCE(CASE WHEN jd.idsatuan IS NULL OR jd.idsatuan=b.idsatuan THEN 1"
                               " WHEN bs.jumlahkonv*bs.jumlahasli>0 THEN bs.jumlahkonv*bs.jumlahasli END,1)";

// Joins the conversion row of the line's own unit, which LineFactor reads as bs. A base unit finds
// no row, so bs stays NULL and LineFactor counts it as 1.
const char* const UnitJoin =
    " LEFT JOIN barang_satuan bs ON bs.kodebarang=jd.kodebarang AND bs.idsatuan_konv=jd.idsatuan";

// The invoice's lines summed. Read per invoice through the lines' key, so the list never reads
// more lines than its own invoices have.
QString subtotal1(const QString& header) {
    // Example: two lines, 2 × (10000 − 500) and 1 × 3000, give 22000. An invoice without lines
    // sums nothing and yields NULL, not 0.
    return QStringLiteral("(SELECT SUM(x.qty*(x.hargajual-(x.disknominal+x.disknilai+x.diskabcnominal))) "
                          "FROM jualdetail x WHERE x.nonota=") +
           header + QStringLiteral(".nonota)");
}

// Ids can be numbers or strings; both are written as quoted text.
QString quotedId(const QVariant& id) {
    return Quote(id.toString());
}

// An id counts as set only when it is valid, not null and not blank after trimming. An empty
// filter field therefore adds no condition.
bool holds(const QVariant& id) {
    return id.isValid() && !id.isNull() && !id.toString().trimmed().isEmpty();
}

// Opens the WHERE clause, so every filter fragment appended after it can start with AND.
QString periodWhere(const QDate& from, const QDate& to) {
    return QStringLiteral(" WHERE ") + PeriodCondition(QStringLiteral("j.tanggal"), from, to);
}

// The invoice lines with everything the line reports show.
QString linesSelect(bool withTerm) {
    // The invoice's total comes from the stored header columns, while subtotal1 re-sums the stored
    // lines, so the two can be compared side by side.
    QString sql =
        QStringLiteral(
            "SELECT j.nonota, j.nofaktur, j.idpelanggan, j.tanggal, j.idgudang, g.asalgudang, m.merk,"
            " t.tipe, b.kode, jd.nourut, jd.kodebarang, jd.namabarang, jd.qty, jd.idsatuan,"
            " jd.hargajual, jd.diskpersen, jd.disknominal, jd.disknilai, jd.diskabc,"
            " jd.diskabcnominal, jd.memo, s.satuan, ") +
        subtotal1(QStringLiteral("j")) + QStringLiteral(" subtotal1, jd.qty*") + QLatin1String(LineNet) +
        QStringLiteral(" subtotalperitem, jd.disknominal+jd.disknilai+jd.diskabcnominal diskunit,"
                       " j.diskpersen diskpersennota, j.disknominal disknominalnota, j.diskabc diskabcnota,"
                       " j.diskabcnominal diskabcnominalnota, j.disknilai disknilainota,"
                       " j.disknominal+j.disknilai+j.diskabcnominal disktotal, j.subtotal subtotalnota,"
                       " COALESCE(j.subtotal-(j.disknominal+j.disknilai+j.diskabcnominal)+j.pajaknominal,0)"
                       " totalsemua,"
                       // The invoice after its own discounts, before tax.
                       " COALESCE(j.subtotal-(j.disknominal+j.disknilai+j.diskabcnominal),0) total,"
                       " j.pajaknominal, j.pajakpersen, p.nama namapelanggan, p.alamat, k.nama namakaryawan,"
                       " j.posting, j.penerimaan, j.retur, j.jatuhtempo");
    // The term columns need the termin join tr, which linesFrom adds only for the same flag. Both
    // calls must get the same value.
    if (withTerm)
        sql += QStringLiteral(", tr.termin, tr.hari, tr.bulan, tr.tahun");
    return sql;
}

// The invoice and its lines are inner-joined, so invoices without lines produce no rows. Every
// lookup table is left-joined, so a missing customer, unit or goods leaves NULL columns instead of
// dropping the line.
QString linesFrom(bool withTerm) {
    QString sql = QStringLiteral(" FROM jual j"
                                 " JOIN jualdetail jd ON jd.nonota=j.nonota"
                                 " LEFT JOIN pelanggan p ON p.idpelanggan=j.idpelanggan"
                                 " LEFT JOIN satuan s ON s.idsatuan=jd.idsatuan"
                                 " LEFT JOIN karyawan k ON k.idkaryawan=j.idkaryawan");
    if (withTerm)
        sql += QStringLiteral(" LEFT JOIN termin tr ON tr.idtermin=j.idtermin");
    sql += QStringLiteral(" LEFT JOIN barang b ON b.kodebarang=jd.kodebarang"
                          " LEFT JOIN gudang g ON g.idgudang=j.idgudang"
                          " LEFT JOIN merk m ON m.idmerk=b.idmerk"
                          " LEFT JOIN tipe t ON t.idtipe=b.idtipe");
    return sql;
}

} // namespace

// True when no field would add a condition to fragments.
bool TJualCategoryFilter::isEmpty() const {
    return !holds(idgudang) && !holds(idmerk) && !holds(idtipe) && !holds(idpelanggan) &&
           kodebarang.trimmed().isEmpty();
}

// Each set field adds one equality on an alias. The caller's query must join g, m, t, p and jd
// before these conditions are appended.
QString TJualCategoryFilter::fragments() const {
    QString sql;
    if (holds(idgudang))
        sql += QStringLiteral(" AND g.idgudang = ") + quotedId(idgudang);
    if (holds(idmerk))
        sql += QStringLiteral(" AND m.idmerk = ") + quotedId(idmerk);
    if (holds(idtipe))
        sql += QStringLiteral(" AND t.idtipe = ") + quotedId(idtipe);
    if (holds(idpelanggan))
        sql += QStringLiteral(" AND p.idpelanggan = ") + quotedId(idpelanggan);
    if (!kodebarang.trimmed().isEmpty())
        sql += QStringLiteral(" AND jd.kodebarang = ") + Quote(kodebarang);
    return sql;
}

// The header for one row per invoice. It has no WHERE, so JualListTail must follow it. Its total
// includes tax.
QString JualListBaseSQL() {
    return QStringLiteral(
               "SELECT j.nonota, j.nofaktur, j.idpelanggan, j.tanggal, j.idgudang, g.asalgudang, ") +
           subtotal1(QStringLiteral("j")) +
           QStringLiteral(
               " subtotal1, j.diskpersen, j.disknominal, j.disknilai,"
               " j.disknominal+j.disknilai+j.diskabcnominal disktotal,"
               " COALESCE(j.subtotal-j.disknominal-j.disknilai-j.diskabcnominal+j.pajaknominal,0) total,"
               " p.nama namapelanggan, p.alamat, j.posting, j.penerimaan, j.retur"
               " FROM jual j"
               " LEFT JOIN pelanggan p ON p.idpelanggan=j.idpelanggan"
               " LEFT JOIN gudang g ON g.idgudang=j.idgudang");
}

QString JualListTail(const QDate& from, const QDate& to, const TJualCategoryFilter& filter) {
    // Warehouse and customer are on the invoice itself; brand, type and goods are on its lines,
    // which are joined only then, and grouped back to one row per invoice.
    const bool byLines =
        holds(filter.idmerk) || holds(filter.idtipe) || !filter.kodebarang.trimmed().isEmpty();
    QString sql;
    // Only these joins bring in m, t and jd, which the filter's brand, type and goods conditions
    // need. Warehouse and customer use g and p from JualListBaseSQL.
    if (byLines)
        sql += QStringLiteral(" JOIN jualdetail jd ON jd.nonota=j.nonota "
                              " LEFT JOIN barang b ON b.kodebarang=jd.kodebarang "
                              " LEFT JOIN merk m ON m.idmerk=b.idmerk "
                              " LEFT JOIN tipe t ON t.idtipe=b.idtipe");
    sql += periodWhere(from, to) + filter.fragments();
    // An invoice with several matching lines would otherwise appear once per line.
    if (byLines)
        sql += QStringLiteral(" GROUP BY j.nonota");
    return sql + QStringLiteral(" ORDER BY j.tanggal DESC, j.nonota DESC");
}

// Has no WHERE, so it returns every stored line unless the caller appends a condition. subtotal is
// the line's quantity times its net price per unit.
QString JualDetailBaseSQL() {
    return QStringLiteral(
               "SELECT b.kode, jd.*, ROUND(jd.hargajual) AS roundhargajual, s.satuan, m.merk, t.tipe,"
               " jd.qty*") +
           QLatin1String(LineNet) +
           QStringLiteral(" AS subtotal"
                          " FROM jualdetail jd"
                          " LEFT JOIN satuan s ON s.idsatuan=jd.idsatuan"
                          " LEFT JOIN barang b ON b.kodebarang=jd.kodebarang"
                          " LEFT JOIN merk m ON m.idmerk=b.idmerk"
                          " LEFT JOIN tipe t ON t.idtipe=b.idtipe");
}

// Lines are ordered by date, invoice and line number. The period and filter apply exactly as in
// the list.
QString JualLinesReportSQL(const QDate& from, const QDate& to, const TJualCategoryFilter& filter,
                           bool withTerm) {
    return linesSelect(withTerm) + linesFrom(withTerm) + periodWhere(from, to) + filter.fragments() +
           QStringLiteral(" ORDER BY j.tanggal, j.nonota, jd.nourut");
}

QString JualMarginSQL(const QDate& from, const QDate& to, const TJualCategoryFilter& filter,
                      TMarginVariant variant) {
    // The cost of one unit of the line: the base-unit cost price times the unit factor. Example:
    // cost 1000 in a box of 12 gives 12000.
    const QString hpp =
        QStringLiteral("(COALESCE(b.hargapokok,0)*") + QLatin1String(LineFactor) + QLatin1Char(')');
    // MarginKotor is qty × (net − cost per unit). Example: 2 boxes sold at a net 15000 against a
    // cost of 12000 give 6000. The period bounds are repeated as columns for the report.
    QString sql = linesSelect(true) + QStringLiteral(", b.grup, ") + hpp + QStringLiteral(" HPP, jd.qty*(") +
                  QLatin1String(LineNet) + QLatin1Char('-') + hpp + QStringLiteral(") MarginKotor, ") +
                  QLatin1String(LineNet) + QStringLiteral(" HargaJualBarangSetelahDiskon, ") +
                  QuotedDate(QStringLiteral("yyyy-mm-dd"), from) + QStringLiteral(" TglAwal, ") +
                  QuotedDate(QStringLiteral("yyyy-mm-dd"), to) + QStringLiteral(" TglAkhir") +
                  linesFrom(true) + QLatin1String(UnitJoin) + periodWhere(from, to) + filter.fragments();
    // All orders by warehouse. The other two variants both order by goods group first.
    switch (variant) {
    case TMarginVariant::All:
        return sql + QStringLiteral(" ORDER BY g.idgudang ASC, j.tanggal ASC, j.nonota, jd.nourut");
    // Drops lines whose goods is named exactly this. Goods missing from barang compare as '' and
    // stay in.
    case TMarginVariant::WithoutTradeIn:
        sql += QStringLiteral(" AND COALESCE(b.nama,'') <> ") + Quote(QStringLiteral("TT Aki Bekas"));
        break;
    case TMarginVariant::PerGroup:
        break;
    }
    return sql + QStringLiteral(" ORDER BY b.grup ASC, g.idgudang ASC, j.tanggal ASC, j.nonota, jd.nourut");
}

// All uses the plain template; both grouped variants share the per-group one.
QString MarginTemplateName(TMarginVariant variant) {
    return variant == TMarginVariant::All ? QStringLiteral("LapPenjualanMarginKotor.fr3")
                                          : QStringLiteral("LapPenjualanMarginKotorPerGrup.fr3");
}

// jumlahlaku counts in the goods' base unit, su. When the goods record is gone, the name falls
// back to one stored on its lines.
QString JualRatingSQL(const QDate& from, const QDate& to, bool descending, int limit) {
    // Lines in a larger unit count in base units: 2 boxes of 12 are 24 pieces.
    QString sql =
        QStringLiteral("SELECT jd.kodebarang, b.kode, COALESCE(b.nama, MAX(jd.namabarang)) namabarang,"
                       " su.satuan, SUM(jd.qty*") +
        QLatin1String(LineFactor) +
        QStringLiteral(") jumlahlaku"
                       " FROM jual j"
                       " JOIN jualdetail jd ON jd.nonota=j.nonota"
                       " LEFT JOIN barang b ON b.kodebarang=jd.kodebarang"
                       " LEFT JOIN satuan su ON su.idsatuan=b.idsatuan") +
        QLatin1String(UnitJoin) + periodWhere(from, to) +
        QStringLiteral(" GROUP BY jd.kodebarang ORDER BY jumlahlaku ") +
        (descending ? QStringLiteral("DESC") : QStringLiteral("ASC")) + QStringLiteral(", namabarang ASC");
    // Zero or a negative limit returns every goods.
    if (limit > 0)
        sql += QStringLiteral(" LIMIT ") + QString::number(limit);
    return sql;
}

// Lists one customer's invoices that were not on term 1, CashTerm in the invoice document, with
// what has been settled against each.
QString JualReceivablesSQL(const QVariant& idpelanggan) {
    // The same total, including tax, as the invoice list uses.
    const QString total =
        QStringLiteral("COALESCE(j.subtotal-j.disknominal-j.disknilai-j.diskabcnominal+j.pajaknominal,0)");
    // Grouping by invoice sums every settlement row of that invoice. Example: total 500000 with
    // settlements of 200000 leaves sisaHutang 300000; an invoice with no settlements shows 0 paid.
    return QStringLiteral(
               "SELECT j.nonota, j.nofaktur, j.idpelanggan, j.tanggal, j.diskpersen, j.disknominal,"
               " j.disknilai, j.disknominal+j.disknilai+j.diskabcnominal disktotal, ") +
           total +
           QStringLiteral(
               " total, p.nama namapelanggan, p.alamat, j.posting, j.penerimaan, j.retur, j.idgudang,"
               " g.asalgudang, COALESCE(SUM(pp.saldo),0) totalygdibayarkan, ") +
           total +
           QStringLiteral("-COALESCE(SUM(pp.saldo),0) sisaHutang"
                          " FROM jual j"
                          " LEFT JOIN pelanggan p ON p.idpelanggan=j.idpelanggan"
                          " LEFT JOIN gudang g ON g.idgudang=j.idgudang"
                          " LEFT JOIN penerimaan_penyelesaian pp ON pp.nonota=j.nonota"
                          " WHERE j.idtermin <> 1 AND j.idpelanggan = ") +
           Quote(idpelanggan.toString()) +
           QStringLiteral(" GROUP BY j.nonota ORDER BY j.tanggal DESC, j.nonota DESC");
}
