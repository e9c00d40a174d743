/*
 * Builds the SQL text of the goods list, of the warehouse rows of one goods and of the printed
 * list. Each statement is assembled from the shared price and stock expressions of GoodsSQL and
 * the tier-1 joins defined here. The stock selector becomes a HAVING on the computed `totalstok`
 * alias, because a WHERE cannot refer to a select-list alias. It sits after the joins (and after
 * the print's WHERE) and before the ORDER BY. Nothing is run here; each function only returns the
 * statement.
 */
#include "GoodsListSQL.h"

#include "GoodsSQL.h"

namespace {

// All, and any value outside the three cases, returns an empty string, so the statement gets no
// HAVING and lists every goods.
QString havingStock(TGoodsStockFilter filter) {
    switch (filter) {
    case TGoodsStockFilter::NoStock:
        return QStringLiteral(" having totalstok = 0");
    case TGoodsStockFilter::InStock:
        return QStringLiteral(" having totalstok > 0");
    case TGoodsStockFilter::All:
        break;
    }
    return QString();
}

// The tier-1 price row and the conversion row of its unit, which the price per base unit needs.
const QString TierOneJoins = QStringLiteral(
    " left join barang_harga h on h.kodebarang = b.kodebarang and h.idharga = 1"
    " left join barang_satuan bs on bs.kodebarang = b.kodebarang and bs.idsatuan_konv = h.idsatuan");

} // namespace

// The tier-1 joins are left joins, so a goods without a tier-1 row stays in the list with a null
// `idharga` and `hargajual` 0 through the shared expression's COALESCE.
QString GoodsListSQL(TGoodsStockFilter filter) {
    return QStringLiteral("select b.*, m.merk, t.tipe, s.satuan, k.kategori, h.idharga, ") +
           TierPricePerBaseUnitSQL(QStringLiteral("b"), QStringLiteral("h"), QStringLiteral("bs")) +
           QStringLiteral(" as hargajual, ") + StockOnHandSQL(QStringLiteral("b")) +
           QStringLiteral(" as totalstok"
                          " from barang b"
                          " left join merk m on m.idmerk = b.idmerk"
                          " left join tipe t on t.idtipe = b.idtipe"
                          " left join satuan s on s.idsatuan = b.idsatuan"
                          " left join kategori k on k.idkategori = b.idkategori") +
           TierOneJoins + havingStock(filter) + QStringLiteral(" order by b.grup, b.nama, b.kodebarang");
}

// kodebarang is appended as it comes, so the caller passes it already quoted. The inner join to
// `barang` gives the stock expression the goods' group, so a service shows 0 in every warehouse.
QString GoodsWarehousesSQL(const QString& kodebarang) {
    return QStringLiteral("select bs.kodebarang, bs.idgudang, g.asalgudang, ") +
           StockOnHandSQL(QStringLiteral("b"), QStringLiteral("bs.idgudang")) +
           QStringLiteral(" as stok"
                          " from barang_stok bs"
                          " join barang b on b.kodebarang = bs.kodebarang"
                          " left join gudang g on g.idgudang = bs.idgudang"
                          " where bs.kodebarang = ") +
           kodebarang + QStringLiteral(" order by bs.idgudang");
}

// The left join to `barang_stok` gives one row per warehouse. For a goods kept nowhere,
// bst.idgudang is null, so the `stokgudang` condition "sd.idgudang = null" matches nothing and the
// sum falls back to 0, while `totalstok` still sums every warehouse.
QString GoodsPrintSQL(TGoodsStockFilter filter) {
    return QStringLiteral("select b.kodebarang, b.kode, b.Barcode, b.nama, b.grup, b.hargapokok,"
                          " s.satuan, k.kategori, m.merk, t.tipe, bst.idgudang, g.asalgudang, ") +
           TierPricePerBaseUnitSQL(QStringLiteral("b"), QStringLiteral("h"), QStringLiteral("bs")) +
           QStringLiteral(" as hargajual, ") + StockOnHandSQL(QStringLiteral("b")) +
           QStringLiteral(" as totalstok, ") +
           StockOnHandSQL(QStringLiteral("b"), QStringLiteral("bst.idgudang")) +
           QStringLiteral(" as stokgudang"
                          " from barang b"
                          " left join barang_stok bst on bst.kodebarang = b.kodebarang"
                          " left join gudang g on g.idgudang = bst.idgudang"
                          " left join merk m on m.idmerk = b.idmerk"
                          " left join tipe t on t.idtipe = b.idtipe"
                          " left join satuan s on s.idsatuan = b.idsatuan"
                          " left join kategori k on k.idkategori = b.idkategori") +
           TierOneJoins + QStringLiteral(" where coalesce(b.tutup, 0) <> 1") + havingStock(filter) +
           QStringLiteral(" order by g.asalgudang, b.grup, b.nama, b.kodebarang");
}
