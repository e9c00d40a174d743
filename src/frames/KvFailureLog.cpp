/*
 * Builds the failure log's path and appends one tab-separated record per call. The settings folder
 * is used when there is a database module with a non-empty one, the application's folder
 * otherwise. The file is reopened in append mode each time, so nothing stays open between
 * failures.
 */
#include "KvFailureLog.h"

#include "KvDBModule.h"
#include "TypeUnit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>

QString FailureLogFile() {
    const TKvDB* db = TKvDB::instance();
    QString folder = db ? db->settingsFolder() : QString();
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    return QDir(folder).filePath(QStringLiteral("lumbara-error.log"));
}

void LogFailure(const QString& screen, const QString& message) {
    QFile file(FailureLogFile());
    // A log that cannot be written must not become a second failure.
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    // Newlines become spaces and carriage returns are dropped, keeping a record on one line:
    // "a\r\nb" becomes "a b".
    auto oneLine = [](QString text) {
        return text.replace(QLatin1Char('\n'), QLatin1Char(' ')).remove(QLatin1Char('\r'));
    };
    const QString line =
        QStringLiteral("%1\t%2\t%3\t%4\n")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 oneLine(CurrentUser().uname), oneLine(screen), oneLine(message));
    file.write(line.toUtf8());
}
