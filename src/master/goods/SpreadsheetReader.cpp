/*
 * Holds the parts both readers share. These are the TSheetCell builders, the conversion between
 * cell addresses and (row, column), the column scan that TImportDocument::ReadSheet reads each
 * column through, the choice of reader by extension, and the serial-number date conversion that
 * the .xlsx reader uses for date-formatted numbers.
 */
#include "SpreadsheetReader.h"

#include "KvExceptions.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QFileInfo>
#include <cmath>

TSheetCell TSheetCell::ofText(const QString& s) {
    TSheetCell c;
    c.kind = Text;
    c.text = s;
    return c;
}

TSheetCell TSheetCell::ofNumber(double x) {
    TSheetCell c;
    c.kind = Number;
    c.number = x;
    return c;
}

TSheetCell TSheetCell::ofBoolean(bool b) {
    TSheetCell c;
    c.kind = Boolean;
    // A boolean keeps its value in number, and its text stays empty.
    c.number = b ? 1 : 0;
    return c;
}

TSheetCell TSheetCell::ofDateTime(const QDate& d, const QTime& t) {
    TSheetCell c;
    c.kind = DateTime;
    c.date = d;
    c.time = t;
    return c;
}

TCellRef TCellRef::parse(const QString& address) {
    TCellRef ref;
    const QString a = address.trimmed().toUpper();
    int i = 0;
    int column = 0;
    // Reads at most three letters as base 26 without a zero: "AA4" gives 1 and then 27, so column
    // 26 and row 4.
    while (i < a.size() && a[i] >= u'A' && a[i] <= u'Z' && i < 3) {
        column = column * 26 + (a[i].unicode() - u'A' + 1);
        ++i;
    }
    bool ok = false;
    const int row = a.mid(i).toInt(&ok);
    // toInt would accept a sign, so "A+4" is refused here; a missing letter, a fourth letter or a
    // row below 1 also fail.
    if (i == 0 || !ok || row < 1 || a.mid(i).startsWith(u'+') || a.mid(i).startsWith(u'-'))
        throw EKvError(QStringLiteral("Alamat sel \"%1\" tidak dikenal").arg(address));
    ref.row = row;
    ref.column = column - 1;
    return ref;
}

QString TCellRef::columnName(int column) {
    QString name;
    // The inverse of parse: 26 gives n = 27 and the letter 'A', then n = 1 and another 'A', so
    // "AA".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

QList<TSheetCell> TSpreadsheetReader::column(const TCellRef& start) const {
    int last = rowCount();
    // Trailing empty cells are dropped by scanning up from the sheet's last row; a start below the
    // column's last value gives an empty list.
    while (last >= start.row && cell(last, start.column).isEmpty())
        --last;
    QList<TSheetCell> cells;
    if (last >= start.row)
        cells.reserve(last - start.row + 1);
    for (int row = start.row; row <= last; ++row)
        cells.append(cell(row, start.column));
    return cells;
}

std::unique_ptr<TSpreadsheetReader> OpenSpreadsheet(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"xls")
        return std::make_unique<TXlsReader>(fileName);
    if (suffix == u"xlsx")
        return std::make_unique<TXlsxReader>(fileName);
    return nullptr;
}

void SerialToDateTime(double serial, bool date1904, QDate* date, QTime* time) {
    double days = std::floor(serial);
    // The fraction of a day becomes whole seconds, and a fraction that rounds to 86400 moves to
    // the next day.
    qint64 seconds = qint64(std::llround((serial - days) * 86400.0));
    if (seconds >= 86400) {
        days += 1;
        seconds -= 86400;
    }
    *time = QTime(0, 0).addSecs(int(seconds));
    // In the 1900 system a serial below 1 has no day, only a time, while the 1904 system counts
    // from day 0. Serial 1 is 1 January 1900 and 59 is 28 February; from 61 on the count is one
    // day ahead, so the base is 1899-12-30 and 61 gives 1 March 1900.
    if (days < 1 && !date1904) {
        *date = QDate(); // a time of day alone
    } else if (date1904) {
        *date = QDate(1904, 1, 1).addDays(qint64(days));
    } else if (days < 60) {
        *date = QDate(1899, 12, 31).addDays(qint64(days));
    } else if (days == 60) {
        // The 1900 system counts a 29 February 1900 that never was.
        *date = QDate(1900, 2, 28);
    } else {
        *date = QDate(1899, 12, 30).addDays(qint64(days));
    }
}
