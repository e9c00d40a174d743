/*
 * Tests a fixed-point decimal that keeps four decimal places as a qint64 count of units, so 12 is
 * 120000 units and the largest value is Max units. The cases cover parsing from bytes and from
 * QString, printing, rounding half away from zero at any number of places, and multiplication and
 * division with the same rounding. They also cover the range limits that throw EConvertError,
 * conversion from double through its shortest text, and carrying values in a QVariant.
 */
#include "Decimal.h"
#include "KvExceptions.h"
#include "PrintQt.h"

#include <QVariant>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

// Lets gtest print a Decimal in failure messages as its text instead of raw bytes.
void PrintTo(const Decimal& d, std::ostream* os) {
    *os << d.toString().toStdString();
}

namespace {

// Read as units, this is the largest value, 922337203685477.5807.
constexpr qint64 Max = std::numeric_limits<qint64>::max();

// Every literal in the tables below must parse, so a mistyped expected value fails the test
// instead of comparing against zero.
Decimal dec(const char* text) {
    bool ok = false;
    const Decimal d = Decimal::fromString(QByteArrayView(text), &ok);
    EXPECT_TRUE(ok) << text;
    return d;
}

TEST(Decimal, ParsesSqlText) {
    struct Case {
        const char* text;
        bool ok;
        qint64 units;
    };
    // For "1.99995", the fifth decimal 5 rounds 1.9999 up to 2.0000, giving 20000 units.
    // "922337203685477.58075" rounds up past Max and fails just like .5808.
    const Case cases[] = {
        {"-123.4567", true, -1234567},
        {"12", true, 120000},
        {"0.5", true, 5000},
        {".5", true, 5000},
        {"5.", true, 50000},
        {"+7", true, 70000},
        {"-0", true, 0},
        {" 42 ", true, 420000},
        // more than four decimals: only the fifth decides, half away from zero
        {"0.00005", true, 1},
        {"-0.00005", true, -1},
        {"0.000049999", true, 0},
        {"1.99995", true, 20000},
        {"922337203685477.5807", true, Max},
        {"-922337203685477.5807", true, -Max},
        {"922337203685477.5808", false, 0},
        {"922337203685477.58075", false, 0},
        {"9223372036854775807", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {".", false, 0},
        {"1e3", false, 0},
        {"12a", false, 0},
        {"1.2.3", false, 0},
        {"1,5", false, 0},
    };
    for (const Case& c : cases) {
        // ok starts out opposite to the expected result, so each call must write it.
        bool ok = !c.ok;
        const Decimal fromBytes = Decimal::fromString(QByteArrayView(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(fromBytes.units(), c.units) << c.text;

        ok = !c.ok;
        const Decimal fromText = Decimal::fromString(QString::fromLatin1(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(fromText.units(), c.units) << c.text;
    }
}

TEST(Decimal, PrintsSqlText) {
    // Trailing zeros are dropped, and zero prints without a point.
    const std::pair<qint64, const char*> cases[] = {
        {12505000, "1250.5"},
        {-30000, "-3"},
        {1, "0.0001"},
        {-1, "-0.0001"},
        {0, "0"},
        {10000000, "1000"},
        {1234567, "123.4567"},
        {Max, "922337203685477.5807"},
        {-Max, "-922337203685477.5807"},
    };
    for (const auto& [units, text] : cases)
        EXPECT_EQ(Decimal::fromUnits(units).toString(), QString::fromLatin1(text)) << units;
}

TEST(Decimal, RoundsHalfAwayFromZero) {
    struct Case {
        const char* value;
        int places;
        const char* expected;
    };
    // Negative places round to the left of the point. For example, 1250 at -2 is 12.5 hundreds,
    // which rounds to 13 hundreds, or 1300, and 5 at -40 rounds to 0 without overflow.
    const Case cases[] = {
        {"2.5", 0, "3"},         {"-2.5", 0, "-3"},      {"2.4999", 0, "2"},        {"1.2345", 2, "1.23"},
        {"1.235", 2, "1.24"},    {"-1.235", 2, "-1.24"}, {"9.9995", 3, "10"},       {"7.1234", 4, "7.1234"},
        {"7.1234", 9, "7.1234"}, {"1250", -2, "1300"},   {"1249.9999", -2, "1200"}, {"-150", -2, "-200"},
        {"5", -40, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dec(c.value).round(c.places), dec(c.expected)) << c.value << " @" << c.places;

    // Rounding Max to a whole number would carry .5807 up past the range.
    EXPECT_THROW(Decimal::fromUnits(Max).round(0), EConvertError);
}

TEST(Decimal, MultipliesAndDividesWithRounding) {
    struct Case {
        const char* a;
        char op;
        const char* b;
        const char* expected;
    };
    // 0.0001 * 0.5 is exactly 0.00005, half of the last place, so it rounds away from zero to
    // 0.0001, and 10 / 3 is 3.33333..., giving 3.3333. In units, 922337203685477 * 1 multiplies
    // 9223372036854770000 by 10000 before scaling back.
    const Case cases[] = {
        {"1.5", '*', "2", "3"},
        {"12500", '*', "0.1", "1250"},
        {"3.3333", '*', "3", "9.9999"},
        {"0.0001", '*', "0.5", "0.0001"}, // exactly half of the last place
        {"-0.0001", '*', "0.5", "-0.0001"},
        {"0.0001", '*', "0.4999", "0"},
        {"-2.5", '*', "-2.5", "6.25"},
        // the intermediate product needs more than 64 bits
        {"922337203685477", '*', "1", "922337203685477"},
        {"100000000000", '*', "0.0002", "20000000"},
        {"10", '/', "3", "3.3333"},
        {"20", '/', "3", "6.6667"},
        {"-20", '/', "3", "-6.6667"},
        {"20", '/', "-3", "-6.6667"},
        {"-20", '/', "-3", "6.6667"},
        {"1", '/', "8", "0.125"},
        {"0.0001", '/', "2", "0.0001"},
        {"-0.0001", '/', "2", "-0.0001"},
        {"0.0001", '/', "3", "0"},
        {"100", '/', "0.0001", "1000000"},
        {"922337203685477", '/', "922337203685477", "1"},
    };
    for (const Case& c : cases) {
        const Decimal a = dec(c.a);
        const Decimal b = dec(c.b);
        EXPECT_EQ(c.op == '*' ? a * b : a / b, dec(c.expected)) << c.a << ' ' << c.op << ' ' << c.b;
    }
}

TEST(Decimal, ArithmeticAndComparison) {
    // A default Decimal is zero, and the four lines add up to exactly 1251 with no binary drift.
    Decimal total;
    for (const char* line : {"0.1", "0.2", "1250.75", "-0.05"})
        total += dec(line);
    EXPECT_EQ(total, dec("1251"));
    // Plain integers mix with a Decimal in arithmetic and comparison as whole numbers.
    EXPECT_EQ(total * 2, 2502);
    EXPECT_EQ(total - 1251, 0);
    EXPECT_TRUE((total - 1251).isZero());
    EXPECT_EQ(-dec("3.5"), dec("-3.5"));
    EXPECT_EQ(dec("-3.5").abs(), dec("3.5"));

    EXPECT_LT(dec("-0.0001"), 0);
    EXPECT_LT(Decimal(0), dec("0.0001"));
    EXPECT_GT(dec("10"), dec("9.9999"));
    EXPECT_EQ(dec("2.50"), dec("2.5"));
    EXPECT_DOUBLE_EQ(dec("1250.5").toDouble(), 1250.5);
}

TEST(Decimal, FromDoubleUsesTheShortestDecimalText) {
    // 1.00005 is just below the half as a double, but its shortest text is 1.00005, which rounds
    // to 1.0001. Tiny values and -0.0 become 0.
    const std::pair<double, const char*> cases[] = {
        {1.00005, "1.0001"}, // binary value is just below the half
        {-1.00005, "-1.0001"}, {0.1, "0.1"},  {2.675, "2.675"}, {1234567.89, "1234567.89"},
        {0.00004, "0"},        {1e-300, "0"}, {-0.0, "0"},      {922337203685477.0, "922337203685477"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(Decimal::fromDouble(value), dec(expected)) << value;
}

TEST(Decimal, FailsOutsideTheRange) {
    // -Max is the lowest value, so the minimum of qint64 is rejected as units.
    const Decimal max = Decimal::fromUnits(Max);
    const Decimal unit = Decimal::fromUnits(1);
    EXPECT_THROW(max + unit, EConvertError);
    EXPECT_THROW(-max - unit, EConvertError);
    EXPECT_THROW(max * 2, EConvertError);
    EXPECT_THROW(max / dec("0.5"), EConvertError);
    EXPECT_THROW(Decimal(Decimal::MaxWhole + 1), EConvertError);
    EXPECT_THROW(Decimal(std::numeric_limits<quint64>::max()), EConvertError);
    EXPECT_THROW(Decimal::fromUnits(std::numeric_limits<qint64>::min()), EConvertError);
    EXPECT_THROW(Decimal::fromDouble(1e20), EConvertError);
    EXPECT_THROW(Decimal::fromDouble(std::nan("")), EConvertError);
    EXPECT_THROW(Decimal::fromDouble(-HUGE_VAL), EConvertError);
    EXPECT_NO_THROW(Decimal(Decimal::MaxWhole));

    // Division by zero throws EConvertError with a non-empty message.
    try {
        (void)(dec("1") / Decimal());
        FAIL() << "division by zero did not throw";
    } catch (const EConvertError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST(Decimal, TravelsInQVariant) {
    // Decimal is registered as a metatype, and QVariant equality follows its value, so 1250.5
    // equals 1250.50; conversions to string and double also work.
    const Decimal amount = dec("1250.5");
    const QVariant v = QVariant::fromValue(amount);
    EXPECT_EQ(v.metaType(), QMetaType::fromType<Decimal>());
    EXPECT_EQ(v.value<Decimal>(), amount);
    EXPECT_EQ(v, QVariant::fromValue(dec("1250.50")));
    EXPECT_NE(v, QVariant::fromValue(dec("1250.4")));
    EXPECT_EQ(v.toString(), QStringLiteral("1250.5"));
    EXPECT_DOUBLE_EQ(v.toDouble(), 1250.5);
}

} // namespace
