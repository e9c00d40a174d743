/*
 * Opens the cash drawer by handing the kick bytes from the settings to the lp command as a raw
 * print job. CashDrawerJob builds the command, arguments and data, and OpenCashDrawer runs them.
 * OpenCashDrawer waits for lp to start and to end, and turns each failure into warning text rather
 * than an exception.
 */
#include "CashDrawer.h"

#include <QProcess>

std::optional<TDrawerJob> CashDrawerJob(const TCashDrawerSettings& settings) {
    // No queue named, or any complaint from CheckCashDrawerSettings, means no job, and then
    // OpenCashDrawer does nothing.
    if (settings.printer.isEmpty() || !CheckCashDrawerSettings(settings).isEmpty())
        return std::nullopt;
    TDrawerJob job;
    job.program = QStringLiteral("lp");
    // -s: lp prints nothing on success; its error text is what the cashier is told otherwise.
    job.arguments = {QStringLiteral("-s"),      QStringLiteral("-d"),  settings.printer,
                     QStringLiteral("-o"),      QStringLiteral("raw"), QStringLiteral("-t"),
                     QStringLiteral("Laci kas")};
    // The job's data is the kick bytes as they are, with nothing added.
    job.data = settings.kick;
    return job;
}

// Returns empty when there is no job or lp ended with code 0; every failure returns the same
// heading followed by its reason.
QString OpenCashDrawer(const TCashDrawerSettings& settings, int timeoutMs) {
    const std::optional<TDrawerJob> job = CashDrawerJob(settings);
    if (!job)
        return QString();
    const QString failed =
        QStringLiteral("Laci kas tidak dapat dibuka") + QStringLiteral("\r\nPesan kesalahan : ");
    try {
        QProcess lp;
        // stderr is kept apart from stdout so that only lp's error text goes into the message.
        lp.setProcessChannelMode(QProcess::SeparateChannels);
        lp.start(job->program, job->arguments);
        if (!lp.waitForStarted(timeoutMs))
            return failed + lp.errorString();
        // The kick goes to lp on stdin; closing the channel marks the end of the job.
        lp.write(job->data);
        lp.closeWriteChannel();
        if (!lp.waitForFinished(timeoutMs)) {
            // An lp that does not end is killed and waited on briefly, so it does not keep running
            // after the call.
            lp.kill();
            lp.waitForFinished(1000);
            return failed + QStringLiteral("printer \"") + settings.printer +
                   QStringLiteral("\" tidak menjawab");
        }
        if (lp.exitStatus() != QProcess::NormalExit || lp.exitCode() != 0) {
            const QString message = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
            // With no error text from lp, its exit code is reported instead.
            return failed +
                   (message.isEmpty() ? QStringLiteral("kode keluar %1").arg(lp.exitCode()) : message);
        }
    } catch (const std::exception& e) {
        return failed + QString::fromLocal8Bit(e.what());
    }
    return QString();
}
