// The till as a cashier works it: login, a bar code scanned, a goods typed by code with its
// quantity and an item discount, the payment, and the receipt on the test printer; all by keys.
#include "DiskonPOS.h"
#include "KvFunctions.h"
#include "KvLineGrid.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "ListScreenDriver.h"
#include "Login.h"
#include "PembayaranKasir.h"
#include "PenjualanPOS.h"
#include "PosFixture.h"
#include "TestPrinter.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

Decimal D(const char* s) {
    return Decimal::fromString(QByteArrayView(s));
}

class PenjualanPOSTest : public ShopDbTest {
protected:
    static void SetUpTestSuite() {
        ShopDbTest::SetUpTestSuite();
        if (db())
            db()->Execute(QStringLiteral("INSERT INTO user_hakakses VALUES (2, 20, 1, 1, 1, 1, 1)"));
    }
    void SetUp() override {
        ShopDbTest::SetUp();
        FillPosShop(db());
    }
    void TearDown() override {
        ClearUser();
        ShopDbTest::TearDown();
    }

    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }
    // The offscreen platform does not always hand the activation to a dialog opened from a
    // modal window, as a window manager would.
    static void activate(QWidget* w) {
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    static void enter() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }

    TMessageRecorder messages;
};

TEST_F(PenjualanPOSTest, SaleRungUpByKeysIsStoredAndPrinted) {
    {
        TfrmLogin login;
        login.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&login));
        QTest::keyClicks(login.edtUsername, QStringLiteral("kasir"));
        for (int i = 0; i < 3 && login.result() != QDialog::Accepted; ++i)
            enter();
        ASSERT_EQ(QDialog::Accepted, login.result()) << messages.last().toStdString();
    }
    ASSERT_EQ(1, CurrentUser().idkaryawan);
    const QStringList printedBefore = PrintedPdfs();

    whenModalShows<TfrmPenjualanPOS>([&](TfrmPenjualanPOS* f) {
        EXPECT_EQ(f->edtKode, QApplication::focusWidget());
        EXPECT_EQ(QStringLiteral("Pelanggan Umum"), f->edtPelanggan->text());
        EXPECT_EQ(QStringLiteral("Tunai"), f->edtTermin->text());

        // A bar code: the line is there at once, and the code box is ready for the next.
        QTest::keyClicks(f->edtKode, QStringLiteral("8991001"));
        enter();
        EXPECT_EQ(1, f->sale()->LineCount());
        EXPECT_TRUE(f->edtKode->text().isEmpty());

        // An unknown code is told and leaves nothing behind.
        QTest::keyClicks(f->edtKode, QStringLiteral("XYZ"));
        enter();
        activate(f);
        EXPECT_EQ(QStringLiteral("Data barang tidak ada!"), messages.last());
        EXPECT_EQ(1, f->sale()->LineCount());

        // A goods code waits for the cashier: 2 pieces, 10 % off each, then Tambah.
        QTest::keyClicks(f->edtKode, QStringLiteral("TEH"));
        enter();
        EXPECT_EQ(QStringLiteral("Teh Melati"), f->edtNama->text());
        EXPECT_EQ(f->edtQty, QApplication::focusWidget());
        QTest::keyClicks(f->edtQty, QStringLiteral("2"));
        enter(); // -> unit
        enter(); // -> price
        enter(); // -> discount
        ASSERT_EQ(f->edtDiskonItem, QApplication::focusWidget());
        whenModalShows<TfrmDiskonPOS>([](TfrmDiskonPOS* d) {
            activate(d);
            EXPECT_EQ(d->edtDiskonPersen, QApplication::focusWidget());
            QTest::keyClicks(d->edtDiskonPersen, QStringLiteral("10"));
            EXPECT_EQ(D("123.45"), d->edtDiskonKeseluruhan->value());
            QTest::keyClick(d->edtDiskonPersen, Qt::Key_S, Qt::ControlModifier);
            EXPECT_EQ(QDialog::Accepted, d->result());
        });
        QTest::keyClick(f->edtDiskonItem, Qt::Key_D);
        activate(f);
        EXPECT_EQ(D("123.45"), f->edtDiskonItem->value()) << messages.texts().join(u'|').toStdString();
        enter(); // -> bonus
        enter(); // -> Tambah
        ASSERT_EQ(f->btnTambah, QApplication::focusWidget());
        enter();
        ASSERT_EQ(2, f->sale()->LineCount());
        EXPECT_EQ(D("3222.1"), f->edtTotal->value());
        EXPECT_EQ(f->edtKode, QApplication::focusWidget());

        // F11: 5,000 handed over for 3,200 due.
        whenModalShows<TfrmPembayaranKasir>([](TfrmPembayaranKasir* p) {
            activate(p);
            EXPECT_EQ(D("3200"), p->edtTotalTransaksi->value());
            EXPECT_EQ(D("3200"), p->edtBayar->value());
            for (int i = 0; i < 6; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(p->edtBayar, QApplication::focusWidget());
            QTest::keyClicks(p->edtBayar, QStringLiteral("5000"));
            QTest::keyClick(p->edtBayar, Qt::Key_Return);
            EXPECT_EQ(D("1800"), p->edtKembali->value());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F11);
        });
        QTest::keyClick(f->edtKode, Qt::Key_F11);
        activate(f);
        EXPECT_TRUE(messages.texts().contains(QStringLiteral("Data telah disimpan.")))
            << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(0, f->sale()->LineCount());
        EXPECT_EQ(Decimal(), f->edtTotal->value());

        // Esc in the empty code box leaves the till.
        QTest::keyClick(f->edtKode, Qt::Key_Escape);
    });
    ShowPenjualanPOS();

    EXPECT_EQ(QStringLiteral("JP0000001"), scalar(QStringLiteral("SELECT nonota FROM jual")));
    EXPECT_EQ(QStringLiteral("5000.0000|-22.1000|2|1|1"),
              scalar(QStringLiteral(
                  "SELECT CONCAT_WS('|', bayar, pembulatan, iduser, idkaryawan, posting) FROM jual")));
    EXPECT_EQ(QStringLiteral("2"), scalar(QStringLiteral("SELECT COUNT(*) FROM jualdetail")));
    EXPECT_EQ(QStringLiteral("3"), scalar(QStringLiteral("SELECT SUM(stok_out) FROM kartu_stok")));

    if (TestPrintDir().isEmpty())
        GTEST_SKIP() << "stored; no test printer to check the receipt on";
    const QString pdf = WaitForPrintedPdf(printedBefore);
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("JP0000001"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Teh Melati"))) << text.toStdString();
}

} // namespace
