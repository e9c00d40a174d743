// The supplier list as a user drives it: the five required fields, a new supplier's maximum
// payable, the picker, and the import from a worksheet.
#include "DataSupplier.h"
#include "ImportDocument.h"
#include "ImportExcel.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvMessages.h"
#include "ListScreenDriver.h"
#include "PrintQt.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test starts with exactly two suppliers. Supplier 1 has a fax and a 10000000 maximum;
// supplier 2 has null for both.
class DataSupplierTest : public ListScreenTest<TfrmDataSupplier> {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        // The whole table is emptied here, unlike the customer fixture, so only these two rows
        // exist: the "2 data" seen by the menu and the import tests.
        db()->Execute(QStringLiteral("delete from supplier"));
        db()->Execute(QStringLiteral(
            "insert into supplier (idsupplier, nama, alamat, penanggungjawab, hppenanggungjawab, telp, fax, "
            "maxhutang) values (1, 'PT Sinar Jaya', 'Jl. Magelang Km 7', 'Hendra', '081328000111', "
            "'0274868686', "
            "'0274868687', 10000000), (2, 'CV Makmur Abadi', 'Jl. Wates 3', 'Yanti', '085700222333', "
            "'0274777888', null, null)"));
        CurrentUser().hak[TfrmDataSupplier::MenuId] = HakSemua;
    }
};

// Fax and maximum payable are optional; a supplier saved without a maximum has none (null).
TEST_F(DataSupplierTest, ANewSupplierNeedsFiveFieldsInThatOrder) {
    TfrmDataSupplier* f = openList();
    QTest::keyClick(f->dbgDaftar, Qt::Key_Insert);
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
    // Unlike the customer list, a new supplier starts with the cursor on the name.
    EXPECT_EQ(focused(), f->edtNama);

    struct Required {
        QWidget* edit;
        const char* warning;
        const char* text;
    };
    // This is the order the checks fire in: name, person in charge, address, the person's HP, then
    // telephone. Fax and maximum are not among them.
    const Required required[] = {
        {f->edtNama, "Nama Supplier harus diisi", "UD Tani Makmur"},
        {f->edtPenanggungJawab, "Nama Penanggung Jawab harus diisi", "Slamet"},
        {f->memAlamat, "Alamat harus diisi", "Pasar Beringharjo Blok C"},
        {f->edtHPPenanggungJawab, "HP Penanggung Jawab harus diisi", "081999000777"},
        {f->edtTelp, "Telp Supplier harus diisi", "0274555666"},
    };
    for (const Required& r : required) {
        SCOPED_TRACE(r.warning);
        messages.clear();
        f->btnPost->click();
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(r.warning)});
        EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
        EXPECT_EQ(focused(), r.edit);
        QTest::keyClicks(r.edit, QString::fromUtf8(r.text));
    }
    // The maximum box starts empty on a new supplier, while a new customer's limit starts at "0".
    EXPECT_TRUE(f->edtMaxHutang->text().isEmpty());
    messages.clear();
    f->btnPost->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
    // concat_ws skips nulls, so ifnull turns them into "-" to keep every column in place. The
    // trailing "-|-" shows that maxhutang and fax were stored as null.
    EXPECT_EQ(scalar(QStringLiteral("select concat_ws('|', penanggungjawab, alamat, hppenanggungjawab, telp, "
                                    "ifnull(maxhutang, '-'), ifnull(fax, '-')) from supplier where nama = "
                                    "'UD Tani Makmur'")),
              QStringLiteral("Slamet|Pasar Beringharjo Blok C|081999000777|0274555666|-|-"));
}

TEST_F(DataSupplierTest, AChangedMaximumPayableIsStored) {
    TfrmDataSupplier* f = openList();
    // Supplier 2 starts with a null maximum, so the box is empty and the typed digits need no
    // clearing first.
    ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("idsupplier"), 2));
    f->_Edit->trigger();
    QTest::keyClicks(f->edtMaxHutang, QStringLiteral("7500000"));
    f->btnPost->click();
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
    // concat with '' gives the decimal as the server writes it, with four decimals.
    EXPECT_EQ(scalar(QStringLiteral("select concat(maxhutang, '') from supplier where idsupplier = 2")),
              QStringLiteral("7500000.0000"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}

// Typing "sinar" narrows the picker to supplier 1, and Ctrl+Return returns all of its fields. A
// picker opened with PickNewData and then closed without saving returns a null pick.
TEST_F(DataSupplierTest, PickerReturnsTheSupplier) {
    whenModalShows<TfrmDataSupplier>([](TfrmDataSupplier* dlg) {
        EXPECT_EQ(dlg->ftrDaftar->text(), QStringLiteral("1 data"));
        QTest::keyClick(dlg->edtKeyword, Qt::Key_Return, Qt::ControlModifier);
    });
    const TSupplierPick p = PickSupplier(QStringLiteral("sinar"));
    EXPECT_EQ(p.idsupplier.toInt(), 1);
    EXPECT_EQ(p.nama, QStringLiteral("PT Sinar Jaya"));
    EXPECT_EQ(p.penanggungjawab, QStringLiteral("Hendra"));
    EXPECT_EQ(p.alamat, QStringLiteral("Jl. Magelang Km 7"));
    EXPECT_EQ(p.telp, QStringLiteral("0274868686"));
    EXPECT_EQ(p.fax, QStringLiteral("0274868687"));
    EXPECT_EQ(p.maxhutang, Decimal(10000000));

    whenModalShows<TfrmDataSupplier>([](TfrmDataSupplier* dlg) {
        EXPECT_EQ(dlg->qryDaftar->state(), TKvDataset::dsInsert);
        EXPECT_EQ(focused(), dlg->edtNama);
        // The first Escape only cancels the new row back to browse; the second Escape, on the
        // grid, closes the dialog without a pick.
        QTest::keyClick(dlg->edtNama, Qt::Key_Escape);
        EXPECT_EQ(dlg->qryDaftar->state(), TKvDataset::dsBrowse);
        QTest::keyClick(dlg->dbgDaftar, Qt::Key_Escape);
    });
    EXPECT_TRUE(PickSupplier(QString::fromLatin1(PickNewData)).isNull());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}

TEST_F(DataSupplierTest, TheMenuEntryIsSupplier) {
    CurrentUser().hak[TfrmDataSupplier::MenuId] = haTambah | haUbah;
    RunCommand(ShowDataSupplier);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Anda tidak diperkenankan mengakses menu ini")});

    // With haStatus alone the list opens, but Edit stays disabled.
    CurrentUser().hak[TfrmDataSupplier::MenuId] = haStatus;
    RunCommand(ShowDataSupplier);
    auto* f = qobject_cast<TfrmDataSupplier*>(FindForm(QStringLiteral("TfrmDataSupplier"), qApp, true));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("2 data"));
    EXPECT_FALSE(f->_Edit->isEnabled());
}

// "Import" opens the import for `supplier` (columns A to H from row 4, keyed on the id) and the
// list shows the imported suppliers afterwards; it needs the add right.
TEST_F(DataSupplierTest, ImportAddsSuppliersFromAWorksheet) {
    TfrmDataSupplier* f = openList();
    ASSERT_TRUE(f->btnImport->isVisible());
    // The next file dialog is given this path, so Browse in the import dialog loads the worksheet
    // without anyone choosing it.
    SetNextOpenFileName(QStringLiteral(LUMBARA_IMPORT_DATA_DIR "/supplier.xls"));
    whenModalShows<TfrmImportExcel>([](TfrmImportExcel* dlg) {
        EXPECT_EQ(dlg->lblTabel->text(), QStringLiteral("Tabel supplier"));
        const TImportDocument* doc = dlg->document();
        EXPECT_EQ(doc->ColumnList(),
                  QStringLiteral("idsupplier, nama, alamat, penanggungjawab, hppenanggungjawab, "
                                 "telp, fax, maxhutang"));
        QStringList starts, types;
        for (const TImportColumn& c : doc->columns()) {
            // Each column's start is written as a letter and a row, so the first column gives
            // "A4".
            starts << TCellRef::columnName(c.start.column) + QString::number(c.start.row);
            types << c.sqlType;
        }
        EXPECT_EQ(starts.join(u' '), QStringLiteral("A4 B4 C4 D4 E4 F4 G4 H4"));
        EXPECT_EQ(types.join(u','),
                  QStringLiteral("int(11) DEFAULT NULL,varchar(50) DEFAULT NULL,varchar(200) DEFAULT "
                                 "NULL,varchar(30) DEFAULT NULL,varchar(20) DEFAULT NULL,varchar(20) "
                                 "DEFAULT NULL,varchar(20) DEFAULT NULL,decimal(19,4) DEFAULT NULL"));
        EXPECT_EQ(doc->primaryKey(), QStringLiteral("idsupplier"));
        // Clicked in the order a user would: Browse loads the sheet, Import fills the preview with
        // 4 records, and Simpan saves.
        dlg->btnBrowse->click();
        dlg->btnImport->click();
        EXPECT_EQ(dlg->lblTotal->text(), QStringLiteral("Total Record : 4"));
        dlg->btnSimpan->click();
    });
    f->btnImport->click();
    // After the dialog closes, the list shows the save message.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Data berhasil disimpan")});
    // 1 and 2 as they were; 5, 7 and 8 from the sheet; the row without an id left out.
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("5 data"));
    // Supplier 7 came from the sheet, and its maximum keeps both decimals, 2500000.75.
    ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("idsupplier"), 7));
    EXPECT_EQ(f->qryDaftar->fieldByName(QStringLiteral("nama")).asString(),
              QStringLiteral("PT Tujuh Saudara"));
    EXPECT_EQ(f->qryDaftar->fieldByName(QStringLiteral("maxhutang")).asDecimal(),
              Decimal::fromString(u"2500000.75"));

    messages.clear();
    // With status and change rights but no add right, Import is refused with the command message
    // instead of the menu message.
    CurrentUser().hak[TfrmDataSupplier::MenuId] = haStatus | haUbah;
    f->btnImport->click();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Anda tidak diperkenankan mengakses perintah ini")});
}

} // namespace
