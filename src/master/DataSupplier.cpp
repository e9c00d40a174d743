#include "DataSupplier.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QStringList PickFields = {
    QStringLiteral("idsupplier"), QStringLiteral("nama"), QStringLiteral("penanggungjawab"),
    QStringLiteral("alamat"),     QStringLiteral("telp"), QStringLiteral("fax"),
    QStringLiteral("maxhutang"),
};

} // namespace

TfrmDataSupplier::TfrmDataSupplier(QWidget* parent)
    : TfrmMasterList({.objectName = "frmDataSupplier",
                      .menuId = MenuId,
                      .title = QStringLiteral("Data Supplier"),
                      .menuAction = QStringLiteral("_Supplier"),
                      .reportFile = QStringLiteral("DataSupplier.fr3"),
                      .reportAlias = QStringLiteral("Supplier"),
                      .sql = QStringLiteral("select * from supplier"),
                      .keyField = QStringLiteral("idsupplier"),
                      .columns =
                          {
                              {QStringLiteral("idsupplier"), QStringLiteral("ID")},
                              {QStringLiteral("nama"), QStringLiteral("Nama")},
                              {QStringLiteral("penanggungjawab"), QStringLiteral("Penanggung Jawab")},
                              {QStringLiteral("telp"), QStringLiteral("Telp")},
                              {QStringLiteral("alamat"), QStringLiteral("Alamat")},
                              {QStringLiteral("fax"), QStringLiteral("Fax")},
                          }},
                     parent) {
    edtNama = AddTextEdit(QStringLiteral("Nama Supplier"), "edtNama", QStringLiteral("nama"), 50);
    edtPenanggungJawab = AddTextEdit(QStringLiteral("Penanggung Jawab"), "edtPenanggungJawab",
                                     QStringLiteral("penanggungjawab"), 30);
    memAlamat = AddMemo(QStringLiteral("Alamat"), "memAlamat", QStringLiteral("alamat"), 3);
    edtTelp = AddTextEdit(QStringLiteral("Telp"), "edtTelp", QStringLiteral("telp"), 20);
    edtMaxHutang = AddAmountEdit(QStringLiteral("Max Hutang"), "edtMaxHutang", QStringLiteral("maxhutang"));
    edtFax = AddTextEdit(QStringLiteral("Fax"), "edtFax", QStringLiteral("fax"), 20);
    edtHPPenanggungJawab = AddTextEdit(QStringLiteral("HP Penanggung Jawab"), "edtHPPenanggungJawab",
                                       QStringLiteral("hppenanggungjawab"), 20);
    RequireOnSave(edtNama, QStringLiteral("Nama Supplier"));
    RequireOnSave(edtPenanggungJawab, QStringLiteral("Nama Penanggung Jawab"));
    RequireOnSave(memAlamat, QStringLiteral("Alamat"));
    RequireOnSave(edtHPPenanggungJawab, QStringLiteral("HP Penanggung Jawab"));
    RequireOnSave(edtTelp, QStringLiteral("Telp Supplier"));
}

void ShowDataSupplier() {
    ShowMasterList<TfrmDataSupplier>();
}

TSupplierPick PickSupplier(const QString& keyword) {
    const QVariantMap row = ExecPick(new TfrmDataSupplier, keyword, PickFields);
    TSupplierPick pick;
    if (row.isEmpty())
        return pick;
    pick.idsupplier = row.value(QStringLiteral("idsupplier"));
    pick.nama = RowText(row, "nama");
    pick.penanggungjawab = RowText(row, "penanggungjawab");
    pick.alamat = RowText(row, "alamat");
    pick.telp = RowText(row, "telp");
    pick.fax = RowText(row, "fax");
    pick.maxhutang = RowAmount(row, "maxhutang");
    return pick;
}
