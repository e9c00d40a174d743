// The user screen driven as a user would: passwords that then log in, the required fields,
// the users that stay, and the level and employee pickers.
#include "DataUser.h"
#include "DataUserLevel.h"
#include "KvComponents.h"
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "Login.h"
#include "PrintQt.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Runs the event loop until cond holds; the bound only keeps a broken test from hanging.
bool waitUntil(const std::function<bool()>& cond) {
    // At most 1000 rounds of 10 ms, about ten seconds, before giving up.
    for (int i = 0; i < 1000 && !cond(); ++i)
        QTest::qWait(10);
    // Checks once more, so the result reflects the state after the last wait even when the bound
    // ran out.
    return cond();
}

class DataUserTest : public ShopDbTest {
protected:
    // The suite shares one database, so each test first undoes what earlier ones left: only users
    // 1 and 2 and levels 1 and 2 remain, user 1 is reset to an active level-1 user with the md5 of
    // an empty password, every karyawan row is removed and level 1's rights are ensured.
    void SetUp() override {
        ShopDbTest::SetUp();
        db()->Execute(QStringLiteral("delete from user where iduser > 2"));
        db()->Execute(QStringLiteral("update user set nama='Administrator', pwd=md5(''), idlevel=1, aktif=1 "
                                     "where iduser=1"));
        db()->Execute(QStringLiteral("delete from user_level where idlevel > 2"));
        db()->Execute(QStringLiteral("delete from karyawan"));
        EnsureLevelRights(1, db());
        // A fresh level named Gudang; its id is kept in m_gudang for the picker test.
        db()->Execute(QStringLiteral("insert into user_level (namalevel) values ('Gudang')"));
        m_gudang = int(db()->lastInsertId());
        // The tests start logged in as admin; if that fails, the assertion stops the test in
        // SetUp.
        ASSERT_TRUE(login(QStringLiteral("admin"), QString()));
    }

    void TearDown() override {
        // The form is destroyed first, and then the logged-in user is cleared, so the next test
        // starts with no form and no user.
        m_form.reset();
        ClearUser();
    }

    static bool login(const QString& uname, const QString& password) {
        // This local recorder takes whatever the login dialog shows, so a failed login shows up
        // only as a false return and never in the fixture's messages; the first test relies on
        // this when it expects no messages after a wrong password.
        TMessageRecorder quiet;
        TfrmLogin dlg;
        dlg.edtUsername->setText(uname);
        dlg.edtPassword->setText(password);
        dlg.btnOK->click();
        return dlg.result() == QDialog::Accepted;
    }

    static void addUser(const QString& uname, int level, const QString& password = QString()) {
        // The password goes through the server's md5, as the base users' passwords do, and Quote
        // is applied to each text value.
        db()->Execute(QStringLiteral("insert into user (uname, nama, pwd, idlevel, aktif) values (") +
                      Quote(uname) + QStringLiteral(", ") + Quote(uname) + QStringLiteral(", md5(") +
                      Quote(password) + QStringLiteral("), %1, 1)").arg(level));
    }

    // Reads any column as text: for example, idlevel comes back as "2" and aktif as "1" or "0".
    static QString value(const QString& column, const QString& uname) {
        return db()
            ->OpenScalar(QStringLiteral("select ") + column + QStringLiteral(" from user where uname=") +
                             Quote(uname),
                         ftString)
            .toString();
    }

    // Also used to read a single id, as with the employee id in the picker test.
    static qint64 count(const QString& sql) { return db()->OpenScalar(sql, ftLargeint).toLongLong(); }

    // keyClicks and the focus checks need an active window. EXPECT is used rather than ASSERT
    // because gtest's ASSERT cannot return a value from a function like this one.
    TfrmDataUser* openList() {
        m_form = std::make_unique<TfrmDataUser>();
        m_form->OpenList();
        m_form->show();
        m_form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
        return m_form.get();
    }

    static void select(TfrmDataUser* f, const QString& uname) {
        // locate moves the list's current row to the user, and the form's detail follows that row.
        ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("uname"), uname)) << uname.toStdString();
    }

    static void chooseLevel(TfrmDataUser* f, const QString& name) {
        // findText gives -1 when the level is not offered, which the assertion reports with its
        // name.
        const int index = f->cbxLevelAkses->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        f->cbxLevelAkses->setCurrentIndex(index);
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    int m_gudang = 0;
    // Records every message shown during a test; setNextAnswer sets the reply to the next
    // confirmation question.
    TMessageRecorder messages;
    std::unique_ptr<TfrmDataUser> m_form;
};

// Clicks button, which opens a picker modally, and lets choose act on the picker's list.
void pickThrough(QToolButton* button, const std::function<void(TfrmData*)>& choose) {
    // The picker is modal, so click() below returns only once it closes. The queued lambda runs
    // inside the picker's own event loop: it waits for the picker, lets choose act on it, and
    // rejects it if choose left it open, so the test cannot hang.
    QTimer::singleShot(0, [choose] {
        TfrmData* dlg = nullptr;
        waitUntil([&] {
            dlg = qobject_cast<TfrmData*>(QApplication::activeModalWidget());
            return dlg != nullptr;
        });
        // Reached after about ten seconds without a modal TfrmData; click() then returns on its
        // own.
        if (!dlg) {
            ADD_FAILURE() << "the picker did not show";
            return;
        }
        choose(dlg);
        if (QApplication::activeModalWidget() == dlg)
            dlg->reject();
    });
    button->click();
}

TEST_F(DataUserTest, APasswordSetHereIsStoredAsTheProgramsDigestAndLogsIn) {
    TfrmDataUser* f = openList();
    // While the list is only browsed, the password field stays hidden.
    EXPECT_FALSE(f->edtPassword->isVisible());
    f->_Insert->trigger();
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
    // Adding always takes the password; a new user is active.
    EXPECT_TRUE(f->edtPassword->isVisible());
    EXPECT_TRUE(f->edtPassword->isEnabled());
    EXPECT_FALSE(f->chkGantiPassword->isVisible());
    EXPECT_TRUE(f->chkAktif->isChecked());
    EXPECT_EQ(f->edtPassword->echoMode(), QLineEdit::Password);
    // Adding puts the focus on the user name first.
    EXPECT_EQ(focused(), f->edtUsername);
    QTest::keyClicks(f->edtUsername, QStringLiteral("budi"));
    QTest::keyClicks(f->edtNama, QStringLiteral("Budi Santoso"));
    // A password containing a quote also checks that the value reaches md5 intact.
    QTest::keyClicks(f->edtPassword, QStringLiteral("Rahasia'1"));
    chooseLevel(f, QStringLiteral("Kasir"));
    f->btnPost->click();
    // Posting returns the list to browse; otherwise the last message says why.
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse) << messages.last().toStdString();
    EXPECT_FALSE(f->edtPassword->isVisible());

    const QString digest = MD5Hex(QStringLiteral("Rahasia'1"));
    // MD5Hex gives upper-case hex, and the stored pwd must equal that text exactly.
    EXPECT_EQ(digest, digest.toUpper());
    EXPECT_EQ(value(QStringLiteral("pwd"), QStringLiteral("budi")), digest);
    EXPECT_EQ(value(QStringLiteral("aktif"), QStringLiteral("budi")), QStringLiteral("1"));
    // Kasir is level 2 among the base levels.
    EXPECT_EQ(value(QStringLiteral("idlevel"), QStringLiteral("budi")), QStringLiteral("2"));
    // No employee was picked, so idkaryawan stays null.
    EXPECT_EQ(count(QStringLiteral("select count(*) from user where uname='budi' and idkaryawan is null")),
              1);
    // The server's lower-case digest matches the upper-case one through the column's collation.
    EXPECT_TRUE(login(QStringLiteral("budi"), QStringLiteral("Rahasia'1")));
    // The password itself is case-sensitive: only its digest's letter case is ignored.
    EXPECT_FALSE(login(QStringLiteral("budi"), QStringLiteral("rahasia'1")));
    // Logging in as budi made budi the current user, so the test returns to admin before editing.
    ASSERT_TRUE(login(QStringLiteral("admin"), QString()));

    // Changing keeps the password unless "Ganti Password" is ticked.
    select(f, QStringLiteral("budi"));
    f->_Edit->trigger();
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsEdit);
    EXPECT_TRUE(f->chkGantiPassword->isVisible());
    EXPECT_FALSE(f->chkGantiPassword->isChecked());
    // While editing, the password field is disabled and blank until "Ganti Password" is ticked.
    EXPECT_FALSE(f->edtPassword->isEnabled());
    EXPECT_TRUE(f->edtPassword->text().isEmpty());
    f->edtNama->selectAll();
    QTest::keyClicks(f->edtNama, QStringLiteral("Budi S."));
    f->btnPost->click();
    EXPECT_EQ(value(QStringLiteral("nama"), QStringLiteral("budi")), QStringLiteral("Budi S."));
    EXPECT_EQ(value(QStringLiteral("pwd"), QStringLiteral("budi")), digest);

    f->_Edit->trigger();
    // Ticking the box enables the field and moves the focus into it.
    f->chkGantiPassword->click();
    EXPECT_TRUE(f->edtPassword->isEnabled());
    EXPECT_EQ(focused(), f->edtPassword);
    QTest::keyClicks(f->edtPassword, QStringLiteral("baru"));
    f->btnPost->click();
    EXPECT_EQ(value(QStringLiteral("pwd"), QStringLiteral("budi")), MD5Hex(QStringLiteral("baru")));
    EXPECT_TRUE(login(QStringLiteral("budi"), QStringLiteral("baru")));
    // None of the steps above showed a message; the failed login's message went to the login's own
    // recorder.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}

TEST_F(DataUserTest, RequiredFieldsAreCheckedInOrder) {
    struct Case {
        const char* username;
        const char* nama;
        const char* level;
        QString message;
        const char* focus;
    };
    // The checks run in the order username, nama, level: each case fills everything before the
    // field it tests. A user name of spaces only counts as empty.
    const Case cases[] = {
        {"", "", "", QStringLiteral("Username harus diisi"), "edtUsername"},
        {"  ", "Budi", "Kasir", QStringLiteral("Username harus diisi"), "edtUsername"},
        {"budi", "", "Kasir", QStringLiteral("Nama Pengguna harus diisi"), "edtNama"},
        {"budi", "Budi", "", QStringLiteral("Nama Level harus diisi"), "cbxLevelAkses"},
    };
    TfrmDataUser* f = openList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        messages.clear();
        f->_Insert->trigger();
        // An empty case string types nothing and leaves the field empty.
        QTest::keyClicks(f->edtUsername, QString::fromLatin1(c.username));
        QTest::keyClicks(f->edtNama, QString::fromLatin1(c.nama));
        // An empty level string leaves the combo without a choice.
        if (*c.level)
            chooseLevel(f, QString::fromLatin1(c.level));
        f->btnPost->click();
        // Exactly one message per failed post, and the row stays in insert with the focus on the
        // field named by its objectName.
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
        ASSERT_NE(focused(), nullptr);
        EXPECT_EQ(focused()->objectName(), QString::fromLatin1(c.focus));
        // Cancelling between cases makes each case start from a new insert.
        f->btnCancel->click();
    }
    // No case added a user: only the two base users remain.
    EXPECT_EQ(count(QStringLiteral("select count(*) from user")), 2);
}

TEST_F(DataUserTest, ADuplicateUserNameStaysOpenForCorrection) {
    TfrmDataUser* f = openList();
    f->_Insert->trigger();
    QTest::keyClicks(f->edtUsername, QStringLiteral("KASIR")); // user names ignore case
    QTest::keyClicks(f->edtNama, QStringLiteral("Kasir Dua"));
    chooseLevel(f, QStringLiteral("Kasir"));
    f->btnPost->click();
    // The message is the program's prefix followed by the server's own text, which contains
    // "Duplicate entry".
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Terjadi duplikasi data\r\nPesan : ")))
        << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Duplicate entry")));
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
    // The failed post keeps the row open with what was typed, so only the name needs changing.
    EXPECT_EQ(f->edtUsername->text(), QStringLiteral("KASIR"));

    f->edtUsername->selectAll();
    QTest::keyClicks(f->edtUsername, QStringLiteral("kasir2"));
    f->btnPost->click();
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
    EXPECT_EQ(count(QStringLiteral("select count(*) from user")), 3);
    // The list footer counts the rows, here the two base users plus kasir2.
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("3 data"));
}

TEST_F(DataUserTest, TheBaseUsersTheLoggedInUserAndTheLastAdministratorStay) {
    // With admin, budi and adi there are three level-1 users; logging in as budi makes budi the
    // current user.
    addUser(QStringLiteral("budi"), 1, QStringLiteral("b"));
    addUser(QStringLiteral("adi"), 1);
    ASSERT_TRUE(login(QStringLiteral("budi"), QStringLiteral("b")));
    struct Case {
        const char* uname;
        QStringList messages;
        bool deleted;
    };
    // The current user, admin and kasir are refused before any confirmation, so the refusal is the
    // only message; adi gets the confirmation, which is answered yes, and is deleted.
    const Case cases[] = {
        {"budi", {QStringLiteral("User sedang aktif jadi tidak bisa dihapus")}, false},
        {"admin", {QStringLiteral("User Administrator tidak bisa dihapus")}, false},
        {"kasir", {QStringLiteral("User Kasir tidak bisa dihapus")}, false},
        // Three administrators: one of them may go.
        {"adi", {QStringLiteral("Yakin ingin menghapus data?")}, true},
    };
    TfrmDataUser* f = openList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uname);
        messages.clear();
        // The yes answer is set for every case, and the refused cases never ask for it.
        messages.setNextAnswer(true);
        select(f, QString::fromLatin1(c.uname));
        f->_Delete->trigger();
        EXPECT_EQ(messages.texts(), c.messages);
        EXPECT_EQ(count(QStringLiteral("select count(*) from user where uname=") +
                        Quote(QString::fromLatin1(c.uname))),
                  c.deleted ? 0 : 1);
    }

    // The only user left at level 1 is not deleted.
    db()->Execute(QStringLiteral("update user set idlevel=2 where uname in ('admin', 'budi')"));
    addUser(QStringLiteral("dedi"), 1);
    // Refreshing makes the list see the row inserted through SQL.
    f->_Refresh->trigger();
    select(f, QStringLiteral("dedi"));
    messages.clear();
    messages.setNextAnswer(true);
    f->_Delete->trigger();
    // This refusal also comes without a confirmation question.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Administrator tidak dapat dihapus")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from user where uname='dedi'")), 1);
}

TEST_F(DataUserTest, OwnRowAndTheAdministratorsLevelAndActivity) {
    TfrmDataUser* f = openList();
    // The administrator changes his own row, but neither his level nor his activity.
    select(f, QStringLiteral("admin"));
    // Even while browsing, the level combo is disabled on the logged-in user's own row.
    EXPECT_FALSE(f->cbxLevelAkses->isEnabled()) << "one's own level is never changed here";
    f->_Edit->trigger();
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsEdit);
    EXPECT_FALSE(f->chkAktif->isEnabled());
    EXPECT_FALSE(f->cbxLevelAkses->isEnabled());
    EXPECT_FALSE(f->btnLevelAkses->isEnabled());
    f->edtNama->selectAll();
    QTest::keyClicks(f->edtNama, QStringLiteral("Pemilik Toko"));
    f->chkGantiPassword->click();
    QTest::keyClicks(f->edtPassword, QStringLiteral("kunci"));
    f->btnPost->click();
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
    EXPECT_TRUE(f->chkAktif->isEnabled());
    // Saving one's own row updates the logged-in user in memory: the new name and the plain
    // password typed.
    EXPECT_EQ(CurrentUser().nama, QStringLiteral("Pemilik Toko"));
    EXPECT_EQ(CurrentUser().password, QStringLiteral("kunci"));
    EXPECT_EQ(value(QStringLiteral("idlevel"), QStringLiteral("admin")), QStringLiteral("1"));

    // Saving his row again without a new password keeps the one in memory.
    f->_Edit->trigger();
    f->btnPost->click();
    EXPECT_EQ(CurrentUser().password, QStringLiteral("kunci"));
    // This login also makes admin the current user again before the kasir edit.
    EXPECT_TRUE(login(QStringLiteral("admin"), QStringLiteral("kunci")));

    // Another user's level and activity are his to change.
    select(f, QStringLiteral("kasir"));
    f->_Edit->trigger();
    EXPECT_TRUE(f->chkAktif->isEnabled());
    EXPECT_TRUE(f->cbxLevelAkses->isEnabled());
    EXPECT_TRUE(f->btnLevelAkses->isEnabled());
    // Clearing aktif on kasir makes that user unable to log in.
    f->chkAktif->click();
    f->btnPost->click();
    EXPECT_EQ(value(QStringLiteral("aktif"), QStringLiteral("kasir")), QStringLiteral("0"));
    EXPECT_FALSE(login(QStringLiteral("kasir"), QString()));

    // Any other logged-in user leaves his own row alone.
    addUser(QStringLiteral("budi"), 1);
    // budi, at level 1 but not user 1, is now the current user.
    ASSERT_TRUE(login(QStringLiteral("budi"), QString()));
    f->_Refresh->trigger();
    select(f, QStringLiteral("budi"));
    messages.clear();
    f->_Edit->trigger();
    // Editing is refused before it starts, so the list stays in browse.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("User sedang aktif jadi tidak bisa diedit")});
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
}

TEST_F(DataUserTest, LevelAndEmployeeComeFromTheirPickers) {
    db()->Execute(QStringLiteral("insert into karyawan (nik, nama) values ('K001', 'Budi Karyawan'), "
                                 "('K002', 'Sari Karyawati')"));
    // count serves here to read the id of the second employee.
    const qint64 sari = count(QStringLiteral("select idkaryawan from karyawan where nik='K002'"));
    TfrmDataUser* f = openList();
    f->_Insert->trigger();
    QTest::keyClicks(f->edtUsername, QStringLiteral("sari"));
    QTest::keyClicks(f->edtNama, QStringLiteral("Sari"));

    // The level picker is a TfrmDataUserLevel; _Pilih takes its current row and closes it, and the
    // combo then shows that level.
    pickThrough(f->btnLevelAkses, [](TfrmData* dlg) {
        EXPECT_TRUE(qobject_cast<TfrmDataUserLevel*>(dlg));
        ASSERT_TRUE(dlg->qryDaftar->locate(QStringLiteral("namalevel"), QStringLiteral("Gudang")));
        dlg->_Pilih->trigger();
    });
    EXPECT_EQ(f->cbxLevelAkses->currentText(), QStringLiteral("Gudang"));

    // The employee picker is found by nik, and the field shows the employee's nama, not the nik.
    pickThrough(f->btnKaryawan, [](TfrmData* dlg) {
        ASSERT_TRUE(dlg->qryDaftar->locate(QStringLiteral("nik"), QStringLiteral("K002")));
        dlg->_Pilih->trigger();
    });
    EXPECT_EQ(f->edtKaryawan->text(), QStringLiteral("Sari Karyawati"));

    f->btnPost->click();
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse) << messages.last().toStdString();
    // The stored row holds the ids of what was picked: the Gudang level and the employee.
    EXPECT_EQ(value(QStringLiteral("idlevel"), QStringLiteral("sari")), QString::number(m_gudang));
    EXPECT_EQ(value(QStringLiteral("idkaryawan"), QStringLiteral("sari")), QString::number(sari));
    EXPECT_EQ(f->edtKaryawan->text(), QStringLiteral("Sari Karyawati"));

    // A cancelled pick changes nothing.
    f->_Edit->trigger();
    // Rejecting the picker leaves the field as it was.
    pickThrough(f->btnKaryawan, [](TfrmData* dlg) { dlg->reject(); });
    EXPECT_EQ(f->edtKaryawan->text(), QStringLiteral("Sari Karyawati"));
    // Cancelling the edit leaves the saved row unchanged.
    f->btnCancel->click();
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}

// "NewData" starts a new row in these pickers as in every other list: with the add right alone.
TEST_F(DataUserTest, NewDataStartsANewRowWithTheAddRightAlone) {
    struct Case {
        const char* what;
        int menuId;
        std::function<bool()> pick; // true when something was picked
    };
    // The menu id is the index into the logged-in admin's rights: 1 for the user list and 2 for
    // the level list.
    const Case cases[] = {
        {"users", 1, [] { return !PickUser(QString::fromLatin1(PickNewData)).isNull(); }},
        {"levels", 2, [] { return !PickUserLevel(QString::fromLatin1(PickNewData)).isNull(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool mayAdd : {true, false}) {
            SCOPED_TRACE(mayAdd);
            // Replaces that menu's rights entirely: either the add right alone, or change and
            // delete without add.
            CurrentUser().hak[size_t(c.menuId)] = mayAdd ? THakSet(haTambah) : THakSet(haUbah | haHapus);
            // Stays -1 when no picker showed, which fails the state check below.
            int state = -1;
            QTimer::singleShot(0, [&state] {
                TfrmData* dlg = nullptr;
                waitUntil([&] {
                    dlg = qobject_cast<TfrmData*>(QApplication::activeModalWidget());
                    return dlg != nullptr;
                });
                if (!dlg)
                    return;
                // The picker's list starts in insert only when the add right is held; otherwise it
                // stays in browse.
                state = dlg->qryDaftar->state();
                dlg->reject();
            });
            // The picker is rejected, so each pick returns a null result.
            EXPECT_FALSE(c.pick());
            EXPECT_EQ(state, int(mayAdd ? TKvDataset::dsInsert : TKvDataset::dsBrowse));
        }
    }
}

} // namespace
