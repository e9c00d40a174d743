#pragma once

#include "SpreadsheetReader.h"

#include <vector>

// The first worksheet of an Excel 97-2003 file (.xls), read through FreeXL.
class TXlsReader : public TSpreadsheetReader {
public:
    // Throws EKvError when the file cannot be opened or is not a readable .xls workbook.
    explicit TXlsReader(const QString& fileName);

    int rowCount() const override { return int(m_rows.size()); }
    TSheetCell cell(int row, int column) const override;

private:
    std::vector<std::vector<TSheetCell>> m_rows; // row - 1, then column
};
