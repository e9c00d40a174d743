#pragma once

#include <QByteArray>
#include <functional>
#include <memory>

// zlib streams fed piece by piece; what comes out goes to a sink as it is produced.
using TByteSink = std::function<void(const char* data, qint64 size)>;

// Compresses into the gzip format (RFC 1952), which gunzip and every archive tool open.
class TGzipWriter {
public:
    explicit TGzipWriter(TByteSink sink, int level = 6);
    ~TGzipWriter();
    void write(const char* data, qint64 size);
    void finish();

private:
    struct State;
    std::unique_ptr<State> d;
};

// Inflates a gzip stream, or a zlib stream (RFC 1950), the checksum at its end included. Input
// after the end of the stream is refused for gzip and counted for zlib (the old container
// continues right after it).
class TInflater {
public:
    enum class Format { Gzip, Zlib };
    TInflater(Format format, TByteSink sink);
    ~TInflater();
    // Throws EBackupError for data that is not a valid stream.
    void write(const char* data, qint64 size);
    bool ended() const;
    // Bytes given after the stream had ended.
    qint64 trailing() const;

private:
    struct State;
    std::unique_ptr<State> d;
};
