/*
 * Sets up the unit list on the shared master-list form, with code and name required on save. It
 * also registers the goods, price and document columns that name a unit. toPick turns a row into a
 * TSatuanPick for both PickSatuan, which uses the picker form, and LookupSatuan, which reads the
 * row with that id straight from the satuan table.
 */
#include "DataSatuan.h"

#include <QLineEdit>

namespace {

// These are the three columns that both the picker and the lookup read, so both return the same
// shape.
const QStringList PickFields{QStringLiteral("idsatuan"), QStringLiteral("kode"), QStringLiteral("satuan")};

TSatuanPick toPick(const QVariantMap& row) {
    TSatuanPick pick;
    // An empty row leaves id null, so isNull() is true.
    if (row.isEmpty())
        return pick;
    pick.id = row.value(QStringLiteral("idsatuan"));
    pick.kode = row.value(QStringLiteral("kode")).toString();
    pick.satuan = row.value(QStringLiteral("satuan")).toString();
    return pick;
}

} // namespace

TfrmDataSatuan::TfrmDataSatuan(QWidget* parent)
    : TfrmMasterList({.objectName = "frmDataSatuan",
                      .menuId = MenuId,
                      .title = QStringLiteral("Data Satuan"),
                      .menuAction = QStringLiteral("_Satuan"),
                      .reportFile = QStringLiteral("DataSatuan.fr3"),
                      .reportAlias = QStringLiteral("Satuan"),
                      .sql = QStringLiteral("select * from satuan"),
                      .keyField = QStringLiteral("idsatuan"),
                      .columns = {{QStringLiteral("idsatuan"), QStringLiteral("ID")},
                                  {QStringLiteral("kode"), QStringLiteral("Kode")},
                                  {QStringLiteral("satuan"), QStringLiteral("Satuan")}}},
                     parent) {
    edtKode = AddTextEdit(QStringLiteral("Kode"), "edtKode", QStringLiteral("kode"), 5);
    edtSatuan = AddTextEdit(QStringLiteral("Satuan"), "edtSatuan", QStringLiteral("satuan"), 30);
    RequireOnSave(edtKode, QStringLiteral("Kode"));
    RequireOnSave(edtSatuan, QStringLiteral("Nama Satuan"));
    // A goods' base unit and its sales lines have foreign keys; its other units, prices and
    // the remaining document lines do not.
    SetReferences({{QStringLiteral("barang_satuan"), QStringLiteral("idsatuan_konv")},
                   {QStringLiteral("barang_satuan"), QStringLiteral("idsatuan_asli")},
                   {QStringLiteral("barang_harga"), QStringLiteral("idsatuan")},
                   {QStringLiteral("belidetail"), QStringLiteral("idsatuan")},
                   {QStringLiteral("returbeli_detail"), QStringLiteral("idsatuan")},
                   {QStringLiteral("returjual_detail"), QStringLiteral("idsatuan")},
                   {QStringLiteral("mutasistok_detail"), QStringLiteral("idsatuan")},
                   {QStringLiteral("stoktaking_detail"), QStringLiteral("idsatuan")}});
}

void ShowDataSatuan() {
    ShowMasterList<TfrmDataSatuan>();
}

TSatuanPick PickSatuan(const QString& keyword) {
    return toPick(TfrmMasterList::PickRow(new TfrmDataSatuan, keyword, PickFields));
}

TSatuanPick LookupSatuan(const QVariant& idsatuan) {
    // Looks the unit up by its idsatuan in the satuan table itself, rather than through the list's
    // query.
    return toPick(
        LookupMasterRow(QStringLiteral("satuan"), QStringLiteral("idsatuan"), idsatuan, PickFields));
}
