#pragma once

#include "Decimal.h"
#include "SpreadsheetReader.h"

#include <QDate>
#include <QString>
#include <QTime>

// How the shop's worksheets are read into a column: values trimmed; "," as decimal and "." as
// thousands separator in numbers typed as text ("1.250,50" is 1250.5); dates "dd/MM/yyyy" or
// "dd MMMM yyyy" with Indonesian month names; times "h:mm" or "h:mm:ss"; the text "Null" empty;
// "True" and "False" booleans. A cell the file stores as a number, boolean or date is taken as
// such, never re-read through the separators. A value that does not fit its column is refused
// (EConvertError), never turned into some other number or date.

// What a working column holds, from its SQL type.
enum class TImportKind { Text, Integer, Number, Boolean, Date, DateTime, Time };

struct TImportColumn {
    QString name;    // the target table's column
    QString sqlType; // "varchar(50) DEFAULT NULL"
    TCellRef start;  // where its data starts in the worksheet
    TImportKind kind = TImportKind::Text;
    int maxLength = 0; // characters of a char/varchar column; 0 when not limited

    TImportColumn() = default;
    // Throws EKvError for a name that is not a plain column name or a start that is not a cell.
    TImportColumn(const QString& name, const QString& sqlType, const QString& startCell);
};

// The kind of an SQL column type ("int(11) DEFAULT NULL" -> Integer); maxLength gets the size of
// a char/varchar type (0 otherwise).
TImportKind ImportKindOf(const QString& sqlType, int* maxLength = nullptr);

// The SQL literal the cell becomes in the column: NULL, a number with "." as decimal point, or a
// quoted text, date ('yyyy-mm-dd'), date-time or time. Throws EConvertError with the reason when
// the value does not fit the column.
QString ImportCellSQL(const TSheetCell& cell, const TImportColumn& column);
// The same for a text typed by the user (a corrected cell in the grid).
QString ImportTextSQL(const QString& text, const TImportColumn& column);

// The conventions on a text, for the cells the file stores as text. False / invalid when the
// text does not follow them.
bool ParseImportNumber(const QString& text, Decimal* value);
QDate ParseImportDate(const QString& text);
QTime ParseImportTime(const QString& text);
