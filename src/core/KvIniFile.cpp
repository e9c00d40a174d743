#include "KvIniFile.h"

#include <QFile>
#include <QSaveFile>

namespace {

// Section and key names compare without regard to case, as on the platform the file comes from.
QByteArray norm(const QByteArray& s) {
    return s.trimmed().toLower();
}

// Only blanks and tabs are trimmed from values: the inverted password may contain any other byte.
QByteArray trimBlanks(const QByteArray& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.mid(b, e - b);
}

} // namespace

bool TKvIniFile::load(const QString& fileName) {
    m_lines.clear();
    QFile f(fileName);
    // A settings file holds a few lines of text. Anything far larger, or with zero bytes (what a
    // power cut leaves of a file being written), is damaged: reading it would only bring its
    // garbage into the settings, and keep it through the next save.
    constexpr qint64 Limit = 1024 * 1024;
    if (!f.open(QIODevice::ReadOnly) || f.size() > Limit)
        return false;
    QByteArray all = f.read(Limit + 1);
    if (all.size() > Limit || all.contains('\0'))
        return false;
    // Editors on Windows put a byte-order mark before the first section; it is no part of it.
    if (all.startsWith("\xEF\xBB\xBF"))
        all.remove(0, 3);
    QByteArray section;
    for (QByteArray raw : all.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        Line line;
        line.text = raw;
        const QByteArray t = raw.trimmed();
        if (t.startsWith('[') && t.endsWith(']')) {
            section = norm(t.mid(1, t.size() - 2));
            line.isHeader = true;
        } else if (!t.startsWith(';') && !t.startsWith('#')) {
            const qsizetype eq = raw.indexOf('=');
            if (eq > 0) {
                line.key = norm(raw.left(eq));
                line.value = trimBlanks(raw.mid(eq + 1));
            }
        }
        line.section = section;
        m_lines.append(line);
    }
    // split() leaves one empty piece after the final line break
    if (!m_lines.isEmpty() && m_lines.last().text.isEmpty() && m_lines.last().key.isEmpty())
        m_lines.removeLast();
    return true;
}

bool TKvIniFile::save(const QString& fileName) const {
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray out;
    for (const Line& line : m_lines) {
        out += line.text;
        out += "\r\n";
    }
    f.write(out);
    return f.commit();
}

int TKvIniFile::find(const QByteArray& section, const QByteArray& key) const {
    const QByteArray s = norm(section), k = norm(key);
    for (int i = 0; i < m_lines.size(); ++i)
        if (!m_lines[i].isHeader && m_lines[i].section == s && m_lines[i].key == k)
            return i;
    return -1;
}

bool TKvIniFile::hasKey(const QByteArray& section, const QByteArray& key) const {
    return find(section, key) >= 0;
}

QByteArray TKvIniFile::value(const QByteArray& section, const QByteArray& key, const QByteArray& def) const {
    const int i = find(section, key);
    return i < 0 ? def : m_lines[i].value;
}

void TKvIniFile::setValue(const QByteArray& section, const QByteArray& key, const QByteArray& value) {
    Line line;
    line.section = norm(section);
    line.key = norm(key);
    line.value = value;
    line.text = key + '=' + value;
    const int i = find(section, key);
    if (i >= 0) {
        m_lines[i] = line;
        return;
    }
    // Append after the last line of the section, creating the section when it is missing.
    int last = -1;
    for (int j = 0; j < m_lines.size(); ++j)
        if (m_lines[j].section == line.section)
            last = j;
    if (last < 0) {
        Line header;
        header.isHeader = true;
        header.section = line.section;
        header.text = '[' + section + ']';
        m_lines.append(header);
        m_lines.append(line);
        return;
    }
    // Keep blank lines that separate sections after the new entry.
    while (last > 0 && !m_lines[last].isHeader && m_lines[last].key.isEmpty() &&
           m_lines[last].text.trimmed().isEmpty())
        --last;
    m_lines.insert(last + 1, line);
}
