/*
 * Streams a dump's SQL text into a tar archive. The constructor writes a manifest.json entry
 * filled with blanks, then opens the dump entry behind a level-3 gzip writer whose output is
 * hashed and counted before it reaches the tar. Each write() goes both to the scanner, which sizes
 * and hashes the plain text, and to the compressor. finish() must come last: it closes both
 * streams and the archive, then seeks back and overwrites the blanks with the real manifest,
 * padded to the same length.
 */
#include "BackupWriter.h"

#include "BackupTypes.h"

#include <QFileDevice>
#include <limits>

TBackupWriter::TBackupWriter(QFileDevice* out, const TBackupManifest& manifest, const QDateTime& when)
    : m_out(out), m_manifest(manifest), m_tar(out) {
    // A manifest with the largest possible sizes and 64-character checksums sets the room to
    // reserve, so the final JSON cannot outgrow the blanks; 1024 more bytes are kept as margin.
    TBackupManifest widest = manifest;
    widest.dumpSize = widest.compressedSize = std::numeric_limits<qint64>::max();
    widest.dumpSha256 = widest.compressedSha256 = QByteArray(64, 'f');
    // JSON readers skip the blanks left over.
    m_reserved = widest.toJson().size() + 1024;
    m_tar.beginEntry(QStringLiteral("manifest.json"), when);
    m_tar.write(QByteArray(m_reserved, ' '));
    m_tar.endEntry();
    // The offset that finish() seeks back to when it overwrites the blanks.
    m_manifestPos = m_tar.dataStart();
    m_tar.beginEntry(m_manifest.dumpEntry, when);
    // Level 3: a fifth larger than the default level, but compressing takes half the time, and
    // the shop waits for its backup.
    m_gzip = std::make_unique<TGzipWriter>(
        [this](const char* data, qint64 size) {
            m_compressedHash.addData(QByteArrayView(data, size));
            m_compressedSize += size;
            m_tar.write(data, size);
        },
        3);
}

void TBackupWriter::write(const char* data, qint64 size) {
    m_scanner.feed(data, size);
    m_gzip->write(data, size);
}

TBackupManifest TBackupWriter::finish() {
    m_gzip->finish();
    m_scanner.finish();
    m_tar.endEntry();
    m_tar.finish();
    m_manifest.dumpSize = m_scanner.size();
    m_manifest.dumpSha256 = m_scanner.sha256Hex();
    m_manifest.compressedSize = m_compressedSize;
    m_manifest.compressedSha256 = m_compressedHash.result().toHex();
    QByteArray json = m_manifest.toJson();
    // Padding to exactly m_reserved bytes keeps the entry's length as the tar header recorded it.
    json.append(QByteArray(m_reserved - json.size(), ' '));
    if (!m_out->seek(m_manifestPos) || m_out->write(json) != json.size() || !m_out->flush())
        throw EBackupError(QStringLiteral("File backup tidak dapat ditulis"), WriteFailureText(m_out));
    return m_manifest;
}
