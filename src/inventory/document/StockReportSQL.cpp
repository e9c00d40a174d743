#include "StockReportSQL.h"

#include "GoodsSQL.h"
#include "KvFunctions.h"
#include "KvSQL.h"

namespace {

bool holds(const QVariant& id) {
    return id.isValid() && !id.isNull() && !id.toString().trimmed().isEmpty();
}

// The goods-side parts of the filter over barang b: brand, type, goods.
QString goodsConditions(const TStockFilter& f) {
    QString sql;
    if (holds(f.idmerk))
        sql += QStringLiteral(" AND b.idmerk = ") + Quote(f.idmerk.toString());
    if (holds(f.idtipe))
        sql += QStringLiteral(" AND b.idtipe = ") + Quote(f.idtipe.toString());
    if (!f.kodebarang.trimmed().isEmpty())
        sql += QStringLiteral(" AND b.kodebarang = ") + Quote(f.kodebarang);
    return sql;
}

// The card rows' conditions of the viewer: period, warehouse, kind and goods, over kartu_stok ks.
QString cardConditions(const QDate& from, const QDate& to, const TStockFilter& f) {
    QString sql = PeriodCondition(QStringLiteral("ks.tanggal"), from, to);
    if (holds(f.idgudang))
        sql += QStringLiteral(" AND ks.idgudang = ") + Quote(f.idgudang.toString());
    if (f.jenistransaksi > 0)
        sql += QStringLiteral(" AND ks.jenistransaksi = ") + QString::number(f.jenistransaksi);
    // The card's own goods column, so that the primary key narrows the rows read.
    if (!f.kodebarang.trimmed().isEmpty())
        sql += QStringLiteral(" AND ks.kodebarang = ") + Quote(f.kodebarang);
    return sql;
}

// One kind of document line for the goods activity.
struct TActivityLines {
    const char* kind;
    const char* lines;     // line table, aliased d
    const char* header;    // header table, aliased h
    const char* key;       // the document number, on both
    const char* date;      // the document's date
    const char* warehouse; // the warehouse id
};

const TActivityLines ActivityLines[] = {
    {"Penjualan", "jualdetail", "jual", "nonota", "h.tanggal", "h.idgudang"},
    {"Pembelian", "belidetail", "beli", "nofaktur", "h.tanggal", "h.idgudang"},
    {"Penyesuaian", "stoktaking_detail", "stoktaking", "nostoktaking", "h.tanggal", "d.idgudang"},
    {"Mutasi Asal", "mutasistok_detail", "mutasistok", "nomutasistok", "h.tanggal", "h.idgudang_asal"},
    {"Mutasi Tujuan", "mutasistok_detail", "mutasistok", "nomutasistok", "h.tanggal", "h.idgudang_tujuan"},
    {"Retur Jual", "returjual_detail", "returjual", "noreturjual", "h.tanggal", "h.idgudangretur"},
    {"Retur Beli", "returbeli_detail", "returbeli", "noreturbeli", "h.tanggal", "h.idgudang"},
    {"Pengembalian ke Supplier", "penukaran_supplier_bs", "penukaran_supplier", "nopenukaransupplier",
     "h.tglpengembalian", "h.idgudangbs"},
    {"Penukaran dari Supplier", "penukaran_supplier_standart", "penukaran_supplier", "nopenukaransupplier",
     "h.tglpenukaran", "h.idgudangstandart"},
    {"Pengembalian dari Pelanggan", "penukaran_pelanggan_bs", "penukaran_pelanggan", "nopenukaranpelanggan",
     "h.tglpengembalian", "h.idgudangbs"},
    {"Penukaran ke Pelanggan", "penukaran_pelanggan_standart", "penukaran_pelanggan", "nopenukaranpelanggan",
     "h.tglpenukaran", "h.idgudangstandart"},
};

QString activitySelect(const TActivityLines& k, const QString& goods, const QDate& from, const QDate& to) {
    const QString date = QString::fromLatin1(k.date);
    const QString warehouse = QString::fromLatin1(k.warehouse);
    const QString key = QString::fromLatin1(k.key);
    return QStringLiteral("SELECT CAST(%1 AS CHAR(30)) jenistransaksi, h.%2 kodetransaksi, d.kodebarang,"
                          " %3 tanggal, %4 idgudang, g.asalgudang, h.posting, d.qty, d.idsatuan, s.satuan,"
                          " b.kode, b.nama namabarang, t.tipe, m.merk"
                          " FROM %5 d JOIN %6 h ON h.%2 = d.%2"
                          " JOIN barang b ON b.kodebarang = d.kodebarang"
                          " LEFT JOIN gudang g ON g.idgudang = %4"
                          " LEFT JOIN satuan s ON s.idsatuan = d.idsatuan"
                          " LEFT JOIN tipe t ON t.idtipe = b.idtipe"
                          " LEFT JOIN merk m ON m.idmerk = b.idmerk"
                          " WHERE d.kodebarang = %7 AND %8")
        .arg(Quote(QString::fromLatin1(k.kind)), key, date, warehouse, QString::fromLatin1(k.lines),
             QString::fromLatin1(k.header), goods, PeriodCondition(date, from, to));
}

} // namespace

bool TStockFilter::isEmpty() const {
    return !holds(idgudang) && !holds(idmerk) && !holds(idtipe) && kodebarang.trimmed().isEmpty() &&
           jenistransaksi <= 0;
}

QStringList JenisTransaksiNames() {
    return {QStringLiteral("Penjualan"),
            QStringLiteral("Pembelian"),
            QStringLiteral("Mutasi Barang"),
            QStringLiteral("Penyesuaian"),
            QStringLiteral("Retur Beli"),
            QStringLiteral("Retur Jual"),
            QStringLiteral("Pengembalian ke Supplier"),
            QStringLiteral("Penukaran dari Supplier"),
            QStringLiteral("Pengembalian dari Pelanggan"),
            QStringLiteral("Penukaran ke Pelanggan")};
}

QString KartuStokListSQL(const QDate& from, const QDate& to, const TStockFilter& filter) {
    // The card first (STRAIGHT_JOIN): its period, warehouse or goods narrow the rows through its
    // own indexes. Left to itself the server reads every goods' whole card for the sort order.
    return QStringLiteral("SELECT STRAIGHT_JOIN ks.kodebarang, b.kode, b.nama, ks.idgudang, g.asalgudang,"
                          " ks.nourut,"
                          " ks.kodetransaksi, ks.tanggal, DATE(ks.tanggal) tanggalks, ks.jenistransaksi,"
                          " jt.jenistransaksi namajenistransaksi, ks.stok_in, ks.harga_in, ks.stok_out,"
                          " ks.harga_out, ks.harga_saldo"
                          " FROM kartu_stok ks"
                          " JOIN barang b ON b.kodebarang = ks.kodebarang"
                          " LEFT JOIN gudang g ON g.idgudang = ks.idgudang"
                          " LEFT JOIN jenistransaksi jt ON jt.id = ks.jenistransaksi"
                          " WHERE ") +
           cardConditions(from, to, filter) + goodsConditions(filter) +
           QStringLiteral(" ORDER BY ks.kodebarang, ks.idgudang, ks.tanggal, ks.nourut");
}

QString KartuStokPrintSQL(const QDate& from, const QDate& to, const TStockFilter& filter) {
    // The pairs that moved in the period (under every part of the filter), then their whole
    // card up to the period's end: before it is the opening balance, within it in and out.
    const QString start = QuotedDate(QStringLiteral("yyyy-mm-dd"), from);
    const QString end = QuotedDate(QStringLiteral("yyyy-mm-dd"), to.addDays(1));
    return QStringLiteral("SELECT p.kodebarang, b.kode, b.nama, p.idgudang, g.asalgudang, s.satuan,"
                          " COALESCE(SUM(IF(c.tanggal < %1, c.stok_in - c.stok_out, 0)), 0) saldoawal,"
                          " COALESCE(SUM(IF(c.tanggal >= %1, c.stok_in, 0)), 0) masuk,"
                          " COALESCE(SUM(IF(c.tanggal >= %1, c.stok_out, 0)), 0) keluar,"
                          " COALESCE(SUM(c.stok_in - c.stok_out), 0) saldoakhir"
                          " FROM (SELECT DISTINCT STRAIGHT_JOIN ks.kodebarang, ks.idgudang FROM kartu_stok ks"
                          " JOIN barang b ON b.kodebarang = ks.kodebarang WHERE ")
               .arg(start) +
           cardConditions(from, to, filter) + goodsConditions(filter) +
           QStringLiteral(") p"
                          " JOIN barang b ON b.kodebarang = p.kodebarang"
                          " LEFT JOIN gudang g ON g.idgudang = p.idgudang"
                          " LEFT JOIN satuan s ON s.idsatuan = b.idsatuan"
                          " JOIN kartu_stok c ON c.kodebarang = p.kodebarang AND c.idgudang = p.idgudang"
                          " AND c.tanggal < %1"
                          " GROUP BY p.kodebarang, p.idgudang"
                          " ORDER BY p.kodebarang, p.idgudang")
               .arg(end);
}

QString LapStokPertanggalSQL(const QDate& day, const TStockFilter& filter) {
    const QString end = QuotedDate(QStringLiteral("yyyy-mm-dd"), day.addDays(1));
    QString cardGoods;
    QString laterGoods;
    QString pairGoods;
    if (!filter.kodebarang.trimmed().isEmpty()) {
        cardGoods = QStringLiteral(" WHERE sd.kodebarang = ") + Quote(filter.kodebarang);
        laterGoods = QStringLiteral(" AND kl.kodebarang = ") + Quote(filter.kodebarang);
        pairGoods = QStringLiteral(" WHERE bs.kodebarang = ") + Quote(filter.kodebarang);
    }
    // Stock as at the day is the stock on hand (the balances the card's triggers keep) less what
    // moved after the day (read through the card's date index, a short range for a recent day).
    // A pair counts when it has a balance or a barang_stok row: a transfer into a warehouse adds
    // no pair, and its stock must not drop out of the report; a pair that only moved after the
    // day is listed with 0.
    QString sql =
        QStringLiteral("SELECT b.*, CAST(%1 AS DATE) pertanggal, p.idgudang, g.asalgudang,"
                       " COALESCE(p.total_stok, 0) total_stok, COALESCE(h.hargajual, 0) hargajual1,"
                       " sh.satuan satuanhargajual1, s.kode kodesatuan, s.satuan, m.merk, t.tipe"
                       " FROM barang b"
                       " LEFT JOIN (SELECT x.kodebarang, x.idgudang, SUM(x.qty) total_stok FROM ("
                       "SELECT sd.kodebarang, sd.idgudang, sd.stok qty FROM barang_saldo sd%3"
                       " UNION ALL SELECT kl.kodebarang, kl.idgudang, SUM(kl.stok_out) - SUM(kl.stok_in)"
                       " FROM kartu_stok kl WHERE kl.tanggal >= %2%5 GROUP BY kl.kodebarang, kl.idgudang"
                       " UNION ALL SELECT bs.kodebarang, bs.idgudang, 0 FROM barang_stok bs%4"
                       ") x GROUP BY x.kodebarang, x.idgudang) p ON p.kodebarang = b.kodebarang"
                       " LEFT JOIN gudang g ON g.idgudang = p.idgudang"
                       " LEFT JOIN barang_harga h ON h.kodebarang = b.kodebarang AND h.idharga = 1"
                       " LEFT JOIN satuan sh ON sh.idsatuan = h.idsatuan"
                       " LEFT JOIN satuan s ON s.idsatuan = b.idsatuan"
                       " LEFT JOIN merk m ON m.idmerk = b.idmerk"
                       " LEFT JOIN tipe t ON t.idtipe = b.idtipe"
                       " WHERE b.grup = 'Barang' AND b.tutup = 0")
            .arg(QuotedDate(QStringLiteral("yyyy-mm-dd"), day), end, cardGoods, pairGoods, laterGoods);
    if (holds(filter.idgudang))
        sql += QStringLiteral(" AND p.idgudang = ") + Quote(filter.idgudang.toString());
    sql += goodsConditions(filter);
    sql += QStringLiteral(" ORDER BY g.asalgudang, b.idtipe, b.idmerk, b.nama, b.kodebarang");
    return sql;
}

QString AktifitasBarangSQL(const QString& kodebarang, const QDate& from, const QDate& to) {
    const QString goods = Quote(kodebarang);
    QStringList selects;
    for (const TActivityLines& k : ActivityLines)
        selects << activitySelect(k, goods, from, to);
    return QStringLiteral("SELECT * FROM (") + selects.join(QStringLiteral(" UNION ALL ")) +
           QStringLiteral(") a ORDER BY a.tanggal DESC, a.kodetransaksi DESC, a.jenistransaksi");
}

QString GoodsTotalStockSQL(const QString& kodebarang) {
    return QStringLiteral("SELECT b.kodebarang, b.nama, s.satuan, ") + StockOnHandSQL(QStringLiteral("b")) +
           QStringLiteral(" stoktotal FROM barang b LEFT JOIN satuan s ON s.idsatuan = b.idsatuan"
                          " WHERE b.kodebarang = ") +
           Quote(kodebarang);
}
