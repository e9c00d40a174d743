// Numbers and dates as the program shows and reads them. This program runs under an English
// system locale (LC_ALL=en_US.UTF-8, set by CMake), as many shop machines do: the program's own
// form must not depend on it, and the "follow the system" setting must.
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvNumberText.h"
#include "PrintQt.h"

#include <gtest/gtest.h>

namespace {

// Runs one test with the setting given, and puts the program's default back.
class NumberLocale {
public:
    explicit NumberLocale(bool followSystem) { ApplyNumberLocale(followSystem); }
    ~NumberLocale() { ApplyNumberLocale(false); }
};

struct ParseCase {
    const char* text;
    const char* expected; // SQL form of the value, or nullptr when the text is refused
};

void checkTable(const ParseCase* begin, const ParseCase* end) {
    for (const ParseCase* c = begin; c != end; ++c) {
        const QString text = QString::fromUtf8(c->text);
        Decimal value;
        const bool ok = TryParseUserNumber(text, &value);
        if (!c->expected) {
            EXPECT_FALSE(ok) << '"' << c->text << "\" read as " << value.toString().toStdString();
            EXPECT_THROW(ParseUserNumber(text), EConvertError) << c->text;
            EXPECT_FALSE(InvalidNumberMessage(text).isEmpty()) << c->text;
            continue;
        }
        EXPECT_TRUE(ok) << '"' << c->text << "\" refused";
        EXPECT_EQ(value.toString(), c->expected) << c->text;
        EXPECT_EQ(ParseUserNumber(text).toString(), c->expected) << c->text;
        EXPECT_TRUE(InvalidNumberMessage(text).isEmpty()) << c->text;
    }
}

TEST(NumberText, TheMachineRunsEnglish) {
    // Without this the tests below would prove nothing about an English machine.
    ASSERT_EQ(QLocale::system().decimalPoint(), ".");
    ASSERT_EQ(QLocale::system().groupSeparator(), ",");
}

TEST(NumberText, ParsesTheIndonesianWay) {
    ASSERT_FALSE(NumberLocaleFollowsSystem());
    EXPECT_EQ(DecimalSeparator(), ",");
    EXPECT_EQ(GroupSeparator(), ".");
    const ParseCase cases[] = {
        {"2,5", "2.5"},
        {"1.250", "1250"},
        {"1.250,75", "1250.75"},
        {"12.345.678", "12345678"},
        {"1250,75", "1250.75"},
        {"  -1.250,5 ", "-1250.5"},
        {"+7", "7"},
        {"0", "0"},
        {"0,5", "0.5"},
        {",5", "0.5"},
        {"5,", "5"},
        {"007", "7"},
        {"1,23456", "1.2346"}, // beyond four places: rounded half away from zero
        {"-0,00005", "-0.0001"},
        {"922.337.203.685.477,5807", "922337203685477.5807"},
        // a separator in the wrong place is refused, never read as a larger number
        {"2.5", nullptr},
        {"1.25.0", nullptr},
        {"1.25", nullptr},
        {"1.2500", nullptr},
        {"1250.", nullptr},
        {".250", nullptr},
        {"0.250", nullptr},
        {"01.250", nullptr},
        {"1234.567", nullptr},
        {"1.250.", nullptr},
        {"1,250,5", nullptr},
        {"1,250.5", nullptr}, // the English form
        {"", nullptr},
        {"   ", nullptr},
        {"-", nullptr},
        {",", nullptr},
        {"- 5", nullptr},
        {"--5", nullptr},
        {"5-", nullptr},
        {"1 250", nullptr},
        {"12a", nullptr},
        {"Rp 500", nullptr},
        {"1e3", nullptr},
        {"922.337.203.685.478", nullptr}, // beyond the range of amounts
    };
    checkTable(std::begin(cases), std::end(cases));
}

TEST(NumberText, ParsesTheSystemsWayWhenSetTo) {
    NumberLocale english(true);
    ASSERT_TRUE(NumberLocaleFollowsSystem());
    EXPECT_EQ(DecimalSeparator(), ".");
    const ParseCase cases[] = {
        {"2.5", "2.5"},     {"1,250", "1250"},   {"1,250.75", "1250.75"}, {"-0.5", "-0.5"},
        {"2,5", nullptr},   {"1,25,0", nullptr}, {"0,250", nullptr},      {"1.250,75", nullptr},
        {"1.2.3", nullptr}, {"", nullptr},
    };
    checkTable(std::begin(cases), std::end(cases));
}

TEST(NumberText, RefusalMessages) {
    const auto messageOf = [](const QString& text) {
        try {
            ParseUserNumber(text);
        } catch (const EConvertError& e) {
            return e.message();
        }
        return QStringLiteral("(accepted)");
    };
    // The example shows the separators the user should have typed.
    EXPECT_EQ(messageOf("2.5"), "'2.5' bukan bilangan yang sah (contoh: 1.250,75)");
    EXPECT_EQ(messageOf(" 1.25.0 "), "'1.25.0' bukan bilangan yang sah (contoh: 1.250,75)");
    EXPECT_EQ(messageOf(""), "Bilangan harus diisi");
    EXPECT_EQ(messageOf("999.999.999.999.999.999"), "'999.999.999.999.999.999' terlalu besar untuk disimpan");
    NumberLocale english(true);
    EXPECT_EQ(messageOf("2,5"), "'2,5' bukan bilangan yang sah (contoh: 1,250.75)");
}

TEST(NumberText, BlankAndTypedValues) {
    EXPECT_TRUE(ParseUserNumberOrNull(" ").isNull());
    EXPECT_EQ(ParseUserNumberOrNull("2,5").value<Decimal>(), Decimal::fromUnits(25000));
    EXPECT_THROW(ParseUserNumberOrNull("2.5"), EConvertError);
    // What a grid cell hands over: already a number, or the text the user typed.
    EXPECT_EQ(UserNumberValue(QVariant::fromValue(Decimal(3))).value<Decimal>(), Decimal(3));
    EXPECT_EQ(UserNumberValue(QVariant(7)).value<Decimal>(), Decimal(7));
    EXPECT_EQ(UserNumberValue(QVariant(QStringLiteral("1.250"))).value<Decimal>(), Decimal(1250));
    EXPECT_TRUE(UserNumberValue(QVariant()).isNull());
    EXPECT_THROW(UserNumberValue(QVariant(QStringLiteral("1.25"))), EConvertError);
}

TEST(NumberText, ShowsTheIndonesianWayOnAnEnglishMachine) {
    EXPECT_EQ(FormatFloat(",0.", Decimal(11200)), "11.200");
    EXPECT_EQ(FormatFloat(",0.00", Decimal(15000)), "15.000,00");
    EXPECT_EQ(FormatFloat(",0.", 11200.0), "11.200");
    EXPECT_EQ(FormatFloat("0.####", Decimal::fromUnits(25000)), "2,5");
    EXPECT_EQ(FloatText(2.5), "2,5");
    const QDate birthday(1985, 3, 12);
    EXPECT_EQ(FormatDate("dd mmmm yyyy", birthday), "12 Maret 1985");
    EXPECT_EQ(FormatDate("dddd, d mmmm yyyy", QDate(2024, 1, 7)), "Ahad, 7 Januari 2024");
    EXPECT_EQ(FormatDate("dd MMM yyyy", QDate(2024, 8, 17)), "17 Agu 2024");
    // Qt's own widgets and texts read the same default.
    EXPECT_EQ(QLocale().toString(1250.5, 'f', 1), "1.250,5");
}

TEST(NumberText, ShowsTheSystemsWayWhenSetTo) {
    NumberLocale english(true);
    EXPECT_EQ(FormatFloat(",0.", Decimal(11200)), "11,200");
    EXPECT_EQ(FormatFloat(",0.00", Decimal(15000)), "15,000.00");
    EXPECT_EQ(FormatDate("dd MMM yyyy", QDate(2024, 8, 17)), "17 Aug 2024");
    // The long names stay Indonesian: the interface is.
    EXPECT_EQ(FormatDate("dd mmmm yyyy", QDate(1985, 3, 12)), "12 Maret 1985");
}

} // namespace
