#include "GoodsSQL.h"

QString TierPricePerBaseUnitSQL(const QString& goods, const QString& price, const QString& conversion) {
    // A conversion of 0 would divide by zero; it counts as missing.
    return QStringLiteral("COALESCE(CASE WHEN %2.idsatuan = %1.idsatuan THEN %2.hargajual "
                          "ELSE %2.hargajual / NULLIF(%3.jumlahasli, 0) END, 0)")
        .arg(goods, price, conversion);
}

QString StockOnHandSQL(const QString& goods, const QString& warehouse) {
    const QString where = warehouse.isEmpty() ? QString() : QStringLiteral(" AND ks.idgudang = ") + warehouse;
    // The card's primary key starts with (kodebarang, idgudang): both forms are a range scan.
    return QStringLiteral("IF(%1.grup = 'Barang', (SELECT COALESCE(SUM(ks.stok_in) - SUM(ks.stok_out), 0) "
                          "FROM kartu_stok ks WHERE ks.kodebarang = %1.kodebarang%2), 0)")
        .arg(goods, where);
}
