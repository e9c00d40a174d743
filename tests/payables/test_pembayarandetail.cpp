// The payment entry as a user at the keyboard drives it: the supplier picked from its edit, the
// open purchases picked from the settlement grid (with total, paid and left), amounts typed into
// both grids, Ctrl+S; then the stored rows. And the messages of what it refuses.
#include "DataSupplier.h"
#include "KvComponents.h"
#include "KvLineGrid.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "ListScreenDriver.h"
#include "PaymentDocument.h"
#include "PaymentFixture.h"
#include "PembayaranDetail.h"
#include "PilihTagihan.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>
#include <ostream>

// Drives the payment detail screens with simulated keys against a filled test shop, then checks
// the saved rows with SQL and the texts of the messages shown. Each test opens the form before
// choosing a supplier, and chooses the supplier before picking a purchase. The helpers arm a
// picker's handler, press the key that opens it, and then make the form active again. SetUp gives
// user 1 every right, so no screen is refused for lack of rights. TMessageRecorder collects the
// message texts, and each test clears it before the step it checks.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Every expected text goes through this, so each literal is read as UTF-8.
QString D(const char* s) {
    return QString::fromUtf8(s);
}

// Picks the first row the picker lists for its keyword, by keyboard.
template <class TForm> void pickFirstRow(QString* listed = nullptr) {
    // The picker is modal, so this handler has to be armed before the key that opens it is
    // pressed; the callers press that key right after this call.
    whenModalShows<TForm>([listed](TForm* picker) {
        // The pick button only becomes enabled once rows are listed, so the footer is read after
        // the list has loaded.
        ASSERT_TRUE(waitUntil([picker] { return picker->btnPilih->isEnabled(); }));
        if (listed)
            *listed = picker->ftrDaftar->text();
        QTest::keyClick(picker->edtKeyword, Qt::Key_Return);
        // Enter in the keyword edit moves focus to the pick button; pressing Return before focus
        // arrives would land on the edit instead.
        ASSERT_TRUE(waitUntil([picker] { return QApplication::focusWidget() == picker->btnPilih; }));
        QTest::keyClick(picker->btnPilih, Qt::Key_Return);
    });
}

class PembayaranDetailTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillPaymentShop(db());
        // Rights are set for every menu from 1 to MenuCount inclusive, so no screen refuses the
        // test user.
        CurrentUser().iduser = 1;
        for (int menu = 1; menu <= MenuCount; ++menu)
            CurrentUser().hak[menu] = HakSemua;
    }
    // Clears the user so its rights do not carry over into the next test.
    void TearDown() override { ClearUser(); }

    // Each check fetches one value as text, so a query concatenates its columns into one string.
    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }

    static void backTo(QWidget& f) {
        // After a modal picker closes, the form is made active again and the test waits, so later
        // keys and focus checks apply to it.
        QApplication::setActiveWindow(&f);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    }
    static void open(TfrmPembayaranDetail& f) {
        // An empty number starts a new document; the third test passes a saved number to load it.
        f.PrepareDocument(QString());
        f.show();
        backTo(f);
    }
    static void goTo(TKvLineGrid* grid, int row, const char* field) {
        grid->setFocus();
        // Columns are found by field name, so the tests do not depend on column order.
        grid->setCurrentIndex(grid->model()->index(row, grid->columnOf(D(field))));
    }
    // Types text into the grid's current cell (the first key opens its editor) and presses Enter.
    static void typeInCell(TKvLineGrid* grid, const QString& text) {
        QTest::keyClicks(grid, text.left(1));
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // Fails, naming the text, if the first key did not open a line-edit editor.
        ASSERT_TRUE(cell && grid->isEditing()) << text.toStdString();
        QTest::keyClicks(cell, text.mid(1));
        QTest::keyClick(cell, Qt::Key_Return);
    }
    // The supplier picked by typing part of his name into his edit and Enter.
    static void chooseSupplier(TfrmPembayaranDetail& f, const char* keyword) {
        f.edtNama->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(f.edtNama, D(keyword));
        pickFirstRow<TfrmDataSupplier>();
        // Return opens the supplier picker that pickFirstRow armed just before.
        QTest::keyClick(f.edtNama, Qt::Key_Return);
        backTo(f);
    }
    // The first open purchase picked from the blank row of the settlement grid with Enter.
    static QString pickPurchase(TfrmPembayaranDetail& f) {
        // Row lineCount is the blank row after the last line, for example row 0 in an empty grid.
        goTo(f.dbgPenyelesaian, f.dbgPenyelesaian->lineCount(), "nofaktur");
        QString listed;
        pickFirstRow<TfrmPilihTagihan>(&listed);
        QTest::keyClick(f.dbgPenyelesaian, Qt::Key_Return);
        backTo(f);
        return listed;
    }

    TMessageRecorder messages;
};

TEST_F(PembayaranDetailTest, PaymentEnteredByKeyboardIsStored) {
    TfrmPembayaranHutangDetail f;
    open(f);
    EXPECT_EQ(f.windowTitle(), D("Detail Pembayaran Hutang"));
    EXPECT_EQ(f.edtNama->objectName(), D("edtNamaSupplier"));
    EXPECT_EQ(f.dbgPenyelesaian->objectName(), D("dbgPembayaranPenyelesaian"));
    EXPECT_EQ(f.dbgTerbayar->objectName(), D("dbgPembayaranTerbayar"));
    EXPECT_FALSE(f.chkCetakNota->isChecked());
    // A fixed date, so the stored tanggal can be compared as 2026-03-10.
    f.dtpTglPembayaran->setDate(QDate(2026, 3, 10));

    chooseSupplier(f, "Sumber");
    EXPECT_EQ(f.edtNama->text(), D("PT Sumber Makmur"));
    EXPECT_EQ(QApplication::focusWidget(), f.edtNoReferensi);

    // The open purchases of the supplier, with what each comes to, was paid and is left.
    EXPECT_EQ(pickPurchase(f), D("2 data    Total: 800.000,00    Sudah Dibayar: 0,00    Sisa: 800.000,00"));
    ASSERT_EQ(f.dbgPenyelesaian->lineCount(), 1);
    EXPECT_EQ(f.dbgPenyelesaian->value(0, D("nofaktur")).toString(), D("PB01"));
    // After the pick, the cursor waits in the amount cell, so the amount is typed right away.
    EXPECT_EQ(f.dbgPenyelesaian->lineColumn(f.dbgPenyelesaian->currentIndex().column()).field, D("saldo"));
    typeInCell(f.dbgPenyelesaian, D("200000"));
    // A purchase's own number typed into the blank row.
    goTo(f.dbgPenyelesaian, 1, "nofaktur");
    typeInCell(f.dbgPenyelesaian, D("PB02"));
    ASSERT_EQ(f.dbgPenyelesaian->lineCount(), 2);
    EXPECT_EQ(f.dbgPenyelesaian->value(1, D("nofaktur")).toString(), D("PB02"));
    // Only 200,000 was typed, for PB01. PB02 got 300,000 without any typing, so the footer shows
    // 200,000 + 300,000.
    EXPECT_EQ(f.dbgPenyelesaian->footerText(f.dbgPenyelesaian->columnOf(D("saldo"))), D("500.000,00"));

    goTo(f.dbgTerbayar, 0, "saldo");
    typeInCell(f.dbgTerbayar, D("350000"));
    goTo(f.dbgTerbayar, 1, "saldo");
    // The two means of payment split the 500,000 settled: 350,000 + 150,000. Totals that differ
    // are refused, as the next test shows.
    typeInCell(f.dbgTerbayar, D("150000"));
    // Only the first means gets a method here, so the second is saved as Cash.
    f.document()->SetMetode(f.dbgTerbayar->value(0, D("nourut")).toInt(), D("Transfer"));
    EXPECT_EQ(f.edtTotalHutang->text(), D("500.000,00"));
    EXPECT_EQ(f.edtTotalTransfer->text(), D("500.000,00"));

    // The first saved payment gets number PH0000001 and is stored as posted.
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.texts(), QStringList{D("Data telah disimpan.")});
    EXPECT_EQ(scalar("SELECT CONCAT_WS(' ', idpembayaran, tanggal, idsupplier, posting) FROM pembayaran"),
              D("PH0000001 2026-03-10 1 1"));
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CONCAT(nofaktur, ':', saldo) ORDER BY nourut) FROM "
                     "pembayaran_penyelesaian"),
              D("PB01:200000.0000,PB02:300000.0000"));
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(CONCAT(metodebayar, ':', saldo) ORDER BY nourut) FROM "
                     "pembayaran_terbayar"),
              D("Transfer:350000.0000,Cash:150000.0000"));
    // The screen stays open and empty for the next payment.
    EXPECT_TRUE(f.isVisible());
    // After saving, the form stays open and is emptied for the next entry.
    EXPECT_TRUE(f.edtNama->text().isEmpty());
    EXPECT_EQ(f.dbgPenyelesaian->lineCount(), 0);
}

TEST_F(PembayaranDetailTest, RefusalsAreToldAndNothingIsStored) {
    TfrmPembayaranHutangDetail f;
    open(f);
    // No supplier: the pick asks for one first.
    goTo(f.dbgPenyelesaian, 0, "nofaktur");
    QTest::keyClick(f.dbgPenyelesaian, Qt::Key_Return);
    EXPECT_EQ(messages.last(), D("Supplier harus diisi"));

    chooseSupplier(f, "Sumber");
    pickPurchase(f);
    messages.clear();
    typeInCell(f.dbgPenyelesaian, D("600000"));
    EXPECT_EQ(messages.texts(), QStringList{D("Jumlah bayar anda melebihi jumlah sisa hutang anda")});
    // The refused 600,000 is not kept: the document settles 500,000.
    EXPECT_EQ(f.document()->TotalSettled(), Decimal(500000));

    // A bank for cash, or before the amount.
    goTo(f.dbgTerbayar, 0, "namabank");
    messages.clear();
    // CariBank on row 0 is called directly, and is refused because the row has no amount yet.
    RunCommand([&] { f.CariBank(0); });
    EXPECT_EQ(messages.last(), D("Silakan isi jumlah saldo terlebih dahulu"));
    goTo(f.dbgTerbayar, 0, "saldo");
    typeInCell(f.dbgTerbayar, D("400000"));
    RunCommand([&] { f.CariBank(0); });
    // With an amount entered, the row's method is still the one it got by default, and that method
    // refuses a bank.
    EXPECT_EQ(messages.last(), D("Metode bayar ini tidak memerlukan bank"));

    messages.clear();
    // 400,000 paid against 500,000 settled is refused, and no payment row is written.
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.texts(),
              QStringList{D("Maaf, total hutang yang akan dibayarkan dan Nominal pembayaran "
                            "tidak sama, Silakan Isi data kembali dengan benar")});
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pembayaran"), D("0"));

    // An empty payment.
    f.dbgPenyelesaian->setFocus();
    // Both lines are removed through the document, which empties both grids for the empty-save
    // check.
    f.document()->RemoveSettlement(f.dbgPenyelesaian->value(0, D("nourut")).toInt());
    f.document()->RemoveMeans(f.dbgTerbayar->value(0, D("nourut")).toInt());
    messages.clear();
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.last(), D("Detail pembayaran harus diisi"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pembayaran"), D("0"));
}

TEST_F(PembayaranDetailTest, StoredReceiptLoadsWithItsDateAndLimits) {
    QString number;
    {
        // The receipt is built directly on the Piutang side. The block ends this document before
        // the form loads the same number.
        TPaymentDocument doc(TPaymentSide::Piutang(), db());
        doc.New(QDate(2026, 3, 12));
        doc.SetParty(1, D("Bu Ani"));
        doc.SetSaldo(doc.SetDokumen(0, D("JL01")), Decimal(150000));
        doc.SetMeansSaldo(0, Decimal(150000));
        number = doc.Save();
    }
    // With posting set to 0, the check after the save shows that saving sets it back to 1.
    db()->Execute("UPDATE penerimaan SET posting = 0");
    TfrmPenerimaanPiutangDetail f;
    f.PrepareDocument(number);
    f.show();
    backTo(f);
    EXPECT_EQ(f.windowTitle(), D("Detail Penerimaan Piutang"));
    EXPECT_EQ(f.edtNama->objectName(), D("edtNamaPelanggan"));
    EXPECT_EQ(f.edtNama->text(), D("Bu Ani"));
    EXPECT_EQ(f.dtpTglPembayaran->date(), QDate(2026, 3, 12));
    // Up to what is owed plus its own amount.
    EXPECT_EQ(f.dbgPenyelesaian->value(0, D("MaksimalBayar")).value<Decimal>(), Decimal(200000));
    goTo(f.dbgPenyelesaian, 0, "saldo");
    typeInCell(f.dbgPenyelesaian, D("200000"));
    goTo(f.dbgTerbayar, 0, "saldo");
    typeInCell(f.dbgTerbayar, D("200000"));
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.texts(), QStringList{D("Data telah disimpan.")});
    EXPECT_EQ(scalar("SELECT CONCAT_WS(' ', tanggal, posting) FROM penerimaan"), D("2026-03-12 1"));
    EXPECT_EQ(scalar("SELECT saldo FROM penerimaan_penyelesaian"), D("200000"));

    // Gone meanwhile: told, and nothing opens.
    db()->Execute("DELETE FROM penerimaan_terbayar");
    db()->Execute("DELETE FROM penerimaan_penyelesaian");
    db()->Execute("DELETE FROM penerimaan");
    messages.clear();
    ModalWatch watch;
    OpenPenerimaanPiutang(number);
    // ModalWatch saw no modal, so no form was opened for the missing number.
    EXPECT_TRUE(watch.seen.isEmpty());
    EXPECT_EQ(messages.last(), D("Data tidak ditemukan"));
}

} // namespace
