/*
 * Wraps zlib's deflate and inflate as push-style writers. Each write() runs the caller's bytes
 * through a 256 KiB output buffer and hands every filled part to the sink before returning. Each
 * object owns its z_stream in a State and ends it in the destructor.
 */
#include "GzipStream.h"

#include "BackupTypes.h"

#include <zlib.h>

namespace {
constexpr int OutChunk = 256 * 1024;
}

struct TGzipWriter::State {
    z_stream z{};
    TByteSink sink;
    QByteArray out{OutChunk, Qt::Uninitialized};
    bool finished = false;
};

TGzipWriter::TGzipWriter(TByteSink sink, int level) : d(std::make_unique<State>()) {
    d->sink = std::move(sink);
    // 15 + 16: a gzip header and trailer around the deflate data.
    if (deflateInit2(&d->z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw EBackupError(QStringLiteral("Kompresi tidak dapat dimulai"));
}

TGzipWriter::~TGzipWriter() {
    deflateEnd(&d->z);
}

// avail_in is an unsigned 32-bit count, so the input is given in pieces of at most 1 GiB. With
// Z_NO_FLUSH, deflate stops early only when the output buffer is full, so the loop repeats until a
// pass leaves room.
void TGzipWriter::write(const char* data, qint64 size) {
    while (size > 0) {
        const uInt piece = uInt(qMin<qint64>(size, 1 << 30));
        d->z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        d->z.avail_in = piece;
        do {
            d->z.next_out = reinterpret_cast<Bytef*>(d->out.data());
            d->z.avail_out = OutChunk;
            deflate(&d->z, Z_NO_FLUSH);
            const qint64 have = OutChunk - d->z.avail_out;
            if (have > 0)
                d->sink(d->out.constData(), have);
        } while (d->z.avail_out == 0);
        data += piece;
        size -= piece;
    }
}

// Z_FINISH is repeated while deflate returns Z_OK, which means more output is waiting. Only
// Z_STREAM_END counts as done, and anything else throws. A second call does nothing.
void TGzipWriter::finish() {
    if (d->finished)
        return;
    d->z.next_in = nullptr;
    d->z.avail_in = 0;
    int rc = Z_OK;
    do {
        d->z.next_out = reinterpret_cast<Bytef*>(d->out.data());
        d->z.avail_out = OutChunk;
        rc = deflate(&d->z, Z_FINISH);
        const qint64 have = OutChunk - d->z.avail_out;
        if (have > 0)
            d->sink(d->out.constData(), have);
    } while (rc == Z_OK);
    if (rc != Z_STREAM_END)
        throw EBackupError(QStringLiteral("Kompresi gagal"));
    d->finished = true;
}

struct TInflater::State {
    z_stream z{};
    TByteSink sink;
    QByteArray out{OutChunk, Qt::Uninitialized};
    TInflater::Format format = TInflater::Format::Gzip;
    bool ended = false;
    qint64 trailing = 0;
};

TInflater::TInflater(Format format, TByteSink sink) : d(std::make_unique<State>()) {
    d->sink = std::move(sink);
    d->format = format;
    // Window bits 15 + 16 accept only a gzip wrapper; 15 alone expects the zlib header and its
    // Adler-32 trailer.
    if (inflateInit2(&d->z, format == Format::Gzip ? 15 + 16 : 15) != Z_OK)
        throw EBackupError(QStringLiteral("Dekompresi tidak dapat dimulai"));
}

TInflater::~TInflater() {
    inflateEnd(&d->z);
}

bool TInflater::ended() const {
    return d->ended;
}
qint64 TInflater::trailing() const {
    return d->trailing;
}

// Each pass inflates until the stream ends, until the output has room and the input is used up, or
// until zlib reports that no progress is possible. Bytes after the end, whether in the same piece
// or a later call, reach the ended branch, so for gzip a second concatenated member is refused.
void TInflater::write(const char* data, qint64 size) {
    while (size > 0) {
        if (d->ended) {
            if (d->format == Format::Gzip)
                throw EBackupError(QStringLiteral("File backup rusak"),
                                   QStringLiteral("ada data setelah akhir data terkompresi"));
            d->trailing += size;
            return;
        }
        const uInt piece = uInt(qMin<qint64>(size, 1 << 30));
        d->z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        d->z.avail_in = piece;
        int rc = Z_OK;
        do {
            d->z.next_out = reinterpret_cast<Bytef*>(d->out.data());
            d->z.avail_out = OutChunk;
            rc = inflate(&d->z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
                throw EBackupError(QStringLiteral("File backup rusak"),
                                   QStringLiteral("data terkompresi tidak sah (%1)")
                                       .arg(QString::fromLatin1(d->z.msg ? d->z.msg : "zlib")));
            const qint64 have = OutChunk - d->z.avail_out;
            if (have > 0)
                d->sink(d->out.constData(), have);
        } while (rc != Z_STREAM_END && (d->z.avail_out == 0 || d->z.avail_in > 0) && rc != Z_BUF_ERROR);
        const qint64 used = piece - d->z.avail_in;
        data += used;
        size -= used;
        if (rc == Z_STREAM_END)
            d->ended = true;
        else if (used == 0 && d->z.avail_in > 0)
            throw EBackupError(QStringLiteral("File backup rusak"),
                               QStringLiteral("data terkompresi tidak sah"));
    }
}
