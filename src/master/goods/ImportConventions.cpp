/*
 * Turns imported spreadsheet cells, or plain text, into SQL literals for a target column whose
 * kind is derived from its declared SQL type. TImportColumn checks the column name and classifies
 * the type once. ImportCellSQL then dispatches on the cell's kind and the column's kind, sending
 * text cells through ImportTextSQL. The parsers read Indonesian conventions: comma decimals with
 * dot thousands, dd/MM/yyyy or day-month-name-year dates, and h:mm[:ss] times. A refusal throws
 * EConvertError with an Indonesian message naming the value; otherwise the result is a literal
 * ready for a statement, or NULL.
 */
#include "ImportConventions.h"

#include "KvExceptions.h"
#include "KvFunctions.h"

#include <QRegularExpression>
#include <cmath>

namespace {

// The index plus one is the month number. The names are lower case, and the date parser lowers its
// input before looking it up.
const QStringList IndonesianMonths = {
    QStringLiteral("januari"), QStringLiteral("februari"), QStringLiteral("maret"),
    QStringLiteral("april"),   QStringLiteral("mei"),      QStringLiteral("juni"),
    QStringLiteral("juli"),    QStringLiteral("agustus"),  QStringLiteral("september"),
    QStringLiteral("oktober"), QStringLiteral("november"), QStringLiteral("desember"),
};

// Being noreturn lets the switch cases below end in a refusal without a return or break.
[[noreturn]] void refuse(const QString& reason) {
    throw EConvertError(reason);
}

QString shown(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool isNullText(const QString& trimmed) {
    return trimmed.compare(u"null", Qt::CaseInsensitive) == 0;
}

QString dateText(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// A number the file stores as a number, as the column's literal.
QString numberSQL(double x, const TImportColumn& column) {
    // Infinity and NaN are refused before any conversion is tried.
    if (!std::isfinite(x))
        refuse(QStringLiteral("angka tidak sah"));
    Decimal d;
    try {
        d = Decimal::fromDouble(x);
    } catch (const EConvertError&) {
        refuse(QStringLiteral("angka %1 terlalu besar").arg(FloatToSQL(x)));
    }
    // Rounding to 0 places and comparing finds a fraction: 2.5 rounds to a different value and is
    // refused, while 3.0 passes as 3.
    if (column.kind == TImportKind::Integer && d.round(0) != d)
        refuse(QStringLiteral("%1 bukan bilangan bulat").arg(d.toString()));
    return d.toString();
}

QString textSQL(const QString& text, const TImportColumn& column) {
    // maxLength 0 means no limit; ImportKindOf sets a length only for char and varchar.
    if (column.maxLength > 0 && text.size() > column.maxLength)
        refuse(QStringLiteral("teks %1 lebih panjang dari %2 huruf").arg(shown(text)).arg(column.maxLength));
    return Quote(text);
}

QString timeText(const QTime& t) {
    return t.toString(QStringLiteral("HH:mm:ss"));
}

// "dd/MM/yyyy" or "dd MMMM yyyy", then optionally a time of day.
QDateTime parseDateTime(const QString& text) {
    // The greedy date part must end in a non-blank, so the last blank-separated h:mm or h:mm:ss is
    // taken as the time.
    static const QRegularExpression withTime(QStringLiteral("^(.*\\S)\\s+(\\d{1,2}:\\d{2}(:\\d{2})?)$"));
    // A plain date is tried first and becomes that day at 00:00.
    const QDate date = ParseImportDate(text);
    if (date.isValid())
        return QDateTime(date, QTime(0, 0));
    const QRegularExpressionMatch m = withTime.match(text);
    if (!m.hasMatch())
        return QDateTime();
    const QDate d = ParseImportDate(m.captured(1));
    const QTime t = ParseImportTime(m.captured(2));
    return d.isValid() && t.isValid() ? QDateTime(d, t) : QDateTime();
}

// The text reaching here is already trimmed, and is neither empty nor "null".
QString valueSQL(const QString& text, const TImportColumn& column) {
    switch (column.kind) {
    case TImportKind::Text:
        return textSQL(text, column);
    case TImportKind::Integer:
    case TImportKind::Number: {
        Decimal d;
        // For example "1.234,5" gives 1234.5, while "1,234.5" is refused.
        if (!ParseImportNumber(text, &d))
            refuse(QStringLiteral("%1 bukan angka (pemisah desimal \",\", ribuan \".\")").arg(shown(text)));
        if (column.kind == TImportKind::Integer && d.round(0) != d)
            refuse(QStringLiteral("%1 bukan bilangan bulat").arg(shown(text)));
        return d.toString();
    }
    case TImportKind::Boolean:
        // Only true or false (in any case) and 1 or 0 are accepted; "ya" or "2" is refused.
        if (text.compare(u"true", Qt::CaseInsensitive) == 0 || text == u"1")
            return QStringLiteral("1");
        if (text.compare(u"false", Qt::CaseInsensitive) == 0 || text == u"0")
            return QStringLiteral("0");
        refuse(QStringLiteral("%1 bukan True atau False").arg(shown(text)));
    case TImportKind::Date: {
        const QDate d = ParseImportDate(text);
        if (!d.isValid())
            refuse(QStringLiteral("%1 bukan tanggal dd/MM/yyyy").arg(shown(text)));
        return Quote(d.toString(Qt::ISODate));
    }
    case TImportKind::DateTime: {
        const QDateTime dt = parseDateTime(text);
        if (!dt.isValid())
            refuse(QStringLiteral("%1 bukan tanggal dd/MM/yyyy").arg(shown(text)));
        return Quote(dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    case TImportKind::Time: {
        const QTime t = ParseImportTime(text);
        if (!t.isValid())
            refuse(QStringLiteral("%1 bukan jam h:mm atau h:mm:ss").arg(shown(text)));
        return Quote(timeText(t));
    }
    }
    // Reached only for a kind value outside the enumeration.
    return QStringLiteral("NULL");
}

} // namespace

TImportColumn::TImportColumn(const QString& columnName, const QString& type, const QString& startCell)
    : name(columnName), sqlType(type), start(TCellRef::parse(startCell)) {
    // Only letters, digits and underscores are allowed, and the name may not start with a digit.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plainName.match(name).hasMatch())
        throw EKvError(QStringLiteral("Nama kolom \"%1\" tidak sah").arg(name));
    kind = ImportKindOf(sqlType, &maxLength);
}

// Only the leading word and the first number in parentheses count. "varchar(40)" gives Text with
// length 40, and "decimal(12,2)" gives Number (the ",2" is absorbed). "tinyint(1)" is Boolean,
// checked before any other tinyint counts as Integer. An unknown or unmatched type is Text with no
// limit.
TImportKind ImportKindOf(const QString& sqlType, int* maxLength) {
    static const QRegularExpression typeName(QStringLiteral("^\\s*([a-z]+)\\s*(\\(\\s*(\\d+)[^)]*\\))?"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = typeName.match(sqlType);
    const QString type = m.captured(1).toLower();
    const int size = m.captured(3).toInt();
    if (maxLength)
        *maxLength = (type == u"varchar" || type == u"char") ? size : 0;
    if (type == u"bool" || type == u"boolean" || type == u"bit" || (type == u"tinyint" && size == 1))
        return TImportKind::Boolean;
    if (type == u"int" || type == u"integer" || type == u"tinyint" || type == u"smallint" ||
        type == u"mediumint" || type == u"bigint")
        return TImportKind::Integer;
    if (type == u"decimal" || type == u"numeric" || type == u"dec" || type == u"fixed" || type == u"float" ||
        type == u"double" || type == u"real")
        return TImportKind::Number;
    if (type == u"date")
        return TImportKind::Date;
    if (type == u"datetime" || type == u"timestamp")
        return TImportKind::DateTime;
    if (type == u"time")
        return TImportKind::Time;
    return TImportKind::Text;
}

QString ImportTextSQL(const QString& text, const TImportColumn& column) {
    const QString t = text.trimmed();
    // A blank cell, or the word null in any case, becomes NULL for every column kind, text columns
    // included.
    if (t.isEmpty() || isNullText(t))
        return QStringLiteral("NULL");
    return valueSQL(t, column);
}

QString ImportCellSQL(const TSheetCell& cell, const TImportColumn& column) {
    switch (cell.kind) {
    case TSheetCell::Empty:
        return QStringLiteral("NULL");
    case TSheetCell::Text:
        return ImportTextSQL(cell.text, column);
    case TSheetCell::Number:
        switch (column.kind) {
        case TImportKind::Integer:
        case TImportKind::Number:
            return numberSQL(cell.number, column);
        case TImportKind::Boolean:
            // A number goes into a boolean column only when it is exactly 0 or 1.
            if (cell.number == 0 || cell.number == 1)
                return cell.number == 0 ? QStringLiteral("0") : QStringLiteral("1");
            refuse(QStringLiteral("%1 bukan True atau False").arg(FloatToSQL(cell.number)));
        case TImportKind::Text:
            // Codes and telephone numbers are typed as numbers: whole ones without a decimal point.
            if (std::floor(cell.number) == cell.number && std::fabs(cell.number) < 1e17)
                return textSQL(QString::number(cell.number, 'f', 0), column);
            return textSQL(FloatToSQL(cell.number), column);
        // Date, datetime and time columns refuse numbers, so a spreadsheet's serial day number is
        // never read as a date.
        default:
            refuse(QStringLiteral("angka %1 bukan tanggal atau jam; tulis tanggal sebagai dd/MM/yyyy")
                       .arg(FloatToSQL(cell.number)));
        }
    case TSheetCell::Boolean:
        switch (column.kind) {
        case TImportKind::Text:
            // A boolean cell carries its value in number; any non-zero value counts as True.
            return textSQL(cell.number != 0 ? QStringLiteral("True") : QStringLiteral("False"), column);
        case TImportKind::Integer:
        case TImportKind::Number:
        case TImportKind::Boolean:
            return cell.number != 0 ? QStringLiteral("1") : QStringLiteral("0");
        default:
            refuse(QStringLiteral("nilai True/False bukan tanggal atau jam"));
        }
    case TSheetCell::DateTime: {
        // Joins whatever date and time the cell holds, for text columns and for messages: a date
        // alone gives "dd/MM/yyyy", a time alone gives "HH:mm:ss".
        const QString shownDate =
            (cell.date.isValid() ? dateText(cell.date) : QString()) +
            (cell.date.isValid() && cell.time.isValid() ? QStringLiteral(" ") : QString()) +
            (cell.time.isValid() ? timeText(cell.time) : QString());
        switch (column.kind) {
        case TImportKind::Text:
            return textSQL(shownDate, column);
        case TImportKind::Date:
            if (!cell.date.isValid())
                refuse(QStringLiteral("jam %1 bukan tanggal").arg(shownDate));
            return Quote(cell.date.toString(Qt::ISODate));
        case TImportKind::DateTime:
            if (!cell.date.isValid())
                refuse(QStringLiteral("jam %1 bukan tanggal").arg(shownDate));
            // A cell with a date but no time is stored at midnight.
            return Quote(QDateTime(cell.date, cell.time.isValid() ? cell.time : QTime(0, 0))
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        case TImportKind::Time:
            if (!cell.time.isValid())
                refuse(QStringLiteral("tanggal %1 bukan jam").arg(shownDate));
            return Quote(timeText(cell.time));
        default:
            refuse(QStringLiteral("tanggal %1 bukan angka").arg(shownDate));
        }
    }
    }
    // Reached only for a cell kind outside the enumeration.
    return QStringLiteral("NULL");
}

bool ParseImportNumber(const QString& text, Decimal* value) {
    // After a lead of one to three digits, each thousands group must be exactly three digits.
    // "1.234.567,89" is accepted, "12.34" is refused, and plain digits without dots also pass.
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?)(\\d{1,3}(?:\\.\\d{3})+|\\d+)(?:,(\\d+))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    // For example "-1.234,5" becomes "-1234.5" before Decimal reads it. value is left untouched on
    // failure and may be null to only test the text.
    QString sql = m.captured(1) + m.captured(2).remove(u'.');
    if (!m.captured(3).isEmpty())
        sql += QLatin1Char('.') + m.captured(3);
    bool ok = false;
    const Decimal d = Decimal::fromString(QStringView(sql), &ok);
    if (ok && value)
        *value = d;
    return ok;
}

QDate ParseImportDate(const QString& text) {
    static const QRegularExpression numeric(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    static const QRegularExpression longForm(QStringLiteral("^(\\d{1,2})\\s+(\\p{L}+)\\s+(\\d{4})$"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = numeric.match(t);
    // Day comes first, then month. An impossible combination, such as day 31 in month 2, gives an
    // invalid QDate, which the callers refuse.
    if (m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    m = longForm.match(t);
    if (m.hasMatch()) {
        // An unknown month name gives index -1, so month is 0 and no date results.
        const int month = int(IndonesianMonths.indexOf(m.captured(2).toLower())) + 1;
        if (month > 0)
            return QDate(m.captured(3).toInt(), month, m.captured(1).toInt());
    }
    return QDate();
}

QTime ParseImportTime(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return QTime();
    // Missing seconds give an empty capture, which reads as 0. Hours above 23 or minutes above 59
    // give an invalid QTime.
    return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}
