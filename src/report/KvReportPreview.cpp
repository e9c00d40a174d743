/*
 * Shows a rendered report's pages below a tool bar whose buttons carry icons drawn in code, and
 * routes page moves, zoom, printing and export to the page view, the painter and the export
 * functions. A long report can first appear from its opening pages. completeInBackground runs the
 * caller's prepare step on this thread, then lays out the whole report on a pool thread. The
 * result comes back through a queued call and finishLayout puts it in their place. Until then
 * printing and exporting are refused. The print-dialog hook, the queued save names and the last
 * export folder are statics that every preview in the process shares. TKvPreviewDialog wraps one
 * preview in a window sized to the screen.
 */
#include "KvReportPreview.h"

#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvMessages.h"
#include "KvPageView.h"
#include "KvReportEngine.h"
#include "KvReportExport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One hook for the whole process; while it holds a function, printWithDialog calls it instead of
// opening a QPrintDialog.
std::function<bool(QPrinter&)>& printDialogHook() {
    static std::function<bool(QPrinter&)> hook;
    return hook;
}

// Names are taken first in, first out by askFileName whatever the export kind; a queued empty name
// makes exportAs return false as a cancel does.
QStringList& queuedFileNames() {
    static QStringList names;
    return names;
}

// The folder of the last export, so that a series of exports lands together.
QString& lastExportFolder() {
    // Empty until the first export that succeeds; askFileName then falls back to the Documents
    // folder.
    static QString folder;
    return folder;
}

enum class Glyph { First, Prior, Next, Last, ZoomIn, ZoomOut, FitWidth, FitPage, Print, Export, Close };

// The tool bar's pictures, drawn here so that the report library needs no picture files.
QIcon glyph(Glyph g) {
    // Icons are laid out in a 24 by 24 logical grid; with a ratio of 2 the pixmap has 48 by 48
    // pixels but the coordinates below stay the same. Without an application object the ratio is
    // 1.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(24, 24) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x2f, 0x4f, 0x6f);
    QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    // A filled arrowhead 7 units wide spanning y 5 to 19, pointing left with its tip at x or right
    // with its tip at x + 7. For example, triangle(9, true) fills x 9 to 16, just right of the bar
    // that First draws at x 6.
    const auto triangle = [&](qreal x, bool left) {
        QPainterPath path;
        if (left) {
            path.moveTo(x + 7, 5);
            path.lineTo(x, 12);
            path.lineTo(x + 7, 19);
        } else {
            path.moveTo(x, 5);
            path.lineTo(x + 7, 12);
            path.lineTo(x, 19);
        }
        path.closeSubpath();
        p.setBrush(ink);
        p.drawPath(path);
    };
    const auto page = [&](const QRectF& r) {
        p.setBrush(Qt::white);
        p.drawRect(r);
    };
    // A white lens from 3 to 16 with a handle to the corner and a minus bar; the vertical stroke
    // turns the minus into a plus.
    const auto magnifier = [&](bool plus) {
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(3, 3, 13, 13));
        p.drawLine(QPointF(14, 14), QPointF(21, 21));
        p.drawLine(QPointF(6.5, 9.5), QPointF(12.5, 9.5));
        if (plus)
            p.drawLine(QPointF(9.5, 6.5), QPointF(9.5, 12.5));
    };
    switch (g) {
    case Glyph::First:
        p.drawLine(QPointF(6, 5), QPointF(6, 19));
        triangle(9, true);
        break;
    case Glyph::Prior:
        triangle(8, true);
        break;
    case Glyph::Next:
        triangle(9, false);
        break;
    case Glyph::Last:
        triangle(8, false);
        p.drawLine(QPointF(18, 5), QPointF(18, 19));
        break;
    case Glyph::ZoomIn:
        magnifier(true);
        break;
    case Glyph::ZoomOut:
        magnifier(false);
        break;
    case Glyph::FitWidth:
        page(QRectF(6, 3, 12, 18));
        p.drawLine(QPointF(2, 12), QPointF(22, 12));
        p.drawLine(QPointF(2, 12), QPointF(5, 9));
        p.drawLine(QPointF(2, 12), QPointF(5, 15));
        p.drawLine(QPointF(22, 12), QPointF(19, 9));
        p.drawLine(QPointF(22, 12), QPointF(19, 15));
        break;
    case Glyph::FitPage:
        page(QRectF(5, 2, 14, 20));
        p.drawLine(QPointF(8, 7), QPointF(16, 7));
        p.drawLine(QPointF(8, 11), QPointF(16, 11));
        p.drawLine(QPointF(8, 15), QPointF(13, 15));
        break;
    case Glyph::Print:
        page(QRectF(7, 3, 10, 6));
        p.setBrush(QColor(0xd8, 0xe0, 0xe8));
        p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
        page(QRectF(7, 14, 10, 7));
        break;
    case Glyph::Export:
        page(QRectF(4, 3, 12, 18));
        p.drawLine(QPointF(10, 12), QPointF(21, 12));
        p.drawLine(QPointF(21, 12), QPointF(17, 8));
        p.drawLine(QPointF(21, 12), QPointF(17, 16));
        break;
    case Glyph::Close:
        // The pen was copied into the painter by setPen, so changing it has no effect until it is
        // set again.
        pen.setColor(QColor(0xa0, 0x30, 0x30));
        pen.setWidthF(2.5);
        p.setPen(pen);
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    }
    p.end();
    return QIcon(pixmap);
}

struct ExportKind {
    const char* caption; // menu text
    const char* filter;  // save dialog filter
    const char* suffix;
};

// The table is indexed by the enum's value, so its seven rows must keep the order exPdf … exJpeg.
const ExportKind& exportKind(TKvReportPreview::TExport kind) {
    static const ExportKind kinds[] = {
        {"PDF (.pdf)", "Dokumen PDF (*.pdf)", "pdf"},
        {"OpenDocument Text (.odt)", "Dokumen ODT (*.odt)", "odt"},
        {"HTML (.html)", "Halaman HTML (*.html *.htm)", "html"},
        {"CSV (.csv)", "Data CSV (*.csv)", "csv"},
        {"Excel (.xlsx)", "Buku kerja Excel (*.xlsx)", "xlsx"},
        {"Gambar PNG (.png)", "Gambar PNG (*.png)", "png"},
        {"Gambar JPEG (.jpg)", "Gambar JPEG (*.jpg *.jpeg)", "jpg"},
    };
    return kinds[kind];
}

// A file name made of the title: no characters a file system refuses.
QString fileNameOf(const QString& title) {
    // Trimmed first, so a title of only spaces ends as "Laporan"; "Stok: 1/2" becomes "Stok_ 1_2".
    QString name = title.trimmed();
    static const QString bad = QStringLiteral("\\/:*?\"<>|");
    // Control characters below code 32 are replaced as well as the characters Windows forbids.
    for (QChar& c : name)
        if (bad.contains(c) || c.unicode() < 32)
            c = u'_';
    return name.isEmpty() ? QStringLiteral("Laporan") : name;
}

} // namespace

// m_view must exist before buildToolBar, which connects the zoom buttons to it and sizes the page
// validator from m_report.
TKvReportPreview::TKvReportPreview(std::unique_ptr<TKvRenderedReport> report, TKvDataset* dataset,
                                   const QString& title, QWidget* parent)
    : QWidget(parent), m_report(std::move(report)), m_dataset(dataset), m_title(title) {
    setAutoFillBackground(true);
    m_view = new TKvPageView(*m_report, this);
    m_view->setObjectName(QStringLiteral("prvReport"));
    // Scrolling through the pages moves the current page, which this keeps in step with the page
    // field and the arrow buttons.
    connect(m_view, &TKvPageView::currentPageChanged, this, &TKvReportPreview::updatePageInfo);

    // Creates the widgets the layout loops below add; before this call those pointers are null.
    buildToolBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlToolBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    barLayout->setSpacing(2);
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnFirst, btnPrior, edtPage, lblPageCount, btnNext, btnLast})
        barLayout->addWidget(w);
    barLayout->addSpacing(12);
    for (QWidget* w : std::initializer_list<QWidget*>{btnZoomIn, btnZoomOut, btnFitWidth, btnFitPage})
        barLayout->addWidget(w);
    barLayout->addSpacing(12);
    barLayout->addWidget(btnPrint);
    barLayout->addWidget(btnExport);
    barLayout->addWidget(lblProgress);
    barLayout->addWidget(pbLayout);
    barLayout->addStretch(1);
    barLayout->addWidget(btnClose);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);

    // Fires only while focus is inside the preview, so two previews on one screen do not both
    // react; the owner decides how to close.
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &TKvReportPreview::closeRequested);

    // The page field and the arrow buttons get their first values only here.
    m_view->fitToWidth();
    updatePageInfo();
}

TKvReportPreview::~TKvReportPreview() {
    // The pages paint from the report, which goes before the children do.
    delete m_view;
}

void TKvReportPreview::buildToolBar() {
    // The tip doubles as the button text, which shows only for withText buttons; NoFocus keeps the
    // keyboard on the page view after a click.
    const auto button = [this](const char* name, Glyph g, const QString& tip, bool withText = false) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(glyph(g));
        b->setIconSize(QSize(20, 20));
        b->setToolTip(tip);
        b->setText(tip);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(withText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        return b;
    };
    btnFirst = button("btnFirst", Glyph::First, QStringLiteral("Halaman pertama"));
    btnPrior = button("btnPrior", Glyph::Prior, QStringLiteral("Halaman sebelumnya"));
    btnNext = button("btnNext", Glyph::Next, QStringLiteral("Halaman berikutnya"));
    btnLast = button("btnLast", Glyph::Last, QStringLiteral("Halaman terakhir"));
    btnZoomIn = button("btnZoomIn", Glyph::ZoomIn, QStringLiteral("Perbesar"));
    btnZoomOut = button("btnZoomOut", Glyph::ZoomOut, QStringLiteral("Perkecil"));
    btnFitWidth = button("btnFitWidth", Glyph::FitWidth, QStringLiteral("Selebar jendela"));
    btnFitPage = button("btnFitPage", Glyph::FitPage, QStringLiteral("Satu halaman penuh"));
    btnPrint = button("btnPrint", Glyph::Print, QStringLiteral("Cetak"), true);
    btnExport = button("btnExport", Glyph::Export, QStringLiteral("Ekspor"), true);
    btnClose = button("btnClose", Glyph::Close, QStringLiteral("Tutup"), true);
    // These three show their caption as text, so their tooltips are replaced with longer ones
    // naming the shortcuts.
    btnPrint->setToolTip(QStringLiteral("Cetak ke printer (Ctrl+P)"));
    btnPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    btnExport->setToolTip(QStringLiteral("Ekspor ke file"));
    btnClose->setToolTip(QStringLiteral("Tutup pratinjau (Esc)"));

    edtPage = new QLineEdit(this);
    edtPage->setObjectName(QStringLiteral("edtPage"));
    edtPage->setToolTip(QStringLiteral("Nomor halaman"));
    edtPage->setAlignment(Qt::AlignRight);
    // Room for five digits plus the frame padding.
    edtPage->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    // At least 1 so that an empty report still has a valid range; finishLayout installs a new
    // validator once the whole report's page count is known.
    edtPage->setValidator(new QIntValidator(1, std::max(1, m_report->pageCount()), edtPage));
    lblPageCount = new QLabel(this);
    lblPageCount->setObjectName(QStringLiteral("lblPageCount"));
    lblPageCount->setContentsMargins(4, 0, 4, 0);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setContentsMargins(8, 0, 4, 0);
    lblProgress->hide();
    pbLayout = new QProgressBar(this);
    pbLayout->setObjectName(QStringLiteral("pbLayout"));
    pbLayout->setRange(0, 0); // how far the layout is cannot be known: a moving bar
    pbLayout->setMaximumWidth(60);
    pbLayout->setMaximumHeight(14);
    pbLayout->setTextVisible(false);
    pbLayout->hide();

    pmExport = new QMenu(this);
    pmExport->setObjectName(QStringLiteral("pmExport"));
    static const char* const actionNames[] = {"actExportPdf", "actExportOdt",  "actExportHtml",
                                              "actExportCsv", "actExportXlsx", "actExportPng",
                                              "actExportJpeg"};
    // Separators before CSV and PNG split the menu into document, data and picture exports;
    // actionNames is indexed by k as well, so it follows the enum order.
    for (int k = exPdf; k <= exJpeg; ++k) {
        if (k == exCsv || k == exPng)
            pmExport->addSeparator();
        QAction* a = pmExport->addAction(QString::fromUtf8(exportKind(TExport(k)).caption));
        a->setObjectName(QString::fromLatin1(actionNames[k]));
        // k is captured by value; each action keeps its own export kind.
        connect(a, &QAction::triggered, this, [this, k] { exportAs(TExport(k)); });
    }
    btnExport->setMenu(pmExport);
    // A click opens the menu at once; the button's clicked signal is not used.
    btnExport->setPopupMode(QToolButton::InstantPopup);

    connect(btnFirst, &QToolButton::clicked, this, [this] { goToPage(1); });
    // updatePageInfo disables Prior and Next at the first and last page, so these targets stay
    // within 1 to pageCount when they come from the buttons.
    connect(btnPrior, &QToolButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(btnNext, &QToolButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    connect(btnLast, &QToolButton::clicked, this, [this] { goToPage(pageCount()); });
    // Text that is not a number, such as an emptied field, is replaced by the current page's
    // number instead of moving.
    connect(edtPage, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const int page = edtPage->text().toInt(&ok);
        if (ok)
            goToPage(page);
        else
            updatePageInfo();
    });
    // Each click scales by 1.25, so zoom in followed by zoom out returns to the same scale.
    connect(btnZoomIn, &QToolButton::clicked, this, [this] { m_view->zoomIn(1.25); });
    connect(btnZoomOut, &QToolButton::clicked, this, [this] { m_view->zoomOut(1.25); });
    connect(btnFitWidth, &QToolButton::clicked, m_view, &TKvPageView::fitToWidth);
    connect(btnFitPage, &QToolButton::clicked, m_view, &TKvPageView::fitInView);
    connect(btnPrint, &QToolButton::clicked, this, [this] { printWithDialog(); });
    connect(btnClose, &QToolButton::clicked, this, &TKvReportPreview::closeRequested);
}

// Counts the view's pages, so while a long report is pending this leaves out the page that is held
// back.
int TKvReportPreview::pageCount() const {
    return m_view->pageCount();
}

namespace {

// What the layout thread hands back.
struct TLaidOut {
    // Either a report or an error text; it is shared so that the worker and the queued call can
    // both hold it.
    std::unique_ptr<TKvRenderedReport> report;
    QString error;
};

// An EKvError carries the message meant for the user; any other exception falls back to what()
// decoded as local 8-bit text.
QString exceptionText(const std::exception& e) {
    if (const auto* error = dynamic_cast<const EKvError*>(&e))
        return error->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

void TKvReportPreview::completeInBackground(
    std::function<std::shared_ptr<const TKvPreparedReport>()> prepare) {
    m_pending = true;
    // The last laid-out page may be cut off where the row limit stopped, so it is held back: nine
    // pages show as eight, and a single page still shows.
    m_view->setReport(*m_report, std::max(1, m_report->pageCount() - 1));
    lblProgress->setText(QStringLiteral("Menyusun halaman..."));
    lblProgress->show();
    pbLayout->show();
    // Disabling the buttons also stops Ctrl+P; refusedWhilePending covers calls made directly.
    btnPrint->setEnabled(false);
    btnExport->setEnabled(false);
    updatePageInfo();
    // After the first pages have been painted: reading the datasets takes a moment.
    QTimer::singleShot(0, this, [this, prepare = std::move(prepare)] {
        std::shared_ptr<const TKvPreparedReport> prepared;
        try {
            // A failing prepare ends as a failed layout: the first pages stay and the error goes
            // to lblProgress.
            prepared = prepare();
        } catch (const std::exception& e) {
            finishLayout(nullptr, exceptionText(e));
            return;
        }
        // The layout cannot be stopped halfway; should this preview close first, the job (owned
        // by the application, on this thread) still receives it and frees it here.
        auto* job = new QObject(qApp);
        // The preview may be deleted before the layout ends; the guard tells the queued call
        // whether to hand the report over.
        const QPointer<TKvReportPreview> self(this);
        // moveToThread must run on the thread that owns the object, so the worker pushes the new
        // report to this thread before handing it back.
        QThread* here = thread();
        // The prepared input is shared and const, so the worker reads it while this thread has
        // moved on.
        QThreadPool::globalInstance()->start([prepared, job, self, here] {
            auto laidOut = std::make_shared<TLaidOut>();
            try {
                laidOut->report = LayOutReport(*prepared);
                laidOut->report->moveToThread(here);
            } catch (const std::exception& e) {
                laidOut->error = exceptionText(e);
            } catch (...) {
                // Anything that is not a std::exception still ends the wait with a message rather
                // than leaving the preview pending.
                laidOut->error = QStringLiteral("Kesalahan tak dikenal");
            }
            // Queued to job, which lives on this thread, so the hand-over and the freeing run on
            // the GUI thread even after the preview is gone.
            QMetaObject::invokeMethod(
                job,
                [job, self, laidOut] {
                    if (self)
                        self->finishLayout(std::move(laidOut->report), laidOut->error);
                    // After a hand-over this is already empty; otherwise the report is freed here,
                    // on the thread it was moved to.
                    laidOut->report.reset();
                    job->deleteLater();
                },
                Qt::QueuedConnection);
        });
    });
}

// On failure m_pending stays true, so printing and exporting remain refused. refusedWhilePending
// then finds the bar hidden and an error in the tooltip, and repeats the error as a warning.
void TKvReportPreview::finishLayout(std::unique_ptr<TKvRenderedReport> whole, const QString& error) {
    pbLayout->hide();
    if (!whole) {
        // The first pages stay readable; what could not be laid out is said where the progress was.
        lblProgress->setText(QStringLiteral("Laporan tidak bisa disusun seluruhnya: ") + error);
        lblProgress->setToolTip(error);
        Q_EMIT completed();
        return;
    }
    // The view switches to the new report before the old one is destroyed by the assignment below,
    // so it never paints from a freed report.
    m_view->setReport(*whole);
    m_report = std::move(whole);
    m_pending = false;
    lblProgress->hide();
    btnPrint->setEnabled(true);
    btnExport->setEnabled(true);
    edtPage->setValidator(new QIntValidator(1, std::max(1, m_report->pageCount()), edtPage));
    updatePageInfo();
    // Emitted on both paths; isComplete tells the two apart.
    Q_EMIT completed();
}

int TKvReportPreview::currentPage() const {
    return m_view->currentPage();
}

void TKvReportPreview::setCurrentPage(int page) {
    goToPage(page);
}

void TKvReportPreview::goToPage(int page) {
    m_view->setCurrentPage(page);
    updatePageInfo();
}

void TKvReportPreview::updatePageInfo() {
    // The page field is rewritten unless it already holds this number while the user is typing
    // there, which would move their cursor.
    const int page = std::clamp(m_view->currentPage(), 1, pageCount());
    if (!edtPage->hasFocus() || edtPage->text().toInt() != page)
        edtPage->setText(QString::number(page));
    // The total is unknown until the whole report is laid out.
    lblPageCount->setText(m_pending ? QStringLiteral("dari ...")
                                    : QStringLiteral("dari %1").arg(pageCount()));
    btnFirst->setEnabled(page > 1);
    btnPrior->setEnabled(page > 1);
    btnNext->setEnabled(page < pageCount());
    btnLast->setEnabled(page < pageCount());
}

void TKvReportPreview::scrollBy(int delta, bool horizontal) {
    // With a step of 20, a notch of 120 moves 60 units and a touchpad's 40 moves 20; positive
    // deltas scroll back. Multiplying before dividing keeps small deltas from rounding to zero.
    QScrollBar* bar = horizontal ? m_view->horizontalScrollBar() : m_view->verticalScrollBar();
    // One notch (120) scrolls three lines, as the wheel does over the pages themselves.
    bar->setValue(bar->value() - delta * 3 * bar->singleStep() / 120);
}

// While the layout runs, or before any error, it says to wait; after a failure the bar is hidden
// and the error is in the tooltip, so the label's error text is shown as a warning.
bool TKvReportPreview::refusedWhilePending() {
    if (!m_pending)
        return false;
    // Only the first pages are here: printing or exporting them would pass for the whole report.
    if (!pbLayout->isHidden() || lblProgress->toolTip().isEmpty())
        ShowInfo(QStringLiteral("Halaman laporan masih disusun. Tunggu sampai selesai, lalu ulangi."));
    else
        ShowWarning(lblProgress->text());
    return true;
}

bool TKvReportPreview::printWithDialog() {
    if (refusedWhilePending())
        return false;
    try {
        QPrinter printer(QPrinter::HighResolution);
        // Full page puts the painter's origin at the paper corner, as the report's own margins
        // expect.
        printer.setFullPage(true);
        printer.setPageLayout(m_report->pageLayout());
        printer.setDocName(m_title);
        // Proposes every page as the range in the dialog.
        printer.setFromTo(1, pageCount());
        bool accepted = false;
        // The hook stands in for the dialog: it may change the printer and returns whether to
        // print.
        if (printDialogHook()) {
            accepted = printDialogHook()(printer);
        } else {
            QPrintDialog dialog(&printer, this);
            dialog.setWindowTitle(QStringLiteral("Cetak"));
            dialog.setMinMax(1, pageCount());
            dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
            accepted = dialog.exec() == QDialog::Accepted;
        }
        if (!accepted)
            return false;
        // The dialog may have chosen another paper; the report keeps its own.
        printer.setFullPage(true);
        // The printer may refuse the report's whole layout; then at least the paper size follows
        // the report.
        if (!printer.setPageLayout(m_report->pageLayout()))
            printer.setPageSize(m_report->pageLayout().pageSize());
        QPainter painter;
        // The throw is caught below and shown; nothing has been printed yet.
        if (!painter.begin(&printer) || printer.printerState() == QPrinter::Error)
            throw EKvError(QStringLiteral("Printer \"%1\" tidak bisa dipakai.").arg(printer.printerName()));
        int first = 1, last = pageCount();
        // A range is clamped to the report: 3–99 of 10 pages prints 3–10, and 5–2 prints only page
        // 5.
        if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
            first = std::max(1, printer.fromPage());
            last = std::min(pageCount(), std::max(first, printer.toPage()));
        } else if (printer.printRange() == QPrinter::CurrentPage) {
            first = last = currentPage();
        }
        // The whole report goes through paintAll; a part is painted page by page.
        if (first == 1 && last == pageCount()) {
            m_report->paintAll(painter, printer);
        } else {
            const qreal dpi = printer.logicalDpiX();
            const QRectF full = printer.pageLayout().fullRectPixels(int(dpi));
            const QRectF paint = printer.pageLayout().paintRectPixels(int(dpi));
            for (int page = first; page <= last; ++page) {
                if (page > first)
                    printer.newPage();
                painter.save();
                // Shifts the origin by the difference between the paper's and the printable area's
                // top-left corners; the shift is zero when they coincide.
                painter.translate(full.topLeft() - paint.topLeft());
                // paintPage counts pages from 0, the range from 1.
                m_report->paintPage(painter, page - 1, dpi);
                painter.restore();
            }
        }
        // end() reports whether the print system took the job.
        if (!painter.end() || printer.printerState() == QPrinter::Error)
            throw EKvError(
                QStringLiteral("Printer \"%1\" menolak pekerjaan cetak.").arg(printer.printerName()));
        return true;
    } catch (const EKvError& e) {
        // Failures are shown here and turn into a false return, so callers only learn that nothing
        // was printed.
        ShowError(QStringLiteral("Tidak bisa mencetak.\n") + e.message());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Tidak bisa mencetak.\n") + QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// Process-wide; an empty function brings the real dialog back.
void TKvReportPreview::setPrintDialogHook(std::function<bool(QPrinter&)> hook) {
    printDialogHook() = std::move(hook);
}

void TKvReportPreview::setNextSaveFileName(const QString& fileName) {
    queuedFileNames().append(fileName);
}

// A queued test name is returned as is, without a dialog. Otherwise the proposal for a title
// "Stok/Gudang" exported as CSV is "Stok_Gudang.csv" in the last export folder or Documents.
QString TKvReportPreview::askFileName(TExport kind) {
    if (!queuedFileNames().isEmpty())
        return queuedFileNames().takeFirst();
    QString folder = lastExportFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const ExportKind& k = exportKind(kind);
    const QString proposal =
        QDir(folder).filePath(fileNameOf(m_title) + QLatin1Char('.') + QString::fromLatin1(k.suffix));
    return QFileDialog::getSaveFileName(this, QStringLiteral("Ekspor ke ") + QString::fromUtf8(k.caption),
                                        proposal, QString::fromUtf8(k.filter));
}

bool TKvReportPreview::exportAs(TExport kind) {
    if (refusedWhilePending())
        return false;
    QString path = askFileName(kind);
    if (path.isEmpty())
        return false;
    // Compared in lower case, so "LAPORAN.PDF" fits the PDF kind.
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString wanted = QString::fromLatin1(exportKind(kind).suffix);
    // HTML also accepts .htm and JPEG also .jpeg, as their dialog filters do.
    const bool fits = suffix == wanted || (kind == exHtml && suffix == QLatin1String("htm")) ||
                      (kind == exJpeg && suffix == QLatin1String("jpeg"));
    // The suffix is appended, not replaced: "data.txt" for CSV becomes "data.txt.csv" and
    // "laporan" for PDF becomes "laporan.pdf".
    if (!fits)
        path += QLatin1Char('.') + wanted;
    try {
        exportTo(kind, path);
        // Only a successful export moves the proposed folder.
        lastExportFolder() = QFileInfo(path).absolutePath();
        return true;
    } catch (const EKvError& e) {
        ShowError(QStringLiteral("Ekspor gagal.\n") + e.message());
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Ekspor gagal.\n") + QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void TKvReportPreview::exportTo(TExport kind, const QString& path) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor also when an export throws.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    switch (kind) {
    case exPdf:
        ExportPdf(*m_report, path);
        break;
    case exOdt:
        ExportOdt(*m_report, path);
        break;
    case exHtml:
        ExportHtml(*m_report, path);
        break;
    case exCsv:
    case exXlsx:
        // The dataset is held through a QPointer, which turns null if the dataset is destroyed
        // while the preview is open.
        if (!m_dataset)
            throw EKvError(QStringLiteral("Data laporan sudah tidak tersedia."));
        if (kind == exCsv)
            ExportCsv(*m_dataset, path);
        else
            ExportXlsx(*m_dataset, path);
        break;
    case exPng:
        // Several pages give several files beside the chosen path; the list of files written is
        // not used here.
        ExportImages(*m_report, path, "PNG");
        break;
    case exJpeg:
        ExportImages(*m_report, path, "JPEG");
        break;
    }
}

// ---------------------------------------------------------------------------------------

TKvPreviewDialog::TKvPreviewDialog(TKvReportPreview* preview, QWidget* parent)
    : QDialog(parent), m_preview(preview) {
    // Reparenting the preview makes the dialog own it, so the preview is deleted with the window.
    setObjectName(QStringLiteral("dlgPratinjau"));
    setWindowTitle(QStringLiteral("Pratinjau - ") + preview->title());
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    preview->setParent(this);
    layout->addWidget(preview);
    // Most of the screen, but never more than it.
    QSize size(1000, 760);
    // With no screen found the window keeps 1000 by 760.
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableSize();
        // On a 1366 by 728 area the limit is 1229 by 655, so the window becomes 1000 by 655.
        size = size.boundedTo(room * 0.9);
    }
    resize(size);
}
