#pragma once

#include "BackupTypes.h"

#include <QDialog>
#include <QList>

class QLabel;
class QProgressBar;
class QPushButton;

// The modal window over a backup, verification or restore: the steps of the task with the
// current one in bold, a bar with tables or bytes done of the total, and Batal, which stops the
// task where it still can be stopped (a restore not any more once it swaps the data).
class TfrmBackupProgress : public QDialog {
    Q_OBJECT
public:
    TfrmBackupProgress(const QString& title, const QList<TBackupPhase>& phases, QWidget* parent = nullptr);

    // The callbacks for the task; log receives the task's lines for the status log.
    TBackupProgress progress(std::function<void(const QString&)> log);
    bool cancelRequested() const { return m_cancelRequested; }
    TBackupPhase currentPhase() const { return m_phase; }

    QLabel* lblFase = nullptr;
    QLabel* lblDetail = nullptr;
    QProgressBar* pbProgress = nullptr;
    QPushButton* btnBatal = nullptr;

protected:
    void reject() override; // Esc and the close button ask to stop, as Batal does

private:
    void showPhase(TBackupPhase phase, qint64 total, TProgressUnit unit);
    void showDone(qint64 done);
    void requestCancel();

    QList<TBackupPhase> m_phases;
    TBackupPhase m_phase = TBackupPhase::Memeriksa;
    qint64 m_total = 0;
    TProgressUnit m_unit = TProgressUnit::None;
    bool m_cancelRequested = false;
    bool m_cancellable = true;
};
