#include "DataJabatan.h"

#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvFunctions.h"
#include "KvMessages.h"

#include <QLineEdit>

TfrmDataJabatan::TfrmDataJabatan(QWidget* parent) : TfrmDataDtl(parent) {
    setObjectName(QStringLiteral("frmDataJabatan"));
    SetTitle(QStringLiteral("Data Jabatan"), MenuActionIcon(QStringLiteral("_Jabatan")));
    SetMenuId(MenuId);
    SetReport(ReportDir() + QStringLiteral("DataJabatan.fr3"), QStringLiteral("Jabatan"));
    SetBaseSQL(QStringLiteral("select * from jabatan"));
    SetColumns({{QStringLiteral("nama"), QStringLiteral("Nama Jabatan")}});

    edtNama = new QLineEdit;
    edtNama->setObjectName(QStringLiteral("edtNama"));
    edtNama->setMaxLength(50);
    AddDetailEdit(QStringLiteral("Nama Jabatan"), edtNama, QStringLiteral("nama"));

    AssignOnDelete([this] { deleteJabatan(); });
}

void TfrmDataJabatan::InsertExecute() {
    CheckCommandRight(haTambah);
    TfrmDataDtl::InsertExecute();
}

void TfrmDataJabatan::EditExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haUbah);
    TfrmDataDtl::EditExecute();
}

void TfrmDataJabatan::DeleteExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haHapus);
    TfrmDataDtl::DeleteExecute();
}

void TfrmDataJabatan::CetakExecute() {
    CheckCommandRight(haCetak);
    TfrmDataDtl::CetakExecute();
}

void TfrmDataJabatan::BeforePost() {
    RequireInput(edtNama, QStringLiteral("Nama Jabatan"));
}

void TfrmDataJabatan::deleteJabatan() {
    // The database does not guard employees' positions; a position still held would leave
    // those employees pointing at nothing.
    const QVariant id = qryDaftar->fieldByName(QStringLiteral("id")).value();
    auto used = OpenReadOnlyQuery(
        QStringLiteral("select count(*) from karyawan where idjabatan = %1").arg(id.toLongLong()));
    if (used && used->fieldCount() > 0 && !used->isEmpty() && used->value(0, 0).toLongLong() > 0)
        ShowWarning(QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses"), true);
    qryDaftar->deleteRecord();
}

void ShowDataJabatan() {
    ShowDataForm(TfrmDataJabatan::MenuId, "TfrmDataJabatan", [] { return new TfrmDataJabatan; });
}

TJabatanPick PickJabatan(const QString& keyword) {
    const QVariantMap row =
        ExecPick(new TfrmDataJabatan, keyword, {QStringLiteral("id"), QStringLiteral("nama")});
    TJabatanPick pick;
    if (row.isEmpty())
        return pick;
    pick.id = row.value(QStringLiteral("id"));
    pick.nama = row.value(QStringLiteral("nama")).toString();
    return pick;
}
