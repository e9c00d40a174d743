/*
 * Drives the sales register screen TfrmDataJual and its report SQL builders over a March 2024 shop
 * with three invoices in the month and two just outside it. SetUp fills the sales shop, loads
 * RegisterFixture, posts JL01 to the stock card through the stored procedure, and grants the user
 * rights on the register and return menus, which one test narrows. Tests act through the form's
 * actions and buttons and read its datasets and footers. A second workstation connection changes
 * rows after the list was read to check that stale rows change nothing. TearDown deletes every
 * open form before clearing the user.
 */
#include "DataJual.h"
#include "JualRegisterSQL.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvPeriodPanel.h"
#include "KvReportExport.h"
#include "KvReports.h"
#include "KvRollOut.h"
#include "ListScreenDriver.h"
#include "SalesFixture.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// March 2024 of the small sales shop. Soap (B01) costs 800 a piece and is sold per piece and
// per box of 12; tea (B02) costs 1,000. The amounts are worked out beside the rows.
const char* const RegisterFixture = R"SQL(
INSERT INTO merk (idmerk, merk) VALUES (1, 'Lux'), (2, 'Sariwangi');
INSERT INTO tipe (idtipe, tipe) VALUES (1, 'Sabun'), (2, 'Minuman');
UPDATE barang SET hargapokok = 800, idmerk = 1, idtipe = 1 WHERE kodebarang = 'B01';
UPDATE barang SET hargapokok = 1000, idmerk = 2, idtipe = 2 WHERE kodebarang = 'B02';
-- JL01, posted, on credit: 2 boxes at 11,000 less a cascaded 10 % (1,100 a box) = 19,800, and
-- 10 tea at 1,234.5 less 34.5 = 12,000: 31,800; header 1,800 off: total 30,000.
INSERT INTO jual (nonota, nofaktur, tanggal, idkaryawan, idpelanggan, idgudang, idtermin, subtotal, disknilai,
 posting) VALUES ('JL01', 'F-01', '2024-03-05 10:00:00', 1, 2, 1, 2, 31800, 1800, 0);
INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual, diskabc,
 diskabcnominal, disknilai) VALUES
 ('JL01', 1, 'B01', 'Sabun Mandi', 2, 2, 11000, '10', 1100, 0),
 ('JL01', 2, 'B02', 'Teh Melati', 10, 1, 1234.5, '0', 0, 34.5);
-- JL02, the last minute of March, soap on two lines: 5 + 1 pieces at 1,000.
INSERT INTO jual (nonota, tanggal, idkaryawan, idpelanggan, idgudang, idtermin, subtotal)
 VALUES ('JL02', '2024-03-31 23:59:00', 1, 3, 2, 1, 6000);
INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual) VALUES
 ('JL02', 1, 'B01', 'Sabun Mandi', 5, 1, 1000), ('JL02', 2, 'B01', 'Sabun Mandi', 1, 1, 1000);
-- JL03, the service alone, in the middle of March.
INSERT INTO jual (nonota, tanggal, idkaryawan, idpelanggan, idgudang, idtermin, subtotal)
 VALUES ('JL03', '2024-03-20 08:00:00', 1, 2, 1, 1, 5000);
INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual) VALUES
 ('JL03', 1, 'B03', 'Ongkos Kirim', 1, 1, 5000);
-- Just outside March on either side.
INSERT INTO jual (nonota, tanggal, idkaryawan, idpelanggan, idgudang, idtermin, subtotal)
 VALUES ('JL04', '2024-04-01 00:00:00', 1, 2, 1, 1, 3000), ('JL05', '2024-02-29 23:59:59', 1, 2, 1, 1, 1000);
INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual) VALUES
 ('JL04', 1, 'B02', 'Teh Melati', 3, 1, 1000), ('JL05', 1, 'B02', 'Teh Melati', 1, 1, 1000);
)SQL";

// Every test starts from the same March data with JL01 posted and JL02 to JL05 unposted.
class DataJualTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillSalesShop(db());
        // Receipts, brands and types are emptied first so the fixture's merk and tipe ids 1 and 2
        // do not clash with rows already there.
        db()->RunScript(QStringLiteral("DELETE FROM penerimaan; DELETE FROM merk; DELETE FROM tipe;"));
        db()->RunScript(QString::fromLatin1(RegisterFixture));
        // JL01 goes on the stock card as a register posts it.
        db()->Execute(QStringLiteral("UPDATE jual SET posting = 1 WHERE nonota = 'JL01'"));
        db()->Execute(QStringLiteral("CALL sp_kartu_stok_jual('JL01')"));
        ClearUser();
        CurrentUser().iduser = 1;
        // Full rights on the register; on the return menu only view and change.
        CurrentUser().hak[TfrmDataJual::MenuId] = haStatus | haTambah | haUbah | haHapus | haCetak;
        CurrentUser().hak[TfrmDataJual::ReturMenuId] = haStatus | haUbah;
    }
    void TearDown() override {
        // Forms opened by actions, such as entry windows or previews, are removed so none outlives
        // the test's data.
        for (QWidget* w : OpenForms())
            if (qobject_cast<TfrmBase*>(w))
                delete w;
        ClearUser();
        ShopDbTest::TearDown();
    }

    // The register on March 2024, shown.
    std::unique_ptr<TfrmDataJual> openMarch() {
        auto frm = std::make_unique<TfrmDataJual>();
        frm->show();
        // SetPeriod alone loads nothing; the Filter click reads the list for March 1 to 31.
        frm->SetPeriod({QDate(2024, 3, 1), QDate(2024, 3, 31)});
        frm->btnFilter->click();
        return frm;
    }

    // Reads the text each row shows for field, so values compare as the grid displays them.
    static QStringList column(TKvDataset* ds, const QString& field) {
        QStringList values;
        const int i = ds->fieldIndex(field);
        for (int row = 0; row < ds->recordCount(); ++row)
            values << ds->displayText(row, i);
        return values;
    }
    static void select(TfrmDataJual& frm, const QString& nonota) {
        ASSERT_TRUE(frm.qryDaftar->locate(QStringLiteral("nonota"), nonota)) << nonota.toStdString();
    }
    static int count(const QString& sql) { return db()->OpenScalar(sql, ftInteger).toInt(); }
    static std::unique_ptr<TKvDataset> open(const QString& sql) {
        auto ds = std::make_unique<TKvDataset>(db());
        ds->setReadOnly(true);
        ds->setSQL(sql);
        ds->open();
        return ds;
    }
    static QString text(TKvDataset* ds, int row, const char* field) {
        return ds->value(row, ds->fieldIndex(QString::fromLatin1(field))).toString();
    }
    // Parses the text into a Decimal so amounts like 1,234.5 compare exactly.
    static Decimal amount(TKvDataset* ds, int row, const char* field) {
        return Decimal::fromString(text(ds, row, field));
    }
};

TEST_F(DataJualTest, MonthListsItsInvoicesWithTheLastMinuteAndTotals) {
    auto frm = openMarch();
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Data Penjualan"));
    // Newest first; 1 April 00:00 and 29 February are out, 31 March 23:59 is in.
    EXPECT_EQ(column(frm->qryDaftar, QStringLiteral("nonota")), (QStringList{"JL02", "JL03", "JL01"}));
    // Newest first puts JL01 in row 2: subtotal 31,800 less 1,800 header discount is the 30,000
    // total.
    EXPECT_EQ(amount(frm->qryDaftar, 2, "total"), Decimal(30000));
    EXPECT_EQ(amount(frm->qryDaftar, 2, "disktotal"), Decimal(1800));
    EXPECT_EQ(amount(frm->qryDaftar, 2, "subtotal1"), Decimal(31800));
    EXPECT_TRUE(frm->ftrDaftar->text().startsWith(QStringLiteral("3 data")));
    // The footer total 30,000 + 6,000 + 5,000 = 41,000 uses the dot as thousands separator.
    EXPECT_TRUE(frm->ftrDaftar->text().contains(QStringLiteral("Total: 41.000")))
        << frm->ftrDaftar->text().toStdString();

    // One day: only the last minute's sale.
    frm->SetPeriod({QDate(2024, 3, 31), QDate(2024, 3, 31)});
    frm->btnFilter->click();
    EXPECT_EQ(column(frm->qryDaftar, QStringLiteral("nonota")), QStringList{"JL02"});
}

TEST_F(DataJualTest, LinesShowTheirSubtotalAfterEveryDiscount) {
    auto frm = openMarch();
    select(*frm, QStringLiteral("JL01"));
    // The box line's cascaded discount is in its subtotal: 2 x (11,000 - 1,100).
    EXPECT_EQ(column(frm->qryDtl, QStringLiteral("kode")), (QStringList{"SBN", "TEH"}));
    EXPECT_EQ(amount(frm->qryDtl, 0, "subtotal"), Decimal(19800));
    EXPECT_EQ(amount(frm->qryDtl, 1, "subtotal"), Decimal(12000));
    EXPECT_EQ(column(frm->qryDtl, QStringLiteral("satuan")), (QStringList{"Box", "Pcs"}));
    EXPECT_TRUE(frm->ftrDtl->text().contains(QStringLiteral("Subtotal: 31.800,00")))
        << frm->ftrDtl->text().toStdString();
    EXPECT_EQ(frm->dsDtl->headerData(frm->qryDtl->fieldIndex(QStringLiteral("subtotal")), Qt::Horizontal)
                  .toString(),
              QStringLiteral("Subtotal"));
}

TEST_F(DataJualTest, CategoryFilterListsEachMatchingInvoiceOnceAndStaysWhileTicked) {
    // box is a pointer to the form's checkbox member, so one loop covers each category.
    struct Case {
        const char* name;
        QCheckBox* TfrmDataJual::*box;
        QVariant id;
        QStringList expected;
    };
    // Brand 2 is tea, only on JL01; type 1 is soap; warehouse 2 holds only JL02; customer 2 bought
    // JL01 and JL03 in March.
    const QList<Case> cases = {
        {"Per Barang: soap twice on JL02", &TfrmDataJual::chkBarang, QStringLiteral("B01"), {"JL02", "JL01"}},
        {"Per Barang: the service", &TfrmDataJual::chkBarang, QStringLiteral("B03"), {"JL03"}},
        {"Per Merk", &TfrmDataJual::chkMerk, 2, {"JL01"}},
        {"Per Tipe", &TfrmDataJual::chkTipe, 1, {"JL02", "JL01"}},
        {"Per Gudang", &TfrmDataJual::chkGudang, 2, {"JL02"}},
        {"Per Pelanggan", &TfrmDataJual::chkPelanggan, 2, {"JL03", "JL01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frm = openMarch();
        QCheckBox* box = (*frm).*(c.box);
        frm->SetCategory(box, c.id, QStringLiteral("nama"));
        EXPECT_EQ(column(frm->qryDaftar, QStringLiteral("nonota")), c.expected);
        // The period's Filter keeps the ticked category, newest first.
        frm->btnFilter->click();
        EXPECT_EQ(column(frm->qryDaftar, QStringLiteral("nonota")), c.expected);
        // Unticking the box filters again at once and brings back all three invoices.
        box->setChecked(false);
        EXPECT_EQ(column(frm->qryDaftar, QStringLiteral("nonota")), (QStringList{"JL02", "JL03", "JL01"}));
    }

    // Two categories together; a ticked box without a name filters nothing.
    auto frm = openMarch();
    frm->SetCategory(frm->chkBarang, QStringLiteral("B01"), QStringLiteral("Sabun Mandi"));
    frm->SetCategory(frm->chkPelanggan, 3, QStringLiteral("Toko Dua"));
    EXPECT_EQ(column(frm->qryDaftar, QStringLiteral("nonota")), QStringList{"JL02"});
    // A ticked brand with no name chosen enables its pick button and leaves the list as it was.
    frm->chkMerk->setChecked(true);
    EXPECT_TRUE(frm->btnMerk->isEnabled());
    frm->btnFilterKategori->click();
    EXPECT_EQ(column(frm->qryDaftar, QStringLiteral("nonota")), QStringList{"JL02"});
}

TEST_F(DataJualTest, PostedInvoicesAreLockedAndUnpostingNeedsNoReturnOrReceipt) {
    auto frm = openMarch();
    select(*frm, QStringLiteral("JL02"));
    EXPECT_TRUE(frm->_Edit->isEnabled());
    EXPECT_TRUE(frm->_Delete->isEnabled());
    // Return is offered only for posted invoices.
    EXPECT_FALSE(frm->_Retur->isEnabled());
    EXPECT_EQ(frm->_Posting->text(), QStringLiteral("&Posting"));

    // Posting writes the card rows; posted, it can no longer be changed or deleted.
    frm->btnOptPosting->click();
    // JL02's two soap lines give two kind-1 card rows.
    EXPECT_EQ(count(QStringLiteral("SELECT posting FROM jual WHERE nonota = 'JL02'")), 1);
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT COUNT(*) FROM kartu_stok WHERE kodetransaksi = 'JL02' AND jenistransaksi = 1")),
              2);
    select(*frm, QStringLiteral("JL02"));
    EXPECT_FALSE(frm->_Edit->isEnabled());
    EXPECT_FALSE(frm->_Delete->isEnabled());
    EXPECT_FALSE(frm->_Hapus->isEnabled());
    EXPECT_TRUE(frm->_Retur->isEnabled());
    EXPECT_EQ(frm->_Posting->text(), QStringLiteral("&Unposting"));
    {
        TMessageRecorder messages;
        // The return action only tells that the return menu is not available.
        frm->_Retur->trigger();
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("Menu Retur Jual belum tersedia di versi ini.")});
    }

    // Unposting takes off exactly its own sale rows.
    db()->Execute(QStringLiteral(
        "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, "
        "stok_in, stok_out, jenistransaksi) VALUES ('B01', 2, 90, 'JL02', '2024-04-02', 1, 0, 4)"));
    // Unposting removes JL02's two kind-1 rows; the kind-4 row with the same code stays, so one
    // row is left.
    frm->btnOptPosting->click();
    EXPECT_EQ(count(QStringLiteral("SELECT posting FROM jual WHERE nonota = 'JL02'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kartu_stok WHERE kodetransaksi = 'JL02'")), 1);

    // A return or a receipt keeps a posted invoice posted.
    db()->Execute(QStringLiteral("UPDATE jual SET retur = 1 WHERE nonota = 'JL01'"));
    // The flags are read again by Filter before the posting action is judged.
    frm->btnFilter->click();
    select(*frm, QStringLiteral("JL01"));
    // With a return recorded on JL01, both the action and its button are disabled.
    EXPECT_FALSE(frm->_Posting->isEnabled());
    EXPECT_FALSE(frm->btnOptPosting->isEnabled());
}

TEST_F(DataJualTest, StaleRowsChangeNothing) {
    auto frm = openMarch();
    const auto other = otherWorkstation();
    const QString changed = QStringLiteral("Data sudah diubah oleh pengguna lain.");

    // A receipt is recorded on another workstation after the list was read: no unposting.
    select(*frm, QStringLiteral("JL01"));
    ASSERT_TRUE(frm->_Posting->isEnabled());
    // The receipt flag is set on another connection after the list was read, so the form still
    // offers unposting.
    other->Execute(QStringLiteral("UPDATE jual SET penerimaan = 1 WHERE nonota = 'JL01'"));
    {
        TMessageRecorder messages;
        frm->btnOptPosting->click();
        EXPECT_EQ(messages.texts(), QStringList{changed});
    }
    EXPECT_EQ(count(QStringLiteral("SELECT posting FROM jual WHERE nonota = 'JL01'")), 1);
    // JL01 keeps both card rows, the box line and the tea line.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kartu_stok WHERE kodetransaksi = 'JL01'")), 2);

    // Nor while an exchange names the sale, whose flags it does not set.
    other->Execute(QStringLiteral("UPDATE jual SET penerimaan = 0 WHERE nonota = 'JL01'"));
    // The exchange references JL01 without setting its return or receipt flag; the unposting is
    // still refused as changed.
    other->Execute(QStringLiteral(
        "INSERT INTO penukaran_pelanggan (nopenukaranpelanggan, nopenjualan) VALUES ('PBB01', 'JL01')"));
    frm->btnFilter->click();
    select(*frm, QStringLiteral("JL01"));
    ASSERT_TRUE(frm->_Posting->isEnabled());
    {
        TMessageRecorder messages;
        frm->btnOptPosting->click();
        EXPECT_EQ(messages.texts(), QStringList{changed});
    }
    EXPECT_EQ(count(QStringLiteral("SELECT posting FROM jual WHERE nonota = 'JL01'")), 1);
    other->Execute(QStringLiteral("DELETE FROM penukaran_pelanggan"));

    // Posted elsewhere: Hapus from the stale row deletes nothing.
    select(*frm, QStringLiteral("JL03"));
    ASSERT_TRUE(frm->_Delete->isEnabled());
    // Posted elsewhere while the list still shows it unposted; the delete asks first and is then
    // refused.
    other->Execute(QStringLiteral("UPDATE jual SET posting = 1 WHERE nonota = 'JL03'"));
    {
        TMessageRecorder messages;
        messages.setNextAnswer(true);
        frm->btnOptHapus->click();
        EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Yakin ingin menghapus data?"), changed}));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM jualdetail WHERE nonota = 'JL03'")), 1);

    // Posted elsewhere and the list still says unposted: Posting does not post twice.
    select(*frm, QStringLiteral("JL02"));
    // The posting flag alone changed, so a second posting would add rows; none are written.
    other->Execute(QStringLiteral("UPDATE jual SET posting = 1 WHERE nonota = 'JL02'"));
    {
        TMessageRecorder messages;
        frm->btnOptPosting->click();
        EXPECT_EQ(messages.texts(), QStringList{changed});
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kartu_stok WHERE kodetransaksi = 'JL02'")), 0);
}

TEST_F(DataJualTest, HapusDeletesAnUnpostedInvoiceUnlessSomethingRefersToIt) {
    auto frm = openMarch();
    // A receipt names JL03: refused, nothing removed.
    db()->RunScript(QStringLiteral(
        "INSERT INTO penerimaan (idpenerimaan, tanggal, idpelanggan) VALUES ('PP01', '2024-03-25', 2);"
        "INSERT INTO penerimaan_penyelesaian (idpenerimaan, nourut, nonota, saldo, bayar) "
        "VALUES ('PP01', 1, 'JL03', 1000, 1000);"));
    select(*frm, QStringLiteral("JL03"));
    {
        TMessageRecorder messages;
        messages.setNextAnswer(true);
        frm->_Hapus->trigger();
        EXPECT_EQ(messages.texts(),
                  (QStringList{QStringLiteral("Yakin ingin menghapus data?"),
                               QStringLiteral("Data sudah digunakan, jadi tidak bisa dihapus")}));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM jualdetail WHERE nonota = 'JL03'")), 1);
    // The refused delete leaves no transaction open on the connection.
    EXPECT_FALSE(db()->InTransaction());

    // Cancelled: nothing; confirmed: the lines and the header go.
    select(*frm, QStringLiteral("JL02"));
    {
        TMessageRecorder messages;
        // Answering no to the confirmation deletes nothing.
        messages.setNextAnswer(false);
        frm->btnOptHapus->click();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM jual WHERE nonota = 'JL02'")), 1);
    {
        TMessageRecorder messages;
        messages.setNextAnswer(true);
        frm->btnOptHapus->click();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Yakin ingin menghapus data?")});
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM jual WHERE nonota = 'JL02'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM jualdetail WHERE nonota = 'JL02'")), 0);
    // After deleting, the list is read again without JL02.
    EXPECT_EQ(column(frm->qryDaftar, QStringLiteral("nonota")), (QStringList{"JL03", "JL01"}));
}

TEST_F(DataJualTest, PenjualanAndUbahOpenTheInvoiceEntry) {
    auto frm = openMarch();
    {
        // ModalWatch records the class names of modal windows shown while it lives.
        ModalWatch watch;
        frm->_Jual->trigger();
        EXPECT_EQ(watch.seen, QStringList{QStringLiteral("TfrmJualBarang")});
    }
    select(*frm, QStringLiteral("JL02"));
    {
        ModalWatch watch;
        frm->_Ubah->trigger();
        EXPECT_EQ(watch.seen, QStringList{QStringLiteral("TfrmJualBarang")});
    }
    // A posted invoice is un-posted before it is changed.
    select(*frm, QStringLiteral("JL01"));
    {
        ModalWatch watch;
        // For posted JL01 the edit command opens no entry window.
        RunCommand([&] { frm->EditExecute(); });
        EXPECT_TRUE(watch.seen.isEmpty());
    }
}

TEST_F(DataJualTest, CommandsHonourTheMenuRights) {
    // Only the view right on the register and none on returns, so every command action is
    // disabled.
    CurrentUser().hak[TfrmDataJual::MenuId] = haStatus;
    CurrentUser().hak[TfrmDataJual::ReturMenuId] = 0;
    auto frm = openMarch();
    select(*frm, QStringLiteral("JL01"));
    for (QAction* a : {frm->_Jual, frm->_Ubah, frm->_Hapus, frm->_Posting, frm->_Retur, frm->_Reprint,
                       frm->_CetakDetail, frm->_CetakRating})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

    const QString command = QStringLiteral("Anda tidak diperkenankan mengakses perintah ini");
    TMessageRecorder messages;
    // Calling the commands directly still checks the rights: each of the four gives the command
    // refusal, and the list report a fifth.
    RunCommand([&] { frm->PostingExecute(); });
    RunCommand([&] { frm->ReturExecute(); });
    RunCommand([&] { frm->CetakRatingExecute(false); });
    RunCommand([&] { frm->InsertExecute(); });
    // The list report is offered on any list; the right is asked when it runs.
    frm->_Cetak->trigger();
    EXPECT_EQ(messages.texts(), (QStringList{command, command, command, command, command}));
    // The refused posting command left JL01 posted.
    EXPECT_EQ(count(QStringLiteral("SELECT posting FROM jual WHERE nonota = 'JL01'")), 1);

    // Without the view right the menu does not open it.
    CurrentUser().hak[TfrmDataJual::MenuId] = haTambah;
    messages.clear();
    RunCommand(ShowDataJual);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Anda tidak diperkenankan mengakses menu ini")});
}

TEST_F(DataJualTest, RankingCountsBaseUnits) {
    // Soap: 2 boxes of 12 on JL01, 5 + 1 pieces on JL02 = 30 pieces; tea 10; the service 1.
    auto ds = open(JualRatingSQL(QDate(2024, 3, 1), QDate(2024, 3, 31), true, 0));
    ASSERT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(text(ds.get(), 0, "kode"), QStringLiteral("SBN"));
    EXPECT_EQ(amount(ds.get(), 0, "jumlahlaku"), Decimal(30));
    EXPECT_EQ(text(ds.get(), 0, "satuan"), QStringLiteral("Pcs"));
    EXPECT_EQ(amount(ds.get(), 1, "jumlahlaku"), Decimal(10));
    EXPECT_EQ(text(ds.get(), 2, "kode"), QStringLiteral("ONGKIR"));

    // Ascending with a count of 1 gives only the least sold, the service with 1.
    ds = open(JualRatingSQL(QDate(2024, 3, 1), QDate(2024, 3, 31), false, 1));
    ASSERT_EQ(ds->recordCount(), 1);
    EXPECT_EQ(text(ds.get(), 0, "kode"), QStringLiteral("ONGKIR"));

    // The screen hands its order and count over.
    auto frm = openMarch();
    // Ascending order and a count of 2 from the screen give the service and then tea with 10.
    frm->rbASC->setChecked(true);
    frm->spnJumlah->setValue(2);
    frm->CetakRatingExecute(false);
    ASSERT_TRUE(frm->report()->Dataset);
    EXPECT_EQ(column(frm->report()->Dataset, QStringLiteral("kode")), (QStringList{"ONGKIR", "TEH"}));
    EXPECT_EQ(frm->report()->Alias, QStringLiteral("Nota"));
}

TEST_F(DataJualTest, MarginTakesTheCostPerLineUnit) {
    auto ds = open(JualMarginSQL(QDate(2024, 3, 1), QDate(2024, 3, 31), {}, TMarginVariant::All));
    // Five rows: JL01's two lines, JL03's service and JL02's two soap lines.
    ASSERT_EQ(ds->recordCount(), 5);
    // Warehouse 1 first: JL01's box line costs 12 x 800 = 9,600 a box, sold at 9,900.
    EXPECT_EQ(text(ds.get(), 0, "nonota"), QStringLiteral("JL01"));
    // Cost per box is 12 x 800 = 9,600; sold at 11,000 - 1,100 = 9,900, so the margin is 300 a box
    // and 600 for two.
    EXPECT_EQ(amount(ds.get(), 0, "HPP"), Decimal(9600));
    EXPECT_EQ(amount(ds.get(), 0, "HargaJualBarangSetelahDiskon"), Decimal(9900));
    EXPECT_EQ(amount(ds.get(), 0, "MarginKotor"), Decimal(600));
    // Tea: 10 x (1,200 - 1,000).
    EXPECT_EQ(amount(ds.get(), 1, "MarginKotor"), Decimal(2000));
    // The service has no cost.
    EXPECT_EQ(amount(ds.get(), 2, "MarginKotor"), Decimal(5000));
    // Warehouse 2: soap per piece, 5 x (1,000 - 800).
    EXPECT_EQ(text(ds.get(), 3, "nonota"), QStringLiteral("JL02"));
    // Row 4 is JL02's other line, 1 x 200, so the five margins add up to 8,800.
    EXPECT_EQ(amount(ds.get(), 3, "MarginKotor"), Decimal(1000));

    // By group, and the filters apply.
    TJualCategoryFilter soap;
    soap.kodebarang = QStringLiteral("B01");
    ds = open(JualMarginSQL(QDate(2024, 3, 1), QDate(2024, 3, 31), soap, TMarginVariant::PerGroup));
    EXPECT_EQ(ds->recordCount(), 3);
    // After the tea is renamed, WithoutTradeIn gives 4 of the 5 rows, and row 0 is in group
    // Barang.
    db()->Execute(QStringLiteral("UPDATE barang SET nama = 'TT Aki Bekas' WHERE kodebarang = 'B02'"));
    ds = open(JualMarginSQL(QDate(2024, 3, 1), QDate(2024, 3, 31), {}, TMarginVariant::WithoutTradeIn));
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(text(ds.get(), 0, "grup"), QStringLiteral("Barang"));
}

TEST_F(DataJualTest, ReportsRender) {
    // Each report over March, rendered as the preview shows it; LUMBARA_REPORT_PDF_DIR keeps the PDFs.
    const QString keep =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("LUMBARA_REPORT_PDF_DIR"));
    auto frm = openMarch();
    struct Case {
        const char* file;
        std::function<void()> run;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"DataPenjualanBarang", [&] { frm->_Cetak->trigger(); }, {"JL01", "Teh Melati", "19.800", "42.800"}},
        {"LapPenjualanBarangDetail",
         [&] { frm->_CetakDetail->trigger(); },
         {"LAPORAN PENJUALAN BARANG DETAIL", "Sari"}},
        {"LapPenjualanMarginKotor",
         [&] { frm->_CetakMarginKotor->trigger(); },
         {"MARGIN KOTOR", "9.600", "8.800"}},
        {"LapPenjualanMarginKotorPerGrup",
         [&] { frm->_CetakMarginKotorPerGrup->trigger(); },
         {"PER GRUP", "Jasa"}},
        {"LapRatingBarang", [&] { frm->_CetakRating->trigger(); }, {"RATING BARANG", "Sabun Mandi", "30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TMessageRecorder messages;
        c.run();
        // Any message shown while the report was prepared fails the case and prints the last
        // message.
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
        ASSERT_TRUE(frm->report()->Dataset && !frm->report()->Dataset->isEmpty());
        EXPECT_TRUE(frm->report()->FileName.endsWith(QString::fromLatin1(c.file) + QStringLiteral(".fr3")));
        // The report is pointed at the copy in REPORT_DIR, so rendering reads the template from
        // that folder.
        frm->report()->FileName =
            QStringLiteral(REPORT_DIR "/") + QString::fromLatin1(c.file) + QStringLiteral(".fr3");
        const auto rendered = frm->report()->Render();
        ASSERT_TRUE(rendered);
        const QString plain = rendered->plainText();
        for (const QString& e : c.expected)
            EXPECT_TRUE(plain.contains(e)) << e.toStdString() << "\n" << plain.toStdString();
        // PDFs are written only when the environment variable names a folder.
        if (!keep.isEmpty())
            ExportPdf(*rendered, QDir(keep).filePath(QString::fromLatin1(c.file) + QStringLiteral(".pdf")));
        frm->report()->ClosePreview();
    }
}

TEST_F(DataJualTest, PickReturnsTheChosenInvoice) {
    // The lambda runs when the pick window opens modally; it chooses JL01 and confirms.
    whenModalShows<TfrmDataJual>([](TfrmDataJual* pick) {
        EXPECT_TRUE(pick->pickMode());
        EXPECT_FALSE(pick->_Retur->isVisible());
        // The pick opens on the month of the server's date.
        EXPECT_EQ(pick->period(), MonthPeriod(db()->ServerTime().date()));
        pick->SetPeriod({QDate(2024, 3, 1), QDate(2024, 3, 31)});
        pick->btnFilter->click();
        ASSERT_TRUE(pick->qryDaftar->locate(QStringLiteral("nonota"), QStringLiteral("JL01")));
        pick->btnPilih->click();
    });
    const TDataJual picked = PickJual();
    EXPECT_EQ(picked.nonota, QStringLiteral("JL01"));
    EXPECT_EQ(picked.nofaktur, QStringLiteral("F-01"));
    EXPECT_EQ(picked.namapelanggan, QStringLiteral("Toko Satu"));
    EXPECT_EQ(picked.asalgudang, QStringLiteral("Toko"));
    EXPECT_EQ(picked.idgudang.toInt(), 1);
    EXPECT_EQ(picked.total, Decimal(30000));
    EXPECT_EQ(picked.tanggal, QDateTime(QDate(2024, 3, 5), QTime(10, 0)));

    // Cancelling the pick gives a null record.
    whenModalShows<TfrmDataJual>([](TfrmDataJual* pick) { pick->reject(); });
    EXPECT_TRUE(PickJual().isNull());
}

TEST_F(DataJualTest, ReceivablesModeShowsWhatIsStillOwed) {
    // JL01 (30,000 on credit) has two receipts, 8,000 and 2,500; JL03 is cash and JL02 another
    // customer's.
    db()->RunScript(QStringLiteral(
        "UPDATE jual SET idtermin = 2 WHERE nonota = 'JL02';"
        "INSERT INTO penerimaan (idpenerimaan, tanggal, idpelanggan) VALUES ('PP01', '2024-03-25', 2),"
        " ('PP02', '2024-03-26', 2);"
        "INSERT INTO penerimaan_penyelesaian (idpenerimaan, nourut, nonota, saldo, bayar) VALUES"
        " ('PP01', 1, 'JL01', 8000, 8000), ('PP02', 1, 'JL01', 2500, 2500);"));
    auto ds = open(JualReceivablesSQL(2));
    ASSERT_EQ(ds->recordCount(), 1);
    // Paid 8,000 + 2,500 = 10,500, leaving 30,000 - 10,500 = 19,500.
    EXPECT_EQ(amount(ds.get(), 0, "totalygdibayarkan"), Decimal(10500));
    EXPECT_EQ(amount(ds.get(), 0, "sisaHutang"), Decimal(19500));

    // The pick reads it again on OK: a receipt saved meanwhile counts.
    whenModalShows<TfrmDataJual>([](TfrmDataJual* pick) {
        EXPECT_TRUE(pick->receivablesMode());
        EXPECT_FALSE(pick->pnlOption->isVisible());
        const int sisa = pick->qryDaftar->fieldIndex(QStringLiteral("sisaHutang"));
        EXPECT_FALSE(pick->dbgDaftar->isColumnHidden(sisa));
        EXPECT_EQ(pick->dsDaftar->headerData(sisa, Qt::Horizontal).toString(),
                  QStringLiteral("Sisa Piutang"));
        EXPECT_TRUE(pick->ftrDaftar->text().contains(QStringLiteral("Sisa Piutang: 19.500")))
            << pick->ftrDaftar->text().toStdString();
        // A further 500 is recorded on another connection while the pick is open.
        otherWorkstation()->Execute(
            QStringLiteral("INSERT INTO penerimaan_penyelesaian (idpenerimaan, nourut, "
                           "nonota, saldo, bayar) VALUES ('PP02', 2, 'JL01', 500, 500)"));
        pick->btnPilih->click();
    });
    const TDataJual picked =
        PickJual(QString(), JualReceivablesSQL(2), QString::fromLatin1(TfrmDataJual::ReceivablesMode));
    EXPECT_EQ(picked.nonota, QStringLiteral("JL01"));
    EXPECT_EQ(picked.total, Decimal(30000));
    // The values picked on OK include the 500 paid meanwhile: 11,000 paid and 19,000 left, not the
    // 19,500 the list showed.
    EXPECT_EQ(picked.totalygdibayarkan, Decimal(11000));
    EXPECT_EQ(picked.sisaHutang, Decimal(19000));
}

} // namespace
