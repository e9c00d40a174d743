#pragma once

#include "BackupTypes.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class TProgressSink;

// One run of a MariaDB command-line tool (the dump tool or the client) against the target's
// server. The password reaches it only through an option file of mode 0600 in a private
// temporary folder, which goes when this object does; the rest are arguments of a list, with
// no shell in between. Always TCP.
class TClientTool {
public:
    enum class Kind { Dump, Client };
    TClientTool(Kind kind, const TBackupTarget& target);
    ~TClientTool();
    TClientTool(const TClientTool&) = delete;
    TClientTool& operator=(const TClientTool&) = delete;

    // The executable found on the search path (mariadb-dump, else mysqldump; mariadb, else mysql).
    // Throws EBackupError when neither is installed.
    static QString FindProgram(Kind kind);

    // Connection options: the option file first (the tools read it only there), then TCP, host, port.
    QStringList connectionArguments() const;
    QString optionFile() const { return m_optionFile; }

    void start(const QStringList& arguments);
    QProcess& process() { return *m_process; }

    // Runs the event loop until the process has ended or ready() (when given) says to go on;
    // polls cancellation every 50 ms (the process is killed when it is asked for).
    void wait(TProgressSink& sink, const std::function<bool()>& ready = {});
    // Ends the process at once and waits for it.
    void kill();

    // Lines of the error output that are progress reports, not errors: the filter takes them.
    void setProgressLineFilter(std::function<bool(const QString& line)> filter) {
        m_progressFilter = std::move(filter);
    }
    // What the tool wrote to its error output apart from progress lines (limited), and whether
    // it ended normally with 0.
    QString errorOutput() const { return QString::fromLocal8Bit(m_stderr).trimmed(); }
    bool succeeded() const;

private:
    Kind m_kind;
    TBackupTarget m_target;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_optionFile;
    std::unique_ptr<QProcess> m_process;
    void takeErrorOutput(bool all);
    QByteArray m_stderr;
    QByteArray m_stderrLine;
    std::function<bool(const QString&)> m_progressFilter;
};

// The text of an option file value: quoted, with backslash and quote escaped.
QByteArray OptionFileValue(const QString& value);
