// The till's parked and voided sales as a cashier drives them: Enter on an option runs it,
// Esc leaves, every question answered by keyboard; the sale on the till is checked after each.
#include "KvExceptions.h"
#include "KvMessages.h"
#include "ListScreenDriver.h"
#include "PendingStore.h"
#include "PenjualanPOSHapus.h"
#include "PenjualanPOSPending.h"
#include "PosSale.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Lets gtest print a failing QString as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Parses a decimal from Latin-1 text for exact comparisons.
Decimal D(const char* s) {
    return Decimal::fromString(QString::fromLatin1(s));
}

// Leaves the discount and subtotal unset; the 54,000 checked later comes from the sale, 3 x
// (20,000 less 2,000).
TPosLine line(const char* kode, const char* nama, const char* qty, const char* harga) {
    TPosLine l;
    l.kodebarang = QString::fromLatin1(kode);
    l.namabarang = QString::fromLatin1(nama);
    l.grup = QStringLiteral("Barang");
    l.qty = D(qty);
    l.idsatuan = 1;
    l.satuan = QStringLiteral("Pcs");
    l.hargajual = D(harga);
    return l;
}

QStringList names(const TPosSale& sale) {
    QStringList n;
    for (const TPosLine& l : sale.Lines())
        n << l.namabarang;
    return n;
}

class PosScreensTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        // Each test has its own temporary folder, so the parked-sale store starts empty.
        ASSERT_TRUE(dir.isValid());
        // The test runs as user 2 with every right on every menu.
        CurrentUser().iduser = 2;
        for (int menu = 1; menu <= MenuCount; ++menu)
            CurrentUser().hak[menu] = HakSemua;
    }
    void TearDown() override {
        ClearUser();
        ShopDbTest::TearDown();
    }

    QString storeFile() const { return dir.filePath(QStringLiteral("temppending.mdb")); }

    // Soap, 10 % off 20,000, three of them; and a free soap.
    void ringUpSoap() {
        TPosLine soap = line("B01", "Sabun Mandi", "3", "20000");
        // A discount of 10 % on 20,000, 2,000 a piece, the figures checked after the sale is taken
        // back.
        soap.disc = TPosItemDiscount::On(soap.hargajual, D("10"), Decimal(), QStringLiteral("0+0+0"));
        TPosLine bonus = line("B01", "(Bonus) Sabun Mandi", "1", "20000");
        bonus.bonus = true;
        // The bonus's discount is its whole price, so its subtotal is zero.
        bonus.disc =
            TPosItemDiscount::On(bonus.hargajual, Decimal(), bonus.hargajual, QStringLiteral("0+0+0"));
        // PutLines adds to what is on the till: soap then tea gives three lines.
        sale.PutLines({soap, bonus});
    }
    void ringUpTea() { sale.PutLines({line("B02", "Teh Melati", "2", "1500")}); }

    // Opens the pending screen and runs steps on it; counts the till's refreshes.
    void pendingScreen(std::function<void(TfrmPenjualanPOSPending*)> steps) {
        // The steps are registered first, then the screen is opened on this sale; each call of the
        // refresh callback counts one refresh of the till.
        whenModalShows<TfrmPenjualanPOSPending>(std::move(steps));
        RunCommand([this] {
            ShowPenjualanPOSPending(
                sale, [this] { ++refreshed; }, storeFile());
        });
    }
    void hapusScreen(std::function<void(TfrmPenjualanPOSHapus*)> steps) {
        whenModalShows<TfrmPenjualanPOSHapus>(std::move(steps));
        RunCommand([this] { ShowPenjualanPOSHapus(sale, [this] { ++refreshed; }); });
    }
    static void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

    QTemporaryDir dir;
    // Bound to the shared database; the lines it holds are what both screens act on.
    TPosSale sale{db()};
    int refreshed = 0;
    TMessageRecorder messages;
};

TEST_F(PosScreensTest, ParkedSaleComesBackAndTheSaleOnTheTillIsParkedInItsPlace) {
    ringUpSoap();
    pendingScreen([](TfrmPenjualanPOSPending* f) {
        // The park option is chosen and focused on opening, so a single Enter parks the sale and
        // closes the screen.
        EXPECT_TRUE(f->rbBaru->isChecked());
        ASSERT_EQ(QApplication::focusWidget(), f->rbBaru);
        enter(f->rbBaru);
        EXPECT_FALSE(f->isVisible());
    });
    EXPECT_TRUE(sale.isEmpty());
    EXPECT_EQ(refreshed, 1);

    // The next customer's tea is on the till when the soap sale is taken back.
    ringUpTea();
    pendingScreen([](TfrmPenjualanPOSPending* f) {
        // Left from the park option reaches the view option.
        QTest::keyClick(f->rbBaru, Qt::Key_Left);
        ASSERT_EQ(QApplication::focusWidget(), f->rbLihat);
        // Enter on the view option moves focus to the list of parked sales; the detail grid shows
        // the soap sale's two lines.
        enter(f->rbLihat);
        ASSERT_EQ(QApplication::focusWidget(), f->dbgPending);
        ASSERT_EQ(f->dbgPending->rowCount(), 1);
        EXPECT_EQ(f->dbgDetail->rowCount(), 2);
        // Amounts are shown with a dot for thousands and a comma for decimals.
        EXPECT_EQ(f->dbgDetail->item(0, 5)->text(), QStringLiteral("2.000,00"));
        // Enter on a parked sale takes it back and closes the screen.
        enter(f->dbgPending);
        EXPECT_FALSE(f->isVisible());
    });
    EXPECT_EQ(names(sale), QStringList({"Sabun Mandi", "(Bonus) Sabun Mandi"}));
    const TPosLine soap = sale.Lines().at(0);
    EXPECT_EQ(soap.disc.diskpersen, D("10"));
    EXPECT_EQ(soap.disc.disktotal, D("2000"));
    EXPECT_EQ(soap.subtotal, D("54000"));
    EXPECT_TRUE(sale.Lines().at(1).bonus);
    EXPECT_EQ(sale.Lines().at(1).subtotal, Decimal());

    // The store now holds only the tea sale, parked in place of the one taken back.
    TPendingStore store(storeFile());
    ASSERT_EQ(store.Sales().size(), 1);
    EXPECT_EQ(store.Lines(store.Sales().first().pendingKe).first().namabarang, QStringLiteral("Teh Melati"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

TEST_F(PosScreensTest, AnEmptySaleIsNotParked) {
    pendingScreen([this](TfrmPenjualanPOSPending* f) {
        // Nothing is on the till, so parking is refused: the screen stays open and the view option
        // is chosen and focused instead.
        enter(f->rbBaru);
        EXPECT_EQ(messages.last(), TPendingStore::EmptySaleMessage());
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(f->rbLihat->isChecked());
        EXPECT_EQ(QApplication::focusWidget(), f->rbLihat);
        QTest::keyClick(f->rbLihat, Qt::Key_Escape);
        EXPECT_FALSE(f->isVisible());
    });
    EXPECT_TRUE(TPendingStore(storeFile()).Sales().isEmpty());
    // The till is refreshed once even though nothing was parked.
    EXPECT_EQ(refreshed, 1);
}

TEST_F(PosScreensTest, RemovingEveryParkedSaleAsksFirst) {
    {
        // Filled through the store directly and closed before the screen opens, so the screen
        // reads the two sales from the file.
        TPendingStore store(storeFile());
        store.Park({line("B01", "Sabun Mandi", "1", "1000")}, QDateTime::currentDateTime());
        store.Park({line("B02", "Teh Melati", "1", "1500")}, QDateTime::currentDateTime());
    }
    pendingScreen([this](TfrmPenjualanPOSPending* f) {
        EXPECT_EQ(f->dbgPending->rowCount(), 2);
        QTest::keyClick(f->rbBaru, Qt::Key_Right);
        ASSERT_EQ(QApplication::focusWidget(), f->rbHapus);
        // The recorder answers No unless an answer is set beforehand.
        enter(f->rbHapus); // No
        EXPECT_EQ(messages.last(), TfrmPenjualanPOSPending::HapusSemuaQuestion());
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(TPendingStore(storeFile()).Sales().size(), 2);
        messages.setNextAnswer(true);
        enter(f->rbHapus);
        EXPECT_FALSE(f->isVisible());
    });
    TPendingStore store(storeFile());
    EXPECT_TRUE(store.Sales().isEmpty());
    // Removing every sale takes their lines as well.
    EXPECT_TRUE(store.Lines(1).isEmpty());
}

TEST_F(PosScreensTest, VoidingAllLinesAsksFirst) {
    ringUpSoap();
    hapusScreen([this](TfrmPenjualanPOSHapus* f) {
        EXPECT_TRUE(f->rbSemua->isChecked());
        // With the void-all option chosen, the grid stays disabled.
        EXPECT_FALSE(f->dbgTemp->isEnabled());
        enter(f->rbSemua); // No
        EXPECT_EQ(messages.last(), QStringLiteral("Yakin hapus semua item?"));
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(sale.LineCount(), 2);
        messages.setNextAnswer(true);
        enter(f->rbSemua);
        EXPECT_FALSE(f->isVisible());
    });
    EXPECT_TRUE(sale.isEmpty());
    EXPECT_EQ(refreshed, 1);
}

TEST_F(PosScreensTest, VoidingOneLineTakesTheLineUnderTheCursor) {
    ringUpSoap();
    ringUpTea();
    hapusScreen([this](TfrmPenjualanPOSHapus* f) {
        // Left from void-all reaches void-one; Enter there enables the grid and focuses it.
        QTest::keyClick(f->rbSemua, Qt::Key_Left);
        ASSERT_EQ(QApplication::focusWidget(), f->rbPerItem);
        enter(f->rbPerItem);
        ASSERT_TRUE(f->dbgTemp->isEnabled());
        ASSERT_EQ(QApplication::focusWidget(), f->dbgTemp);
        QTest::keyClick(f->dbgTemp, Qt::Key_Down);
        // Row 1 is the bonus soap.
        enter(f->dbgTemp); // No: back to the option, the grid grey again
        EXPECT_EQ(messages.last(), QStringLiteral("Yakin hapus item?"));
        EXPECT_FALSE(f->dbgTemp->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), f->rbPerItem);
        EXPECT_EQ(sale.LineCount(), 3);

        enter(f->rbPerItem);
        // The cursor is still on row 1 when the grid is enabled again.
        EXPECT_EQ(f->dbgTemp->currentRow(), 1);
        messages.setNextAnswer(true);
        enter(f->dbgTemp);
        EXPECT_FALSE(f->isVisible());
    });
    // The bonus soap under the cursor is gone; the soap and the tea remain.
    EXPECT_EQ(names(sale), QStringList({"Sabun Mandi", "Teh Melati"}));
}

TEST_F(PosScreensTest, BothScreensNeedTheDeleteRight) {
    ringUpSoap();
    // Only the delete right on menu 20 is removed.
    CurrentUser().hak[20] = HakSemua & ~haHapus;
    RunCommand([this] { ShowPenjualanPOSHapus(sale, [this] { ++refreshed; }); });
    RunCommand([this] {
        ShowPenjualanPOSPending(
            sale, [this] { ++refreshed; }, storeFile());
    });
    EXPECT_EQ(messages.texts(),
              QStringList(2, QStringLiteral("Anda tidak diperkenankan mengakses menu ini")));
    // Neither screen opens: no refresh, and both soap lines are still on the till.
    EXPECT_EQ(refreshed, 0);
    EXPECT_EQ(sale.LineCount(), 2);
}

} // namespace
