/*
 * Manages stock adjustment documents: it lists the period's documents with their lines, totals and
 * posting flag, and opens new or stored ones in the entry screen through ShowEntry. Besides the
 * period, a collapsible Sortir panel can narrow both the list and its report. It offers the
 * category panel's selection (idgudang, idmerk, idtipe, kodebarang) and, optionally, one
 * adjustment kind. categoryFilter gathers these, and ListSQL and runReport both pass its result
 * on, so the printed report always matches the list's filter. Posted documents cannot be edited or
 * deleted. Posting and deletion run in the base register configured in the constructor.
 */
#include "DataPenyesuaian.h"

#include "InventorySQL.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvIcons.h"
#include "KvMessages.h"
#include "KvReports.h"
#include "KvRollOut.h"
#include "PenyesuaianDocument.h"
#include "PenyesuaianStok.h"
#include "StockCategoryPanel.h"
#include "TypeUnit.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

namespace {

const QString ListReportTemplate = QStringLiteral("DataPenyesuaianStok.fr3");

// Adds up one column over all loaded rows, skipping null or invalid values and parsing non-Decimal
// values from their text: 1000, null and 250.5 give 1250.5. An unknown column returns the
// default-constructed Decimal.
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

TfrmDataPenyesuaianStok::TfrmDataPenyesuaianStok(QWidget* parent) : TfrmDataDtlOpt(parent) {
    setObjectName(QStringLiteral("frmDataPenyesuaianStok"));
    SetTitle(QStringLiteral("Data Penyesuaian Stok"), MenuActionIcon(QStringLiteral("_PenyesuaianStok")));
    SetMenuId(MenuId);

    // A separate read-only dataset for the list report, so printing leaves the register's list and
    // its position untouched.
    qryCetak = new TKvDataset(TKvDB::instance(), this);
    qryCetak->setObjectName(QStringLiteral("qryCetak"));
    qryCetak->setReadOnly(true);

    SetReport(ReportDir() + ListReportTemplate, QStringLiteral("PenyesuaianStok"));
    SetBaseSQL(PenyesuaianListBaseSQL());
    qryDaftar->setUpdateTable(QStringLiteral("stoktaking"));
    qryDaftar->setKeyFields({QStringLiteral("nostoktaking")});
    SetColumns({{QStringLiteral("nostoktaking"), QStringLiteral("No.Penyesuaian")},
                {QStringLiteral("tanggal"), QStringLiteral("Tanggal")},
                {QStringLiteral("tipe"), QStringLiteral("Tipe")},
                {QStringLiteral("total1"), QStringLiteral("Total")},
                {QStringLiteral("memo"), QStringLiteral("Memo")},
                {QStringLiteral("posting"), QStringLiteral("Posting")}});
    DrawCheckCell({QStringLiteral("posting")}, {1}, dbgDaftar);

    SetDetail(PenyesuaianDetailBaseSQL(), QStringLiteral("d.nostoktaking"), QStringLiteral("nostoktaking"),
              QStringLiteral("d.nourut"));
    SetDetailColumns({{QStringLiteral("kode"), QStringLiteral("Kode Barang")},
                      {QStringLiteral("namabarang"), QStringLiteral("Nama Barang")},
                      {QStringLiteral("asalgudang"), QStringLiteral("Penyimpanan")},
                      {QStringLiteral("qty"), QStringLiteral("Qty Adjust")},
                      {QStringLiteral("satuan"), QStringLiteral("Satuan")},
                      {QStringLiteral("harga"), QStringLiteral("Harga")},
                      {QStringLiteral("memo"), QStringLiteral("Memo")}});

    // Gives the base register the documents' table, key and posting flag, the procedure that
    // posting runs, and the list's date column and newest-first order.
    TKvRegister r;
    r.document.table = QStringLiteral("stoktaking");
    r.document.keyField = QStringLiteral("nostoktaking");
    r.document.postingField = QStringLiteral("posting");
    r.document.cardKinds = {4};
    r.document.postProcedure = QStringLiteral("sp_kartu_stok_taking");
    r.dateColumn = QStringLiteral("s.tanggal");
    r.orderBy = QStringLiteral("s.tanggal desc, s.nostoktaking desc");
    SetRegister(r);
    _Reprint->setVisible(true);

    _Insert->setText(QStringLiteral("PEN&YESUAIAN"));
    _Edit->setText(QStringLiteral("&Ubah"));
    _Delete->setText(QStringLiteral("&Hapus"));
    // An extra action with its own Ctrl+F1 shortcut, active only while focus is inside this
    // screen, that just triggers _Insert.
    _Penyesuaian = new QAction(QStringLiteral("PEN&YESUAIAN"), this);
    _Penyesuaian->setObjectName(QStringLiteral("_Penyesuaian"));
    _Penyesuaian->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1));
    _Penyesuaian->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(_Penyesuaian);
    connect(_Penyesuaian, &QAction::triggered, _Insert, &QAction::trigger);

    // categoryFilter checks these widgets for null, so it yields an empty filter until this has
    // run.
    buildSortir();
    UpdateActions();
}

TfrmDataPenyesuaianStok::~TfrmDataPenyesuaianStok() = default;

void TfrmDataPenyesuaianStok::buildSortir() {
    // Adds the collapsible Sortir panel to the screen's body. Every filter widget below lives in
    // its content.
    pnlSortir = new TKvRollOut(QStringLiteral("Sortir >>"), 250, this);
    pnlSortir->setObjectName(QStringLiteral("pnlSortir"));
    bodyLayout()->addWidget(pnlSortir);
    pnlKategori = new TStockCategoryPanel(false, pnlSortir->content());
    pnlKategori->setObjectName(QStringLiteral("pnlKategori"));
    pnlSortir->contentLayout()->addWidget(pnlKategori);

    chkTipePenyesuaian = new QCheckBox(QStringLiteral("Per Tipe Penyesuaian"), pnlSortir->content());
    chkTipePenyesuaian->setObjectName(QStringLiteral("chkTipePenyesuaian"));
    cbTipePenyesuaian = new QComboBox(pnlSortir->content());
    cbTipePenyesuaian->setObjectName(QStringLiteral("cbTipePenyesuaian"));
    cbTipePenyesuaian->setEnabled(false);
    // Adjustment kinds are read from stoktaking_tipe in id order. Each kind's name is shown, and
    // its id is kept as item data, which categoryFilter passes on.
    const auto kinds =
        OpenOn(TKvDB::instance(), QStringLiteral("select id, tipe from stoktaking_tipe order by id"));
    for (kinds->first(); !kinds->eof(); kinds->next())
        cbTipePenyesuaian->addItem(kinds->field(1).asString(), kinds->field(0).value());
    // No kind is chosen at first, and the combo stays disabled until "Per Tipe Penyesuaian" is
    // ticked.
    cbTipePenyesuaian->setCurrentIndex(-1);
    pnlSortir->contentLayout()->addWidget(chkTipePenyesuaian);
    pnlSortir->contentLayout()->addWidget(cbTipePenyesuaian);

    btnFilterKategori = new QPushButton(QStringLiteral("Filter Berdasarkan Kategori"), pnlSortir->content());
    btnFilterKategori->setObjectName(QStringLiteral("btnFilterKategori"));
    pnlSortir->contentLayout()->addSpacing(6);
    pnlSortir->contentLayout()->addWidget(btnFilterKategori);
    pnlSortir->contentLayout()->addStretch();

    // A picked or cleared value applies at once, as does a chosen kind.
    connect(pnlKategori, &TStockCategoryPanel::valueChanged, this, [this] { FilterExecute(); });
    // Ticking only enables the combo and waits for a choice. Unticking drops the chosen kind, and
    // the list is requeried only when a kind had been chosen, since otherwise the filter has not
    // changed.
    connect(chkTipePenyesuaian, &QCheckBox::toggled, this, [this](bool on) {
        cbTipePenyesuaian->setEnabled(on);
        if (!on) {
            const bool had = cbTipePenyesuaian->currentIndex() >= 0;
            cbTipePenyesuaian->setCurrentIndex(-1);
            if (had)
                RunCommand([this] { FilterExecute(); });
        }
    });
    // activated fires only on a user's choice, not on the setCurrentIndex(-1) above, so clearing
    // the kind does not requery a second time.
    connect(cbTipePenyesuaian, &QComboBox::activated, this,
            [this] { RunCommand([this] { FilterExecute(); }); });
    // The button requeries with whatever the category panel and kind currently hold.
    connect(btnFilterKategori, &QPushButton::clicked, this,
            [this] { RunCommand([this] { FilterExecute(); }); });
}

TPenyesuaianFilter TfrmDataPenyesuaianStok::categoryFilter() const {
    TPenyesuaianFilter f;
    // Copies the category panel's selection field by field; other fields keep their defaults.
    if (pnlKategori) {
        const TStockFilter s = pnlKategori->filter();
        f.idgudang = s.idgudang;
        f.idmerk = s.idmerk;
        f.idtipe = s.idtipe;
        f.kodebarang = s.kodebarang;
    }
    // The kind counts only while the box is ticked and an entry is chosen. Ticked with nothing
    // chosen yet gives no kind filter.
    if (chkTipePenyesuaian && chkTipePenyesuaian->isChecked() && cbTipePenyesuaian->currentIndex() >= 0)
        f.idtipePenyesuaian = cbTipePenyesuaian->currentData();
    return f;
}

QString TfrmDataPenyesuaianStok::ListSQL(const TKvPeriod& p) const {
    // Uses the same filter as the report, so the printout matches what the list shows.
    return PenyesuaianListTail(p.from, p.to, categoryFilter());
}

void TfrmDataPenyesuaianStok::AfterOpen() {
    qryDaftar->setDisplayFormat(QStringLiteral("tanggal"), QStringLiteral("dd mmmm yyyy"));
    qryDaftar->setDisplayFormat(QStringLiteral("total1"), QStringLiteral(",0."));
}

void TfrmDataPenyesuaianStok::AfterDetailOpen() {
    qryDtl->setDisplayFormat(QStringLiteral("qty"), QStringLiteral(",0.00"));
    qryDtl->setDisplayFormat(QStringLiteral("harga"), QStringLiteral(",0.00"));
}

void TfrmDataPenyesuaianStok::GetTotal() {
    if (!qryDaftar->active()) {
        ftrDaftar->clear();
        return;
    }
    // Row count and the sum of total1: totals of 1000 and 250 give 1250 before the ",0."
    // formatting.
    ftrDaftar->setText(
        QStringLiteral("%1 data    Total: %2")
            .arg(qryDaftar->recordCount())
            .arg(FormatFloat(QStringLiteral(",0."), columnSum(qryDaftar, QStringLiteral("total1")))));
}

void TfrmDataPenyesuaianStok::GetDetailTotal() {
    if (!qryDtl->active()) {
        ftrDtl->clear();
        return;
    }
    // Line count with the separate sums of qty and harga over all loaded lines.
    ftrDtl->setText(
        QStringLiteral("%1 data    Qty Adjust: %2    Harga: %3")
            .arg(qryDtl->recordCount())
            .arg(FormatFloat(QStringLiteral(",0.00"), columnSum(qryDtl, QStringLiteral("qty"))),
                 FormatFloat(QStringLiteral(",0.00"), columnSum(qryDtl, QStringLiteral("harga")))));
}

void TfrmDataPenyesuaianStok::UpdateActions() {
    TfrmDataDtlOpt::UpdateActions();
    // _Penyesuaian copies _Insert's enabled state, which the base has just set.
    if (_Penyesuaian)
        _Penyesuaian->setEnabled(_Insert->isEnabled());
}

void TfrmDataPenyesuaianStok::InsertExecute() {
    CheckCommandRight(haTambah);
    TfrmDataDtlOpt::InsertExecute();
    // An empty key opens a new adjustment. The call-back, dropped once this register is gone,
    // refreshes the list after a save.
    ShowEntry<TfrmPenyesuaianStok>(QString(), this, [this] { FilterExecute(); });
}

void TfrmDataPenyesuaianStok::EditExecute() {
    // Posted adjustments cannot be edited. The silent EAbort also covers a closed or empty list.
    if (!qryDaftar->active() || qryDaftar->isEmpty() || currentPosted())
        throw EAbort();
    CheckCommandRight(haUbah);
    TfrmDataDtlOpt::EditExecute();
    // The selected row's key loads the stored adjustment into the entry screen.
    ShowEntry<TfrmPenyesuaianStok>(currentKey(), this, [this] { FilterExecute(); });
}

void TfrmDataPenyesuaianStok::DeleteExecute() {
    // Deleting is refused for posted adjustments, as editing is.
    if (!qryDaftar->active() || qryDaftar->isEmpty() || currentPosted())
        throw EAbort();
    CheckCommandRight(haHapus);
    TfrmDataDtlOpt::DeleteExecute();
}

void TfrmDataPenyesuaianStok::DeleteStatements() {
    // Supplies the adjustment's own delete statements for the selected key, on the list's
    // database.
    TPenyesuaianDocument::DeleteStatements(qryDaftar->database(), currentKey());
}

void TfrmDataPenyesuaianStok::ReportDeleteError(const std::exception& e) {
    ReportDocumentDeleteError(e);
}

void TfrmDataPenyesuaianStok::PostingExecute() {
    // Posting needs a selected row and the edit right, whether or not the row is already posted.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    CheckCommandRight(haUbah);
    TfrmDataDtlOpt::PostingExecute();
}

void TfrmDataPenyesuaianStok::printNote(int mode) {
    PrintCurrentNote(dokPenyesuaian, mode);
}

void TfrmDataPenyesuaianStok::ReprintExecute() {
    TfrmDataDtlOpt::ReprintExecute();
    printNote(0);
}

void TfrmDataPenyesuaianStok::LayoutNotaExecute() {
    printNote(2);
}

void TfrmDataPenyesuaianStok::runReport(bool design) {
    if (!report())
        return;
    if (!design)
        CheckCommandRight(haCetak);
    // Pending list edits are posted before the report query reads the database.
    PostEdits();
    const TKvPeriod p = period();
    qryCetak->close();
    // The report reads the same period and Sortir filter that the list uses.
    qryCetak->setSQL(PenyesuaianReportSQL(p.from, p.to, categoryFilter()));
    qryCetak->open();
    SetFieldFormats(qryCetak, {}, {});
    // An empty result ends the run. Only printing tells the user; designing returns silently.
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
    report()->Alias = QStringLiteral("PenyesuaianStok");
    report()->Dataset = qryCetak;
    if (design)
        DesignReport();
    else
        PreviewReport();
}

void TfrmDataPenyesuaianStok::CetakExecute() {
    // Printing needs a non-empty list even though the report reads qryCetak; designing has no such
    // check.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    runReport(false);
}

void TfrmDataPenyesuaianStok::LayoutExecute() {
    runReport(true);
}

void ShowDataPenyesuaianStok() {
    if (!HasRight(TfrmDataPenyesuaianStok::MenuId, haStatus))
        ShowError(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    // Only one screen is kept; an open one is brought forward instead.
    if (QWidget* open = FindForm(QString::fromLatin1(TfrmDataPenyesuaianStok::staticMetaObject.className()),
                                 qApp, true)) {
        BringFormToFront(open);
        return;
    }
    // The unique_ptr frees the screen if a setup step throws before ShowChildForm takes it.
    std::unique_ptr<TfrmDataPenyesuaianStok> form(new TfrmDataPenyesuaianStok);
    form->pnlOption->show();
    // The Sortir panel is shown for the first list and then collapsed, so it stays available but
    // closed.
    form->pnlSortir->show();
    form->FilterExecute();
    form->pnlSortir->setCollapsed(true);
    form->ApplyWindowState(Qt::WindowMaximized);
    TfrmDataPenyesuaianStok* shown = form.release();
    ShowChildForm(shown);
    BringFormToFront(shown);
}
