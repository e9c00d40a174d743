#pragma once

#include "SpreadsheetReader.h"

#include <vector>

// The first worksheet of an Excel 2007 workbook (.xlsx): a zip archive of XML parts, read with
// libzip and QXmlStreamReader. Shared and inline strings, numbers, booleans, and numbers whose
// cell style is a date or time format (returned as dates), in the 1900 or 1904 date system.
class TXlsxReader : public TSpreadsheetReader {
public:
    // Throws EKvError when the file cannot be opened or is not a readable .xlsx workbook.
    explicit TXlsxReader(const QString& fileName);

    int rowCount() const override { return int(m_rows.size()); }
    TSheetCell cell(int row, int column) const override;

private:
    std::vector<std::vector<TSheetCell>> m_rows; // row - 1, then column
};
