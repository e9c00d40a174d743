#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QFileDevice;
class QIODevice;

// The ustar archive format of POSIX, as far as a backup file needs it: plain files in one
// folder level, written and read entry by entry without holding an entry in memory. Sizes
// beyond the 11 octal digits of the header use the base-256 form that GNU tar and bsdtar read.

// A name an archive entry may carry: no folder, no "..", nothing a file system would read as
// a path.
bool IsSafeEntryName(const QString& name);

// Why writing out failed, in words a user can act on.
QString WriteFailureText(const QFileDevice* out);

class TTarWriter {
public:
    // out must be open for writing and seekable; entries start at its current position.
    explicit TTarWriter(QFileDevice* out);

    // Starts an entry whose size is known only at its end.
    void beginEntry(const QString& name, const QDateTime& modified);
    void write(const char* data, qint64 size);
    void write(const QByteArray& data) { write(data.constData(), data.size()); }
    // Pads the entry to a whole block and writes its header again, now with its size.
    void endEntry();
    // The position where the current (or last) entry's data began.
    qint64 dataStart() const { return m_dataStart; }
    // The two empty blocks that end an archive.
    void finish();

private:
    void writeRaw(const char* data, qint64 size);
    QFileDevice* m_out;
    QString m_name;
    QDateTime m_modified;
    qint64 m_headerPos = -1;
    qint64 m_dataStart = -1;
    qint64 m_size = 0;
};

struct TTarEntry {
    QString name;
    qint64 size = 0;
    char type = '0';
};

class TTarReader {
public:
    explicit TTarReader(QIODevice* in);

    // The next entry's header; false at the end of the archive. A damaged or cut-off header
    // throws EBackupError.
    bool next(TTarEntry& entry);
    // Up to max bytes of the current entry's data; 0 once it is all read. A file that ends
    // inside the data throws EBackupError.
    qint64 read(char* data, qint64 max);
    qint64 remaining() const { return m_remaining; }

private:
    void skipRest();
    QIODevice* m_in;
    qint64 m_remaining = 0;
    qint64 m_padding = 0;
    bool m_ended = false;
};

// Whether the 512 bytes look like the first header of a ustar archive (magic and checksum).
bool LooksLikeTarHeader(const QByteArray& block);
