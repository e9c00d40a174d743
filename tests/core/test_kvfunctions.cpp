/*
 * Tests the shared helpers. They cover date formatting with its own format letters and Indonesian
 * long names, SQL text for quoted strings and floats, and the null fallback. They also cover byte
 * inversion, MD5 text, environment lookups with fallbacks, and FormatFloat's format strings for
 * doubles and Decimals. Tests that depend on the process-wide default locale set it through
 * DefaultLocale, which puts the earlier default back when its scope ends, so cases with different
 * locales can share one loop. The environment test saves and restores the variables it changes for
 * the same reason.
 */
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "PrintQt.h"

#include <QDir>
#include <QLocale>
#include <QSysInfo>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Sets the default locale for one test and puts the previous one back.
class DefaultLocale {
public:
    // m_previous is constructed from the default locale before this body runs, so it still holds
    // the old default when setDefault replaces it.
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale Indonesian(QLocale::Indonesian, QLocale::Indonesia);

// Sunday 7 January 2024, 13:05:09.045
const QDateTime Sample(QDate(2024, 1, 7), QTime(13, 5, 9, 45));

TEST(KvFunctionsDates, IndonesianLongNames) {
    // After this call the long day and month names come out Indonesian whatever the default locale
    // is. The short names still follow the locale, as the English block below shows.
    SetIndonesianDateNames();
    EXPECT_EQ(FormatDate("dddd, dd mmmm yyyy", Sample), "Ahad, 07 Januari 2024");
    EXPECT_EQ(FormatDate("dddd dd MMMM", QDate(2024, 8, 17)), "Sabtu 17 Agustus");
    // Short names stay with the locale.
    EXPECT_EQ(FormatDate("ddd dd mmm", QDate(2024, 8, 18)), "Min 18 Agu");
    DefaultLocale english(English);
    EXPECT_EQ(FormatDate("ddd dd mmm", QDate(2024, 8, 18)), "Sun 18 Aug");
    EXPECT_EQ(FormatDate("dddd dd mmmm", QDate(2024, 8, 18)), "Ahad 18 Agustus");
}

TEST(KvFunctionsDates, FormatLetters) {
    // m means month except right after an hour letter, even across a separator, where it means
    // minutes. n gives minutes. An am/pm marker switches to the 12-hour clock, so 13 becomes 01,
    // and the marker keeps its case. Quoted text is copied as written, and other characters pass
    // through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"dd MMM yyyy", "07 Jan 2024"},
        {"HH:nn", "13:05"},
        {"dd MMM yyyy HH:nn", "07 Jan 2024 13:05"},
        {"yyyy-mm-dd hh:nn:ss", "2024-01-07 13:05:09"},
        {"yyyy-mm-dd", "2024-01-07"},
        {"d/m/yy", "7/1/24"},
        {"hh:mm", "13:05"},  // m right after an hour is minutes
        {"h.m.s", "13.5.9"}, // ... also across separators
        {"mm hh", "01 13"},  // but month before it
        {"hh:mm dd/mm", "13:05 07/01"},
        {"hh:nn:ss.zzz", "13:05:09.045"},
        {"s z", "9 45"},
        {"hh:nn am/pm", "01:05 pm"},
        {"h:nn AM/PM", "1:05 PM"},
        {"h a/p", "1 p"},
        {"'Tanggal' dd", "Tanggal 07"},
        {"\"mm\" mm", "mm 01"},
        {"yyyy'", "2024"}, // unterminated quote runs to the end
        {"dd#mm@yy x", "07#01@24 x"},
        {"", ""},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(FormatDate(format, Sample), expected) << format;

    // Hour 0 reads as 12 am and hour 12 as 12 pm, never as 0.
    EXPECT_EQ(FormatDate("h:nn am/pm", QDateTime(QDate(2024, 1, 7), QTime(0, 30))), "12:30 am");
    EXPECT_EQ(FormatDate("h:nn am/pm", QDateTime(QDate(2024, 1, 7), QTime(12, 0))), "12:00 pm");
    EXPECT_EQ(FormatDate("HH:nn", QTime(8, 15)), "08:15");
}

TEST(KvFunctionsDates, DateOnlyCutsTheTime) {
    // FormatDateOnly drops the time before formatting, so the time letters print zeros.
    EXPECT_EQ(FormatDateOnly("yyyy-mm-dd hh:nn:ss", Sample), "2024-01-07 00:00:00");
    EXPECT_EQ(FormatDateOnly("yyyy-mm-dd hh:nn", QDate(2024, 2, 29)), "2024-02-29 00:00");
    // QuotedDate wraps the formatted date in single quotes for SQL text. QuotedDateTime uses a
    // fixed date-and-time form.
    EXPECT_EQ(QuotedDate("yyyy-mm-dd", Sample), "'2024-01-07'");
    EXPECT_EQ(QuotedDate("yyyy-mm-dd", QDate(2023, 12, 31)), "'2023-12-31'");
    EXPECT_EQ(QuotedDateTime(Sample), "'2024-01-07 13:05:09'");
}

TEST(KvFunctionsDates, InvalidDateGivesEmptyText) {
    // An invalid value of each of the three types gives empty text.
    EXPECT_EQ(FormatDate("dd MMM yyyy", QDateTime()), "");
    EXPECT_EQ(FormatDate("dd MMM yyyy", QDate()), "");
    EXPECT_EQ(FormatDate("HH:nn", QTime()), "");
}

TEST(KvFunctionsDates, MonthBoundariesKeepTheTime) {
    const QTime t(10, 30);
    // Only the day changes; the time of day is kept.
    EXPECT_EQ(FirstDayOfMonth(QDateTime(QDate(2024, 3, 15), t)), QDateTime(QDate(2024, 3, 1), t));
    EXPECT_EQ(LastDayOfMonth(QDateTime(QDate(2024, 3, 15), t)), QDateTime(QDate(2024, 3, 31), t));
    // Any day of a leap February ends on the 29th, and a common-year February ends on the 28th.
    for (int day : {1, 14, 29})
        EXPECT_EQ(LastDayOfMonth(QDateTime(QDate(2024, 2, day), t)), QDateTime(QDate(2024, 2, 29), t));
    EXPECT_EQ(LastDayOfMonth(QDateTime(QDate(2023, 2, 10), t)), QDateTime(QDate(2023, 2, 28), t));
    EXPECT_EQ(LastDayOfMonth(QDateTime(QDate(2023, 12, 1), t)), QDateTime(QDate(2023, 12, 31), t));
}

TEST(KvFunctionsDates, AddYearsAndSeconds) {
    const QDateTime leapDay(QDate(2024, 2, 29), QTime(9, 0));
    // One year either way from a leap day lands on a day that does not exist, so it throws instead
    // of moving to a neighbouring day. Four years lands on another leap day.
    EXPECT_THROW(AddYears(1, leapDay), EConvertError);
    EXPECT_THROW(AddYears(-1, leapDay), EConvertError);
    EXPECT_EQ(AddYears(4, leapDay), QDateTime(QDate(2028, 2, 29), QTime(9, 0)));
    EXPECT_EQ(AddYears(-1, QDateTime(QDate(2024, 3, 15), QTime(9, 0))),
              QDateTime(QDate(2023, 3, 15), QTime(9, 0)));

    const QDateTime lastSecond(QDate(2023, 12, 31), QTime(23, 59, 59));
    // One second past the last second of a year rolls over into the next year, and -86400 goes
    // back exactly one day.
    EXPECT_EQ(IncSecond(1, lastSecond), QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    EXPECT_EQ(IncSecond(-86400, lastSecond), QDateTime(QDate(2023, 12, 30), QTime(23, 59, 59)));
}

TEST(KvFunctionsSql, QuoteDoublesSingleQuotes) {
    // Only the single quote is doubled, and an empty string still gets its pair of quotes.
    const std::pair<const char*, const char*> cases[] = {
        {"O'Brien", "'O''Brien'"},
        {"", "''"},
        {"''", "''''''"},
        {"a\"b\\c", "'a\"b\\c'"}, // only single quotes need escaping
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Quote(text), expected) << text;
}

TEST(KvFunctionsSql, FloatTextsIgnoreOrFollowTheLocale) {
    // The Indonesian default writes a comma for decimals. FloatToSQL must still write a dot, while
    // FloatText follows the locale.
    DefaultLocale locale(Indonesian);
    // Negative zero prints as 0, and very small or very large values use exponent form.
    const std::pair<double, const char*> cases[] = {
        {1234.5, "1234.5"},         {-0.25, "-0.25"}, {0.0, "0"},      {-0.0, "0"},
        {100000000.0, "100000000"}, {0.1, "0.1"},     {1e-6, "1e-06"}, {1.5e20, "1.5e+20"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(FloatToSQL(value), expected) << value;

    EXPECT_EQ(FloatText(1234.5), "1234,5");
    EXPECT_EQ(FloatText(-3.0), "-3");
}

TEST(KvFunctionsMisc, IfNull) {
    const QVariant def(7);
    EXPECT_EQ(IfNull(QVariant(), def), def);
    // A QVariant with a type but no value, as a null column gives, counts as null. 0 and an empty
    // string do not.
    EXPECT_EQ(IfNull(QVariant(QMetaType::fromType<int>()), def), def); // typed null of a column
    EXPECT_EQ(IfNull(QVariant(0), def), QVariant(0));
    EXPECT_EQ(IfNull(QVariant(QString("")), def), QVariant(QString("")));
}

TEST(KvFunctionsMisc, InvertBytes) {
    // Each byte is complemented and the order is kept. Over all 256 values that yields the
    // descending sequence, and applying it twice gives the input back.
    EXPECT_EQ(InvertBytes(QByteArray("\x00\xff A", 4)), QByteArray("\xff\x00\xdf\xbe", 4));
    QByteArray all;
    QByteArray reversed;
    for (int b = 0; b < 256; ++b) {
        all.append(char(b));
        reversed.prepend(char(b));
    }
    EXPECT_EQ(InvertBytes(all), reversed);
    EXPECT_EQ(InvertBytes(InvertBytes(all)), all);
}

TEST(KvFunctionsMisc, MD5HexIsUpperCaseOfUtf8) {
    // The hex digits are upper case, and the string is hashed as its UTF-8 bytes.
    EXPECT_EQ(MD5Hex("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(MD5Hex(QString::fromUtf8("\xc3\xa9")), "66DDCD97CFDEABB2F6FB8A999B4BC76F");
}

TEST(KvFunctionsMisc, EnvironmentVariablesWithFallbacks) {
    // qgetenv gives a null array for an unset variable, which the restore at the end uses to tell
    // unset from set-but-empty.
    const QByteArray savedTemp = qgetenv("TEMP");
    const QByteArray savedName = qgetenv("COMPUTERNAME");
    qunsetenv("TEMP");
    qunsetenv("COMPUTERNAME");
    qunsetenv("LUMBARA_TEST_UNSET");
    // With the variables unset, TEMP falls back to Qt's temp path, the computer name to the host
    // name, and an unknown variable to empty text.
    EXPECT_EQ(GetEnvVar("TEMP"), QDir::tempPath());
    EXPECT_EQ(GetComputerName(), QSysInfo::machineHostName());
    EXPECT_EQ(GetEnvVar("LUMBARA_TEST_UNSET"), "");

    qputenv("TEMP", "/srv/tmp");
    qputenv("COMPUTERNAME", "KASIR-01");
    EXPECT_EQ(GetEnvVar("TEMP"), "/srv/tmp");
    EXPECT_EQ(GetComputerName(), "KASIR-01");

    savedTemp.isNull() ? qunsetenv("TEMP") : qputenv("TEMP", savedTemp);
    savedName.isNull() ? qunsetenv("COMPUTERNAME") : qputenv("COMPUTERNAME", savedName);
}

struct FloatCase {
    const QLocale* locale;
    const char* format;
    double value;
    const char* expected;
};

// Halves go away from zero on the decimal value shown. 1.005 is held in a double slightly below
// 1.005, yet it gives 1.01. A comma turns on grouping, and # drops zeros it does not need, so 0
// under # is empty. Semicolons separate the positive, negative and zero sections; the zero section
// is used when the value rounds to zero, as 0.001 does at two places.
TEST(KvFunctionsFormatFloat, DoubleValues) {
    const FloatCase cases[] = {
        {&English, ",0.", 1234567.89, "1,234,568"},
        {&Indonesian, ",0.", 1234567.89, "1.234.568"},
        {&English, ",0.00", 1234567.891, "1,234,567.89"},
        {&Indonesian, ",0.00", 1234567.891, "1.234.567,89"},
        {&English, ",0", 123456789012.0, "123,456,789,012"},
        {&English, ",0", 999.5, "1,000"},
        {&English, ",0", 0.0, "0"},
        // halves go away from zero; a negative that rounds to zero loses its sign
        {&English, ",0", 2.5, "3"},
        {&English, ",0", -2.5, "-3"},
        {&English, ",0", 0.5, "1"},
        {&English, ",0", -0.5, "-1"},
        {&English, ",0", -0.4, "0"},
        {&English, ",0.00", -0.004, "0.00"},
        {&English, ",0.00", 0.125, "0.13"},
        {&English, ",0.00", 1.005, "1.01"},
        {&English, ",0.00", -1.005, "-1.01"},
        {&English, ",0.00", -1234.5, "-1,234.50"},
        {&English, "0.####", 1.5, "1.5"},
        {&English, "0.####", 12.0, "12"},
        {&English, "0.####", 0.12345, "0.1235"},
        {&English, "0.####", 1234567.1234, "1234567.1234"},
        {&English, "0.####", -0.00004, "0"},
        {&Indonesian, "0.####", 1.5, "1,5"},
        {&English, "#,##0.00", 1234.5, "1,234.50"},
        {&English, "#.##", 0.5, ".5"},
        {&English, "#", 0.0, ""},
        {&English, "000", 7.0, "007"},
        {&English, "Rp ,0", 1500.0, "Rp 1,500"},
        {&English, "'0.#' 0.0", 2.25, "0.# 2.3"},
        {&English, "0.00 %", 12.5, "12.50 %"},
        {&English, "0.00;(0.00);'nol'", -5.0, "(5.00)"},
        {&English, "0.00;(0.00);'nol'", 5.0, "5.00"},
        {&English, "0.00;(0.00);'nol'", 0.001, "nol"},
        {&English, "0;;'-'", -3.0, "-3"}, // an empty section falls back to the first
        {&English, "", 1234.5, "1234.5"},
        {&Indonesian, "", 1234.5, "1234,5"},
        {&English, ",0", NAN, "NAN"},
        {&English, ",0", -INFINITY, "-INF"},
    };
    for (const FloatCase& c : cases) {
        // Each case sets its own locale, which is restored at the end of the loop body.
        DefaultLocale locale(*c.locale);
        EXPECT_EQ(FormatFloat(c.format, c.value), c.expected)
            << c.locale->name().toStdString() << " \"" << c.format << "\" " << c.value;
    }
}

// Unlike the double -0.00004, the Decimal -0.0001 keeps its sign under 0.####, because it does not
// round to zero at four places.
TEST(KvFunctionsFormatFloat, DecimalValues) {
    struct Case {
        const QLocale* locale;
        const char* format;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {&English, ",0.", "1234567.89", "1,234,568"},
        {&Indonesian, ",0.", "1234567.89", "1.234.568"},
        {&Indonesian, ",0.00", "-1234567.895", "-1.234.567,90"},
        {&English, ",0", "-0.4", "0"},
        {&English, ",0", "-0.5", "-1"},
        {&English, ",0.00", "-0.005", "-0.01"},
        {&English, "0.####", "12.5", "12.5"},
        {&English, "0.####", "-0.0001", "-0.0001"},
        {&English, ",0.00", "922337203685477.5807", "922,337,203,685,477.58"},
        {&English, ",0", "922337203685477.5807", "922,337,203,685,478"},
        {&Indonesian, "", "-3.25", "-3,25"},
    };
    for (const Case& c : cases) {
        DefaultLocale locale(*c.locale);
        EXPECT_EQ(FormatFloat(c.format, Decimal::fromString(QByteArrayView(c.value))), c.expected)
            << c.locale->name().toStdString() << " \"" << c.format << "\" " << c.value;
    }
}

} // namespace
