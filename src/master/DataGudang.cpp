/*
 * Sets up the warehouse list on the shared master-list form: its query, key, columns and printed
 * report, plus a one-field editor for the warehouse name that must be filled before saving.
 * ShowDataGudang opens the list from the main menu. PickGudang opens a fresh form as a picker and
 * turns the chosen row into a TGudangPick.
 */
#include "DataGudang.h"

#include <QLineEdit>

TfrmDataGudang::TfrmDataGudang(QWidget* parent)
    : TfrmMasterList({.objectName = "frmDataGudang",
                      .menuId = MenuId,
                      .title = QStringLiteral("Data Gudang"),
                      .menuAction = QStringLiteral("_Gudang"),
                      .reportFile = QStringLiteral("DataGudang.fr3"),
                      .reportAlias = QStringLiteral("Gudang"),
                      .sql = QStringLiteral("select * from gudang"),
                      .keyField = QStringLiteral("idgudang"),
                      .columns = {{QStringLiteral("idgudang"), QStringLiteral("Id")},
                                  {QStringLiteral("asalgudang"), QStringLiteral("Asal Toko / Gudang")}}},
                     parent) {
    edtAsalGudang =
        AddTextEdit(QStringLiteral("Asal Toko / Gudang"), "edtAsalGudang", QStringLiteral("asalgudang"), 20);
    RequireOnSave(edtAsalGudang, QStringLiteral("Asal Toko / Gudang"));
    // Exchanges name the warehouse of the standard goods without a foreign key.
    SetReferences({{QStringLiteral("penukaran_pelanggan"), QStringLiteral("idgudangstandart")},
                   {QStringLiteral("penukaran_supplier"), QStringLiteral("idgudangstandart")}});
}

void ShowDataGudang() {
    ShowMasterList<TfrmDataGudang>();
}

TGudangPick PickGudang(const QString& keyword) {
    const QVariantMap row = TfrmMasterList::PickRow(
        new TfrmDataGudang, keyword, {QStringLiteral("idgudang"), QStringLiteral("asalgudang")});
    // An empty row means nothing was picked, so the pick is returned with a null id and isNull()
    // is true.
    TGudangPick pick;
    if (row.isEmpty())
        return pick;
    pick.id = row.value(QStringLiteral("idgudang"));
    pick.asalgudang = row.value(QStringLiteral("asalgudang")).toString();
    return pick;
}
