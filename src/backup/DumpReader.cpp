/*
 * Tells which of four backup forms a file is, then streams its SQL text back while checking it.
 * BackupKindOf() sorts by content: a tar header, gzip magic, the old .xwb container, or a .sql
 * file with no zero byte in its first 512 bytes; compressed forms are test-unpacked to make sure
 * they yield text. TDumpReader opens the file for that kind, reading and validating the manifest
 * for tar backups. read() pulls compressed chunks, inflates them into m_pending and feeds each
 * piece it returns to the scanner. At the end of input, finishChecks() compares sizes, checksums,
 * the closing line and the manifest's objects, and throws on any mismatch.
 */
#include "DumpReader.h"

#include "BackupTypes.h"
#include "GzipStream.h"
#include "TarArchive.h"

#include <QFileInfo>
#include <QtEndian>

namespace {

// Size of each read from the file, both for compressed data and for the bytes after the archive.
constexpr qint64 ReadChunk = 256 * 1024;
// A manifest entry above 4 MiB is refused before any buffer is allocated for it.
constexpr qint64 ManifestLimit = 4 * 1024 * 1024;

// Every damage report shares one summary; the detail says what is wrong.
[[noreturn]] void damaged(const QString& what) {
    throw EBackupError(QStringLiteral("File backup rusak"), what);
}

QString sizeText(qint64 n) {
    return QString::number(n);
}

// The old container: a 32-bit entry count, then per entry the name's length, the name, the
// uncompressed size and the zlib stream. One entry with a short plain name is all a backup has.
bool looksLikeOldContainer(const QByteArray& head) {
    // Fewer than 12 bytes cannot hold the count, the name length and the size field.
    if (head.size() < 12)
        return false;
    const qint32 count = qFromLittleEndian<qint32>(head.constData());
    const qint32 nameLength = qFromLittleEndian<qint32>(head.constData() + 4);
    // The head must reach past the name and its size field: a name of 9 bytes needs at least 8 + 9
    // + 4 = 21 bytes. A 255-byte name still fits in the 512 bytes that BackupKindOf reads.
    if (count < 1 || count > 64 || nameLength < 1 || nameLength > 255 || head.size() < 8 + nameLength + 4)
        return false;
    // Any control byte below 32 in the name rejects the container.
    for (qint32 i = 0; i < nameLength; ++i)
        if (uchar(head[8 + i]) < 32)
            return false;
    return true;
}

// Whether the compressed stream at offset unpacks to text, as a plain dump's start is checked: a
// dump writes no zero byte as it is, so anything else (an archive, a picture) is no dump and
// would only fail once loading had begun.
bool unpacksToText(QFile& f, qint64 offset, TInflater::Format format) {
    // Only the first 512 unpacked bytes are examined.
    constexpr qsizetype Enough = 512;
    QByteArray start;
    TInflater inflater(format, [&start](const char* d, qint64 n) {
        // The sink keeps bytes only up to Enough: with 400 bytes held, a 300-byte piece adds 112.
        start.append(d, qMin<qint64>(n, qMax<qsizetype>(0, Enough - start.size())));
    });
    if (!f.seek(offset))
        return false;
    QByteArray chunk;
    try {
        // Stops once enough text is held, the stream has ended or the file has no more bytes.
        while (start.size() < Enough && !inflater.ended() && !(chunk = f.read(16384)).isEmpty())
            inflater.write(chunk.constData(), chunk.size());
    } catch (const EBackupError&) {
        // Damage is the full read's to tell, with the kind known.
    }
    // A short or broken stream still passes if what came out holds no zero byte; reading the whole
    // dump reports the damage later.
    return !start.contains('\0');
}

EBackupError notABackup(const QString& why) {
    return EBackupError(QStringLiteral("File bukan file backup"), why);
}

} // namespace

TBackupKind BackupKindOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw EBackupError(QStringLiteral("File tidak dapat dibuka"), f.errorString());
    // A tar header is one 512-byte block, so this head is enough for every test below.
    const QByteArray head = f.read(512);
    if (head.isEmpty())
        throw notABackup(QStringLiteral("file kosong (0 byte)"));
    if (LooksLikeTarHeader(head))
        return TBackupKind::Lumbara;
    // "ustar" at offset 257 is the tar magic; a block that carries it yet fails LooksLikeTarHeader
    // is reported as a damaged backup, not as some other format.
    if (head.size() >= 262 && head.mid(257, 5) == "ustar")
        damaged(QStringLiteral("header isi file tidak sah"));
    const QString unpacksToOther = QStringLiteral("isi yang dikompres bukan dump SQL");
    // 1f 8b is the gzip magic.
    if (head.size() >= 2 && uchar(head[0]) == 0x1f && uchar(head[1]) == 0x8b) {
        if (!unpacksToText(f, 0, TInflater::Format::Gzip))
            throw notABackup(unpacksToOther);
        return TBackupKind::GzipSql;
    }
    const QString suffix = QFileInfo(file).suffix().toLower();
    // The old container is recognised only under the .xwb suffix.
    if (suffix == QLatin1String("xwb") && looksLikeOldContainer(head)) {
        // The zlib data starts after count, name length, name and size: a 9-byte name puts it at
        // 21.
        const qint64 dataStart = 12 + qFromLittleEndian<qint32>(head.constData() + 4);
        if (!unpacksToText(f, dataStart, TInflater::Format::Zlib))
            throw notABackup(unpacksToOther);
        return TBackupKind::OldContainer;
    }
    // Plain SQL needs the .sql suffix and no zero byte in the first 512 bytes.
    if (suffix == QLatin1String("sql") && !head.contains('\0'))
        return TBackupKind::PlainSql;
    throw EBackupError(
        QStringLiteral("File bukan file backup"),
        QStringLiteral("yang dapat dibaca: backup Lumbara POS (.xwb), dump SQL (.sql, .sql.gz)"));
}

// BackupKindOf opens the file separately, so m_file opens it again here, at position 0.
TDumpReader::TDumpReader(const QString& file) : m_file(file), m_kind(BackupKindOf(file)) {
    if (!m_file.open(QIODevice::ReadOnly))
        throw EBackupError(QStringLiteral("File tidak dapat dibuka"), m_file.errorString());
    m_fileSize = m_file.size();
    switch (m_kind) {
    case TBackupKind::Lumbara:
        openLumbara();
        break;
    case TBackupKind::OldContainer:
        openOld();
        break;
    case TBackupKind::GzipSql:
        m_inflater = std::make_unique<TInflater>(TInflater::Format::Gzip,
                                                 [this](const char* d, qint64 n) { m_pending.append(d, n); });
        break;
    case TBackupKind::PlainSql:
        break;
    }
}

TDumpReader::~TDumpReader() = default;

void TDumpReader::openLumbara() {
    m_tar = std::make_unique<TTarReader>(&m_file);
    TTarEntry entry;
    // The manifest must be the first entry and a regular file (type '0').
    if (!m_tar->next(entry) || entry.name != QLatin1String("manifest.json") || entry.type != '0')
        damaged(QStringLiteral("manifest tidak ada di awal file"));
    if (entry.size > ManifestLimit)
        damaged(QStringLiteral("manifest terlalu besar"));
    QByteArray json(entry.size, Qt::Uninitialized);
    qint64 got = 0;
    while (got < entry.size)
        got += m_tar->read(json.data() + got, entry.size - got);
    m_manifest = TBackupManifest::fromJson(json);
    // The name the manifest gives for the dump is checked before any entry is compared with it.
    if (!IsSafeEntryName(m_manifest->dumpEntry))
        damaged(QStringLiteral("nama isi file tidak aman: %1").arg(m_manifest->dumpEntry));
    if (!m_tar->next(entry))
        damaged(QStringLiteral("dump tidak ada"));
    if (!IsSafeEntryName(entry.name))
        damaged(QStringLiteral("nama isi file tidak aman: %1").arg(entry.name));
    if (entry.name != m_manifest->dumpEntry || entry.type != '0')
        damaged(QStringLiteral("isi file %1 tidak sesuai manifest").arg(entry.name));
    // The compressed entry must have exactly the size the manifest records.
    if (entry.size != m_manifest->compressedSize)
        damaged(QStringLiteral("ukuran dump %1, manifest menyebut %2")
                    .arg(sizeText(entry.size), sizeText(m_manifest->compressedSize)));
    m_expectedSqlSize = m_manifest->dumpSize;
    m_inflater = std::make_unique<TInflater>(TInflater::Format::Gzip,
                                             [this](const char* d, qint64 n) { m_pending.append(d, n); });
}

void TDumpReader::openOld() {
    char word[4];
    const auto readInt = [&]() {
        if (m_file.read(word, 4) != 4)
            damaged(QStringLiteral("file terpotong"));
        return qFromLittleEndian<qint32>(word);
    };
    // Only a container with exactly one entry is read.
    const qint32 count = readInt();
    if (count != 1)
        throw EBackupError(QStringLiteral("File backup lama berisi %1 file").arg(count),
                           QStringLiteral("hanya backup dengan satu dump yang dapat dibaca"));
    const qint32 nameLength = readInt();
    const QByteArray name = m_file.read(nameLength);
    if (name.size() != nameLength)
        damaged(QStringLiteral("file terpotong"));
    m_entryName = QString::fromLocal8Bit(name);
    if (!IsSafeEntryName(m_entryName))
        damaged(QStringLiteral("nama isi file tidak aman: %1").arg(m_entryName));
    // The size field is a signed 32-bit value, so an old container can record at most 2147483647
    // bytes of SQL; negative values are rejected.
    const qint32 size = readInt();
    if (size < 0)
        damaged(QStringLiteral("ukuran isi file tidak sah"));
    m_expectedSqlSize = size;
    m_inflater = std::make_unique<TInflater>(TInflater::Format::Zlib,
                                             [this](const char* d, qint64 n) { m_pending.append(d, n); });
}

// Through the tar reader, reads stay within the dump entry's data; otherwise they continue from
// the file's current position.
qint64 TDumpReader::readCompressed(char* data, qint64 max) {
    if (m_tar)
        return m_tar->read(data, max);
    const qint64 n = m_file.read(data, max);
    if (n < 0)
        throw EBackupError(QStringLiteral("File tidak dapat dibaca"), m_file.errorString());
    return n;
}

// Returns the next piece of SQL text, or an empty array at the end. The first empty read runs
// finishChecks(), which throws on damage; later calls return empty at once.
QByteArray TDumpReader::read() {
    if (m_done)
        return QByteArray();
    QByteArray buffer(ReadChunk, Qt::Uninitialized);
    // Loops because one compressed chunk may inflate to nothing yet.
    while (m_pending.isEmpty()) {
        const qint64 n = readCompressed(buffer.data(), ReadChunk);
        if (n == 0) {
            finishChecks();
            m_done = true;
            return QByteArray();
        }
        if (m_kind == TBackupKind::PlainSql) {
            // Plain SQL is handed on as read and is not counted as compressed data.
            m_pending = buffer.left(n);
        } else {
            m_compressedHash.addData(QByteArrayView(buffer.constData(), n));
            m_compressedSize += n;
            m_inflater->write(buffer.constData(), n);
        }
    }
    QByteArray piece;
    piece.swap(m_pending);
    // Overflow is caught before the piece is handed out: with 1000 bytes recorded and 900 scanned,
    // a 200-byte piece makes 1100 and fails.
    if (m_expectedSqlSize >= 0 && m_scanner.size() + piece.size() > m_expectedSqlSize)
        damaged(QStringLiteral("dump lebih besar dari yang tercatat (%1 byte)").arg(m_expectedSqlSize));
    m_scanner.feed(piece.constData(), piece.size());
    return piece;
}

void TDumpReader::finishChecks() {
    m_scanner.finish();
    // The compressed stream must have reached its end marker, or the file was cut short.
    if (m_inflater && !m_inflater->ended())
        damaged(QStringLiteral("data terkompresi terpotong"));
    if (m_scanner.size() == 0)
        damaged(QStringLiteral("dump kosong"));
    if (m_expectedSqlSize >= 0 && m_scanner.size() != m_expectedSqlSize)
        damaged(QStringLiteral("dump %1 byte, seharusnya %2 byte")
                    .arg(sizeText(m_scanner.size()), sizeText(m_expectedSqlSize)));
    // Bytes left after the zlib stream mean the old container holds more than the dump.
    if (m_kind == TBackupKind::OldContainer && m_inflater->trailing() > 0)
        damaged(QStringLiteral("ada data setelah dump"));
    if (m_manifest) {
        if (m_compressedHash.result().toHex() != m_manifest->compressedSha256)
            damaged(QStringLiteral("checksum data terkompresi tidak cocok"));
        if (m_scanner.sha256Hex() != m_manifest->dumpSha256)
            damaged(QStringLiteral("checksum dump tidak cocok"));
        TTarEntry extra;
        // A third tar entry is not allowed.
        if (m_tar->next(extra))
            damaged(QStringLiteral("isi file tidak dikenal: %1").arg(extra.name));
        // Archivers may pad the end with zero blocks; anything else does not belong there.
        while (!m_file.atEnd()) {
            const QByteArray rest = m_file.read(ReadChunk);
            if (rest.isEmpty())
                break;
            if (rest.count('\0') != rest.size())
                damaged(QStringLiteral("ada data setelah akhir arsip"));
        }
    }
    // The closing line is demanded of every Lumbara backup and of any dump the scanner recognises
    // as written by a dump tool.
    const bool trailerRequired = m_manifest.has_value() || m_scanner.toolDump();
    if (trailerRequired && !m_scanner.trailer())
        damaged(QStringLiteral("dump tidak lengkap (baris penutup \"-- Dump completed\" tidak ada)"));
    if (m_manifest) {
        QStringList missing;
        for (const QString& t : m_manifest->tableNames())
            if (!m_scanner.tables().contains(t))
                missing.append(QStringLiteral("tabel ") + t);
        // Routines are matched as whole strings; the message lowercases only the first word, so
        // "PROCEDURE hitung" is reported as "procedure hitung".
        for (const QString& r : m_manifest->routines)
            if (!m_scanner.routines().contains(r))
                missing.append(r.section(QLatin1Char(' '), 0, 0).toLower() + QLatin1Char(' ') +
                               r.section(QLatin1Char(' '), 1));
        for (const QString& t : m_manifest->triggers)
            if (!m_scanner.triggers().contains(t))
                missing.append(QStringLiteral("trigger ") + t);
        // All missing objects are named in one error.
        if (!missing.isEmpty())
            damaged(QStringLiteral("tidak ada di dump: ") + missing.join(QStringLiteral(", ")));
    }
}
