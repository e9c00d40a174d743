/*
 * Loads the first worksheet of an .xls workbook through FreeXL into a sparse table of cells, all
 * in the constructor; cell() afterwards only looks up that table. Any FreeXL failure, whether in
 * opening, selecting the sheet, reading its size or reading a single cell, aborts the whole read
 * with one message that carries the FreeXL code. FreeXL's date, date-time and time values arrive
 * as texts and are parsed back into QDate and QTime.
 */
#include "XlsReader.h"

#include "KvExceptions.h"

#include <QFile>
#include <QFileInfo>
#include <freexl.h>

namespace {

// Closes the workbook however reading ends (FreeXL wants it closed after a failed open too).
class TFreeXLHandle {
public:
    ~TFreeXLHandle() {
        if (handle)
            freexl_close(handle);
    }
    const void* handle = nullptr;
};

[[noreturn]] void damaged(const QString& fileName, int code) {
    throw EKvError(QStringLiteral("File \"%1\" bukan file Excel 97-2003 (.xls) yang dapat dibaca; "
                                  "file rusak atau berformat lain (kode FreeXL %2)")
                       .arg(QFileInfo(fileName).fileName())
                       .arg(code));
}

// Reads the first ten characters as yyyy-MM-dd; the date is invalid when they do not match.
QDate isoDate(const QString& s) {
    return QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
}
// Reads the last eight characters as HH:mm:ss, which works for both a date-time text and a time
// text.
QTime isoTime(const QString& s) {
    return QTime::fromString(s.right(8), QStringLiteral("HH:mm:ss"));
}

TSheetCell toCell(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT:
        // Whole numbers become doubles like any other number.
        return TSheetCell::ofNumber(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return TSheetCell::ofNumber(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return TSheetCell::ofText(QString::fromUtf8(v.value.text_value));
    case FREEXL_CELL_DATE:
        return TSheetCell::ofDateTime(isoDate(QString::fromLatin1(v.value.text_value)), QTime());
    case FREEXL_CELL_DATETIME: {
        const QString s = QString::fromLatin1(v.value.text_value);
        return TSheetCell::ofDateTime(isoDate(s), isoTime(s));
    }
    case FREEXL_CELL_TIME:
        return TSheetCell::ofDateTime(QDate(), isoTime(QString::fromLatin1(v.value.text_value)));
    // Any other value type gives an empty cell.
    default:
        return TSheetCell();
    }
}

} // namespace

TXlsReader::TXlsReader(const QString& fileName) {
    // The file is checked first so that a missing file gets its own message rather than a FreeXL
    // code.
    if (!QFileInfo(fileName).isFile())
        throw EKvError(QStringLiteral("File \"%1\" tidak ditemukan").arg(fileName));
    // The guard is declared before the open, so the handle the open fills is closed on any later
    // throw.
    TFreeXLHandle xls;
    int rc = freexl_open(QFile::encodeName(fileName).constData(), &xls.handle);
    if (rc != FREEXL_OK)
        damaged(fileName, rc);
    // Worksheet 0 is the first one.
    rc = freexl_select_active_worksheet(xls.handle, 0);
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(xls.handle, &rows, &columns);
    if (rc != FREEXL_OK)
        damaged(fileName, rc);

    m_rows.resize(rows);
    int used = 0;
    // FreeXL rows and columns start at 0, so r is the 1-based row minus one, which is how m_rows
    // is indexed.
    for (unsigned int r = 0; r < rows; ++r) {
        std::vector<TSheetCell>& row = m_rows[r];
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            rc = freexl_get_cell_value(xls.handle, r, c, &value);
            if (rc != FREEXL_OK)
                damaged(fileName, rc);
            TSheetCell cell = toCell(value);
            // Empty cells are not stored, so a row's vector grows only as far as its last value.
            if (cell.isEmpty())
                continue;
            if (row.size() <= c)
                row.resize(c + 1);
            row[c] = std::move(cell);
            used = int(r) + 1;
        }
    }
    // Rows after the last one with a value are dropped, so rowCount() is that row, or 0 for an
    // empty sheet.
    m_rows.resize(size_t(used));
}

TSheetCell TXlsReader::cell(int row, int column) const {
    // Rows and columns outside the stored table read as empty cells.
    if (row < 1 || row > int(m_rows.size()) || column < 0)
        return TSheetCell();
    const std::vector<TSheetCell>& cells = m_rows[size_t(row - 1)];
    return column < int(cells.size()) ? cells[size_t(column)] : TSheetCell();
}
