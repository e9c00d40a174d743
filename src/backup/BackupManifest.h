#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The description a backup file carries beside its dump (the entry "manifest.json"): what
// was backed up, from where, when, and the size and SHA-256 that the dump must have.
struct TManifestTable {
    QString name;
    QString type;    // "BASE TABLE", "VIEW", "SEQUENCE"
    qint64 rows = 0; // the server's estimate when the backup began
};

struct TBackupManifest {
    static constexpr int CurrentFormat = 1;
    static constexpr const char* FormatName = "lumbara-backup";

    int formatVersion = CurrentFormat;
    QString program;        // "Lumbara POS"
    QString programVersion; // of the schema the program writes
    QString schemaVersion;  // applog of the database, empty when it has none
    QString serverVersion;
    QString host;
    int port = 0;
    QString database;
    QDateTime created; // UTC
    QList<TManifestTable> tables;
    QStringList routines; // "PROCEDURE name" / "FUNCTION name"
    QStringList triggers;
    QString dumpEntry;   // the name of the compressed dump in the archive
    qint64 dumpSize = 0; // of the SQL text
    QByteArray dumpSha256;
    qint64 compressedSize = 0;
    QByteArray compressedSha256;

    QByteArray toJson() const;
    // Throws EBackupError when the text is no manifest of ours or of a newer format.
    static TBackupManifest fromJson(const QByteArray& json);
    QStringList tableNames() const;
};
