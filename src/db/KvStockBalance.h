#pragma once

#include <QString>
#include <QStringList>

// The statements behind StockBalanceMismatches and RebuildStockBalances (KvDBLifecycle.h), for
// code that talks to the server over a connection of its own (a restore's swap).

// One row, one column: goods/warehouse pairs whose barang_saldo row differs from their card.
QString StockBalanceMismatchSQL();
// barang_saldo counted again from the whole card; to be run in one transaction.
QStringList StockBalanceRebuildSQL();
