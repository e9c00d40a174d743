#include "GoodsSQL.h"

QString TierPricePerBaseUnitSQL(const QString& goods, const QString& price, const QString& conversion) {
    // A conversion of 0 would divide by zero; it counts as missing.
    return QStringLiteral("COALESCE(CASE WHEN %2.idsatuan = %1.idsatuan THEN %2.hargajual "
                          "ELSE %2.hargajual / NULLIF(%3.jumlahasli, 0) END, 0)")
        .arg(goods, price, conversion);
}

QString StockOnHandSQL(const QString& goods, const QString& warehouse) {
    const QString where = warehouse.isEmpty() ? QString() : QStringLiteral(" AND ks.idgudang = ") + warehouse;
    // The server would rather read the card's rows by their primary key; the index that holds
    // the quantities is a fifth of that and makes the goods list five times faster on a large card.
    return QStringLiteral(
               "IF(%1.grup = 'Barang', (SELECT COALESCE(SUM(ks.stok_in) - SUM(ks.stok_out), 0) "
               "FROM kartu_stok ks FORCE INDEX (stok_barang) WHERE ks.kodebarang = %1.kodebarang%2), 0)")
        .arg(goods, where);
}
