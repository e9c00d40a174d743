#pragma once

#include <QList>
#include <QString>

struct TKvScriptStatement {
    QString sql;
    int line; // 1-based line of the script where the statement starts
};

// Splits a multi-statement SQL script into the statements to send one by one.
//
// The delimiter starts as `delimiter`; a line "DELIMITER xx" (any letter case, on a line of
// its own) switches it, so that procedure bodies can keep their inner ";". That line is
// not a statement itself, and it also ends a pending statement that lacks its delimiter.
// Delimiters inside '...', "..." and `...` (doubled quotes escape; backslash does not, the
// server runs with NO_BACKSLASH_ESCAPES) and inside --, # and /* */ comments do not split.
//
// A statement starts at its first character that is not whitespace or a comment and runs
// to its delimiter, trimmed; comments within it are kept. Statements holding nothing but
// whitespace and comments are dropped; a version comment "/*! ... */" counts as content,
// since the server executes it. A last statement without a delimiter is still returned.
QList<TKvScriptStatement> SplitSqlScript(const QString& script,
                                         const QString& delimiter = QStringLiteral(";"));
