// The supplier import as a user drives it: a worksheet read into the working table, looked at,
// corrected and saved; and every way it refuses.
#include "DataSupplier.h"
#include "ImportDocument.h"
#include "ImportExcel.h"
#include "ImportFixtures.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvMessages.h"
#include "ListScreenDriver.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace importfixture;

// Saved is the whole text of the one message a successful save shows. Tests compare the complete
// message list against it, so any extra message makes them fail.
const QString Saved = QStringLiteral("Data berhasil disimpan");
// ReadFailed is the prefix carried by every read error below. Each refusal case appends its own
// reason to it and is matched either exactly or only as a prefix.
const QString ReadFailed =
    QStringLiteral("Terjadi kesalahan, silakan coba kembali dengan benar\r\nPesan kesalahan : ");

// Suppliers 1 and 5 before every test; the sheet brings 5 again, 7, 8 and a row without an id.
const QString Before =
    QStringLiteral("1|PT Sinar Jaya|Jl. Magelang Km 7|Hendra|081328000111|0274868686|0274868687|"
                   "10000000.0000\n"
                   "5|CV Lama|Jl. Lama 1|Lama|081200000000|0274000000|0274000001|99.0000");

class ImportExcelTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        // The refusing trigger is dropped both here and in TearDown. If a run of
        // AFailedSaveKeepsTheRows is cut short, its trigger therefore cannot refuse inserts in any
        // later test.
        db()->Execute(QStringLiteral("drop trigger if exists supplier_tolak"));
        db()->Execute(QStringLiteral("delete from supplier"));
        // These two rows are what Before spells out. suppliers() renders maxhutang with four
        // decimals, so the 99 inserted here reads back as 99.0000.
        db()->Execute(QStringLiteral("insert into supplier (idsupplier, nama, alamat, penanggungjawab, "
                                     "hppenanggungjawab, telp, fax, maxhutang) "
                                     "values (1, 'PT Sinar Jaya', 'Jl. Magelang Km 7', 'Hendra', "
                                     "'081328000111', '0274868686', '0274868687', "
                                     "10000000), (5, 'CV Lama', 'Jl. Lama 1', 'Lama', '081200000000', "
                                     "'0274000000', '0274000001', 99)"));
        // Every test reads this sheet, so a failure to write it stops the test here rather than in
        // a confusing later check.
        ASSERT_TRUE(writeSupplierSheet(file("supplier.xlsx")));
    }
    void TearDown() override {
        // Destroying the dialog first also takes its working table, as open() notes. Only then is
        // the trigger dropped.
        form.reset();
        db()->Execute(QStringLiteral("drop trigger if exists supplier_tolak"));
    }

    // All sheets and the CSV file live in the temporary directory, which is removed together with
    // the fixture.
    QString file(const char* name) const { return dir.path() + QLatin1Char('/') + QString::fromLatin1(name); }

    // The dialog as the supplier list opens it, shown without a modal loop so that the test
    // clicks through it.
    TfrmImportExcel* open() {
        // The previous dialog and its working table are gone before the new document creates a
        // working table of its own.
        form.reset(); // its working table goes with it
        // The steps run in a fixed order: the key is read first and the working table created
        // next. Only then is the document handed to the dialog, which takes ownership of it. The
        // callback counts successful saves in afterSaved.
        std::unique_ptr<TImportDocument> document = NewImportDocument(SupplierImportParams({}));
        document->ReadPrimaryKey();
        document->CreateWorkTable();
        form = std::make_unique<TfrmImportExcel>(std::move(document), [this] { ++afterSaved; });
        // show() is used instead of exec(), so no modal loop blocks the test. Waiting for
        // activation makes later focus checks, such as focusWidget, meaningful.
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form.get();
    }

    // The next answer of the open-file dialog is preset, so Browse fills edtFile and enables
    // Import. After Import the progress bar must be hidden again, whether the read succeeded or
    // was refused.
    void read(const QString& path) {
        SetNextOpenFileName(path);
        form->btnBrowse->click();
        EXPECT_EQ(form->edtFile->text(), path);
        EXPECT_TRUE(form->btnImport->isEnabled());
        form->btnImport->click();
        EXPECT_TRUE(form->pbImport->isHidden());
    }

    // Returns the query's single value as a string. A null result becomes an empty string here,
    // unlike MasterListsTest::scalar.
    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }
    // Gives one line per supplier, ordered by id, with the columns joined by '|' and a null fax
    // shown as '-'. The whole table can then be compared with a single string such as Before.
    static QString suppliers() {
        return scalar(QStringLiteral(
            "select group_concat(concat_ws('|', idsupplier, nama, alamat, penanggungjawab, "
            "hppenanggungjawab, "
            "telp, ifnull(fax, '-'), maxhutang) order by idsupplier separator '\n') from supplier"));
    }
    // Lists the working table importtemp in worksheet-row order. barisexcel is the row the value
    // came from, and a missing id or fax shows as '-'.
    static QString workRows() {
        return scalar(QStringLiteral("select group_concat(concat_ws('|', barisexcel, ifnull(idsupplier, "
                                     "'-'), nama, telp, ifnull(fax, '-'), "
                                     "maxhutang) order by barisexcel separator '\n') from importtemp"));
    }

    // The grid row whose nama is name, or -1.
    int gridRow(const QString& name) const {
        // Column 2 of the grid holds nama. The scan is linear and stops at the first row whose
        // name matches.
        QAbstractItemModel* m = form->dbgImport->model();
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->index(r, 2).data().toString() == name)
                return r;
        return -1;
    }

    TMessageRecorder messages;
    QTemporaryDir dir;
    std::unique_ptr<TfrmImportExcel> form;
    // Counts calls of the callback passed to the dialog in open(). It must stay 0 whenever a save
    // fails or there is nothing to save.
    int afterSaved = 0;
};

// The data starts at worksheet row 4, so the four sheet rows get barisexcel 4 to 7. The row
// without an id is read and shown, but it is not written on save.
TEST_F(ImportExcelTest, RowsFromRowFourAreReadAndThoseWithAnIdSaved) {
    open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Import Data Excel"));
    EXPECT_EQ(form->lblTabel->text(), QStringLiteral("Tabel supplier"));
    EXPECT_EQ(form->lblTotal->text(), QStringLiteral("Total Record : 0"));
    // Import stays disabled until a file has been chosen.
    EXPECT_FALSE(form->btnImport->isEnabled());

    read(file("supplier.xlsx"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    EXPECT_EQ(form->lblTotal->text(), QStringLiteral("Total Record : 4"));
    // Trimmed, "Null" empty, a telephone typed as a number kept as its digits, "1.250,50" and
    // "2.000.000" read with the shop's separators, a number stored as a number taken as it is.
    EXPECT_EQ(workRows(), QStringLiteral("4|5|CV Lima Sekawan|274555005|-|1250.5000\n"
                                         "5|-|Toko Tanpa Kode|0274000009|-|1000.0000\n"
                                         "6|7|PT Tujuh Saudara|0274000007|0274000077|2500000.7500\n"
                                         "7|8|UD Delapan|0274000008|-|2000000.0000"));
    // The grid shows exactly the working-table rows, including the one that will be skipped.
    EXPECT_EQ(form->dbgImport->model()->rowCount(), 4);
    EXPECT_GE(gridRow(QStringLiteral("Toko Tanpa Kode")), 0); // shown, though it will not be saved
    // A screenshot is saved only when the environment variable names a directory; otherwise
    // nothing is written.
    if (const QString shots = qEnvironmentVariable("LUMBARA_SCREENSHOT_DIR"); !shots.isEmpty())
        form->grab().save(QDir(shots).filePath(QStringLiteral("import-excel.png")));

    // A successful save shows only the saved message, fires the callback once and accepts the
    // dialog.
    form->btnSimpan->click();
    EXPECT_EQ(messages.texts(), QStringList{Saved});
    EXPECT_EQ(afterSaved, 1);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    // The working rows are emptied after a successful save, unlike after a failed save.
    EXPECT_EQ(form->document()->RowCount(), 0);
    // Supplier 5 replaced in every listed column (its fax emptied), 7 and 8 added under their ids.
    EXPECT_EQ(
        suppliers(),
        QStringLiteral(
            "1|PT Sinar Jaya|Jl. Magelang Km 7|Hendra|081328000111|0274868686|0274868687|10000000.0000\n"
            "5|CV Lima Sekawan|Jl. Kaliurang Km 5|Dodi|081227000555|274555005|-|1250.5000\n"
            "7|PT Tujuh Saudara|Jl. O'Brien 7|Tono|081200000007|0274000007|0274000077|2500000.7500\n"
            "8|UD Delapan|Jl. Solo 8|Wati|081200000008|0274000008|-|2000000.0000"));
}

// A wrong file, a damaged one, a value that does not fit or an id given twice: one message, and
// neither the rows already read nor the suppliers change.
TEST_F(ImportExcelTest, ARefusedFileChangesNothing) {
    // The second row lands on worksheet row 5. Its maxhutang "1250.50" uses a dot as the decimal
    // sign, which the shop's separators reject.
    const TSupplierRow badNumber[] = {SupplierRows[0],
                                      {{number(6), text("CV Enam"), text("Jl. Enam"), text("Enam"),
                                        text("0812"), text("0274"), blank(), text("1250.50")}}};
    // SupplierRows[2] appears at worksheet rows 4 and 6, so the id is reported at row 6 as already
    // present at row 4.
    const TSupplierRow twice[] = {SupplierRows[2], SupplierRows[1], SupplierRows[2]};
    ASSERT_TRUE(writeSupplierSheet(file("angka.xlsx"), badNumber, 2));
    ASSERT_TRUE(writeSupplierSheet(file("ganda.xlsx"), twice, 3));
    // A cut-off copy of a valid workbook, used to exercise the damaged-file message.
    ASSERT_TRUE(truncateCopy(file("supplier.xlsx"), file("terpotong.xlsx")));
    // The CSV file is refused by its extension alone, so its contents are never read.
    QFile csv(file("supplier.csv"));
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    csv.write("idsupplier;nama\n9;CV Sembilan\n");
    csv.close();

    // When exact is false, only the prefix is checked and whatever follows it is ignored.
    struct Case {
        const char* file;
        QString message;
        bool exact;
    };
    const Case cases[] = {
        {"supplier.csv", QStringLiteral("Ekstensi file salah"), true},
        {"terpotong.xlsx",
         ReadFailed +
             QStringLiteral("File \"terpotong.xlsx\" bukan file Excel 2007 (.xlsx) yang dapat dibaca; "
                            "file rusak atau berformat lain"),
         false},
        {"angka.xlsx", ReadFailed + QStringLiteral("Baris 5, kolom H (maxhutang): \"1250.50\" bukan angka"),
         false},
        {"ganda.xlsx", ReadFailed + QStringLiteral("Baris 6, kolom A (idsupplier): 7 sudah ada di baris 4"),
         true},
    };

    // A good read comes first, so each refusal is checked against rows that already exist. Those
    // rows and the total of 4 must survive every refused file.
    open();
    read(file("supplier.xlsx"));
    const QString rowsRead = workRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Clearing the messages before each case means the size-1 check counts only this case's
        // message.
        messages.clear();
        read(file(c.file));
        ASSERT_EQ(messages.texts().size(), 1);
        if (c.exact)
            EXPECT_EQ(messages.last(), c.message);
        else
            EXPECT_TRUE(messages.last().startsWith(c.message)) << messages.last().toStdString();
        EXPECT_EQ(workRows(), rowsRead);
        EXPECT_EQ(form->lblTotal->text(), QStringLiteral("Total Record : 4"));
    }
    // No refused file may touch the supplier table.
    EXPECT_EQ(suppliers(), Before);
}

// Saving before anything was read shows the empty-data message, puts focus back on the file edit
// and leaves the dialog open.
TEST_F(ImportExcelTest, NothingToSaveAsksForAnImport) {
    open();
    form->btnSimpan->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Data masih kosong, silakan import ulang")});
    EXPECT_EQ(QApplication::focusWidget(), form->edtFile);
    EXPECT_TRUE(form->isVisible());

    // "Clear" empties what was read.
    read(file("supplier.xlsx"));
    // Clear empties both the working rows and the grid, so a later save counts as having nothing
    // to save.
    form->btnClear->click();
    EXPECT_EQ(form->lblTotal->text(), QStringLiteral("Total Record : 0"));
    EXPECT_EQ(form->dbgImport->model()->rowCount(), 0);
    messages.clear();
    form->btnSimpan->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Data masih kosong, silakan import ulang")});
    // Neither empty save may fire the after-save callback.
    EXPECT_EQ(afterSaved, 0);
    EXPECT_EQ(suppliers(), Before);
}

// The rows stay for correction: emptying the working table after a failed save would throw the
// user's rows away.
TEST_F(ImportExcelTest, AFailedSaveKeepsTheRows) {
    // The trigger refuses only the row named UD Delapan, which the save reaches after writing
    // supplier 5. The test expects supplier 5 to be undone as well, so the whole save must behave
    // as one unit.
    db()->Execute(QStringLiteral("create trigger supplier_tolak before insert on supplier for each row "
                                 "if new.nama = 'UD Delapan' then signal sqlstate '45000' set message_text = "
                                 "'Supplier ditolak'; end if"));
    open();
    read(file("supplier.xlsx"));
    const QString rowsRead = workRows();
    messages.clear();
    form->btnSimpan->click();
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Supplier ditolak")))
        << messages.last().toStdString();
    EXPECT_TRUE(form->isVisible());
    // The dialog is neither accepted nor closed, and Simpan stays enabled, so the user can correct
    // the rows and save again.
    EXPECT_NE(form->result(), QDialog::Accepted);
    EXPECT_EQ(afterSaved, 0);
    EXPECT_TRUE(form->btnSimpan->isEnabled());
    EXPECT_EQ(workRows(), rowsRead);
    EXPECT_EQ(form->lblTotal->text(), QStringLiteral("Total Record : 4"));
    EXPECT_EQ(suppliers(), Before); // supplier 5, written before the refused row, rolled back too
}

TEST_F(ImportExcelTest, ACorrectionInTheGridFollowsTheSameConventions) {
    open();
    read(file("supplier.xlsx"));
    QAbstractItemModel* m = form->dbgImport->model();
    const int row = gridRow(QStringLiteral("Toko Tanpa Kode"));
    ASSERT_GE(row, 0);
    // Column 0 holds the worksheet row and is read-only. Column 8 is maxhutang, whose edit text
    // shows 1000 without decimals.
    EXPECT_FALSE(m->flags(m->index(row, 0)) & Qt::ItemIsEditable); // the worksheet row
    EXPECT_EQ(m->index(row, 8).data(Qt::EditRole).toString(), QStringLiteral("1000"));

    // A dot-decimal value is rejected: setData returns false and one message names the worksheet
    // row, the column and the expected separators.
    EXPECT_FALSE(m->setData(m->index(row, 8), QStringLiteral("1250.50")));
    EXPECT_EQ(messages.texts(),
              QStringList{
                  QStringLiteral("Baris 5, kolom maxhutang: \"1250.50\" bukan angka (pemisah desimal \",\", "
                                 "ribuan \".\")")});
    // "3.000,25" is accepted. The edit text then drops the thousands dot and keeps the comma,
    // giving "3000,25", and the value is saved as 3000.2500.
    EXPECT_TRUE(m->setData(m->index(row, 8), QStringLiteral("3.000,25")));
    EXPECT_TRUE(m->setData(m->index(row, 1), QStringLiteral("9")));
    // The row is looked up by name again instead of reusing row. waitUntil polls until the grid
    // shows id 9.
    EXPECT_TRUE(waitUntil(
        [&] { return m->index(gridRow(QStringLiteral("Toko Tanpa Kode")), 1).data().toString() == u"9"; }));
    EXPECT_EQ(m->index(gridRow(QStringLiteral("Toko Tanpa Kode")), 8).data(Qt::EditRole).toString(),
              QStringLiteral("3000,25"));

    messages.clear();
    form->btnSimpan->click();
    EXPECT_EQ(messages.texts(), QStringList{Saved});
    // With an id set, the formerly skipped row is saved under that id with the corrected amount.
    EXPECT_EQ(
        scalar(QStringLiteral("select concat(nama, '|', maxhutang) from supplier where idsupplier = 9")),
        QStringLiteral("Toko Tanpa Kode|3000.2500"));
}

// Batal closes at once when nothing has been read. After a read it asks for confirmation first:
// answering no keeps the dialog open, answering yes closes it.
TEST_F(ImportExcelTest, BatalAsksOnceSomethingWasRead) {
    open();
    form->btnBatal->click();
    EXPECT_TRUE(messages.texts().isEmpty());
    EXPECT_FALSE(form->isVisible());

    open();
    read(file("supplier.xlsx"));
    // The recorder answers the coming confirmation with no.
    messages.setNextAnswer(false);
    form->btnBatal->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Anda yakin ingin membatalkan transaksi?")});
    EXPECT_TRUE(form->isVisible());
    messages.setNextAnswer(true);
    form->btnBatal->click();
    EXPECT_FALSE(form->isVisible());
    // Cancelling never writes suppliers.
    EXPECT_EQ(suppliers(), Before);
}

// A table whose key cannot be used is not offered for import at all.
TEST_F(ImportExcelTest, ATableWithoutASingleKeyColumnIsRefused) {
    // Two tables that fail the key rule: one with no primary key at all, and one whose key spans
    // two columns.
    db()->Execute(QStringLiteral("create table if not exists impor_tanpakunci (kode int, nama varchar(20))"));
    db()->Execute(QStringLiteral(
        "create table if not exists impor_kuncidua (a int not null, b int not null, primary key (a, b))"));
    struct Case {
        const char* table;
        const char* reason;
    };
    const Case cases[] = {
        {"impor_tanpakunci", "Tabel impor_tanpakunci tidak mempunyai primary key"},
        {"impor_kuncidua", "Primary key tabel impor_kuncidua terdiri dari beberapa kolom (a, b)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        messages.clear();
        // The parameters only need enough to reach the key check. ShowImportExcel must return
        // Rejected with one message made of a fixed prefix and the table-specific reason.
        TImportExcelParams p;
        p.table = QString::fromLatin1(c.table);
        p.columns = {QStringLiteral("a")};
        p.columnTypes = {QStringLiteral("int(11) DEFAULT NULL")};
        p.startCells = {QStringLiteral("A2")};
        EXPECT_EQ(ShowImportExcel(p), QDialog::Rejected);
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral(
                                  "Maaf, tidak dapat mengakses fungsi ini, primary key ganda pada tabel\r\n"
                                  "Pesan kesalahan : ") +
                              QString::fromLatin1(c.reason)});
    }
}

} // namespace
