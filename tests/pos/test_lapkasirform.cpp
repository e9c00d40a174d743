// The cashier's hand-over screen from the till's F10, by keyboard: the figures it opens with,
// the receiver it insists on, the counted cash typed over, the stored row and its print.
#include "DataUser.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "KvReports.h"
#include "LapKasir.h"
#include "ListScreenDriver.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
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

class LapKasirFormTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        // The sales are stamped with the server's NOW(), so they fall inside the shift whatever
        // the time the test runs.
        db()->RunScript(QStringLiteral(
            "SET FOREIGN_KEY_CHECKS=0; DELETE FROM jual; DELETE FROM lapkasir;"
            // Paid 150,000 and 50,000 (with 100,000 tendered) on this shift, on the server's clock.
            "INSERT INTO jual (nonota, tanggal, iduser, subtotal, bayar) VALUES"
            " ('JP01', NOW(), 2, 150000, 150000), ('JP02', NOW(), 2, 50000, 100000);"
            "SET FOREIGN_KEY_CHECKS=1;"));
        // The test runs as user 2 with every right on every menu; single rights are taken away in
        // the tests that need it.
        CurrentUser().iduser = 2;
        for (int menu = 1; menu <= MenuCount; ++menu)
            CurrentUser().hak[menu] = HakSemua;
    }
    void TearDown() override {
        // Clears the current user so the next test does not inherit it.
        ClearUser();
        ShopDbTest::TearDown();
    }

    static int reports() {
        return db()->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM lapkasir"), ftInteger).toInt();
    }

    // Collects the text of each message shown during the test, in order.
    TMessageRecorder messages;
};

TEST_F(LapKasirFormTest, HandOverByKeyboardIsStoredAndPrinted) {
    bool previewed = false;
    // The steps are registered before the dialog exists and run once ShowLapKasir opens it modally
    // at the end of the test.
    whenModalShows<TfrmLapKasir>([&](TfrmLapKasir* f) {
        EXPECT_EQ(f->windowTitle().isEmpty(), false);
        EXPECT_EQ(f->edtSaldoSebelum->value(), Decimal());
        // 150,000 + 50,000 from the two subtotals; the 100,000 tendered for the second sale does
        // not count.
        EXPECT_EQ(f->edtSaldoPenjualan->value(), D("200000"));
        EXPECT_FALSE(f->edtSaldoPenjualan->isEnabled());
        EXPECT_EQ(f->edtSaldoSebenarnya->value(), D("200000"));
        EXPECT_TRUE(f->chkNota->isChecked());

        // No receiver: refused, nothing stored, the picker button next.
        QTest::keyClick(f->edtSaldoSebenarnya, Qt::Key_S, Qt::ControlModifier);
        // Ctrl+S is the save key; without a receiver it is refused.
        EXPECT_EQ(messages.last(), QStringLiteral("Diberikan kepada harus diisi"));
        EXPECT_EQ(reports(), 0);
        ASSERT_EQ(QApplication::focusWidget(), f->btnCariUser);

        // The picker is ready once Pilih is enabled; Enter in the keyword box moves focus to
        // Pilih, and Enter there picks the first user, user 1.
        whenModalShows<TfrmDataUser>([](TfrmDataUser* picker) {
            ASSERT_TRUE(waitUntil([picker] { return picker->btnPilih->isEnabled(); }));
            QTest::keyClick(picker->edtKeyword, Qt::Key_Return);
            ASSERT_TRUE(waitUntil([picker] { return QApplication::focusWidget() == picker->btnPilih; }));
            QTest::keyClick(picker->btnPilih, Qt::Key_Return);
        });
        QTest::keyClick(f->btnCariUser, Qt::Key_Return);
        // Focus is handed back to the hand-over dialog so the keys that follow reach it after the
        // picker closes.
        QApplication::setActiveWindow(f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        EXPECT_EQ(f->edtUser->text(), QStringLiteral("Administrator"));

        // The cashier counts 199,500 in the drawer.
        f->edtSaldoSebenarnya->setFocus();
        // Ctrl+A selects the proposed figure so the typed digits replace it.
        QTest::keyClick(f->edtSaldoSebenarnya, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f->edtSaldoSebenarnya, QStringLiteral("199500"));
        // The receipt preview that follows the save is closed once it shows.
        QTimer::singleShot(0, [&previewed, f] {
            waitUntil([f] {
                QWidget* modal = QApplication::activeModalWidget();
                return modal && modal != f;
            });
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != f) {
                previewed = true;
                modal->close();
            }
        });
        QTest::keyClick(f->edtSaldoSebenarnya, Qt::Key_S, Qt::ControlModifier);
    });
    RunCommand([] { ShowLapKasir(2); });

    EXPECT_TRUE(previewed);
    // Exactly two messages: the refusal, then the confirmation of the one save.
    EXPECT_EQ(messages.texts(), QStringList({"Diberikan kepada harus diisi", "Data telah disimpan."}));
    // Stored row: user 2, nothing taken over, 200,000 sold, 199,500 counted, receiver 1, dated
    // today.
    EXPECT_EQ(
        db()->OpenScalar(QStringLiteral("SELECT CONCAT_WS('|', iduser, CAST(saldosebelum AS DOUBLE),"
                                        " CAST(saldopenjualan AS DOUBLE), CAST(saldosebenarnya AS DOUBLE),"
                                        " userdiberi, DATE(tanggal) = CURDATE()) FROM lapkasir"),
                         ftString)
            .toString(),
        QStringLiteral("2|0|200000|199500|1|1"));
    // Kind 14 prints the row by its id.
    const int id = db()->OpenScalar(QStringLiteral("SELECT MAX(id) FROM lapkasir"), ftInteger).toInt();
    EXPECT_TRUE(RenderNota(dokLapKasir, QString::number(id)) != nullptr);
}

TEST_F(LapKasirFormTest, OpeningForACashierNeedsTheChangeRight) {
    // Only the change right on menu 20 is removed; opening is refused with the access message and
    // nothing else is shown.
    CurrentUser().hak[20] = HakSemua & ~haUbah;
    RunCommand([] { ShowLapKasir(2); });
    EXPECT_EQ(messages.texts(), QStringList({"Anda tidak diperkenankan mengakses menu ini"}));
}

} // namespace
