/*
 * Sets up the bank master list. One set of named options gives the base master-list form its
 * statement, key, columns and report. The constructor then adds the entry fields, marks which of
 * them must be filled on save, and names the tables that refer to a bank. ShowDataBank opens the
 * list as a screen, while PickBank runs it as a modal picker and copies the chosen row into a
 * TBankPick.
 */
#include "DataBank.h"

#include <QLineEdit>
#include <QPlainTextEdit>

TfrmDataBank::TfrmDataBank(QWidget* parent)
    : TfrmMasterList({.objectName = "frmDataBank",
                      .menuId = MenuId,
                      .title = QStringLiteral("Data Bank"),
                      .menuAction = QStringLiteral("_Bank"),
                      .reportFile = QStringLiteral("DataBank.fr3"),
                      .reportAlias = QStringLiteral("Bank"),
                      .sql = QStringLiteral("select * from bank order by namabank"),
                      .keyField = QStringLiteral("idbank"),
                      .columns = {{QStringLiteral("idbank"), QStringLiteral("Id Bank")},
                                  {QStringLiteral("namabank"), QStringLiteral("Nama Bank")},
                                  {QStringLiteral("alamat"), QStringLiteral("Alamat")},
                                  {QStringLiteral("telp"), QStringLiteral("Telp")},
                                  {QStringLiteral("keterangan"), QStringLiteral("Keterangan")}}},
                     parent) {
    edtNamaBank = AddTextEdit(QStringLiteral("Nama Bank"), "edtNamaBank", QStringLiteral("namabank"), 30);
    mmoAlamat = AddMemo(QStringLiteral("Alamat"), "mmoAlamat", QStringLiteral("alamat"));
    edtTelp = AddTextEdit(QStringLiteral("Telp"), "edtTelp", QStringLiteral("telp"), 20);
    mmoKeterangan = AddMemo(QStringLiteral("Keterangan"), "mmoKeterangan", QStringLiteral("keterangan"));
    // Name, address and phone must be filled before a save; the note may stay empty.
    RequireOnSave(edtNamaBank, QStringLiteral("Nama Bank"));
    RequireOnSave(mmoAlamat, QStringLiteral("Alamat"));
    RequireOnSave(edtTelp, QStringLiteral("Telp Bank"));
    // Payment lines name their bank without a foreign key.
    SetReferences({{QStringLiteral("pembayaran_terbayar"), QStringLiteral("idbank")},
                   {QStringLiteral("penerimaan_terbayar"), QStringLiteral("idbank")}});
}

void ShowDataBank() {
    ShowMasterList<TfrmDataBank>();
}

TBankPick PickBank(const QString& keyword) {
    // The five fields asked for are exactly the ones copied into the pick below.
    const QVariantMap row = TfrmMasterList::PickRow(new TfrmDataBank, keyword,
                                                    {QStringLiteral("idbank"), QStringLiteral("namabank"),
                                                     QStringLiteral("alamat"), QStringLiteral("telp"),
                                                     QStringLiteral("keterangan")});
    TBankPick pick;
    // An empty row leaves id null, which is what isNull tests, and every text field stays empty.
    if (row.isEmpty())
        return pick;
    // id stays a QVariant so the key keeps its database type; the other fields become strings, and
    // a null column gives an empty string.
    pick.id = row.value(QStringLiteral("idbank"));
    pick.namabank = row.value(QStringLiteral("namabank")).toString();
    pick.alamat = row.value(QStringLiteral("alamat")).toString();
    pick.telp = row.value(QStringLiteral("telp")).toString();
    pick.keterangan = row.value(QStringLiteral("keterangan")).toString();
    return pick;
}
