/*
 * Sets up the position list on the shared master-list form, with the name as its only column and
 * its only edit, required on save. It guards employees' positions through SetReferences.
 * PickJabatan opens a new form as a picker and copies the picked id and name into a TJabatanPick.
 */
#include "DataJabatan.h"

#include <QLineEdit>

TfrmDataJabatan::TfrmDataJabatan(QWidget* parent)
    : TfrmMasterList({.objectName = "frmDataJabatan",
                      .menuId = MenuId,
                      .title = QStringLiteral("Data Jabatan"),
                      .menuAction = QStringLiteral("_Jabatan"),
                      .reportFile = QStringLiteral("DataJabatan.fr3"),
                      .reportAlias = QStringLiteral("Jabatan"),
                      .sql = QStringLiteral("select * from jabatan"),
                      .keyField = QStringLiteral("id"),
                      .columns = {{QStringLiteral("nama"), QStringLiteral("Nama Jabatan")}}},
                     parent) {
    edtNama = AddTextEdit(QStringLiteral("Nama Jabatan"), "edtNama", QStringLiteral("nama"), 50);
    RequireOnSave(edtNama, QStringLiteral("Nama Jabatan"));
    // The database does not guard employees' positions.
    SetReferences({{QStringLiteral("karyawan"), QStringLiteral("idjabatan")}});
}

void ShowDataJabatan() {
    ShowMasterList<TfrmDataJabatan>();
}

TJabatanPick PickJabatan(const QString& keyword) {
    const QVariantMap row =
        TfrmMasterList::PickRow(new TfrmDataJabatan, keyword, {QStringLiteral("id"), QStringLiteral("nama")});
    TJabatanPick pick;
    // When no row was picked the id stays null, which callers test with isNull().
    if (row.isEmpty())
        return pick;
    pick.id = row.value(QStringLiteral("id"));
    pick.nama = row.value(QStringLiteral("nama")).toString();
    return pick;
}
