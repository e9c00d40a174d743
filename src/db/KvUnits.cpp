/*
 * Finds how many base units one unit of a line holds. One read-only query fetches the goods, their
 * conversion row for that unit and the unit's name, and ConversionFactor works out the factor
 * itself.
 */
#include "KvUnits.h"

#include "DocumentCalc.h"
#include "KvDBModule.h"
#include "KvFunctions.h"

Decimal UnitFactor(TKvDB* db, const QString& kodebarang, const QVariant& idsatuan) {
    if (idsatuan.isNull() || !idsatuan.isValid())
        return Decimal(1);
    bool isNumber = false;
    // A unit that is not a whole number, such as the text "pcs", is refused before any query runs.
    const qint64 unit = idsatuan.toLongLong(&isNumber);
    if (!isNumber)
        throw EConvertError(QStringLiteral("Satuan '%1' tidak dikenal").arg(idsatuan.toString()));

    TKvDataset ds(db);
    ds.setReadOnly(true);
    // The left joins keep the goods row when the unit has no conversion or no name, so an empty
    // result means only that the goods are unknown.
    ds.setSQL(QStringLiteral("select b.kode, b.idsatuan, s.satuan, bs.jumlahkonv, bs.jumlahasli "
                             "from barang b "
                             "left join barang_satuan bs on bs.kodebarang = b.kodebarang "
                             "and bs.idsatuan_konv = %1 "
                             "left join satuan s on s.idsatuan = %1 "
                             "where b.kodebarang = %2")
                  .arg(unit)
                  .arg(Quote(kodebarang)));
    ds.open();
    if (ds.isEmpty())
        throw EKvError(QStringLiteral("Data barang tidak ada!"));
    const TKvField base = ds.fieldByName(QStringLiteral("idsatuan"));
    if (!base.isNull() && base.asLargeInt() == unit)
        return Decimal(1);
    // A unit with no satuan row is named by its number, so unit 7 shows as "7".
    QString name = ds.fieldByName(QStringLiteral("satuan")).asString();
    if (name.isEmpty())
        name = QString::number(unit);
    return ConversionFactor(ds.fieldByName(QStringLiteral("jumlahkonv")).asDecimal(),
                            ds.fieldByName(QStringLiteral("jumlahasli")).asDecimal(), name,
                            ds.fieldByName(QStringLiteral("kode")).asString());
}
