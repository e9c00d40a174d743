#include "KvScript.h"

#include <QStringView>

namespace {

bool isBlankChar(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r';
}

// Recognises "DELIMITER xx" on the line starting at `pos` (leading blanks allowed, nothing but
// blanks after the new delimiter). On success returns the new delimiter and sets `lineEnd`
// to the position of the line's '\n' (or the end of the script).
QString delimiterDirective(QStringView script, qsizetype pos, qsizetype& lineEnd) {
    static constexpr QLatin1StringView keyword("DELIMITER");
    const qsizetype n = script.size();
    qsizetype i = pos;
    while (i < n && isBlankChar(script[i]))
        ++i;
    if (!script.sliced(i).startsWith(keyword, Qt::CaseInsensitive))
        return {};
    i += keyword.size();
    if (i >= n || !isBlankChar(script[i]))
        return {};
    while (i < n && isBlankChar(script[i]))
        ++i;
    const qsizetype tokenStart = i;
    while (i < n && !script[i].isSpace())
        ++i;
    const qsizetype tokenEnd = i;
    while (i < n && isBlankChar(script[i]))
        ++i;
    if (tokenEnd == tokenStart || (i < n && script[i] != u'\n'))
        return {};
    lineEnd = i;
    return script.sliced(tokenStart, tokenEnd - tokenStart).toString();
}

// Returns the position after the closing `quote` of the string opened at `pos`. A doubled
// quote inside needs no special case: it ends the string and opens the next at once.
// An unterminated string runs to the end of the script.
qsizetype skipQuoted(QStringView script, qsizetype pos, int& line) {
    const QChar quote = script[pos];
    const qsizetype n = script.size();
    for (qsizetype i = pos + 1; i < n; ++i) {
        if (script[i] == quote)
            return i + 1;
        if (script[i] == u'\n')
            ++line;
    }
    return n;
}

// Returns the position after the "*/" closing the comment opened at `pos`.
qsizetype skipBlockComment(QStringView script, qsizetype pos, int& line) {
    const qsizetype n = script.size();
    for (qsizetype i = pos + 2; i < n; ++i) {
        if (script[i] == u'*' && i + 1 < n && script[i + 1] == u'/')
            return i + 2;
        if (script[i] == u'\n')
            ++line;
    }
    return n;
}

} // namespace

QList<TKvScriptStatement> SplitSqlScript(const QString& script, const QString& delimiter) {
    QList<TKvScriptStatement> statements;
    const QStringView text(script);
    const qsizetype n = text.size();
    // An empty delimiter would match everywhere.
    QString delim = delimiter.isEmpty() ? QStringLiteral(";") : delimiter;

    int line = 1;
    qsizetype start = -1; // first content character of the pending statement, -1 while none
    int startLine = 0;

    auto markContent = [&](qsizetype pos) {
        if (start < 0) {
            start = pos;
            startLine = line;
        }
    };
    auto finish = [&](qsizetype end) {
        if (start >= 0) {
            statements.append({text.sliced(start, end - start).trimmed().toString(), startLine});
            start = -1;
        }
    };

    qsizetype i = 0;
    while (i < n) {
        if (i == 0 || text[i - 1] == u'\n') {
            qsizetype lineEnd = 0;
            QString newDelimiter = delimiterDirective(text, i, lineEnd);
            if (!newDelimiter.isEmpty()) {
                finish(i);
                delim = std::move(newDelimiter);
                i = lineEnd;
                continue;
            }
        }

        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        if (c == u'\n') {
            ++line;
            ++i;
        } else if (c == delim.front() && text.sliced(i).startsWith(delim)) {
            finish(i);
            i += delim.size();
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            markContent(i);
            i = skipQuoted(text, i, line);
        } else if (c == u'#' || (c == u'-' && next == u'-' && (i + 2 >= n || text[i + 2].isSpace()))) {
            while (i < n && text[i] != u'\n')
                ++i;
        } else if (c == u'/' && next == u'*') {
            // The server executes the body of a version comment "/*!...*/".
            if (i + 2 < n && text[i + 2] == u'!')
                markContent(i);
            i = skipBlockComment(text, i, line);
        } else {
            if (!c.isSpace())
                markContent(i);
            ++i;
        }
    }
    finish(n);
    return statements;
}
