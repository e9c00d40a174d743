/*
 * Builds the stock report screen for a single day: stock per goods and warehouse as at a chosen
 * date, narrowed by the category panel. The constructor adds the one report to pmLaporan and swaps
 * the frame's period panel for a day picker. It also adds a sort panel, and keeps both hidden
 * until the report is chosen. The first time the screen is shown, PilihLapStokPertanggal is
 * called, which marks the report as chosen and reveals both panels. BuildReportQuery and
 * PreviewReport each show a busy window on this thread while the query runs and the pages are laid
 * out.
 */
#include "LapStok.h"

#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "KvIcons.h"
#include "KvMessages.h"
#include "KvPeriodPanel.h"
#include "KvRollOut.h"
#include "StockCategoryPanel.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString ReportTemplate = QStringLiteral("LapStokPertanggal.fr3");
const QString ReportAlias = QStringLiteral("LaporanStok");

// A window that says what the report is doing while a large shop's stock is summed and laid out;
// the work runs on this thread, so it is painted before each step.
class TReportProgress {
public:
    explicit TReportProgress(QWidget* parent)
        : m_dialog(QStringLiteral("Menghitung stok barang..."), QString(), 0, 0, parent) {
        m_dialog.setObjectName(QStringLiteral("dlgProgress"));
        m_dialog.setWindowTitle(QStringLiteral("Laporan Stok Barang"));
        // There is no cancel button, so the summing cannot be stopped halfway.
        m_dialog.setCancelButton(nullptr);
        m_dialog.setMinimumDuration(0);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.show();
        // Events are processed while user input is excluded, so the window paints but clicks
        // cannot start other work meanwhile. The dialog closes when this object goes out of scope.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void step(const QString& text) {
        m_dialog.setLabelText(text);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    QProgressDialog m_dialog;
};

} // namespace

TfrmLaporanStok::TfrmLaporanStok(QWidget* parent) : TfrmLap(parent) {
    setObjectName(QStringLiteral("frmLaporanStok"));
    SetTitle(QStringLiteral("Laporan Stok Barang"), MenuActionIcon(QStringLiteral("_LaporanStok")));

    _LapStokPertanggal = pmLaporan->addAction(QStringLiteral("Laporan Stok Pertanggal"));
    _LapStokPertanggal->setObjectName(QStringLiteral("_LapStokPertanggal"));
    connect(_LapStokPertanggal, &QAction::triggered, this,
            [this] { RunCommand([this] { PilihLapStokPertanggal(); }); });

    // One day instead of a period.
    pnlOptTanggal->hide();
    QWidget* options = pnlOption->content();
    QVBoxLayout* column = pnlOption->contentLayout();
    // The day panel goes right after the hidden period panel, and the sort panel goes one slot
    // below it.
    const int at = column->indexOf(pnlOptTanggal) + 1;

    pnlTanggal = new QFrame(options);
    pnlTanggal->setObjectName(QStringLiteral("pnlTanggal"));
    auto* grid = new QGridLayout(pnlTanggal);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Tanggal"), pnlTanggal), 0, 0);
    dtpTanggal = new QDateEdit(QDate::currentDate(), pnlTanggal);
    dtpTanggal->setObjectName(QStringLiteral("dtpTanggal"));
    dtpTanggal->setCalendarPopup(true);
    dtpTanggal->setDisplayFormat(QStringLiteral("dd MMMM yyyy"));
    grid->addWidget(dtpTanggal, 0, 1, 1, 3);
    // A negative glyph means the button gets no icon. Empty text makes the button show only its
    // icon.
    auto dayButton = [this](const char* name, const QString& text, int glyph) {
        auto* b = new QToolButton(pnlTanggal);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        if (glyph >= 0)
            b->setIcon(KvGlyph(glyph));
        b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        return b;
    };
    btnPrevDay = dayButton("btnPrevDay", QString(), 14);
    btnHariIni = dayButton("btnHariIni", QStringLiteral("Hari Ini"), -1);
    btnNextDay = dayButton("btnNextDay", QString(), 15);
    btnPrevDay->setToolTip(QStringLiteral("Hari sebelumnya"));
    btnNextDay->setToolTip(QStringLiteral("Hari berikutnya"));
    grid->addWidget(btnPrevDay, 1, 1);
    grid->addWidget(btnHariIni, 1, 2);
    grid->addWidget(btnNextDay, 1, 3);
    connect(btnPrevDay, &QToolButton::clicked, this,
            [this] { dtpTanggal->setDate(dtpTanggal->date().addDays(-1)); });
    connect(btnNextDay, &QToolButton::clicked, this,
            [this] { dtpTanggal->setDate(dtpTanggal->date().addDays(1)); });
    connect(btnHariIni, &QToolButton::clicked, this, [this] { dtpTanggal->setDate(QDate::currentDate()); });
    column->insertWidget(at, pnlTanggal);

    pnlSortir = new TKvRollOut(QStringLiteral("Sortir >>"), 250, options);
    pnlSortir->setObjectName(QStringLiteral("pnlSortir"));
    pnlKategori = new TStockCategoryPanel(false, pnlSortir->content());
    pnlSortir->contentLayout()->addWidget(pnlKategori);
    column->insertWidget(at + 1, pnlSortir);

    // Both panels are hidden until a report is chosen, which happens on the first show.
    pnlTanggal->hide();
    pnlSortir->hide();
}

TfrmLaporanStok::~TfrmLaporanStok() = default;

void TfrmLaporanStok::PilihLapStokPertanggal() {
    m_chosen = true;
    SetReportCaption(_LapStokPertanggal->text());
    SetReportFile(ReportDir() + ReportTemplate);
    SetReportAlias(ReportAlias);
    pnlTanggal->show();
    pnlSortir->show();
}

void TfrmLaporanStok::showEvent(QShowEvent* event) {
    TfrmLap::showEvent(event);
    // The flag makes only the first show choose the report. Later shows keep whatever the user has
    // set.
    if (!m_shownOnce) {
        m_shownOnce = true;
        PilihLapStokPertanggal();
    }
}

void TfrmLaporanStok::BuildReportQuery() {
    // The category panel is validated before the report-chosen check and before anything is
    // opened.
    pnlKategori->RequireValues();
    if (!m_chosen)
        ShowWarning(QStringLiteral("Laporan belum dipilih"), true);
    const QDate day = dtpTanggal->date();
    // The frame's date variables (Tgl1, Tgl2) name the chosen day.
    dtp1->setDate(day);
    dtp2->setDate(day);
    // The progress window lives until the end of this method, so it covers the whole query run.
    TReportProgress progress(this);
    OpenReportQuery(LapStokPertanggalSQL(day, pnlKategori->filter()));
    // Display formats are set after OpenReportQuery, when the report query is open.
    for (const char* amount : {"total_stok", "hargajual1"})
        qryReport()->setDisplayFormat(QString::fromLatin1(amount), QStringLiteral(",0.##"));
}

void TfrmLaporanStok::PreviewReport() {
    // A second busy window covers page layout, which follows the query step and can take as long.
    TReportProgress progress(this);
    progress.step(QStringLiteral("Menyusun halaman laporan..."));
    TfrmLap::PreviewReport();
}

void ShowLaporanStok() {
    if (QWidget* open =
            FindForm(QString::fromLatin1(TfrmLaporanStok::staticMetaObject.className()), qApp, true)) {
        BringFormToFront(open);
        return;
    }
    // Unlike the stock card, no rights check happens here and there is no guard around
    // construction.
    auto* form = new TfrmLaporanStok;
    ShowChildForm(form);
    BringFormToFront(form);
}
