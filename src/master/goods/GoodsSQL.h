#pragma once

#include <QString>

// SQL expressions the goods list, its print query and the goods search share, so that a price
// or a stock figure reads the same on every screen.

// The selling price of a tier per base unit: the tier's price when the tier's unit is the goods'
// base unit, else the price divided by the conversion row's `jumlahasli`; 0 when the tier or the
// conversion row is missing. goods is the alias of `barang`, price of the tier's `barang_harga`
// row, conversion of the `barang_satuan` row joined on the tier's unit.
QString TierPricePerBaseUnitSQL(const QString& goods, const QString& price, const QString& conversion);

// The stock on hand of a goods (sum of `stok_in` minus sum of `stok_out` over its card rows) for
// goods of group "Barang", else 0. warehouse, when not empty, is the SQL expression of the
// warehouse id the sum is restricted to.
QString StockOnHandSQL(const QString& goods, const QString& warehouse = QString());
