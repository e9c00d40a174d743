/*
 * Builds the customer list on the shared master-list form, with an editor for identity, contact
 * details, the sales price tier and the credit limit. New rows start on tier 1 with a zero limit.
 * OnDelete checks the current row against the walk-in customer before deleting. PickPelanggan and
 * LookupPelanggan read the same field list and convert the row through fromRow. The first goes
 * through the picker form; the second fetches the row of ListSQL with that id.
 */
#include "DataPelanggan.h"

#include "KvMessages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QString ListSQL = QStringLiteral("select * from pelanggan");

const QStringList PickFields = {
    QStringLiteral("idpelanggan"), QStringLiteral("idharga"),      QStringLiteral("noktp"),
    QStringLiteral("nama"),        QStringLiteral("jeniskelamin"), QStringLiteral("alamat"),
    QStringLiteral("telp"),        QStringLiteral("pekerjaan"),    QStringLiteral("maxpiutang"),
};

TPelangganPick fromRow(const QVariantMap& row) {
    TPelangganPick pick;
    if (row.isEmpty())
        return pick;
    pick.idpelanggan = row.value(QStringLiteral("idpelanggan"));
    const QVariant harga = row.value(QStringLiteral("idharga"));
    // A null tier falls back to 1, matching the editor's default, while a stored 3 stays 3.
    pick.idharga = harga.isNull() ? 1 : harga.toInt();
    pick.noktp = RowText(row, "noktp");
    pick.nama = RowText(row, "nama");
    pick.jeniskelamin = RowText(row, "jeniskelamin");
    pick.alamat = RowText(row, "alamat");
    pick.telp = RowText(row, "telp");
    pick.pekerjaan = RowText(row, "pekerjaan");
    pick.maxpiutang = RowAmount(row, "maxpiutang");
    return pick;
}

} // namespace

TfrmDataPelanggan::TfrmDataPelanggan(QWidget* parent)
    : TfrmMasterList({.objectName = "frmDataPelanggan",
                      .menuId = MenuId,
                      .title = QStringLiteral("Data Pelanggan"),
                      .menuAction = QStringLiteral("_Pelanggan"),
                      .reportFile = QStringLiteral("DataPelanggan.fr3"),
                      .reportAlias = QStringLiteral("Pelanggan"),
                      .sql = ListSQL,
                      .keyField = QStringLiteral("idpelanggan"),
                      .columns =
                          {
                              {QStringLiteral("idpelanggan"), QStringLiteral("Id")},
                              {QStringLiteral("noktp"), QStringLiteral("No KTP")},
                              {QStringLiteral("nama"), QStringLiteral("Nama")},
                              // Long addresses are cut rather than pushing the later columns out of sight.
                              {QStringLiteral("alamat"), QStringLiteral("Alamat"), 220},
                              {QStringLiteral("telp"), QStringLiteral("Telp")},
                              {QStringLiteral("jeniskelamin"), QStringLiteral("Jenis Kelamin")},
                              {QStringLiteral("pekerjaan"), QStringLiteral("Pekerjaan")},
                          }},
                     parent) {
    edtNoKTP = AddTextEdit(QStringLiteral("Nomor KTP"), "edtNoKTP", QStringLiteral("noktp"), 30);
    edtNama = AddTextEdit(QStringLiteral("Nama"), "edtNama", QStringLiteral("nama"), 50);
    memAlamat = AddMemo(QStringLiteral("Alamat"), "memAlamat", QStringLiteral("alamat"), 3);
    edtTelp = AddTextEdit(QStringLiteral("Telp"), "edtTelp", QStringLiteral("telp"), 20);
    cmbJenisKelamin =
        AddChoice(QStringLiteral("Jenis Kelamin"), "cmbJenisKelamin", QStringLiteral("jeniskelamin"),
                  {QStringLiteral("Laki-laki"), QStringLiteral("Perempuan")});
    edtPekerjaan = AddTextEdit(QStringLiteral("Pekerjaan"), "edtPekerjaan", QStringLiteral("pekerjaan"), 50);
    cmbHarga = new QComboBox;
    cmbHarga->setObjectName(QStringLiteral("cmbHarga"));
    // Adds one item per tier, with the number as its text and the tier itself as its data: tier 3
    // shows "3" and carries 3.
    for (int tier = 1; tier <= PriceTiers; ++tier)
        cmbHarga->addItem(QString::number(tier), tier);
    // With the visible count equal to the tier count, all 16 tiers show in the drop-down without
    // scrolling.
    cmbHarga->setMaxVisibleItems(PriceTiers);
    AddDetailEdit(QStringLiteral("Harga Jual   #"), cmbHarga, QStringLiteral("idharga"));
    edtMaxPiutang =
        AddAmountEdit(QStringLiteral("Max Piutang"), "edtMaxPiutang", QStringLiteral("maxpiutang"));

    // The identity card number is required here, unlike for employees.
    RequireOnSave(edtNoKTP, QStringLiteral("Nomor KTP"));
    RequireOnSave(edtNama, QStringLiteral("Nama Pelanggan"));
    // The table's defaults, shown from the start: the first price tier and no credit limit. An
    // emptied limit means no limit, which the sales read as 0; a missing tier is the first.
    SetFieldDefault(QStringLiteral("idharga"), 1);
    SetFieldDefault(QStringLiteral("maxpiutang"), QVariant::fromValue(Decimal()));
}

void TfrmDataPelanggan::OnDelete() {
    // Every point-of-sale sale is made out to the walk-in customer.
    if (qryDaftar->fieldByName(QStringLiteral("idpelanggan")).asInteger() == WalkInId)
        ShowWarning(QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses"), true);
    qryDaftar->deleteRecord();
}

void ShowDataPelanggan() {
    ShowMasterList<TfrmDataPelanggan>();
}

TPelangganPick PickPelanggan(const QString& keyword) {
    return fromRow(ExecPick(new TfrmDataPelanggan, keyword, PickFields));
}

TPelangganPick LookupPelanggan(const QVariant& idpelanggan) {
    // The plain column name is enough because ListSQL reads pelanggan alone, without a join.
    return fromRow(LookupListRow(ListSQL, QStringLiteral("idpelanggan"), idpelanggan, PickFields));
}
