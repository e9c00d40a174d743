/*
 * Shows the stock card as a read-only list of a period's stock movements, with the quantities in
 * and out totalled in the footer and a printed card report. The list and the print each take their
 * statement from the SQL builders, given the period and the category panel's filter. A button
 * click or a change on the panel re-runs the filter. Print and design both fill qryCetak, then
 * bind it to the report. ShowKartuStok opens at most one such screen and reuses it if it is
 * already open.
 */
#include "KartuStok.h"

#include "Decimal.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvIcons.h"
#include "KvMessages.h"
#include "KvReports.h"
#include "KvRollOut.h"
#include "StockCategoryPanel.h"
#include "TypeUnit.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString ReportTemplate = QStringLiteral("KartuStok.fr3");
const QString ReportAlias = QStringLiteral("KartuStok");

// Adds up one column over every fetched row and skips null cells. A column that is missing gives
// the default-constructed Decimal. Cells that are not Decimal are parsed from their text, so rows
// of "2.5", null and Decimal 3 sum to 5.5.
Decimal columnSum(TKvDataset* ds, const QString& field) {
    Decimal sum;
    const int i = ds->fieldIndex(field);
    if (i < 0)
        return sum;
    for (int row = 0; row < ds->recordCount(); ++row) {
        const QVariant v = ds->value(row, i);
        if (v.isNull() || !v.isValid())
            continue;
        sum += v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>()
                                                              : Decimal::fromString(v.toString());
    }
    return sum;
}

} // namespace

TfrmKartuStok::TfrmKartuStok(QWidget* parent) : TfrmDataDtlOpt(parent) {
    setObjectName(QStringLiteral("frmKartuStok"));
    SetTitle(QStringLiteral("Kartu Stok"), MenuActionIcon(QStringLiteral("_KartuStok")));
    SetMenuId(MenuId);

    qryCetak = new TKvDataset(TKvDB::instance(), this);
    qryCetak->setObjectName(QStringLiteral("qryCetak"));
    qryCetak->setReadOnly(true);

    SetReport(ReportDir() + ReportTemplate, ReportAlias);
    // The whole statement comes from ListSQL: the filter reaches into its joins.
    SetBaseSQL(QString());
    qryDaftar->setReadOnly(true);
    SetColumns({{QStringLiteral("kode"), QStringLiteral("KodeBarang")},
                {QStringLiteral("nama"), QStringLiteral("Nama Barang")},
                {QStringLiteral("asalgudang"), QStringLiteral("Gudang")},
                {QStringLiteral("tanggalks"), QStringLiteral("Tanggal")},
                {QStringLiteral("namajenistransaksi"), QStringLiteral("JenisTransaksi")},
                {QStringLiteral("kodetransaksi"), QStringLiteral("Kode Transaksi")},
                {QStringLiteral("stok_in"), QStringLiteral("Stok In")},
                {QStringLiteral("stok_out"), QStringLiteral("Stok Out")}});
    dbgDaftar->verticalHeader()->show();

    // Nothing here is a document: no commands, no lines under the list.
    for (QAction* a : {_Insert, _Edit, _Delete, _Posting, _Reprint, _LayoutNota})
        a->setVisible(false);
    if (auto* split = findChild<QSplitter*>(QStringLiteral("splDetail")))
        if (split->count() > 1)
            split->widget(1)->hide();

    pnlSortir = new TKvRollOut(QStringLiteral("Sortir >>"), 250, this);
    pnlSortir->setObjectName(QStringLiteral("pnlSortir"));
    bodyLayout()->addWidget(pnlSortir);
    pnlKategori = new TStockCategoryPanel(true, pnlSortir->content());
    pnlSortir->contentLayout()->addWidget(pnlKategori);
    btnFilterKategori = new QPushButton(QStringLiteral("Filter Berdasarkan Kategori"), pnlSortir->content());
    btnFilterKategori->setObjectName(QStringLiteral("btnFilterKategori"));
    pnlSortir->contentLayout()->addSpacing(6);
    pnlSortir->contentLayout()->addWidget(btnFilterKategori);
    pnlSortir->contentLayout()->addStretch();
    // The button goes through RunCommand, so its errors are handled like any other command. The
    // panel's valueChanged calls FilterExecute directly, so every change on the panel re-reads the
    // list.
    connect(btnFilterKategori, &QPushButton::clicked, this,
            [this] { RunCommand([this] { FilterExecute(); }); });
    connect(pnlKategori, &TStockCategoryPanel::valueChanged, this, [this] { FilterExecute(); });
    // Run once here so the document actions start disabled before the first read.
    UpdateActions();
}

TfrmKartuStok::~TfrmKartuStok() = default;

TStockFilter TfrmKartuStok::categoryFilter() const {
    return pnlKategori ? pnlKategori->filter() : TStockFilter();
}

QString TfrmKartuStok::ListSQL(const TKvPeriod& p) const {
    return KartuStokListSQL(p.from, p.to, categoryFilter());
}

void TfrmKartuStok::AfterOpen() {
    qryDaftar->setDisplayFormat(QStringLiteral("tanggalks"), QStringLiteral("dd mmmm yyyy"));
    for (const char* qty : {"stok_in", "stok_out"})
        qryDaftar->setDisplayFormat(QString::fromLatin1(qty), QStringLiteral(",0.##"));
}

// With no open query the footer is cleared instead of showing zero counts. Otherwise, for 3 rows,
// the text begins "3    DATA    TOTAL", followed by the two formatted sums.
void TfrmKartuStok::GetTotal() {
    if (!qryDaftar->active()) {
        ftrDaftar->clear();
        return;
    }
    ftrDaftar->setText(
        QStringLiteral("%1    DATA    TOTAL    Stok In: %2    Stok Out: %3")
            .arg(qryDaftar->recordCount())
            .arg(FormatFloat(QStringLiteral(",0.##"), columnSum(qryDaftar, QStringLiteral("stok_in"))),
                 FormatFloat(QStringLiteral(",0.##"), columnSum(qryDaftar, QStringLiteral("stok_out")))));
}

void TfrmKartuStok::UpdateActions() {
    // The base class settles the shared actions first. The five document actions are then forced
    // off, in case the base enabled any of them.
    TfrmDataDtlOpt::UpdateActions();
    for (QAction* a : {_Insert, _Edit, _Delete, _Posting, _Reprint})
        if (a)
            a->setEnabled(false);
}

void TfrmKartuStok::runReport(bool design) {
    // Designing the layout skips both the rights check and the empty-data warning, so a template
    // can be edited with no rows.
    if (!report())
        return;
    if (!design)
        CheckCommandRight(haCetak);
    const TKvPeriod p = period();
    // The print query is closed and given new SQL on each run, so the report always reflects the
    // current period and filter.
    qryCetak->close();
    qryCetak->setSQL(KartuStokPrintSQL(p.from, p.to, categoryFilter()));
    qryCetak->open();
    for (const char* qty : {"saldoawal", "masuk", "keluar", "saldoakhir"})
        qryCetak->setDisplayFormat(QString::fromLatin1(qty), QStringLiteral(",0.##"));
    if (qryCetak->isEmpty() && !design)
        ShowWarning(QStringLiteral("Data tidak ditemukan"), true);
    // Any open preview is closed before the report's file, alias and dataset are reassigned.
    if (previewShowing())
        ClosePreview();
    report()->FileName = ReportDir() + ReportTemplate;
    report()->Alias = ReportAlias;
    report()->Dataset = qryCetak;
    if (design)
        DesignReport();
    else
        PreviewReport();
}

void TfrmKartuStok::CetakExecute() {
    runReport(false);
}

void TfrmKartuStok::LayoutExecute() {
    runReport(true);
}

void ShowKartuStok() {
    // Rights are checked against menu 19's status right before any form is looked up or built.
    if (!HasRight(TfrmKartuStok::MenuId, haStatus))
        ShowError(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    if (QWidget* open =
            FindForm(QString::fromLatin1(TfrmKartuStok::staticMetaObject.className()), qApp, true)) {
        BringFormToFront(open);
        return;
    }
    // The unique_ptr deletes the form if any setup step throws. It is released only when the form
    // is handed to ShowChildForm.
    std::unique_ptr<TfrmKartuStok> form(new TfrmKartuStok);
    form->pnlOption->show();
    form->pnlSortir->show();
    // The first read runs while the sort panel is still expanded. The panel is folded afterwards.
    form->FilterExecute();
    form->pnlSortir->setCollapsed(true);
    form->ApplyWindowState(Qt::WindowMaximized);
    TfrmKartuStok* shown = form.release();
    ShowChildForm(shown);
    BringFormToFront(shown);
}
