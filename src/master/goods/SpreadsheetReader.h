#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <memory>

// One worksheet cell as the file stores it: the import conventions (ImportConventions.h) decide
// what it becomes in a column, so a number stored as a number is never re-read as text.
struct TSheetCell {
    enum Kind { Empty, Text, Number, Boolean, DateTime };
    Kind kind = Empty;
    QString text;      // Text
    double number = 0; // Number; Boolean as 0 or 1
    QDate date;        // DateTime: invalid for a time of day alone
    QTime time;        // DateTime: invalid for a date alone

    static TSheetCell ofText(const QString& s);
    static TSheetCell ofNumber(double x);
    static TSheetCell ofBoolean(bool b);
    static TSheetCell ofDateTime(const QDate& d, const QTime& t);
    // Nothing to import: no value, or a text of blanks only.
    bool isEmpty() const { return kind == Empty || (kind == Text && text.trimmed().isEmpty()); }
};

// A cell address such as "A4": row 1-based, column 0-based (A = 0, Z = 25, AA = 26).
struct TCellRef {
    int row = 0;
    int column = 0;
    // Throws EKvError for anything but letters followed by a row number.
    static TCellRef parse(const QString& address);
    static QString columnName(int column); // 0 -> "A", 26 -> "AA"
};

// The first worksheet of a spreadsheet file, read completely when opened. Readers throw EKvError
// with an Indonesian text when the file is missing, damaged or of another kind.
class TSpreadsheetReader {
public:
    virtual ~TSpreadsheetReader() = default;

    // The last row (1-based) that holds anything; 0 for an empty sheet.
    virtual int rowCount() const = 0;
    // The cell at row (1-based) and column (0-based); an empty cell outside the sheet.
    virtual TSheetCell cell(int row, int column) const = 0;

    // A column from its start cell down to its last non-empty cell; empty cells in between are
    // kept, so that the columns of one row stay side by side.
    QList<TSheetCell> column(const TCellRef& start) const;
};

// The reader for the file's extension (.xls or .xlsx, in any case); null for other extensions.
std::unique_ptr<TSpreadsheetReader> OpenSpreadsheet(const QString& fileName);

// Days since the spreadsheet epoch as a date and time of day (1900 date system with its
// non-existent 29 February 1900, or the 1904 system).
void SerialToDateTime(double serial, bool date1904, QDate* date, QTime* time);
