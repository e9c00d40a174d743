/*
 * Builds statement texts for TKvSQL: the caller fills Table, Fields, Rows and the key and where
 * lists, then calls InsertSQL, UpdateSQL or DeleteSQL, each returning an empty text when its
 * inputs do not fit. Each value passes through valueText, which quotes it only when QuoteValues is
 * set and never quotes "null". WrappedList lays out long lists with CR LF TAB breaks once the
 * counted length of a line passes 50. PeriodCondition builds a half-open day range over a column.
 */
#include "KvSQL.h"

#include "KvFunctions.h"

#include <QDate>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
const QString kWrap = QStringLiteral("\r\n\t");

// Joins list items and breaks the line once the items written so far on it exceed
// 50 characters. Only the items count towards the length, not separators or quotes.
class WrappedList {
public:
    WrappedList(const QString& separator, bool wrapBeforeSeparator)
        : m_separator(separator), m_wrapBeforeSeparator(wrapBeforeSeparator) {}

    // The break test runs before the new item is counted, so a line can pass 50 by one item.
    // Example: after items of 30 and 25 characters the count is 55, so the third item starts on a
    // new line and the count restarts at its own length.
    void append(const QString& item, qsizetype countedLength) {
        if (!m_empty) {
            // With wrapBeforeSeparator the break comes before the separator, so a DELETE's " AND "
            // starts the next line instead of ending the last one.
            if (m_wrapBeforeSeparator)
                wrapIfLong();
            m_text += m_separator;
            if (!m_wrapBeforeSeparator)
                wrapIfLong();
        }
        m_text += item;
        m_length += countedLength;
        m_empty = false;
    }

    bool isEmpty() const { return m_empty; }
    const QString& text() const { return m_text; }

private:
    void wrapIfLong() {
        // Strictly above 50; a line of exactly 50 counted characters takes the next item.
        if (m_length > 50) {
            m_text += kWrap;
            m_length = 0;
        }
    }

    QString m_separator;
    bool m_wrapBeforeSeparator;
    QString m_text;
    qsizetype m_length = 0;
    bool m_empty = true;
};

bool isBlank(const QString& s) {
    return s.trimmed().isEmpty();
}

} // namespace

// Needed before reusing an object, since AddRow appends and leftover where or key lists would
// change the next statement.
void TKvSQL::Reset() {
    Table.clear();
    Fields.clear();
    KeyFields.clear();
    WhereFields.clear();
    WhereValues.clear();
    Rows.clear();
    QuoteValues = false;
    InsertMode = 0;
}

int TKvSQL::AddRow(const QStringList& values) {
    Rows.append(values);
    // Rows only grows here, so the new row is the last one.
    return int(Rows.size()) - 1;
}

void TKvSQL::DeleteRow(int index) {
    const bool valid = index >= 0 && index < Rows.size();
    Q_ASSERT_X(valid, "KvDBModule", "TKvSQL::DeleteRow: row index out of range");
    // Release builds compile the assertion out; never touch memory outside the list.
    if (valid)
        Rows.removeAt(index);
}

QString TKvSQL::valueText(const QString& value) const {
    // "null" in any letter case is left bare, so it stays SQL NULL even when QuoteValues is set.
    if (!QuoteValues || value.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return value;
    return Quote(value);
}

// Pairs fields and values by index; values must hold at least as many entries as fields. The
// counted length uses the raw value, without any quotes.
QString TKvSQL::assignments(const QStringList& fields, const QStringList& values, const QString& separator,
                            bool wrapBeforeSeparator) const {
    WrappedList list(separator, wrapBeforeSeparator);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QString& value = values.at(i);
        list.append(fields.at(i) + u'=' + valueText(value), fields.at(i).size() + 1 + value.size());
    }
    return list.text();
}

QString TKvSQL::InsertSQL() const {
    if (isBlank(Table) || Fields.isEmpty() || Rows.isEmpty())
        return {};

    QStringList rowTexts;
    rowTexts.reserve(Rows.size());
    for (const QStringList& row : Rows) {
        WrappedList values(QStringLiteral(", "), false);
        for (const QString& value : row)
            values.append(valueText(value), value.size());
        rowTexts.append(u'(' + values.text() + u')');
    }

    // Example layout: "INSERT INTO t \r\n\t(a, b)\r\n VALUES \r\n\t(1, 2), \r\n\t(3, 4)".
    QString sql = (InsertMode == 1 ? QStringLiteral("INSERT IGNORE ") : QStringLiteral("INSERT ")) +
                  QStringLiteral("INTO ") + Table + u' ' + kWrap + u'(' + Fields.join(QStringLiteral(", ")) +
                  u')' + kLineBreak + QStringLiteral(" VALUES ") + kWrap +
                  rowTexts.join(QStringLiteral(", ") + kWrap);

    // Every field not in KeyFields (letter case ignored) is updated on a duplicate key: mode 2
    // overwrites it with the new value, mode 3 adds the new value to the stored one.
    if (InsertMode == 2 || InsertMode == 3) {
        WrappedList updates(QStringLiteral(", "), false);
        for (const QString& field : Fields) {
            if (KeyFields.contains(field, Qt::CaseInsensitive))
                continue;
            const QString values = QStringLiteral("VALUES(") + field + u')';
            const QString item =
                InsertMode == 2 ? field + u'=' + values : field + u'=' + field + u'+' + values;
            // Both modes count the length of the "=VALUES(" form, so the accumulating
            // form breaks its lines at the same places as the plain one.
            updates.append(item, field.size() + 1 + values.size());
        }
        // When every field is a key, the update clause is left out and the statement is a plain
        // INSERT.
        if (!updates.isEmpty())
            sql += kLineBreak + QStringLiteral("ON DUPLICATE KEY UPDATE ") + kWrap + updates.text();
    }
    return sql;
}

QString TKvSQL::UpdateSQL() const {
    if (isBlank(Table) || Fields.isEmpty() || Rows.isEmpty() || Rows.first().size() != Fields.size() ||
        WhereFields.size() != WhereValues.size())
        return {};

    // Only the first row is used; further rows are ignored.
    QString sql = QStringLiteral("UPDATE ") + Table + QStringLiteral(" SET ") + kWrap +
                  assignments(Fields, Rows.first(), QStringLiteral(", "), false);
    // Without where fields the statement has no WHERE and applies to every row of the table.
    if (!WhereFields.isEmpty())
        sql += kLineBreak + QStringLiteral("WHERE ") +
               assignments(WhereFields, WhereValues, QStringLiteral(" AND "), false);
    return sql;
}

QString TKvSQL::DeleteSQL() const {
    // Requiring where fields means an empty text is returned instead of a DELETE without a
    // condition.
    if (isBlank(Table) || WhereFields.isEmpty() || WhereFields.size() != WhereValues.size())
        return {};

    return QStringLiteral("DELETE FROM ") + Table + u' ' + kLineBreak + QStringLiteral("WHERE ") +
           assignments(WhereFields, WhereValues, QStringLiteral(" AND "), true) + kWrap + u' ';
}

QString PeriodCondition(const QString& column, const QDate& from, const QDate& to) {
    // The end is the day after `to` with "<", so a `to` on the 31st gives a bound of the 1st of
    // the next month and a whole last day is included.
    return QStringLiteral("%1 >= %2 and %1 < %3")
        .arg(column, QuotedDate(QStringLiteral("yyyy-mm-dd"), from),
             QuotedDate(QStringLiteral("yyyy-mm-dd"), to.addDays(1)));
}
