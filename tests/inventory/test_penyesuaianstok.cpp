// The stock adjustment screen as a user at the keyboard drives it: goods typed by code into the
// line grid, the count, the Enter walk, the date change that asks first, Ctrl+S; then the rows.
#include "InventoryFixture.h"
#include "KvLineGrid.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "ListScreenDriver.h"
#include "PenyesuaianDocument.h"
#include "PenyesuaianStok.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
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

class PenyesuaianStokTest : public ShopDbTest {
protected:
    // Logs in as user 1, employee 1, with every menu's right set to HakSemua, so the screen allows
    // every action.
    void SetUp() override {
        ShopDbTest::SetUp();
        FillStockShop(db());
        CurrentUser().iduser = 1;
        CurrentUser().idkaryawan = 1;
        for (int menu = 1; menu <= MenuCount; ++menu)
            CurrentUser().hak[menu] = HakSemua;
    }
    // ClearUser resets the current user, so this login does not carry over into other tests.
    void TearDown() override {
        ClearUser();
        ShopDbTest::TearDown();
    }

    // The first character typed on the grid opens the cell editor, which then has focus. The rest
    // is typed into it, and Return commits and moves on along the Enter walk.
    static void typeInCell(TfrmPenyesuaianStok& f, const QString& text) {
        QTest::keyClicks(f.dbgTemp, text.left(1));
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(cell && f.dbgTemp->isEditing()) << text.toStdString();
        QTest::keyClicks(cell, text.mid(1));
        QTest::keyClick(cell, Qt::Key_Return);
    }
    // The field name of the column the grid's current index is in.
    static QString currentField(TfrmPenyesuaianStok& f) {
        return f.dbgTemp->lineColumn(f.dbgTemp->currentIndex().column()).field;
    }

    // Records each message the screen shows and supplies the answer to its next question.
    TMessageRecorder messages;
};

TEST_F(PenyesuaianStokTest, CountEnteredByKeyboardIsStoredAsDifferences) {
    TfrmPenyesuaianStok f;
    f.PrepareDocument(QString());
    f.show();
    QApplication::setActiveWindow(&f);
    // Key clicks reach the focused widget only once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(f.edtKaryawan->text(), D("Sari")); // the logged-in user's employee
    f.dtpTanggal->setDate(QDate(2026, 3, 10));

    f.cbTipe->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(f.cbTipe, Qt::Key_Down);
    EXPECT_EQ(f.cbTipe->currentText(), D("Stok Opname"));

    f.dbgTemp->setFocus();
    f.dbgTemp->setCurrentIndex(f.dbgTemp->model()->index(0, f.dbgTemp->columnOf(D("kode"))));
    // Soap is kept in one warehouse only: its code is enough, and the count follows.
    typeInCell(f, D("SBN"));
    EXPECT_EQ(currentField(f), D("qty"));
    EXPECT_EQ(f.dbgTemp->value(0, D("asalgudang")).toString(), D("Toko"));
    typeInCell(f, D("20"));
    // After the count, Enter moves to the code column of a new row.
    EXPECT_EQ(f.dbgTemp->currentIndex().row(), 1);
    EXPECT_EQ(currentField(f), D("kode"));
    typeInCell(f, D("SKT"));
    typeInCell(f, D("8"));
    // The footer sums the differences, −2 for soap and +3 for the brush, giving 1, shown with a
    // decimal comma.
    EXPECT_EQ(f.dbgTemp->footerText(f.dbgTemp->columnOf(D("qtyadj"))), D("1,00"));
    // 20 × 1500 for soap plus 8 × 0 for the brush, which has no price.
    EXPECT_EQ(f.edtTotal->value(), Decimal(20 * 1500));

    // Another date asks first: No keeps the date and the lines, Yes empties them.
    messages.setNextAnswer(false);
    f.dtpTanggal->setDate(QDate(2026, 3, 2));
    EXPECT_EQ(messages.last(), D("Data detail akan dikosongkan jika tanggal berubah. Lanjutkan?"));
    EXPECT_EQ(f.dtpTanggal->date(), QDate(2026, 3, 10));
    // Two lines: the empty row opened by the Enter walk counts as one of them.
    EXPECT_EQ(f.dbgTemp->lineCount(), 2);

    messages.clear();
    QTest::keyClick(f.dbgTemp, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.texts(), QStringList{D("Data telah disimpan.")});
    EXPECT_EQ(
        PlainScalar(db(), D("select concat_ws(' ', nostoktaking, tanggal, idtipe, total, idkaryawan, iduser)"
                            " from stoktaking")),
        D("ST0000001 2026-03-10 5 30000 1 1"));
    // Only the two counted goods are stored; the empty row is not.
    EXPECT_EQ(PlainScalar(db(), D("select group_concat(concat_ws(':', kodebarang, idgudang, qty, harga)"
                                  " order by nourut separator ' ') from stoktaking_detail")),
              D("B01:1:-2:1500 B03:1:3:0"));
    // Ready for the next count.
    EXPECT_EQ(f.dbgTemp->lineCount(), 0);

    f.dbgTemp->setFocus();
    f.dbgTemp->setCurrentIndex(f.dbgTemp->model()->index(0, f.dbgTemp->columnOf(D("kode"))));
    typeInCell(f, D("TEH"));
    messages.clear();
    // This time Yes: the typed tea line goes, and the document takes the new date.
    messages.setNextAnswer(true);
    f.dtpTanggal->setDate(QDate(2026, 3, 2));
    EXPECT_EQ(f.dbgTemp->lineCount(), 0);
    EXPECT_EQ(f.document()->tanggal(), QDate(2026, 3, 2));
}

TEST_F(PenyesuaianStokTest, LineWithoutWarehouseOrKindIsRefusedAtSave) {
    TfrmPenyesuaianStok f;
    f.PrepareDocument(QString());
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Index −1 leaves the kind empty.
    f.cbTipe->setCurrentIndex(-1);
    f.dbgTemp->setFocus();
    f.dbgTemp->setCurrentIndex(f.dbgTemp->model()->index(0, f.dbgTemp->columnOf(D("kode"))));
    // The broom is kept nowhere: the line waits for its warehouse.
    typeInCell(f, D("SPN"));
    EXPECT_EQ(currentField(f), D("asalgudang"));
    QTest::keyClick(f.dbgTemp, Qt::Key_S, Qt::ControlModifier);
    // The empty kind is reported before the incomplete line; once a kind is chosen, the line is
    // refused next.
    EXPECT_EQ(messages.last(), D("Tipe harus diisi"));
    f.cbTipe->setCurrentIndex(0);
    QTest::keyClick(f.dbgTemp, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.last(), D("Detail data barang ada yang belum diisi"));
    // Neither refused save wrote a header row.
    EXPECT_EQ(PlainScalar(db(), D("select count(*) from stoktaking")), D("0"));
}

} // namespace
