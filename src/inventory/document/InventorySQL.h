#pragma once

// Small pieces the stock documents share: reading names, the existence checks a
// save makes under its locks, and the goods picks of the adjustment and the transfer.

#include "KvDocumentSupport.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class TKvDB;
class TKvDataset;

// The warehouse's name; EKvError "Gudang tidak ditemukan" when there is no such warehouse.
QString GudangName(TKvDB* db, const QVariant& idgudang);
// Inside a save, after the goods lock: every goods and warehouse the lines name still exists
// (another workstation may have deleted one since it was picked); the warehouses are share-locked
// so that they stay until the commit. EKvError naming the missing one.
void CheckGoodsAndWarehousesExist(TKvDB* db, const QStringList& kodebarang, const QList<QVariant>& idgudang);

// The adjustment's goods pick: goods of group "Barang", one row per warehouse each is kept in (a
// goods kept nowhere once, without warehouse), priced at its tier-1 price per base unit, with the
// stock as at the start of tanggal.
QString AdjustmentPickSQL(const QDate& tanggal);
// Stock of goods (an SQL expression) in warehouse (an SQL expression) as at the start of tanggal:
// its balance less what moved after the day began (rows dated at 00:00 of it count as before),
// a short range of the card's (goods, warehouse, date) index.
QString StockAsAtSQL(const QString& goods, const QString& warehouse, const QDate& tanggal);
// The transfer's goods pick: goods of group "Barang" kept in idgudang with stock above 0 there,
// once each (with or without a selling price), not among exclude (the goods already on a line).
QString TransferPickSQL(const QVariant& idgudang, const QStringList& exclude);
