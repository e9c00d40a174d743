#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A small INI file that keeps values as raw bytes (the settings password is stored
// byte-inverted, which QSettings would re-encode). Lines of other sections, comments and
// the order of entries survive a load-change-save cycle.
class TKvIniFile {
public:
    // Reads fileName; false (and an empty file) when it cannot be read or is no settings file
    // (over 1 MB, or holding zero bytes).
    bool load(const QString& fileName);
    // Writes atomically; false when the file cannot be written.
    bool save(const QString& fileName) const;

    bool hasKey(const QByteArray& section, const QByteArray& key) const;
    // The value with surrounding blanks removed, or def when the key is missing.
    QByteArray value(const QByteArray& section, const QByteArray& key, const QByteArray& def = {}) const;
    void setValue(const QByteArray& section, const QByteArray& key, const QByteArray& value);

private:
    struct Line {
        QByteArray text;    // the whole line as read, for lines we do not change
        QByteArray section; // section the line belongs to (lower case)
        QByteArray key;     // lower-case key of a key=value line, else empty
        QByteArray value;
        bool isHeader = false;
    };
    int find(const QByteArray& section, const QByteArray& key) const;
    QList<Line> m_lines;
};
