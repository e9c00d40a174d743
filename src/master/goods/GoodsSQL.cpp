#include "GoodsSQL.h"

QString TierPricePerBaseUnitSQL(const QString& goods, const QString& price, const QString& conversion) {
    // A conversion of 0 would divide by zero; it counts as missing.
    return QStringLiteral("COALESCE(CASE WHEN %2.idsatuan = %1.idsatuan THEN %2.hargajual "
                          "ELSE %2.hargajual / NULLIF(%3.jumlahasli, 0) END, 0)")
        .arg(goods, price, conversion);
}

QString StockOnHandSQL(const QString& goods, const QString& warehouse) {
    const QString where = warehouse.isEmpty() ? QString() : QStringLiteral(" AND sd.idgudang = ") + warehouse;
    // The balances the card's triggers keep: one row per warehouse instead of the whole card.
    return QStringLiteral("IF(%1.grup = 'Barang', (SELECT COALESCE(SUM(sd.stok), 0) "
                          "FROM barang_saldo sd WHERE sd.kodebarang = %1.kodebarang%2), 0)")
        .arg(goods, where);
}
