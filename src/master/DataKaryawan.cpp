#include "DataKaryawan.h"

#include "DataJabatan.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvFieldLinks.h"
#include "KvFunctions.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// The position's name comes along for the list and the pickers; only `karyawan` is written.
const QString ListSQL =
    QStringLiteral("select k.*, j.nama jabatan from karyawan k left join jabatan j on j.id=k.idjabatan");

const QStringList PickFields = {
    QStringLiteral("idkaryawan"), QStringLiteral("nik"),     QStringLiteral("noktp"),
    QStringLiteral("nama"),       QStringLiteral("alamat"),  QStringLiteral("tptlahir"),
    QStringLiteral("idjabatan"),  QStringLiteral("jabatan"),
};

QString text(const QVariantMap& row, const char* field) {
    const QVariant v = row.value(QString::fromLatin1(field));
    return v.isNull() ? QString() : v.toString();
}

TKaryawanPick fromRow(const QVariantMap& row) {
    TKaryawanPick pick;
    if (row.isEmpty())
        return pick;
    pick.idkaryawan = row.value(QStringLiteral("idkaryawan"));
    pick.nik = text(row, "nik");
    pick.noktp = text(row, "noktp");
    pick.nama = text(row, "nama");
    pick.alamat = text(row, "alamat");
    pick.tptlahir = text(row, "tptlahir");
    pick.idjabatan = row.value(QStringLiteral("idjabatan"));
    pick.jabatan = text(row, "jabatan");
    return pick;
}

QLineEdit* lineEdit(const char* name, int maxLength) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

QComboBox* choice(const char* name, const QStringList& items) {
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    c->setCurrentIndex(-1);
    return c;
}

} // namespace

TfrmDataKaryawan::TfrmDataKaryawan(QWidget* parent) : TfrmDataDtl(parent) {
    setObjectName(QStringLiteral("frmDataKaryawan"));
    SetTitle(QStringLiteral("Data Karyawan"), MenuActionIcon(QStringLiteral("_Karyawan")));
    SetMenuId(MenuId);
    SetReport(ReportDir() + QStringLiteral("DataKaryawan.fr3"), QStringLiteral("Karyawan"));
    SetBaseSQL(ListSQL);
    SetColumns(
        {{QStringLiteral("nik"), QStringLiteral("NIK")}, {QStringLiteral("nama"), QStringLiteral("Nama")}});

    edtNIK = lineEdit("edtNIK", 20);
    AddDetailEdit(QStringLiteral("NIK"), edtNIK, QStringLiteral("nik"));
    edtNama = lineEdit("edtNama", 40);
    AddDetailEdit(QStringLiteral("Nama"), edtNama, QStringLiteral("nama"));
    memAlamat = new QPlainTextEdit;
    memAlamat->setObjectName(QStringLiteral("memAlamat"));
    memAlamat->setTabChangesFocus(true);
    memAlamat->setFixedHeight(memAlamat->fontMetrics().lineSpacing() * 3 + 12);
    AddDetailEdit(QStringLiteral("Alamat"), memAlamat, QStringLiteral("alamat"));
    edtTptLahir = lineEdit("edtTptLahir", 30);
    AddDetailEdit(QStringLiteral("Tempat Lahir"), edtTptLahir, QStringLiteral("tptlahir"));
    dtpTglLahir = new QDateEdit;
    dtpTglLahir->setObjectName(QStringLiteral("dtpTglLahir"));
    dtpTglLahir->setDisplayFormat(QStringLiteral("dd MMMM yyyy"));
    dtpTglLahir->setCalendarPopup(true);
    AddDetailEdit(QStringLiteral("Tgl Lahir"), dtpTglLahir, QStringLiteral("tgllahir"));
    cmbJnsKelamin = choice("cmbJnsKelamin", {QStringLiteral("Laki-laki"), QStringLiteral("Perempuan")});
    AddDetailEdit(QStringLiteral("Jenis Kelamin"), cmbJnsKelamin, QStringLiteral("jnskelamin"));
    cmbGolDarah = choice(
        "cmbGolDarah", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("AB"), QStringLiteral("O")});
    AddDetailEdit(QStringLiteral("Gol Darah"), cmbGolDarah, QStringLiteral("goldarah"));
    edtNoTelp = lineEdit("edtNoTelp", 20);
    AddDetailEdit(QStringLiteral("No Telpon"), edtNoTelp, QStringLiteral("notelp"));
    edtNoKTP = lineEdit("edtNoKTP", 30);
    AddDetailEdit(QStringLiteral("No KTP"), edtNoKTP, QStringLiteral("noktp"));

    auto* pnlJabatan = new QWidget;
    pnlJabatan->setObjectName(QStringLiteral("pnlJabatan"));
    auto* jabatan = new QHBoxLayout(pnlJabatan);
    jabatan->setContentsMargins(0, 0, 0, 0);
    jabatan->setSpacing(2);
    // Only the picker sets the position, so the edit never takes the focus; its text stays as
    // readable as that of the other edits.
    edtJabatan = lineEdit("edtJabatan", 50);
    edtJabatan->setEnabled(false);
    QPalette readable = edtJabatan->palette();
    readable.setColor(QPalette::Disabled, QPalette::Text, readable.color(QPalette::Active, QPalette::Text));
    edtJabatan->setPalette(readable);
    btnJabatan = new QToolButton;
    btnJabatan->setObjectName(QStringLiteral("btnJabatan"));
    btnJabatan->setText(QStringLiteral("..."));
    btnJabatan->setToolTip(QStringLiteral("Cari Jabatan"));
    jabatan->addWidget(edtJabatan, 1);
    jabatan->addWidget(btnJabatan);
    AddDetailEdit(QStringLiteral("Jabatan"), pnlJabatan, QString());
    links()->bind(edtJabatan, QStringLiteral("jabatan"));
    connect(btnJabatan, &QToolButton::clicked, this, [this] { RunCommand([this] { CariJabatan(); }); });
}

void TfrmDataKaryawan::InsertExecute() {
    CheckCommandRight(haTambah);
    TfrmDataDtl::InsertExecute();
}

void TfrmDataKaryawan::EditExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haUbah);
    TfrmDataDtl::EditExecute();
}

void TfrmDataKaryawan::DeleteExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haHapus);
    TfrmDataDtl::DeleteExecute();
}

void TfrmDataKaryawan::CetakExecute() {
    CheckCommandRight(haCetak);
    TfrmDataDtl::CetakExecute();
}

void TfrmDataKaryawan::CariJabatan() {
    if (!editing())
        return;
    const TJabatanPick pick = PickJabatan(edtJabatan->text());
    if (pick.isNull())
        return;
    SetEditKey(edtJabatan, pick.id, pick.nama, QStringLiteral("idjabatan"));
}

void TfrmDataKaryawan::BeforePost() {
    RequireInput(edtNIK, QStringLiteral("Kode karyawan"));
    RequireInput(edtNama, QStringLiteral("Nama karyawan"));
    // The identity card number is unique; employees without one keep it null, which the key
    // allows any number of times, where empty texts would collide.
    if (edtNoKTP->text().trimmed().isEmpty())
        qryDaftar->fieldByName(QStringLiteral("noktp")).clear();
}

void ShowDataKaryawan() {
    ShowDataForm(TfrmDataKaryawan::MenuId, "TfrmDataKaryawan", [] { return new TfrmDataKaryawan; });
}

TKaryawanPick PickKaryawan(const QString& keyword) {
    return fromRow(ExecPick(new TfrmDataKaryawan, keyword, PickFields));
}

TKaryawanPick LookupKaryawan(const QVariant& idkaryawan) {
    bool isNumber = false;
    const qint64 id = idkaryawan.toLongLong(&isNumber);
    if (idkaryawan.isNull() || !isNumber)
        return {};
    auto q = OpenReadOnlyQuery(ListSQL + QStringLiteral(" where k.idkaryawan = %1").arg(id));
    if (!q || q->isEmpty())
        return {};
    QVariantMap row;
    for (const QString& field : PickFields)
        row.insert(field, q->fieldByName(field).value());
    return fromRow(row);
}
