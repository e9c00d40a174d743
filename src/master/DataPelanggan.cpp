#include "DataPelanggan.h"

#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvFieldLinks.h"
#include "KvFunctions.h"
#include "KvMessages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

namespace {

const QString ListSQL = QStringLiteral("select * from pelanggan");

const QStringList PickFields = {
    QStringLiteral("idpelanggan"), QStringLiteral("idharga"),      QStringLiteral("noktp"),
    QStringLiteral("nama"),        QStringLiteral("jeniskelamin"), QStringLiteral("alamat"),
    QStringLiteral("telp"),        QStringLiteral("pekerjaan"),    QStringLiteral("maxpiutang"),
};

QString text(const QVariantMap& row, const char* field) {
    const QVariant v = row.value(QString::fromLatin1(field));
    return v.isNull() ? QString() : v.toString();
}

TPelangganPick fromRow(const QVariantMap& row) {
    TPelangganPick pick;
    if (row.isEmpty())
        return pick;
    pick.idpelanggan = row.value(QStringLiteral("idpelanggan"));
    const QVariant harga = row.value(QStringLiteral("idharga"));
    pick.idharga = harga.isNull() ? 1 : harga.toInt();
    pick.noktp = text(row, "noktp");
    pick.nama = text(row, "nama");
    pick.jeniskelamin = text(row, "jeniskelamin");
    pick.alamat = text(row, "alamat");
    pick.telp = text(row, "telp");
    pick.pekerjaan = text(row, "pekerjaan");
    const QVariant limit = row.value(QStringLiteral("maxpiutang"));
    pick.maxpiutang = limit.isNull() ? Decimal() : limit.value<Decimal>();
    return pick;
}

QLineEdit* lineEdit(const char* name, int maxLength) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

TfrmDataPelanggan::TfrmDataPelanggan(QWidget* parent) : TfrmDataDtl(parent) {
    setObjectName(QStringLiteral("frmDataPelanggan"));
    SetTitle(QStringLiteral("Data Pelanggan"), MenuActionIcon(QStringLiteral("_Pelanggan")));
    SetMenuId(MenuId);
    SetReport(ReportDir() + QStringLiteral("DataPelanggan.fr3"), QStringLiteral("Pelanggan"));
    SetBaseSQL(ListSQL);
    SetColumns({
        {QStringLiteral("idpelanggan"), QStringLiteral("Id")},
        {QStringLiteral("noktp"), QStringLiteral("No KTP")},
        {QStringLiteral("nama"), QStringLiteral("Nama")},
        // Long addresses are cut rather than pushing the later columns out of sight.
        {QStringLiteral("alamat"), QStringLiteral("Alamat"), 220},
        {QStringLiteral("telp"), QStringLiteral("Telp")},
        {QStringLiteral("jeniskelamin"), QStringLiteral("Jenis Kelamin")},
        {QStringLiteral("pekerjaan"), QStringLiteral("Pekerjaan")},
    });

    edtNoKTP = lineEdit("edtNoKTP", 30);
    AddDetailEdit(QStringLiteral("Nomor KTP"), edtNoKTP, QStringLiteral("noktp"));
    edtNama = lineEdit("edtNama", 50);
    AddDetailEdit(QStringLiteral("Nama"), edtNama, QStringLiteral("nama"));
    memAlamat = new QPlainTextEdit;
    memAlamat->setObjectName(QStringLiteral("memAlamat"));
    memAlamat->setTabChangesFocus(true);
    memAlamat->setFixedHeight(memAlamat->fontMetrics().lineSpacing() * 3 + 12);
    AddDetailEdit(QStringLiteral("Alamat"), memAlamat, QStringLiteral("alamat"));
    edtTelp = lineEdit("edtTelp", 20);
    AddDetailEdit(QStringLiteral("Telp"), edtTelp, QStringLiteral("telp"));
    cmbJenisKelamin = new QComboBox;
    cmbJenisKelamin->setObjectName(QStringLiteral("cmbJenisKelamin"));
    cmbJenisKelamin->addItems({QStringLiteral("Laki-laki"), QStringLiteral("Perempuan")});
    AddDetailEdit(QStringLiteral("Jenis Kelamin"), cmbJenisKelamin, QStringLiteral("jeniskelamin"));
    edtPekerjaan = lineEdit("edtPekerjaan", 50);
    AddDetailEdit(QStringLiteral("Pekerjaan"), edtPekerjaan, QStringLiteral("pekerjaan"));
    cmbHarga = new QComboBox;
    cmbHarga->setObjectName(QStringLiteral("cmbHarga"));
    for (int tier = 1; tier <= PriceTiers; ++tier)
        cmbHarga->addItem(QString::number(tier), tier);
    cmbHarga->setMaxVisibleItems(PriceTiers);
    AddDetailEdit(QStringLiteral("Harga Jual   #"), cmbHarga, QStringLiteral("idharga"));
    edtMaxPiutang = lineEdit("edtMaxPiutang", 24);
    edtMaxPiutang->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtMaxPiutang->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edtMaxPiutang));
    AddDetailEdit(QStringLiteral("Max Piutang"), edtMaxPiutang, QStringLiteral("maxpiutang"));

    AssignOnDelete([this] { deletePelanggan(); });
}

void TfrmDataPelanggan::InsertExecute() {
    CheckCommandRight(haTambah);
    TfrmDataDtl::InsertExecute();
    // The table's defaults, shown from the start: the first price tier and no credit limit.
    qryDaftar->fieldByName(QStringLiteral("idharga")).setValue(1);
    qryDaftar->fieldByName(QStringLiteral("maxpiutang")).setValue(QVariant::fromValue(Decimal()));
    links()->refresh();
}

void TfrmDataPelanggan::EditExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haUbah);
    TfrmDataDtl::EditExecute();
}

void TfrmDataPelanggan::DeleteExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haHapus);
    TfrmDataDtl::DeleteExecute();
}

void TfrmDataPelanggan::CetakExecute() {
    CheckCommandRight(haCetak);
    TfrmDataDtl::CetakExecute();
}

void TfrmDataPelanggan::BeforePost() {
    RequireInput(edtNoKTP, QStringLiteral("Nomor KTP"));
    RequireInput(edtNama, QStringLiteral("Nama Pelanggan"));
    // An emptied limit means no limit, which the sales read as 0; a missing tier is the first.
    TKvField limit = qryDaftar->fieldByName(QStringLiteral("maxpiutang"));
    if (limit.isNull())
        limit.setValue(QVariant::fromValue(Decimal()));
    TKvField tier = qryDaftar->fieldByName(QStringLiteral("idharga"));
    if (tier.isNull())
        tier.setValue(1);
}

void TfrmDataPelanggan::deletePelanggan() {
    // Every point-of-sale sale is made out to the walk-in customer.
    if (qryDaftar->fieldByName(QStringLiteral("idpelanggan")).asInteger() == WalkInId)
        ShowWarning(QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses"), true);
    qryDaftar->deleteRecord();
}

void ShowDataPelanggan() {
    ShowDataForm(TfrmDataPelanggan::MenuId, "TfrmDataPelanggan", [] { return new TfrmDataPelanggan; });
}

TPelangganPick PickPelanggan(const QString& keyword) {
    return fromRow(ExecPick(new TfrmDataPelanggan, keyword, PickFields));
}

TPelangganPick LookupPelanggan(const QVariant& idpelanggan) {
    bool isNumber = false;
    const qint64 id = idpelanggan.toLongLong(&isNumber);
    if (idpelanggan.isNull() || !isNumber)
        return {};
    auto q = OpenReadOnlyQuery(ListSQL + QStringLiteral(" where idpelanggan = %1").arg(id));
    if (!q || q->isEmpty())
        return {};
    QVariantMap row;
    for (const QString& field : PickFields)
        row.insert(field, q->fieldByName(field).value());
    return fromRow(row);
}
