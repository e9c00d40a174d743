/*
 * Reads and rewrites a dump's SQL text as it streams past in pieces of any size. TLineWatcher cuts
 * the pieces into lines, carrying a partial line over to the next feed(). TDumpScanner builds on
 * it, hashing every byte and picking the created names out of each line's start. TDumpFilter keeps
 * its own buffer, since it must pass every byte on, and sends each line to the sink unchanged,
 * without its DEFINER clauses, or not at all.
 */
#include "DumpText.h"

#include "BackupTypes.h"

#include <QRegularExpression>

namespace {

// Past this many buffered bytes without a line break, feed() stops buffering and passes the rest
// of the line through unfiltered.
constexpr qsizetype FilterLineLimit = 1024 * 1024;

bool startsWithNoCase(const QByteArray& text, const char* prefix) {
    const qsizetype n = qsizetype(qstrlen(prefix));
    return text.size() >= n && qstrnicmp(text.constData(), prefix, n) == 0;
}

QByteArray trimmedStart(const QByteArray& line) {
    qsizetype i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    return line.mid(i);
}

} // namespace

// Skips spaces and tabs, then reads a backquoted name, in which a doubled backquote stands for
// one, or a bare run of ASCII letters, digits, _, $ and bytes of 0x80 or above, so UTF-8 names
// come through whole. For "`a``b` (" the name is a`b and *end is 6. A backquoted name that is
// never closed takes the rest of the text.
QString IdentifierAt(const QByteArray& text, qsizetype* end) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    QByteArray name;
    if (i < text.size() && text[i] == '`') {
        ++i;
        while (i < text.size()) {
            if (text[i] == '`') {
                if (i + 1 < text.size() && text[i + 1] == '`') {
                    name += '`';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            name += text[i++];
        }
    } else {
        while (i < text.size() && (QChar::isLetterOrNumber(uchar(text[i])) || text[i] == '_' ||
                                   text[i] == '$' || uchar(text[i]) >= 0x80))
            name += text[i++];
    }
    if (end)
        *end = i;
    return QString::fromUtf8(name);
}

// A piece without a line break only grows m_line, so a line split across calls is joined before
// look() sees it. Once m_limit bytes are kept, m_overlong makes the rest of that line be skipped
// until its break; with the default 4096, a 10000-byte line reaches look() as its first 4096
// bytes.
void TLineWatcher::feed(const char* data, qint64 size) {
    const char* p = data;
    const char* endOfData = data + size;
    while (p < endOfData) {
        const char* nl = static_cast<const char*>(memchr(p, '\n', size_t(endOfData - p)));
        const char* pieceEnd = nl ? nl : endOfData;
        if (!m_overlong) {
            const qsizetype room = m_limit - m_line.size();
            const qsizetype take = qMin<qsizetype>(room, pieceEnd - p);
            m_line.append(p, take);
            if (m_line.size() >= m_limit)
                m_overlong = true;
        }
        if (!nl)
            break;
        if (m_line.endsWith('\r'))
            m_line.chop(1);
        look(m_line);
        m_line.clear();
        m_overlong = false;
        p = nl + 1;
    }
}

// A last line with no break still reaches look(); an empty leftover does not.
void TLineWatcher::flush() {
    if (!m_line.isEmpty())
        look(m_line);
    m_line.clear();
    m_overlong = false;
}

TDumpScanner::TDumpScanner() = default;

// Every byte counts toward the size and the SHA-256, including the bytes past a line's limit.
void TDumpScanner::feed(const char* data, qint64 size) {
    m_size += size;
    m_hash.addData(QByteArrayView(data, size));
    TLineWatcher::feed(data, size);
}

void TDumpScanner::finish() {
    if (m_finished)
        return;
    m_finished = true;
    flush();
}

QByteArray TDumpScanner::sha256Hex() const {
    return m_hash.result().toHex();
}

// For "CREATE TABLE `t` (", indexOf(' ', 7) finds the space at 12, so the name is read from offset
// 13; for "CREATE SEQUENCE " the offset is 16. A name created again is listed only once, in
// first-seen order.
void TDumpScanner::look(const QByteArray& line) {
    ++m_linesSeen;
    if (!line.trimmed().isEmpty())
        m_lastLine = line.left(256);
    // The dump tool's header is on the first line, or the second after its sandbox marker.
    if (m_linesSeen <= 2 && (line.startsWith("-- MySQL dump") || line.startsWith("-- MariaDB dump")))
        m_toolDump = true;
    if (line.startsWith("CREATE TABLE ") || line.startsWith("CREATE SEQUENCE ")) {
        const qsizetype at = line.indexOf(' ', 7) + 1;
        QByteArray rest = line.mid(at);
        if (startsWithNoCase(rest, "IF NOT EXISTS "))
            rest = rest.mid(14);
        const QString name = IdentifierAt(rest);
        if (!name.isEmpty() && !m_tables.contains(name))
            m_tables.append(name);
        return;
    }
    // Other CREATE lines, whether bare or inside a versioned comment, are matched on the first
    // PROCEDURE, FUNCTION or TRIGGER keyword. Routines are stored as kind plus name, so a
    // procedure and a function with one name are both kept.
    if (line.startsWith("CREATE") || line.startsWith("/*!50003 CREATE")) {
        static const QRegularExpression routine(QStringLiteral(
            "^(?:/\\*!\\d+ )?CREATE\\b.*?\\b(PROCEDURE|FUNCTION|TRIGGER)\\s+(`(?:[^`]|``)+`|\\w+)"));
        const QRegularExpressionMatch m = routine.match(QString::fromUtf8(line));
        if (m.hasMatch()) {
            const QString name = IdentifierAt(m.captured(2).toUtf8());
            if (m.captured(1) == QLatin1String("TRIGGER")) {
                if (!m_triggers.contains(name))
                    m_triggers.append(name);
            } else if (const QString entry = m.captured(1) + QLatin1Char(' ') + name;
                       !m_routines.contains(entry)) {
                m_routines.append(entry);
            }
        }
    }
}

TDumpFilter::TDumpFilter(TByteSink sink) : m_sink(std::move(sink)) {}

// "CREATE DEFINER=`root`@`localhost` PROCEDURE p()" becomes "CREATE  PROCEDURE p()". The plain
// byte search first spares the UTF-8 round trip and the regex for lines without DEFINER or
// definer.
QByteArray TDumpFilter::WithoutDefiner(const QByteArray& line) {
    static const QRegularExpression definer(
        QStringLiteral("DEFINER\\s*=\\s*(?:`(?:[^`]|``)*`|'(?:[^']|'')*'|[\\w.$%-]+)\\s*@\\s*(?:`(?:[^`]|``)*"
                       "`|'(?:[^']|'')*'|[\\w.$%:-]+)"
                       "|DEFINER\\s*=\\s*CURRENT_USER(?:\\s*\\(\\s*\\))?"),
        QRegularExpression::CaseInsensitiveOption);
    if (!line.contains("DEFINER") && !line.contains("definer"))
        return line;
    QString text = QString::fromUtf8(line);
    text.remove(definer);
    return text.toUtf8();
}

// Each piece keeps its line break, so the sink gets the bytes as read. Pass-through mode forwards
// the remainder of an over-long line until its break, and the next line is filtered again.
void TDumpFilter::feed(const char* data, qint64 size) {
    const char* p = data;
    const char* endOfData = data + size;
    while (p < endOfData) {
        const char* nl = static_cast<const char*>(memchr(p, '\n', size_t(endOfData - p)));
        const char* pieceEnd = nl ? nl + 1 : endOfData;
        if (m_passThrough) {
            m_sink(p, pieceEnd - p);
            if (nl)
                m_passThrough = false;
            p = pieceEnd;
            continue;
        }
        m_line.append(p, pieceEnd - p);
        p = pieceEnd;
        if (nl) {
            line(m_line);
            m_line.clear();
        } else if (m_line.size() > FilterLineLimit) {
            // Only row data makes lines this long; it goes out as it is.
            m_sink(m_line.constData(), m_line.size());
            m_line.clear();
            m_passThrough = true;
        }
    }
}

void TDumpFilter::finish() {
    if (!m_line.isEmpty())
        line(m_line);
    m_line.clear();
}

// Row statements go out as they are, without paying the regex cost. Database statements are only
// looked for while the delimiter is ";". USE lines are dropped but remembered; a USE naming the
// same database again is dropped silently.
void TDumpFilter::line(QByteArray& text) {
    const QByteArray start = trimmedStart(text);
    if (startsWithNoCase(start, "INSERT ") || startsWithNoCase(start, "REPLACE ")) {
        m_sink(text.constData(), text.size());
        return;
    }
    if (startsWithNoCase(start, "DELIMITER ")) {
        m_delimiter = start.mid(10).trimmed();
        m_sink(text.constData(), text.size());
        return;
    }
    if (m_delimiter == ";") {
        if (startsWithNoCase(start, "USE ") || startsWithNoCase(start, "USE`")) {
            const QString name = IdentifierAt(start.mid(3));
            if (m_database.isEmpty())
                m_database = name;
            else if (name != m_database)
                throw EBackupError(QStringLiteral("File berisi lebih dari satu database"),
                                   QStringLiteral("%1 dan %2").arg(m_database, name));
            return;
        }
        if (startsWithNoCase(start, "CREATE DATABASE") || startsWithNoCase(start, "CREATE SCHEMA") ||
            startsWithNoCase(start, "DROP DATABASE") || startsWithNoCase(start, "DROP SCHEMA") ||
            startsWithNoCase(start, "/*!40000 DROP DATABASE") ||
            startsWithNoCase(start, "/*!40000 CREATE DATABASE"))
            return;
    }
    const QByteArray cleaned = WithoutDefiner(text);
    m_sink(cleaned.constData(), cleaned.size());
}
