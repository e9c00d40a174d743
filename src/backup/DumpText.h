#pragma once

#include "GzipStream.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Splits a dump's text into lines as it streams past and hands each line's beginning to
// look(); a line longer than the limit is looked at by its first `limit` bytes only.
class TLineWatcher {
public:
    explicit TLineWatcher(qsizetype limit = 4096) : m_limit(limit) {}
    virtual ~TLineWatcher() = default;
    void feed(const char* data, qint64 size);
    // The last line when the text does not end with a line break.
    void flush();

protected:
    virtual void look(const QByteArray& lineStart) = 0;

private:
    QByteArray m_line;
    qsizetype m_limit;
    bool m_overlong = false;
};

// What a dump holds, read from its text: the tables and routines it creates, whether it comes
// from the dump tool (its header line) and whether it ends with the tool's completion line.
// Also its size and SHA-256.
class TDumpScanner : public TLineWatcher {
public:
    TDumpScanner();
    void feed(const char* data, qint64 size);
    void finish();

    const QStringList& tables() const { return m_tables; } // in the order created
    // "PROCEDURE name" / "FUNCTION name"
    const QStringList& routines() const { return m_routines; }
    const QStringList& triggers() const { return m_triggers; }
    bool toolDump() const { return m_toolDump; }
    bool trailer() const { return m_lastLine.startsWith("-- Dump completed"); }
    qint64 size() const { return m_size; }
    QByteArray sha256Hex() const;

protected:
    void look(const QByteArray& line) override;

private:
    QStringList m_tables;
    QStringList m_routines;
    QStringList m_triggers;
    QByteArray m_lastLine;
    bool m_toolDump = false;
    int m_linesSeen = 0;
    qint64 m_size = 0;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    bool m_finished = false;
};

// Makes a dump safe to load into a database of our choosing: DEFINER clauses dropped (the
// accounts they name need not exist here), and statements that pick, create or drop a
// database taken out, so that nothing reaches another database than the one the loading
// client was started on. A second database in one file is refused.
class TDumpFilter {
public:
    explicit TDumpFilter(TByteSink sink);
    // Throws EBackupError for a file with more than one database.
    void feed(const char* data, qint64 size);
    void finish();

    static QByteArray WithoutDefiner(const QByteArray& line);

private:
    void line(QByteArray& text);
    TByteSink m_sink;
    QByteArray m_line;
    bool m_passThrough = false; // inside an over-long line (data), which goes out untouched
    QByteArray m_delimiter = ";";
    QString m_database;
};

// The name in a backquoted or bare identifier at the start of text ("`a``b`" gives "a`b").
QString IdentifierAt(const QByteArray& text, qsizetype* end = nullptr);
