/*
 * Uses two separate clocks, one that throttles reports and one that throttles the event loop, so a
 * phase change can run events without holding back the next report.
 */
#include "ProgressSink.h"

#include <QCoreApplication>

// An out-of-range phase value gives an empty string.
QString PhaseText(TBackupPhase phase) {
    switch (phase) {
    case TBackupPhase::Memeriksa:
        return QStringLiteral("Memeriksa");
    case TBackupPhase::Mencadangkan:
        return QStringLiteral("Mencadangkan");
    case TBackupPhase::Memuat:
        return QStringLiteral("Memuat");
    case TBackupPhase::MemeriksaHasil:
        return QStringLiteral("Memeriksa hasil");
    case TBackupPhase::Menukar:
        return QStringLiteral("Menukar");
    case TBackupPhase::Selesai:
        return QStringLiteral("Selesai");
    }
    return QString();
}

TProgressSink::TProgressSink(TBackupProgress progress) : m_progress(std::move(progress)) {
    m_sinceEvents.start();
    m_sinceReport.start();
}

// Phase changes are passed on at once, without the 50 ms throttle.
void TProgressSink::phase(TBackupPhase phase, qint64 total, TProgressUnit unit) {
    if (m_progress.phase)
        m_progress.phase(phase, total, unit);
    keepAlive();
}

// A dropped report also skips the cancel check, so a request to stop is noticed only on reports
// that go out. A call within 50 ms of construction is dropped too.
void TProgressSink::advance(qint64 done) {
    if (m_sinceReport.elapsed() < 50)
        return;
    m_sinceReport.restart();
    if (m_progress.advance)
        m_progress.advance(done);
    keepAlive();
    checkCancel();
}

void TProgressSink::log(const QString& line) {
    if (m_progress.log)
        m_progress.log(line);
}

void TProgressSink::setCancellable(bool possible) {
    m_cancellable = possible;
    if (m_progress.cancellable)
        m_progress.cancellable(possible);
}

// False while stopping is not allowed, even if the user has asked.
bool TProgressSink::cancelRequested() const {
    return m_cancellable && m_progress.cancelled && m_progress.cancelled();
}

void TProgressSink::checkCancel() {
    if (cancelRequested())
        throw EBackupCancelled();
}

void TProgressSink::keepAlive() {
    if (m_sinceEvents.elapsed() < 50)
        return;
    m_sinceEvents.restart();
    QCoreApplication::processEvents();
}
