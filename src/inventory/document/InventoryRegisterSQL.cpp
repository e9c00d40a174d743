/*
 * Builds the SQL text for the stock adjustment (stoktaking) and stock transfer (mutasistok)
 * registers: for each, a list base, a list tail adding the period condition and newest-first
 * order, a detail base, and a flat report query with one row per line. The bases carry no where
 * clause, so callers append a tail or their own condition. filterCondition is the shared narrowing
 * used by both the adjustment list and the adjustment report; the transfer queries take only a
 * period.
 */
#include "InventoryRegisterSQL.h"

#include "InventorySQL.h"
#include "KvFunctions.h"
#include "KvSQL.h"

namespace {

// Returns an empty string when nothing is set, otherwise text starting with " and", placed after
// PeriodCondition.
QString filterCondition(const TPenyesuaianFilter& f) {
    QString lines;
    if (!NoId(f.idgudang))
        lines += QStringLiteral(" and fd.idgudang = ") + IdSQL(f.idgudang);
    if (!NoId(f.idmerk))
        lines += QStringLiteral(" and fb.idmerk = ") + IdSQL(f.idmerk);
    if (!NoId(f.idtipe))
        lines += QStringLiteral(" and fb.idtipe = ") + IdSQL(f.idtipe);
    if (!f.kodebarang.isEmpty())
        lines += QStringLiteral(" and fd.kodebarang = ") + Quote(f.kodebarang);
    QString where;
    // All goods conditions share one exists subquery, so a document matches only when a single
    // line meets them together; with warehouse and brand set, a line must be in that warehouse and
    // of that brand.
    if (!lines.isEmpty())
        where +=
            QStringLiteral(" and exists (select 1 from stoktaking_detail fd join barang fb on fb.kodebarang ="
                           " fd.kodebarang where fd.nostoktaking = s.nostoktaking%1)")
                .arg(lines);
    // The adjustment kind is a header field, so it is tested directly on s, outside the subquery.
    if (!NoId(f.idtipePenyesuaian))
        where += QStringLiteral(" and s.idtipe = ") + IdSQL(f.idtipePenyesuaian);
    return where;
}

// Per-document sum of qty times harga over its lines, 0 for a document with none through COALESCE;
// shown next to the stored s.total.
const char* const Total1 = "(select COALESCE(sum(td.qty * td.harga), 0) from stoktaking_detail td"
                           " where td.nostoktaking = s.nostoktaking)";

} // namespace

QString PenyesuaianListBaseSQL() {
    // Left joins keep documents whose kind or employee row is missing.
    return QStringLiteral("select s.nostoktaking, s.tanggal, s.idtipe, t.tipe, %1 as total1, s.memo, s.total,"
                          " s.idkaryawan, k.nama as namakaryawan, s.posting from stoktaking s"
                          " left join stoktaking_tipe t on t.id = s.idtipe"
                          " left join karyawan k on k.idkaryawan = s.idkaryawan")
        .arg(QString::fromLatin1(Total1));
}

QString PenyesuaianListTail(const QDate& from, const QDate& to, const TPenyesuaianFilter& filter) {
    // Starts with " where" because the base has none.
    return QStringLiteral(" where ") + PeriodCondition(QStringLiteral("s.tanggal"), from, to) +
           filterCondition(filter) + QStringLiteral(" order by s.tanggal desc, s.nostoktaking desc");
}

QString PenyesuaianDetailBaseSQL() {
    // Detail rows are joined to goods, warehouse and unit names; the caller adds the condition.
    return QStringLiteral("select d.nostoktaking, d.nourut, d.kodebarang, b.kode, b.nama as namabarang,"
                          " g.asalgudang, d.qty, st.satuan, d.harga, d.memo from stoktaking_detail d"
                          " left join barang b on b.kodebarang = d.kodebarang"
                          " left join gudang g on g.idgudang = d.idgudang"
                          " left join satuan st on st.idsatuan = d.idsatuan");
}

QString PenyesuaianReportSQL(const QDate& from, const QDate& to, const TPenyesuaianFilter& filter) {
    // The sales price comes from the barang_harga row with idharga 1. The text ends in " where "
    // so the period and filter follow, then ordering by date, document and line number.
    return QStringLiteral("select d.*, g.asalgudang, st.satuan, s.tanggal, s.idtipe, s.memo as memoheader,"
                          " s.total, s.posting, t.tipe, b.kode, b.nama, b.hargapokok, bh.hargajual,"
                          " %1 as total1, d.qty * d.harga as subtotal from stoktaking_detail d"
                          " join stoktaking s on s.nostoktaking = d.nostoktaking"
                          " left join stoktaking_tipe t on t.id = s.idtipe"
                          " left join barang b on b.kodebarang = d.kodebarang"
                          " left join barang_harga bh on bh.kodebarang = d.kodebarang and bh.idharga = 1"
                          " left join gudang g on g.idgudang = d.idgudang"
                          " left join satuan st on st.idsatuan = d.idsatuan where ")
               .arg(QString::fromLatin1(Total1)) +
           PeriodCondition(QStringLiteral("s.tanggal"), from, to) + filterCondition(filter) +
           QStringLiteral(" order by s.tanggal, s.nostoktaking, d.nourut");
}

QString MutasiListBaseSQL() {
    // Both warehouses join the same gudang table under two aliases, one for source and one for
    // destination.
    return QStringLiteral("select m.nomutasistok, m.tanggal, m.idgudang_asal, ga.asalgudang as gudangasal,"
                          " m.idgudang_tujuan, gt.asalgudang as gudangtujuan, m.idkaryawan,"
                          " k.nama as namakaryawan, m.memo, m.posting from mutasistok m"
                          " left join gudang ga on ga.idgudang = m.idgudang_asal"
                          " left join gudang gt on gt.idgudang = m.idgudang_tujuan"
                          " left join karyawan k on k.idkaryawan = m.idkaryawan");
}

QString MutasiListTail(const QDate& from, const QDate& to) {
    // Newest first, like the adjustment list.
    return QStringLiteral(" where ") + PeriodCondition(QStringLiteral("m.tanggal"), from, to) +
           QStringLiteral(" order by m.tanggal desc, m.nomutasistok desc");
}

QString MutasiDetailBaseSQL() {
    // Transfer lines carry no line number; the report orders them by goods code.
    return QStringLiteral("select d.nomutasistok, d.kodebarang, b.kode, b.nama as namabarang, d.qty, s.satuan"
                          " from mutasistok_detail d left join barang b on b.kodebarang = d.kodebarang"
                          " left join satuan s on s.idsatuan = d.idsatuan");
}

QString MutasiReportSQL(const QDate& from, const QDate& to) {
    // m.* puts every header column on each line row, followed by the joined names.
    return QStringLiteral(
               "select m.*, ga.asalgudang as gudangasal, gt.asalgudang as gudangtujuan,"
               " k.nama as namakaryawan, d.kodebarang, d.qty, d.idsatuan, b.kode, b.nama as namabarang,"
               " s.satuan from mutasistok_detail d join mutasistok m on m.nomutasistok = d.nomutasistok"
               " left join gudang ga on ga.idgudang = m.idgudang_asal"
               " left join gudang gt on gt.idgudang = m.idgudang_tujuan"
               " left join karyawan k on k.idkaryawan = m.idkaryawan"
               " left join barang b on b.kodebarang = d.kodebarang"
               " left join satuan s on s.idsatuan = d.idsatuan where ") +
           PeriodCondition(QStringLiteral("m.tanggal"), from, to) +
           QStringLiteral(" order by m.tanggal, m.nomutasistok, b.kode");
}
