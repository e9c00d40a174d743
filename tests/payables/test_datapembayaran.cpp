// The payment and receipt registers: the period's payments with what each settled, posting and
// un-posting, delete giving back what is owed, the entry opened for new and un-posted payments
// only, and the menu rights.
#include "DataPembayaran.h"
#include "KvComponents.h"
#include "KvDataset.h"
#include "KvMessages.h"
#include "KvReports.h"
#include "ListScreenDriver.h"
#include "PaymentDocument.h"
#include "PaymentFixture.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>
#include <ostream>

// Lets gtest print QString values as quoted text in failure messages. It sits in Qt's namespace so
// argument-dependent lookup finds it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Test literals are UTF-8 and are decoded as such.
QString D(const char* s) {
    return QString::fromUtf8(s);
}

class DataPembayaranTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillPaymentShop(db());
        // Every menu gets full rights; a test that checks refusals lowers one menu afterwards.
        CurrentUser().iduser = 1;
        for (int menu = 1; menu <= MenuCount; ++menu)
            CurrentUser().hak[menu] = HakSemua;
    }
    void TearDown() override {
        // Windows a test leaves open, such as detail forms opened from the list, are deleted so
        // they do not reach the next test.
        for (QWidget* w : OpenForms())
            if (qobject_cast<TfrmBase*>(w))
                delete w;
        ClearUser();
    }

    // One settlement row and one means row of the same amount, so the totals balance and the save
    // goes through. Passing 0 adds a row, and the returned line number addresses it. Saved
    // payments come out posted.
    static QString pay(const TPaymentSide& side, int party, const char* dokumen, int amount, QDate day) {
        TPaymentDocument doc(side, db());
        doc.New(day);
        doc.SetParty(party, D("pihak"));
        doc.SetSaldo(doc.SetDokumen(0, D(dokumen)), Decimal(amount));
        doc.SetMeansSaldo(0, Decimal(amount));
        return doc.Save();
    }
    // Shows the register, sets March 2026 as its period and applies the filter, so the list holds
    // only payments dated in that month.
    template <class T> static std::unique_ptr<T> openMarch() {
        auto frm = std::make_unique<T>();
        frm->show();
        frm->SetPeriod({QDate(2026, 3, 1), QDate(2026, 3, 31)});
        frm->btnFilter->click();
        return frm;
    }
    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }
};

TEST_F(DataPembayaranTest, PaymentsOfThePeriodWithWhatTheySettled) {
    // 31 March falls inside the period and 1 April just outside it, so only the first payment is
    // listed.
    pay(TPaymentSide::Hutang(), 1, "PB01", 200000, QDate(2026, 3, 31));
    pay(TPaymentSide::Hutang(), 1, "PB02", 50000, QDate(2026, 4, 1));
    auto frm = openMarch<TfrmDataPembayaranHutang>();
    EXPECT_EQ(frm->windowTitle(), D("Data Pembayaran Hutang"));
    EXPECT_EQ(frm->_Pembayaran->objectName(), D("_Pembayaran"));
    EXPECT_EQ(frm->_Pembayaran->text(), D("PEMBAYARAN"));
    ASSERT_EQ(frm->qryDaftar->recordCount(), 1);
    EXPECT_EQ(frm->currentKey(), D("PH0000001"));
    // The list footer shows whole amounts and the detail footer two decimals, both with dots for
    // thousands and a comma for decimals.
    EXPECT_EQ(frm->ftrDaftar->text(), D("1 data    TOTAL    Total Bayar: 200.000"));
    EXPECT_EQ(frm->ftrDtl->text(), D("1 data    TOTAL    Saldo: 200.000,00"));
    // The detail shows the settled purchase's own invoice number, nonota INV-1 of PB01.
    EXPECT_EQ(frm->qryDtl->fieldByName(D("nomorlain")).asString(), D("INV-1"));

    auto receipts = openMarch<TfrmDataPenerimaanPiutang>();
    EXPECT_EQ(receipts->windowTitle(), D("Data Penerimaan Piutang"));
    // The same action is renamed and relabelled on the receipts register.
    EXPECT_EQ(receipts->_Pembayaran->objectName(), D("_Penerimaan"));
    EXPECT_EQ(receipts->_Pembayaran->text(), D("PENERIMAAN"));
    EXPECT_EQ(receipts->qryDaftar->recordCount(), 0);
}

TEST_F(DataPembayaranTest, PostedIsLockedUnpostedIsChangedOrDeleted) {
    pay(TPaymentSide::Hutang(), 1, "PB01", 200000, QDate(2026, 3, 10));
    pay(TPaymentSide::Hutang(), 1, "PB01", 100000, QDate(2026, 3, 11));
    auto frm = openMarch<TfrmDataPembayaranHutang>();
    ASSERT_TRUE(frm->qryDaftar->locate(D("idpembayaran"), D("PH0000001")));
    // Payments are saved posted, so change and delete are off and the posting command offers
    // un-posting.
    EXPECT_FALSE(frm->_Ubah->isEnabled());
    EXPECT_FALSE(frm->_Hapus->isEnabled());
    EXPECT_EQ(frm->_Posting->text(), D("&Unposting"));
    {
        ModalWatch watch;
        // Running the change command on a posted row opens no window at all.
        RunCommand([&] { frm->EditExecute(); });
        EXPECT_TRUE(watch.seen.isEmpty());
    }

    frm->_Posting->trigger();
    ASSERT_TRUE(frm->qryDaftar->locate(D("idpembayaran"), D("PH0000001")));
    EXPECT_EQ(scalar("SELECT posting FROM pembayaran WHERE idpembayaran = 'PH0000001'"), D("0"));
    EXPECT_TRUE(frm->_Ubah->isEnabled());
    {
        ModalWatch watch;
        // Once the payment is un-posted, both the change command and the new-payment command open
        // the detail entry.
        frm->_Ubah->trigger();
        frm->_Pembayaran->trigger();
        EXPECT_EQ(watch.seen,
                  (QStringList{D("TfrmPembayaranHutangDetail"), D("TfrmPembayaranHutangDetail")}));
    }

    ASSERT_TRUE(frm->qryDaftar->locate(D("idpembayaran"), D("PH0000001")));
    {
        TMessageRecorder messages;
        messages.setNextAnswer(true);
        frm->_Hapus->trigger();
        EXPECT_EQ(messages.texts(), QStringList{D("Yakin ingin menghapus data?")});
    }
    // Of the two payments one is deleted. The other still settles 100,000 of PB01, so PB01's flag
    // stays 1.
    EXPECT_EQ(frm->qryDaftar->recordCount(), 1);
    EXPECT_EQ(
        scalar("SELECT CONCAT_WS(' ', pembayaran, (SELECT SUM(saldo) FROM pembayaran_penyelesaian)) FROM "
               "beli WHERE nofaktur = 'PB01'"),
        D("1 100000.0000"));

    // Posted elsewhere after the list was read: refused, nothing deleted.
    ASSERT_TRUE(frm->qryDaftar->locate(D("idpembayaran"), D("PH0000002")));
    frm->_Posting->trigger();
    ASSERT_TRUE(frm->qryDaftar->locate(D("idpembayaran"), D("PH0000002")));
    // Marks the row posted behind the list's back, as another workstation would.
    db()->Execute("UPDATE pembayaran SET posting = 1");
    {
        TMessageRecorder messages;
        messages.setNextAnswer(true);
        frm->_Hapus->trigger();
        EXPECT_EQ(messages.texts(), (QStringList{D("Yakin ingin menghapus data?"),
                                                 D("Data sudah diubah oleh pengguna lain.")}));
    }
    // Only the remaining payment's settlement row is left; the refused delete removed nothing.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM pembayaran_penyelesaian"), D("1"));
}

TEST_F(DataPembayaranTest, ListReportRenders) {
    pay(TPaymentSide::Hutang(), 1, "PB01", 200000, QDate(2026, 3, 10));
    pay(TPaymentSide::Hutang(), 1, "PB02", 50000, QDate(2026, 3, 12));
    auto frm = openMarch<TfrmDataPembayaranHutang>();
    TMessageRecorder messages;
    frm->_Cetak->trigger();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    // The print command must fill the report's dataset before anything is rendered.
    ASSERT_TRUE(frm->report()->Dataset && !frm->report()->Dataset->isEmpty());
    // Points the report at its template so it can be rendered here and not only previewed.
    frm->report()->FileName = QStringLiteral(REPORT_DIR "/DataPembayaranHutang.fr3");
    const auto rendered = frm->report()->Render();
    ASSERT_TRUE(rendered);
    const QString plain = rendered->plainText();
    // 250.000 is the two payments' sum, 200,000 + 50,000.
    for (const char* e : {"Data Pembayaran Hutang", "PH0000001", "PH0000002", "PT Sumber Makmur", "250.000"})
        EXPECT_TRUE(plain.contains(D(e))) << e << "\n" << plain.toStdString();
    frm->report()->ClosePreview();
}

TEST_F(DataPembayaranTest, CommandsHonourTheMenuRights) {
    pay(TPaymentSide::Piutang(), 1, "JL01", 1000, QDate(2026, 3, 10));
    // With only the status right on the receipts menu, its commands are disabled.
    CurrentUser().hak[TfrmDataPenerimaanPiutang::MenuId] = haStatus;
    auto frm = openMarch<TfrmDataPenerimaanPiutang>();
    for (QAction* a : {frm->_Pembayaran, frm->_Ubah, frm->_Hapus, frm->_Posting, frm->_Reprint})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    const QString command = D("Anda tidak diperkenankan mengakses perintah ini");
    TMessageRecorder messages;
    // Running the commands directly is still refused with the command message, and the receipt
    // stays posted.
    RunCommand([&] { frm->PostingExecute(); });
    RunCommand([&] { frm->InsertExecute(); });
    EXPECT_EQ(messages.texts(), (QStringList{command, command}));
    EXPECT_EQ(scalar("SELECT posting FROM penerimaan"), D("1"));

    // With only haTambah on the payables menu, opening the menu itself is refused.
    CurrentUser().hak[TfrmDataPembayaranHutang::MenuId] = haTambah;
    messages.clear();
    RunCommand(ShowDataPembayaranHutang);
    EXPECT_EQ(messages.texts(), QStringList{D("Anda tidak diperkenankan mengakses menu ini")});
}

} // namespace
