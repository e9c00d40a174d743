// The small reference lists (warehouses, terms, categories, units, brands, types, banks) as a
// user drives them; the list frame itself is tested through the positions list.
#include "DataBank.h"
#include "DataGudang.h"
#include "DataKategoriBarang.h"
#include "DataMerk.h"
#include "DataSatuan.h"
#include "DataTermin.h"
#include "DataTipe.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "ListScreenDriver.h"
#include "PrintQt.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// InUse is the second message of a refused delete; the confirmation question comes before it.
const QString InUse = QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses");

// One list: how to make it, how the main menu opens it, and its table.
struct ListDef {
    // name only labels the SCOPED_TRACE output.
    const char* name;
    // menuId indexes CurrentUser().hak, the rights array that the menu checks.
    int menuId;
    // create builds a fresh form directly for openList. show goes through the menu entry instead,
    // including its rights check.
    std::function<TfrmMasterList*()> create;
    void (*show)();
    // className is what IsFormOpen and FindForm look up to tell whether the menu opened the form.
    const char* className;
    // table is the database table each case counts and queries directly, independent of the form.
    const char* table;
};

// There is one definition per list, each pairing the form class with its menu id, its show
// function, its class name and its table.
const ListDef Gudang{"gudang",       TfrmDataGudang::MenuId, [] { return new TfrmDataGudang; },
                     ShowDataGudang, "TfrmDataGudang",       "gudang"};
const ListDef Termin{"termin",       TfrmDataTermin::MenuId, [] { return new TfrmDataTermin; },
                     ShowDataTermin, "TfrmDataTermin",       "termin"};
const ListDef Kategori{"kategori",
                       TfrmDataKategoriBarang::MenuId,
                       [] { return new TfrmDataKategoriBarang; },
                       ShowDataKategoriBarang,
                       "TfrmDataKategoriBarang",
                       "kategori"};
const ListDef Satuan{"satuan",       TfrmDataSatuan::MenuId, [] { return new TfrmDataSatuan; },
                     ShowDataSatuan, "TfrmDataSatuan",       "satuan"};
const ListDef Merk{"merk",       TfrmDataMerk::MenuId, [] { return new TfrmDataMerk; },
                   ShowDataMerk, "TfrmDataMerk",       "merk"};
const ListDef Tipe{"tipe",       TfrmDataTipe::MenuId, [] { return new TfrmDataTipe; },
                   ShowDataTipe, "TfrmDataTipe",       "tipe"};
const ListDef Bank{"bank",       TfrmDataBank::MenuId, [] { return new TfrmDataBank; },
                   ShowDataBank, "TfrmDataBank",       "bank"};

class MasterListsTest : public ListScreenTest<TfrmMasterList> {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        // Tables that refer to the reference lists are emptied before the lists themselves. The
        // goods, stock, sale, purchase and payment rows point at units, categories, terms and
        // banks, so a list row cannot be deleted while a referring row remains.
        for (const char* table :
             {"barang_satuan", "barang_stok", "barang", "jual", "beli", "pembayaran_terbayar", "satuan",
              "kategori", "merk", "tipe", "gudang", "bank", "termin"})
            db()->Execute(QStringLiteral("delete from ") + QString::fromLatin1(table));
        // The ids are fixed so the cases can name them. Categories 2 and 3 are Jasa and 1 and 4
        // are Barang. Each term's last three values are its days, months and years, so term 3 is
        // 0, 1, 0.
        for (const char* sql : {
                 "insert into satuan values (1, 'PCS', 'Pieces'), (2, 'BOX', 'Box'), (3, 'KG', 'Kilogram')",
                 "insert into kategori values (1, 'Barang', 'MKN', 'Makanan'), (2, 'Jasa', 'SRV', 'Servis'), "
                 "(3, 'Jasa', 'ANT', 'Antar'), (4, 'Barang', 'MNM', 'Minuman')",
                 "insert into merk values (1, 'Indomie'), (2, 'Sedaap')",
                 "insert into tipe values (1, 'Reguler'), (2, 'Premium')",
                 "insert into gudang values (1, 'Toko'), (2, 'Gudang Belakang')",
                 "insert into bank (idbank, namabank, alamat, telp) values (1, 'BCA', 'Jl. Sudirman', "
                 "'021555'), "
                 "(2, 'BRI', 'Jl. Thamrin', '021777')",
                 "insert into termin values (1, 'Tunai', 0, 0, 0), (2, 'Kredit 7 Hari', 7, 0, 0), "
                 "(3, 'Kredit 1 Bulan', 0, 1, 0), (4, 'Kredit 1 Tahun', 0, 0, 1)",
             })
            db()->Execute(QString::fromLatin1(sql));
        // Every menu from 1 to MenuCount gets all rights. Tests that check rights then narrow a
        // single entry.
        for (int menu = 1; menu <= MenuCount; ++menu)
            CurrentUser().hak[size_t(menu)] = HakSemua;
    }

    TfrmMasterList* openList(const ListDef& list) { return ListScreenTest::openList(list.create()); }

    // Finds a named child editor of the given type. A failed lookup is reported with its name, and
    // nullptr is returned.
    template <class TEdit> static TEdit* edit(TfrmMasterList* f, const char* name) {
        auto* e = f->findChild<TEdit*>(QString::fromLatin1(name));
        EXPECT_NE(e, nullptr) << name;
        return e;
    }

    // Unlike the shared scalar, null shows as "<null>".
    static QString scalar(const QString& sql) {
        const QVariant v = db()->OpenScalar(sql, ftString);
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    }

    // Counts a table's rows through scalar and converts the text to a number.
    static qint64 count(const char* table) {
        return scalar(QStringLiteral("select count(*) from ") + QString::fromLatin1(table)).toLongLong();
    }
};

// For each list, rights without haStatus make the menu show the refusal and open no form. With
// only haStatus the form opens with its title, a footer counting the rows, and the visible columns
// in display order.
TEST_F(MasterListsTest, TheMenuOpensEachListOnlyWithItsViewRight) {
    struct Case {
        const ListDef& list;
        const char* title;
        QStringList columns; // visible titles, left to right
        int rows;
    };
    const Case cases[] = {
        {Gudang, "Data Gudang", {"Id", "Asal Toko / Gudang"}, 2},
        {Termin, "Data Termin", {"Id Termin", "Termin", "Hari", "Bulan", "Tahun"}, 4},
        {Kategori, "Kategori", {"Id", "Tipe", "Kode", "Kategori"}, 4},
        {Satuan, "Data Satuan", {"ID", "Kode", "Satuan"}, 3},
        {Merk, "Data Merk", {"Id Merk", "Merk"}, 2},
        {Tipe, "Data Tipe", {"Id Tipe", "Tipe"}, 2},
        {Bank, "Data Bank", {"Id Bank", "Nama Bank", "Alamat", "Telp", "Keterangan"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.name);
        messages.clear();
        // Every right except haStatus, which shows that haStatus alone decides whether the list
        // may open.
        CurrentUser().hak[size_t(c.list.menuId)] = HakSemua & ~haStatus;
        RunCommand(c.list.show);
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("Anda tidak diperkenankan mengakses menu ini")});
        EXPECT_FALSE(IsFormOpen(QString::fromLatin1(c.list.className), qApp, true));

        // haStatus on its own is enough to open and view the list.
        CurrentUser().hak[size_t(c.list.menuId)] = haStatus;
        RunCommand(c.list.show);
        auto* f = qobject_cast<TfrmMasterList*>(FindForm(QString::fromLatin1(c.list.className), qApp, true));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->pnlTitle->text().trimmed(), QString::fromLatin1(c.title));
        EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("%1 data").arg(c.rows));
        QHeaderView* header = f->dbgDaftar->horizontalHeader();
        QStringList shown;
        // Columns are walked in visual order and mapped to their logical index, with hidden
        // sections skipped. A moved or hidden column therefore changes the expected list.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int logical = header->logicalIndex(visual);
            if (!header->isSectionHidden(logical))
                shown << f->dsDaftar->headerData(logical, Qt::Horizontal).toString();
        }
        EXPECT_EQ(shown, c.columns);
        // Deleting the form keeps it from staying open into the next case.
        delete f;
    }
}

// Each post reports only the first required field that is still empty. It focuses that field,
// stays in insert and writes nothing. Filling that field moves the next post on to the next
// warning, in the order listed per case.
TEST_F(MasterListsTest, SavingChecksTheRequiredFieldsInOrder) {
    struct Required {
        const char* edit;
        const char* warning;
    };
    struct Case {
        const ListDef& list;
        std::vector<Required> required;
    };
    const Case cases[] = {
        {Gudang, {{"edtAsalGudang", "Asal Toko / Gudang harus diisi"}}},
        {Termin, {{"edtTermin", "Nama Termin harus diisi"}}},
        {Kategori,
         {{"edtKodeKategori", "Kode Kategori Barang harus diisi"},
          {"edtKategori", "Kategori Barang harus diisi"}}},
        {Satuan, {{"edtKode", "Kode harus diisi"}, {"edtSatuan", "Nama Satuan harus diisi"}}},
        {Merk, {{"edtMerk", "Merk harus diisi"}}},
        {Tipe, {{"edtTipe", "Tipe harus diisi"}}},
        {Bank,
         {{"edtNamaBank", "Nama Bank harus diisi"},
          {"mmoAlamat", "Alamat harus diisi"},
          {"edtTelp", "Telp Bank harus diisi"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.name);
        const qint64 before = count(c.list.table);
        TfrmMasterList* f = openList(c.list);
        // The Insert key on the grid starts a new row, and the state check confirms that it did.
        QTest::keyClick(f->dbgDaftar, Qt::Key_Insert);
        ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
        // A new row starts in its first edit.
        EXPECT_EQ(focused()->objectName(), QString::fromLatin1(c.required.front().edit));

        int n = 0;
        for (const Required& r : c.required) {
            SCOPED_TRACE(r.warning);
            messages.clear();
            f->btnPost->click();
            EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(r.warning)});
            EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
            ASSERT_NE(focused(), nullptr);
            EXPECT_EQ(focused()->objectName(), QString::fromLatin1(r.edit));
            EXPECT_EQ(count(c.list.table), before);
            // Types N1, N2 and so on into whichever field was just focused, so each pass fills
            // exactly the field that was reported.
            QTest::keyClicks(focused(), QStringLiteral("N%1").arg(++n));
        }
        // Once every required field is filled, the post succeeds without any message, returns to
        // browse and adds exactly one row.
        messages.clear();
        f->btnPost->click();
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
        EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
        EXPECT_EQ(count(c.list.table), before + 1);
    }
}

// A new term is due at once and a new category is for goods, until the user says otherwise; an
// emptied number is saved as 0, never as nothing.
TEST_F(MasterListsTest, NewRowsStartWithTheirDefaults) {
    // A new term shows 0 days. Saving it with only a name stores 0/0/0 for days, months and years.
    TfrmMasterList* f = openList(Termin);
    auto* edtHari = edit<QLineEdit>(f, "edtHari");
    f->_Insert->trigger();
    EXPECT_EQ(edtHari->text(), QStringLiteral("0"));
    QTest::keyClicks(edit<QLineEdit>(f, "edtTermin"), QStringLiteral("COD"));
    f->btnPost->click();
    EXPECT_EQ(
        scalar(QStringLiteral("select concat_ws('/', hari, bulan, tahun) from termin where termin = 'COD'")),
        QStringLiteral("0/0/0"));

    // Clearing the days of term 2 while editing must still post, leave edit mode and store 0.
    ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("termin"), QStringLiteral("Kredit 7 Hari")));
    f->_Edit->trigger();
    edtHari->clear();
    f->btnPost->click();
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
    EXPECT_EQ(scalar(QStringLiteral("select hari from termin where idtermin = 2")), QStringLiteral("0"));

    // A new category preselects Barang in its type combo, and that value is what gets saved.
    f = openList(Kategori);
    f->_Insert->trigger();
    EXPECT_EQ(edit<QComboBox>(f, "cbbTipe")->currentText(), QStringLiteral("Barang"));
    QTest::keyClicks(edit<QLineEdit>(f, "edtKodeKategori"), QStringLiteral("ATK"));
    QTest::keyClicks(edit<QLineEdit>(f, "edtKategori"), QStringLiteral("Alat Tulis"));
    f->btnPost->click();
    EXPECT_EQ(scalar(QStringLiteral("select tipe from kategori where KodeKategori = 'ATK'")),
              QStringLiteral("Barang"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}

// A taken code produces a single message that starts with the duplication text. The row stays in
// insert with the typed code kept, so the user can change it, and the table count is unchanged.
TEST_F(MasterListsTest, ADuplicateCodeIsRefusedAndTheRowStaysInEdit) {
    struct Case {
        const ListDef& list;
        const char* codeEdit;
        const char* nameEdit;
        const char* taken;
    };
    const Case cases[] = {
        {Satuan, "edtKode", "edtSatuan", "PCS"},
        {Kategori, "edtKodeKategori", "edtKategori", "MKN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list.name);
        TfrmMasterList* f = openList(c.list);
        const qint64 before = count(c.list.table);
        f->_Insert->trigger();
        QTest::keyClicks(edit<QLineEdit>(f, c.codeEdit), QString::fromLatin1(c.taken));
        QTest::keyClicks(edit<QLineEdit>(f, c.nameEdit), QStringLiteral("Kembar"));
        messages.clear();
        f->btnPost->click();
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Terjadi duplikasi data")))
            << messages.last().toStdString();
        EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
        EXPECT_EQ(edit<QLineEdit>(f, c.codeEdit)->text(), QString::fromLatin1(c.taken));
        EXPECT_EQ(count(c.list.table), before);
    }
}

// Rows other rows refer to stay, whether a foreign key or the list guards them.
TEST_F(MasterListsTest, ARowInUseIsNotDeleted) {
    // These rows make the in-use cases true. Goods B1 uses category 1, type 1, brand 1 and unit 1,
    // and its extra unit row involves unit 2. Its stock row uses warehouse 1, sale J1 uses term 2,
    // purchase F1 uses term 3 and the payment uses bank 1.
    for (const char* sql : {
             "insert into barang (kodebarang, kode, nama, grup, idkategori, idtipe, idmerk, idsatuan) "
             "values ('B1', 'B1', 'Mie Goreng', 'Barang', 1, 1, 1, 1)",
             "insert into barang_stok values ('B1', 1)",
             "insert into barang_satuan values ('B1', 1, 2, 40, 1)", // a box of 40 pieces
             "insert into jual (nonota, idtermin) values ('J1', 2)",
             "insert into beli (nofaktur, idsupplier, idtermin) values ('F1', 1, 3)",
             "insert into pembayaran_terbayar (idpembayaran, nourut, metodebayar, idbank) "
             "values ('PH1', 1, 'Transfer', 1)",
         })
        db()->Execute(QString::fromLatin1(sql));
    struct Case {
        const char* name;
        const ListDef& list;
        int id;
        bool inUse;
    };
    const Case cases[] = {
        {"a goods' base unit", Satuan, 1, true},   {"a goods' other unit", Satuan, 2, true},
        {"a goods' category", Kategori, 1, true},  {"a goods' brand", Merk, 1, true},
        {"a goods' type", Tipe, 1, true},          {"a warehouse holding stock", Gudang, 1, true},
        {"the term of a sale", Termin, 2, true},   {"the term of a purchase", Termin, 3, true},
        {"the bank of a payment", Bank, 1, true},  {"an unused unit", Satuan, 3, false},
        {"an unused warehouse", Gudang, 2, false}, {"an unused term", Termin, 4, false},
        {"an unused bank", Bank, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmMasterList* f = openList(c.list);
        // The first field of the list's query is taken as the key. It is used both to position the
        // cursor and in the direct SQL check.
        const QString key = f->qryDaftar->fieldDef(0).name;
        ASSERT_TRUE(f->qryDaftar->locate(key, c.id));
        const qint64 before = count(c.list.table);
        messages.clear();
        // Answering yes to the confirmation makes the delete actually run, so that a refusal can
        // only come from the row being in use.
        messages.setNextAnswer(true);
        f->_Delete->trigger();
        // stays counts the row in the database itself, so the check does not rely on what the form
        // shows.
        const QString stays = scalar(QStringLiteral("select count(*) from %1 where %2 = %3")
                                         .arg(QString::fromLatin1(c.list.table), key)
                                         .arg(c.id));
        // A refused delete shows the confirmation followed by InUse and keeps the row. The cursor
        // stays on that row and the footer count is unchanged. A permitted delete lowers the
        // footer count by one.
        if (c.inUse) {
            EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Yakin ingin menghapus data?"), InUse}));
            EXPECT_EQ(stays, QStringLiteral("1"));
            EXPECT_EQ(f->qryDaftar->fieldByName(key).asInteger(), c.id);
            EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("%1 data").arg(before));
        } else {
            EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Yakin ingin menghapus data?")});
            EXPECT_EQ(stays, QStringLiteral("0"));
            EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("%1 data").arg(before - 1));
        }
    }
}

TEST_F(MasterListsTest, TheServicePickListsOnlyServiceCategories) {
    // The handler is registered before the picker call, so it runs inside the modal dialog that
    // PickKategoriBarang opens.
    whenModalShows<TfrmDataKategoriBarang>([](TfrmDataKategoriBarang* dlg) {
        QStringList tipe;
        const int col = dlg->qryDaftar->fieldIndex(QStringLiteral("tipe"));
        for (int row = 0; row < dlg->dsDaftar->rowCount(); ++row)
            tipe << dlg->dsDaftar->index(row, col).data().toString();
        // Only the two Jasa categories are listed, which shows that the extra condition narrows
        // the picker's query.
        EXPECT_EQ(tipe, (QStringList{"Jasa", "Jasa"}));
        ASSERT_TRUE(dlg->qryDaftar->locate(QStringLiteral("KodeKategori"), QStringLiteral("ANT")));
        // Ctrl+Return in the keyword edit picks the current row, category ANT with id 3.
        QTest::keyClick(dlg->edtKeyword, Qt::Key_Return, Qt::ControlModifier);
    });
    const TKategoriPick pick =
        PickKategoriBarang(QString(), QStringLiteral(" and tipe = ") + Quote(QStringLiteral("Jasa")));
    EXPECT_EQ(pick.id.toInt(), 3);
    EXPECT_EQ(pick.tipe, QStringLiteral("Jasa"));
    EXPECT_EQ(pick.kodekategori, QStringLiteral("ANT"));
    EXPECT_EQ(pick.kategori, QStringLiteral("Antar"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}

// Another screen's picker lets a user add a unit without the right to open the unit list.
TEST_F(MasterListsTest, NewDataInTheUnitPickerNeedsOnlyTheAddRight) {
    // Only the add right is given, without the view right that opening the list through the menu
    // needs.
    CurrentUser().hak[size_t(TfrmDataSatuan::MenuId)] = haTambah;
    whenModalShows<TfrmDataSatuan>([](TfrmDataSatuan* dlg) {
        // With PickNewData the dialog opens straight in insert, with the button panel hidden and
        // focus on edtKode. Ctrl+S posts the row, and Return on the grid picks it.
        EXPECT_FALSE(dlg->pnlButton->isVisible());
        ASSERT_EQ(dlg->qryDaftar->state(), TKvDataset::dsInsert);
        EXPECT_EQ(focused(), dlg->edtKode);
        QTest::keyClicks(dlg->edtKode, QStringLiteral("LSN"));
        QTest::keyClicks(dlg->edtSatuan, QStringLiteral("Lusin"));
        QTest::keyClick(dlg->edtSatuan, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(dlg->qryDaftar->state(), TKvDataset::dsBrowse);
        QTest::keyClick(dlg->dbgDaftar, Qt::Key_Return);
    });
    // The pick carries the new row's kode and satuan, and its id matches the one stored in the
    // table.
    const TSatuanPick pick = PickSatuan(QString::fromLatin1(PickNewData));
    EXPECT_EQ(pick.kode, QStringLiteral("LSN"));
    EXPECT_EQ(pick.satuan, QStringLiteral("Lusin"));
    EXPECT_EQ(pick.id.toString(), scalar(QStringLiteral("select idsatuan from satuan where kode = 'LSN'")));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();

    // Without the add right the picker only lists.
    CurrentUser().hak[size_t(TfrmDataSatuan::MenuId)] = haUbah | haHapus;
    // With edit and delete but no add, the picker opens in browse. The handler picks nothing, so
    // the result is null.
    whenModalShows<TfrmDataSatuan>(
        [](TfrmDataSatuan* dlg) { EXPECT_EQ(dlg->qryDaftar->state(), TKvDataset::dsBrowse); });
    EXPECT_TRUE(PickSatuan(QString::fromLatin1(PickNewData)).isNull());
}

TEST_F(MasterListsTest, UnitsAndTermsAreLookedUpById) {
    // A lookup by id returns the row's fields without opening any list.
    const TSatuanPick box = LookupSatuan(2);
    EXPECT_EQ(box.id.toInt(), 2);
    EXPECT_EQ(box.kode, QStringLiteral("BOX"));
    EXPECT_EQ(box.satuan, QStringLiteral("Box"));

    const TTerminPick bulan = LookupTermin(3);
    EXPECT_EQ(bulan.id.toInt(), 3);
    EXPECT_EQ(bulan.termin, QStringLiteral("Kredit 1 Bulan"));
    // Kredit 1 Bulan is stored as 0 days, 1 month and 0 years.
    EXPECT_EQ((std::array{bulan.hari, bulan.bulan, bulan.tahun}), (std::array{0, 1, 0}));

    // An id that does not exist and a null id both give a null pick for units and for terms.
    for (const QVariant& missing : {QVariant(99), QVariant()}) {
        SCOPED_TRACE(missing.toString().toStdString());
        EXPECT_TRUE(LookupSatuan(missing).isNull());
        EXPECT_TRUE(LookupTermin(missing).isNull());
    }
}

} // namespace
