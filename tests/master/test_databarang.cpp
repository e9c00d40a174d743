// The goods list and the goods editor as a user drives them: the list's columns, stock selector
// and warehouse grid, a goods entered tab by tab, a refused save, the keys of the editor's
// grids, deleting, rights and the printed list.
#include "DataBarang.h"
#include "DataGudang.h"
#include "DataKategoriBarang.h"
#include "DataMerk.h"
#include "DataSatuan.h"
#include "DataTipe.h"
#include "GoodsDocument.h"
#include "GoodsFixture.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvMessages.h"
#include "KvReportEngine.h"
#include "KvReports.h"
#include "ListScreenDriver.h"
#include "PrintQt.h"
#include "TambahBarang.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The confirmation the goods editor reports after a successful save; the save tests compare the
// whole message list with it.
const QString Saved = QStringLiteral("Data telah disimpan.");

// Goods list tests on top of ListScreenTest, which supplies openList, focused, scalar and the
// recorded messages; each test starts from the goods masters and, when it calls fillGoods, from
// two saved goods.
class DataBarangTest : public ListScreenTest<TfrmDataBarang> {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillGoodsMasters(db());
        // Full rights on the goods list and on each master its editor opens a picker for, so no
        // picker or command is refused unless a test lowers a right itself.
        for (int id : {TfrmDataBarang::MenuId, TfrmDataSatuan::MenuId, TfrmDataGudang::MenuId,
                       TfrmDataMerk::MenuId, TfrmDataTipe::MenuId, TfrmDataKategoriBarang::MenuId})
            CurrentUser().hak[size_t(id)] = HakSemua;
        // The saved goods row records this user; the new-goods test expects the 3 at the end of
        // its concatenated row.
        CurrentUser().iduser = 3;
    }

    // "KOPI" (tier 1 per box of 12 at 120, in Toko with 7 and Gudang Belakang with -2) and the
    // service "SRV" (kept in Toko, no card rows).
    static void fillGoods() {
        // Goods are written through the same document the editor uses, so the list and editor
        // tests read rows shaped as a real save leaves them.
        TGoodsDocument kopi(db());
        kopi.New();
        kopi.SetValue(QStringLiteral("Kode"), QStringLiteral("KOPI"));
        kopi.SetValue(QStringLiteral("nama"), QStringLiteral("Kopi Bubuk"));
        kopi.SetValue(QStringLiteral("grup"), QStringLiteral("Barang"));
        kopi.SetKategori(1, QStringLiteral("Makanan"));
        kopi.SetMerk(1, QStringLiteral("Indofood"));
        kopi.SetTipe(1, QStringLiteral("Reguler"));
        kopi.SetSatuan(1, QStringLiteral("Pcs"));
        kopi.SetValue(QStringLiteral("multisatuan"), 1);
        kopi.SetValue(QStringLiteral("hargapokok"), QStringLiteral("8"));
        kopi.AddUnit(2, QStringLiteral("Box"));
        kopi.SetUnitQuantity(2, Decimal(12));
        kopi.EnsureTiers();
        kopi.SetTierUnit(1, 2, QStringLiteral("Box"));
        kopi.SetTierPrice(1, QStringLiteral("120"));
        kopi.SetTierUnit(2, 1, QStringLiteral("Pcs"));
        kopi.SetTierPrice(2, QStringLiteral("11"));
        kopi.AddStorage(1, QStringLiteral("Toko"));
        kopi.AddStorage(2, QStringLiteral("Gudang Belakang"));
        kopi.AddStorage(3, QStringLiteral("Cabang"));
        kopi.Save(1);
        // Card rows for the first saved goods, whose code the new-goods test shows is B0000001: 7
        // in warehouse 1 and -2 in warehouse 2, so KOPI's total stock is 7 + (-2) = 5 and Cabang
        // holds 0.
        AddCardRow(db(), QStringLiteral("B0000001"), 1, 1, 7);
        AddCardRow(db(), QStringLiteral("B0000001"), 2, 1, -2);

        // SRV is saved second and so takes B0000002, the code the delete and duplicate tests count
        // storage rows by.
        TGoodsDocument srv(db());
        srv.New();
        srv.SetValue(QStringLiteral("Kode"), QStringLiteral("SRV"));
        srv.SetValue(QStringLiteral("nama"), QStringLiteral("Antar Barang"));
        srv.SetValue(QStringLiteral("grup"), QStringLiteral("Jasa"));
        srv.SetSatuan(1, QStringLiteral("Pcs"));
        srv.AddStorage(1, QStringLiteral("Toko"));
        srv.Save(1);
    }

    // Reads a cell by field name through the grid's dataset model, so a check does not depend on
    // the order or visibility of the grid's columns.
    static QString cell(QTableView* grid, int row, const QString& field) {
        auto* model = static_cast<TKvDatasetModel*>(grid->model());
        return model->index(row, model->dataset()->fieldIndex(field)).data().toString();
    }

    // The offscreen platform does not hand the activation to a modal window over an open list,
    // nor back to it after a picker; focus checks need the window active.
    static void activate(QWidget* w) { QApplication::setActiveWindow(w); }

    // Picks the first row the picker TForm lists for the keyword it was given.
    template <class TForm> static void pickFirstRow() {
        // Ctrl+Return in the picker's keyword box takes the current row; this must be queued
        // before the click or key that opens the picker.
        whenModalShows<TForm>(
            [](TForm* dlg) { QTest::keyClick(dlg->edtKeyword, Qt::Key_Return, Qt::ControlModifier); });
    }
};

// Columns, price, total stock and the warehouse grid below the list, which follows the current row
// of the goods list.
TEST_F(DataBarangTest, TheListShowsPriceStockAndTheWarehousesOfTheCurrentGoods) {
    fillGoods();
    TfrmDataBarang* f = openList();
    EXPECT_EQ(f->pnlTitle->text().trimmed(), QStringLiteral("Daftar Barang"));
    QStringList captions;
    QHeaderView* header = f->dbgDaftar->horizontalHeader();
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v)))
            captions << f->dsDaftar->headerData(header->logicalIndex(v), Qt::Horizontal).toString();
    EXPECT_EQ(captions, (QStringList{"Kode Barang", "Nama", "Harga Pokok", "Harga Jual", "Total Stok", "Grup",
                                     "Kategori", "Merk", "Tipe", "Satuan", "Berpajak", "Multi Satuan",
                                     "Konsinyasi", "Tutup"}));
    // Ordered by group: goods before services.
    ASSERT_EQ(f->ftrDaftar->text(), QStringLiteral("2 data"));
    EXPECT_EQ(cell(f->dbgDaftar, 0, QStringLiteral("kode")), QStringLiteral("KOPI"));
    // The 10 is tier 1's 120 for a box of 12, divided by 12, and not tier 2's per-piece 11.
    EXPECT_EQ(cell(f->dbgDaftar, 0, QStringLiteral("hargajual")), QStringLiteral("10"));
    // 7 in Toko plus -2 in Gudang Belakang gives 5; SRV has no card rows and shows 0.
    EXPECT_EQ(cell(f->dbgDaftar, 0, QStringLiteral("totalstok")), QStringLiteral("5"));
    EXPECT_EQ(cell(f->dbgDaftar, 1, QStringLiteral("totalstok")), QStringLiteral("0"));

    // All three storage rows of KOPI are listed, Cabang's included, even though it has no stock
    // there.
    EXPECT_EQ(f->qryGudang->recordCount(), 3);
    EXPECT_EQ(cell(f->dbgGudang, 0, QStringLiteral("asalgudang")), QStringLiteral("Toko"));
    EXPECT_EQ(cell(f->dbgGudang, 1, QStringLiteral("stok")), QStringLiteral("-2"));
    // The warehouse footer sums the stock column: 7 + (-2) + 0 = 5.
    EXPECT_EQ(f->ftrGudang->text(), QStringLiteral("5"));
    // Moving down to SRV reads the warehouse grid again for that goods: one storage row, and 0 in
    // total.
    QTest::keyClick(f->dbgDaftar, Qt::Key_Down);
    EXPECT_EQ(f->qryGudang->recordCount(), 1);
    EXPECT_EQ(f->ftrGudang->text(), QStringLiteral("0"));

    // Each stock selector entry gives its row count and first goods: index 2 keeps only KOPI,
    // index 1 only SRV, and index 0 both. After each change the current row goes back to the first
    // one.
    const struct {
        int index;
        const char* footer;
        const char* first;
    } selections[] = {{2, "1 data", "KOPI"}, {1, "1 data", "SRV"}, {0, "2 data", "KOPI"}};
    for (const auto& s : selections) {
        SCOPED_TRACE(s.index);
        f->cmbStok->setCurrentIndex(s.index);
        EXPECT_EQ(f->ftrDaftar->text(), QString::fromLatin1(s.footer));
        EXPECT_EQ(f->qryDaftar->recNo(), 0);
        EXPECT_EQ(cell(f->dbgDaftar, 0, QStringLiteral("kode")), QString::fromLatin1(s.first));
    }
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}

// A new goods entered as a user does: the save and the tabs want the required fields in order,
// the category search offers the chosen group's categories only, "Multi Satuan" shows the unit
// tab, prices and warehouses go into the grids, and the list shows the saved goods.
TEST_F(DataBarangTest, ANewGoodsIsEnteredTabByTab) {
    // Nothing is filled in, so the editor opens on an empty list and every required field is still
    // missing.
    TfrmDataBarang* f = openList();
    bool ran = false;
    // ran shows that the steps ran at all; whenModalShows only records a failure, so
    // ASSERT_TRUE(ran) after the trigger stops the test if the editor never appeared.
    whenModalShows<TfrmTambahBarang>([&](TfrmTambahBarang* e) {
        ran = true;
        EXPECT_EQ(e->pnlTitle->text().trimmed(), QStringLiteral("Data Barang"));
        EXPECT_FALSE(e->btnBatal->isVisible());
        EXPECT_FALSE(e->pgcBarang->isTabVisible(e->pgcBarang->indexOf(e->tsSatuan)));

        struct Required {
            QWidget* edit;
            const char* warning;
            std::function<void()> give;
        };
        // Each entry gives the edit that should get focus, the exact warning and the input that
        // clears it. The entries are in the order the editor checks, so each give() brings the
        // next warning forward. The Satuan entry appears twice: once while the group is a service,
        // and once at the end, after category, brand and type.
        const Required required[] = {
            {e->edtKode, "Kode harus diisi", [&] { QTest::keyClicks(e->edtKode, QStringLiteral("TEH-01")); }},
            {e->edtNama, "Nama harus diisi",
             [&] { QTest::keyClicks(e->edtNama, QStringLiteral("Teh Melati")); }},
            {e->cbbGrup, "Grup harus diisi", [&] { e->cbbGrup->setCurrentIndex(1); }},
            // A service needs only its unit; back to goods, category, brand and type are wanted.
            {e->btnSatuan, "Satuan harus diisi", [&] { e->cbbGrup->setCurrentIndex(0); }},
            {e->btnKategori, "Kategori harus diisi",
             [&] {
                 // Only the group's categories are offered.
                 whenModalShows<TfrmDataKategoriBarang>([](TfrmDataKategoriBarang* dlg) {
                     EXPECT_EQ(dlg->ftrDaftar->text(), QStringLiteral("1 data"));
                     QTest::keyClick(dlg->edtKeyword, Qt::Key_Return, Qt::ControlModifier);
                 });
                 e->btnKategori->click();
             }},
            {e->btnMerk, "Merk harus diisi",
             [&] {
                 pickFirstRow<TfrmDataMerk>();
                 e->btnMerk->click();
             }},
            {e->btnTipe, "Tipe harus diisi",
             [&] {
                 pickFirstRow<TfrmDataTipe>();
                 e->btnTipe->click();
             }},
            {e->btnSatuan, "Satuan harus diisi",
             [&] {
                 pickFirstRow<TfrmDataSatuan>();
                 e->btnSatuan->click();
             }},
        };
        // Every warning must come twice: from the attempt to open the price tab and from the save
        // button. The save must then move focus to the edit named in the entry.
        for (const Required& r : required) {
            SCOPED_TRACE(r.warning);
            // activate runs before each round because a picker opened by the previous give()
            // leaves the editor inactive, and the focus check would fail.
            activate(e);
            messages.clear();
            // Showing the price tab checks as the save does, and stays on the general tab.
            e->pgcBarang->setCurrentWidget(e->tsHarga);
            EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(r.warning)});
            EXPECT_EQ(e->pgcBarang->currentWidget(), e->tsUmum);
            messages.clear();
            e->btnSimpan->click();
            EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(r.warning)});
            EXPECT_EQ(focused(), r.edit);
            r.give();
        }
        // The picked category and unit are shown in their read-only edits, which shows that the
        // pickers' rows arrived.
        EXPECT_EQ(e->edtKategori->text(), QStringLiteral("Makanan"));
        EXPECT_EQ(e->edtSatuan->text(), QStringLiteral("Pcs"));

        // The price tab now shows the 16 tiers.
        messages.clear();
        e->pgcBarang->setCurrentWidget(e->tsHarga);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
        // With the required fields given, the price tab opens without a warning and shows its 16
        // tier rows.
        ASSERT_EQ(e->dbgHarga->model()->rowCount(), 16);
        EXPECT_EQ(e->lblSatuanPokok->text(), QStringLiteral("Pcs"));
        // "999,5" is typed with a decimal comma; the saved row below expects hargapokok 1000.
        QTest::keyClicks(e->edtHargaPokok, QStringLiteral("999,5"));
        activate(e);
        // Typing "1" on the current price cell starts its editor with that digit, and focus moves
        // into the editor. So "500" goes to the editor, and the cell holds 1500.
        e->dbgHarga->setCurrentIndex(e->dbgHarga->model()->index(0, 1));
        e->dbgHarga->setFocus();
        QTest::keyClicks(e->dbgHarga, QStringLiteral("1"));
        QWidget* editor = focused();
        ASSERT_TRUE(editor && editor != e->dbgHarga);
        QTest::keyClicks(editor, QStringLiteral("500"));
        QTest::keyClick(editor, Qt::Key_Return);
        // The view commits a cell after the key.
        EXPECT_TRUE(
            waitUntil([&] { return e->dbgHarga->model()->index(0, 1).data().toString() == "1.500,00"; }));
        // F4 on the price grid opens the unit picker, and the queued pick puts its first row, Pcs,
        // in column 3 of the tier.
        pickFirstRow<TfrmDataSatuan>();
        QTest::keyClick(e->dbgHarga, Qt::Key_F4);
        EXPECT_EQ(e->dbgHarga->model()->index(0, 3).data().toString(), QStringLiteral("Pcs"));

        // "Multi Satuan" shows the unit tab, which offers a blank row to pick into.
        e->chkMultiSatuan->setChecked(true);
        EXPECT_TRUE(e->pgcBarang->isTabVisible(e->pgcBarang->indexOf(e->tsSatuan)));
        e->pgcBarang->setCurrentWidget(e->tsSatuan);
        // The unit grid offers only a blank row, which F4 fills from the picker.
        ASSERT_EQ(e->dbgSatuan->model()->rowCount(), 1);
        // The picker is queued for unit 2, which the saved barang_satuan row shows as Box,
        // converting to 1 of unit 1.
        whenModalShows<TfrmDataSatuan>([](TfrmDataSatuan* dlg) {
            ASSERT_TRUE(dlg->qryDaftar->locate(QStringLiteral("idsatuan"), 2));
            QTest::keyClick(dlg->dbgDaftar, Qt::Key_Return);
        });
        e->dbgSatuan->setCurrentIndex(e->dbgSatuan->model()->index(0, 1));
        QTest::keyClick(e->dbgSatuan, Qt::Key_F4);
        // Filling the blank row adds a new blank row below it, so the grid has 2 rows, with Box in
        // column 1 and the base unit Pcs in column 4.
        ASSERT_EQ(e->dbgSatuan->model()->rowCount(), 2);
        EXPECT_EQ(e->dbgSatuan->model()->index(0, 1).data().toString(), QStringLiteral("Box"));
        EXPECT_EQ(e->dbgSatuan->model()->index(0, 4).data().toString(), QStringLiteral("Pcs"));

        e->pgcBarang->setCurrentWidget(e->tsPenyimpanan);
        // Warehouses 2 and then 1 are picked, each into the last row. Each pick adds a blank row,
        // so two picks leave 3 rows.
        for (int w : {2, 1}) {
            whenModalShows<TfrmDataGudang>([w](TfrmDataGudang* dlg) {
                ASSERT_TRUE(dlg->qryDaftar->locate(QStringLiteral("idgudang"), w));
                QTest::keyClick(dlg->dbgDaftar, Qt::Key_Return);
            });
            const int blank = e->dbgPenyimpanan->model()->rowCount() - 1;
            e->dbgPenyimpanan->setCurrentIndex(e->dbgPenyimpanan->model()->index(blank, 0));
            QTest::keyClick(e->dbgPenyimpanan, Qt::Key_F4);
        }
        EXPECT_EQ(e->dbgPenyimpanan->model()->rowCount(), 3);

        messages.clear();
        activate(e);
        // Ctrl+S from the code edit saves like the button does: one confirmation, and the editor
        // closes.
        QTest::keyClick(e->edtKode, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(messages.texts(), QStringList{Saved});
        EXPECT_FALSE(e->isVisible());
    });
    // The insert command opens the editor modally, so every step above runs before this call
    // returns.
    f->_Insert->trigger();
    ASSERT_TRUE(ran);

    // The saved row: the new code B0000001, the typed fields, group Barang, hargapokok 1000 from
    // "999,5", multisatuan on, and user 3 from SetUp.
    EXPECT_EQ(scalar(QStringLiteral(
                  "select concat_ws('|', kodebarang, kode, nama, grup, hargapokok, multisatuan, iduser)"
                  " from barang")),
              QStringLiteral("B0000001|TEH-01|Teh Melati|Barang|1000|1|3"));
    // Only tier 1 was filled, so one price row is stored: 1500 for unit 1, Pcs.
    EXPECT_EQ(scalar(QStringLiteral(
                  "select group_concat(concat(idharga, ':', hargajual, ':', idsatuan)) from barang_harga")),
              QStringLiteral("1:1500.0000:1"));
    // Box (unit 2) is stored as 1 of Pcs (unit 1).
    EXPECT_EQ(scalar(QStringLiteral(
                  "select group_concat(concat(idsatuan_konv, ':', jumlahasli, ':', idsatuan_asli))"
                  " from barang_satuan")),
              QStringLiteral("2:1.0000:1"));
    // Only the two picked warehouses are stored; the blank row left in the grid is not saved.
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(idgudang order by idgudang) from barang_stok")),
              QStringLiteral("1,2"));
    // The list was read again.
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("1 data"));
    // After the save the list is read again and shows the one new goods, with the tier price
    // formatted as 1.500.
    EXPECT_EQ(cell(f->dbgDaftar, 0, QStringLiteral("hargajual")), QStringLiteral("1.500"));
}

// After a goods is added the list stands on it, also when the search box held a keyword it does
// not match.
TEST_F(DataBarangTest, TheListMovesToTheGoodsJustAdded) {
    fillGoods();
    TfrmDataBarang* f = openList();
    QTest::keyClicks(f->edtKeyword, QStringLiteral("Kopi"));
    // ApplyFilter is called directly so the filter is in place at once, before the editor opens.
    f->ApplyFilter(f->edtKeyword->text());
    ASSERT_EQ(f->ftrDaftar->text(), QStringLiteral("1 data"));
    whenModalShows<TfrmTambahBarang>([&](TfrmTambahBarang* e) {
        QTest::keyClicks(e->edtKode, QStringLiteral("ZAITUN"));
        QTest::keyClicks(e->edtNama, QStringLiteral("Minyak Zaitun"));
        // A service needs only its unit and storage (as the new-goods test shows), so no category,
        // brand or type picker is needed.
        e->cbbGrup->setCurrentText(QStringLiteral("Jasa"));
        // The unit and the warehouse are set on the editor's document directly, without a picker.
        TGoodsDocument* doc = e->document();
        doc->SetSatuan(1, QStringLiteral("Pcs"));
        doc->AddStorage(1, QStringLiteral("Toko"));
        e->btnSimpan->click();
        EXPECT_FALSE(e->isVisible()) << messages.texts().join(u'/').toStdString();
    });
    // After the save the keyword is cleared, all 3 goods are listed, and both the dataset and the
    // grid stand on ZAITUN.
    f->_Insert->trigger();
    EXPECT_TRUE(f->edtKeyword->text().isEmpty());
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("3 data"));
    EXPECT_EQ(f->qryDaftar->fieldByName(QStringLiteral("kode")).asString(), QStringLiteral("ZAITUN"));
    EXPECT_EQ(cell(f->dbgDaftar, f->dbgDaftar->currentIndex().row(), QStringLiteral("kode")),
              QStringLiteral("ZAITUN"));
}

// A refused save (here a duplicate code) is rolled back: the editor stays open with what was
// typed, and nothing is written.
TEST_F(DataBarangTest, ADuplicateCodeKeepsTheEditorOpenWithItsInput) {
    fillGoods();
    TfrmDataBarang* f = openList();
    // The editor opened with _Edit loads the goods at the list's current row, so the list has to
    // stand on SRV first.
    ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("kode"), QStringLiteral("SRV")));
    whenModalShows<TfrmTambahBarang>([&](TfrmTambahBarang* e) {
        EXPECT_EQ(e->edtNama->text(), QStringLiteral("Antar Barang"));
        e->edtKode->selectAll();
        // KOPI is already used by the other goods, so the save is refused as a duplicate.
        QTest::keyClicks(e->edtKode, QStringLiteral("KOPI"));
        e->edtNama->selectAll();
        QTest::keyClicks(e->edtNama, QStringLiteral("Antar Jemput"));
        e->btnSimpan->click();
        // Exactly one message: the duplicate report with the server's text after "Pesan : ", and
        // no save confirmation.
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Terjadi duplikasi data\r\nPesan : ")))
            << messages.last().toStdString();
        // The editor is still the modal window, keeps what was typed, and can be saved again.
        EXPECT_EQ(QApplication::activeModalWidget(), e);
        EXPECT_EQ(e->edtKode->text(), QStringLiteral("KOPI"));
        EXPECT_EQ(e->edtNama->text(), QStringLiteral("Antar Jemput"));
        EXPECT_TRUE(e->btnSimpan->isEnabled());
        // Its input is unsaved: Esc asks first, and Tidak drops it.
        messages.setNextAnswer(TAnswer::No);
        QTest::keyClick(e->edtNama, Qt::Key_Escape);
        EXPECT_EQ(messages.last(), QStringLiteral("Simpan perubahan?"));
        EXPECT_FALSE(e->isVisible());
    });
    // After the editor closes, the database still holds SRV as it was, with its single storage row
    // under B0000002.
    f->_Edit->trigger();
    EXPECT_EQ(scalar(QStringLiteral("select nama from barang where kode = 'SRV'")),
              QStringLiteral("Antar Barang"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from barang_stok where kodebarang = 'B0000002'")),
              QStringLiteral("1"));
}

// Delete clears a tier, removes a further unit, and removes a warehouse only while the goods
// holds no stock there; closing without saving leaves the goods as it was.
TEST_F(DataBarangTest, DeleteInTheEditorsGrids) {
    fillGoods();
    TfrmDataBarang* f = openList();
    ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("kode"), QStringLiteral("KOPI")));
    whenModalShows<TfrmTambahBarang>([&](TfrmTambahBarang* e) {
        EXPECT_TRUE(e->pgcBarang->isTabVisible(e->pgcBarang->indexOf(e->tsSatuan)));
        EXPECT_EQ(e->edtTotalStok->text(), QStringLiteral("5"));

        e->pgcBarang->setCurrentWidget(e->tsHarga);
        e->dbgHarga->setFocus();
        // Row 1 is tier 2, KOPI's Pcs price of 11. Delete empties its price and unit but keeps all
        // 16 rows.
        e->dbgHarga->setCurrentIndex(e->dbgHarga->model()->index(1, 1));
        QTest::keyClick(e->dbgHarga, Qt::Key_Delete);
        EXPECT_EQ(e->dbgHarga->model()->rowCount(), 16);
        EXPECT_EQ(e->dbgHarga->model()->index(1, 1).data().toString(), QString());
        EXPECT_EQ(e->dbgHarga->model()->index(1, 3).data().toString(), QString());

        e->pgcBarang->setCurrentWidget(e->tsSatuan);
        e->dbgSatuan->setFocus();
        // Row 0 is the Box unit. Delete removes the row itself, and only the blank row is left.
        e->dbgSatuan->setCurrentIndex(e->dbgSatuan->model()->index(0, 3));
        QTest::keyClick(e->dbgSatuan, Qt::Key_Delete);
        EXPECT_EQ(e->dbgSatuan->model()->rowCount(), 1); // the blank row

        e->pgcBarang->setCurrentWidget(e->tsPenyimpanan);
        e->dbgPenyimpanan->setFocus();
        const QString stays =
            QStringLiteral("Di Gudang ini masih ada sisa stok, silakan kosongkan dulu stok di gudang ini");
        for (int row : {0, 1}) { // 7 in Toko, -2 in Gudang Belakang
            SCOPED_TRACE(row);
            messages.clear();
            // Toko holds 7 and Gudang Belakang holds -2, and either amount means stock remains:
            // Delete shows the warning and keeps the row.
            e->dbgPenyimpanan->setCurrentIndex(e->dbgPenyimpanan->model()->index(row, 0));
            QTest::keyClick(e->dbgPenyimpanan, Qt::Key_Delete);
            EXPECT_EQ(messages.texts(), QStringList{stays});
            // Nor can the row be given another warehouse: F4 opens no picker.
            QTest::keyClick(e->dbgPenyimpanan, Qt::Key_F4);
            EXPECT_EQ(QApplication::activeModalWidget(), e);
        }
        // Three storage rows plus the blank row.
        EXPECT_EQ(e->dbgPenyimpanan->model()->rowCount(), 4);
        messages.clear();
        // Cabang holds 0, so its row goes without a message.
        e->dbgPenyimpanan->setCurrentIndex(e->dbgPenyimpanan->model()->index(2, 0)); // Cabang, 0
        QTest::keyClick(e->dbgPenyimpanan, Qt::Key_Delete);
        EXPECT_TRUE(messages.texts().isEmpty());
        EXPECT_EQ(e->dbgPenyimpanan->model()->rowCount(), 3);

        // Esc asks whether to save; TAnswer::No closes the editor and drops all three grid
        // changes.
        messages.setNextAnswer(TAnswer::No);
        QTest::keyClick(e->dbgPenyimpanan, Qt::Key_Escape);
        EXPECT_FALSE(e->isVisible());
    });
    f->_Edit->trigger();
    // The two tiers, the one further unit and the three storage rows from fillGoods are unchanged
    // in the database.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from barang_harga")), QStringLiteral("2"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from barang_satuan")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from barang_stok where kodebarang = 'B0000001'")),
              QStringLiteral("3"));
}

TEST_F(DataBarangTest, DeletingFromTheListAndTheRights) {
    fillGoods();
    TfrmDataBarang* f = openList();
    ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("kode"), QStringLiteral("KOPI")));
    // KOPI has card rows, so deletion is refused before any confirmation is asked.
    f->_Delete->trigger();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Barang tidak bisa dihapus karena telah dipakai di transaksi")});

    ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("kode"), QStringLiteral("SRV")));
    messages.clear();
    // Answering yes removes SRV and its storage rows, and the list is read again with one goods
    // left.
    messages.setNextAnswer(true);
    f->_Delete->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Yakin ingin menghapus data?")});
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("1 data"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from barang_stok where kodebarang = 'B0000002'")),
              QStringLiteral("0"));

    const QString perintah = QStringLiteral("Anda tidak diperkenankan mengakses perintah ini");
    // With the list's right set to haStatus alone, insert, edit, delete and print each show the
    // same refusal, and barang keeps its one row.
    CurrentUser().hak[TfrmDataBarang::MenuId] = haStatus;
    for (QAction* a : {f->_Insert, f->_Edit, f->_Delete, f->_Cetak}) {
        SCOPED_TRACE(a->objectName().toStdString());
        messages.clear();
        a->trigger();
        EXPECT_EQ(messages.texts(), QStringList{perintah});
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from barang")), QStringLiteral("1"));

    // With only haTambah | haUbah, opening the list from the menu is refused.
    CurrentUser().hak[TfrmDataBarang::MenuId] = haTambah | haUbah;
    messages.clear();
    RunCommand(ShowDataBarang);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Anda tidak diperkenankan mengakses menu ini")});
}

TEST_F(DataBarangTest, ThePrintedListGoesByWarehouse) {
    fillGoods();
    TfrmDataBarang* f = openList();
    // Index 2 keeps only KOPI, whose three storage rows make the three print rows; Cabang comes
    // first.
    f->cmbStok->setCurrentIndex(2);
    f->_Cetak->trigger();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    ASSERT_TRUE(f->qryCetak->active());
    ASSERT_EQ(f->qryCetak->recordCount(), 3);
    EXPECT_EQ(f->qryCetak->value(0, f->qryCetak->fieldIndex(QStringLiteral("asalgudang"))).toString(),
              QStringLiteral("Cabang"));
    // The print command sets the report's dataset to qryCetak under the alias Barang.
    EXPECT_EQ(f->report()->Dataset, f->qryCetak);
    EXPECT_EQ(f->report()->Alias, QStringLiteral("Barang"));

    // The report file is taken from the source tree, and the rendered plain text must contain the
    // title, a warehouse, the goods name and the count of 3.
    f->report()->FileName = QStringLiteral(REPORT_DIR "/DataBarang.fr3");
    const auto rendered = f->report()->Render();
    ASSERT_TRUE(rendered);
    const QString text = rendered->plainText();
    for (const char* expected : {"Daftar Barang", "Gudang Belakang", "Kopi Bubuk", "Jumlah data: 3"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n" << text.toStdString();
}

} // namespace
