// Datasets against the real server: typed fields and display texts, positioning on
// refresh, sorting, the keyword filter, writing back, and the table model over it.
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvFunctions.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QAbstractItemModelTester>

namespace {

class LocaleScope {
public:
    // Saves the current default locale and restores it on destruction, including when an ASSERT
    // leaves the test early, so later tests see the old locale.
    explicit LocaleScope(const QLocale& l) : m_old(QLocale()) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

// Collects one column's display texts for every row in the dataset's current order and filter, so
// tests can compare whole orderings at once.
QStringList column(TKvDataset& ds, const QString& name) {
    QStringList values;
    const int col = ds.fieldIndex(name);
    for (int row = 0; row < ds.recordCount(); ++row)
        values << ds.displayText(row, col);
    return values;
}

} // namespace

class KvDataset : public DbTest {
protected:
    // The table is dropped and recreated in each test, so the ids start again at 1 for Kasir, 2
    // for Gudang, 3 for Admin and 4 for Manajer Toko. Admin has NULL in every optional column, and
    // the unique key on jabatan is what makes a second Kasir fail.
    void SetUp() override {
        DbTest::SetUp();
        db()->Execute("DROP TABLE IF EXISTS jabatan");
        db()->Execute("CREATE TABLE jabatan (idjabatan INT AUTO_INCREMENT PRIMARY KEY, "
                      "jabatan VARCHAR(30) NOT NULL, gaji DECIMAL(19,4), hari INT, tgl DATE, "
                      "tgledit DATETIME, UNIQUE KEY jabatan (jabatan)) ENGINE=InnoDB");
        db()->Execute("INSERT INTO jabatan (jabatan, gaji, hari, tgl, tgledit) VALUES "
                      "('Kasir', 1234567.89, 1234, '2024-01-07', '2024-01-07 08:05:09'), "
                      "('Gudang', 2500000, 26, '2024-02-29', NULL), "
                      "('Admin', NULL, NULL, NULL, NULL), "
                      "('Manajer Toko', 7000000.5, 30, '2023-12-31', '2023-12-31 23:59:59')");
    }

    // Ordered by id, so row 0 is Kasir and row 2 is Admin.
    std::unique_ptr<TKvDataset> openList() {
        return OpenQuery(
            "SELECT idjabatan, jabatan, gaji, hari, tgl, tgledit FROM jabatan ORDER BY idjabatan");
    }
};

TEST_F(KvDataset, FieldKindsAndDisplayTextsInAnIndonesianLocale) {
    LocaleScope id(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    SetIndonesianDateNames();
    auto ds = openList();
    ASSERT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(ds->fieldByName("idjabatan").def().type, ftInteger);
    EXPECT_TRUE(ds->fieldByName("idjabatan").def().primaryKey);
    EXPECT_EQ(ds->fieldByName("gaji").def().type, ftCurrency);
    EXPECT_EQ(ds->fieldByName("tgl").def().type, ftDate);
    EXPECT_EQ(ds->fieldByName("tgledit").def().type, ftDateTime);
    EXPECT_EQ(ds->fieldByName("gaji").asDecimal(), Decimal::fromString(QStringView(u"1234567.89")));

    // In the Indonesian locale "." groups thousands and "," marks decimals; with no format set,
    // the currency value 1234567.89 is shown rounded to whole units, "1.234.568".
    EXPECT_EQ(ds->displayText(0, ds->fieldIndex("gaji")), "1.234.568");
    EXPECT_EQ(ds->displayText(0, ds->fieldIndex("hari")), "1.234");
    EXPECT_EQ(ds->displayText(0, ds->fieldIndex("tgl")), "07 Jan 2024");
    EXPECT_EQ(ds->displayText(0, ds->fieldIndex("tgledit")), "07 Jan 2024 08:05");
    // A NULL currency value shows as an empty text, not as zero.
    EXPECT_EQ(ds->displayText(2, ds->fieldIndex("gaji")), "");
    EXPECT_EQ(ds->fieldByName("gaji").def().editFormat, "0.####");

    // An explicit format shows two decimals, "1.234.567,89", and the refresh below must keep it.
    ds->setDisplayFormat("gaji", ",0.00");
    EXPECT_EQ(ds->displayText(0, ds->fieldIndex("gaji")), "1.234.567,89");
    RefreshDataset(ds.get(), 0);
    EXPECT_EQ(ds->displayText(0, ds->fieldIndex("gaji")), "1.234.567,89") << "formats survive a refresh";
}

TEST_F(KvDataset, RefreshKeepsTheRecordByBookmarkOrFirstFieldOrGoesFirst) {
    auto ds = openList();
    ASSERT_TRUE(ds->locate("jabatan", "Admin"));
    auto other = otherWorkstation();
    // Deleting a row before the current one shifts positions, so a refresh cannot simply keep the
    // row number.
    other->Execute("DELETE FROM jabatan WHERE jabatan = 'Kasir'"); // a row before the current one

    RefreshDataset(ds.get(), 0);
    EXPECT_EQ(ds->fieldByName("jabatan").asString(), "Admin") << "mode 0 follows the record";
    RefreshDataset(ds.get(), 1);
    EXPECT_EQ(ds->fieldByName("jabatan").asString(), "Admin") << "mode 1 finds the first field's value";
    RefreshDataset(ds.get(), 2);
    // Mode 2 ignores the old record and goes to the first row.
    EXPECT_EQ(ds->recNo(), 0);

    // The current row deleted by another workstation: the bookmark is ignored and the
    // dataset stays on a row near the old position.
    ASSERT_TRUE(ds->locate("jabatan", "Admin"));
    other->Execute("DELETE FROM jabatan WHERE jabatan = 'Admin'");
    // Admin is gone, so the remaining rows are Gudang and Manajer Toko, and the current row may be
    // either of them.
    RefreshDataset(ds.get(), 0);
    EXPECT_EQ(ds->recordCount(), 2);
    EXPECT_GE(ds->recNo(), 0);
    EXPECT_LT(ds->recNo(), 2);

    // Everything deleted: an empty list, no current row.
    other->Execute("DELETE FROM jabatan");
    // With no rows, recNo is -1 and eof is true.
    RefreshDataset(ds.get(), 0);
    EXPECT_TRUE(ds->isEmpty());
    EXPECT_EQ(ds->recNo(), -1);
    EXPECT_TRUE(ds->eof());
}

TEST_F(KvDataset, SortDatasetFlipsOnTheSameColumnAndKeepsTheCurrentRecord) {
    auto ds = openList();
    ASSERT_TRUE(ds->locate("jabatan", "Gudang"));
    // A first sort on a column is ascending; sorting the same column again flips it to descending,
    // and Gudang stays current both times.
    SortDataset(ds.get(), "jabatan");
    EXPECT_EQ(column(*ds, "jabatan"), (QStringList{"Admin", "Gudang", "Kasir", "Manajer Toko"}));
    SortDataset(ds.get(), "jabatan");
    EXPECT_EQ(column(*ds, "jabatan"), (QStringList{"Manajer Toko", "Kasir", "Gudang", "Admin"}));
    EXPECT_EQ(ds->fieldByName("jabatan").asString(), "Gudang");

    // Ascending by gaji with the NULL first: Admin, then 1234567.89 for Kasir, 2500000 for Gudang
    // and 7000000.5 for Manajer Toko.
    SortDataset(ds.get(), "gaji"); // another column: ascending, nulls first
    ds->first();
    QStringList order;
    while (!ds->eof()) {
        order << ds->fieldByName("jabatan").asString();
        ds->next();
    }
    EXPECT_EQ(order, (QStringList{"Admin", "Kasir", "Gudang", "Manajer Toko"}));
    SortDataset(ds.get(), "tgl");
    // The second call makes it descending, so Gudang's 2024-02-29 is the latest date and comes
    // first.
    SortDataset(ds.get(), "tgl");
    EXPECT_EQ(column(*ds, "jabatan").first(), "Gudang");
}

TEST_F(KvDataset, KeywordFilterOverAllFieldTexts) {
    auto ds = openList();
    struct Case {
        QString keyword;
        QStringList rows;
    };
    // Each keyword is matched, ignoring letter case, against a row's field texts joined by "|".
    // "manajer " matches because a blank follows it inside "Manajer Toko", "kasir " finds nothing
    // after "Kasir", and "|26|" matches only a whole field of 26, which is Gudang's hari.
    const Case cases[] = {
        {"", {"Kasir", "Gudang", "Admin", "Manajer Toko"}},
        {"   ", {"Kasir", "Gudang", "Admin", "Manajer Toko"}}, // blanks only: everything
        {"gudang", {"Gudang"}},                                // letter case ignored
        {"toko", {"Manajer Toko"}},
        {"manajer ", {"Manajer Toko"}}, // the trailing blank is part of the text
        {"kasir ", {}},
        {"kasir|1.234.568", {"Kasir"}}, // "|" matches across adjacent fields
        {"|26|", {"Gudang"}},
        {"2024", {"Kasir", "Gudang"}},
    };
    for (const Case& c : cases) {
        ds->setKeywordFilter(c.keyword);
        EXPECT_EQ(column(*ds, "jabatan"), c.rows) << '"' << c.keyword.toStdString() << '"';
    }
    // The filter stays while the list is re-read, and sees the new rows.
    ds->setKeywordFilter("toko");
    otherWorkstation()->Execute("INSERT INTO jabatan (jabatan) VALUES ('Kepala Toko')");
    // Kepala Toko gets id 5 and comes after Manajer Toko, so the re-read list shows the new row
    // under the filter that is still set.
    RefreshDataset(ds.get(), 0);
    EXPECT_EQ(column(*ds, "jabatan"), (QStringList{"Manajer Toko", "Kepala Toko"}));
}

TEST_F(KvDataset, EditInsertDeleteWriteBackByKey) {
    auto ds = openList();
    ASSERT_TRUE(ds->locate("jabatan", "Gudang"));
    // Gudang has id 2, which the server query below reads back; the text "2750000.25" is stored as
    // 2750000.2500.
    ds->edit();
    ds->fieldByName("jabatan").setValue("Staf Gudang");
    ds->fieldByName("gaji").setValue("2750000.25");
    ds->post();
    EXPECT_EQ(ds->state(), TKvDataset::dsBrowse);
    EXPECT_EQ(db()->OpenScalar("SELECT CONCAT(jabatan, '/', gaji) FROM jabatan WHERE idjabatan = 2", ftString)
                  .toString(),
              "Staf Gudang/2750000.2500");

    ds->append();
    ds->fieldByName("jabatan").setValue("Sales");
    ds->fieldByName("tgl").setValue(QDate(2025, 3, 1));
    ds->post();
    const int id = ds->fieldByName("idjabatan").asInteger();
    // The server hands back the auto-increment key after the insert, and the append becomes the
    // current row.
    EXPECT_GT(id, 4) << "the new key comes back from the server";
    EXPECT_EQ(db()->OpenScalar(QString("SELECT tgl FROM jabatan WHERE idjabatan = %1").arg(id), ftString)
                  .toString(),
              "2025-03-01");
    EXPECT_EQ(ds->recordCount(), 5);

    // Deletes the current row, which is the appended one, from both the dataset and the server.
    ds->deleteRecord();
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(
        db()->OpenScalar(QString("SELECT COUNT(*) FROM jabatan WHERE idjabatan = %1").arg(id), ftInteger),
        QVariant(0));
}

TEST_F(KvDataset, AFailedPostKeepsTheInputForCorrection) {
    auto ds = openList();
    ds->append();
    ds->fieldByName("jabatan").setValue("Kasir"); // exists already
    try {
        // The unique key rejects the second Kasir; the error code must be Duplicate.
        ds->post();
        ADD_FAILURE() << "duplicate accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.errorCode(), KvErr::Duplicate);
    }
    // After the failure the dataset stays in insert mode with the typed value, so the user can
    // correct it and post again.
    EXPECT_EQ(ds->state(), TKvDataset::dsInsert);
    EXPECT_EQ(ds->fieldByName("jabatan").asString(), "Kasir");
    ds->fieldByName("jabatan").setValue("Kasir 2");
    ds->post();
    EXPECT_EQ(ds->state(), TKvDataset::dsBrowse);

    // A row another workstation deleted meanwhile is not reported as saved.
    ASSERT_TRUE(ds->locate("jabatan", "Admin"));
    otherWorkstation()->Execute("DELETE FROM jabatan WHERE jabatan = 'Admin'");
    ds->edit();
    ds->fieldByName("gaji").setValue(1);
    // Admin was deleted on the server, so the update touches no row and the post must fail,
    // keeping edit mode.
    EXPECT_THROW(ds->post(), EDatabaseError);
    EXPECT_EQ(ds->state(), TKvDataset::dsEdit);
    ds->cancel();

    // Outside edit or insert mode, setValue throws EDatabaseError before any conversion is tried.
    EXPECT_THROW(ds->fieldByName("hari").setValue("abc"), EDatabaseError) << "not in edit mode";
    ds->edit();
    // In edit mode a text that is not a number is rejected with EConvertError.
    EXPECT_THROW(ds->fieldByName("hari").setValue("abc"), EConvertError);
    // Beyond an int: refused, not wrapped round into another number (4294967322 would be 26).
    for (const QVariant& v : {QVariant(Q_INT64_C(4294967322)), QVariant(QStringLiteral("2147483648"))}) {
        EXPECT_THROW(ds->fieldByName("hari").setValue(v), EConvertError) << v.toString().toStdString();
        // A refused value leaves the field as it was, still NULL.
        EXPECT_TRUE(ds->fieldByName("hari").isNull());
    }
    ds->cancel();
}

TEST_F(KvDataset, ReadOnlyQueriesAndComputedColumnsAreNotWritten) {
    auto ro = OpenReadOnlyQuery("SELECT jabatan FROM jabatan");
    // A read-only query refuses edit outright.
    EXPECT_THROW(ro->edit(), EDatabaseError);

    auto ds = OpenQuery("SELECT j.idjabatan, j.jabatan, UPPER(j.jabatan) AS besar FROM jabatan j");
    ASSERT_TRUE(ds->locate("jabatan", "Kasir"));
    ds->edit();
    // besar is computed with UPPER, so its new value is dropped on post and only jabatan is
    // written for id 1.
    ds->fieldByName("besar").setValue("DIABAIKAN");
    ds->fieldByName("jabatan").setValue("Kasir Utama");
    ds->post();
    EXPECT_EQ(db()->OpenScalar("SELECT jabatan FROM jabatan WHERE idjabatan = 1", ftString).toString(),
              "Kasir Utama");
}

// A column without a caption of its own shows words, not its column name; a caption given stays.
TEST_F(KvDataset, ColumnsWithoutACaptionShowWords) {
    const std::pair<const char*, const char*> cases[] = {
        {"idmerk", "Id Merk"},
        {"hargajual", "Harga Jual"},
        {"kodebarang", "Kode Internal"},
        {"nonota", "No. Nota"},
        {"nominal", "Nominal"},
        {"tgledit", "Tgl Edit"},
        {"stok_in", "Stok Masuk"},
        {"jumlahkonv", "Jumlah Konversi"},
        {"KodeKategori", "Kode Kategori"},
        {"besarx", "Besarx"},
    };
    QStringList columns;
    for (const auto& [name, caption] : cases)
        columns << QStringLiteral("1 ") + QString::fromLatin1(name);
    auto ds = std::make_unique<TKvDataset>(db());
    ds->setSQL(QStringLiteral("select ") + columns.join(QStringLiteral(", ")));
    ds->open();
    // Column 1 gets its own caption "Harga", which must be shown as is.
    ds->fieldDef(1).displayLabel = QStringLiteral("Harga");
    // A caption equal to the column name counts as no caption, so "idmerk" is still shown as "Id
    // Merk".
    ds->fieldDef(0).displayLabel = QStringLiteral("idmerk");
    TKvDatasetModel model(ds.get());
    for (int c = 0; c < int(std::size(cases)); ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(),
                  c == 1 ? QStringLiteral("Harga") : QString::fromLatin1(cases[c].second))
            << cases[c].first;
}

TEST_F(KvDataset, ModelFollowsTheDataset) {
    auto ds = openList();
    TKvDatasetModel model(ds.get());
    // The tester checks the model's consistency on every change and stops the test on the first
    // fault.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Jabatan");
    // Column 2 is gaji, shown rounded, "1.234.568", and right-aligned.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "1.234.568");
    EXPECT_EQ(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);

    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Manajer Toko");
    // Column 3 is hari; ascending puts Admin's NULL first.
    SortByColumn(&model, 3); // a new column title: ascending
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Admin");
    // Descending makes Kasir's 1234 the largest.
    SortByColumn(&model, 3); // the same title again: descending
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Kasir");
    SortByColumn(&model, 1);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Admin");
    SetFieldFormats(ds.get(), {"gaji", "jabatan"}, {",0.00", ",0.00"});
    // In ascending jabatan order row 2 is Kasir, whose gaji now shows two decimals.
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), "1.234.567,89");
    ds->setKeywordFilter("kasir");
    // The model follows the filter, showing only the Kasir row.
    EXPECT_EQ(model.rowCount(), 1);
    ds->setKeywordFilter("");
    SortDataset(ds.get(), "jabatan");
    SortDataset(ds.get(), "jabatan");
    ds->first();
    ds->edit();
    ds->fieldByName("jabatan").setValue("Manajer");
    ds->post();
    // Row 0 shows the posted edit without a re-query.
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Manajer");
    ds->deleteRecord();
    EXPECT_EQ(model.rowCount(), 3);
    // Re-reading from the server still gives 3 rows, so the delete reached the server.
    RefreshDataset(ds.get(), 2);
    EXPECT_EQ(model.rowCount(), 3);
    ds->close();
    // Closing the dataset leaves the model with no rows.
    EXPECT_EQ(model.rowCount(), 0);
}
