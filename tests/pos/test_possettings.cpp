// The till's settings in the `setting` store: defaults, what is stored and read back, what is
// refused, and a damaged row.
#include "KvCompany.h"
#include "KvExceptions.h"
#include "KvPosSettings.h"
#include "TestServer.h"

namespace {

// The one-character separator between a key and its value in the stored row.
const QString Sep = QString(QChar(CompanySeparator));

class PosSettingsTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        // Each test starts without the till's row, so a load gives the defaults.
        db()->Execute(QStringLiteral("delete from `setting` where nama='pos'"));
    }
    // The row is read as a blob and turned into text so keys can be searched for in it.
    QString storedRow() {
        return db()
            ->OpenScalar(QStringLiteral("select nilai from `setting` where nama='pos'"), ftBlob)
            .toString();
    }
};

// What a load gives when there is no usable row: labels are read, prefixes run from 20 to 29, code
// and value have five digits each, labels carry weight, there is no drawer queue, and the kick has
// five bytes.
void expectDefaults(const TPosSettings& s) {
    EXPECT_TRUE(s.scale.enabled);
    EXPECT_EQ(s.scale.prefixFrom, QStringLiteral("20"));
    EXPECT_EQ(s.scale.prefixTo, QStringLiteral("29"));
    EXPECT_EQ(s.scale.codeDigits, 5);
    EXPECT_EQ(s.scale.valueDigits, 5);
    EXPECT_TRUE(s.scale.weight);
    EXPECT_TRUE(s.drawer.printer.isEmpty());
    EXPECT_EQ(s.drawer.kick, QByteArray("\x1b\x70\x00\x19\xfa", 5));
}

} // namespace

TEST_F(PosSettingsTest, DefaultsWithoutARow) {
    expectDefaults(LoadPosSettings(db()));
}

TEST_F(PosSettingsTest, SavedSettingsReadBackAndSurviveTheCompanySave) {
    TPosSettings s;
    s.scale.enabled = false;
    s.scale.prefixFrom = QStringLiteral("021");
    s.scale.prefixTo = QStringLiteral("024");
    s.scale.codeDigits = 4;
    s.scale.valueDigits = 5;
    s.scale.weight = false;
    // A quote in the queue name must come back unchanged.
    s.drawer.printer = QStringLiteral("Laci'Kasir-1");
    s.drawer.kick = QByteArray("\x1b\x70\x01\x32\xfa", 5);
    SavePosSettings(s, db());

    // The settings dialog stores the company profile too; that must not take the till's row.
    LoadCompanyProfile(db());
    SaveCompanyProfile(db());

    const TPosSettings read = LoadPosSettings(db());
    EXPECT_FALSE(read.scale.enabled);
    EXPECT_EQ(read.scale.prefixFrom, QStringLiteral("021"));
    EXPECT_EQ(read.scale.prefixTo, QStringLiteral("024"));
    EXPECT_EQ(read.scale.codeDigits, 4);
    EXPECT_EQ(read.scale.valueDigits, 5);
    EXPECT_FALSE(read.scale.weight);
    EXPECT_EQ(read.drawer.printer, QStringLiteral("Laci'Kasir-1"));
    EXPECT_EQ(read.drawer.kick, s.drawer.kick);
    // The kick is stored as the decimal text of its bytes, after the key KodeLaci and the
    // separator.
    EXPECT_TRUE(storedRow().contains(QStringLiteral("KodeLaci") + Sep + QStringLiteral("27 112 1 50 250")));
}

TEST_F(PosSettingsTest, UnusableSettingsAreRefusedAndNothingIsWritten) {
    // A default row is saved first, so each refused save can be compared with a known row.
    SavePosSettings(TPosSettings(), db());
    const QString before = storedRow();

    struct Case {
        const char* name;
        // Each case changes one thing on top of the defaults.
        void (*change)(TPosSettings&);
    } cases[] = {
        {"prefixes of different length", [](TPosSettings& s) { s.scale.prefixTo = QStringLiteral("299"); }},
        {"first prefix above the last", [](TPosSettings& s) { s.scale.prefixFrom = QStringLiteral("30"); }},
        {"letters in a prefix", [](TPosSettings& s) { s.scale.prefixFrom = QStringLiteral("2a"); }},
        {"empty prefix", [](TPosSettings& s) { s.scale.prefixFrom = s.scale.prefixTo = QString(); }},
        {"four-digit prefix",
         [](TPosSettings& s) { s.scale.prefixFrom = s.scale.prefixTo = QStringLiteral("2000"); }},
        {"no code digits", [](TPosSettings& s) { s.scale.codeDigits = 0; }},
        {"no value digits", [](TPosSettings& s) { s.scale.valueDigits = 0; }},
        {"more than twelve digits",
         [](TPosSettings& s) {
             // 2 prefix digits + 6 + 5 make 13, one more than the twelve digits before the check
             // digit.
             s.scale.codeDigits = 6;
             s.scale.valueDigits = 5;
         }},
        {"blank in the queue name", [](TPosSettings& s) { s.drawer.printer = QStringLiteral("Laci Kasir"); }},
        {"slash in the queue name", [](TPosSettings& s) { s.drawer.printer = QStringLiteral("a/b"); }},
        {"no kick bytes", [](TPosSettings& s) { s.drawer.kick.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPosSettings s;
        c.change(s);
        try {
            SavePosSettings(s, db());
            ADD_FAILURE() << "saved";
        } catch (const EKvError& e) {
            EXPECT_FALSE(e.message().isEmpty());
        }
        // After a failed save, the row must match what was stored before it.
        EXPECT_EQ(storedRow(), before);
    }
}

// Nine code and nine value digits, a kick value of 300, a line with no separator and an unknown
// key: the parser takes none of it and keeps the defaults.
TEST(PosSettings, DamagedRowKeepsTheDefaults) {
    const QString damaged = QStringLiteral("DigitKode") + Sep + QStringLiteral("9\r\n") +
                            QStringLiteral("DigitNilai") + Sep + QStringLiteral("9\r\n") +
                            QStringLiteral("KodeLaci") + Sep + QStringLiteral("27 112 300\r\n") +
                            QStringLiteral("AwalanDari\r\nasal") + Sep + QStringLiteral("x\r\n");
    expectDefaults(ParsePosSettings(damaged));
}

// Kick text is decimal byte values separated by blanks, commas or tabs. Empty text, values above
// 255 or below 0, hex and leading zeros give no bytes at all.
TEST(PosSettings, KickText) {
    struct Case {
        const char* text;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {"27 112 0 25 250", QByteArray("\x1b\x70\x00\x19\xfa", 5)},
        {" 27,112, 0\t25 ", QByteArray("\x1b\x70\x00\x19", 4)},
        {"7", QByteArray("\x07", 1)},
        {"", std::nullopt},
        {" , ", std::nullopt},
        {"256", std::nullopt},
        {"-1", std::nullopt},
        {"0x1b", std::nullopt},
        {"0027", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseKickText(QString::fromLatin1(c.text)), c.bytes);
    }
    // KickText writes the bytes back as decimals joined by single spaces.
    EXPECT_EQ(KickText(QByteArray("\x1b\x70\x00\x19\xfa", 5)), QStringLiteral("27 112 0 25 250"));
}
