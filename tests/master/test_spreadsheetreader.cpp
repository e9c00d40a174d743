// The worksheet readers (.xlsx and .xls) and the import conventions on what they read.
#include "ImportConventions.h"
#include "ImportFixtures.h"
#include "KvExceptions.h"
#include "SpreadsheetReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace importfixture;

// Builds the path of a checked-in sample file. The directory macro must expand to a string
// literal, because it is joined to "/" at compile time.
QString dataFile(const char* name) {
    return QStringLiteral(LUMBARA_IMPORT_DATA_DIR "/") + QString::fromLatin1(name);
}

// The same sheet in each form a shop's file comes in.
struct TSheetSource {
    // Also becomes the suffix of each instantiated test's name, so it may hold only letters,
    // digits and underscores.
    const char* name;
    // Writes or finds the sheet and returns its path. Its argument is the fixture's temporary
    // directory, which keeps the written file for the whole test.
    std::function<QString(const QString& dir)> make;
    // When set, a case's expectedXls text, where one is given, replaces its expected text.
    bool xls = false;
};

const TSheetSource ConversionSheets[] = {
    {"XlsxSharedStrings",
     [](const QString& dir) {
         const QString path = dir + QStringLiteral("/kasus.xlsx");
         // EXPECT rather than ASSERT: a fatal assertion returns void and cannot leave a lambda
         // that returns QString. A failed write is still recorded, and the open in the test then
         // fails on the path.
         EXPECT_TRUE(writeConversionSheet(path, false));
         return path;
     }},
    {"XlsxInlineStrings",
     [](const QString& dir) {
         const QString path = dir + QStringLiteral("/kasus-inline.xlsx");
         EXPECT_TRUE(writeConversionSheet(path, true));
         return path;
     }},
    {"XlsFromLibreOffice", [](const QString&) { return dataFile("conversion.xls"); }, true},
};

class ConversionSheetTest : public ::testing::TestWithParam<TSheetSource> {
protected:
    // Made for each parameter and removed with the fixture, so each source's files are gone after
    // its test.
    QTemporaryDir dir;
};

TEST_P(ConversionSheetTest, EachCellBecomesTheValueItsColumnExpects) {
    const std::unique_ptr<TSpreadsheetReader> sheet = OpenSpreadsheet(GetParam().make(dir.path()));
    ASSERT_NE(sheet, nullptr);
    // Rows count from 1 and columns from 0, as TCellRef::parse gives them. So this is B1, the
    // header just above the column read from B2.
    EXPECT_EQ(sheet->cell(1, 1).text, QStringLiteral("Nilai"));

    // Down to the last value: the empty cell inside stays, the formatted empty one below does not.
    const QList<TSheetCell> cells = sheet->column(TCellRef::parse(QStringLiteral("B2")));
    // One cell per case. The count proves that an empty cell between values is kept in place while
    // the trailing empty cells are cut.
    ASSERT_EQ(cells.size(), ConversionCount);
    for (int i = 0; i < ConversionCount; ++i) {
        const TConversionCase& c = ConversionCases[i];
        SCOPED_TRACE(c.name);
        const TImportColumn column(QStringLiteral("nilai"), QString::fromLatin1(c.sqlType),
                                   QStringLiteral("B2"));
        // expectedXls is null where the .xls reads the same as the .xlsx.
        const char* expected = GetParam().xls && c.expectedXls ? c.expectedXls : c.expected;
        // "!" marks a case that the column's SQL type must refuse with EConvertError.
        if (QByteArray(expected) == "!") {
            EXPECT_THROW(ImportCellSQL(cells[i], column), EConvertError);
        } else {
            // A refusal where text was expected is reported with its message instead of ending the
            // test, so the remaining cases still run.
            try {
                EXPECT_EQ(ImportCellSQL(cells[i], column), QString::fromUtf8(expected));
            } catch (const EConvertError& e) {
                ADD_FAILURE() << "refused: " << e.message().toStdString();
            }
        }
    }
    // A column that starts lower reads from there.
    EXPECT_EQ(sheet->column(TCellRef::parse(QStringLiteral("A4"))).first().text,
              QString::fromUtf8(ConversionCases[2].name));
    // A column with no values gives an empty list, not one empty cell.
    EXPECT_TRUE(sheet->column(TCellRef::parse(QStringLiteral("C2"))).isEmpty());
}

// Names each instance after its source, e.g.
// Readers/ConversionSheetTest.EachCellBecomesTheValueItsColumnExpects/XlsxInlineStrings.
INSTANTIATE_TEST_SUITE_P(Readers, ConversionSheetTest, ::testing::ValuesIn(ConversionSheets),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the first worksheet is read.
TEST(SpreadsheetReaderTest, TheFirstWorksheetIsRead) {
    QTemporaryDir dir;
    const QString xlsx = dir.path() + QStringLiteral("/supplier.xlsx");
    ASSERT_TRUE(writeSupplierSheet(xlsx));
    // The same checks run on a workbook written now and on the checked-in .xls.
    for (const QString& path : {xlsx, dataFile("supplier.xls")}) {
        SCOPED_TRACE(path.toStdString());
        const std::unique_ptr<TSpreadsheetReader> sheet = OpenSpreadsheet(path);
        ASSERT_NE(sheet, nullptr);
        // Three rows sit above the data, counted from row 1: the title is in row 1 and the first
        // data row is row 4.
        EXPECT_EQ(sheet->rowCount(), 3 + SupplierRowCount);
        EXPECT_EQ(sheet->cell(1, 0).text, QStringLiteral("Daftar Supplier"));
        EXPECT_EQ(sheet->cell(4, 0).kind, TSheetCell::Number);
        EXPECT_EQ(sheet->cell(4, 0).number, 5);
        // Surrounding spaces survive the reader; any trimming is left to the import conventions.
        EXPECT_EQ(sheet->cell(4, 1).text, QStringLiteral("  CV Lima Sekawan  "));
    }
}

TEST(SpreadsheetReaderTest, ADamagedOrForeignFileIsRefusedWithItsName) {
    QTemporaryDir dir;
    const QString good = dir.path() + QStringLiteral("/baik.xlsx");
    ASSERT_TRUE(writeSupplierSheet(good));
    const QString cutXlsx = dir.path() + QStringLiteral("/terpotong.xlsx");
    const QString cutXls = dir.path() + QStringLiteral("/terpotong.xls");
    ASSERT_TRUE(truncateCopy(good, cutXlsx));
    ASSERT_TRUE(truncateCopy(dataFile("supplier.xls"), cutXls));
    const QString csvAsXlsx = dir.path() + QStringLiteral("/teks.xlsx");
    const QString csvAsXls = dir.path() + QStringLiteral("/teks.xls");
    // Plain semicolon text under spreadsheet extensions, so the reader must judge the content and
    // not the extension.
    for (const QString& path : {csvAsXlsx, csvAsXls}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("idsupplier;nama\n5;CV Lima\n");
    }

    for (const QString& path : {cutXlsx, cutXls, csvAsXlsx, csvAsXls}) {
        SCOPED_TRACE(path.toStdString());
        try {
            OpenSpreadsheet(path);
            ADD_FAILURE() << "read";
        } catch (const EKvError& e) {
            // The message only has to name the file itself, not its full path.
            EXPECT_TRUE(e.message().contains(QFileInfo(path).fileName())) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("rusak atau berformat lain")))
                << e.message().toStdString();
        }
    }
    EXPECT_THROW(OpenSpreadsheet(dir.path() + QStringLiteral("/tidakada.xlsx")), EKvError);
    // The file does not exist, yet nothing is thrown. An extension no reader handles is answered
    // with null before any file is opened.
    EXPECT_EQ(OpenSpreadsheet(dir.path() + QStringLiteral("/supplier.csv")), nullptr);
}

TEST(SpreadsheetReaderTest, SerialNumbersAreDaysOfTheDateSystem) {
    struct Case {
        double serial;
        bool date1904;
        QDate date;
        QTime time;
    };
    // Serial 60 is skipped because the 1900 system counts a 29 February 1900 that never existed,
    // so 61 is 1 March. The fraction is the time: 0.5729166667 × 24 = 13.75 hours, i.e. 13:45.
    // Below 1 there is a time but no date. In the 1904 system, 44059 + 1462 = 45521 is the same
    // day.
    const Case cases[] = {
        {1, false, QDate(1900, 1, 1), QTime(0, 0)},
        {59, false, QDate(1900, 2, 28), QTime(0, 0)},
        {61, false, QDate(1900, 3, 1), QTime(0, 0)},
        {45521, false, QDate(2024, 8, 17), QTime(0, 0)},
        {45521.5729166667, false, QDate(2024, 8, 17), QTime(13, 45)},
        {0.25, false, QDate(), QTime(6, 0)},
        {44059, true, QDate(2024, 8, 17), QTime(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        QDate d;
        QTime t;
        SerialToDateTime(c.serial, c.date1904, &d, &t);
        EXPECT_EQ(d, c.date);
        EXPECT_EQ(t, c.time);
    }
}

TEST(SpreadsheetReaderTest, CellAddresses) {
    // Rows are taken as written and columns count from 0: H is 7 and AA is 26, and columnName
    // turns 26 back into "AA".
    EXPECT_EQ(TCellRef::parse(QStringLiteral("A4")).row, 4);
    EXPECT_EQ(TCellRef::parse(QStringLiteral("h4")).column, 7);
    EXPECT_EQ(TCellRef::parse(QStringLiteral("AA10")).column, 26);
    EXPECT_EQ(TCellRef::columnName(26), QStringLiteral("AA"));
    // Refused: empty text, digits before letters, row 0, a sign, four letters, and letters after
    // the row.
    for (const char* bad : {"", "4A", "A0", "A-1", "ABCD1", "A4B"})
        EXPECT_THROW(TCellRef::parse(QString::fromLatin1(bad)), EKvError) << bad;
}

} // namespace
