/*
 * Writes and reads ustar archives on a QIODevice. The writer puts a header with size 0 before each
 * entry, streams the data, then seeks back to rewrite the header with the real size. So its device
 * must be seekable, and entries go one at a time between beginEntry() and endEntry(). The reader
 * walks headers with next() and hands out an entry's data with read(); next() first skips whatever
 * of the previous entry was left unread.
 */
#include "TarArchive.h"

#include "BackupTypes.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QIODevice>
#include <QStorageInfo>
#include <cstdio>
#include <cstring>

namespace {

constexpr int Block = 512;

// Field offsets and lengths of the ustar header.
constexpr int NameOff = 0, NameLen = 100;
constexpr int ModeOff = 100, UidOff = 108, GidOff = 116, IdLen = 8;
constexpr int SizeOff = 124, SizeLen = 12;
constexpr int MtimeOff = 136, MtimeLen = 12;
constexpr int SumOff = 148, SumLen = 8;
constexpr int TypeOff = 156;
constexpr int MagicOff = 257;

// Digits are written right to left; putOctal(field, 8, 0600) gives "0000600" and a NUL.
void putOctal(char* field, int len, qint64 value) {
    // len - 1 digits and a terminating NUL.
    std::memset(field, '0', size_t(len - 1));
    field[len - 1] = '\0';
    for (int i = len - 2; i >= 0 && value > 0; --i, value >>= 3)
        field[i] = char('0' + (value & 7));
}

void putSize(char* field, qint64 size) {
    // Eleven octal digits hold sizes below 2^33 bytes (8 GiB); larger sizes use the base-256 form.
    if (size < (qint64(1) << 33)) {
        putOctal(field, SizeLen, size);
        return;
    }
    // Base-256: the first byte's high bit marks it, the rest is the number, big-endian.
    std::memset(field, 0, SizeLen);
    field[0] = char(0x80);
    for (int i = SizeLen - 1; i > 0 && size > 0; --i, size >>= 8)
        field[i] = char(size & 0xff);
}

// Sums all 512 bytes as unsigned values and counts the checksum field as eight spaces, so the
// result does not depend on what that field holds.
quint32 checksumOf(const char* header) {
    quint32 sum = 0;
    for (int i = 0; i < Block; ++i)
        sum += (i >= SumOff && i < SumOff + SumLen) ? quint32(' ') : quint32(quint8(header[i]));
    return sum;
}

// Base-256 is accepted only with a first byte of exactly 0x80, and values that would overflow are
// refused. Octal digits may follow leading spaces and be followed only by spaces or NULs. At least
// one digit is required, so an all-NUL field fails; "0000600" gives 384.
bool parseNumber(const char* field, int len, qint64& value) {
    value = 0;
    if (quint8(field[0]) & 0x80) {
        if (quint8(field[0]) != 0x80)
            return false; // negative or absurd
        for (int i = 1; i < len; ++i) {
            if (value > (Q_INT64_C(0x7fffffffffffffff) >> 8))
                return false;
            value = (value << 8) | quint8(field[i]);
        }
        return true;
    }
    int i = 0;
    while (i < len && field[i] == ' ')
        ++i;
    bool any = false;
    for (; i < len && field[i] >= '0' && field[i] <= '7'; ++i) {
        value = (value << 3) | (field[i] - '0');
        any = true;
    }
    for (; i < len; ++i)
        if (field[i] != ' ' && field[i] != '\0')
            return false;
    return any;
}

QByteArray makeHeader(const QString& name, qint64 size, const QDateTime& modified) {
    QByteArray header(Block, '\0');
    char* h = header.data();
    const QByteArray n = name.toUtf8();
    std::memcpy(h + NameOff, n.constData(), size_t(qMin<qsizetype>(n.size(), NameLen)));
    putOctal(h + ModeOff, IdLen, 0600);
    putOctal(h + UidOff, IdLen, 0);
    putOctal(h + GidOff, IdLen, 0);
    putSize(h + SizeOff, size);
    // Times before 1970 are written as 0.
    putOctal(h + MtimeOff, MtimeLen, qMax<qint64>(0, modified.toSecsSinceEpoch()));
    h[TypeOff] = '0';
    std::memcpy(h + MagicOff,
                "ustar\0"
                "00",
                8);
    std::memcpy(h + 265, "lumbara", 7); // owner and group names
    std::memcpy(h + 297, "lumbara", 7);
    char sum[SumLen];
    // The field holds six octal digits, a NUL, then a space.
    std::snprintf(sum, sizeof sum, "%06o", checksumOf(h));
    std::memcpy(h + SumOff, sum, 7);
    h[SumOff + 7] = ' ';
    return header;
}

[[noreturn]] void damaged(const QString& what) {
    throw EBackupError(QStringLiteral("File backup rusak"), what);
}

} // namespace

// Allows a single path component only: no separator, colon, control character or "..", and at most
// 100 characters.
bool IsSafeEntryName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > NameLen)
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    return !name.contains(QLatin1String(".."));
}

bool LooksLikeTarHeader(const QByteArray& block) {
    if (block.size() < Block || std::memcmp(block.constData() + MagicOff, "ustar", 5) != 0)
        return false;
    qint64 stored = 0;
    return parseNumber(block.constData() + SumOff, SumLen, stored) &&
           quint32(stored) == checksumOf(block.constData());
}

QString WriteFailureText(const QFileDevice* out) {
    // A buffered write that failed for want of space may report no reason at all.
    const QStorageInfo disk(QFileInfo(out->fileName()).absolutePath());
    // Below 1 MiB of free space, the message names the space left in KB.
    if (disk.isValid() && disk.bytesAvailable() < 1024 * 1024)
        return QStringLiteral("disk penuh (sisa %1 KB)").arg(disk.bytesAvailable() / 1024);
    return out->errorString();
}

TTarWriter::TTarWriter(QFileDevice* out) : m_out(out) {}

void TTarWriter::writeRaw(const char* data, qint64 size) {
    if (m_out->write(data, size) != size)
        throw EBackupError(QStringLiteral("File backup tidak dapat ditulis"), WriteFailureText(m_out));
}

void TTarWriter::beginEntry(const QString& name, const QDateTime& modified) {
    m_name = name;
    m_modified = modified;
    m_size = 0;
    m_headerPos = m_out->pos();
    writeRaw(makeHeader(name, 0, modified).constData(), Block);
    m_dataStart = m_out->pos();
}

void TTarWriter::write(const char* data, qint64 size) {
    writeRaw(data, size);
    m_size += size;
}

// The data is padded to a whole block: 1000 bytes get 24 zero bytes, and 1024 bytes get none. The
// header at m_headerPos is then rewritten with the final size, and the position goes back to the
// end for the next entry.
void TTarWriter::endEntry() {
    const qint64 pad = (Block - m_size % Block) % Block;
    if (pad > 0)
        writeRaw(QByteArray(int(pad), '\0').constData(), pad);
    const qint64 end = m_out->pos();
    if (!m_out->seek(m_headerPos))
        throw EBackupError(QStringLiteral("File backup tidak dapat ditulis"), WriteFailureText(m_out));
    writeRaw(makeHeader(m_name, m_size, m_modified).constData(), Block);
    if (!m_out->seek(end))
        throw EBackupError(QStringLiteral("File backup tidak dapat ditulis"), WriteFailureText(m_out));
}

// Two zero blocks end the archive; TTarReader::next() requires both.
void TTarWriter::finish() {
    writeRaw(QByteArray(2 * Block, '\0').constData(), 2 * Block);
}

TTarReader::TTarReader(QIODevice* in) : m_in(in) {}

// Reads the unread data through read(), which throws on truncation, then the zero padding up to
// the block boundary.
void TTarReader::skipRest() {
    char buffer[16384];
    while (m_remaining > 0)
        read(buffer, sizeof buffer);
    while (m_padding > 0) {
        const qint64 n = m_in->read(buffer, qMin<qint64>(m_padding, sizeof buffer));
        if (n <= 0)
            damaged(QStringLiteral("file terpotong"));
        m_padding -= n;
    }
}

bool TTarReader::next(TTarEntry& entry) {
    if (m_ended)
        return false;
    skipRest();
    QByteArray header(Block, '\0');
    if (m_in->read(header.data(), Block) != Block)
        damaged(QStringLiteral("file terpotong"));
    if (header.count('\0') == Block) {
        // End of the archive: a second empty block must follow.
        QByteArray second(Block, '\0');
        if (m_in->read(second.data(), Block) != Block || second.count('\0') != Block)
            damaged(QStringLiteral("akhir arsip tidak lengkap"));
        m_ended = true;
        return false;
    }
    if (!LooksLikeTarHeader(header))
        damaged(QStringLiteral("header isi file tidak sah"));
    const char* h = header.constData();
    qint64 size = 0;
    if (!parseNumber(h + SizeOff, SizeLen, size) || size < 0)
        damaged(QStringLiteral("ukuran isi file tidak sah"));
    // A non-empty ustar prefix is joined to the name with '/'. Each field is read up to its first
    // NUL; QByteArray adds a terminating NUL, so a full 100-byte name still ends.
    const QByteArray prefix = QByteArray(h + 345, 155);
    entry.name = QString::fromUtf8(QByteArray(h + NameOff, NameLen).constData());
    if (prefix.at(0) != '\0')
        entry.name = QString::fromUtf8(prefix.constData()) + QLatin1Char('/') + entry.name;
    entry.size = size;
    // A NUL type byte is taken as a regular file, '0'.
    entry.type = h[TypeOff] == '\0' ? '0' : h[TypeOff];
    m_remaining = size;
    m_padding = (Block - size % Block) % Block;
    return true;
}

// Returns 0 once the entry's data is used up, so it never reads into the next header.
qint64 TTarReader::read(char* data, qint64 max) {
    if (m_remaining == 0)
        return 0;
    const qint64 n = m_in->read(data, qMin(max, m_remaining));
    if (n <= 0)
        damaged(QStringLiteral("file terpotong"));
    m_remaining -= n;
    return n;
}
