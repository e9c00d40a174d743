#pragma once

#include "BackupManifest.h"
#include "BackupTypes.h"
#include "DumpReader.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

// Backups of a shop's database that cannot lose its data, for the settings dialog and
// lumbara-admin. A backup file (".xwb") is a tar archive of two entries: "manifest.json"
// (TBackupManifest) and "dump.sql.gz", the gzip-compressed output of mariadb-dump.

// --- Backup -------------------------------------------------------------------------------

// server_port_database_yyyymmdd_HHnn.sql.xwb; sequence 2 and up adds "_2" ... before ".sql".
// Characters a file name cannot hold ("/", "\") become "-".
QString BackupFileName(const TBackupTarget& target, const QDateTime& when, int sequence = 1);

struct TBackupResult {
    QString file;
    TBackupManifest manifest;
};

// Dumps the target's database into a new file in folder (mode 0600). The file is written under
// a temporary name, verified, and only then given its final name; a failure or a cancel leaves
// nothing behind and throws (EBackupError "Backup gagal" with the tool's message, or
// EBackupCancelled). Only one backup runs per folder at a time.
TBackupResult CreateBackup(const TBackupTarget& target, const QString& folder,
                           const TBackupProgress& progress = {},
                           const QDateTime& now = QDateTime::currentDateTime());

// --- Verify -------------------------------------------------------------------------------

struct TVerifyResult {
    TBackupKind kind = TBackupKind::Lumbara;
    std::optional<TBackupManifest> manifest;
    qint64 dumpSize = 0;
    QStringList tables;
    QStringList routines;
    bool trailer = false;
    // Deep verification: per table "name: rows" as loaded.
    QStringList loadedRows;
};

// Reads the whole file and checks it (TDumpReader). Throws EBackupError.
TVerifyResult VerifyBackup(const QString& file, const TBackupProgress& progress = {});
// Also loads it into a scratch database on server's server (dropped afterwards) and compares
// the tables and routines there with the manifest (with the dump, for files without one).
TVerifyResult VerifyBackupDeep(const QString& file, const TBackupTarget& server,
                               const TBackupProgress& progress = {});

// --- Restore ------------------------------------------------------------------------------

struct TRestoreResult {
    QString sideDatabase; // the old tables, empty when there were none
    bool created = false; // the database did not exist before
    int tables = 0;
    int routines = 0;
    QStringList warnings; // what went wrong after the swap (the data itself is in place)
};

// Replaces the target database's content with the file's: verified first, loaded into a
// staging database through the client's standard input (sandbox mode, DEFINER clauses dropped),
// checked, then swapped in with one RENAME TABLE that moves the old tables into a side
// database; the routines follow. Any failure or cancel before the swap leaves the database
// untouched and the staging database dropped.
TRestoreResult RestoreBackup(const QString& file, const TBackupTarget& target,
                             const TBackupProgress& progress = {});

// Connections to database other than excludeConnectionId (the program's own), as far as the
// account may see them.
int OtherConnections(const TBackupTarget& server, const QString& database, quint64 excludeConnectionId);

// Databases left by restores and deep verifications of database: side databases with old tables
// ("<name>_lama_..."), and staging or scratch databases a crash left ("_muat_", "_uji_").
QStringList LeftoverDatabases(const TBackupTarget& server, const QString& database = QString());
// Drops one of them; refuses any other name.
void DropLeftoverDatabase(const TBackupTarget& server, const QString& name);

// --- Unpack mode --------------------------------------------------------------------------

// The dump's name beside the file: the file's name with every ".xwb" removed.
QString UnpackedName(const QString& file);
// Extracts the SQL dump beside the file after checking it; never overwrites. Returns the
// dump's path; throws EBackupError.
QString UnpackBackup(const QString& file);

// --- Backup folder ------------------------------------------------------------------------

struct TBackupFile {
    QString path;
    QDateTime when;
    int sequence = 1;
};
// Our backups in folder of this database and port (server any when empty), newest first.
QList<TBackupFile> BackupsInFolder(const QString& folder, const QString& server, int port,
                                   const QString& database);
// Deletes the backups of this server, port and database beyond the newest keep, except the
// first backup of each of the last 12 months. Returns the deleted paths.
QStringList ApplyRetention(const QString& folder, const TBackupTarget& target, int keep,
                           const QDateTime& now = QDateTime::currentDateTime());
// The reminder an administrator sees at login when the newest backup in folder is older than
// three days (or there is none); empty otherwise.
QString BackupReminder(const QString& folder, int port, const QString& database,
                       const QDateTime& now = QDateTime::currentDateTime());
// setting.ini, section "backup", key "directory"; the program's folder when unset.
QString BackupFolderSetting(const QString& settingsFile);
void SaveBackupFolderSetting(const QString& settingsFile, const QString& folder);
