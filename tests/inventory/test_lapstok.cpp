/*
 * Tests the stock-as-at-a-date report, both its SQL from LapStokPertanggalSQL for several days and
 * filters, and the TfrmLaporanStok screen's checks before it previews and renders. rows() opens
 * the SQL read-only and flattens each row into "warehouse kode stock price unit", so one list
 * comparison checks the values and the order. SetUp fills the stock-shop fixture and sets user 1;
 * TearDown deletes any TfrmBase widget still in OpenForms() and clears the user.
 */
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvReportExport.h"
#include "KvReports.h"
#include "LapStok.h"
#include "ListScreenDriver.h"
#include "StockCategoryPanel.h"
#include "StockReportFixture.h"
#include "StockReportSQL.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QTest>

namespace {

class LapStokTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillStockShop(db());
        ClearUser();
        CurrentUser().iduser = 1;
    }
    void TearDown() override {
        for (QWidget* w : OpenForms())
            if (qobject_cast<TfrmBase*>(w))
                delete w;
        ClearUser();
    }

    // The report's rows as "warehouse kode stock price unit".
    static QStringList rows(const QString& sql) {
        // The dataset lives on the stack and every value is read before rows returns.
        TKvDataset ds(db());
        ds.setReadOnly(true);
        ds.setSQL(sql);
        ds.open();
        QStringList out;
        // The field index is looked up by name on every call; the lambdas capture the dataset by
        // reference.
        auto text = [&](int row, const char* f) {
            return ds.value(row, ds.fieldIndex(QString::fromLatin1(f))).toString();
        };
        auto qty = [&](int row, const char* f) {
            return FormatFloat(QStringLiteral("0.##"), Decimal::fromString(text(row, f)));
        };
        // Empty text fields still take their place in the string, so a goods with no warehouse and
        // no unit reads " BARU 0 0 ", with a leading and a trailing space.
        for (int r = 0; r < ds.recordCount(); ++r)
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(text(r, "asalgudang"), text(r, "kode"), qty(r, "total_stok"),
                            qty(r, "hargajual1"), text(r, "satuanhargajual1"));
        return out;
    }
};

TEST_F(LapStokTest, StockAsAtADayCountsTheWholeDay) {
    struct Case {
        QDate day;
        QStringList expected;
    };
    // Ordered by warehouse name (the goods without any warehouse first), type, brand, name.
    // Soap's tier-1 price is per box; the new goods has none. The service and the goods no longer
    // sold never show; the back store is listed for the soap transferred there, though it has no
    // pair for it.
    const QList<Case> cases = {
        {QDate(2024, 2, 29),
         {" BARU 0 0 ", "Gudang Belakang SBN 0 11000 Box", "Toko SBN 0 11000 Box", "Toko TEH 0 1500 Pcs"}},
        {QDate(2024, 3, 15),
         {" BARU 0 0 ", "Gudang Belakang SBN 3 11000 Box", "Toko SBN 16 11000 Box", "Toko TEH 50 1500 Pcs"}},
        // The box sold at 23:59 counts on its day.
        {QDate(2024, 3, 31),
         {" BARU 0 0 ", "Gudang Belakang SBN 3 11000 Box", "Toko SBN 4 11000 Box", "Toko TEH 46 1500 Pcs"}},
    };
    for (const Case& c : cases) {
        // The day in ISO form labels any failure with its case.
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(rows(LapStokPertanggalSQL(c.day)), c.expected);
    }
}

TEST_F(LapStokTest, FiltersNarrowTheReport) {
    struct Case {
        const char* name;
        TStockFilter filter;
        QStringList expected;
    };
    // Each filter sets one field and leaves the rest at their defaults, and every case reports as
    // at 31 March.
    TStockFilter gudang, merk, tipe, barang;
    gudang.idgudang = 2;
    merk.idmerk = 2;
    tipe.idtipe = 1;
    barang.kodebarang = QStringLiteral("B01");
    const QList<Case> cases = {
        {"warehouse", gudang, {"Gudang Belakang SBN 3 11000 Box"}},
        {"brand", merk, {"Toko TEH 46 1500 Pcs"}},
        {"type", tipe, {" BARU 0 0 ", "Gudang Belakang SBN 3 11000 Box", "Toko SBN 4 11000 Box"}},
        {"goods", barang, {"Gudang Belakang SBN 3 11000 Box", "Toko SBN 4 11000 Box"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows(LapStokPertanggalSQL(QDate(2024, 3, 31), c.filter)), c.expected);
    }
}

TEST_F(LapStokTest, PreviewChecksItsChoicesFirst) {
    TMessageRecorder messages;
    {
        // Never shown, so no report is chosen yet.
        TfrmLaporanStok frm;
        frm._Cetak->trigger();
        // The not-found text is not expected here; the first refusal concerns the report choice.
        EXPECT_EQ(messages.last(), QStringLiteral("Laporan belum dipilih"));
    }
    TfrmLaporanStok frm;
    frm.show();
    // Showing the form chooses a report, and the title carries its name.
    ASSERT_TRUE(frm.reportChosen());
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Laporan Stok Barang :: Laporan Stok Pertanggal"));
    frm.dtpTanggal->setDate(QDate(2024, 3, 31));
    TStockCategoryPanel* k = frm.pnlKategori;

    struct Case {
        QCheckBox* box;
        const char* message;
    };
    // A ticked category with no value chosen refuses the preview with its own message; each box is
    // unticked again so the next case checks only its own box.
    for (const Case& c : {Case{k->chkGudang, "Gudang harus diisi"}, Case{k->chkMerk, "Merk harus diisi"},
                          Case{k->chkTipe, "Tipe harus diisi"}, Case{k->chkBarang, "Barang harus diisi"}}) {
        SCOPED_TRACE(c.message);
        messages.clear();
        c.box->setChecked(true);
        frm._Cetak->trigger();
        EXPECT_EQ(messages.last(), QString::fromLatin1(c.message));
        EXPECT_FALSE(frm.report()->IsShowing());
        c.box->setChecked(false);
    }

    // The empty warehouse has nothing to report.
    messages.clear();
    // Warehouse 3 holds nothing, so the preview stops with the not-found message.
    k->SetCategory(k->chkGudang, 3, QStringLiteral("Gudang Kosong"));
    frm._Cetak->trigger();
    EXPECT_EQ(messages.last(), QStringLiteral("Data tidak ditemukan"));
    EXPECT_FALSE(frm.report()->IsShowing());

    messages.clear();
    k->chkGudang->setChecked(false);
    frm._Cetak->trigger();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    // The alias names the dataset the report template reads.
    EXPECT_EQ(frm.report()->Alias, QStringLiteral("LaporanStok"));
    frm.report()->FileName = QStringLiteral(REPORT_DIR "/LapStokPertanggal.fr3");
    const auto rendered = frm.report()->Render();
    ASSERT_TRUE(rendered);
    const QString plain = rendered->plainText();
    // The rendered price appears as "11.000", with a dot grouping the thousands of 11000.
    for (const char* e : {"Laporan Stok Pertanggal", "31", "Sabun Mandi", "11.000", "Box", "46"})
        EXPECT_TRUE(plain.contains(QString::fromUtf8(e))) << e << "\n" << plain.toStdString();
    // LUMBARA_REPORT_PDF_DIR keeps the PDF, to look at.
    const QString keep = qEnvironmentVariable("LUMBARA_REPORT_PDF_DIR");
    // The PDF is written only when the variable is set and not empty.
    if (!keep.isEmpty())
        ExportPdf(*rendered, QDir(keep).filePath(QStringLiteral("LapStokPertanggal.pdf")));
}

} // namespace
