/*
 * Tests the purchase register list form against a test database that each test reseeds from one
 * fixture: five purchases around one month, two suppliers, two warehouses and a soap sold per
 * piece and per box. SetUp loads the fixture, posts PB01 onto the stock card and grants the user
 * rights. Most tests then open the register for the month, work its buttons, actions and pick
 * dialog, and check the listed rows, the database rows and the messages recorded. The tests cover
 * period and category filters, posting and unposting, another workstation changing a purchase
 * first, refusals while a payment or return names a purchase, menu rights, report rendering,
 * picking and the payables mode. The small static helpers read dataset columns and scalar counts
 * so assertions compare plain values.
 */
#include "BeliDocument.h"
#include "BeliRegisterSQL.h"
#include "DataBeli.h"
#include "DataSupplier.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvDocument.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvPeriodPanel.h"
#include "KvReportExport.h"
#include "KvReports.h"
#include "KvRollOut.h"
#include "ListScreenDriver.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// March 2024 of a small shop buying from two suppliers. Soap (B01) comes per piece and per box
// of 12; tea (B02) per piece; liquid soap (B03) is of soap's brand and type. The amounts are
// worked out beside the rows.
const char* const RegisterFixture = R"SQL(
SET FOREIGN_KEY_CHECKS=0;
DELETE FROM kartu_stok; DELETE FROM beli; DELETE FROM belidetail; DELETE FROM pembayaran;
DELETE FROM pembayaran_penyelesaian; DELETE FROM returbeli; DELETE FROM returbeli_detail;
DELETE FROM barang_stok; DELETE FROM barang_harga; DELETE FROM barang_satuan; DELETE FROM barang;
DELETE FROM satuan; DELETE FROM gudang; DELETE FROM karyawan; DELETE FROM supplier; DELETE FROM merk;
DELETE FROM tipe;
SET FOREIGN_KEY_CHECKS=1;
INSERT INTO satuan (idsatuan, kode, satuan) VALUES (1, 'PCS', 'Pcs'), (2, 'BOX', 'Box');
INSERT INTO gudang (idgudang, asalgudang) VALUES (1, 'Toko'), (2, 'Gudang Belakang');
INSERT INTO karyawan (idkaryawan, nik, nama) VALUES (1, 'K-01', 'Sari');
INSERT INTO merk (idmerk, merk) VALUES (1, 'Lux'), (2, 'Sariwangi');
INSERT INTO tipe (idtipe, tipe) VALUES (1, 'Sabun'), (2, 'Minuman');
INSERT INTO barang (kodebarang, kode, nama, grup, idsatuan, idmerk, idtipe, hargapokok) VALUES
 ('B01', 'SBN', 'Sabun Mandi', 'Barang', 1, 1, 1, 7200), ('B02', 'TEH', 'Teh Melati', 'Barang', 1, 2, 2, 900),
 ('B03', 'SBC', 'Sabun Cair', 'Barang', 1, 1, 1, 1500);
INSERT INTO barang_satuan (kodebarang, jumlahkonv, idsatuan_konv, jumlahasli, idsatuan_asli) VALUES
 ('B01', 1, 2, 12, 1);
INSERT INTO supplier (idsupplier, nama, alamat, maxhutang) VALUES (1, 'CV Sumber', 'Jl. Pasar 1', 0),
 (2, 'PT Dua', 'Jl. Dua', 0);
-- PB01, on credit, posted below: 2 boxes at 96,000 less a cascaded 10 % (9,600 a box) = 172,800
-- and 10 tea at 1,000 less 100 = 9,000: 181,800; header 1,800 off, 10 % tax: 198,000.
INSERT INTO beli (nofaktur, nonota, tanggal, idsupplier, idkaryawan, idgudang, idtermin, subtotal,
 disknilai, pajakpersen, pajaknominal, posting) VALUES
 ('PB01', 'INV-A', '2024-03-05', 1, 1, 1, 2, 181800, 1800, 10, 18000, 0);
INSERT INTO belidetail (nofaktur, nourut, kodebarang, namabarang, qty, idsatuan, hargabeli, diskabc,
 diskabcnominal, disknilai) VALUES
 ('PB01', 1, 'B01', 'Sabun Mandi', 2, 2, 96000, '10', 9600, 0),
 ('PB01', 2, 'B02', 'Teh Melati', 10, 1, 1000, '0', 0, 100);
-- PB02, the last day of March, the other supplier and warehouse, two soaps of one brand.
INSERT INTO beli (nofaktur, nonota, tanggal, idsupplier, idkaryawan, idgudang, idtermin, subtotal)
 VALUES ('PB02', 'INV-B', '2024-03-31', 2, 1, 2, 2, 7000);
INSERT INTO belidetail (nofaktur, nourut, kodebarang, namabarang, qty, idsatuan, hargabeli) VALUES
 ('PB02', 1, 'B01', 'Sabun Mandi', 5, 1, 800), ('PB02', 2, 'B03', 'Sabun Cair', 2, 1, 1500);
-- PB03, cash, in the middle of March.
INSERT INTO beli (nofaktur, nonota, tanggal, idsupplier, idkaryawan, idgudang, idtermin, subtotal)
 VALUES ('PB03', 'INV-C', '2024-03-20', 1, 1, 1, 1, 3000);
INSERT INTO belidetail (nofaktur, nourut, kodebarang, namabarang, qty, idsatuan, hargabeli) VALUES
 ('PB03', 1, 'B02', 'Teh Melati', 3, 1, 1000);
-- Just outside March on either side.
INSERT INTO beli (nofaktur, tanggal, idsupplier, idgudang, idtermin, subtotal)
 VALUES ('PB04', '2024-04-01', 1, 1, 1, 3000), ('PB05', '2024-02-29', 1, 1, 1, 1000);
INSERT INTO belidetail (nofaktur, nourut, kodebarang, namabarang, qty, idsatuan, hargabeli) VALUES
 ('PB04', 1, 'B02', 'Teh Melati', 3, 1, 1000), ('PB05', 1, 'B02', 'Teh Melati', 1, 1, 1000);
)SQL";

// Message expected when another workstation changed the purchase after this list was read; it is
// compared verbatim in the concurrency test.
const QString Changed = QStringLiteral("Data sudah diubah oleh pengguna lain.");

// Every test starts from the fixture with PB01 already posted, and TearDown deletes any form still
// open so none outlives its test.
class DataBeliTest : public ShopDbTest {
protected:
    // The base SetUp runs first, then the fixture script, then PB01's posting; PB01 therefore
    // starts with one purchase card row per line, two in all, as later tests expect.
    void SetUp() override {
        ShopDbTest::SetUp();
        // The fixture is converted with fromLatin1, so it must stay plain ASCII.
        db()->RunScript(QString::fromLatin1(RegisterFixture));
        // PB01 goes on the stock card as a register posts it.
        db()->Execute(QStringLiteral("UPDATE beli SET posting = 1 WHERE nofaktur = 'PB01'"));
        // The posting flag is set before the procedure writes the card rows.
        db()->Execute(QStringLiteral("CALL sp_kartu_stok_beli('PB01')"));
        // Clearing first drops rights left over from another test before this user's rights are
        // set.
        ClearUser();
        CurrentUser().iduser = 1;
        // Full rights on the register menu; the return menu gets only status and change, so the
        // Retur action is allowed but still answers that it is not available.
        CurrentUser().hak[TfrmDataBeli::MenuId] = haStatus | haTambah | haUbah | haHapus | haCetak;
        CurrentUser().hak[TfrmDataBeli::ReturMenuId] = haStatus | haUbah;
    }
    // Only widgets that are TfrmBase forms are deleted. This also covers modal and pick forms that
    // a test left behind.
    void TearDown() override {
        for (QWidget* w : OpenForms())
            if (qobject_cast<TfrmBase*>(w))
                delete w;
        // The user is cleared after the forms are gone and before the base fixture is torn down.
        ClearUser();
        ShopDbTest::TearDown();
    }

    // The register on March 2024, shown.
    std::unique_ptr<TfrmDataBeli> openMarch() {
        // SetPeriod alone does not re-read the list; the filter click does, which is why period
        // changes in the tests are always followed by a click.
        auto frm = std::make_unique<TfrmDataBeli>();
        frm->show();
        frm->SetPeriod({QDate(2024, 3, 1), QDate(2024, 3, 31)});
        frm->btnFilter->click();
        return frm;
    }

    // Values are collected in row order, so comparing the lists checks the sort order as well as
    // the contents. An empty dataset gives an empty list.
    static QStringList column(TKvDataset* ds, const QString& field) {
        QStringList values;
        // fieldIndex is looked up once and reused for every row.
        const int i = ds->fieldIndex(field);
        for (int row = 0; row < ds->recordCount(); ++row)
            values << ds->displayText(row, i);
        return values;
    }
    // Moving the current row also moves the detail dataset: after selecting PB01, qryDtl holds
    // PB01's lines.
    static void select(TfrmDataBeli& frm, const QString& nofaktur) {
        // A failed locate ends only this helper, not the calling test. The number is streamed into
        // the failure text.
        ASSERT_TRUE(frm.qryDaftar->locate(QStringLiteral("nofaktur"), nofaktur)) << nofaktur.toStdString();
    }
    // Reads the first column of the result as an integer. It is used for counts and for the
    // posting flag alike.
    static int count(const QString& sql) { return db()->OpenScalar(sql, ftInteger).toInt(); }
    // Kind 2 restricts the count to purchase rows; one test adds a kind 4 row under the same
    // number to show that unposting leaves it alone.
    static int cardRows(const char* nofaktur) {
        return count(QStringLiteral("SELECT COUNT(*) FROM kartu_stok WHERE kodetransaksi = '%1' AND "
                                    "jenistransaksi = 2")
                         .arg(QLatin1String(nofaktur)));
    }
    // Returns the posting flag, 1 once the purchase is on the stock card and 0 otherwise.
    static int posted(const char* nofaktur) {
        return count(
            QStringLiteral("SELECT posting FROM beli WHERE nofaktur = '%1'").arg(QLatin1String(nofaktur)));
    }
    // Read-only dataset over any SQL, used to check the report and payables queries outside the
    // form.
    static std::unique_ptr<TKvDataset> open(const QString& sql) {
        auto ds = std::make_unique<TKvDataset>(db());
        ds->setReadOnly(true);
        ds->setSQL(sql);
        ds->open();
        return ds;
    }
    // Goes through the display string into Decimal so money is compared exactly rather than as
    // floating point.
    static Decimal amount(TKvDataset* ds, int row, const char* field) {
        return Decimal::fromString(ds->value(row, ds->fieldIndex(QString::fromLatin1(field))).toString());
    }
    // INSERT IGNORE keeps a single payment header PH01 across calls, and each call adds one
    // settlement line whose balance and payment are both the given amount. Callers pass a distinct
    // nourut each time (1 to 4). Passing another connection writes the payment as another
    // workstation would.
    static void addPayment(const char* nofaktur, int nourut, int saldo, TKvDB* on = nullptr) {
        (on ? on : db())
            ->RunScript(
                QStringLiteral("INSERT IGNORE INTO pembayaran (idpembayaran, tanggal, idsupplier) VALUES "
                               "('PH01', '2024-03-25', 1);"
                               "INSERT INTO pembayaran_penyelesaian (idpembayaran, nourut, nofaktur, "
                               "saldo, bayar) VALUES ('PH01', %1, '%2', %3, %3);")
                    .arg(nourut)
                    .arg(QLatin1String(nofaktur))
                    .arg(saldo));
    }
};

TEST_F(DataBeliTest, MonthListsItsPurchasesWithTheLastDayAndTotals) {
    auto frm = openMarch();
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Data Pembelian"));
    // Newest first; 1 April and 29 February are out, 31 March is in.
    EXPECT_EQ(column(frm->qryDaftar, QStringLiteral("nofaktur")), (QStringList{"PB02", "PB03", "PB01"}));
    // Newest first puts PB01 at row 2. Its total is 181,800 − 1,800 = 180,000 plus 10 % tax of
    // 18,000, giving 198,000.
    EXPECT_EQ(amount(frm->qryDaftar, 2, "total"), Decimal(198000));
    EXPECT_EQ(amount(frm->qryDaftar, 2, "disktotal"), Decimal(1800));
    EXPECT_EQ(frm->qryDaftar->displayText(2, frm->qryDaftar->fieldIndex(QStringLiteral("namasupplier"))),
              QStringLiteral("CV Sumber"));
    // The footer starts with the record count and sums the totals: 198,000 + 7,000 + 3,000 =
    // 208,000, printed with dots as thousands separators.
    EXPECT_TRUE(frm->ftrDaftar->text().startsWith(QStringLiteral("3 data")));
    EXPECT_TRUE(frm->ftrDaftar->text().contains(QStringLiteral("Total: 208.000")))
        << frm->ftrDaftar->text().toStdString();
    // The nonota column carries this caption in the list header.
    EXPECT_EQ(frm->dsDaftar->headerData(frm->qryDaftar->fieldIndex(QStringLiteral("nonota")), Qt::Horizontal)
                  .toString(),
              QStringLiteral("No.Faktur Pembelian"));

    // The lines: the box line's cascaded discount is in its subtotal, 2 x (96,000 - 9,600).
    select(*frm, QStringLiteral("PB01"));
    EXPECT_EQ(column(frm->qryDtl, QStringLiteral("kode")), (QStringList{"SBN", "TEH"}));
    EXPECT_EQ(column(frm->qryDtl, QStringLiteral("satuan")), (QStringList{"Box", "Pcs"}));
    // Both line discounts are per unit: 2 × (96,000 − 9,600) = 172,800 and 10 × (1,000 − 100) =
    // 9,000.
    EXPECT_EQ(amount(frm->qryDtl, 0, "subtotalDetail"), Decimal(172800));
    EXPECT_EQ(amount(frm->qryDtl, 1, "subtotalDetail"), Decimal(9000));
    // The detail footer adds the lines, 172,800 + 9,000 = 181,800, and prints two decimals.
    EXPECT_TRUE(frm->ftrDtl->text().contains(QStringLiteral("Subtotal: 181.800,00")))
        << frm->ftrDtl->text().toStdString();

    // One day: only the last day's purchase.
    frm->SetPeriod({QDate(2024, 3, 31), QDate(2024, 3, 31)});
    // Both bounds of the period are inclusive, so a one-day period on the last day keeps PB02.
    frm->btnFilter->click();
    EXPECT_EQ(column(frm->qryDaftar, QStringLiteral("nofaktur")), QStringList{"PB02"});
}

// Each case checks that the matching purchases appear once each and that the category filter
// survives a new filter click.
TEST_F(DataBeliTest, CategoryFilterListsEachMatchingPurchaseOnceAndStaysWhileTicked) {
    struct Case {
        const char* name;
        // A pointer to member, so each case can name a checkbox of a form that is only created
        // inside the loop.
        QCheckBox* TfrmDataBeli::*box;
        QVariant id;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"Per Barang", &TfrmDataBeli::chkBarang, QStringLiteral("B01"), {"PB02", "PB01"}},
        // Both soaps of PB02 are Lux: still one row.
        {"Per Merk", &TfrmDataBeli::chkMerk, 1, {"PB02", "PB01"}},
        {"Per Tipe", &TfrmDataBeli::chkTipe, 2, {"PB03", "PB01"}},
        {"Per Gudang", &TfrmDataBeli::chkGudang, 2, {"PB02"}},
        {"Per Supplier", &TfrmDataBeli::chkSupplier, 1, {"PB03", "PB01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto frm = openMarch();
        // Binds the member pointer to this case's fresh form.
        QCheckBox* box = (*frm).*(c.box);
        // Ticking a category re-reads the list at once, with no filter click. Only the filter is
        // checked here, not the text argument.
        frm->SetCategory(box, c.id, QStringLiteral("nama"));
        EXPECT_EQ(column(frm->qryDaftar, QStringLiteral("nofaktur")), c.expected);
        // A filter click keeps the category while its box stays ticked.
        frm->btnFilter->click();
        EXPECT_EQ(column(frm->qryDaftar, QStringLiteral("nofaktur")), c.expected);
        // Unticking the box brings back the whole month: all three purchases, newest first.
        box->setChecked(false);
        EXPECT_EQ(column(frm->qryDaftar, QStringLiteral("nofaktur")), (QStringList{"PB02", "PB03", "PB01"}));
    }

    // Two categories together, and the reports follow them line by line.
    auto frm = openMarch();
    // Two categories narrow the list together: brand 1 and supplier 2 leave only PB02.
    frm->SetCategory(frm->chkMerk, 1, QStringLiteral("Lux"));
    frm->SetCategory(frm->chkSupplier, 2, QStringLiteral("PT Dua"));
    EXPECT_EQ(column(frm->qryDaftar, QStringLiteral("nofaktur")), QStringList{"PB02"});
    // The lines report takes the form's category filter, so it lists PB02's two brand-1 items, SBN
    // and then SBC.
    auto lines = open(BeliLinesReportSQL(QDate(2024, 3, 1), QDate(2024, 3, 31), frm->categoryFilter(), true));
    EXPECT_EQ(column(lines.get(), QStringLiteral("kode")), (QStringList{"SBN", "SBC"}));
}

TEST_F(DataBeliTest, PostingAndUnpostingMoveExactlyThePurchasesCardRows) {
    auto frm = openMarch();
    select(*frm, QStringLiteral("PB02"));
    // An unposted purchase can be changed and deleted but not returned, and the posting action is
    // captioned Posting.
    EXPECT_TRUE(frm->_Ubah->isEnabled());
    EXPECT_TRUE(frm->_Hapus->isEnabled());
    EXPECT_FALSE(frm->_Retur->isEnabled());
    EXPECT_EQ(frm->_Posting->text(), QStringLiteral("&Posting"));

    // The same button posts or unposts the current purchase. Posting PB02 writes one card row per
    // line, two in all.
    frm->btnOptPosting->click();
    EXPECT_EQ(posted("PB02"), 1);
    EXPECT_EQ(cardRows("PB02"), 2);
    // After the row is selected again, the actions show the posted state: no change or delete,
    // return enabled, caption Unposting.
    select(*frm, QStringLiteral("PB02"));
    EXPECT_FALSE(frm->_Ubah->isEnabled());
    EXPECT_FALSE(frm->_Hapus->isEnabled());
    EXPECT_TRUE(frm->_Retur->isEnabled());
    EXPECT_EQ(frm->_Posting->text(), QStringLiteral("&Unposting"));
    {
        // The recorder collects the messages shown while it lives, so each block checks only its
        // own.
        TMessageRecorder messages;
        frm->_Retur->trigger();
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("Menu Retur Beli belum tersedia di versi ini.")});
    }

    // Unposting takes off its own purchase rows only, not another kind's under the same number.
    db()->Execute(
        QStringLiteral("INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, "
                       "stok_in, stok_out, jenistransaksi) VALUES ('B02', 2, 90, 'PB02', "
                       "'2024-04-02', 1, 0, 4)"));
    // Only the kind 2 rows go. The kind 4 row under PB02 stays, so one row remains for that
    // number.
    frm->btnOptPosting->click();
    EXPECT_EQ(posted("PB02"), 0);
    EXPECT_EQ(cardRows("PB02"), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kartu_stok WHERE kodetransaksi = 'PB02'")), 1);

    // A return flag keeps a posted purchase posted.
    db()->Execute(QStringLiteral("UPDATE beli SET retur = 1 WHERE nofaktur = 'PB01'"));
    frm->btnFilter->click();
    select(*frm, QStringLiteral("PB01"));
    // With the return flag set, both the action and the button are disabled, so the purchase
    // cannot be unposted.
    EXPECT_FALSE(frm->_Posting->isEnabled());
    EXPECT_FALSE(frm->btnOptPosting->isEnabled());
}

TEST_F(DataBeliTest, TwoWorkstationsPostingTheSamePurchaseChangeItOnce) {
    auto frm = openMarch();
    // A second connection stands in for another workstation changing the same purchase.
    const auto other = otherWorkstation();
    // The same posting definition the register uses, so both sides post and unpost the same way.
    const TKvPostingDef def = frm->registerDefinition().document;

    // Posted on the other workstation after this list was read: no second set of rows.
    select(*frm, QStringLiteral("PB02"));
    // Posting there happens after this list was read. The click here is refused with the Changed
    // message, and the card stays at 2 rows instead of 4.
    PostDocumentGuarded(other.get(), def, QStringLiteral("PB02"));
    {
        TMessageRecorder messages;
        frm->btnOptPosting->click();
        EXPECT_EQ(messages.texts(), QStringList{Changed});
    }
    EXPECT_EQ(cardRows("PB02"), 2);
    // After the refusal the row shows as posted.
    select(*frm, QStringLiteral("PB02"));
    EXPECT_EQ(frm->_Posting->text(), QStringLiteral("&Unposting"));

    // Unposted there: unposting here again removes nothing more and says so.
    UnpostDocumentGuarded(other.get(), def, QStringLiteral("PB02"));
    {
        TMessageRecorder messages;
        // Unposting here after the other side already unposted is refused the same way, and the
        // flag and card rows stay at 0.
        frm->btnOptPosting->click();
        EXPECT_EQ(messages.texts(), QStringList{Changed});
    }
    EXPECT_EQ(posted("PB02"), 0);
    EXPECT_EQ(cardRows("PB02"), 0);

    // Posted elsewhere while this list shows it unposted: Hapus deletes nothing.
    select(*frm, QStringLiteral("PB03"));
    // PB03 is posted elsewhere while this list still shows it unposted.
    PostDocumentGuarded(other.get(), def, QStringLiteral("PB03"));
    {
        TMessageRecorder messages;
        // The confirmation is answered yes, so the refusal comes after it, in that order in the
        // messages. PB03's line and its card row both survive.
        messages.setNextAnswer(true);
        frm->btnOptHapus->click();
        EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Yakin ingin menghapus data?"), Changed}));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM belidetail WHERE nofaktur = 'PB03'")), 1);
    EXPECT_EQ(cardRows("PB03"), 1);
}

TEST_F(DataBeliTest, UnpostingIsRefusedWhileAPaymentNamesThePurchaseOrItsGoodsHaveGone) {
    auto frm = openMarch();
    // A part payment or a return that leaves its flag at 0: the list offers Unposting, the
    // database refuses it.
    const QList<std::pair<const char*, std::function<void()>>> references = {
        {"payment line", [] { addPayment("PB01", 1, 50000); }},
        {"return",
         [] {
             db()->Execute(QStringLiteral("INSERT INTO returbeli (noreturbeli, tanggal, nofaktur, idgudang) "
                                          "VALUES ('RB01', '2024-03-31', 'PB01', 1)"));
         }},
        {"exchange",
         [] {
             db()->Execute(QStringLiteral("INSERT INTO penukaran_supplier (nopenukaransupplier, nopembelian) "
                                          "VALUES ('PBS01', 'PB01')"));
         }},
    };
    for (const auto& [name, add] : references) {
        SCOPED_TRACE(name);
        // The three reference tables are emptied on every pass so only the current case's
        // reference exists.
        db()->RunScript(QStringLiteral(
            "DELETE FROM pembayaran_penyelesaian; DELETE FROM returbeli; DELETE FROM penukaran_supplier;"));
        add();
        select(*frm, QStringLiteral("PB01"));
        // Shows the refusal comes from the database, not from a disabled action.
        ASSERT_TRUE(frm->_Posting->isEnabled());
        TMessageRecorder messages;
        frm->btnOptPosting->click();
        // The refusal text comes from the purchase posting definition, and the flag and both card
        // rows stay.
        EXPECT_EQ(messages.texts(), QStringList{TBeliDocument::PostingDef().unpostRefusal});
        EXPECT_EQ(posted("PB01"), 1);
        EXPECT_EQ(cardRows("PB01"), 2);
    }

    // Without the payment, but 20 of its 24 pieces of soap sold since: taking its 24 off would
    // leave the shop at -20.
    db()->RunScript(QStringLiteral(
        "DELETE FROM pembayaran_penyelesaian; DELETE FROM returbeli; DELETE FROM penukaran_supplier;"
        "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, stok_out,"
        " jenistransaksi) VALUES ('B01', 1, 50, 'JL09', '2024-03-06', 0, 20, 1)"));
    // Soap in the first warehouse: 2 boxes × 12 = 24 in, less 20 sold, leaves 4. Unposting the 24
    // would leave −20.
    EXPECT_EQ(count(QStringLiteral("SELECT SUM(stok_in - stok_out) FROM kartu_stok WHERE kodebarang = 'B01' "
                                   "AND idgudang = 1")),
              4);
    {
        TMessageRecorder messages;
        frm->btnOptPosting->click();
        // The single refusal message names both the item and the warehouse.
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.last().contains(QStringLiteral("Sabun Mandi")) &&
                    messages.last().contains(QStringLiteral("Toko")))
            << messages.last().toStdString();
    }
    EXPECT_EQ(posted("PB01"), 1);
    EXPECT_EQ(cardRows("PB01"), 2);
}

TEST_F(DataBeliTest, UbahAndHapusAreRefusedForAPurchaseAPaymentOrReturnNames) {
    auto frm = openMarch();
    // Recorded on another workstation after the list was read; no flag set.
    addPayment("PB03", 1, 1000, otherWorkstation().get());
    otherWorkstation()->RunScript(
        QStringLiteral("INSERT INTO returbeli (noreturbeli, tanggal, nofaktur, idgudang) VALUES "
                       "('RB01', '2024-03-31', 'PB02', 2)"));
    const QString usedEdit = QStringLiteral("Data sudah digunakan, jadi tidak bisa diubah");
    const QString usedDelete = QStringLiteral("Data sudah digunakan, jadi tidak bisa dihapus");
    for (const char* nofaktur : {"PB03", "PB02"}) {
        SCOPED_TRACE(nofaktur);
        select(*frm, QString::fromLatin1(nofaktur));
        ASSERT_TRUE(frm->_Ubah->isEnabled());
        {
            TMessageRecorder messages;
            // ModalWatch records the modal forms shown; staying empty means the entry form never
            // opened.
            ModalWatch watch;
            frm->_Ubah->trigger();
            EXPECT_TRUE(watch.seen.isEmpty());
            EXPECT_EQ(messages.texts(), QStringList{usedEdit});
        }
        // The row is selected again before the delete, then the delete is confirmed.
        select(*frm, QString::fromLatin1(nofaktur));
        {
            TMessageRecorder messages;
            messages.setNextAnswer(true);
            frm->_Hapus->trigger();
            EXPECT_EQ(messages.texts(),
                      (QStringList{QStringLiteral("Yakin ingin menghapus data?"), usedDelete}));
        }
        // Nothing was deleted: PB03 keeps its one line and PB02 its two.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM belidetail WHERE nofaktur = '%1'")
                            .arg(QLatin1String(nofaktur))),
                  nofaktur == QLatin1String("PB03") ? 1 : 2);
        // After each refusal the connection is no longer inside a transaction.
        EXPECT_FALSE(db()->InTransaction());
    }

    // Nothing names it: cancelled, nothing; confirmed, the lines and the header go.
    db()->RunScript(QStringLiteral("DELETE FROM returbeli"));
    select(*frm, QStringLiteral("PB02"));
    {
        TMessageRecorder messages;
        // Answering no to the confirmation leaves the header in place.
        messages.setNextAnswer(false);
        frm->btnOptHapus->click();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM beli WHERE nofaktur = 'PB02'")), 1);
    {
        TMessageRecorder messages;
        messages.setNextAnswer(true);
        // Confirmed, PB02's lines and header go, and the list is read again without it.
        frm->btnOptHapus->click();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Yakin ingin menghapus data?")});
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM beli WHERE nofaktur = 'PB02'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM belidetail WHERE nofaktur = 'PB02'")), 0);
    EXPECT_EQ(column(frm->qryDaftar, QStringLiteral("nofaktur")), (QStringList{"PB03", "PB01"}));
}

TEST_F(DataBeliTest, PembelianAndUbahOpenThePurchaseEntry) {
    auto frm = openMarch();
    {
        ModalWatch watch;
        // Pembelian opens the purchase entry form modally.
        frm->_Beli->trigger();
        EXPECT_EQ(watch.seen, QStringList{QStringLiteral("TfrmBeliBarang")});
    }
    select(*frm, QStringLiteral("PB03"));
    {
        ModalWatch watch;
        // Ubah on the unposted PB03 opens the same entry form.
        frm->_Ubah->trigger();
        EXPECT_EQ(watch.seen, QStringList{QStringLiteral("TfrmBeliBarang")});
    }
    // A posted purchase is un-posted before it is changed.
    select(*frm, QStringLiteral("PB01"));
    {
        ModalWatch watch;
        // RunCommand runs the method itself rather than the action; for the posted PB01 no form is
        // shown.
        RunCommand([&] { frm->EditExecute(); });
        EXPECT_TRUE(watch.seen.isEmpty());
    }
}

TEST_F(DataBeliTest, CommandsHonourTheMenuRights) {
    // Only the view right on the register, and no right at all on the return menu.
    CurrentUser().hak[TfrmDataBeli::MenuId] = haStatus;
    CurrentUser().hak[TfrmDataBeli::ReturMenuId] = 0;
    auto frm = openMarch();
    select(*frm, QStringLiteral("PB01"));
    // Every guarded action is disabled for the selected purchase.
    for (QAction* a :
         {frm->_Beli, frm->_Ubah, frm->_Hapus, frm->_Posting, frm->_Retur, frm->_Reprint, frm->_CetakDetail})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();

    const QString command = QStringLiteral("Anda tidak diperkenankan mengakses perintah ini");
    TMessageRecorder messages;
    // Calling the methods directly gets past the disabled actions, and each one still refuses with
    // the command message. The Cetak action is not in the list above and is triggered, and it
    // refuses too: five messages in all.
    RunCommand([&] { frm->PostingExecute(); });
    RunCommand([&] { frm->ReturExecute(); });
    RunCommand([&] { frm->CetakDetailExecute(false); });
    RunCommand([&] { frm->InsertExecute(); });
    frm->_Cetak->trigger();
    EXPECT_EQ(messages.texts(), (QStringList{command, command, command, command, command}));
    // The refused posting command left PB01 posted.
    EXPECT_EQ(posted("PB01"), 1);

    // Without the view right the menu does not open it.
    CurrentUser().hak[TfrmDataBeli::MenuId] = haTambah;
    messages.clear();
    // With only the add right, opening the register from the menu is refused with the menu
    // message.
    RunCommand(ShowDataBeli);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Anda tidak diperkenankan mengakses menu ini")});
}

TEST_F(DataBeliTest, ReportsRender) {
    // Each report over March, rendered as the preview shows it; LUMBARA_REPORT_PDF_DIR keeps the PDFs.
    const QString keep =
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("LUMBARA_REPORT_PDF_DIR"));
    // The reports print the month the form lists.
    auto frm = openMarch();
    struct Case {
        const char* file;
        QAction* action;
        QStringList expected;
    };
    // 191,800 is the three subtotals added, 181,800 + 7,000 + 3,000, before PB01's header discount
    // and tax.
    const QList<Case> cases = {
        // The lines of the three purchases: 181,800 + 7,000 + 3,000.
        {"DataPembelianBarang",
         frm->_Cetak,
         {"Data Pembelian", "PB01", "CV Sumber", "172.800", "191.800", "Kredit 3 Hari"}},
        {"LapPembelianBarangDetail",
         frm->_CetakDetail,
         {"LAPORAN PEMBELIAN BARANG DETAIL", "Gudang Belakang", "Sabun Cair", "191.800"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TMessageRecorder messages;
        // Triggering the action fills the report's dataset without showing any message.
        c.action->trigger();
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
        ASSERT_TRUE(frm->report()->Dataset && !frm->report()->Dataset->isEmpty());
        // The action sets the report file, and only its name is checked.
        EXPECT_TRUE(frm->report()->FileName.endsWith(QString::fromLatin1(c.file) + QStringLiteral(".fr3")));
        // Points the report at the file of the same name under REPORT_DIR before rendering.
        frm->report()->FileName =
            QStringLiteral(REPORT_DIR "/") + QString::fromLatin1(c.file) + QStringLiteral(".fr3");
        // The rendered pages are searched as plain text for each expected string.
        const auto rendered = frm->report()->Render();
        ASSERT_TRUE(rendered);
        const QString plain = rendered->plainText();
        for (const QString& e : c.expected)
            EXPECT_TRUE(plain.contains(e)) << e.toStdString() << "\n" << plain.toStdString();
        // PDFs are exported only when the environment variable names a folder.
        if (!keep.isEmpty())
            ExportPdf(*rendered, QDir(keep).filePath(QString::fromLatin1(c.file) + QStringLiteral(".pdf")));
        // The preview is closed before the next case.
        frm->report()->ClosePreview();
    }
}

TEST_F(DataBeliTest, PickReturnsTheChosenPurchase) {
    // The handler runs once the pick form shows modally, and plays the user's part.
    whenModalShows<TfrmDataBeli>([](TfrmDataBeli* pick) {
        EXPECT_TRUE(pick->pickMode());
        EXPECT_FALSE(pick->_Retur->isVisible());
        // A pick opens on the month of the database server's clock, so the month used here must be
        // set by hand.
        EXPECT_EQ(pick->period(), MonthPeriod(db()->ServerTime().date()));
        pick->SetPeriod({QDate(2024, 3, 1), QDate(2024, 3, 31)});
        pick->btnFilter->click();
        ASSERT_TRUE(pick->qryDaftar->locate(QStringLiteral("nofaktur"), QStringLiteral("PB01")));
        // Choosing a row closes the dialog and hands that row back to PickPembelian.
        pick->btnPilih->click();
    });
    // The returned record is filled from the chosen row: its numbers, supplier, warehouse, date
    // and the 198,000 total.
    const TDataBeli picked = PickPembelian();
    EXPECT_EQ(picked.nofaktur, QStringLiteral("PB01"));
    EXPECT_EQ(picked.nonota, QStringLiteral("INV-A"));
    EXPECT_EQ(picked.namasupplier, QStringLiteral("CV Sumber"));
    EXPECT_EQ(picked.alamat, QStringLiteral("Jl. Pasar 1"));
    EXPECT_EQ(picked.idsupplier.toInt(), 1);
    EXPECT_EQ(picked.asalgudang, QStringLiteral("Toko"));
    EXPECT_EQ(picked.total, Decimal(198000));
    EXPECT_EQ(picked.tanggal, QDate(2024, 3, 5));

    // Cancelling the dialog returns a null record.
    whenModalShows<TfrmDataBeli>([](TfrmDataBeli* pick) { pick->reject(); });
    EXPECT_TRUE(PickPembelian().isNull());
}

TEST_F(DataBeliTest, PayablesModeShowsWhatIsStillOwed) {
    // Supplier 1's credit purchases: PB01 (198,000) paid 150,000 + 48,000 in full, and a new
    // 5,000 purchase paid 2,000; PB03 is cash.
    db()->RunScript(QStringLiteral(
        "INSERT INTO beli (nofaktur, tanggal, idsupplier, idgudang, idtermin, subtotal) VALUES"
        " ('PB06', '2024-03-28', 1, 1, 5, 5000);"
        "INSERT INTO belidetail (nofaktur, nourut, kodebarang, namabarang, qty, idsatuan, hargabeli) VALUES"
        " ('PB06', 1, 'B02', 'Teh Melati', 5, 1, 1000);"));
    // PB01 gets 150,000 + 48,000 = 198,000, its whole total; PB06 gets 2,000 of its 5,000.
    addPayment("PB01", 1, 150000);
    addPayment("PB01", 2, 48000);
    addPayment("PB06", 3, 2000);
    // Supplier 1's payables list only PB06 and PB01, newest first; the purchases on terms 1 and
    // the other supplier's PB02 do not appear.
    auto ds = open(BeliPayablesSQL(1));
    EXPECT_EQ(column(ds.get(), QStringLiteral("nofaktur")), (QStringList{"PB06", "PB01"}));
    EXPECT_EQ(amount(ds.get(), 1, "totalygdibayarkan"), Decimal(198000));
    // Remaining debts: 198,000 − 198,000 = 0 for PB01 and 5,000 − 2,000 = 3,000 for PB06.
    EXPECT_EQ(amount(ds.get(), 1, "sisaHutang"), Decimal(0));
    EXPECT_EQ(amount(ds.get(), 0, "sisaHutang"), Decimal(3000));

    // The pick reads it again on OK: a payment saved meanwhile counts.
    whenModalShows<TfrmDataBeli>([](TfrmDataBeli* pick) {
        // In payables mode the option panel is hidden, and the remaining-debt column is shown with
        // its caption.
        EXPECT_TRUE(pick->payablesMode());
        EXPECT_FALSE(pick->pnlOption->isVisible());
        const int sisa = pick->qryDaftar->fieldIndex(QStringLiteral("sisaHutang"));
        EXPECT_FALSE(pick->dbgDaftar->isColumnHidden(sisa));
        EXPECT_EQ(pick->dsDaftar->headerData(sisa, Qt::Horizontal).toString(), QStringLiteral("Sisa Hutang"));
        // The footer adds the remaining debts: 0 + 3,000 = 3,000.
        EXPECT_TRUE(pick->ftrDaftar->text().contains(QStringLiteral("Sisa Hutang: 3.000")))
            << pick->ftrDaftar->text().toStdString();
        ASSERT_TRUE(pick->qryDaftar->locate(QStringLiteral("nofaktur"), QStringLiteral("PB06")));
        // A 500 payment saved elsewhere while the dialog is open.
        addPayment("PB06", 4, 500, otherWorkstation().get());
        pick->btnPilih->click();
    });
    // The pick re-reads the row on OK, so PB06 comes back with 2,000 + 500 = 2,500 paid and 5,000
    // − 2,500 = 2,500 still owed.
    const TDataBeli picked =
        PickPembelian(QString(), BeliPayablesSQL(1), QString::fromLatin1(TfrmDataBeli::PayablesMode));
    EXPECT_EQ(picked.nofaktur, QStringLiteral("PB06"));
    EXPECT_EQ(picked.total, Decimal(5000));
    EXPECT_EQ(picked.totalygdibayarkan, Decimal(2500));
    EXPECT_EQ(picked.sisaHutang, Decimal(2500));
}

TEST_F(DataBeliTest, ASupplierWithPurchasesIsNotDeleted) {
    // Purchases name their supplier without a foreign key: the list refuses the delete itself.
    db()->Execute(QStringLiteral("INSERT INTO supplier (idsupplier, nama) VALUES (3, 'UD Tiga')"));
    // Only view and delete rights on the supplier menu.
    CurrentUser().hak[TfrmDataSupplier::MenuId] = haStatus | haHapus;
    TfrmDataSupplier list;
    // The list is read before the form is shown.
    list.OpenList();
    list.show();
    // Supplier 2 has PB02 and stays (1 row left); supplier 3 has no purchases and goes (0 rows).
    // Both deletes are confirmed.
    for (const auto& [id, kept] : {std::pair{2, 1}, std::pair{3, 0}}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(list.qryDaftar->locate(QStringLiteral("idsupplier"), id));
        TMessageRecorder messages;
        messages.setNextAnswer(true);
        list._Delete->trigger();
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM supplier WHERE idsupplier = %1").arg(id)), kept);
    }
}

} // namespace
