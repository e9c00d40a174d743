#include "DataSupplier.h"

#include "KvComponents.h"
#include "KvFunctions.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

namespace {

const QStringList PickFields = {
    QStringLiteral("idsupplier"), QStringLiteral("nama"), QStringLiteral("penanggungjawab"),
    QStringLiteral("alamat"),     QStringLiteral("telp"), QStringLiteral("fax"),
    QStringLiteral("maxhutang"),
};

QString text(const QVariantMap& row, const char* field) {
    const QVariant v = row.value(QString::fromLatin1(field));
    return v.isNull() ? QString() : v.toString();
}

QLineEdit* lineEdit(const char* name, int maxLength) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

} // namespace

TfrmDataSupplier::TfrmDataSupplier(QWidget* parent) : TfrmDataDtl(parent) {
    setObjectName(QStringLiteral("frmDataSupplier"));
    SetTitle(QStringLiteral("Data Supplier"), MenuActionIcon(QStringLiteral("_Supplier")));
    SetMenuId(MenuId);
    SetReport(ReportDir() + QStringLiteral("DataSupplier.fr3"), QStringLiteral("Supplier"));
    SetBaseSQL(QStringLiteral("select * from supplier"));
    SetColumns({
        {QStringLiteral("idsupplier"), QStringLiteral("ID")},
        {QStringLiteral("nama"), QStringLiteral("Nama")},
        {QStringLiteral("penanggungjawab"), QStringLiteral("Penanggung Jawab")},
        {QStringLiteral("telp"), QStringLiteral("Telp")},
        {QStringLiteral("alamat"), QStringLiteral("Alamat")},
        {QStringLiteral("fax"), QStringLiteral("Fax")},
    });

    edtNama = lineEdit("edtNama", 50);
    AddDetailEdit(QStringLiteral("Nama Supplier"), edtNama, QStringLiteral("nama"));
    edtPenanggungJawab = lineEdit("edtPenanggungJawab", 30);
    AddDetailEdit(QStringLiteral("Penanggung Jawab"), edtPenanggungJawab, QStringLiteral("penanggungjawab"));
    memAlamat = new QPlainTextEdit;
    memAlamat->setObjectName(QStringLiteral("memAlamat"));
    memAlamat->setTabChangesFocus(true);
    memAlamat->setFixedHeight(memAlamat->fontMetrics().lineSpacing() * 3 + 12);
    AddDetailEdit(QStringLiteral("Alamat"), memAlamat, QStringLiteral("alamat"));
    edtTelp = lineEdit("edtTelp", 20);
    AddDetailEdit(QStringLiteral("Telp"), edtTelp, QStringLiteral("telp"));
    edtMaxHutang = lineEdit("edtMaxHutang", 24);
    edtMaxHutang->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtMaxHutang->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edtMaxHutang));
    AddDetailEdit(QStringLiteral("Max Hutang"), edtMaxHutang, QStringLiteral("maxhutang"));
    edtFax = lineEdit("edtFax", 20);
    AddDetailEdit(QStringLiteral("Fax"), edtFax, QStringLiteral("fax"));
    edtHPPenanggungJawab = lineEdit("edtHPPenanggungJawab", 20);
    AddDetailEdit(QStringLiteral("HP Penanggung Jawab"), edtHPPenanggungJawab,
                  QStringLiteral("hppenanggungjawab"));
}

void TfrmDataSupplier::InsertExecute() {
    CheckCommandRight(haTambah);
    TfrmDataDtl::InsertExecute();
}

void TfrmDataSupplier::EditExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haUbah);
    TfrmDataDtl::EditExecute();
}

void TfrmDataSupplier::DeleteExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haHapus);
    TfrmDataDtl::DeleteExecute();
}

void TfrmDataSupplier::CetakExecute() {
    CheckCommandRight(haCetak);
    TfrmDataDtl::CetakExecute();
}

void TfrmDataSupplier::BeforePost() {
    RequireInput(edtNama, QStringLiteral("Nama Supplier"));
    RequireInput(edtPenanggungJawab, QStringLiteral("Nama Penanggung Jawab"));
    RequireInput(memAlamat, QStringLiteral("Alamat"));
    RequireInput(edtHPPenanggungJawab, QStringLiteral("HP Penanggung Jawab"));
    RequireInput(edtTelp, QStringLiteral("Telp Supplier"));
}

void ShowDataSupplier() {
    ShowDataForm(TfrmDataSupplier::MenuId, "TfrmDataSupplier", [] { return new TfrmDataSupplier; });
}

TSupplierPick PickSupplier(const QString& keyword) {
    const QVariantMap row = ExecPick(new TfrmDataSupplier, keyword, PickFields);
    TSupplierPick pick;
    if (row.isEmpty())
        return pick;
    pick.idsupplier = row.value(QStringLiteral("idsupplier"));
    pick.nama = text(row, "nama");
    pick.penanggungjawab = text(row, "penanggungjawab");
    pick.alamat = text(row, "alamat");
    pick.telp = text(row, "telp");
    pick.fax = text(row, "fax");
    const QVariant limit = row.value(QStringLiteral("maxhutang"));
    pick.maxhutang = limit.isNull() ? Decimal() : limit.value<Decimal>();
    return pick;
}
