/*
 * Builds the SQL text for the purchase register, with tables aliased so that one filter can narrow
 * every query. The list query is BeliListBaseSQL followed by BeliListTail; the line reports and
 * the payables pick are whole statements. TBeliCategoryFilter::fragments yields "AND" conditions
 * that are appended after a period condition, and they name the aliases g, m, t, s and bd. The
 * list and the line queries both define those aliases, and the list joins m, t and bd only when
 * the filter needs them. The list query and the payables pick compute each purchase's total from
 * the shared HeaderTotal expression.
 */
#include "BeliRegisterSQL.h"

#include "KvFunctions.h"
#include "KvSQL.h"

namespace {

// What a purchase comes to: its lines less the header's discounts, plus tax.
const char* const HeaderTotal =
    "COALESCE(%1.subtotal-%1.disknominal-%1.disknilai-%1.diskabcnominal+%1.pajaknominal,0)";

// Every %1 in HeaderTotal becomes the alias, so "b" yields
// COALESCE(b.subtotal-b.disknominal-...+b.pajaknominal,0). A NULL in any term makes the sum NULL,
// and that case shows as 0.
QString headerTotal(const char* alias) {
    return QString::fromLatin1(HeaderTotal).arg(QLatin1String(alias));
}

// A filter part counts only when it is valid, not null and not blank as text. QVariant(QString("
// ")) does not hold, while QVariant(0) holds because its text is "0".
bool holds(const QVariant& id) {
    return id.isValid() && !id.isNull() && !id.toString().trimmed().isEmpty();
}

// The lines with their goods' brand and type, as the reports and the filter read them.
QString linesSelect(bool withTerm) {
    // The line subtotal is qty times the price less the line's three discounts. For example, qty 2
    // at 10000 with discounts of 500, 0 and 0 gives 19000.
    QString sql = QStringLiteral(
        "SELECT b.nofaktur, b.nonota, b.idsupplier, b.tanggal, b.subtotal, b.diskpersen, b.disknominal,"
        " b.disknilai, b.diskabc, b.diskabcnominal, (b.diskabcnominal+b.disknilai+b.disknominal) disktotal,"
        " b.pajakpersen, b.pajaknominal,"
        " COALESCE((b.subtotal-(b.diskabcnominal+b.disknilai+b.disknominal)+b.pajaknominal),0) total,"
        " s.nama namasupplier, s.alamat, b.posting, b.pembayaran, b.retur, b.idgudang,"
        " g.asalgudang namagudang, bd.nourut, bd.kodebarang, bd.namabarang, bd.qty, bd.idsatuan,"
        " bd.hargabeli, bd.diskpersen diskpersendetail, bd.disknominal disknominaldetail,"
        " bd.disknilai disknilaidetail, bd.diskabc diskabcdetail, bd.diskabcnominal diskabcnominaldetail,"
        " bd.hargajual, bd.memo,"
        " COALESCE(bd.qty*(bd.hargabeli-bd.disknominal-bd.disknilai-bd.diskabcnominal),0) subtotalDetail,"
        " br.kode, st.satuan, m.merk, t.tipe");
    // The term columns and the termin join below must be added together, because the tr alias
    // exists only with that join.
    if (withTerm)
        sql += QStringLiteral(", b.jatuhtempo, tr.termin, tr.hari, tr.bulan, tr.tahun");
    sql += QStringLiteral(" FROM beli b"
                          " JOIN belidetail bd ON bd.nofaktur=b.nofaktur"
                          " LEFT JOIN barang br ON br.kodebarang=bd.kodebarang"
                          " LEFT JOIN merk m ON m.idmerk=br.idmerk"
                          " LEFT JOIN tipe t ON t.idtipe=br.idtipe"
                          " LEFT JOIN supplier s ON s.idsupplier=b.idsupplier"
                          " LEFT JOIN gudang g ON g.idgudang=b.idgudang"
                          " LEFT JOIN satuan st ON st.idsatuan=bd.idsatuan");
    if (withTerm)
        sql += QStringLiteral(" LEFT JOIN termin tr ON tr.idtermin=b.idtermin");
    return sql;
}

} // namespace

// The filter is empty only when no id holds and the goods code is blank, which is the same test
// that fragments applies part by part.
bool TBeliCategoryFilter::isEmpty() const {
    return !holds(idgudang) && !holds(idmerk) && !holds(idtipe) && !holds(idsupplier) &&
           kodebarang.trimmed().isEmpty();
}

// Each part starts with " AND ", so the result only follows an existing WHERE condition. An empty
// filter returns an empty string.
QString TBeliCategoryFilter::fragments() const {
    QString sql;
    if (holds(idgudang))
        sql += QStringLiteral(" AND g.idgudang = ") + Quote(idgudang.toString());
    if (holds(idmerk))
        sql += QStringLiteral(" AND m.idmerk = ") + Quote(idmerk.toString());
    if (holds(idtipe))
        sql += QStringLiteral(" AND t.idtipe = ") + Quote(idtipe.toString());
    if (holds(idsupplier))
        sql += QStringLiteral(" AND s.idsupplier = ") + Quote(idsupplier.toString());
    if (!kodebarang.trimmed().isEmpty())
        sql += QStringLiteral(" AND bd.kodebarang = ") + Quote(kodebarang);
    return sql;
}

// The list query carries no line join. The supplier (s) and warehouse (g) joins it does carry are
// enough for those two filter parts.
QString BeliListBaseSQL() {
    return QStringLiteral("SELECT bl.nofaktur, bl.nonota, bl.idgudang, g.asalgudang, bl.idsupplier, s.nama,"
                          " bl.tanggal, bl.diskpersen, (bl.diskpersen/100)*bl.subtotal disknominal,"
                          " bl.disknilai, bl.disknominal+bl.disknilai+bl.diskabcnominal disktotal, ") +
           headerTotal("bl") +
           QStringLiteral(" total, s.nama namasupplier, s.alamat, bl.posting, bl.pembayaran, bl.retur,"
                          " g.asalgudang namagudang"
                          " FROM beli bl"
                          " LEFT JOIN supplier s ON s.idsupplier=bl.idsupplier"
                          " LEFT JOIN gudang g ON g.idgudang=bl.idgudang");
}

// An example with only a brand picked adds the line joins, then WHERE <period> AND m.idmerk =
// '<id>', then GROUP BY bl.nofaktur. A purchase with no lines drops out only in this case, because
// belidetail is joined with an inner JOIN.
QString BeliListTail(const QDate& from, const QDate& to, const TBeliCategoryFilter& filter) {
    // Warehouse and supplier are on the purchase itself; brand, type and goods are on its lines,
    // which are joined only then and grouped back to one row per purchase.
    const bool byLines =
        holds(filter.idmerk) || holds(filter.idtipe) || !filter.kodebarang.trimmed().isEmpty();
    QString sql;
    if (byLines)
        sql += QStringLiteral(" JOIN belidetail bd ON bd.nofaktur=bl.nofaktur"
                              " LEFT JOIN barang b ON b.kodebarang=bd.kodebarang"
                              " LEFT JOIN merk m ON m.idmerk=b.idmerk"
                              " LEFT JOIN tipe t ON t.idtipe=b.idtipe");
    // PeriodCondition goes first so that the fragments' leading " AND " has a condition to follow.
    sql += QStringLiteral(" WHERE ") + PeriodCondition(QStringLiteral("bl.tanggal"), from, to) +
           filter.fragments();
    if (byLines)
        sql += QStringLiteral(" GROUP BY bl.nofaktur");
    // The nonota and nofaktur keys break ties between purchases of the same day, which keeps the
    // order stable from one run to the next.
    return sql + QStringLiteral(" ORDER BY bl.tanggal DESC, bl.nonota DESC, bl.nofaktur DESC");
}

// Callers append their own WHERE clause. The aliases here are bd, s, b, m and t, so the list's g
// and supplier aliases are not available to it.
QString BeliDetailBaseSQL() {
    return QStringLiteral(
        "SELECT b.kode, bd.*, m.merk, t.tipe,"
        " COALESCE(bd.qty*(bd.hargabeli-bd.disknominal-bd.disknilai-bd.diskabcnominal),0) subtotalDetail,"
        " s.satuan"
        " FROM belidetail bd"
        " LEFT JOIN satuan s ON s.idsatuan=bd.idsatuan"
        " LEFT JOIN barang b ON b.kodebarang=bd.kodebarang"
        " LEFT JOIN merk m ON m.idmerk=b.idmerk"
        " LEFT JOIN tipe t ON t.idtipe=b.idtipe");
}

// The report reads in date order, oldest first, and bd.nourut keeps each purchase's lines in their
// entered order.
QString BeliLinesReportSQL(const QDate& from, const QDate& to, const TBeliCategoryFilter& filter,
                           bool withTerm) {
    return linesSelect(withTerm) + QStringLiteral(" WHERE ") +
           PeriodCondition(QStringLiteral("b.tanggal"), from, to) + filter.fragments() +
           QStringLiteral(" ORDER BY b.tanggal, b.nofaktur, bd.nourut");
}

// For example, a total of 1000000 with settlements of 300000 and 200000 gives totalygdibayarkan
// 500000 and sisaHutang 500000. A purchase with no settlement shows 0 paid and its whole total
// owed.
QString BeliPayablesSQL(const QVariant& idsupplier) {
    const QString Paid = QStringLiteral(
        "COALESCE((SELECT SUM(pp.saldo) FROM pembayaran_penyelesaian pp WHERE pp.nofaktur=b.nofaktur),0)");
    // Paid per purchase through the payment lines' key, so each payment counts once.
    return QStringLiteral("SELECT b.nofaktur, b.nonota, b.idsupplier, b.tanggal, b.diskpersen,"
                          " (b.diskpersen/100)*b.subtotal disknominal, b.disknilai,"
                          " b.disknominal+b.disknilai+b.diskabcnominal disktotal, ") +
           headerTotal("b") +
           QStringLiteral(" total, s.nama namasupplier, s.alamat, b.posting, b.pembayaran, b.retur,"
                          " b.idgudang, g.asalgudang, ") +
           Paid + QStringLiteral(" totalygdibayarkan, ") + headerTotal("b") + QLatin1Char('-') + Paid +
           QStringLiteral(" sisaHutang"
                          " FROM beli b"
                          " LEFT JOIN supplier s ON s.idsupplier=b.idsupplier"
                          " LEFT JOIN gudang g ON g.idgudang=b.idgudang"
                          " WHERE COALESCE(b.idtermin,1) <> 1 AND b.idsupplier = ") +
           Quote(idsupplier.toString()) + QStringLiteral(" ORDER BY b.tanggal DESC, b.nofaktur DESC");
}
