#pragma once

#include "BackupManifest.h"
#include "DumpText.h"

#include <QFile>
#include <memory>
#include <optional>

class TTarReader;
class TInflater;

// The kinds of file a restore reads: our own backup file, the container of the program this
// one replaces (an entry count, then per entry its name, size and a zlib stream), and plain or
// gzip-compressed SQL dumps.
enum class TBackupKind { Lumbara, OldContainer, PlainSql, GzipSql };

// The kind by the file's first bytes (and, for SQL text, its name). Throws EBackupError for a
// file of another kind.
TBackupKind BackupKindOf(const QString& file);
// Whether the kind carries no manifest, so that the user must confirm it once more.
inline bool NeedsExtraConfirmation(TBackupKind kind) {
    return kind != TBackupKind::Lumbara;
}

// Streams the SQL text out of a backup file of any kind, checking as it goes. When read()
// returns an empty piece, the whole file has been read and every check passed: the archive's
// structure, the sizes and SHA-256 of the manifest, the compressed data's own checksum, the
// dump tool's completion line (always for our files; for the others whenever the dump has the
// tool's header), and every table and routine of the manifest in the dump. Any failure throws
// EBackupError.
class TDumpReader {
public:
    explicit TDumpReader(const QString& file);
    ~TDumpReader();

    TBackupKind kind() const { return m_kind; }
    const std::optional<TBackupManifest>& manifest() const { return m_manifest; }
    // The SQL text's size when the file says it (our manifest, the old container's header),
    // else -1.
    qint64 expectedSqlSize() const { return m_expectedSqlSize; }
    qint64 fileSize() const { return m_fileSize; }
    qint64 filePosition() const { return m_file.pos(); }
    // The entry name the old container gives its dump.
    QString entryName() const { return m_entryName; }

    QByteArray read();
    const TDumpScanner& scanner() const { return m_scanner; }

private:
    void openLumbara();
    void openOld();
    void finishChecks();
    qint64 readCompressed(char* data, qint64 max);

    QFile m_file;
    TBackupKind m_kind;
    std::optional<TBackupManifest> m_manifest;
    qint64 m_expectedSqlSize = -1;
    qint64 m_fileSize = 0;
    QString m_entryName;
    std::unique_ptr<TTarReader> m_tar;
    std::unique_ptr<TInflater> m_inflater;
    QCryptographicHash m_compressedHash{QCryptographicHash::Sha256};
    qint64 m_compressedSize = 0;
    QByteArray m_pending;
    TDumpScanner m_scanner;
    bool m_done = false;
};
