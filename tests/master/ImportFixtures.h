#pragma once
// Worksheets for the spreadsheet import tests, written with libxlsxwriter as a user's Excel file
// would hold them. tests/master/data/*.xls are these same sheets saved as Excel 97-2003 by
// LibreOffice Calc (soffice --headless --convert-to xls).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <xlsxwriter.h>

namespace importfixture {

// One cell of a test sheet.
struct TCellSpec {
    enum Kind { Blank, Text, Number, Boolean, Date, DateTime, Time };
    Kind kind = Blank;
    const char* text = "";
    double number = 0;
    int y = 0, m = 0, d = 0, hh = 0, mm = 0;
};
inline TCellSpec text(const char* s) {
    return {TCellSpec::Text, s};
}
inline TCellSpec number(double x) {
    return {TCellSpec::Number, "", x};
}
inline TCellSpec boolean(bool b) {
    return {TCellSpec::Boolean, "", b ? 1.0 : 0.0};
}
inline TCellSpec date(int y, int m, int d) {
    return {TCellSpec::Date, "", 0, y, m, d};
}
inline TCellSpec dateTime(int y, int m, int d, int hh, int mm) {
    return {TCellSpec::DateTime, "", 0, y, m, d, hh, mm};
}
inline TCellSpec timeOfDay(int hh, int mm) {
    return {TCellSpec::Time, "", 0, 0, 0, 0, hh, mm};
}
inline TCellSpec blank() {
    return {};
}

// One conversion: the cell in column B of its row, the working column's SQL type, and the SQL
// literal expected ("!" for a value the column must refuse).
struct TConversionCase {
    const char* name;
    TCellSpec cell;
    const char* sqlType;
    const char* expected;
    // What the .xls reader gives when it differs: FreeXL skips the boolean records of .xls files.
    const char* expectedXls = nullptr;
};

inline const TConversionCase ConversionCases[] = {
    {"trimmed text", text("  Toko Sinar  "), "varchar(50)", "'Toko Sinar'"},
    {"quote doubled", text("Jl. O'Brien 3"), "varchar(50)", "'Jl. O''Brien 3'"},
    {"Null is empty", text("Null"), "varchar(50)", "NULL"},
    {"blanks are empty", text("   "), "int(11)", "NULL"},
    {"empty cell", blank(), "decimal(19,4)", "NULL"},
    {"thousands and decimal separators", text("1.250,50"), "decimal(19,4)", "1250.5"},
    {"negative with separators", text("-1.000,5"), "decimal(19,4)", "-1000.5"},
    {"thousands in a whole number", text("1.250"), "int(11)", "1250"},
    {"number stored as number", number(2500000.75), "decimal(19,4)", "2500000.75"},
    {"whole number", number(12), "int(11)", "12"},
    {"telephone stored as number", number(274868686), "varchar(20)", "'274868686'"},
    {"date as text", text("17/08/2024"), "date", "'2024-08-17'"},
    {"long date in Indonesian", text("17 Agustus 2024"), "date", "'2024-08-17'"},
    {"date stored as date", date(2024, 8, 17), "date", "'2024-08-17'"},
    {"date and time stored", dateTime(2024, 8, 17, 13, 45), "datetime", "'2024-08-17 13:45:00'"},
    {"date into a text column", date(2024, 8, 17), "varchar(20)", "'17/08/2024'"},
    {"time as text", text("8:30"), "time", "'08:30:00'"},
    {"time stored as time", timeOfDay(16, 5), "time", "'16:05:00'"},
    {"True", text("True"), "tinyint(1)", "1"},
    {"False", text("False"), "tinyint(1)", "0"},
    {"boolean stored", boolean(true), "tinyint(1)", "1", "NULL"},
    // Refused rather than turned into another number or date.
    {"point is not a decimal separator", text("1250.50"), "decimal(19,4)", "!"},
    {"currency text", text("Rp 5.000"), "decimal(19,4)", "!"},
    {"word in a number column", text("lima"), "int(11)", "!"},
    {"fraction in a whole-number column", number(12.5), "int(11)", "!"},
    {"impossible date", text("31/02/2024"), "date", "!"},
    {"date in another form", text("2024-08-17"), "date", "!"},
    {"date in a number column", date(2024, 8, 17), "decimal(19,4)", "!"},
    {"text too long", text("Koperasi Serba Usaha Karyawan Pabrik Gula Madukismo"), "varchar(30)", "!"},
};
inline constexpr int ConversionCount = int(sizeof ConversionCases / sizeof ConversionCases[0]);
// Row 1 holds titles, the cases start at B2; B(last+3) is a formatted cell without a value.
inline constexpr int ConversionStartRow = 2;

// A supplier row of the import sheet: columns A to H.
struct TSupplierRow {
    TCellSpec cells[8];
};

// What a shop's supplier sheet looks like: a title, the shop's name and column titles in rows 1
// to 3, the suppliers from row 4 on.
inline const TSupplierRow SupplierRows[] = {
    // an existing supplier: every column replaced, fax emptied by "Null", the maximum typed as text
    {{number(5), text("  CV Lima Sekawan  "), text("Jl. Kaliurang Km 5"), text("Dodi"), text("081227000555"),
      number(274555005), text("Null"), text("1.250,50")}},
    // no supplier id: shown, not saved
    {{blank(), text("Toko Tanpa Kode"), text("Jl. Wates 9"), text("Rini"), text("081300000009"),
      text("0274000009"), blank(), number(1000)}},
    {{number(7), text("PT Tujuh Saudara"), text("Jl. O'Brien 7"), text("Tono"), text("081200000007"),
      text("0274000007"), text("0274000077"), number(2500000.75)}},
    {{number(8), text("UD Delapan"), text("Jl. Solo 8"), text("Wati"), text("081200000008"),
      text("0274000008"), blank(), text("2.000.000")}},
};
inline constexpr int SupplierRowCount = int(sizeof SupplierRows / sizeof SupplierRows[0]);

// A workbook being written, with the number formats of its date cells.
struct TWorkbook {
    lxw_workbook* wb = nullptr;
    lxw_format* date = nullptr;
    lxw_format* dateTime = nullptr;
    lxw_format* time = nullptr;

    // inlineStrings: texts written into the cells (libxlsxwriter's constant-memory mode) instead
    // of the shared string table.
    TWorkbook(const QString& path, bool inlineStrings) {
        lxw_workbook_options options{};
        options.constant_memory = inlineStrings ? LXW_TRUE : LXW_FALSE;
        wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        date = workbook_add_format(wb);
        format_set_num_format(date, "dd/mm/yyyy");
        dateTime = workbook_add_format(wb);
        format_set_num_format(dateTime, "dd/mm/yyyy hh:mm");
        time = workbook_add_format(wb);
        format_set_num_format(time, "hh:mm");
    }
    bool close() { return workbook_close(wb) == LXW_NO_ERROR; }

    void write(lxw_worksheet* ws, int row, int col, const TCellSpec& c) {
        const auto r = lxw_row_t(row);
        const auto k = lxw_col_t(col);
        lxw_datetime dt{c.y, c.m, c.d, c.hh, c.mm, 0};
        switch (c.kind) {
        case TCellSpec::Blank:
            break;
        case TCellSpec::Text:
            worksheet_write_string(ws, r, k, c.text, nullptr);
            break;
        case TCellSpec::Number:
            worksheet_write_number(ws, r, k, c.number, nullptr);
            break;
        case TCellSpec::Boolean:
            worksheet_write_boolean(ws, r, k, int(c.number), nullptr);
            break;
        case TCellSpec::Date:
            worksheet_write_datetime(ws, r, k, &dt, date);
            break;
        case TCellSpec::DateTime:
            worksheet_write_datetime(ws, r, k, &dt, dateTime);
            break;
        case TCellSpec::Time:
            worksheet_write_datetime(ws, r, k, &dt, time);
            break;
        }
    }
};

inline bool writeConversionSheet(const QString& path, bool inlineStrings = false) {
    TWorkbook book(path, inlineStrings);
    lxw_workbook* wb = book.wb;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Kasus");
    worksheet_write_string(ws, 0, 0, "Kasus", nullptr);
    worksheet_write_string(ws, 0, 1, "Nilai", nullptr);
    for (int i = 0; i < ConversionCount; ++i) {
        worksheet_write_string(ws, lxw_row_t(ConversionStartRow - 1 + i), 0, ConversionCases[i].name,
                               nullptr);
        book.write(ws, ConversionStartRow - 1 + i, 1, ConversionCases[i].cell);
    }
    lxw_format* yellow = workbook_add_format(wb);
    format_set_bg_color(yellow, LXW_COLOR_YELLOW);
    worksheet_write_blank(ws, lxw_row_t(ConversionStartRow - 1 + ConversionCount + 2), 1, yellow);
    return book.close();
}

// The supplier sheet with rows (SupplierRows when null) from row 4; the first worksheet is the
// one imported, a second one must not be.
inline bool writeSupplierSheet(const QString& path, const TSupplierRow* rows = SupplierRows,
                               int count = SupplierRowCount) {
    TWorkbook book(path, false);
    lxw_workbook* wb = book.wb;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Supplier");
    worksheet_write_string(ws, 0, 0, "Daftar Supplier", nullptr);
    worksheet_write_string(ws, 1, 0, "Toko Lumbara, Sleman", nullptr);
    const char* titles[] = {"ID", "Nama", "Alamat", "Penanggung Jawab", "HP", "Telp", "Fax", "Max Hutang"};
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(ws, 2, lxw_col_t(c), titles[c], nullptr);
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < 8; ++c)
            book.write(ws, 3 + r, c, rows[r].cells[c]);
    lxw_worksheet* other = workbook_add_worksheet(wb, "Catatan");
    worksheet_write_number(other, 3, 0, 99, nullptr);
    worksheet_write_string(other, 3, 1, "Bukan supplier", nullptr);
    return book.close();
}

// The first half of a file: what a copy cut short leaves.
inline bool truncateCopy(const QString& from, const QString& to) {
    QFile in(from), out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = in.readAll();
    return out.write(data.left(data.size() / 2)) == data.size() / 2;
}

} // namespace importfixture
