/*
 * Tests the stock card list, its printed per-goods and per-warehouse balances, and the goods
 * activity screen against the stock-shop fixture. Each test either drives a form through SetPeriod
 * and its filter button or actions, or opens the SQL builders directly with open(), then reads
 * columns as string lists and compares them in list order. SetUp fills the fixture and gives user
 * 1 status and print rights on both menus. TearDown deletes every TfrmBase widget still in
 * OpenForms() and clears the user, so no form or right carries into the next test.
 */
#include "AktifitasBarang.h"
#include "KartuStok.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvPeriodPanel.h"
#include "KvReports.h"
#include "ListScreenDriver.h"
#include "StockCategoryPanel.h"
#include "StockReportFixture.h"
#include "StockReportSQL.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

namespace {

// The period runs to the 31st, and the expectations below depend on the movement at 23:59 of that
// day falling inside it.
const TKvPeriod March{QDate(2024, 3, 1), QDate(2024, 3, 31)};

class KartuStokTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillStockShop(db());
        ClearUser();
        CurrentUser().iduser = 1;
        // Rights are bit flags stored per menu id; both screens get status and print combined with
        // bitwise or.
        CurrentUser().hak[TfrmKartuStok::MenuId] = haStatus | haCetak;
        CurrentUser().hak[TfrmAktifitasBarang::MenuId] = haStatus | haCetak;
    }
    void TearDown() override {
        for (QWidget* w : OpenForms())
            if (qobject_cast<TfrmBase*>(w))
                delete w;
        ClearUser();
    }

    // The dataset is opened before it is returned, so a caller can read recordCount on the
    // temporary at once; the unique_ptr frees it at the end of that expression.
    static std::unique_ptr<TKvDataset> open(const QString& sql) {
        auto ds = std::make_unique<TKvDataset>(db());
        ds->setReadOnly(true);
        ds->setSQL(sql);
        ds->open();
        return ds;
    }
    // The field index is looked up once by name; a dataset with no rows yields an empty list,
    // which matches the empty expectation of the kind 10 case.
    static QStringList column(TKvDataset* ds, const char* field) {
        QStringList values;
        const int i = ds->fieldIndex(QString::fromLatin1(field));
        for (int row = 0; row < ds->recordCount(); ++row)
            values << ds->value(row, i).toString();
        return values;
    }
    // Quantities as whole numbers ("24", not "24.0000").
    static QStringList quantities(TKvDataset* ds, const char* field) {
        QStringList values;
        const int i = ds->fieldIndex(QString::fromLatin1(field));
        for (int row = 0; row < ds->recordCount(); ++row)
            values << FormatFloat(QStringLiteral("0.##"), Decimal::fromString(ds->value(row, i).toString()));
        return values;
    }
};

TEST_F(KartuStokTest, MonthListsEveryCardRowUpToTheLastMinuteWithItsSums) {
    TfrmKartuStok frm;
    frm.show();
    frm.SetPeriod(March);
    // The click runs the list query for the period set just before it; qryDaftar is read only
    // after that.
    frm.btnFilter->click();
    TKvDataset* ds = frm.qryDaftar;
    // By goods, warehouse, then date: the sale at 23:59 of the 31st is in, 1 April 00:00 is not,
    // and the transfer shows on both warehouses.
    EXPECT_EQ(column(ds, "kodetransaksi"),
              (QStringList{"PB01", "JL01", "MS01", "JL02", "MS01", "PB01", "ST01"}));
    // The two MS01 rows are the two sides of one transfer: the third row leaves the shop with 3
    // out, the fifth enters the back store with 3 in.
    EXPECT_EQ(column(ds, "asalgudang"),
              (QStringList{"Toko", "Toko", "Toko", "Toko", "Gudang Belakang", "Toko", "Toko"}));
    EXPECT_EQ(quantities(ds, "stok_in"), (QStringList{"24", "0", "0", "0", "3", "50", "0"}));
    EXPECT_EQ(quantities(ds, "stok_out"), (QStringList{"0", "5", "3", "12", "0", "0", "4"}));
    // mid(2, 3) takes the third to fifth rows, which are MS01, JL02 and MS01.
    EXPECT_EQ(column(ds, "namajenistransaksi").mid(2, 3),
              (QStringList{"Mutasi Barang", "Penjualan", "Mutasi Barang"}));
    // The footer sums the rows above: in is 24 + 3 + 50 = 77, out is 5 + 3 + 12 + 4 = 24, over 7
    // rows.
    EXPECT_EQ(frm.ftrDaftar->text(), QStringLiteral("7    DATA    TOTAL    Stok In: 77    Stok Out: 24"));

    // A month without movements: nothing, and sums of 0.
    frm.SetPeriod({QDate(2024, 1, 1), QDate(2024, 1, 31)});
    frm.btnFilter->click();
    EXPECT_EQ(ds->recordCount(), 0);
    // An empty result still writes the footer, with a count of 0 and zero sums.
    EXPECT_EQ(frm.ftrDaftar->text(), QStringLiteral("0    DATA    TOTAL    Stok In: 0    Stok Out: 0"));
}

TEST_F(KartuStokTest, EachFilterNarrowsTheCard) {
    struct Case {
        const char* name;
        TStockFilter filter;
        QStringList expected; // kodetransaksi in list order
    };
    // An empty QVariant, an empty code or kind 0 leaves that filter off, as the single-filter
    // cases show by matching on one field only.
    auto filter = [](QVariant gudang, QVariant merk, QVariant tipe, QString barang, int kind) {
        TStockFilter f;
        f.idgudang = gudang;
        f.idmerk = merk;
        f.idtipe = tipe;
        f.kodebarang = barang;
        f.jenistransaksi = kind;
        return f;
    };
    // In March the first five list rows belong to B01 and the last two to B02, so brand 2 and
    // goods B02 pick the same two rows, type 1 picks the five B01 rows, and the last case shows
    // that two filters combine.
    const QList<Case> cases = {
        {"warehouse", filter(2, {}, {}, {}, 0), {"MS01"}},
        {"brand", filter({}, 2, {}, {}, 0), {"PB01", "ST01"}},
        {"type", filter({}, {}, 1, {}, 0), {"PB01", "JL01", "MS01", "JL02", "MS01"}},
        {"goods", filter({}, {}, {}, QStringLiteral("B02"), 0), {"PB01", "ST01"}},
        {"transfer kind", filter({}, {}, {}, {}, 3), {"MS01", "MS01"}},
        {"kind 10, none in March", filter({}, {}, {}, {}, 10), {}},
        {"warehouse and sales", filter(1, {}, {}, {}, 1), {"JL01", "JL02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The SQL is opened directly, without a form, once per case.
        auto ds = open(KartuStokListSQL(March.from, March.to, c.filter));
        EXPECT_EQ(column(ds.get(), "kodetransaksi"), c.expected);
    }
    // The drop-down's last kind is code 10.
    EXPECT_EQ(JenisTransaksiNames().size(), 10);
    // indexOf is zero-based, so adding 1 gives the kind code; the last of the 10 names is code 10.
    EXPECT_EQ(JenisTransaksiNames().indexOf(QStringLiteral("Penukaran ke Pelanggan")) + 1, 10);
}

TEST_F(KartuStokTest, TickedFiltersStayWhileThePeriodMoves) {
    TfrmKartuStok frm;
    frm.show();
    frm.SetPeriod(March);
    frm.btnFilter->click();
    TStockCategoryPanel* k = frm.pnlKategori;

    // SetCategory ticks the warehouse and applies it at once, with no click on the filter button.
    k->SetCategory(k->chkGudang, 2, QStringLiteral("Gudang Belakang"));
    EXPECT_EQ(column(frm.qryDaftar, "kodetransaksi"), QStringList{"MS01"});
    // Moving a month forward and back reruns the query for March, and the ticked warehouse stays
    // applied.
    frm.pnlOptTanggal->_NextMonth->trigger();
    frm.pnlOptTanggal->_PrevMonth->trigger();
    EXPECT_EQ(column(frm.qryDaftar, "kodetransaksi"), QStringList{"MS01"});

    // Ticking the kind applies "Penjualan" at once; choosing another kind applies it too.
    k->chkGudang->setChecked(false);
    k->chkJenisTransaksi->setChecked(true);
    EXPECT_EQ(k->cbJenisTransaksi->currentText(), QStringLiteral("Penjualan"));
    EXPECT_EQ(column(frm.qryDaftar, "kodetransaksi"), (QStringList{"JL01", "JL02"}));
    // setCurrentIndex alone does not emit the Qt activated signal, so the test emits it itself, as
    // a user choice would.
    k->cbJenisTransaksi->setCurrentIndex(3);
    emit k->cbJenisTransaksi->activated(3);
    EXPECT_EQ(column(frm.qryDaftar, "kodetransaksi"), QStringList{"ST01"});
    k->chkJenisTransaksi->setChecked(false);
    // With both boxes unticked, all 7 March rows come back.
    EXPECT_EQ(frm.qryDaftar->recordCount(), 7);
}

TEST_F(KartuStokTest, PrintedCardBalancesEachGoodsAndWarehouse) {
    struct Case {
        const char* name;
        TKvPeriod period;
        QStringList pairs; // goods/warehouse: opening, in, out, closing
    };
    // March soap in the shop: 24 in, 5 + 3 + 12 = 20 out, closing 4. On the 31st alone its opening
    // is 24 - 5 - 3 = 16, and only the 12 sold that day go out.
    const QList<Case> cases = {
        {"March", March, {"B01/1: 0 24 20 4", "B01/2: 0 3 0 3", "B02/1: 0 50 4 46"}},
        // Only the tea moved in April; its opening balance is March's closing one.
        {"April", {QDate(2024, 4, 1), QDate(2024, 4, 30)}, {"B02/1: 46 0 2 44"}},
        {"the last day", {QDate(2024, 3, 31), QDate(2024, 3, 31)}, {"B01/1: 16 0 12 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto ds = open(KartuStokPrintSQL(c.period.from, c.period.to));
        const QStringList goods = column(ds.get(), "kodebarang");
        const QStringList wh = column(ds.get(), "idgudang");
        const QStringList a = quantities(ds.get(), "saldoawal"), i = quantities(ds.get(), "masuk"),
                          o = quantities(ds.get(), "keluar"), z = quantities(ds.get(), "saldoakhir");
        QStringList pairs;
        // Each row is turned into one "goods/warehouse: opening in out closing" string, so one
        // comparison checks both the values and the row order.
        for (int r = 0; r < goods.size(); ++r)
            pairs << QStringLiteral("%1/%2: %3 %4 %5 %6").arg(goods[r], wh[r], a[r], i[r], o[r], z[r]);
        EXPECT_EQ(pairs, c.pairs);
    }
}

TEST_F(KartuStokTest, PrintedCardRenders) {
    TfrmKartuStok frm;
    frm.show();
    frm.SetPeriod(March);
    frm.btnFilter->click();
    // The recorder keeps every message shown while it lives; the first check wants none from
    // printing.
    TMessageRecorder messages;
    frm._Cetak->trigger();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    // Rendering needs the dataset the print action attached to the report, so the test stops here
    // if there is none.
    ASSERT_TRUE(frm.report()->Dataset);
    // REPORT_DIR is a string literal macro joined to the file name at compile time.
    frm.report()->FileName = QStringLiteral(REPORT_DIR "/KartuStok.fr3");
    const auto rendered = frm.report()->Render();
    ASSERT_TRUE(rendered);
    const QString plain = rendered->plainText();
    // The expected texts include the tea's closing balance of 46 in the shop.
    for (const char* e : {"Kartu Stok", "Sabun Mandi", "Gudang Belakang", "Teh Melati", "46"})
        EXPECT_TRUE(plain.contains(QString::fromUtf8(e))) << e << "\n" << plain.toStdString();
    // The preview is closed before the second print attempt.
    frm.report()->ClosePreview();

    // An empty period prints nothing.
    frm.SetPeriod({QDate(2024, 1, 1), QDate(2024, 1, 31)});
    frm._Cetak->trigger();
    EXPECT_EQ(messages.last(), QStringLiteral("Data tidak ditemukan"));
}

TEST_F(KartuStokTest, ActivityListsEveryLineOfTheGoodsNewestFirst) {
    // One row per document line of goods B01 in March, newest first, including unposted documents,
    // which the card list leaves out.
    auto ds = open(AktifitasBarangSQL(QStringLiteral("B01"), March.from, March.to));
    QStringList rows;
    const QStringList kind = column(ds.get(), "jenistransaksi"), no = column(ds.get(), "kodetransaksi"),
                      wh = column(ds.get(), "asalgudang"), unit = column(ds.get(), "satuan"),
                      posted = column(ds.get(), "posting"), qty = quantities(ds.get(), "qty");
    // Quantities stay in each line's own unit: JL02 shows 1 Box here, while the card counts it as
    // 12 out, and PB01 shows 2 Box against 24 in.
    for (int r = 0; r < kind.size(); ++r)
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(no[r], kind[r], qty[r], unit[r], wh[r], posted[r]);
    // Quantities as entered in the line's unit; unposted documents listed with their flag; the
    // sale of 23:59 on the last day included.
    EXPECT_EQ(rows, (QStringList{"JL02 Penjualan 1 Box Toko 1", "PP01 Penukaran ke Pelanggan 1 Pcs Toko 0",
                                 "PP01 Pengembalian dari Pelanggan 1 Pcs Gudang Belakang 0",
                                 "JL04 Penjualan 1 Pcs Toko 0", "MS01 Mutasi Asal 3 Pcs Toko 1",
                                 "MS01 Mutasi Tujuan 3 Pcs Gudang Belakang 1", "JL01 Penjualan 5 Pcs Toko 1",
                                 "PB01 Pembelian 2 Box Toko 1"}));
    // Another goods' lines and another month stay out.
    EXPECT_EQ(open(AktifitasBarangSQL(QStringLiteral("B02"), March.from, March.to))->recordCount(), 2);
    // April has no B01 lines, though the tea sold on 1 April shows that other goods move that
    // month.
    EXPECT_EQ(
        open(AktifitasBarangSQL(QStringLiteral("B01"), QDate(2024, 4, 1), QDate(2024, 4, 30)))->recordCount(),
        0);
}

TEST_F(KartuStokTest, ActivityScreenShowsTheGoodsStockTotal) {
    TfrmAktifitasBarang frm;
    frm.show();
    frm.SetPeriod(March);
    // With no goods chosen, the filter shows no rows.
    frm.ClearBarang();
    frm.FilterExecute();
    EXPECT_EQ(frm.qryDaftar->recordCount(), 0);

    struct Case {
        const char* goods;
        const char* stock; // over every warehouse, now
        const char* unit;
        int rows;
    };
    // Soap: 4 in the shop and 3 in the back store; tea 46 - 2 sold on 1 April; a service: 0.
    const QList<Case> cases = {{"B01", "7", "Pcs", 8}, {"B02", "44", "Pcs", 2}, {"B03", "0", "Pcs", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goods);
        frm.SetBarang(QString::fromLatin1(c.goods));
        EXPECT_EQ(frm.edtStokTotal->text(), QString::fromLatin1(c.stock));
        EXPECT_EQ(frm.lblSatuan->text(), QString::fromLatin1(c.unit));
        EXPECT_EQ(frm.qryDaftar->recordCount(), c.rows);
    }

    // A goods another workstation deleted meanwhile: told, and nothing shown.
    TMessageRecorder messages;
    // B99 is not in the fixture, so choosing it gives the not-found message and leaves no goods
    // chosen.
    RunCommand([&] { frm.SetBarang(QStringLiteral("B99")); });
    EXPECT_EQ(messages.last(), QStringLiteral("Data tidak ditemukan"));
    EXPECT_TRUE(frm.kodebarang().isEmpty());
}

} // namespace
