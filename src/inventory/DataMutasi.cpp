/*
 * Manages stock transfers: it lists the period's documents, with the lines of the selected one and
 * their totals. New or stored transfers open in the entry screen through ShowEntry, and its save
 * call-back refreshes the list. Editing and deleting are refused for posted documents. Posting,
 * deleting and refreshing run in the base register, which the constructor configures with the
 * table, key, posting procedure and detail query. The period's list report runs over its own
 * dataset, qryCetak, which is rebuilt on each print or design.
 */
#include "DataMutasi.h"

#include "InventoryRegisterSQL.h"
#include "InventorySQL.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvIcons.h"
#include "KvMessages.h"
#include "KvReports.h"
#include "KvRollOut.h"
#include "MutasiBarang.h"
#include "MutasiDocument.h"
#include "TypeUnit.h"

#include <QAction>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace {

const QString ListReportTemplate = QStringLiteral("DataMutasiStok.fr3");

// Sums one column over every loaded row. Null or invalid values are skipped, Decimal values are
// added as they are, and others are parsed from their text: 2.5, null and 3 give 5.5. A missing
// column returns the default-constructed Decimal.
Decimal columnSum(TKvDataset* ds, const QString& field) {
    Decimal sum;
    const int i = ds->fieldIndex(field);
    if (i < 0)
        return sum;
    for (int row = 0; row < ds->recordCount(); ++row) {
        const QVariant v = ds->value(row, i);
        if (!v.isNull() && v.isValid())
            sum += v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>()
                                                                  : Decimal::fromString(v.toString());
    }
    return sum;
}

} // namespace

TfrmDataMutasiBarang::TfrmDataMutasiBarang(QWidget* parent) : TfrmDataDtlOpt(parent) {
    setObjectName(QStringLiteral("frmDataMutasiBarang"));
    SetTitle(QStringLiteral("Data Mutasi Barang"), MenuActionIcon(QStringLiteral("_MutasiStok")));
    SetMenuId(MenuId);

    // The list report gets a separate read-only dataset, so printing never reopens or moves the
    // register's list.
    qryCetak = new TKvDataset(TKvDB::instance(), this);
    qryCetak->setObjectName(QStringLiteral("qryCetak"));
    qryCetak->setReadOnly(true);

    SetReport(ReportDir() + ListReportTemplate, QStringLiteral("MutasiStok"));
    SetBaseSQL(MutasiListBaseSQL());
    qryDaftar->setUpdateTable(QStringLiteral("mutasistok"));
    qryDaftar->setKeyFields({QStringLiteral("nomutasistok")});
    SetColumns({{QStringLiteral("nomutasistok"), QStringLiteral("No. Mutasi Stok")},
                {QStringLiteral("tanggal"), QStringLiteral("Tanggal")},
                {QStringLiteral("gudangasal"), QStringLiteral("Gudang | Asal")},
                {QStringLiteral("gudangtujuan"), QStringLiteral("Gudang | Tujuan")},
                {QStringLiteral("namakaryawan"), QStringLiteral("Nama Karyawan")},
                {QStringLiteral("memo"), QStringLiteral("Memo")},
                {QStringLiteral("posting"), QStringLiteral("Posting")}});
    DrawCheckCell({QStringLiteral("posting")}, {1}, dbgDaftar);

    SetDetail(MutasiDetailBaseSQL(), QStringLiteral("d.nomutasistok"), QStringLiteral("nomutasistok"),
              QStringLiteral("b.kode"));
    SetDetailColumns({{QStringLiteral("kode"), QStringLiteral("Kode Barang")},
                      {QStringLiteral("namabarang"), QStringLiteral("Nama Barang")},
                      {QStringLiteral("qty"), QStringLiteral("Qty")},
                      {QStringLiteral("satuan"), QStringLiteral("Satuan")}});

    // Tells the base register the documents' table, key and posting flag, the procedure that
    // posting runs, and the list's date column and newest-first order.
    TKvRegister r;
    r.document.table = QStringLiteral("mutasistok");
    r.document.keyField = QStringLiteral("nomutasistok");
    r.document.postingField = QStringLiteral("posting");
    r.document.cardKinds = {3};
    r.document.postProcedure = QStringLiteral("sp_kartu_stok_mutasi");
    r.dateColumn = QStringLiteral("m.tanggal");
    r.orderBy = QStringLiteral("m.tanggal desc, m.nomutasistok desc");
    SetRegister(r);
    _Reprint->setVisible(true);

    _Insert->setText(QStringLiteral("&MUTASI"));
    _Edit->setText(QStringLiteral("&Ubah"));
    _Delete->setText(QStringLiteral("&Hapus"));
    // A second action, with its own Ctrl+F1 shortcut that works only while focus is inside this
    // screen, that simply triggers _Insert.
    _Mutasi = new QAction(QStringLiteral("&MUTASI"), this);
    _Mutasi->setObjectName(QStringLiteral("_Mutasi"));
    _Mutasi->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    _Mutasi->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(_Mutasi);
    connect(_Mutasi, &QAction::triggered, _Insert, &QAction::trigger);

    UpdateActions();
}

TfrmDataMutasiBarang::~TfrmDataMutasiBarang() = default;

QString TfrmDataMutasiBarang::ListSQL(const TKvPeriod& p) const {
    return MutasiListTail(p.from, p.to);
}

void TfrmDataMutasiBarang::AfterOpen() {
    qryDaftar->setDisplayFormat(QStringLiteral("tanggal"), QStringLiteral("dd mmmm yyyy"));
}

void TfrmDataMutasiBarang::AfterDetailOpen() {
    qryDtl->setDisplayFormat(QStringLiteral("qty"), QStringLiteral(",0.00"));
}

void TfrmDataMutasiBarang::GetTotal() {
    if (!qryDaftar->active()) {
        ftrDaftar->clear();
        return;
    }
    // Shows the row count, e.g. "12 data"; an inactive list leaves the footer empty.
    ftrDaftar->setText(QStringLiteral("%1 data").arg(qryDaftar->recordCount()));
}

void TfrmDataMutasiBarang::GetDetailTotal() {
    if (!qryDtl->active()) {
        ftrDtl->clear();
        return;
    }
    // Line count plus the sum of qty: three lines of 2, 5 and 1.5 sum to 8.5 before the ",0.00"
    // formatting.
    ftrDtl->setText(QStringLiteral("%1 data    Qty: %2")
                        .arg(qryDtl->recordCount())
                        .arg(FormatFloat(QStringLiteral(",0.00"), columnSum(qryDtl, QStringLiteral("qty")))));
}

void TfrmDataMutasiBarang::UpdateActions() {
    TfrmDataDtlOpt::UpdateActions();
    // _Mutasi copies _Insert's enabled state, which the base has just set.
    if (_Mutasi)
        _Mutasi->setEnabled(_Insert->isEnabled());
}

void TfrmDataMutasiBarang::InsertExecute() {
    CheckCommandRight(haTambah);
    TfrmDataDtlOpt::InsertExecute();
    // An empty key opens a new transfer. The call-back refreshes the list after a save and is
    // dropped if this register is gone.
    ShowEntry<TfrmMutasiBarang>(QString(), this, [this] { FilterExecute(); });
}

void TfrmDataMutasiBarang::EditExecute() {
    // Posted transfers cannot be edited. The silent EAbort also covers a closed or empty list.
    if (!qryDaftar->active() || qryDaftar->isEmpty() || currentPosted())
        throw EAbort();
    CheckCommandRight(haUbah);
    TfrmDataDtlOpt::EditExecute();
    // The selected row's key loads the stored transfer into the entry screen.
    ShowEntry<TfrmMutasiBarang>(currentKey(), this, [this] { FilterExecute(); });
}

void TfrmDataMutasiBarang::DeleteExecute() {
    // Deleting is refused for posted transfers, as editing is.
    if (!qryDaftar->active() || qryDaftar->isEmpty() || currentPosted())
        throw EAbort();
    CheckCommandRight(haHapus);
    TfrmDataDtlOpt::DeleteExecute();
}

void TfrmDataMutasiBarang::DeleteStatements() {
    // Supplies the transfer's own delete statements for the selected key, on the list's database.
    TMutasiDocument::DeleteStatements(qryDaftar->database(), currentKey());
}

void TfrmDataMutasiBarang::ReportDeleteError(const std::exception& e) {
    ReportDocumentDeleteError(e);
}

void TfrmDataMutasiBarang::PostingExecute() {
    // Posting needs a selected row and the edit right, whether or not the row is already posted.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    CheckCommandRight(haUbah);
    TfrmDataDtlOpt::PostingExecute();
}

void TfrmDataMutasiBarang::printNote(int mode) {
    PrintCurrentNote(dokMutasi, mode);
}

void TfrmDataMutasiBarang::ReprintExecute() {
    TfrmDataDtlOpt::ReprintExecute();
    printNote(0);
}

void TfrmDataMutasiBarang::LayoutNotaExecute() {
    printNote(2);
}

void TfrmDataMutasiBarang::runReport(bool design) {
    if (!report())
        return;
    if (!design)
        CheckCommandRight(haCetak);
    // Pending list edits are posted before the report query reads the database.
    PostEdits();
    const TKvPeriod p = period();
    qryCetak->close();
    qryCetak->setSQL(MutasiReportSQL(p.from, p.to));
    qryCetak->open();
    SetFieldFormats(qryCetak, {}, {});
    // An empty period ends the run. Only printing says so; designing returns silently.
    if (qryCetak->isEmpty()) {
        if (!design)
            ShowInfo(QStringLiteral("Data tidak ditemukan"));
        return;
    }
    // Any open preview is closed before the report is pointed again at this template, alias and
    // qryCetak.
    if (previewShowing())
        ClosePreview();
    report()->FileName = ReportDir() + ListReportTemplate;
    report()->Alias = QStringLiteral("MutasiStok");
    report()->Dataset = qryCetak;
    if (design)
        DesignReport();
    else
        PreviewReport();
}

void TfrmDataMutasiBarang::CetakExecute() {
    // Printing needs a non-empty list even though the report reads qryCetak; designing has no such
    // check.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    runReport(false);
}

void TfrmDataMutasiBarang::LayoutExecute() {
    runReport(true);
}

void ShowDataMutasiBarang() {
    if (!HasRight(TfrmDataMutasiBarang::MenuId, haStatus))
        ShowError(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    // Only one screen is kept; an open one is brought forward instead.
    if (QWidget* open =
            FindForm(QString::fromLatin1(TfrmDataMutasiBarang::staticMetaObject.className()), qApp, true)) {
        BringFormToFront(open);
        return;
    }
    // The unique_ptr owns the screen until ShowChildForm takes it, so a throwing FilterExecute
    // frees it.
    std::unique_ptr<TfrmDataMutasiBarang> form(new TfrmDataMutasiBarang);
    form->pnlOption->show();
    form->FilterExecute();
    form->ApplyWindowState(Qt::WindowMaximized);
    TfrmDataMutasiBarang* shown = form.release();
    ShowChildForm(shown);
    BringFormToFront(shown);
}
