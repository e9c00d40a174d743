// The goods search and the document-line search as a user drives them: what the dialog shows,
// the keys that move between the search box and the rows, picking and cancelling.
#include "CariBarang.h"
#include "CariBarangTransaksi.h"
#include "GoodsSearchFixture.h"
#include "KvDatasetModel.h"
#include "KvExceptions.h"
#include "KvMessages.h"
#include "ListScreenDriver.h"
#include "TestServer.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class CariBarangTest : public ShopDbTest {
protected:
    static void SetUpTestSuite() {
        ShopDbTest::SetUpTestSuite();
        FillGoodsSearchShop(db());
    }

    // The titles of the grid's shown columns, left to right.
    static QStringList columnTitles(TfrmCariBarang* dlg) {
        QStringList titles;
        QHeaderView* header = dlg->dbgDaftar->horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                titles << dlg->dsDaftar->headerData(logical, Qt::Horizontal).toString();
        }
        return titles;
    }

    // The grid's current row moved to the first row whose field equals value.
    static void selectRow(TfrmCariBarang* dlg, const char* field, const QString& value) {
        ASSERT_TRUE(dlg->qryDaftar->locate(QString::fromLatin1(field), value)) << value.toStdString();
        dlg->dbgDaftar->setFocus();
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    TMessageRecorder messages;
};

TEST_F(CariBarangTest, TheKeywordNarrowsTheRowsAndEnterPicksTheChosenOne) {
    whenModalShows<TfrmCariBarang>([this](TfrmCariBarang* dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Cari Barang");
        EXPECT_TRUE(dlg->pnlTitle->text().endsWith("Cari Barang"));
        EXPECT_EQ(columnTitles(dlg), QStringList({"Kode Barang", "Nama", "Gudang", "Harga Jual", "Stok",
                                                  "Satuan", "Merk", "Tipe", "Kategori"}));
        EXPECT_EQ(dlg->edtKeyword->text(), "teh");
        EXPECT_EQ(focused(), dlg->edtKeyword);
        EXPECT_EQ(dlg->ftrDaftar->text(), "1 data");
        EXPECT_FALSE(dlg->pnlButton->isVisible()) << "nothing to add, change or delete here";

        // "(" goes to the rows and is not typed.
        QTest::keyClick(dlg->edtKeyword, '(');
        EXPECT_EQ(focused(), dlg->dbgDaftar);
        EXPECT_EQ(dlg->edtKeyword->text(), "teh");
        // The list commands are gone: no delete question.
        QTest::keyClick(dlg->dbgDaftar, Qt::Key_Delete, Qt::ShiftModifier);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
        QTest::keyClick(dlg->dbgDaftar, Qt::Key_Return);
    });
    const TBarangRecord r = CariBarang("teh", " and bs.idgudang=1 and idharga=1");
    EXPECT_EQ(r.kodebarang, "B002");
    EXPECT_EQ(r.kode, "TEH-01");
    EXPECT_EQ(r.nama, "Teh Kotak");
    EXPECT_EQ(r.asalgudang, "Toko");
    EXPECT_EQ(r.idgudang, 1);
    EXPECT_EQ(r.idharga, 1);
    EXPECT_EQ(r.satuan, "Pcs");
    EXPECT_EQ(r.hargajual, Decimal(10)); // 120 a box of 12
    EXPECT_EQ(r.totalstok, Decimal(0));
    EXPECT_TRUE(r.konsinyasi);
    EXPECT_EQ(r.hargapokok, Decimal(8));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}

TEST_F(CariBarangTest, PilihTakesTheRowTheUserMovedTo) {
    whenModalShows<TfrmCariBarang>([](TfrmCariBarang* dlg) {
        // KOPI-B is kept in two warehouses; the user walks down to the second one's row.
        ASSERT_EQ(dlg->ftrDaftar->text(), "2 data");
        const int gudang = dlg->qryDaftar->fieldIndex("idgudang");
        const int target = dlg->qryDaftar->value(0, gudang).toInt() == 3 ? 0 : 1;
        dlg->dbgDaftar->setFocus();
        for (int i = 0; i < target; ++i)
            QTest::keyClick(dlg->dbgDaftar, Qt::Key_Down);
        dlg->btnPilih->click();
    });
    const TBarangRecord r = CariBarang("kopi-b");
    EXPECT_EQ(r.kodebarang, "B005");
    EXPECT_EQ(r.idgudang, 3);
    EXPECT_EQ(r.asalgudang, "Cabang");
    EXPECT_EQ(r.totalstok, Decimal(2));
}

TEST_F(CariBarangTest, CancellingLeavesTheKeyEmpty) {
    whenModalShows<TfrmCariBarang>([](TfrmCariBarang* dlg) {
        // For looking at it: LUMBARA_SCREENSHOT_DIR=/tmp/shots saves the dialog as the user sees it.
        const QString shots = qEnvironmentVariable("LUMBARA_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            dlg->grab().save(QDir(shots).filePath("CariBarang.png"));
        QTest::keyClick(dlg->edtKeyword, Qt::Key_Escape);
    });
    EXPECT_TRUE(CariBarang(QString(), " and bs.idgudang=1").isNull());
}

// Quotes stay in the search box: the keyword filters the rows read, it never reaches the SQL.
TEST_F(CariBarangTest, AKeywordWithAQuoteIsHarmless) {
    whenModalShows<TfrmCariBarang>([this](TfrmCariBarang* dlg) {
        EXPECT_EQ(dlg->ftrDaftar->text(), "0 data");
        QTest::keyClicks(dlg->edtKeyword, "'");
        EXPECT_TRUE(waitUntil([dlg] { return !dlg->tmrCari->isActive(); }));
        EXPECT_EQ(dlg->ftrDaftar->text(), "0 data");
        dlg->edtKeyword->clear();
        QTest::keyClicks(dlg->edtKeyword, "mie");
        EXPECT_TRUE(waitUntil([dlg] { return !dlg->tmrCari->isActive(); }));
        EXPECT_EQ(dlg->ftrDaftar->text(), "6 data");
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
        QTest::keyClick(dlg->edtKeyword, Qt::Key_Escape);
    });
    EXPECT_TRUE(CariBarang("Mie' or '1'='1", QString()).isNull());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}

// A suffix the server refuses: nothing shows, the caller gets the error to report its way.
TEST_F(CariBarangTest, ARefusedStatementThrowsAndLeavesNoDialog) {
    EXPECT_THROW(CariBarang(QString(), " and nosuchcolumn = 1"), EDatabaseError);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfrmCariBarang*>(w), nullptr);
}

TEST_F(CariBarangTest, TheLineSearchReturnsTheLineWithAWholeQuantity) {
    const QString suffix = " WHERE jd.nonota='JL0000001'";
    whenModalShows<TfrmCariBarang>([](TfrmCariBarang* dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Cari Barang");
        EXPECT_EQ(columnTitles(dlg), QStringList({"Kode Internal", "Kode Barang", "Nama Barang", "Id Satuan",
                                                  "Satuan", "Qty", "Harga"}));
        EXPECT_EQ(dlg->ftrDaftar->text(), "3 data");
        selectRow(dlg, "kodebarang", "B001");
        // The quantity as sold is what the user sees.
        const int qty = dlg->qryDaftar->fieldIndex("qty");
        EXPECT_EQ(dlg->qryDaftar->displayText(dlg->qryDaftar->recNo(), qty), "2,5");
        QTest::keyClick(dlg->dbgDaftar, Qt::Key_Return);
    });
    const TBarangTransaksiRecord r = CariBarangTransaksi(QString(), "jual", suffix);
    EXPECT_EQ(r.kodebarang, "B001");
    EXPECT_EQ(r.kode, "MIE-01");
    EXPECT_EQ(r.nama, "Mie Goreng");
    EXPECT_EQ(r.satuan, "Pcs");
    EXPECT_EQ(r.idsatuan, 1);
    EXPECT_EQ(r.qty, 2);
    EXPECT_EQ(r.harganota, Decimal(2550));

    whenModalShows<TfrmCariBarang>([](TfrmCariBarang* dlg) {
        EXPECT_EQ(dlg->edtKeyword->text(), "kopi");
        EXPECT_EQ(dlg->ftrDaftar->text(), "1 data");
        QTest::keyClick(dlg->edtKeyword, Qt::Key_Escape);
    });
    EXPECT_TRUE(CariBarangTransaksi("kopi", "jual", suffix).isNull());
}

} // namespace
