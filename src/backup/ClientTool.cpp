/*
 * Runs mariadb-dump or the mariadb client (or their mysql names) as a child process against a
 * server over TCP. The constructor writes user and password into an owner-only option file in a
 * private temporary folder and starts reading error output as it arrives. start() finds the
 * program and passes connectionArguments() before the caller's arguments. wait() turns short event
 * loops until the process ends, a ready() test passes or cancellation kills it. Error lines go to
 * the progress filter or are kept, up to 64 KiB, for errorOutput(). The destructor kills a running
 * process and removes the option file.
 */
#include "ClientTool.h"

#include "ProgressSink.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

namespace {
constexpr qsizetype ErrorOutputLimit = 64 * 1024;
}

QByteArray OptionFileValue(const QString& value) {
    QByteArray out = "\"";
    for (const char c : value.toUtf8()) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    return out + '"';
}

QString TClientTool::FindProgram(Kind kind) {
    // Tried in order; the first name found on the search path wins.
    const QStringList names = kind == Kind::Dump
                                  ? QStringList{QStringLiteral("mariadb-dump"), QStringLiteral("mysqldump")}
                                  : QStringList{QStringLiteral("mariadb"), QStringLiteral("mysql")};
    for (const QString& name : names) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty())
            return path;
    }
    throw EBackupError(QStringLiteral("Program %1 tidak ditemukan").arg(names.first()),
                       QStringLiteral("pasang paket mariadb-client (scripts/setup-deps.sh)"));
}

TClientTool::TClientTool(Kind kind, const TBackupTarget& target) : m_kind(kind), m_target(target) {
    // QTemporaryDir replaces the XXXXXX with random characters; the folder is removed when
    // m_folder is destroyed.
    m_folder =
        std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("lumbara-XXXXXX")));
    if (!m_folder->isValid())
        throw EBackupError(QStringLiteral("Folder sementara tidak dapat dibuat"), m_folder->errorString());
    // Only the owner may list or enter the folder that holds the option file.
    QFile::setPermissions(m_folder->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_optionFile = m_folder->filePath(QStringLiteral("client.cnf"));
    QFile file(m_optionFile);
    // Created with its final mode, so that the password is never readable by others, not even briefly.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw EBackupError(QStringLiteral("File sementara tidak dapat dibuat"), file.errorString());
    // Both values go through OptionFileValue, so quotes or line breaks in the password cannot end
    // the value or add lines to the file.
    const QByteArray text = "[client]\nuser=" + OptionFileValue(target.user) +
                            "\npassword=" + OptionFileValue(target.password) + "\n";
    if (file.write(text) != text.size() || !file.flush())
        throw EBackupError(QStringLiteral("File sementara tidak dapat ditulis"), file.errorString());
    file.close();
    m_process = std::make_unique<QProcess>();
    // Takes error output as it comes; an unfinished last line stays buffered until more arrives.
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError, m_process.get(),
                     [this] { takeErrorOutput(false); });
}

TClientTool::~TClientTool() {
    // A still-running tool is killed and waited for before its QProcess and option file go.
    if (m_process && m_process->state() != QProcess::NotRunning)
        kill();
    m_process.reset();
    if (!m_optionFile.isEmpty())
        QFile::remove(m_optionFile);
}

QStringList TClientTool::connectionArguments() const {
    // A blank host falls back to localhost, which is still reached over TCP.
    const QString host =
        m_target.host.trimmed().isEmpty() ? QStringLiteral("localhost") : m_target.host.trimmed();
    return {QStringLiteral("--defaults-file=") + m_optionFile, QStringLiteral("--protocol=TCP"),
            QStringLiteral("--host=") + host, QStringLiteral("--port=") + QString::number(m_target.port)};
}

void TClientTool::start(const QStringList& arguments) {
    m_process->start(FindProgram(m_kind), connectionArguments() + arguments);
    // The tool gets 30 seconds to start.
    if (!m_process->waitForStarted(30000))
        throw EBackupError(QStringLiteral("Program %1 tidak dapat dijalankan").arg(m_process->program()),
                           m_process->errorString());
}

// Splits the buffered error output at newlines. With all false, an unfinished tail stays for the
// next call; with all true, the tail counts as a last line. For example, "a\nb" gives line a and
// keeps b when all is false, and gives a and b when it is true.
void TClientTool::takeErrorOutput(bool all) {
    m_stderrLine += m_process->readAllStandardError();
    qsizetype start = 0;
    for (;;) {
        qsizetype nl = m_stderrLine.indexOf('\n', start);
        if (nl < 0) {
            if (!all || start >= m_stderrLine.size())
                break;
            nl = m_stderrLine.size();
        }
        const QByteArray line = m_stderrLine.mid(start, nl - start);
        start = nl + 1;
        // The filter sees the decoded and trimmed line; true drops it from the error output.
        if (m_progressFilter && m_progressFilter(QString::fromLocal8Bit(line).trimmed()))
            continue;
        // Once 64 KiB is kept, later lines are dropped; the line that crosses the limit is cut
        // short.
        if (m_stderr.size() < ErrorOutputLimit)
            m_stderr += line.left(ErrorOutputLimit - m_stderr.size()) + '\n';
    }
    // qMin is needed because a final tail taken with all true leaves start one past the buffer's
    // end.
    m_stderrLine.remove(0, qMin(start, m_stderrLine.size()));
}

void TClientTool::wait(TProgressSink& sink, const std::function<bool()>& ready) {
    while (m_process->state() != QProcess::NotRunning && !(ready && ready())) {
        if (sink.cancelRequested()) {
            kill();
            throw EBackupCancelled();
        }
        // Each round runs a fresh local loop that quits after 50 ms or at once when the process
        // ends, writes output or takes input, so callers that feed or read it react promptly.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        QObject::connect(m_process.get(), &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, &loop, &QEventLoop::quit);
        QObject::connect(m_process.get(), &QProcess::bytesWritten, &loop, &QEventLoop::quit);
        loop.exec();
        sink.keepAlive();
    }
    // If ready() ended the wait while the process still runs, its remaining error output is left
    // for later calls.
    if (m_process->state() == QProcess::NotRunning)
        takeErrorOutput(true); // what is left in the pipe
}

void TClientTool::kill() {
    m_process->kill();
    // Waits at most 10 seconds for the killed process to end.
    m_process->waitForFinished(10000);
}

bool TClientTool::succeeded() const {
    // A crash, a nonzero exit code or a process still running all count as failure.
    return m_process->state() == QProcess::NotRunning && m_process->exitStatus() == QProcess::NormalExit &&
           m_process->exitCode() == 0;
}
