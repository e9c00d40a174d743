/*
 * Creates one backup file. It checks the inputs and takes a lock on the folder, then records the
 * database's tables, routines and triggers from information_schema into a manifest. Next it
 * streams the dump tool's output through TBackupWriter into a hidden temporary file, checks the
 * dump against the manifest and reads it back with TDumpReader, and only then gives it the first
 * free final name and syncs the folder. The file stays temporary until every check has passed.
 */
#include "Backup.h"

#include "BackupWriter.h"
#include "ClientTool.h"
#include "DumpText.h"
#include "KvDBLifecycle.h"
#include "KvFunctions.h"
#include "ProgressSink.h"
#include "ServerSession.h"
#include "TarArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryFile>
#include <exception>
#include <unistd.h>

namespace {

const QString Failed = QStringLiteral("Backup gagal");

// Returns false both for a negative handle (file not open) and for a failed fsync; syncFolder
// ignores the result, so syncing the folder is best effort.
bool syncToDisk(int handle) {
    return handle >= 0 && ::fsync(handle) == 0;
}

void syncFolder(const QString& folder) {
    QFile dir(folder);
    // A folder opens read-only on Linux; its entry list is then made durable too.
    if (dir.open(QIODevice::ReadOnly))
        syncToDisk(dir.handle());
}

// Taken before the dump starts; createBackup later fails the backup when a table, routine or
// trigger listed here is absent from the dump. A routine is stored as its type and name joined by
// one space.
TBackupManifest describe(TServerSession& s, const TBackupTarget& target) {
    TBackupManifest m;
    m.program = QStringLiteral("Lumbara POS");
    m.programVersion = QString::fromLatin1(KvAppVersion);
    m.serverVersion = s.scalar(QStringLiteral("SELECT VERSION()"));
    m.host = target.host;
    m.port = target.port;
    m.database = target.database;
    m.dumpEntry = QStringLiteral("dump.sql.gz");
    // Quote is used where the name is a string value in WHERE; the applog query below uses
    // QuoteIdentifier because there the name is a schema.
    const QString schema = Quote(target.database);
    for (const QStringList& r :
         s.rows(QStringLiteral(
                    "SELECT TABLE_NAME, TABLE_TYPE, COALESCE(TABLE_ROWS, 0) FROM information_schema.TABLES "
                    "WHERE TABLE_SCHEMA = %1 ORDER BY TABLE_NAME")
                    .arg(schema)))
        m.tables.append({r.value(0), r.value(1), r.value(2).toLongLong()});
    for (const QStringList& r :
         s.rows(QStringLiteral("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES "
                               "WHERE ROUTINE_SCHEMA = %1 ORDER BY ROUTINE_TYPE, ROUTINE_NAME")
                    .arg(schema)))
        m.routines.append(r.value(0) + QLatin1Char(' ') + r.value(1));
    for (const QStringList& r : s.rows(
             QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = %1 "
                            "ORDER BY TRIGGER_NAME")
                 .arg(schema)))
        m.triggers.append(r.value(0));
    // The schema version is the aver column of the applog row with aid 1; any database error
    // leaves it empty.
    try {
        m.schemaVersion = s.scalar(
            QStringLiteral("SELECT aver FROM %1.applog WHERE aid = 1").arg(QuoteIdentifier(target.database)));
    } catch (const EDatabaseError&) {
        // A database without the version record still backs up.
    }
    return m;
}

TBackupResult createBackup(const TBackupTarget& target, const QString& folder,
                           const TBackupProgress& progress, const QDateTime& now) {
    TProgressSink sink(progress);
    sink.phase(TBackupPhase::Memeriksa);
    if (target.database.trimmed().isEmpty())
        throw EBackupError(Failed, QStringLiteral("nama database kosong"));
    const QFileInfo folderInfo(folder);
    if (folder.trimmed().isEmpty() || !folderInfo.isDir())
        throw EBackupError(Failed, QStringLiteral("folder backup %1 tidak ditemukan").arg(folder));
    const QDir dir(folderInfo.absoluteFilePath());

    // One backup per folder at a time: the timer's and a user's would otherwise race for names.
    QLockFile lock(dir.filePath(QStringLiteral(".lumbara-backup.lock")));
    // With stale time 0 the lock is not expired by age, and tryLock(0) fails at once instead of
    // waiting.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        // LockFailedError means another holder has the lock; any other error, such as missing
        // permission, is reported as an unwritable folder.
        if (lock.error() == QLockFile::LockFailedError)
            throw EBackupError(Failed,
                               QStringLiteral("backup lain sedang berjalan di folder %1").arg(dir.path()));
        throw EBackupError(Failed, QStringLiteral("folder %1 tidak dapat ditulisi").arg(dir.path()));
    }

    TBackupManifest manifest;
    try {
        TServerSession session(target);
        if (!session.databaseExists(target.database))
            throw EBackupError(Failed,
                               QStringLiteral("database %1 tidak ditemukan di server").arg(target.database));
        manifest = describe(session, target);
    } catch (const EDatabaseError& e) {
        throw EBackupError(Failed, e.message());
    } catch (const EBackupError& e) {
        // Errors already summarised as "Backup gagal" pass unchanged; any other EBackupError keeps
        // only its message under that summary.
        if (e.summary() == Failed)
            throw;
        throw EBackupError(Failed, e.message());
    }
    // Stored in UTC, while the file name is built from the local time in now.
    manifest.created = now.toUTC();

    const QString finalName = BackupFileName(target, now);
    // The leading dot hides the file, and QTemporaryFile fills in the XXXXXX. The file is removed
    // when temp is destroyed, so every throw below leaves nothing behind.
    QTemporaryFile temp(dir.filePath(QLatin1Char('.') + finalName + QStringLiteral(".XXXXXX")));
    if (!temp.open())
        throw EBackupError(
            Failed,
            QStringLiteral("folder %1 tidak dapat ditulisi (%2)").arg(dir.path(), temp.errorString()));
    // Owner read and write only, i.e. mode 0600.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    TBackupWriter writer(&temp, manifest, now);
    const qint64 tableCount = manifest.tables.size();
    sink.phase(TBackupPhase::Mencadangkan, tableCount, TProgressUnit::Tables);
    sink.log(QStringLiteral("Mencadangkan %1 tabel dan %2 prosedur...")
                 .arg(tableCount)
                 .arg(manifest.routines.size()));

    TClientTool tool(TClientTool::Kind::Dump, target);
    qint64 tablesDone = 0;
    // Lines starting with "-- " come from --verbose and are claimed as progress, so they are kept
    // out of the error output that the check after the wait treats as a failure. Each "Retrieving
    // table structure" line counts one table.
    tool.setProgressLineFilter([&tablesDone](const QString& line) {
        if (!line.startsWith(QLatin1String("-- ")))
            return false;
        if (line.startsWith(QLatin1String("-- Retrieving table structure for table")))
            ++tablesDone;
        return true;
    });
    std::exception_ptr streamError;
    // Runs on every readyRead and once more after the wait to drain what is left. After a write
    // error it kills the tool and ignores any later output.
    const auto takeOutput = [&] {
        if (streamError)
            return;
        try {
            const QByteArray data = tool.process().readAllStandardOutput();
            writer.write(data.constData(), data.size());
        } catch (...) {
            // Nothing may unwind through the event loop; the wait below sees it.
            streamError = std::current_exception();
            tool.process().kill();
        }
    };
    QObject::connect(&tool.process(), &QProcess::readyReadStandardOutput, &tool.process(), takeOutput);
    // --single-transaction reads one consistent snapshot, --quick streams rows instead of
    // buffering them, and "--" ends the options so the database name is never read as one.
    tool.start({QStringLiteral("--single-transaction"), QStringLiteral("--quick"),
                QStringLiteral("--routines"), QStringLiteral("--hex-blob"), QStringLiteral("--verbose"),
                QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("--max-allowed-packet=1G"),
                QStringLiteral("--"), target.database});
    tool.wait(sink, [&] {
        // Progress is tables seen so far, out of the manifest's table count.
        sink.advance(tablesDone);
        return false;
    });
    takeOutput();
    if (streamError)
        std::rethrow_exception(streamError);
    // Any unclaimed stderr line fails the backup even when the exit code is 0.
    if (!tool.succeeded() || !tool.errorOutput().isEmpty()) {
        QString why = tool.errorOutput();
        if (why.isEmpty())
            why = tool.process().exitStatus() == QProcess::CrashExit
                      ? QStringLiteral("program dump berhenti tidak wajar")
                      : QStringLiteral("program dump berhenti dengan kode %1").arg(tool.process().exitCode());
        throw EBackupError(Failed, why);
    }
    // The manifest the writer finished replaces the one from describe.
    manifest = writer.finish();
    const TDumpScanner& scanner = writer.scanner();
    if (!scanner.trailer())
        throw EBackupError(
            Failed, QStringLiteral("dump tidak lengkap (baris penutup \"-- Dump completed\" tidak ada)"));
    // Only disappearances are caught: a name in the manifest but not in the dump, e.g. a table
    // dropped mid-dump. Something created meanwhile is not in the manifest and is not reported.
    QStringList changed;
    for (const QString& t : manifest.tableNames())
        if (!scanner.tables().contains(t))
            changed.append(t);
    for (const QString& r : manifest.routines)
        if (!scanner.routines().contains(r))
            changed.append(r);
    for (const QString& t : manifest.triggers)
        if (!scanner.triggers().contains(t))
            changed.append(QStringLiteral("TRIGGER ") + t);
    if (!changed.isEmpty())
        throw EBackupError(Failed, QStringLiteral("database berubah selama backup (%1); ulangi backup")
                                       .arg(changed.join(QStringLiteral(", "))));
    // Some file systems report a full disk only here.
    if (!temp.flush() || !syncToDisk(temp.handle()))
        throw EBackupError(Failed,
                           QStringLiteral("file backup tidak dapat ditulis: ") + WriteFailureText(&temp));

    // Used for the read-back progress and for the KB figure; (written + 1023) / 1024 rounds up, so
    // 1025 bytes show as 2 KB.
    const qint64 written = temp.size();
    sink.phase(TBackupPhase::MemeriksaHasil, written, TProgressUnit::Bytes);
    try {
        TDumpReader reader(temp.fileName());
        while (!reader.read().isEmpty())
            sink.advance(reader.filePosition());
    } catch (const EBackupError& e) {
        throw EBackupError(Failed, QStringLiteral("hasil backup tidak lolos pemeriksaan: ") + e.message());
    }

    // The final name only now, and never over another file: a second backup in the same
    // minute gets "_2", and so on.
    sink.setCancellable(false);
    QString finalPath;
    // Tries sequences 1 to 999. It skips names that exist, and a failed rename moves on to the
    // next sequence.
    for (int sequence = 1; sequence < 1000 && finalPath.isEmpty(); ++sequence) {
        const QString candidate = dir.filePath(BackupFileName(target, now, sequence));
        if (QFileInfo::exists(candidate))
            continue;
        if (temp.rename(candidate)) {
            // Keeps the renamed file when temp is destroyed.
            temp.setAutoRemove(false);
            finalPath = candidate;
        }
    }
    if (finalPath.isEmpty())
        throw EBackupError(Failed,
                           QStringLiteral("nama file tidak dapat diberikan (%1)").arg(temp.errorString()));
    temp.close();
    // Makes the rename itself durable, not just the file's contents.
    syncFolder(dir.path());

    sink.phase(TBackupPhase::Selesai);
    sink.log(QStringLiteral("Backup tersimpan: %1 (%2 KB)").arg(finalPath).arg((written + 1023) / 1024));
    return {finalPath, manifest};
}

} // namespace

// Puts every EBackupError from createBackup under the "Backup gagal" summary.
TBackupResult CreateBackup(const TBackupTarget& target, const QString& folder,
                           const TBackupProgress& progress, const QDateTime& now) {
    try {
        return createBackup(target, folder, progress, now);
    } catch (const EBackupError& e) {
        // Every failure reads "Backup gagal", whatever step found it.
        if (e.summary() == Failed)
            throw;
        throw EBackupError(Failed, e.message());
    }
}
