#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Builds INSERT / UPDATE / DELETE statement texts from column lists and value texts.
// Values are texts already formatted by the caller; the text "null" stands for SQL NULL.
// The exact layout (separators, CR LF TAB line breaks) is relied upon by the callers and
// by the statements logged on the server, so it must not drift.
class TKvSQL {
public:
    QString Table;
    QStringList Fields, KeyFields, WhereFields, WhereValues;
    QList<QStringList> Rows;
    bool QuoteValues = false;
    int InsertMode = 0; // 0 INSERT, 1 INSERT IGNORE, 2 f=VALUES(f), 3 f=f+VALUES(f)

    void Reset();
    void SetFields(const QStringList& names) { Fields = names; }
    void SetKeyFields(const QStringList& names) { KeyFields = names; }
    void SetWhereFields(const QStringList& names) { WhereFields = names; }
    void SetWhereValues(const QStringList& values) { WhereValues = values; }

    // Returns the 0-based index of the new row.
    int AddRow(const QStringList& values);
    // A bad index is a programming error.
    void DeleteRow(int index);
    void ClearRows() { Rows.clear(); }

    // Each returns an empty text when its preconditions fail.
    QString InsertSQL() const;
    QString UpdateSQL() const;
    QString DeleteSQL() const;

private:
    QString valueText(const QString& value) const;
    QString assignments(const QStringList& fields, const QStringList& values, const QString& separator,
                        bool wrapBeforeSeparator) const;
};

class QDate;

// The condition for a period of whole days over a date or datetime column: from the first day's
// start to before the day after the last ("col >= '2024-03-01' and col < '2024-04-01'"), so a
// sale at 23:59 of the last day is in it, and the column's index is used.
QString PeriodCondition(const QString& column, const QDate& from, const QDate& to);
