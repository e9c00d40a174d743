/*
 * Sets up the brand list on the shared master-list form, with the brand name as its one edit,
 * required on save. PickMerk opens a new form as a picker and returns the chosen id and name as a
 * TMerkPick.
 */
#include "DataMerk.h"

#include <QLineEdit>

TfrmDataMerk::TfrmDataMerk(QWidget* parent)
    : TfrmMasterList({.objectName = "frmDataMerk",
                      .menuId = MenuId,
                      .title = QStringLiteral("Data Merk"),
                      .menuAction = QStringLiteral("_Merk"),
                      .reportFile = QStringLiteral("DataMerk.fr3"),
                      .reportAlias = QStringLiteral("Merk"),
                      .sql = QStringLiteral("select * from merk"),
                      .keyField = QStringLiteral("idmerk"),
                      .columns = {{QStringLiteral("idmerk"), QStringLiteral("idmerk")},
                                  {QStringLiteral("merk"), QStringLiteral("Merk")}}},
                     parent) {
    edtMerk = AddTextEdit(QStringLiteral("Merk"), "edtMerk", QStringLiteral("merk"), 30);
    RequireOnSave(edtMerk, QStringLiteral("Merk"));
}

void ShowDataMerk() {
    ShowMasterList<TfrmDataMerk>();
}

TMerkPick PickMerk(const QString& keyword) {
    const QVariantMap row = TfrmMasterList::PickRow(new TfrmDataMerk, keyword,
                                                    {QStringLiteral("idmerk"), QStringLiteral("merk")});
    TMerkPick pick;
    // An empty row means nothing was picked, and the returned pick keeps a null id.
    if (row.isEmpty())
        return pick;
    pick.id = row.value(QStringLiteral("idmerk"));
    pick.merk = row.value(QStringLiteral("merk")).toString();
    return pick;
}
