/*
 * Base of the report screens. The constructor builds the preview and layout actions, a roll-out
 * holding the report menu, period panel and command buttons, and a read-only dataset feeding a
 * TKvReport that previews inside pnlData. Preview and Layout both go through runWithDataset: busy
 * cursor, close any old preview, rebuild the statement with BuildReportQuery and the variables,
 * open and position the query, then preview or design. While a preview shows, _Cetak's shortcut is
 * narrowed to WidgetShortcut, and the previewClosed handler widens it again.
 */
#include "LapForm.h"

#include "KvSQL.h"

#include "KvPageView.h"
#include "KvReportPreview.h"
#include "KvReports.h"

#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvIcons.h"
#include "KvMessages.h"
#include "KvPeriodPanel.h"
#include "KvRollOut.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kRollOutCaption = QStringLiteral("Klik untuk menyembunyikan/menampilkan pilihan >>>");

// A tool button that takes its icon, text and enabled state from the action, with the text beside
// the icon, stretching across the options column.
QToolButton* commandButton(const char* name, QAction* action, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(action);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(26);
    return b;
}

// Restores the cursor and re-enables the action whichever way the command ends.
class TBusyCommand {
public:
    // Paired with the destructor: leaving the scope by return or exception re-enables the action
    // and pops the cursor.
    explicit TBusyCommand(QAction* action) : m_action(action) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_action->setEnabled(false);
    }
    ~TBusyCommand() {
        m_action->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    TBusyCommand(const TBusyCommand&) = delete;
    TBusyCommand& operator=(const TBusyCommand&) = delete;

private:
    QAction* m_action;
};

} // namespace

TfrmLap::TfrmLap(QWidget* parent) : TfrmBase(parent) {
    setMinimumSize(700, 500);

    _Cetak = new QAction(KvGlyph(10), QStringLiteral("Pratinjau"), this);
    _Cetak->setObjectName(QStringLiteral("_Cetak"));
    _Cetak->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    _Layout = new QAction(KvGlyph(12), QStringLiteral("Layout"), this);
    _Layout->setObjectName(QStringLiteral("_Layout"));
    _Layout->setToolTip(QStringLiteral("Atur Layout Laporan"));
    _Layout->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F12));
    _PrepareDataset = new QAction(QStringLiteral("Prepare"), this);
    _PrepareDataset->setObjectName(QStringLiteral("_PrepareDataset"));
    for (QAction* a : {_Cetak, _Layout}) {
        // Report screens live beside other child windows; each answers its own keys.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    ConnectCommand(_Cetak, this, [this] { CetakExecute(); });
    ConnectCommand(_Layout, this, [this] { LayoutExecute(); });
    ConnectCommand(_PrepareDataset, this, [this] { PrepareDatasetExecute(); });

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    clientLayout()->addLayout(body, 1);

    // 265 is the roll-out's expanded width; the preview area takes the rest.
    pnlOption = new TKvRollOut(kRollOutCaption, 265, this);
    pnlOption->setObjectName(QStringLiteral("pnlOption"));
    body->addWidget(pnlOption);

    pnlData = new QFrame(this);
    pnlData->setObjectName(QStringLiteral("pnlData"));
    pnlData->setFrameShape(QFrame::StyledPanel);
    body->addWidget(pnlData, 1);

    QWidget* options = pnlOption->content();
    QVBoxLayout* column = pnlOption->contentLayout();

    pmLaporan = new QMenu(this);
    pmLaporan->setObjectName(QStringLiteral("pmLaporan"));
    btnPilihan = new QPushButton(QStringLiteral("Pilih Laporan"), options);
    btnPilihan->setObjectName(QStringLiteral("btnPilihan"));
    btnPilihan->setAutoDefault(false);
    btnPilihan->setMinimumHeight(28);
    // The menu opens at the mouse position rather than under the button.
    connect(btnPilihan, &QPushButton::clicked, this, [this] { pmLaporan->popup(QCursor::pos()); });
    column->addWidget(btnPilihan);
    column->addSpacing(8);

    pnlOptTanggal = new TKvPeriodPanel(QStringLiteral("Bulan Ini"), QStringLiteral("Hari Ini"), options);
    column->addWidget(pnlOptTanggal);
    // Copies the period panel's dates and actions into this form's own fields, so PeriodWhere
    // reads the panel's dates through dtp1 and dtp2.
    TakePeriodNames(this, pnlOptTanggal);
    column->addSpacing(8);

    btnOptCetak = commandButton("btnOptCetak", _Cetak, options);
    btnOptLayout = commandButton("btnOptLayout", _Layout, options);
    column->addWidget(btnOptCetak);
    column->addWidget(btnOptLayout);
    column->addStretch();

    m_query = std::make_unique<TKvDataset>(TKvDB::instance());
    m_query->setReadOnly(true);
    m_report = new TKvReport(this);
    m_report->Dataset = m_query.get();
    m_report->PreviewIn = pnlData;
    // Undoes PreviewReport's narrowing of the Ctrl+P context and puts focus back on the preview
    // button when it is on screen.
    connect(m_report, &TKvReport::previewClosed, this, [this] {
        _Cetak->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        if (btnOptCetak->isVisible())
            btnOptCetak->setFocus(Qt::OtherFocusReason);
    });
}

TfrmLap::~TfrmLap() = default;

void TfrmLap::OpenReportQuery(const QString& sql) {
    // Closed first so the new statement is never set on an open dataset.
    m_query->close();
    m_query->setSQL(sql);
    m_query->open();
}

void TfrmLap::SetReportCaption(const QString& caption) {
    // The title before any report was chosen is kept once, so repeated choices do not pile up:
    // "Laporan" with caption "&Harian" gives "Laporan :: Harian", not "Laporan :: X :: Harian".
    if (m_screenTitle.isEmpty())
        m_screenTitle = windowTitle();
    m_reportCaption = caption;
    QString plain = caption;
    plain.remove(QLatin1Char('&'));
    SetTitle(m_screenTitle + QStringLiteral(" :: ") + plain);
}

void TfrmLap::SetReportAlias(const QString& alias) {
    if (alias != m_reportAlias)
        m_reportAlias = alias;
    m_report->Alias = alias;
}

void TfrmLap::SetReportFile(const QString& templateFile) {
    if (templateFile != m_reportFile)
        m_reportFile = templateFile;
    m_report->FileName = templateFile;
}

void TfrmLap::showEvent(QShowEvent* event) {
    // Also taken here, so the base is the title the screen had when first shown.
    if (m_screenTitle.isEmpty())
        m_screenTitle = windowTitle();
    TfrmBase::showEvent(event);
}

void TfrmLap::PrepareDatasetExecute() {
    // Statement first, then variables, which read the title and period.
    BuildReportQuery();
    prepareVariables();
}

void TfrmLap::prepareVariables() {
    const TKvPeriod period = pnlOptTanggal->period();
    // windowTitle() already carries the chosen report's caption once SetReportCaption has run. The
    // period variables are appended after the company ones, keeping names and values the same
    // length.
    m_variables = PeriodReportVariables(windowTitle(), period);
    QStringList names = CompanyVariableNames();
    QVariantList values = CompanyVariableValues();
    for (auto it = m_variables.begin(); it != m_variables.end(); ++it) {
        names << it.key();
        values << it.value();
    }
    m_report->SetVariables(names, values);
    // Cleared every run so the Company dataset is not added twice.
    m_report->ClearDatasets();
    m_report->AddDataset(CompanyDataset(windowTitle(), period.from, period.to, CurrentUser().nama),
                         QStringLiteral("Company"));
}

void TfrmLap::PreviewReport() {
    m_report->Preview();
    // Arrows and page keys turn the pages rather than walk the option buttons, and Ctrl+P is
    // the preview's Cetak now (two owners of one key would leave it dead; the key stays on the
    // action, answered only by the never focused form, so the main window still leaves it here).
    if (TKvReportPreview* preview = m_report->preview()) {
        preview->pageView()->setFocus(Qt::OtherFocusReason);
        _Cetak->setShortcutContext(Qt::WidgetShortcut);
    }
}

void TfrmLap::DesignReport() {
    m_report->Design();
}

bool TfrmLap::previewShowing() const {
    return m_report->IsShowing();
}

void TfrmLap::ClosePreview() {
    m_report->ClosePreview();
}

void TfrmLap::runWithDataset(bool requireRows, const std::function<void()>& then) {
    // Busy for the whole command, including then(), so a second Ctrl+P cannot start while this one
    // runs.
    TBusyCommand busy(_Cetak);
    // The query is about to be re-run for the new choice: a preview of the old rows would stand
    // beside the warning of a period without data, and its exports would write the new rows.
    if (previewShowing())
        ClosePreview();
    PrepareDatasetExecute();
    // No statement means nothing to show, the same as a statement without rows.
    if (!m_query->active() && !m_query->sql().isEmpty())
        m_query->open();
    // Positions the cursor on the first row before the report reads it.
    if (m_query->active())
        m_query->first();
    if (requireRows && (!m_query->active() || m_query->isEmpty()))
        ShowWarning(QStringLiteral("Data tidak ditemukan"), true);
    then();
}

void TfrmLap::CetakExecute() {
    runWithDataset(true, [this] { PreviewReport(); });
}

void TfrmLap::LayoutExecute() {
    runWithDataset(false, [this] { DesignReport(); });
}

void TfrmLap::closeButtonClicked() {
    // The first Close click only closes an open preview; the next closes the screen.
    if (previewShowing())
        ClosePreview();
    else
        close();
}

QString TfrmLap::PeriodWhere(const QString& column) const {
    return PeriodCondition(column, dtp1->date(), dtp2->date());
}
