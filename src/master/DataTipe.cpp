/*
 * Builds the type master list over table tipe, ordered by idtipe, with one required edit. It also
 * provides a picker that returns the chosen type's id and name.
 */
#include "DataTipe.h"

#include <QLineEdit>

TfrmDataTipe::TfrmDataTipe(QWidget* parent)
    : TfrmMasterList({.objectName = "frmDataTipe",
                      .menuId = MenuId,
                      .title = QStringLiteral("Data Tipe"),
                      .menuAction = QStringLiteral("_Tipe"),
                      .reportFile = QStringLiteral("DataTipe.fr3"),
                      .reportAlias = QStringLiteral("Tipe"),
                      .sql = QStringLiteral("select * from tipe order by idtipe"),
                      .keyField = QStringLiteral("idtipe"),
                      .columns = {{QStringLiteral("idtipe"), QStringLiteral("idtipe")},
                                  {QStringLiteral("tipe"), QStringLiteral("Tipe")}}},
                     parent) {
    edtTipe = AddTextEdit(QStringLiteral("Tipe"), "edtTipe", QStringLiteral("tipe"), 30);
    RequireOnSave(edtTipe, QStringLiteral("Tipe"));
}

void ShowDataTipe() {
    ShowMasterList<TfrmDataTipe>();
}

// Only idtipe and tipe are asked of the picker. An empty row means nothing was chosen, and the
// returned pick keeps a null id.
TTipePick PickTipe(const QString& keyword) {
    const QVariantMap row = TfrmMasterList::PickRow(new TfrmDataTipe, keyword,
                                                    {QStringLiteral("idtipe"), QStringLiteral("tipe")});
    TTipePick pick;
    if (row.isEmpty())
        return pick;
    pick.id = row.value(QStringLiteral("idtipe"));
    pick.tipe = row.value(QStringLiteral("tipe")).toString();
    return pick;
}
