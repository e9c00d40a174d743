/*
 * Finds the PDFs the test printer writes into the folder named by LUMBARA_TEST_PRINT_DIR, waits
 * for the one a test's print produced, and turns it into text. A test takes PrintedPdfs before
 * printing and passes that list to WaitForPrintedPdf, which returns the single new finished file
 * for PdfText to read. Each failure is reported to gtest and yields an empty string.
 */
#include "TestPrinter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QThread>

QString TestPrintDir() {
    return qEnvironmentVariable("LUMBARA_TEST_PRINT_DIR");
}

QString TestPrinterName() {
    return QStringLiteral("LumbaraPDF");
}

QStringList PrintedPdfs() {
    const QString dir = TestPrintDir();
    if (dir.isEmpty())
        return {};
    QStringList paths;
    // Name order keeps the list stable between calls, so the before and after lists compare path
    // by path.
    const auto files = QDir(dir).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    for (const QFileInfo& fi : files)
        paths << fi.absoluteFilePath();
    return paths;
}

namespace {

// Ghostscript writes straight into the final file, so a PDF shows before it is complete; it is
// complete once it ends with the trailer and has stopped growing.
bool endsWithTrailer(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 16)
        return false;
    // Only the last 64 bytes are read, and trimmed, so a newline after %%EOF still counts as the
    // end.
    f.seek(qMax<qint64>(0, f.size() - 64));
    return f.readAll().trimmed().endsWith("%%EOF");
}

// The end of the scheduler's and cups-pdf's logs beside the print folder, to tell why no PDF came.
QString printerLogs() {
    QString text;
    const QDir logs(TestPrintDir() + QStringLiteral("/../log"));
    const auto files = logs.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& fi : files) {
        QFile f(fi.absoluteFilePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        text += QStringLiteral("\n--- %1\n").arg(fi.fileName()) +
                lines.mid(qMax(0, lines.size() - 15)).join(u'\n');
    }
    return text;
}

} // namespace

QString WaitForPrintedPdf(const QStringList& before, int timeoutMs) {
    if (TestPrintDir().isEmpty()) {
        ADD_FAILURE() << "No test printer: LUMBARA_TEST_PRINT_DIR is not set";
        return {};
    }
    const QDeadlineTimer deadline(timeoutMs);
    QHash<QString, qint64> seenSize;
    QStringList fresh;
    for (;;) {
        fresh.clear();
        for (const QString& path : PrintedPdfs())
            if (!before.contains(path))
                fresh << path;
        // A second new file means another print landed too, and either could be mistaken for this
        // test's.
        if (fresh.size() > 1) {
            ADD_FAILURE() << "More than one new PDF, so which one is this test's is unknown: "
                          << fresh.join(QStringLiteral(", ")).toStdString();
            return {};
        }
        if (fresh.size() == 1) {
            const QString& path = fresh.first();
            const qint64 size = QFileInfo(path).size();
            // The first sighting stores the size against -1, so a file is returned only when two
            // polls in a row see the same size and the trailer.
            if (seenSize.value(path, -1) == size && endsWithTrailer(path))
                return path;
            seenSize.insert(path, size);
        }
        if (deadline.hasExpired())
            break;
        // Keeps the application's events and timers running between polls, about 70 ms apart.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(50);
    }
    ADD_FAILURE() << "No complete PDF came out of the test printer within " << timeoutMs << " ms"
                  << (fresh.isEmpty() ? "" : " (one is still incomplete)")
                  << "; its logs:" << printerLogs().toStdString();
    return {};
}

QString PdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext failed on " << path.toStdString() << ": " << p.errorString().toStdString()
                      << ' ' << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool NoPrintServer() {
    const QString server = qEnvironmentVariable("CUPS_SERVER");
    // True only for a socket path that does not exist; a host name or an unset variable gives
    // false.
    return server.startsWith(u'/') && !QFileInfo::exists(server);
}
