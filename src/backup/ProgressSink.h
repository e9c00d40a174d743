#pragma once

#include "BackupTypes.h"

#include <QElapsedTimer>

// The task side of TBackupProgress: null-safe calls, progress passed on at most every 50 ms,
// and the event loop kept running in between so that a window stays painted and its Batal
// button can be clicked.
class TProgressSink {
public:
    explicit TProgressSink(TBackupProgress progress);

    void phase(TBackupPhase phase, qint64 total = 0, TProgressUnit unit = TProgressUnit::None);
    // Reports done (throttled); throws EBackupCancelled when asked to stop and still allowed.
    void advance(qint64 done);
    void log(const QString& line);
    void setCancellable(bool possible);
    bool cancellable() const { return m_cancellable; }
    // Throws EBackupCancelled when the user asked to stop and stopping is still possible.
    void checkCancel();
    bool cancelRequested() const;
    // Lets the event loop run when the last time was long enough ago.
    void keepAlive();

private:
    TBackupProgress m_progress;
    QElapsedTimer m_sinceEvents;
    QElapsedTimer m_sinceReport;
    bool m_cancellable = true;
};
