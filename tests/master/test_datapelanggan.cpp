// The customer list as a user drives it: required fields, price tier and credit limit of a new
// customer, the unique identity card number, the walk-in customer, the picker and the lookup.
#include "DataPelanggan.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvMessages.h"
#include "ListScreenDriver.h"
#include "PrintQt.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test starts from a customer table holding only the rows with id 1 or lower plus customer 2,
// set to tier 3 with a 2500000 limit. The current user holds HakSemua on this list's menu.
class DataPelangganTest : public ListScreenTest<TfrmDataPelanggan> {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        // Rows with id above 1 are removed before the insert, so with row 1 kept the tests can
        // count exactly two customers ("2 data", count(*) of 2).
        db()->Execute(QStringLiteral("delete from pelanggan where idpelanggan > 1"));
        db()->Execute(QStringLiteral(
            "insert into pelanggan (idpelanggan, noktp, nama, jeniskelamin, alamat, telp, pekerjaan, "
            "idharga, "
            "maxpiutang) values (2, '3471024508850003', 'Toko Sumber Rejeki', 'Perempuan', 'Jl. Solo 12', "
            "'0274512345', 'Pedagang', 3, 2500000)"));
        // TheMenuEntryIsPelanggan overwrites this with narrower rights before opening the menu
        // itself.
        CurrentUser().hak[TfrmDataPelanggan::MenuId] = HakSemua;
    }
};

// Insert on the grid opens a new row with the cursor in the KTP box. Each Post then stops at the
// first empty required field: it shows one warning, keeps the row in insert and moves the focus to
// that field.
TEST_F(DataPelangganTest, ANewCustomerNeedsKtpAndNameInThatOrder) {
    TfrmDataPelanggan* f = openList();
    QTest::keyClick(f->dbgDaftar, Qt::Key_Insert);
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
    EXPECT_EQ(focused(), f->edtNoKTP);

    // Each entry pairs a field with the warning expected while it is empty and the text typed into
    // it afterwards. The array order is the order the checks must fire in: KTP before name.
    struct Required {
        QWidget* edit;
        const char* warning;
        const char* text;
    };
    const Required required[] = {
        {f->edtNoKTP, "Nomor KTP harus diisi", "3471010101800005"},
        {f->edtNama, "Nama Pelanggan harus diisi", "Pak Harjo"},
    };
    for (const Required& r : required) {
        SCOPED_TRACE(r.warning);
        // Cleared before each click, so the comparison sees only the warnings from this Post.
        messages.clear();
        f->btnPost->click();
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(r.warning)});
        EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
        EXPECT_EQ(focused(), r.edit);
        // Filling this field lets the next Post get past it to the next required field, or to the
        // save after the last one.
        QTest::keyClicks(r.edit, QString::fromUtf8(r.text));
    }
    messages.clear();
    f->btnPost->click();
    // gtest builds the streamed text only when the expectation fails, so last() is reached only
    // when some message was recorded.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
    // The row is read back from the table by its KTP, which proves that the save reached the
    // database and not just the grid.
    EXPECT_EQ(scalar(QStringLiteral("select nama from pelanggan where noktp = '3471010101800005'")),
              QStringLiteral("Pak Harjo"));
}

// A new customer starts at tier 1 without a credit limit; what the user chooses is stored.
TEST_F(DataPelangganTest, PriceTierAndCreditLimitOfANewCustomer) {
    // The defaults are left alone when tier is 0 and limit is null. Tier 16 with "1500000,5"
    // checks the highest tier and a comma used as the decimal mark. An empty limit checks that an
    // erased box is stored as 0.
    struct Case {
        const char* ktp;
        int tier;          // 0: left as it starts
        const char* limit; // nullptr: left as it starts; "" erased
        const char* stored;
    };
    const Case cases[] = {
        {"K-1", 0, nullptr, "1|0.0000"},
        {"K-2", 16, "1500000,5", "16|1500000.5000"},
        {"K-3", 2, "", "2|0.0000"},
    };
    TfrmDataPelanggan* f = openList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ktp);
        // The action reaches the same insert state as the Insert key on the grid does in the test
        // above.
        f->_Insert->trigger();
        ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
        // These are checked on every new row, including the second and third after a post: tier
        // "1" out of 16 choices, and a limit of "0".
        EXPECT_EQ(f->cmbHarga->currentText(), QStringLiteral("1"));
        EXPECT_EQ(f->cmbHarga->count(), 16);
        EXPECT_EQ(f->edtMaxPiutang->text(), QStringLiteral("0"));
        QTest::keyClicks(f->edtNoKTP, QString::fromUtf8(c.ktp));
        QTest::keyClicks(f->edtNama, QStringLiteral("Pelanggan Baru"));
        // The combo item is picked by its item data, which here is the tier number; a tier of 0
        // leaves the combo as it started.
        if (c.tier)
            f->cmbHarga->setCurrentIndex(f->cmbHarga->findData(c.tier));
        if (c.limit) {
            // The box is emptied before typing, so the typed value replaces the "0" instead of
            // being added to it, and "" leaves the box empty.
            f->edtMaxPiutang->selectAll();
            QTest::keyClick(f->edtMaxPiutang, Qt::Key_Backspace);
            QTest::keyClicks(f->edtMaxPiutang, QString::fromUtf8(c.limit));
        }
        f->btnPost->click();
        EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
        // concat joins the tier and the limit with '|'. For K-2 the typed "1500000,5" comes back
        // as "16|1500000.5000", so the comma was read as the decimal mark and the server writes
        // four decimals.
        EXPECT_EQ(
            scalar(QStringLiteral("select concat(idharga, '|', maxpiutang) from pelanggan where noktp = '%1'")
                       .arg(c.ktp)),
            QString::fromUtf8(c.stored));
    }
    // This is checked once after all three cases: none of the saves raised a message.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}

// The KTP "Umum" already belongs to row 1, as the picker test below shows, so this Post collides
// with it. The row stays in insert with the typed name kept, and the table still holds the two
// rows from SetUp.
TEST_F(DataPelangganTest, ADuplicateKtpIsRefusedAndTheRowStaysInEdit) {
    TfrmDataPelanggan* f = openList();
    f->_Insert->trigger();
    QTest::keyClicks(f->edtNoKTP, QStringLiteral("Umum"));
    QTest::keyClicks(f->edtNama, QStringLiteral("Pelanggan Kedua"));
    f->btnPost->click();
    ASSERT_EQ(messages.texts().size(), 1);
    // Only the prefix up to the CRLF is compared; whatever follows it is not checked.
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Terjadi duplikasi data\r\n")))
        << messages.last().toStdString();
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
    EXPECT_EQ(f->edtNama->text(), QStringLiteral("Pelanggan Kedua"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pelanggan")), QStringLiteral("2"));
}

// The point of sale makes every walk-in sale out to row 1, so it stays even before any sale
// refers to it; other customers go.
TEST_F(DataPelangganTest, TheWalkInCustomerIsNotDeleted) {
    TfrmDataPelanggan* f = openList();
    ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("idpelanggan"), 1));
    // A yes is queued for the confirmation, so a refusal here cannot come from the question being
    // declined.
    messages.setNextAnswer(true);
    f->_Delete->trigger();
    // Row 1 is refused with the message for data in use, even though SetUp left no sale referring
    // to it.
    EXPECT_EQ(messages.last(),
              QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pelanggan where idpelanggan = 1")),
              QStringLiteral("1"));

    // Row 2 goes with the very same steps, which shows that the refusal is tied to row 1.
    ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("idpelanggan"), 2));
    messages.setNextAnswer(true);
    f->_Delete->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from pelanggan")), QStringLiteral("1"));
    // The footer count follows the delete, from "2 data" down to "1 data".
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("1 data"));
}

// For each keyword the picker dialog opens narrowed to one row, and Ctrl+Return in the keyword box
// takes it. LookupPelanggan(id) must return the same fields without a window, and a missing id
// gives a null pick.
TEST_F(DataPelangganTest, PickerAndLookupReturnTheCustomer) {
    struct Case {
        const char* keyword;
        int id, tier;
        const char *ktp, *nama, *jk, *alamat, *telp, *pekerjaan;
        // The walk-in customer's limit compares equal to a default-constructed Decimal, while
        // customer 2 has 2500000.
        Decimal limit;
    };
    const Case cases[] = {
        {"umum", 1, 1, "Umum", "Pelanggan Umum", "Laki-laki", "Umum", "0", "Umum", Decimal()},
        {"rejeki", 2, 3, "3471024508850003", "Toko Sumber Rejeki", "Perempuan", "Jl. Solo 12", "0274512345",
         "Pedagang", Decimal(2500000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // The handler is registered before PickPelanggan opens the dialog, and it acts inside it
        // once the dialog shows.
        whenModalShows<TfrmDataPelanggan>([](TfrmDataPelanggan* dlg) {
            EXPECT_EQ(dlg->ftrDaftar->text(), QStringLiteral("1 data"));
            QTest::keyClick(dlg->edtKeyword, Qt::Key_Return, Qt::ControlModifier);
        });
        const TPelangganPick picked = PickPelanggan(QString::fromUtf8(c.keyword));
        const TPelangganPick looked = LookupPelanggan(c.id);
        // The two results are checked field by field against the same case, so the picker and the
        // lookup must agree on every column.
        for (const TPelangganPick& p : {picked, looked}) {
            EXPECT_EQ(p.idpelanggan.toInt(), c.id);
            EXPECT_EQ(p.idharga, c.tier);
            EXPECT_EQ(p.noktp, QString::fromUtf8(c.ktp));
            EXPECT_EQ(p.nama, QString::fromUtf8(c.nama));
            EXPECT_EQ(p.jeniskelamin, QString::fromUtf8(c.jk));
            EXPECT_EQ(p.alamat, QString::fromUtf8(c.alamat));
            EXPECT_EQ(p.telp, QString::fromUtf8(c.telp));
            EXPECT_EQ(p.pekerjaan, QString::fromUtf8(c.pekerjaan));
            EXPECT_EQ(p.maxpiutang, c.limit);
        }
    }
    EXPECT_TRUE(LookupPelanggan(99).isNull());

    // With PickNewData as the keyword, the dialog opens straight into a new row with the cursor in
    // the KTP box. Ctrl+S saves that row, and Return on the grid picks it.
    whenModalShows<TfrmDataPelanggan>([](TfrmDataPelanggan* dlg) {
        EXPECT_EQ(dlg->qryDaftar->state(), TKvDataset::dsInsert);
        EXPECT_EQ(focused(), dlg->edtNoKTP);
        QTest::keyClicks(dlg->edtNoKTP, QStringLiteral("3471010101700009"));
        QTest::keyClicks(dlg->edtNama, QStringLiteral("Bu Tini"));
        QTest::keyClick(dlg->edtNama, Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(dlg->dbgDaftar, Qt::Key_Return);
    });
    const TPelangganPick fresh = PickPelanggan(QString::fromLatin1(PickNewData));
    EXPECT_EQ(fresh.nama, QStringLiteral("Bu Tini"));
    // The new customer has tier 1, the same default seen in the insert test above.
    EXPECT_EQ(fresh.idharga, 1);
    EXPECT_FALSE(fresh.isNull());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}

TEST_F(DataPelangganTest, TheMenuEntryIsPelanggan) {
    // The add and change rights alone do not open the menu.
    CurrentUser().hak[TfrmDataPelanggan::MenuId] = haTambah | haUbah;
    RunCommand(ShowDataPelanggan);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Anda tidak diperkenankan mengakses menu ini")});

    // haStatus alone opens the list with both rows showing, but Delete stays disabled.
    CurrentUser().hak[TfrmDataPelanggan::MenuId] = haStatus;
    RunCommand(ShowDataPelanggan);
    auto* f = qobject_cast<TfrmDataPelanggan*>(FindForm(QStringLiteral("TfrmDataPelanggan"), qApp, true));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("2 data"));
    EXPECT_FALSE(f->_Delete->isEnabled());
}

} // namespace
