#pragma once

#include "KvExceptions.h"

#include <QString>
#include <functional>

// A server and database as the settings dialog or lumbara-admin name them. The tools always
// reach the server over TCP, so "localhost" means the server on that port, never a local socket.
struct TBackupTarget {
    QString host;
    int port = 9393;
    QString user;
    QString password;
    QString database;
};

// The steps a backup, verification or restore goes through, in the words the user sees.
enum class TBackupPhase { Memeriksa, Mencadangkan, Memuat, MemeriksaHasil, Menukar, Selesai };
QString PhaseText(TBackupPhase phase);

enum class TProgressUnit { None, Tables, Bytes };

// What a long task reports and how it is stopped. Every member may stay empty.
struct TBackupProgress {
    // A phase began; total is in unit (0: unknown).
    std::function<void(TBackupPhase phase, qint64 total, TProgressUnit unit)> phase;
    std::function<void(qint64 done)> advance;
    // A line for the status log (or standard output of the command line).
    std::function<void(const QString& line)> log;
    // Polled while the task runs; true stops it where it still can be stopped.
    std::function<bool()> cancelled;
    // Whether stopping is still possible (a restore cannot stop once its swap begins).
    std::function<void(bool possible)> cancellable;
};

// A failure of a backup task: message in Indonesian, detail the tool's or server's own words.
class EBackupError : public EKvError {
public:
    explicit EBackupError(const QString& message, const QString& detail = QString())
        : EKvError(detail.isEmpty() ? message : message + QStringLiteral(": ") + detail), m_summary(message),
          m_detail(detail) {}
    const QString& summary() const { return m_summary; }
    const QString& detail() const { return m_detail; }

private:
    QString m_summary;
    QString m_detail;
};

// The user stopped the task; everything it had made is gone.
class EBackupCancelled : public EKvError {
public:
    EBackupCancelled() : EKvError(QStringLiteral("Dibatalkan")) {}
};
