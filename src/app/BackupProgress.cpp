/*
 * Runs the modal progress window for a long task. The constructor builds the step line, the bar,
 * the detail line and Batal. progress() gives the task a TBackupProgress whose callbacks all write
 * back into this window: phase moves to a step and resets the bar, advance reports units done,
 * cancelled polls whether Batal was pressed, and cancellable says whether stopping is still
 * allowed. Cancelling only raises a flag, and the task stops only when it polls it. The callbacks
 * capture this, so the window must outlive the task's use of them.
 */
#include "BackupProgress.h"

#include "KvComponents.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QString megabytes(qint64 bytes) {
    return QLocale().toString(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

} // namespace

TfrmBackupProgress::TfrmBackupProgress(const QString& title, const QList<TBackupPhase>& phases,
                                       QWidget* parent)
    : QDialog(parent), m_phases(phases) {
    setObjectName(QStringLiteral("frmBackupProgress"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Not one of the screens a logout closes: it belongs to the task that opened it.
    SetFormOwner(this, nullptr);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(10);
    lblFase = new QLabel(this);
    lblFase->setObjectName(QStringLiteral("lblFase"));
    lblFase->setTextFormat(Qt::RichText);
    layout->addWidget(lblFase);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setMinimumWidth(420);
    // A 0..0 range shows Qt's busy bar until a phase with a known total arrives.
    pbProgress->setRange(0, 0);
    layout->addWidget(pbProgress);
    lblDetail = new QLabel(this);
    lblDetail->setObjectName(QStringLiteral("lblDetail"));
    layout->addWidget(lblDetail);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnBatal = new QPushButton(QStringLiteral("Batal"), this);
    btnBatal->setObjectName(QStringLiteral("btnBatal"));
    btnBatal->setAutoDefault(false);
    buttons->addWidget(btnBatal);
    layout->addLayout(buttons);
    connect(btnBatal, &QPushButton::clicked, this, &TfrmBackupProgress::requestCancel);
    // The first listed phase is shown at once, or Memeriksa if the list is empty, with no total,
    // so the bar starts busy.
    showPhase(phases.value(0, TBackupPhase::Memeriksa), 0, TProgressUnit::None);
}

TBackupProgress TfrmBackupProgress::progress(std::function<void(const QString&)> log) {
    TBackupProgress p;
    // Every callback captures this and calls back into the window's own methods.
    p.phase = [this](TBackupPhase phase, qint64 total, TProgressUnit unit) { showPhase(phase, total, unit); };
    p.advance = [this](qint64 done) { showDone(done); };
    p.log = std::move(log);
    p.cancelled = [this] { return m_cancelRequested; };
    p.cancellable = [this](bool possible) {
        m_cancellable = possible;
        // Once a cancel is requested the button stays disabled, even if the task later reports
        // cancellable(true).
        btnBatal->setEnabled(possible && !m_cancelRequested);
    };
    return p;
}

void TfrmBackupProgress::showPhase(TBackupPhase phase, qint64 total, TProgressUnit unit) {
    m_phase = phase;
    m_total = total;
    m_unit = unit;
    QStringList steps;
    // Phases before the current one are shown green with a check, the current one bold, later ones
    // grey. For A, B, C with B current: "A ✓ → B (bold) → C". A phase that is not in m_phases
    // leaves every step green with a check.
    bool passed = true;
    for (TBackupPhase p : m_phases) {
        // Each step's text is escaped before it goes into the rich-text label.
        const QString text = PhaseText(p).toHtmlEscaped();
        if (p == phase) {
            steps << QStringLiteral("<b>%1</b>").arg(text);
            passed = false;
        } else {
            steps << (passed ? QStringLiteral("<span style='color:#2e7d32'>%1 \u2713</span>").arg(text)
                             : QStringLiteral("<span style='color:#808080'>%1</span>").arg(text));
        }
    }
    lblFase->setText(steps.join(QStringLiteral(" &rarr; ")));
    // Selesai fills the bar as 1 of 1 and disables Batal for good, since nothing is left to stop.
    if (phase == TBackupPhase::Selesai) {
        pbProgress->setRange(0, 1);
        pbProgress->setValue(1);
        lblDetail->setText(QStringLiteral("Selesai"));
        btnBatal->setEnabled(false);
    } else if (total > 0) {
        // The per-mille range gives 0.1 % steps whatever the total. showDone(0) writes the first
        // "0 dari N" line.
        pbProgress->setRange(0, 1000);
        pbProgress->setValue(0);
        showDone(0);
    } else {
        pbProgress->setRange(0, 0); // busy, without a known end
        lblDetail->setText(PhaseText(phase) + QStringLiteral("..."));
    }
    // repaint() paints the window at once instead of waiting for the event loop to schedule it.
    if (isVisible())
        repaint();
}

void TfrmBackupProgress::showDone(qint64 done) {
    // With no known total the bar stays busy and the reported counts are ignored.
    if (m_total <= 0)
        return;
    // For example, 37 of 120 tables gives 37 × 1000 / 120 = 308, i.e. 30.8 %. The clamp and qMin
    // keep a count past the total at 100 % and at "120 dari 120". With the None unit only the bar
    // moves.
    pbProgress->setValue(int(std::clamp<qint64>(done * 1000 / m_total, 0, 1000)));
    if (m_unit == TProgressUnit::Tables)
        lblDetail->setText(QStringLiteral("%1 dari %2 tabel").arg(qMin(done, m_total)).arg(m_total));
    else if (m_unit == TProgressUnit::Bytes)
        lblDetail->setText(
            QStringLiteral("%1 dari %2").arg(megabytes(qMin(done, m_total)), megabytes(m_total)));
}

void TfrmBackupProgress::requestCancel() {
    // Nothing happens while the task has said it cannot stop, or when a cancel is already pending.
    if (!m_cancellable || m_cancelRequested)
        return;
    m_cancelRequested = true;
    btnBatal->setEnabled(false);
    // Only the flag changes here; the task sees it through cancelled() and stops on its own.
    lblDetail->setText(QStringLiteral("Membatalkan..."));
}

void TfrmBackupProgress::reject() {
    // The base reject() is never called, so Esc and the close button never close the window; they
    // only request a cancel.
    requestCancel();
}
