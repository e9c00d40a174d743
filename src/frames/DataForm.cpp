/*
 * Implements the shared list screen: a dataset (qryDaftar) wrapped in a model (dsDaftar) and shown
 * in a read-only table, with a row-count footer, a keyword search that waits for typing to pause,
 * command actions with shortcuts, buttons and a context menu, an optional report preview inside
 * pnlData, and a modal pick mode. RereadList refreshes the dataset with its controls off, then
 * updates the footer and the actions and emits listOpened. Each model reset restores the saved
 * header layout or applies the column definition, then moves the grid selection to the dataset's
 * current record. Grid row changes go back to the dataset through gridRowChanged; m_syncing stops
 * that loop while the code moves the grid itself. ExecPick and ShowDataForm create, open and show
 * screens modally or as child windows.
 */
#include "DataForm.h"

#include "KvPageView.h"
#include "KvReportPreview.h"
#include "KvReports.h"

#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvExceptions.h"
#include "KvIcons.h"
#include "KvMessages.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// Used by CheckRight and ShowDataForm; the second text is used by CheckCommandRight. Both are
// passed to ShowError with true, which the header describes as ending in an abort.
const QString RightsMenuMessage = QStringLiteral("Anda tidak diperkenankan mengakses menu ini");
const QString RightsCommandMessage = QStringLiteral("Anda tidak diperkenankan mengakses perintah ini");

// Creates an action owned by owner. A glyph of -1, as the three _On... actions use, leaves it
// without an icon; an empty shortcut list leaves it without keys.
QAction* makeAction(QWidget* owner, const char* name, const QString& caption, int glyph,
                    const QList<QKeySequence>& shortcuts = {}) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (glyph >= 0)
        a->setIcon(KvGlyph(glyph));
    a->setShortcuts(shortcuts);
    // Several list screens live side by side as child windows; each answers its own keys.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Qt only fires an action's shortcut when the action belongs to a widget, so this registration
    // is what makes the keys work within the screen.
    owner->addAction(a);
    return a;
}

// A button that shows an action and follows its visibility (QToolButton follows the rest).
QToolButton* actionButton(QWidget* parent, const char* name, QAction* action) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(16, 16));
    b->setMinimumHeight(28);
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Starts in step with the action; after that, the lambda below keeps the two in step.
    b->setVisible(action->isVisible());
    QObject::connect(action, &QAction::changed, b, [b, action] {
        // QAction::changed also fires for text, icon and enabled changes, so visibility is only
        // touched when the button and the action disagree.
        if (b->isHidden() == action->isVisible())
            b->setVisible(action->isVisible());
    });
    return b;
}

QFrame* panel(QWidget* parent, const char* name) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}

// Re-reads and formats the list as one change for the grid, so that a search costs one reset.
class ControlsOff {
public:
    // Disables the dataset's controls for this object's lifetime; the destructor re-enables them
    // even when a refresh throws, so the grid is never left detached. Copying is deleted so that
    // each disable is matched by exactly one enable.
    explicit ControlsOff(TKvDataset* ds) : m_ds(ds) { m_ds->disableControls(); }
    ~ControlsOff() { m_ds->enableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    TKvDataset* m_ds;
};

// Gives the keys to the pages of a preview.
void focusPages(TKvReportPreview* preview) {
    preview->pageView()->setFocus(Qt::OtherFocusReason);
}

} // namespace

// Construction order matters: the dataset and model come first because buildWidgets gives the
// model to the grid, and the actions come before the widgets because the buttons and the menu use
// them. The dataset signals are connected last because their handlers touch dbgDaftar.
TfrmData::TfrmData(QWidget* parent) : TfrmBase(parent) {
    qryDaftar = new TKvDataset(TKvDB::instance(), this);
    qryDaftar->setObjectName(QStringLiteral("qryDaftar"));
    qryDaftar->setSearchTextOnFetch(true);
    dsDaftar = new TKvDatasetModel(qryDaftar, this);
    dsDaftar->setObjectName(QStringLiteral("dsDaftar"));

    tmrCari = new QTimer(this);
    tmrCari->setObjectName(QStringLiteral("tmrCari"));
    // A single-shot timer restarted on every edit: the search runs 300 ms after the last
    // keystroke, not once for each key. The handler goes through RunCommand so that a failing
    // re-read is handled like any other command.
    tmrCari->setInterval(300);
    tmrCari->setSingleShot(true);
    connect(tmrCari, &QTimer::timeout, this, [this] { RunCommand([this] { searchTimeout(); }); });

    buildActions();
    buildWidgets();

    // When the dataset's record moves, the grid selection follows it, then the enabled states are
    // recalculated.
    connect(qryDaftar, &TKvDataset::currentChanged, this, [this] {
        syncGridToDataset();
        UpdateActions();
    });
    connect(qryDaftar, &TKvDataset::stateChanged, this, [this] { UpdateActions(); });
    connect(qryDaftar, &TKvDataset::dataReset, this, [this] { UpdateActions(); });
    // Sets the initial states while the list is still closed: every row-dependent command starts
    // disabled.
    UpdateActions();
}

TfrmData::~TfrmData() {
    // The children outlive this part of the screen while QWidget deletes them; none of their
    // signals may reach it any more.
    tmrCari->stop();
    disconnect(qryDaftar, nullptr, this, nullptr);
    disconnect(dsDaftar, nullptr, this, nullptr);
    disconnect(dbgDaftar->selectionModel(), nullptr, this, nullptr);
    disconnect(dbgDaftar->horizontalHeader(), nullptr, this, nullptr);
}

// _Cetak stays hidden until SetReport attaches a report, and _Pilih until SetPickMode. The three
// _On... actions have no keys or icons; triggering one runs GetTotal, OnDelete or PrepareReport
// through the same command wrapper. _Lihat gets no handler here.
void TfrmData::buildActions() {
    _Refresh = makeAction(this, "_Refresh", QStringLiteral("Refresh"), 4, {QKeySequence(Qt::Key_F5)});
    _Insert = makeAction(this, "_Insert", QStringLiteral("&Tambah"), 1, {QKeySequence(Qt::Key_Insert)});
    _Edit = makeAction(this, "_Edit", QStringLiteral("&Ubah"), 2, {QKeySequence(Qt::Key_F2)});
    _Edit->setToolTip(QStringLiteral("Ubah"));
    _Delete =
        makeAction(this, "_Delete", QStringLiteral("&Hapus"), 3, {QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
    _Delete->setToolTip(QStringLiteral("Hapus"));
    _Cetak =
        makeAction(this, "_Cetak", QStringLiteral("Pratinjau"), 10, {QKeySequence(Qt::CTRL | Qt::Key_P)});
    _Cetak->setToolTip(QStringLiteral("Pratinjau Laporan"));
    _Cetak->setVisible(false);
    _Lihat = makeAction(this, "_Lihat", QStringLiteral("Lihat Detail"), 5);
    _Layout = makeAction(this, "_Layout", QStringLiteral("Layout"), 12,
                         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12)});
    _Layout->setToolTip(QStringLiteral("Atur Layout Laporan"));
    _Pilih = makeAction(this, "_Pilih", QStringLiteral("&Pilih"), 8,
                        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    _Pilih->setVisible(false);
    _OnGetTotal = makeAction(this, "_OnGetTotal", QStringLiteral("On Get Total"), -1);
    _OnDelete = makeAction(this, "_OnDelete", QStringLiteral("On Delete"), -1);
    _OnPrepareReport = makeAction(this, "_OnPrepareReport", QStringLiteral("_OnPrepareReport"), -1);

    ConnectCommand(_Refresh, this, [this] { RefreshExecute(); });
    ConnectCommand(_Insert, this, [this] { InsertExecute(); });
    ConnectCommand(_Edit, this, [this] { EditExecute(); });
    ConnectCommand(_Delete, this, [this] { DeleteExecute(); });
    ConnectCommand(_Cetak, this, [this] { CetakExecute(); });
    ConnectCommand(_Layout, this, [this] { LayoutExecute(); });
    ConnectCommand(_Pilih, this, [this] { PilihExecute(); });
    ConnectCommand(_OnGetTotal, this, [this] { GetTotal(); });
    ConnectCommand(_OnDelete, this, [this] { OnDelete(); });
    ConnectCommand(_OnPrepareReport, this, [this] { PrepareReport(); });
}

// Builds a horizontal body row (pnlData with stretch 1, which holds the grid above the footer)
// and, below it in the client layout, pnlBottom with the search panel on the left and the command
// buttons on the right.
void TfrmData::buildWidgets() {
    auto* body = new QWidget(this);
    m_body = new QHBoxLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    clientLayout()->addWidget(body, 1);

    pnlData = panel(body, "pnlData");
    auto* dataLayout = new QVBoxLayout(pnlData);
    dataLayout->setContentsMargins(4, 4, 4, 0);
    dataLayout->setSpacing(0);
    m_body->addWidget(pnlData, 1);

    dbgDaftar = new QTableView(pnlData);
    dbgDaftar->setObjectName(QStringLiteral("dbgDaftar"));
    dbgDaftar->setModel(dsDaftar);
    dbgDaftar->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgDaftar->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgDaftar->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgDaftar->setAlternatingRowColors(true);
    dbgDaftar->setWordWrap(false);
    dbgDaftar->verticalHeader()->hide();
    dbgDaftar->verticalHeader()->setMinimumSectionSize(17);
    // Row height is the larger of 17 px and the font height plus 4; for example, a 15 px font
    // gives 19 px rows.
    dbgDaftar->verticalHeader()->setDefaultSectionSize(std::max(17, dbgDaftar->fontMetrics().height() + 4));
    QHeaderView* header = dbgDaftar->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) { headerClicked(section); });
    // A re-read resets the model and with it the header; the user's widths and order stay.
    connect(dsDaftar, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The layout is saved only once columns have been applied and the header has sections, so
        // a closed list's empty header never overwrites the user's widths and order.
        if (m_columnsApplied && dbgDaftar->horizontalHeader()->count() > 0)
            m_headerState = dbgDaftar->horizontalHeader()->saveState();
    });
    connect(dsDaftar, &QAbstractItemModel::modelReset, this, [this] {
        // A reset that leaves no columns, such as a closed list, keeps the header and the
        // selection as they are.
        if (dsDaftar->columnCount() == 0)
            return;
        // The first reset after SetColumns, or a saved state that restoreState rejects (for
        // example after the field count changes), falls back to the column definition. A reset
        // also clears the selection, so the current record is selected again.
        if (!m_columnsApplied || !dbgDaftar->horizontalHeader()->restoreState(m_headerState))
            applyColumns();
        syncGridToDataset();
    });
    connect(dbgDaftar->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // The grid ignores changes made by syncGridToDataset itself; otherwise the user's
                // row change moves the dataset. It runs through RunCommand because an overriding
                // gridRowChanged may throw, for example when posting a row fails.
                if (!m_syncing && current.isValid())
                    RunCommand([this, row = current.row()] { gridRowChanged(row); });
            });
    // In pick mode a double click picks; otherwise it edits. Neither happens when the action is
    // hidden or disabled.
    connect(dbgDaftar, &QAbstractItemView::doubleClicked, this, [this] {
        if (_Pilih->isVisible() && _Pilih->isEnabled())
            _Pilih->trigger();
        else if (_Edit->isVisible() && _Edit->isEnabled())
            _Edit->trigger();
    });
    dataLayout->addWidget(dbgDaftar, 1);

    ftrDaftar = new QLabel(pnlData);
    ftrDaftar->setObjectName(QStringLiteral("ftrDaftar"));
    ftrDaftar->setStyleSheet(
        QStringLiteral("QLabel#ftrDaftar { color: #800000; font-weight: bold; padding: 2px 6px; "
                       "border: 1px solid palette(mid); border-top: none; "
                       "background: palette(button); }"));
    // The footer is 8 px taller than a line of the grid's font, leaving room for the padding and
    // border in the style sheet.
    ftrDaftar->setMinimumHeight(dbgDaftar->fontMetrics().height() + 8);
    dataLayout->addWidget(ftrDaftar);

    pmDaftar = new QMenu(this);
    pmDaftar->setObjectName(QStringLiteral("pmDaftar"));
    pmDaftar->addAction(_Refresh);
    pmDaftar->addSeparator();
    pmDaftar->addAction(_Insert);
    pmDaftar->addAction(_Edit);
    pmDaftar->addAction(_Delete);
    pmDaftar->addSeparator();
    pmDaftar->addAction(_Cetak);
    dbgDaftar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives a position in viewport coordinates, so it is mapped from the viewport, not
    // from the table, before the menu opens.
    connect(dbgDaftar, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmDaftar->popup(dbgDaftar->viewport()->mapToGlobal(pos)); });

    // pnlBottom belongs to the form itself and sits under the body row in the client layout;
    // updateBottomPanel hides it when both of its parts are hidden.
    pnlBottom = panel(this, "pnlBottom");
    auto* bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(4, 4, 4, 4);
    bottom->setSpacing(8);
    clientLayout()->addWidget(pnlBottom);

    pnlCari = panel(pnlBottom, "pnlCari");
    auto* cari = new QHBoxLayout(pnlCari);
    cari->setContentsMargins(0, 0, 0, 0);
    cari->setSpacing(4);
    lblCari = new QLabel(QStringLiteral("Pencarian"), pnlCari);
    lblCari->setObjectName(QStringLiteral("lblCari"));
    edtKeyword = new QLineEdit(pnlCari);
    edtKeyword->setObjectName(QStringLiteral("edtKeyword"));
    edtKeyword->setClearButtonEnabled(true);
    edtKeyword->setMinimumWidth(180);
    lblCari->setBuddy(edtKeyword);
    // textEdited fires only for typing, not for setText, so StartPick's setText starts no search.
    // _Pilih stays disabled until searchTimeout, so nobody can pick from rows the new keyword has
    // not yet filtered.
    connect(edtKeyword, &QLineEdit::textEdited, this, [this] {
        _Pilih->setEnabled(false);
        tmrCari->start();
    });
    btnRefresh = actionButton(pnlCari, "btnRefresh", _Refresh);
    btnPilih = actionButton(pnlCari, "btnPilih", _Pilih);
    // Kept out of the tab order until SetPickMode turns pick mode on.
    btnPilih->setFocusPolicy(Qt::NoFocus);
    SetButtonGlyph(btnPilih, 8);
    SetButtonGlyph(btnRefresh, 4);
    cari->addWidget(lblCari);
    cari->addWidget(edtKeyword, 1);
    cari->addWidget(btnRefresh);
    cari->addWidget(btnPilih);
    bottom->addWidget(pnlCari, 1);

    pnlButton = panel(pnlBottom, "pnlButton");
    pnlButton->setMinimumWidth(330);
    auto* buttons = new QHBoxLayout(pnlButton);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    buttons->addStretch();
    btnTambah = actionButton(pnlButton, "btnTambah", _Insert);
    btnUbah = actionButton(pnlButton, "btnUbah", _Edit);
    btnHapus = actionButton(pnlButton, "btnHapus", _Delete);
    btnCetak = actionButton(pnlButton, "btnCetak", _Cetak);
    for (QToolButton* b : {btnTambah, btnUbah, btnHapus, btnCetak}) {
        b->setMinimumWidth(76);
        buttons->addWidget(b);
    }
    bottom->addWidget(pnlButton);

    setMinimumSize(560, 360);
}

void TfrmData::SetBaseSQL(const QString& sql) {
    BaseSQL = sql;
    qryDaftar->setSQL(sql);
}

// Clearing the applied flag also stops the reset handlers from saving or restoring the old header
// layout, so the new definition wins at the next reset. When the model already has columns, the
// definition is applied at once.
void TfrmData::SetColumns(const QList<TKvColumn>& columns) {
    m_columns = columns;
    m_columnsApplied = false;
    if (dsDaftar->columnCount() > 0)
        applyColumns();
}

// With no fields it does nothing. Otherwise it hides sections, then shows and orders the defined
// ones. For example, with fields [id, nama, kode] and a definition [kode, nama], kode moves to
// visual position 0, nama to 1, and id stays hidden. Definition entries naming unknown fields are
// skipped and take no position.
void TfrmData::applyColumns() {
    QHeaderView* header = dbgDaftar->horizontalHeader();
    const int count = qryDaftar->fieldCount();
    if (count == 0)
        return;
    for (int i = 0; i < count; ++i) {
        const TKvFieldDef& f = qryDaftar->fieldDef(i);
        header->setSectionHidden(i, !m_columns.isEmpty() || !f.visible);
    }
    if (m_columns.isEmpty()) {
        for (int i = 0; i < count; ++i)
            header->setSectionHidden(i, !qryDaftar->fieldDef(i).visible);
    }
    int visual = 0;
    for (const TKvColumn& c : m_columns) {
        const int i = qryDaftar->fieldIndex(c.field);
        if (i < 0)
            continue;
        // The caption becomes the field's display label, which the model reports as the header
        // title; the headerDataChanged below makes the grid read it again.
        qryDaftar->fieldDef(i).displayLabel = c.caption;
        header->setSectionHidden(i, false);
        header->moveSection(header->visualIndex(i), visual++);
    }
    dsDaftar->headerDataChanged(Qt::Horizontal, 0, count - 1);
    dbgDaftar->resizeColumnsToContents();
    for (const TKvColumn& c : m_columns) {
        const int i = qryDaftar->fieldIndex(c.field);
        if (i < 0)
            continue;
        const int titleWidth = header->fontMetrics().horizontalAdvance(c.caption) + 24;
        // An explicit width wins. Otherwise the section is sized to its contents, but never
        // narrower than its title: a caption 60 px wide needs at least 84 px, so a 70 px content
        // width becomes 84.
        header->resizeSection(i, c.width > 0 ? c.width : std::max(header->sectionSize(i), titleWidth));
    }
    m_columnsApplied = true;
}

// The report object is created once, on the first non-empty template; later calls only replace its
// file and alias. An empty template leaves any existing report attached, and _Cetak is shown
// whenever one is.
void TfrmData::SetReport(const QString& templateFile, const QString& alias) {
    m_reportTemplate = templateFile;
    m_reportAlias = alias;
    if (!templateFile.isEmpty()) {
        if (!m_report) {
            m_report = new TKvReport(this);
            m_report->Dataset = qryDaftar;
            m_report->PreviewIn = pnlData;
            // Called directly rather than through the action, so that a failure stops the print.
            m_report->OnPrepare = [this](TKvReport&) { PrepareReport(); };
            // The grid was under the preview all along; the keys go back to it, Ctrl+P too.
            connect(m_report, &TKvReport::previewClosed, this, [this] {
                // Gives the Ctrl+P shortcut back its screen-wide scope, which PreviewReport
                // narrowed while the preview was open.
                _Cetak->setShortcutContext(Qt::WidgetWithChildrenShortcut);
                if (dbgDaftar->isVisible())
                    dbgDaftar->setFocus(Qt::OtherFocusReason);
            });
        }
        m_report->FileName = templateFile;
        m_report->Alias = alias;
    }
    _Cetak->setVisible(reportAttached());
    UpdateActions();
}

void TfrmData::PreviewReport() {
    if (!m_report)
        return;
    m_report->Preview();
    // The grid stays under the preview: arrows and page keys must turn the pages, not move the
    // list's row out of sight.
    if (TKvReportPreview* preview = m_report->preview()) {
        // preview() is checked because Preview may leave no preview widget; only a shown preview
        // takes the focus and the shortcut.
        focusPages(preview);
        // Ctrl+P is the preview's Cetak now; two owners of one key would leave it dead. The key
        // stays on the action (only the form itself, never focused, would answer it), so that the
        // main window still leaves it to this screen.
        _Cetak->setShortcutContext(Qt::WidgetShortcut);
    }
}

bool TfrmData::previewShowing() const {
    return m_report && m_report->IsShowing();
}

void TfrmData::ClosePreview() {
    if (m_report)
        m_report->ClosePreview();
}

void TfrmData::DesignReport() {
    if (m_report)
        m_report->Design();
}

void TfrmData::PrepareReport() {
    if (!m_report)
        return;
    // The names and values are paired by position, so each appended name needs its value appended
    // in the same order.
    QStringList names = CompanyVariableNames();
    QVariantList values = CompanyVariableValues();
    names << QStringLiteral("Judul") << QStringLiteral("NamaUser");
    values << windowTitle() << CurrentUser().nama;
    m_report->SetVariables(names, values);
    // Each preparation starts from an empty dataset list and adds only Company, so repeated prints
    // do not stack datasets.
    m_report->ClearDatasets();
    m_report->AddDataset(CompanyDataset(), QStringLiteral("Company"));
}

void TfrmData::OpenList() {
    // Mode 2 opens the list on its first row.
    RereadList(2);
}

void TfrmData::RereadList(int mode) {
    {
        // The refresh, the default formats and AfterOpen all happen while the controls are off, so
        // the grid is reset once. AfterOpen runs after SetFieldFormats so that a screen's own
        // formats override the defaults.
        ControlsOff off(qryDaftar);
        RefreshDataset(qryDaftar, mode);
        SetFieldFormats(qryDaftar, {}, {});
        AfterOpen();
    }
    // Runs after the scope closes, once the controls are back on, so the footer count and the
    // action states see the finished list.
    GetTotal();
    UpdateActions();
    Q_EMIT listOpened();
}

void TfrmData::SetPickMode(bool on) {
    m_pickMode = on;
    _Pilih->setVisible(on);
    btnPilih->setVisible(on);
    btnPilih->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
    btnRefresh->setVisible(!on);
    updateBottomPanel();
    UpdateActions();
}

void TfrmData::ApplyFilter(const QString& text) {
    // Only sets the filter, without re-reading; the footer is then recounted with the filter
    // applied.
    qryDaftar->setKeywordFilter(text);
    GetTotal();
}

void TfrmData::SetButtonGlyph(QAbstractButton* button, int index) {
    if (button)
        button->setIcon(KvGlyph(index));
}

void TfrmData::ApplyWindowState(Qt::WindowStates state) {
    // When the screen is inside an MDI sub-window, the state goes to that frame. If any other
    // sub-window in the same area is maximised, the call returns without changing anything.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    QWidget* window = sub ? static_cast<QWidget*>(sub) : this;
    if (sub && sub->mdiArea()) {
        for (QMdiSubWindow* other : sub->mdiArea()->subWindowList())
            if (other != sub && other->isMaximized())
                return;
    }
    window->setWindowState(state);
}

bool TfrmData::editing() const {
    return qryDaftar->state() == TKvDataset::dsEdit || qryDaftar->state() == TKvDataset::dsInsert;
}

QVariantMap TfrmData::CurrentValues(const QStringList& fields) const {
    QVariantMap result;
    // Returns an empty map when the list is closed or has no rows, so callers cannot tell those
    // cases from a failed pick.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return result;
    if (fields.isEmpty()) {
        for (int i = 0; i < qryDaftar->fieldCount(); ++i)
            result.insert(qryDaftar->fieldDef(i).name, qryDaftar->currentValue(i));
        return result;
    }
    for (const QString& name : fields) {
        const int i = qryDaftar->fieldIndex(name);
        // A requested field that does not exist still appears, mapped to an invalid QVariant, so
        // every requested key is always present in the result.
        result.insert(name, i >= 0 ? qryDaftar->currentValue(i) : QVariant());
    }
    return result;
}

// --- commands ----------------------------------------------------------------------------

void TfrmData::CheckRight(bool allowed) {
    if (!allowed)
        ShowError(RightsMenuMessage, true);
}

void TfrmData::CheckCommandRight(NHakAction right) const {
    if (!HasRight(menuId(), right))
        ShowError(RightsCommandMessage, true);
}

void TfrmData::PostEdits() {
    if (editing())
        qryDaftar->post();
}

void TfrmData::RefreshExecute() {
    // The pending search is cancelled because this re-read already takes the current keyword
    // filter into account. A row being edited is written first.
    tmrCari->stop();
    PostEdits();
    RereadList(0);
    // Clearing the selection first makes syncGridToDataset select the current row again, dropping
    // any extended selection.
    dbgDaftar->clearSelection();
    syncGridToDataset();
}

void TfrmData::InsertExecute() {
    CheckRight(mayInsert());
}

void TfrmData::EditExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    CheckRight(mayEdit());
}

void TfrmData::DeleteExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    CheckRight(mayDelete());
    // Overriding handlers call this first, so a "no" stops them before they delete anything.
    if (!Confirm(QStringLiteral("Yakin ingin menghapus data?")))
        throw EAbort();
}

void TfrmData::CetakExecute() {
    if (!reportAttached())
        return;
    // Writes edits and re-reads, keeping the current row, so the report prints the latest data. If
    // the re-read leaves no rows, it returns silently before the rights check.
    PostEdits();
    RereadList(0);
    if (qryDaftar->isEmpty())
        return;
    CheckRight(mayPrint());
    PreviewReport();
}

void TfrmData::LayoutExecute() {
    if (!reportAttached() || !qryDaftar->active() || qryDaftar->isEmpty())
        return;
    DesignReport();
}

void TfrmData::PilihExecute() {
    // Picking is refused while a row is being edited, while a search is pending (Pilih is then
    // disabled), and on an empty list; accept ends the modal loop that ExecPick waits on.
    if (!m_pickMode || !_Pilih->isEnabled() || editing())
        return;
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    accept();
}

void TfrmData::GetTotal() {
    if (qryDaftar->active())
        ftrDaftar->setText(QStringLiteral("%1 data").arg(qryDaftar->recordCount()));
    else
        ftrDaftar->clear();
}

void TfrmData::searchTimeout() {
    // Stops the timer in case it is still running; the timer's own timeout has already stopped it.
    tmrCari->stop();
    _Pilih->setEnabled(true);
    PostEdits();
    {
        ControlsOff off(qryDaftar);
        // The re-read filters; filtering the old rows first would be wasted work.
        qryDaftar->setKeywordFilter(edtKeyword->text(), qryDaftar->active() == false);
        RereadList(0);
    }
    UpdateActions();
}

void TfrmData::UpdateActions() {
    const bool open = qryDaftar->active();
    const bool notEmpty = open && !qryDaftar->isEmpty();
    const bool busy = editing();
    // Each command needs to be visible and allowed by the rights; Lihat, Edit, Delete and Cetak
    // also need at least one row. Layout only needs an attached report.
    _Insert->setEnabled(_Insert->isVisible() && mayInsert());
    _Lihat->setEnabled(_Lihat->isVisible() && mayView() && notEmpty);
    _Edit->setEnabled(_Edit->isVisible() && mayEdit() && notEmpty);
    _Delete->setEnabled(_Delete->isVisible() && mayDelete() && notEmpty);
    _Cetak->setEnabled(_Cetak->isVisible() && mayPrint() && reportAttached() && notEmpty);
    _Layout->setEnabled(reportAttached());
    // A search still waiting for its timer has not yet chosen the rows to pick from.
    _Pilih->setEnabled(!busy && !tmrCari->isActive());
}

// --- grid --------------------------------------------------------------------------------

void TfrmData::gridRowChanged(int row) {
    // Only moves the dataset when the row really changes and lies within the record count.
    if (row != qryDaftar->recNo() && row >= 0 && row < qryDaftar->recordCount())
        qryDaftar->setRecNo(row);
}

void TfrmData::syncGridToDataset() {
    const int row = qryDaftar->recNo();
    QItemSelectionModel* sel = dbgDaftar->selectionModel();
    if (row < 0 || row >= dsDaftar->rowCount())
        return;
    // Returns early when the row is already current and selected, so a user's extended selection
    // that includes it is not cleared.
    if (sel->currentIndex().row() == row && sel->isRowSelected(row))
        return;
    // The logical column at x = 0 is the leftmost column on screen, taking moved sections into
    // account; it is -1 when no section is there, and column 0 is used instead.
    int column = dbgDaftar->horizontalHeader()->logicalIndexAt(0);
    if (column < 0)
        column = 0;
    // Suppresses the currentRowChanged handler so this selection does not feed back into
    // gridRowChanged.
    m_syncing = true;
    sel->setCurrentIndex(dsDaftar->index(row, column),
                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
    dbgDaftar->scrollTo(dsDaftar->index(row, column));
}

void TfrmData::headerClicked(int section) {
    // Sorting is refused while a row is being edited or the list is closed.
    if (editing() || !qryDaftar->active())
        return;
    SortByColumn(dsDaftar, section);
    // The indicator follows the dataset's actual sort field, not the clicked section, and is
    // hidden when that field cannot be found.
    const int sorted = qryDaftar->fieldIndex(qryDaftar->sortField());
    QHeaderView* header = dbgDaftar->horizontalHeader();
    header->setSortIndicatorShown(sorted >= 0);
    if (sorted >= 0)
        header->setSortIndicator(sorted,
                                 qryDaftar->sortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TfrmData::updateBottomPanel() {
    // isHidden checks whether a widget was explicitly hidden. isVisible would report false for
    // every widget before the window first shows, which would hide the panel for good.
    pnlBottom->setVisible(!pnlCari->isHidden() || !pnlButton->isHidden());
}

// --- keys and window -----------------------------------------------------------------------

void TfrmData::closeButtonClicked() {
    // Each click does one step: it cancels an edit first, then closes an open preview, and only
    // then closes the screen.
    if (editing()) {
        qryDaftar->cancel();
        return;
    }
    if (previewShowing()) {
        ClosePreview();
        return;
    }
    close();
}

bool TfrmData::enterMovesFocus(QWidget* focused) const {
    // Enter in the keyword box is handled by eventFilter, so the base rule must not move the focus
    // on from it.
    return focused != edtKeyword && TfrmBase::enterMovesFocus(focused);
}

bool TfrmData::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        (watched == edtKeyword || watched == dbgDaftar || watched == btnPilih)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag alone still counts as a plain key, because the keypad Enter key carries
        // it. With Ctrl held, the key falls through to the _Pilih shortcut.
        const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (plain && enter) {
            // The keyword box hands over to Pilih; Enter in the grid or on Pilih picks, and
            // never moves the focus on.
            if (watched == edtKeyword) {
                if (_Pilih->isVisible() && _Pilih->isEnabled())
                    btnPilih->setFocus(Qt::TabFocusReason);
            } else if (_Pilih->isVisible() && _Pilih->isEnabled()) {
                _Pilih->trigger();
            }
            // Enter is consumed on these three widgets even when Pilih is unavailable, so it never
            // reaches the base class's focus handling.
            return true;
        }
        // Down in the keyword box moves into the grid.
        if (plain && key->key() == Qt::Key_Down && watched == edtKeyword) {
            dbgDaftar->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmData::showEvent(QShowEvent* event) {
    TfrmBase::showEvent(event);
    // Visibility and enabled states set before the first show are recalculated now that the
    // widgets are on screen.
    updateBottomPanel();
    UpdateActions();
}

// --- picker --------------------------------------------------------------------------------

void TfrmData::StartPick(const QString& keyword) {
    SetFormOwner(this, nullptr);
    pnlButton->setVisible(mayView());
    SetPickMode(true);
    // Any keyword other than PickNewData goes into the box with setText, which starts no timer,
    // and is applied as the filter before the list opens. PickNewData opens the list unfiltered.
    if (keyword != QLatin1String(PickNewData)) {
        edtKeyword->setText(keyword);
        qryDaftar->setKeywordFilter(keyword);
        OpenList();
        edtKeyword->setFocus();
    } else {
        edtKeyword->clear();
        qryDaftar->setKeywordFilter(QString());
        OpenList();
        // The new row starts through RunCommand, so its failure does not escape StartPick and
        // leaves the picker open.
        if (mayAddFromPick())
            RunCommand([this] { StartNewRow(); });
    }
    updateBottomPanel();
}

bool TfrmData::mayAddFromPick() const {
    // A screen without a menu id carries the rights it was given.
    if (menuId() < 1 || menuId() > MenuCount)
        return mayInsert();
    return HakContains(CurrentUser().hak[size_t(menuId())], haTambah);
}

QVariantMap ExecPick(TfrmData* form, const QString& keyword, const QStringList& fields) {
    // The guard tracks whether the form still exists after StartPick and after exec; if it is
    // gone, an empty map is returned.
    QPointer<TfrmData> guard(form);
    QVariantMap result;
    RunCommand([&] { form->StartPick(keyword); });
    if (!guard)
        return result;
    CentreOnMainForm(form);
    const int answer = form->exec();
    // Values are read only when the dialog was accepted and the form still exists.
    if (guard && answer == QDialog::Accepted)
        result = guard->CurrentValues(fields);
    // Deletes the form if it still exists; when the guard is already null, deleting a null pointer
    // does nothing.
    delete guard.data();
    return result;
}

TfrmData* ShowDataForm(int menuId, const char* className, const std::function<TfrmData*()>& create) {
    // The rights check comes before the search for an open window, so an existing screen is not
    // brought forward for a user without the right.
    if (!HasRight(menuId, haStatus))
        ShowError(RightsMenuMessage, true);
    if (QWidget* open = FindForm(QString::fromLatin1(className), qApp, true)) {
        BringFormToFront(open);
        // The result is null when the window found under that class name is not a TfrmData.
        return qobject_cast<TfrmData*>(open);
    }
    // The unique_ptr frees the screen if OpenList throws; ownership is only released once the list
    // has opened.
    std::unique_ptr<TfrmData> form(create());
    form->OpenList();
    // The state goes first: the host reads it when it makes the screen a child window.
    form->ApplyWindowState(Qt::WindowMaximized);
    TfrmData* shown = form.release();
    ShowChildForm(shown);
    BringFormToFront(shown);
    return shown;
}

QSplitter* TfrmData::SplitDataPanel(const QString& objectName) {
    // Expects the grid and the footer to sit directly in pnlData's vertical layout, as
    // buildWidgets leaves them; the splitter takes the grid's former position with stretch 1.
    auto* dataLayout = qobject_cast<QVBoxLayout*>(pnlData->layout());
    const int at = dataLayout->indexOf(dbgDaftar);
    dataLayout->removeWidget(dbgDaftar);
    dataLayout->removeWidget(ftrDaftar);
    auto* split = new QSplitter(Qt::Vertical, pnlData);
    split->setObjectName(objectName);
    split->setChildrenCollapsible(false);
    auto* top = new QWidget(split);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    dbgDaftar->setParent(top);
    ftrDaftar->setParent(top);
    topLayout->addWidget(dbgDaftar, 1);
    topLayout->addWidget(ftrDaftar);
    split->addWidget(top);
    dataLayout->insertWidget(at, split, 1);
    return split;
}
