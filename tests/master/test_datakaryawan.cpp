// The employee list as a user drives it: adding and checking rows, the position picker beside
// "Jabatan", the employee picker and the lookup by id.
#include "DataJabatan.h"
#include "DataKaryawan.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvMessages.h"
#include "ListScreenDriver.h"
#include "PrintQt.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Employee list tests over two positions and two employees: Budi has every detail, and Sri has no
// KTP, address or position.
class DataKaryawanTest : public ListScreenTest<TfrmDataKaryawan> {
protected:
    void SetUp() override {
        // The delete test's rows in user, stoktaking, jual and mutasistok point at employees. They
        // are removed before karyawan is emptied, because at least jual holds a foreign key to it.
        ShopDbTest::SetUp();
        // What the delete test makes refer to its employees.
        for (const char* sql :
             {"delete from jual where nonota = 'JLKAR'", "delete from user where uname = 'budi'",
              "delete from stoktaking where nostoktaking = 'SAKAR'",
              "delete from mutasistok where nomutasistok = 'MTKAR'"})
            db()->Execute(QString::fromLatin1(sql));
        db()->Execute(QStringLiteral("delete from karyawan"));
        db()->Execute(QStringLiteral("delete from jabatan"));
        db()->Execute(
            QStringLiteral("insert into jabatan (id, nama) values (1, 'Kasir'), (2, 'Kepala Gudang')"));
        // Ids 1 and 2 are fixed because the tests locate, look up and count by them.
        db()->Execute(QStringLiteral(
            "insert into karyawan (idkaryawan, nik, noktp, nama, alamat, tptlahir, idjabatan) values "
            "(1, 'K001', '3471010101900001', 'Budi Santoso', 'Jl. Malioboro 1', 'Yogyakarta', 1), "
            "(2, 'K002', null, 'Sri Wahyuni', null, 'Klaten', null)"));
        // Full rights on the employee list and the position list; the rights tests lower them
        // themselves.
        CurrentUser().hak[TfrmDataKaryawan::MenuId] = HakSemua;
        CurrentUser().hak[TfrmDataJabatan::MenuId] = HakSemua;
    }
};

TEST_F(DataKaryawanTest, ANewEmployeeNeedsNikAndNameInThatOrderAndKeepsEveryDetail) {
    TfrmDataKaryawan* f = openList();
    // Insert on the grid starts a new row and puts focus on NIK.
    QTest::keyClick(f->dbgDaftar, Qt::Key_Insert);
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
    EXPECT_EQ(focused(), f->edtNIK);

    struct Required {
        QLineEdit* edit;
        const char* warning;
        const char* text;
    };
    const Required required[] = {
        {f->edtNIK, "Kode karyawan harus diisi", "K003"},
        {f->edtNama, "Nama karyawan harus diisi", "Agus Prasetyo"},
    };
    // Ctrl+S from whichever widget has focus must name the first missing field and keep the row in
    // insert. It must also move focus to that field, where the loop types its value; NIK is
    // checked before the name.
    for (const Required& r : required) {
        SCOPED_TRACE(r.warning);
        messages.clear();
        // This save's focused() is the edit the previous round typed into.
        QTest::keyClick(focused(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(r.warning)});
        EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
        EXPECT_EQ(focused(), r.edit);
        QTest::keyClicks(r.edit, QString::fromUtf8(r.text));
    }

    QTest::keyClicks(f->memAlamat, QStringLiteral("Jl. Kaliurang Km 5"));
    QTest::keyClicks(f->edtTptLahir, QStringLiteral("Sleman"));
    f->dtpTglLahir->setDate(QDate(1991, 3, 17));
    f->cmbJnsKelamin->setCurrentIndex(f->cmbJnsKelamin->findText(QStringLiteral("Laki-laki")));
    f->cmbGolDarah->setCurrentIndex(f->cmbGolDarah->findText(QStringLiteral("AB")));
    QTest::keyClicks(f->edtNoTelp, QStringLiteral("081234567890"));
    QTest::keyClicks(f->edtNoKTP, QStringLiteral("3404011703910002"));
    messages.clear();
    // With NIK and name given, the post leaves no message, and the row goes back to browse.
    f->btnPost->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
    // Every detail is stored as entered, and the position, never chosen, stays NULL (shown as
    // "-").
    EXPECT_EQ(
        scalar(QStringLiteral(
            "select concat_ws('|', nik, nama, alamat, tptlahir, tgllahir, jnskelamin, goldarah, notelp, "
            "noktp, ifnull(idjabatan, '-')) from karyawan where nik = 'K003'")),
        QStringLiteral("K003|Agus Prasetyo|Jl. Kaliurang Km 5|Sleman|1991-03-17|Laki-laki|AB|081234567890|"
                       "3404011703910002|-"));
    // Two seeded employees plus the new one.
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("3 data"));
}

// NIK and KTP are unique; an employee without a KTP is no duplicate of another one without.
TEST_F(DataKaryawanTest, DuplicateNikOrKtpIsRefusedAndTheRowStaysInEdit) {
    struct Case {
        const char* name;
        const char* nik;
        // For an empty KTP the edit is still typed into, so an edited but empty field must store
        // NULL as well.
        const char* ktp; // "" types a number and erases it again
        bool duplicate;
    };
    const Case cases[] = {
        {"NIK of Budi", "K001", "3471999999999999", true},
        {"KTP of Budi", "K009", "3471010101900001", true},
        {"no KTP, like Sri", "K010", "", false},
    };
    TfrmDataKaryawan* f = openList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        f->_Insert->trigger();
        QTest::keyClicks(f->edtNIK, QString::fromUtf8(c.nik));
        QTest::keyClicks(f->edtNama, QStringLiteral("Pegawai Baru"));
        // "1" followed by Backspace leaves the KTP edit touched and empty.
        QTest::keyClicks(f->edtNoKTP, *c.ktp ? QString::fromUtf8(c.ktp) : QStringLiteral("1"));
        if (!*c.ktp)
            QTest::keyClick(f->edtNoKTP, Qt::Key_Backspace);
        f->btnPost->click();
        // A refused row stays in insert with its NIK. It is cancelled so the next case can insert
        // afresh.
        if (c.duplicate) {
            ASSERT_EQ(messages.texts().size(), 1);
            EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Terjadi duplikasi data\r\n")))
                << messages.last().toStdString();
            EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
            EXPECT_EQ(f->edtNIK->text(), QString::fromUtf8(c.nik));
            f->btnCancel->click();
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
            EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
            // The stored KTP is NULL and not an empty string, which is why it does not collide
            // with Sri's.
            EXPECT_EQ(scalar(QStringLiteral("select ifnull(noktp, '<null>') from karyawan where nik = '%1'")
                                 .arg(c.nik)),
                      QStringLiteral("<null>"));
        }
    }
    // Only the case without a KTP was added to the two seeded employees.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from karyawan")), QStringLiteral("3"));
}

TEST_F(DataKaryawanTest, ThePositionIsChosenWithThePositionPicker) {
    TfrmDataKaryawan* f = openList();
    // The position edit shows the joined position name of the current row.
    ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("nik"), QStringLiteral("K001")));
    EXPECT_EQ(f->edtJabatan->text(), QStringLiteral("Kasir"));
    // Only a row being changed has a position to choose, and only the picker sets it.
    EXPECT_FALSE(f->btnJabatan->isEnabled());
    f->_Edit->trigger();
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsEdit);
    EXPECT_TRUE(f->btnJabatan->isEnabled());
    // In edit the button is enabled while the edit stays disabled, so the position can only come
    // from the picker.
    EXPECT_FALSE(f->edtJabatan->isEnabled());

    // Given up: nothing changes.
    whenModalShows<TfrmDataJabatan>([](TfrmDataJabatan* dlg) {
        // The picker opens with the current position as its keyword.
        EXPECT_EQ(dlg->edtKeyword->text(), QStringLiteral("Kasir"));
        QTest::keyClick(dlg->edtKeyword, Qt::Key_Escape);
    });
    f->btnJabatan->click();
    EXPECT_EQ(f->edtJabatan->text(), QStringLiteral("Kasir"));

    whenModalShows<TfrmDataJabatan>([](TfrmDataJabatan* dlg) {
        dlg->edtKeyword->clear();
        QTest::keyClicks(dlg->edtKeyword, QStringLiteral("kepala"));
        // The rows are filtered on a timer, so the pick waits until tmrCari stops and the list
        // holds the position just searched for.
        ASSERT_TRUE(waitUntil([dlg] { return !dlg->tmrCari->isActive(); }));
        QTest::keyClick(dlg->edtKeyword, Qt::Key_Return, Qt::ControlModifier);
    });
    f->btnJabatan->click();
    EXPECT_EQ(f->edtJabatan->text(), QStringLiteral("Kepala Gudang"));
    f->btnPost->click();
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
    // The post stores the position id 2, and the list row's joined jabatan field shows the new
    // name without a refresh.
    EXPECT_EQ(scalar(QStringLiteral("select idjabatan from karyawan where idkaryawan = 1")),
              QStringLiteral("2"));
    EXPECT_EQ(f->qryDaftar->fieldByName(QStringLiteral("jabatan")).asString(),
              QStringLiteral("Kepala Gudang"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}

TEST_F(DataKaryawanTest, PickerAndLookupReturnTheEmployeeWithItsPosition) {
    // Both the picker and the lookup by id fill the same fields, the position's id and name among
    // them.
    auto expectBudi = [](const TKaryawanPick& p) {
        EXPECT_EQ(p.idkaryawan.toInt(), 1);
        EXPECT_EQ(p.nik, QStringLiteral("K001"));
        EXPECT_EQ(p.noktp, QStringLiteral("3471010101900001"));
        EXPECT_EQ(p.nama, QStringLiteral("Budi Santoso"));
        EXPECT_EQ(p.alamat, QStringLiteral("Jl. Malioboro 1"));
        EXPECT_EQ(p.tptlahir, QStringLiteral("Yogyakarta"));
        EXPECT_EQ(p.idjabatan.toInt(), 1);
        EXPECT_EQ(p.jabatan, QStringLiteral("Kasir"));
    };

    // The keyword "budi" leaves Budi as the only row, and Ctrl+Return picks it.
    whenModalShows<TfrmDataKaryawan>([](TfrmDataKaryawan* dlg) {
        EXPECT_EQ(dlg->ftrDaftar->text(), QStringLiteral("1 data"));
        QTest::keyClick(dlg->edtKeyword, Qt::Key_Return, Qt::ControlModifier);
    });
    expectBudi(PickKaryawan(QStringLiteral("budi")));
    expectBudi(LookupKaryawan(1));

    whenModalShows<TfrmDataKaryawan>(
        [](TfrmDataKaryawan* dlg) { QTest::keyClick(dlg->edtKeyword, Qt::Key_Escape); });
    // A cancelled picker, an unknown id and a null id each give a null pick, with no message.
    EXPECT_TRUE(PickKaryawan(QStringLiteral("budi")).isNull());
    EXPECT_TRUE(LookupKaryawan(99).isNull());
    EXPECT_TRUE(LookupKaryawan(QVariant()).isNull());
    // An employee without a position comes back with a null id and an empty name.
    const TKaryawanPick sri = LookupKaryawan(2);
    EXPECT_EQ(sri.nama, QStringLiteral("Sri Wahyuni"));
    EXPECT_TRUE(sri.idjabatan.isNull());
    EXPECT_TRUE(sri.jabatan.isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(DataKaryawanTest, NewDataPickStartsOnANewRowAtTheNik) {
    // With PickNewData as the keyword the picker opens on a new row at NIK. Ctrl+S saves the row,
    // and Return on the grid picks it.
    whenModalShows<TfrmDataKaryawan>([](TfrmDataKaryawan* dlg) {
        EXPECT_EQ(dlg->qryDaftar->state(), TKvDataset::dsInsert);
        EXPECT_EQ(focused(), dlg->edtNIK);
        QTest::keyClicks(dlg->edtNIK, QStringLiteral("K004"));
        QTest::keyClicks(dlg->edtNama, QStringLiteral("Dewi Lestari"));
        QTest::keyClick(dlg->edtNama, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(dlg->qryDaftar->state(), TKvDataset::dsBrowse);
        QTest::keyClick(dlg->dbgDaftar, Qt::Key_Return);
    });
    const TKaryawanPick pick = PickKaryawan(QString::fromLatin1(PickNewData));
    EXPECT_EQ(pick.nik, QStringLiteral("K004"));
    // The returned id is the one the database gave the new row.
    EXPECT_EQ(pick.idkaryawan.toString(),
              scalar(QStringLiteral("select idkaryawan from karyawan where nik = 'K004'")));
}

// An employee a login or a document names stays, whether a foreign key guards the column or not.
TEST_F(DataKaryawanTest, AnEmployeeALoginOrADocumentNamesIsNotDeleted) {
    // Employees 3 to 6 exist only to be referred to by other tables, except 6, which nothing
    // refers to.
    db()->Execute(
        QStringLiteral("insert into karyawan (idkaryawan, nik, nama) values "
                       "(3, 'K003', 'Agus'), (4, 'K004', 'Dewi'), (5, 'K005', 'Eko'), (6, 'K006', 'Fajar')"));
    db()->Execute(
        QStringLiteral("insert into user (uname, nama, idkaryawan, idlevel) values ('budi', 'Budi', 1, 1)"));
    db()->Execute(QStringLiteral("insert into stoktaking (nostoktaking, tanggal, idkaryawan) "
                                 "values ('SAKAR', '2026-01-02', 3)"));
    db()->Execute(QStringLiteral("insert into jual (nonota, idkaryawan) values ('JLKAR', 4)"));
    db()->Execute(QStringLiteral("insert into mutasistok (nomutasistok, idkaryawan) values ('MTKAR', 5)"));
    struct Case {
        const char* name;
        int id;
        bool inUse;
    };
    // Each reference blocks the delete, whether a foreign key guards the column or not; only
    // employee 6 may go.
    const Case cases[] = {
        {"a user's employee", 1, true},
        {"the stock taking's employee", 3, true},
        {"the sale's employee (foreign key)", 4, true},
        {"the transfer's employee", 5, true},
        {"an employee nobody names", 6, false},
    };
    TfrmDataKaryawan* f = openList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("idkaryawan"), c.id));
        messages.clear();
        // The confirmation is answered yes, so a refusal can only come from the reference check
        // after it.
        messages.setNextAnswer(true);
        // Shift+Delete on the grid is the delete key here, and the outcome is checked in the
        // database.
        QTest::keyClick(f->dbgDaftar, Qt::Key_Delete, Qt::ShiftModifier);
        const QString stays =
            scalar(QStringLiteral("select count(*) from karyawan where idkaryawan = %1").arg(c.id));
        if (c.inUse) {
            EXPECT_EQ(messages.texts(),
                      (QStringList{
                          QStringLiteral("Yakin ingin menghapus data?"),
                          QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses")}));
            EXPECT_EQ(stays, QStringLiteral("1"));
        } else {
            EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Yakin ingin menghapus data?")});
            EXPECT_EQ(stays, QStringLiteral("0"));
        }
    }
}

// What the detail edits let through, and what an untouched or blank detail stores.
TEST_F(DataKaryawanTest, TheFieldsTakeOnlyWhatTheyMayHold) {
    TfrmDataKaryawan* f = openList();
    f->_Insert->trigger();
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
    // A birth date nobody entered shows nothing, not today.
    EXPECT_EQ(f->dtpTglLahir->text().trimmed(), QString());

    // Each edit drops the characters it may not hold while typing. The KTP keeps digits only:
    // "3471a01-01 9x" becomes "347101019". The phone keeps digits, "+", spaces and "-": "+62
    // 274-51x23a" becomes "+62 274-5123".
    struct Typed {
        QLineEdit* edit;
        const char* typed;
        const char* shown;
    };
    const Typed typed[] = {
        {f->edtNoKTP, "3471a01-01 9x", "347101019"},
        {f->edtNoTelp, "+62 274-51x23a", "+62 274-5123"},
    };
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.typed);
        QTest::keyClicks(t.edit, QString::fromUtf8(t.typed));
        EXPECT_EQ(t.edit->text(), QString::fromUtf8(t.shown));
    }
    QTest::keyClicks(f->edtNIK, QStringLiteral("K007"));
    // A character the tables cannot hold is refused by name, and the row waits for correction.
    QTest::keyClicks(f->edtNama, QStringLiteral("Gita "));
    // An emoji cannot be typed with keyClicks, so a key press that carries the text is sent to the
    // name edit.
    QKeyEvent emoji(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xF0\x9F\x98\x80"));
    QApplication::sendEvent(f->edtNama, &emoji);
    // The post names the field in the message and leaves the row in insert.
    f->btnPost->click();
    EXPECT_EQ(
        messages.texts(),
        QStringList{QStringLiteral("Isian \"Nama\" berisi karakter yang tidak dapat disimpan (misalnya emoji "
                                   "atau simbol khusus).\r\nHapus karakter tersebut lalu simpan lagi.")});
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
    f->edtNama->clear();
    QTest::keyClicks(f->edtNama, QStringLiteral("Gita"));
    messages.clear();
    f->btnPost->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    // Blood type, birthplace and birth date were never entered, so they are stored as NULL.
    EXPECT_EQ(scalar(QStringLiteral("select concat_ws('|', noktp, notelp, ifnull(goldarah, '<null>'), "
                                    "ifnull(tptlahir, '<null>'), ifnull(tgllahir, '<null>')) from karyawan "
                                    "where nik = 'K007'")),
              QStringLiteral("347101019|+62 274-5123|<null>|<null>|<null>"));

    // A known birth date can be emptied again.
    ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("nik"), QStringLiteral("K001")));
    // The birth date is set behind the form's back, and the refresh reads it into the list before
    // editing.
    db()->Execute(QStringLiteral("update karyawan set tgllahir = '1990-01-01' where nik = 'K001'"));
    f->_Refresh->trigger();
    f->_Edit->trigger();
    EXPECT_EQ(f->dtpTglLahir->date(), QDate(1990, 1, 1));
    f->dtpTglLahir->setFocus();
    // Delete in the date edit empties it, and the post stores NULL.
    QTest::keyClick(f->dtpTglLahir, Qt::Key_Delete);
    f->btnPost->click();
    EXPECT_EQ(scalar(QStringLiteral("select ifnull(tgllahir, '<null>') from karyawan where nik = 'K001'")),
              QStringLiteral("<null>"));
}

TEST_F(DataKaryawanTest, TheMenuEntryIsKaryawan) {
    // haTambah | haUbah without haStatus does not open the menu.
    CurrentUser().hak[TfrmDataKaryawan::MenuId] = haTambah | haUbah;
    RunCommand(ShowDataKaryawan);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Anda tidak diperkenankan mengakses menu ini")});

    // With haStatus alone the list opens with both employees but cannot insert.
    CurrentUser().hak[TfrmDataKaryawan::MenuId] = haStatus;
    RunCommand(ShowDataKaryawan);
    auto* f = qobject_cast<TfrmDataKaryawan*>(FindForm(QStringLiteral("TfrmDataKaryawan"), qApp, true));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("2 data"));
    EXPECT_FALSE(f->_Insert->isEnabled());
}

} // namespace
