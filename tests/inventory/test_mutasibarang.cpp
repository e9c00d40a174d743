// The transfer screen as a user at the keyboard drives it: goods typed by code, a quantity above
// the stock corrected with its message, the destination equal to the source refused, Ctrl+S.
#include "InventoryFixture.h"
#include "KvLineGrid.h"
#include "KvMessages.h"
#include "ListScreenDriver.h"
#include "MutasiBarang.h"
#include "MutasiDocument.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <ostream>

// Declared in QString's namespace so gtest finds it by argument-dependent lookup and quotes
// QStrings in failure output.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QString D(const char* s) {
    return QString::fromUtf8(s);
}

class MutasiBarangTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillStockShop(db());
        CurrentUser().iduser = 1;
        CurrentUser().idkaryawan = 1;
        // Every menu id from 1 to MenuCount inclusive gets all rights.
        for (int menu = 1; menu <= MenuCount; ++menu)
            CurrentUser().hak[menu] = HakSemua;
    }
    void TearDown() override {
        // The user is cleared before the base fixture tears down.
        ClearUser();
        ShopDbTest::TearDown();
    }

    // The first character typed on the grid opens a cell editor, which takes focus; the rest is
    // typed into that editor and Return commits it. A failed ASSERT here returns from this helper
    // only, not from the test.
    static void typeInCell(TfrmMutasiBarang& f, const QString& text) {
        QTest::keyClicks(f.dbgTemp, text.left(1));
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(cell && f.dbgTemp->isEditing()) << text.toStdString();
        QTest::keyClicks(cell, text.mid(1));
        QTest::keyClick(cell, Qt::Key_Return);
    }
    static QString currentField(TfrmMutasiBarang& f) {
        // Gives the field name of the grid column that has the cursor.
        return f.dbgTemp->lineColumn(f.dbgTemp->currentIndex().column()).field;
    }

    // A member, so it records messages for the whole test, form included.
    TMessageRecorder messages;
};

TEST_F(MutasiBarangTest, TransferEnteredByKeyboardMovesTheStock) {
    TfrmMutasiBarang f;
    // An empty number prepares a new document, with the employee taken from the current user.
    f.PrepareDocument(QString());
    f.show();
    QApplication::setActiveWindow(&f);
    // The window must be active for the simulated keys to reach the grid.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(f.edtKaryawan->text(), D("Sari"));
    f.document()->SetAsal(1, D("Toko"));
    f.document()->SetTujuan(2, D("Gudang"));

    f.dbgTemp->setFocus();
    // The cursor is placed on the first row's kode column before typing.
    f.dbgTemp->setCurrentIndex(f.dbgTemp->model()->index(0, f.dbgTemp->columnOf(D("kode"))));
    typeInCell(f, D("SBN"));
    // Once the code is accepted the cursor moves on to qty, and qtyada shows the 22 pieces held at
    // the source.
    EXPECT_EQ(currentField(f), D("qty"));
    EXPECT_EQ(f.dbgTemp->value(0, D("qtyada")).value<Decimal>(), Decimal(22));
    // More than Toko holds: corrected to what is there, and said so.
    typeInCell(f, D("30"));
    EXPECT_EQ(messages.texts(), QStringList{D("Qty melebihi stok persediaan")});
    EXPECT_EQ(f.dbgTemp->value(0, D("qty")).value<Decimal>(), Decimal(22));
    messages.clear();

    // Ctrl+S on the grid saves the document; afterwards the card shows 22 out of warehouse 1 and
    // 22 into warehouse 2.
    QTest::keyClick(f.dbgTemp, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.texts(), QStringList{D("Data telah disimpan.")});
    EXPECT_EQ(PlainScalar(
                  db(), D("select group_concat(concat_ws(':', idgudang, stok_in, stok_out) order by idgudang"
                          " separator ' ') from kartu_stok where kodetransaksi = 'MT0000001'")),
              D("1:0:22 2:22:0"));
    // The grid is emptied after the save.
    EXPECT_EQ(f.dbgTemp->lineCount(), 0);
}

TEST_F(MutasiBarangTest, SameWarehouseIsRefusedAtSave) {
    TfrmMutasiBarang f;
    f.PrepareDocument(QString());
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    // Saving an empty document first complains about the missing source.
    QTest::keyClick(f.dbgTemp, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.last(), D("Gudang Asal harus diisi"));
    f.document()->SetAsal(1, D("Toko"));
    // SetTujuan refuses a destination equal to the source at once.
    EXPECT_THROW(f.document()->SetTujuan(1, D("Toko")), EKvError);
    f.document()->SetTujuan(2, D("Gudang"));
    // Changing the source to the destination goes through, so only the check at save time catches
    // the match, and nothing is written.
    f.document()->SetAsal(2, D("Gudang"));
    QTest::keyClick(f.dbgTemp, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.last(), D("Gudang asal dan gudang tujuan tidak boleh sama."));
    EXPECT_EQ(PlainScalar(db(), D("select count(*) from mutasistok")), D("0"));
}

} // namespace
