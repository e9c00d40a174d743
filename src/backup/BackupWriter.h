#pragma once

#include "BackupManifest.h"
#include "DumpText.h"
#include "GzipStream.h"
#include "TarArchive.h"

#include <QCryptographicHash>
#include <QDateTime>

class QFileDevice;

// Writes a backup file as its SQL text streams in: the manifest's place first (kept with
// blanks, since its sizes and checksums are known only at the end), then the compressed dump;
// finish() completes the archive and writes the manifest into its place.
class TBackupWriter {
public:
    // out: open, empty, seekable. The manifest's tables and routines are what the dump must hold.
    TBackupWriter(QFileDevice* out, const TBackupManifest& manifest, const QDateTime& when);
    void write(const char* data, qint64 size);
    const TDumpScanner& scanner() const { return m_scanner; }
    // The manifest as written; throws EBackupError when the file cannot be written.
    TBackupManifest finish();

private:
    QFileDevice* m_out;
    TBackupManifest m_manifest;
    TTarWriter m_tar;
    qint64 m_manifestPos = 0;
    qsizetype m_reserved = 0;
    QCryptographicHash m_compressedHash{QCryptographicHash::Sha256};
    qint64 m_compressedSize = 0;
    std::unique_ptr<TGzipWriter> m_gzip;
    TDumpScanner m_scanner;
};
