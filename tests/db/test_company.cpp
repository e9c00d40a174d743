// The company profile against the real server: save and load, the stored line form, the logo
// bytes, Parse's edge cases and the "Company" report query.
#include "KvCompany.h"
#include "KvDBModule.h"
#include "KvFunctions.h"
#include "KvNumberText.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QLocale>

namespace {

const QString Sep = QString(QChar(CompanySeparator));

QByteArray storedValue(TKvDB* db, const char* name) {
    return db
        ->OpenScalar(QStringLiteral("select nilai from `setting` where nama='%1'").arg(QLatin1String(name)),
                     ftBlob)
        .toByteArray();
}

// Opens a query on db and returns its dataset positioned on the first row.
std::unique_ptr<TKvDataset> openQuery(TKvDB* db, const QString& sql) {
    auto ds = std::make_unique<TKvDataset>(db);
    ds->setReadOnly(true);
    ds->setSQL(sql);
    ds->open();
    return ds;
}

void setCompany(const QString& nama, const QString& alamat, const QString& telp, const QString& fax,
                const QString& pimpinan) {
    CompanyProfile().Company = {nama, alamat, telp, fax, pimpinan};
}

// Texts that would end or escape a literal written with either kind of quote.
const QString AwkwardName = QStringLiteral("Toko \"Ba'ru\" \\ Jaya \\' --");

} // namespace

class Company : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        db()->Execute("DELETE FROM `setting`");
        CompanyProfile() = TCompanyProfile();
    }
    void TearDown() override {
        CompanyProfile() = TCompanyProfile();
        ApplyNumberLocale(false);
    }
};

TEST_F(Company, SaveAndLoadKeepTheTexts) {
    setCompany(AwkwardName, QStringLiteral("Jl. Merdeka 5"), QStringLiteral("(0361) 123"), QString(),
               QStringLiteral("I Made Ö"));
    CompanyProfile().Numeric[snNoNota] = 7;
    SaveCompanyProfile(db());
    const TCompanyProfile saved = CompanyProfile();

    CompanyProfile() = TCompanyProfile();
    LoadCompanyProfile(db());
    EXPECT_EQ(CompanyProfile().Company, saved.Company);
    EXPECT_EQ(CompanyProfile().Numeric[snNoNota], 7.0);

    // The stored form other workstations read: one CR LF ended line per item, in order.
    EXPECT_EQ(QString::fromUtf8(storedValue(db(), "company")),
              "Nama" + Sep + AwkwardName + "\r\nAlamat" + Sep + "Jl. Merdeka 5\r\nTelp" + Sep +
                  "(0361) 123\r\nFax" + Sep + "\r\nPimpinan" + Sep + "I Made Ö\r\n");
    // (later items follow the first line)
    EXPECT_TRUE(QString::fromUtf8(storedValue(db(), "numeric")).startsWith("NoNota" + Sep + "7\r\n"));
}

// A value cannot hold a line break or the separator in the line form: they are saved as
// blanks, so the rest of a value never becomes (or overrides) another item.
TEST_F(Company, LineBreaksInAValueAreSavedAsBlanks) {
    setCompany(QStringLiteral("Toko"), QStringLiteral("Jl. A 1\r\nTelp") + Sep + "666",
               QStringLiteral("0361\n\n"), QStringLiteral("F") + Sep + "X", QStringLiteral("P\rQ"));
    SaveCompanyProfile(db());
    CompanyProfile() = TCompanyProfile();
    LoadCompanyProfile(db());
    const std::array<QString, CompanyCount> expected = {"Toko", "Jl. A 1 Telp 666", "0361 ", "F X", "P Q"};
    EXPECT_EQ(CompanyProfile().Company, expected);
}

// The number is written with the workstation's decimal point; a workstation that follows an
// English system reads it all the same.
TEST_F(Company, NumericUsesTheWorkstationNumberFormat) {
    CompanyProfile().Numeric[snNoNota] = 12.5;
    SaveCompanyProfile(db());
    EXPECT_TRUE(QString::fromUtf8(storedValue(db(), "numeric")).startsWith("NoNota" + Sep + "12,5\r\n"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CompanyProfile().Numeric[snNoNota] = 0;
    LoadCompanyProfile(db());
    EXPECT_EQ(CompanyProfile().Numeric[snNoNota], 12.5);
}

// The stored setting decides the number format of the workstation that loads it.
TEST_F(Company, LoadingAppliesTheNumberFormatSetting) {
    CompanyProfile().Numeric[snFormatSistem] = 1;
    SaveCompanyProfile(db());
    EXPECT_TRUE(QString::fromUtf8(storedValue(db(), "numeric")).contains("\nFormatSistem" + Sep + "1\r\n"));
    CompanyProfile() = TCompanyProfile();
    LoadCompanyProfile(db());
    EXPECT_TRUE(NumberLocaleFollowsSystem());
    EXPECT_EQ(QLocale(), QLocale::system());

    CompanyProfile().Numeric[snFormatSistem] = 0;
    SaveCompanyProfile(db());
    LoadCompanyProfile(db());
    EXPECT_FALSE(NumberLocaleFollowsSystem());
    EXPECT_EQ(FormatFloat(",0.00", Decimal(15000)), "15.000,00");
}

TEST_F(Company, LogoBytesRoundTrip) {
    const QByteArray logo("\xff\xd8\x00'\\\"\x27\x00\r\n\x7f\xff\xd9", 14);
    CompanyProfile().Logo = logo;
    SaveCompanyProfile(db());
    EXPECT_EQ(storedValue(db(), "logo"), logo);
    CompanyProfile() = TCompanyProfile();
    LoadCompanyProfile(db());
    EXPECT_EQ(CompanyProfile().Logo, logo);
}

// Without a logo the row holds an empty value. Loading that row drops a logo another
// workstation still holds in memory: else its next save would bring the removed logo back.
TEST_F(Company, RemovedLogoIsSavedEmpty) {
    CompanyProfile().Logo = QByteArray("\xff\xd8", 2);
    SaveCompanyProfile(db());
    CompanyProfile().Logo.clear();
    SaveCompanyProfile(db());
    EXPECT_EQ(db()->OpenScalar("select length(nilai) from `setting` where nama='logo'", ftInteger).toInt(),
              0);

    CompanyProfile().Logo = QByteArray("loaded before the removal");
    LoadCompanyProfile(db());
    EXPECT_TRUE(CompanyProfile().Logo.isEmpty());
}

// A save inside the caller's transaction is undone with it.
TEST_F(Company, SaveJoinsTheCallersTransaction) {
    setCompany(QStringLiteral("Baru"), {}, {}, {}, {});
    {
        TKvTransaction tx(db());
        SaveCompanyProfile(db());
    }
    EXPECT_EQ(db()->OpenScalar("select count(*) from `setting`", ftInteger).toInt(), 0);
}

TEST_F(Company, ParseOfOneRow) {
    const QString full = "Nama" + Sep + "N\r\nAlamat" + Sep + "A\r\nTelp" + Sep + "T\r\nFax" + Sep +
                         "F\r\nPimpinan" + Sep + "P\r\n";
    const std::array<QString, CompanyCount> start = {"N", "A", "T", "F", "P"};
    struct Case {
        const char* what;
        QString name;
        QString text;
        std::array<QString, CompanyCount> company;
        double noNota;
    };
    const Case cases[] = {
        {"all five", "company", full, start, 1},
        {"name ignores case", "COMPANY", "nAmA" + Sep + "x", {"x", "", "", "", ""}, 1},
        {"missing fax stays empty",
         "company",
         "Nama" + Sep + "N\nTelp" + Sep + "T",
         {"N", "", "T", "", ""},
         1},
        {"line without separator", "company", "Nama N\r\nFax" + Sep + "F", {"", "", "", "F", ""}, 1},
        {"unknown item",
         "company",
         "Email" + Sep + "e\r\ncpNama" + Sep + "n\r\n Nama" + Sep + "n",
         {"", "", "", "", ""},
         1},
        {"only the second part", "company", "Nama" + Sep + "a" + Sep + "b", {"a", "", "", "", ""}, 1},
        {"empty value", "company", "Nama" + Sep, {"", "", "", "", ""}, 1},
        {"blank text clears", "company", " \r\n\t ", {"", "", "", "", ""}, 1},
        {"lone CR ends a line", "company", "Nama" + Sep + "a\rTelp" + Sep + "b", {"a", "", "b", "", ""}, 1},
        {"unknown row name", "logo", full, start, 1},
        {"company lines in numeric", "numeric", full, start, 0},
        {"number", "Numeric", "NoNota" + Sep + "42", start, 42},
        {"not a number", "numeric", "NoNota" + Sep + "abc", start, 0},
        {"decimal comma", "numeric", "NoNota" + Sep + "3,5", start, 3.5},
        {"two separators", "numeric", "NoNota" + Sep + "1.234,5", start, 0},
        {"empty number", "numeric", "NoNota" + Sep, start, 0},
        {"infinity", "numeric", "NoNota" + Sep + "inf", start, 0},
        {"number with blanks", "numeric", "nonota" + Sep + " 3.5 ", start, 3.5},
    };
    for (const Case& c : cases) {
        CompanyProfile().Company = start;
        CompanyProfile().Numeric[snNoNota] = 1;
        Parse(c.name, c.text);
        EXPECT_EQ(CompanyProfile().Company, c.company) << c.what;
        EXPECT_EQ(CompanyProfile().Numeric[snNoNota], c.noNota) << c.what;
    }
}

TEST_F(Company, QueryReturnsTheTextsUnchanged) {
    const QByteArray logo("\x00\x27\xff", 3);
    setCompany(AwkwardName, QStringLiteral("Jl. \"A\"\\n 'B'"), QStringLiteral("\\"), {}, {});
    CompanyProfile().Logo = logo;
    SaveCompanyProfile(db());

    auto ds = openQuery(db(), CompanyQuerySQL());
    ASSERT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->fieldByName("NamaPerusahaan").asString(), AwkwardName);
    EXPECT_EQ(ds->fieldByName("AlamatPerusahaan").asString(), CompanyText(cpAlamat));
    EXPECT_EQ(ds->fieldByName("TelpPerusahaan").asString(), "\\");
    EXPECT_EQ(ds->fieldByName("Logo").asBytes(), logo);

    ds = openQuery(db(), CompanyQuerySQL(QStringLiteral("Laporan \"Jual\" 'X'"), QDate(2024, 2, 29),
                                         QDate(2024, 3, 1), QStringLiteral("O'Neil \\")));
    ASSERT_EQ(ds->recordCount(), 1);
    QStringList names;
    for (int i = 0; i < ds->fieldCount(); ++i)
        names << ds->fieldDef(i).name;
    EXPECT_EQ(names.join(' '),
              "NamaPerusahaan AlamatPerusahaan TelpPerusahaan Judul Tgl1 Tgl2 NamaUser Logo");
    EXPECT_EQ(ds->fieldByName("NamaPerusahaan").asString(), AwkwardName);
    EXPECT_EQ(ds->fieldByName("Judul").asString(), "Laporan \"Jual\" 'X'");
    EXPECT_EQ(ds->fieldByName("Tgl1").asDate(), QDate(2024, 2, 29));
    EXPECT_EQ(ds->fieldDef(ds->fieldIndex("Tgl2")).type, ftDate);
    EXPECT_EQ(ds->fieldByName("Tgl2").asDate(), QDate(2024, 3, 1));
    EXPECT_EQ(ds->fieldByName("NamaUser").asString(), "O'Neil \\");
    EXPECT_EQ(ds->fieldByName("Logo").asBytes(), logo);
}

// Before anything is saved the report still gets its one row, with no logo.
TEST_F(Company, QueryHasARowWithoutLogoRow) {
    setCompany(QStringLiteral("Toko"), {}, {}, {}, {});
    auto ds = openQuery(db(), CompanyQuerySQL(QStringLiteral("J"), QDate(), QDate(2024, 1, 1), QString()));
    ASSERT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(ds->fieldByName("NamaPerusahaan").asString(), "Toko");
    EXPECT_TRUE(ds->fieldByName("Tgl1").isNull());
    EXPECT_TRUE(ds->fieldByName("Logo").isNull());
}
