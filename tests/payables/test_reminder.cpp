// The due-date reminder on a pinned server date: what it lists and its totals, Enter in the days
// edit, the window after login closing itself when nothing is due, one window at a time, and the
// view right of its menu.
#include "KvComponents.h"
#include "KvDataset.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "ListScreenDriver.h"
#include "PaymentFixture.h"
#include "ReminderHutangPiutang.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QPointer>
#include <QSpinBox>
#include <QTableView>
#include <gtest/gtest.h>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QString D(const char* s) {
    return QString::fromUtf8(s);
}

class ReminderTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillPaymentShop(db());
        // PB01 due 2026-04-01, PB02 2026-04-02, PB04 2026-04-04, JL01 2026-04-05.
        db()->Execute("SET timestamp = UNIX_TIMESTAMP('2026-03-31 08:00:00')");
        for (int menu = 1; menu <= MenuCount; ++menu)
            CurrentUser().hak[menu] = HakSemua;
    }
    void TearDown() override {
        db()->Execute("SET timestamp = DEFAULT");
        for (QWidget* w : OpenForms())
            if (qobject_cast<TfrmBase*>(w))
                delete w;
        ClearUser();
    }
    static TfrmReminderHutangPiutang* openWindow() {
        return qobject_cast<TfrmReminderHutangPiutang*>(FindForm(D("TfrmReminderHutangPiutang"), qApp, true));
    }
    static QStringList column(TKvDataset* ds, int col) {
        QStringList values;
        for (int row = 0; row < ds->recordCount(); ++row)
            values << ds->displayText(row, col);
        return values;
    }
};

TEST_F(ReminderTest, ListsWhatFallsDueWithTotals) {
    RunCommand([] { ShowReminder(D("MenuUtama")); });
    TfrmReminderHutangPiutang* w = openWindow();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), D("Reminder Hutang Piutang"));
    EXPECT_EQ(w->edtLama->value(), 3);
    EXPECT_EQ(column(w->qryHutang, 0), (QStringList{D("PB01"), D("PB02")}));
    EXPECT_EQ(column(w->qryHutang, 6), (QStringList{D("1"), D("2")}));
    EXPECT_EQ(w->dbgHutang->model()->headerData(6, Qt::Horizontal).toString(), D("Batas Waktu (hari)"));
    EXPECT_EQ(w->edtHutang->text(), D("800.000,00"));
    EXPECT_EQ(w->qryPiutang->recordCount(), 0);
    EXPECT_EQ(w->edtPiutang->text(), D("0,00"));

    // Six days ahead: the other supplier's purchase and the sale too; Enter searches again.
    w->edtLama->setFocus();
    w->edtLama->selectAll();
    QTest::keyClicks(w->edtLama, D("6"));
    QTest::keyClick(w->edtLama, Qt::Key_Return);
    EXPECT_EQ(column(w->qryHutang, 0), (QStringList{D("PB01"), D("PB02"), D("PB04")}));
    EXPECT_EQ(column(w->qryPiutang, 1), QStringList{D("Bu Ani")});
    EXPECT_EQ(w->edtPiutang->text(), D("200.000,00"));

    // One window: asking again brings the same one back.
    RunCommand([] { ShowReminder(D("MenuUtama")); });
    EXPECT_EQ(openWindow(), w);
}

TEST_F(ReminderTest, AfterLoginItClosesItselfWhenNothingIsDue) {
    db()->Execute("UPDATE beli SET idtermin = 1");
    RunCommand([] { ShowReminder(QString()); });
    QTest::qWait(20);
    EXPECT_FALSE(openWindow());
    // From the menu it stays, empty.
    RunCommand([] { ShowReminder(D("MenuUtama")); });
    ASSERT_TRUE(openWindow());
    EXPECT_EQ(openWindow()->qryHutang->recordCount(), 0);
    delete openWindow();

    // Something due: after login it shows.
    db()->Execute("UPDATE beli SET idtermin = 2");
    RunCommand([] { ShowReminder(QString()); });
    ASSERT_TRUE(openWindow());
    EXPECT_TRUE(openWindow()->isVisible());
}

TEST_F(ReminderTest, NeedsTheViewRightOfItsMenu) {
    CurrentUser().hak[TfrmReminderHutangPiutang::MenuId] = 0;
    TMessageRecorder messages;
    RunCommand([] { ShowReminder(D("MenuUtama")); });
    EXPECT_EQ(messages.texts(), QStringList{D("Anda tidak diperkenankan mengakses menu ini")});
    EXPECT_FALSE(openWindow());
}

} // namespace
