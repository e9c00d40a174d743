// The purchase screen as a user at the keyboard drives it: pickers opened from their edits, goods
// typed by code into the line grid, a unit chosen from the drop-down, the Enter walk, Ctrl+S;
// then the stored rows and the goods' new prices.
#include "BeliBarang.h"
#include "BeliDocument.h"
#include "CariBarang.h"
#include "DataGudang.h"
#include "DataSupplier.h"
#include "DataTermin.h"
#include "KvComponents.h"
#include "KvLineGrid.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "ListScreenDriver.h"
#include "PurchaseFixture.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <ostream>

// Declaring PrintTo for QString inside Qt's namespace lets gtest find it by argument-dependent
// lookup, so a failed QString comparison prints the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QString D(const char* s) {
    return QString::fromLatin1(s);
}

// Picks the first row the picker lists for its keyword, by keyboard: Enter in the search box
// goes to Pilih once the search has run, Enter there picks.
template <class TForm> void pickFirstRow() {
    // The handler must be registered before the key that opens the picker, because the picker runs
    // modally inside that key press and the test regains control only after it closes.
    whenModalShows<TForm>([](TForm* picker) {
        // Pilih is waited on as the sign that the search for the typed keyword has run; pressing
        // Enter before that would act on a list not yet filled.
        ASSERT_TRUE(waitUntil([picker] { return picker->btnPilih->isEnabled(); }));
        QTest::keyClick(picker->edtKeyword, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([picker] { return QApplication::focusWidget() == picker->btnPilih; }));
        QTest::keyClick(picker->btnPilih, Qt::Key_Return);
    });
}

// Each test starts from the fixture shop and a signed-in user 1 tied to employee 1 (Sari) with
// every menu right granted, so no rights check stops the screen.
class BeliBarangTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillPurchaseShop(db());
        CurrentUser().iduser = 1;
        CurrentUser().idkaryawan = 1;
        for (int menu = 1; menu <= MenuCount; ++menu)
            CurrentUser().hak[menu] = HakSemua;
    }
    void TearDown() override {
        // The user is cleared before the base tear-down so the next test starts signed out.
        ClearUser();
        ShopDbTest::TearDown();
    }

    // The expected strings compare the database's own decimal rendering, such as 22280.0000.
    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }

    // Types text into the grid's current cell (the first key opens its editor) and presses Enter.
    static void typeInCell(TfrmBeliBarang& f, const QString& text) {
        // Only the first character goes to the grid, where it opens the cell editor; the remaining
        // characters and Enter must go to that editor, which then holds focus.
        QTest::keyClicks(f.dbgTemp, text.left(1));
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(cell && f.dbgTemp->isEditing()) << text.toStdString();
        QTest::keyClicks(cell, text.mid(1));
        QTest::keyClick(cell, Qt::Key_Return);
    }
    static void backFromPicker(TfrmBeliBarang& f) {
        // After a modal picker closes, the form has to be made the active window again before
        // focus checks on its widgets mean anything.
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    }
    static QString currentField(TfrmBeliBarang& f) {
        // Cells are identified by field name, so the Enter-walk checks do not depend on column
        // order.
        return f.dbgTemp->lineColumn(f.dbgTemp->currentIndex().column()).field;
    }
    static void open(TfrmBeliBarang& f) {
        // The test then finds new-purchase defaults: employee Sari, term Tunai, the checkbox
        // ticked.
        f.PrepareDocument(QString());
        f.show();
        QApplication::setActiveWindow(&f);
        backFromPicker(f);
    }

    TMessageRecorder messages;
};

TEST_F(BeliBarangTest, PurchaseEnteredByKeyboardIsStoredAsShown) {
    TfrmBeliBarang f;
    open(f);
    EXPECT_EQ(f.windowTitle(), D("Pembelian"));
    EXPECT_EQ(f.edtKaryawan->text(), D("Sari"));
    EXPECT_EQ(f.edtTermin->text(), D("Tunai"));
    EXPECT_TRUE(f.chkKosong->isChecked());

    f.edtNoNota->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.edtNoNota, D("INV-55"));
    QTest::keyClick(f.edtNoNota, Qt::Key_Return);                 // on to the date
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // on to the employee
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // still the chosen one: on
    ASSERT_EQ(QApplication::focusWidget(), f.edtPenyimpanan);
    QTest::keyClicks(f.edtPenyimpanan, D("Belakang"));
    // Belakang matches only the second warehouse, so beli.idgudang reads 2 after saving.
    pickFirstRow<TfrmDataGudang>();
    QTest::keyClick(f.edtPenyimpanan, Qt::Key_Return);
    backFromPicker(f);
    ASSERT_EQ(QApplication::focusWidget(), f.edtSupplier);
    QTest::keyClicks(f.edtSupplier, D("Sumber"));
    pickFirstRow<TfrmDataSupplier>();
    QTest::keyClick(f.edtSupplier, Qt::Key_Return);
    backFromPicker(f);
    // Choosing the supplier fills its address and phone from the supplier row.
    EXPECT_EQ(f.edtAlamat->text(), D("Jl. Pasar 1"));
    EXPECT_EQ(f.edtTelp->text(), D("0361-1"));
    ASSERT_EQ(QApplication::focusWidget(), f.edtTermin);
    // Selecting all first makes the typed keyword replace the default Tunai instead of being
    // appended to it.
    f.edtTermin->selectAll();
    QTest::keyClicks(f.edtTermin, D("1 Bulan"));
    pickFirstRow<TfrmDataTermin>();
    QTest::keyClick(f.edtTermin, Qt::Key_Return);
    backFromPicker(f);
    // The 1 Bulan term sets the due date one month after the purchase date.
    EXPECT_EQ(f.dtpTglJatuhTempo->date(), f.dtpTglBeli->date().addMonths(1));
    ASSERT_EQ(QApplication::focusWidget(), f.dtpTglJatuhTempo);
    QTest::keyClick(f.dtpTglJatuhTempo, Qt::Key_Return);
    // The due date is the last header stop; Enter moves into the grid at the goods code.
    ASSERT_EQ(QApplication::focusWidget(), f.dbgTemp);
    ASSERT_EQ(currentField(f), D("kode"));

    // Soap: 2, then boxes from the drop-down (priced from 800 a piece), 10% off.
    typeInCell(f, D("SBN"));
    EXPECT_EQ(currentField(f), D("qty"));
    typeInCell(f, D("2"));
    EXPECT_EQ(currentField(f), D("satuan"));
    // F2 opens the unit cell's drop-down editor.
    QTest::keyClick(f.dbgTemp, Qt::Key_F2);
    auto* units = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_TRUE(units);
    EXPECT_EQ(units->count(), 3); // the base unit and both further units
    units->setCurrentIndex(units->findText(D("Box")));
    QTest::keyClick(units, Qt::Key_Return);
    EXPECT_EQ(currentField(f), D("hargabeli"));
    // Switching to boxes prices the line from the base price: 800 × 12 = 9,600 a box, while the
    // quantity stays 2, now boxes.
    EXPECT_EQ(f.dbgTemp->value(0, D("hargabeli")).toString(), D("9600"));
    QTest::keyClick(f.dbgTemp, Qt::Key_Return);
    EXPECT_EQ(currentField(f), D("diskpersen"));
    typeInCell(f, D("10"));
    EXPECT_EQ(currentField(f), D("disknilai"));
    // Tab to the selling price: 12,000 a box instead of 11,000.
    for (int i = 0; i < 5 && currentField(f) != D("hargajual"); ++i)
        QTest::keyClick(f.dbgTemp, Qt::Key_Tab);
    ASSERT_EQ(currentField(f), D("hargajual"));
    typeInCell(f, D("12000"));
    // After the selling price Enter returns to the code cell of the same row instead of opening a
    // new line.
    EXPECT_EQ(currentField(f), D("kode"));
    EXPECT_EQ(f.dbgTemp->currentIndex().row(), 0);

    // A code that is no goods is refused, not dropped silently; then tea, 5 pieces.
    QTest::keyClick(f.dbgTemp, Qt::Key_Down);
    ASSERT_EQ(f.dbgTemp->currentIndex().row(), 1);
    QTest::keyClicks(f.dbgTemp, D("X"));
    auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(cell);
    QTest::keyClicks(cell, D("YZ"));
    // A search showing XYZ adds 1, any other keyword 100, so a total of 1 means exactly one
    // search, with the typed code.
    int searched = 0;
    // The search opens inside the commit of the cell: a watcher closes it once it shows.
    QTimer closer;
    // Polling every 20 ms finds the search dialog while the Enter below is still committing the
    // cell.
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* search = qobject_cast<TfrmCariBarang*>(QApplication::activeModalWidget())) {
            searched += search->edtKeyword->text() == D("XYZ") ? 1 : 100;
            search->reject();
        }
    });
    closer.start();
    QTest::keyClick(cell, Qt::Key_Return);
    backFromPicker(f);
    EXPECT_EQ(searched, 1);
    EXPECT_EQ(messages.texts(),
              QStringList{D("Barang dengan kode XYZ tidak ada atau sudah ada di baris lain")});
    messages.clear();
    // The refused code added no line; only the soap line exists.
    EXPECT_EQ(f.dbgTemp->lineCount(), 1);
    // The refused code stays in its cell to be corrected; Escape gives it up.
    if (f.dbgTemp->isEditing())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_FALSE(f.dbgTemp->isEditing());
    f.dbgTemp->setFocus();
    typeInCell(f, D("TEH"));
    typeInCell(f, D("5"));
    // Soap: 9,600 less 10% is 8,640 a box, 2 × 8,640 = 17,280; tea 5 × 1,000 = 5,000; together
    // 22,280, which the footer shows in Indonesian number format.
    EXPECT_EQ(f.edtTotal->value(), Decimal(2 * 8640 + 5 * 1000));
    EXPECT_EQ(f.dbgTemp->footerText(f.dbgTemp->columnOf(D("subtotal"))), D("22.280,00"));

    QTest::keyClick(f.dbgTemp, Qt::Key_S, Qt::ControlModifier);

    EXPECT_EQ(messages.texts(), QStringList{D("Data telah disimpan.")});
    // BL0000001 is the first number because the fixture reset the beli counter; supplier 1,
    // warehouse 2 and term 5 come from the three pickers.
    EXPECT_EQ(scalar(D("select concat_ws(' ', nofaktur, nonota, idsupplier, idgudang, idkaryawan, idtermin,"
                       " subtotal, iduser, posting) from beli")),
              D("BL0000001 INV-55 1 2 1 5 22280.0000 1 1"));
    // The soap line keeps unit 2 (box) and its price per box; 960 is 10% of 9,600 and
    // hargajual_lama is the fixture's 11,000. Tea had no tier price and none was typed, so both
    // its selling prices are 0.
    EXPECT_EQ(scalar(D("select group_concat(concat_ws(':', kodebarang, qty, idsatuan, hargabeli, disknominal,"
                       " hargajual, hargajual_lama) order by nourut separator ' ') from belidetail")),
              D("B01:2.0000:2:9600.0000:960.0000:12000.0000:11000.0000 "
                "B02:5.0000:1:1000.0000:0.0000:0.0000:0.0000"));
    // The stock card counts pieces: 2 boxes × 12 = 24, each at 8,640 / 12 = 720.
    EXPECT_EQ(scalar(D("select group_concat(concat_ws(':', kodebarang, stok_in, harga_in) order by kodebarang"
                       " separator ' ') from kartu_stok")),
              D("B01:24.0000:720.0000 B02:5.0000:1000.0000"));
    // Soap's cost becomes the net piece price 720 and its tier-1 price the typed 12,000.
    EXPECT_EQ(scalar(D("select concat_ws(' ', b.hargapokok, bh.hargajual) from barang b join barang_harga bh"
                       " on bh.kodebarang = b.kodebarang and bh.idharga = 1 where b.kodebarang = 'B01'")),
              D("720 12000.0000"));
    // Ready for the next purchase.
    EXPECT_TRUE(f.isVisible());
    // After saving, the form is emptied and back to its defaults for the next purchase.
    EXPECT_EQ(f.dbgTemp->lineCount(), 0);
    EXPECT_EQ(f.edtSupplier->text(), QString());
    EXPECT_EQ(f.edtTermin->text(), D("Tunai"));
}

TEST_F(BeliBarangTest, GoodsButtonNeedsASupplierAndDeleteKeepsTotalsRight) {
    TfrmBeliBarang f;
    open(f);
    f.dbgTemp->setFocus();
    f.dbgTemp->setCurrentIndex(f.dbgTemp->model()->index(0, f.dbgTemp->columnOf(D("kode"))));
    // Without a supplier the goods command refuses with a message.
    RunCommand([&] { f.CariBarang(0, true); });
    EXPECT_EQ(messages.texts(), QStringList{D("Supplier harus diisi")});
    messages.clear();

    TBeliDocument* d = f.document();
    // The supplier is set on the document directly; the grid entry below then proceeds without
    // that refusal.
    d->SetSupplier(2, D("CV Dua Saudara"), {}, {});
    f.dbgTemp->setFocus();
    f.dbgTemp->setCurrentIndex(f.dbgTemp->model()->index(0, f.dbgTemp->columnOf(D("kode"))));
    typeInCell(f, D("SBN"));
    typeInCell(f, D("3"));
    // Ctrl+Enter leaves the soap line so the next code is typed into a new line.
    QTest::keyClick(f.dbgTemp, Qt::Key_Return, Qt::ControlModifier);
    typeInCell(f, D("TEH"));
    // 3 × 800 + 1,000 = 3,400.
    EXPECT_EQ(f.edtSubTotal->value(), Decimal(3 * 800 + 1000));
    f.edtPersenPajak->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.edtPersenPajak, D("10"));
    QTest::keyClick(f.edtPersenPajak, Qt::Key_Return);
    // 10% tax on 3,400 is 340, so the total is 3,740.
    EXPECT_EQ(f.edtTotal->value(), Decimal(3740));

    f.dbgTemp->setFocus();
    f.dbgTemp->setCurrentIndex(f.dbgTemp->model()->index(1, f.dbgTemp->columnOf(D("namabarang"))));
    // Deleting row 1 removes the tea line: subtotal 2,400, tax 240, total 2,640, recomputed at
    // once and with no message shown.
    QTest::keyClick(f.dbgTemp, Qt::Key_Delete);
    EXPECT_EQ(f.dbgTemp->lineCount(), 1);
    EXPECT_EQ(f.edtPajakNominal->value(), Decimal(240));
    EXPECT_EQ(f.edtTotal->value(), Decimal(2640));
    EXPECT_TRUE(messages.texts().isEmpty());
}

} // namespace
