#pragma once

#include "Decimal.h"

#include <QString>
#include <QVariant>

class TKvDB;

// The unit factor F of a line of goods kodebarang in unit idsatuan: how many base units one
// unit of the line holds (see DocumentCalc.h). 1 for the goods' base unit or a null unit; else
// jumlahkonv x jumlahasli of the goods' barang_satuan row for that unit. A unit the goods has no
// conversion for, or one whose factor is not above 0, is refused with EKvError naming the unit
// and the goods, as are unknown goods: taking such a unit as 1 would put wrong amounts on the
// stock card. db null: the module's connection.
Decimal UnitFactor(TKvDB* db, const QString& kodebarang, const QVariant& idsatuan);
