#pragma once

#include <QString>

// The statements of the goods list: its rows, the warehouses of one goods, and the printed list.

// The list's stock selector: every goods, only those without stock, only those with stock.
enum class TGoodsStockFilter { All = 0, NoStock = 1, InStock = 2 };

// Every goods with its brand, type, base-unit and category names, the tier-1 price row's
// `idharga`, `hargajual` (tier 1 per base unit) and `totalstok` (stock over all warehouses for
// group "Barang"), ordered by group, name and key; filter narrows it by `totalstok`.
QString GoodsListSQL(TGoodsStockFilter filter = TGoodsStockFilter::All);

// The warehouses of the goods with key kodebarang (a quoted SQL literal) from `barang_stok`,
// with `asalgudang` and the stock in each (0 for services), ordered by warehouse id.
QString GoodsWarehousesSQL(const QString& kodebarang);

// One row per goods and warehouse it is kept in (a goods kept nowhere gives one row without a
// warehouse), goods not closed (`tutup` not 1) only, with `hargajual`, `totalstok` (all
// warehouses) and `stokgudang` (the row's warehouse), ordered by warehouse name, group, name and
// key; filter narrows it by `totalstok` as in the list.
QString GoodsPrintSQL(TGoodsStockFilter filter = TGoodsStockFilter::All);
