/*
 * Sets up the category list on the shared master-list form, with code and name required on save
 * and a Barang/Jasa choice that defaults to Barang. PickKategoriBarang narrows a new form's query
 * with the caller's condition before opening it as a picker. It then copies the chosen row into a
 * TKategoriPick.
 */
#include "DataKategoriBarang.h"

#include <QComboBox>
#include <QLineEdit>

TfrmDataKategoriBarang::TfrmDataKategoriBarang(QWidget* parent)
    : TfrmMasterList({.objectName = "frmDataKategoriBarang",
                      .menuId = MenuId,
                      .title = QStringLiteral("Kategori"),
                      .menuAction = QStringLiteral("_Kategori"),
                      .reportFile = QStringLiteral("DataKategori.fr3"),
                      .reportAlias = QStringLiteral("Kategori"),
                      // Always true, so that a picker can append its " and ..." condition.
                      .sql = QStringLiteral("select * from kategori where true"),
                      .keyField = QStringLiteral("idkategori"),
                      .columns = {{QStringLiteral("idkategori"), QStringLiteral("Id")},
                                  {QStringLiteral("tipe"), QStringLiteral("Tipe")},
                                  {QStringLiteral("KodeKategori"), QStringLiteral("Kode")},
                                  {QStringLiteral("kategori"), QStringLiteral("kategori")}}},
                     parent) {
    edtKodeKategori =
        AddTextEdit(QStringLiteral("Kode Kategori"), "edtKodeKategori", QStringLiteral("KodeKategori"), 10);
    edtKategori = AddTextEdit(QStringLiteral("Kategori"), "edtKategori", QStringLiteral("kategori"), 50);
    // The choice offers exactly the two groups, Barang and Jasa, stored in the tipe column.
    cbbTipe = AddChoice(QStringLiteral("Tipe"), "cbbTipe", QStringLiteral("tipe"),
                        {QStringLiteral("Barang"), QStringLiteral("Jasa")});
    RequireOnSave(edtKodeKategori, QStringLiteral("Kode Kategori Barang"));
    RequireOnSave(edtKategori, QStringLiteral("Kategori Barang"));
    // A category without a group would be offered to neither goods nor services.
    SetFieldDefault(QStringLiteral("tipe"), QStringLiteral("Barang"));
}

void ShowDataKategoriBarang() {
    ShowMasterList<TfrmDataKategoriBarang>();
}

TKategoriPick PickKategoriBarang(const QString& keyword, const QString& condition) {
    auto* form = new TfrmDataKategoriBarang;
    // The condition is appended before the pick, so the list opens already narrowed; with " and
    // tipe = 'Jasa'" the query becomes "select * from kategori where true and tipe = 'Jasa'".
    form->AppendCondition(condition);
    const QVariantMap row =
        TfrmMasterList::PickRow(form, keyword,
                                {QStringLiteral("idkategori"), QStringLiteral("tipe"),
                                 QStringLiteral("kodekategori"), QStringLiteral("kategori")});
    TKategoriPick pick;
    // When nothing was picked, id stays null and the text fields stay empty.
    if (row.isEmpty())
        return pick;
    pick.id = row.value(QStringLiteral("idkategori"));
    pick.tipe = row.value(QStringLiteral("tipe")).toString();
    pick.kodekategori = row.value(QStringLiteral("kodekategori")).toString();
    pick.kategori = row.value(QStringLiteral("kategori")).toString();
    return pick;
}
