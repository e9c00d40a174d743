// The sales invoice screen as a user at the keyboard drives it: pickers opened from their
// edits, goods typed by code into the line grid, the Enter walk, Ctrl+S; then the stored rows.
#include "DataGudang.h"
#include "DataPelanggan.h"
#include "JualBarang.h"
#include "JualDocument.h"
#include "KvLineGrid.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "ListScreenDriver.h"
#include "SalesFixture.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <ostream>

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
    whenModalShows<TForm>([](TForm* picker) {
        ASSERT_TRUE(waitUntil([picker] { return picker->btnPilih->isEnabled(); }));
        QTest::keyClick(picker->edtKeyword, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([picker] { return QApplication::focusWidget() == picker->btnPilih; }));
        QTest::keyClick(picker->btnPilih, Qt::Key_Return);
    });
}

class JualBarangTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillSalesShop(db());
        CurrentUser().iduser = 1;
        CurrentUser().idkaryawan = 1;
        for (int menu = 1; menu <= MenuCount; ++menu)
            CurrentUser().hak[menu] = HakSemua;
    }
    void TearDown() override {
        ClearUser();
        ShopDbTest::TearDown();
    }

    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }

    // Types text into the grid's current cell (the first key opens its editor) and presses Enter.
    static void typeInCell(TfrmJualBarang& f, const QString& text) {
        QTest::keyClicks(f.dbgTemp, text.left(1));
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(cell && f.dbgTemp->isEditing()) << text.toStdString();
        QTest::keyClicks(cell, text.mid(1));
        QTest::keyClick(cell, Qt::Key_Return);
    }
    // The window manager gives the screen back its activation once a picker closes.
    static void backFromPicker(TfrmJualBarang& f) {
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    }
    static QString currentField(TfrmJualBarang& f) {
        return f.dbgTemp->lineColumn(f.dbgTemp->currentIndex().column()).field;
    }

    TMessageRecorder messages;
};

TEST_F(JualBarangTest, InvoiceEnteredByKeyboardIsStoredAsShown) {
    TfrmJualBarang f;
    f.PrepareDocument(QString());
    f.show();
    QApplication::setActiveWindow(&f);
    backFromPicker(f);
    EXPECT_EQ(f.edtKaryawan->text(), D("Sari")); // the logged-in user's employee
    EXPECT_EQ(f.edtTermin->text(), D("Tunai"));

    f.edtNoFaktur->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.edtNoFaktur, D("F-100"));
    QTest::keyClick(f.edtNoFaktur, Qt::Key_Return);               // on to the date
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // on to the employee
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // still the chosen one: on
    ASSERT_EQ(QApplication::focusWidget(), f.edtPenyimpanan);
    f.edtPenyimpanan->selectAll();
    QTest::keyClicks(f.edtPenyimpanan, D("Toko"));
    pickFirstRow<TfrmDataGudang>();
    QTest::keyClick(f.edtPenyimpanan, Qt::Key_Return);
    backFromPicker(f);
    ASSERT_EQ(QApplication::focusWidget(), f.edtPelanggan);
    QTest::keyClicks(f.edtPelanggan, D("Toko Dua"));
    pickFirstRow<TfrmDataPelanggan>();
    QTest::keyClick(f.edtPelanggan, Qt::Key_Return);
    backFromPicker(f);
    EXPECT_EQ(f.edtAlamat->text(), D("Jl. Dua"));
    ASSERT_EQ(QApplication::focusWidget(), f.edtTermin);
    QTest::keyClick(f.edtTermin, Qt::Key_Return);                 // cash stays
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // past the due date
    ASSERT_EQ(QApplication::focusWidget(), f.dbgTemp);
    ASSERT_EQ(currentField(f), D("kode"));

    // Soap by its code, 5 pieces, 10% off; Enter walks on to the next line's code.
    typeInCell(f, D("SBN"));
    EXPECT_EQ(currentField(f), D("qty"));
    typeInCell(f, D("5"));
    EXPECT_EQ(currentField(f), D("satuan"));
    QTest::keyClick(f.dbgTemp, Qt::Key_Return);
    EXPECT_EQ(currentField(f), D("diskpersen"));
    typeInCell(f, D("10"));
    QTest::keyClick(f.dbgTemp, Qt::Key_Return);
    EXPECT_EQ(f.dbgTemp->currentIndex().row(), 1);
    EXPECT_EQ(currentField(f), D("kode"));
    // Then the delivery, a service, twice.
    typeInCell(f, D("ONGKIR"));
    typeInCell(f, D("2"));
    EXPECT_EQ(f.edtTotal->value(), Decimal(5 * 855 + 2 * 4500));
    EXPECT_EQ(f.dbgTemp->footerText(f.dbgTemp->columnOf(D("subtotal"))), D("13.275,00"));

    QTest::keyClick(f.dbgTemp, Qt::Key_S, Qt::ControlModifier);

    EXPECT_EQ(messages.texts(), QStringList{D("Data telah disimpan.")});
    EXPECT_EQ(scalar(D("select concat_ws(' ', nonota, nofaktur, idpelanggan, idgudang, idkaryawan, idtermin,"
                       " subtotal, iduser, posting) from jual")),
              D("JL0000001 F-100 3 1 1 1 13275.0000 1 1"));
    EXPECT_EQ(scalar(D("select group_concat(concat_ws(':', kodebarang, qty, hargajual, disknominal)"
                       " order by nourut separator ' ') from jualdetail")),
              D("B01:5.0000:950.0000:95.0000 B03:2.0000:4500.0000:0.0000"));
    EXPECT_EQ(scalar(D("select sum(stok_out) from kartu_stok where kodetransaksi = 'JL0000001'")), D("7"));
    // Ready for the next invoice.
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.dbgTemp->lineCount(), 0);
    EXPECT_EQ(f.edtPelanggan->text(), QString());
}

TEST_F(JualBarangTest, DeleteAndDocumentDiscountsKeepTheTotalsRight) {
    TfrmJualBarang f;
    f.PrepareDocument(QString());
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    TJualDocument* d = f.document();
    f.chkKosong->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.chkKosong, Qt::Key_Space); // no printed invoice number
    d->SetGudang(1, D("Toko"));
    d->SetPelanggan(2, D("Toko Satu"), D("Jl. Satu"), 1);
    f.dbgTemp->setFocus();
    f.dbgTemp->setCurrentIndex(f.dbgTemp->model()->index(0, f.dbgTemp->columnOf(D("kode"))));
    typeInCell(f, D("SBN"));
    typeInCell(f, D("2"));
    // Ctrl+Enter: on to the code of the line below, here the blank one.
    QTest::keyClick(f.dbgTemp, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.dbgTemp->currentIndex().row(), 1);
    typeInCell(f, D("TEH"));
    EXPECT_EQ(f.edtSubTotal->value(), Decimal(2000 + 1235));

    // A document amount above the subtotal is refused and the figure stays as it was.
    f.edtDiskNilai->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.edtDiskNilai, D("4000"));
    QTest::keyClick(f.edtDiskNilai, Qt::Key_Return);
    EXPECT_EQ(messages.texts(), QStringList{D("Disk Nilai tidak boleh melebihi Subtotal")});
    EXPECT_EQ(d->disknilai(), Decimal());
    EXPECT_EQ(f.edtTotal->value(), Decimal(3235));
    messages.clear();
    f.edtDiskPersen->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.edtDiskPersen, D("10"));
    QTest::keyClick(f.edtDiskPersen, Qt::Key_Return);
    EXPECT_EQ(f.edtTotal->value(), Decimal::fromString(u"2911.5"));

    // Delete on the tea: the percent follows the smaller subtotal.
    f.dbgTemp->setFocus();
    f.dbgTemp->setCurrentIndex(f.dbgTemp->model()->index(1, f.dbgTemp->columnOf(D("namabarang"))));
    QTest::keyClick(f.dbgTemp, Qt::Key_Delete);
    EXPECT_EQ(f.dbgTemp->lineCount(), 1);
    EXPECT_EQ(f.edtDiskNominal->value(), Decimal(200));
    EXPECT_EQ(f.edtTotal->value(), Decimal(1800));
    EXPECT_TRUE(messages.texts().isEmpty());
}

} // namespace
