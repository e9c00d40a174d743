/*
 * Drives the login dialog and the password-change dialog against a test shop database, much as a
 * user would. The suite setup runs once. It adds rights rows, a third level and four users next to
 * the admin and kasir accounts the base database already has. Each test fills the dialog's fields
 * and presses OK or a key. It then checks CurrentUser(), the messages caught by a TMessageRecorder
 * and, for passwords, the digest stored in the user table. Modal runs queue their steps with a
 * zero-delay QTimer, so the steps fire inside the dialog's own event loop.
 */
#include "GantiPassword.h"
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "Login.h"
#include "PrintQt.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The shop database with the rights a new database gets, and a few users of our own:
// "budi" (level 1, password set on the user screen: upper-case digest), "tono" (inactive),
// "sari" (level 3, which has no rights rows) and "ganti" for the password changes.
class LoginTest : public ShopDbTest {
protected:
    // Runs once per suite, after the base fixture has built the database. It returns without
    // seeding when that setup left no database.
    static void SetUpTestSuite() {
        ShopDbTest::SetUpTestSuite();
        if (!db())
            return;
        // The rights test expects level 1 to hold HakSemua on every menu from 1 to MenuCount after
        // this call.
        EnsureLevelRights(1, db());
        // Level 2 (kasir) gets a row for menu 20 only, so every other menu of that level must come
        // out as 0.
        db()->Execute(QStringLiteral("INSERT INTO `user_hakakses` VALUES(2,20,1,1,1,1,1)"));
        // A rights row of a menu the program does not know must not hide the others.
        db()->Execute(QStringLiteral("INSERT INTO `user_hakakses` VALUES(2,31,1,1,1,1,1)"));
        // Level 3 gets no user_hakakses rows at all; sari is put on it to test a level with
        // nothing to load.
        db()->Execute(QStringLiteral("INSERT INTO user_level (idlevel, namalevel) VALUES (3, 'Gudang')"));
        // budi is the first user inserted here, and the case table expects him to get iduser 3.
        // Quote() escapes the apostrophe in his digest literal. The other rows are hashed by the
        // server's md5().
        db()->Execute(QStringLiteral("INSERT INTO user (uname, nama, pwd, idlevel, aktif) VALUES ") +
                      QStringLiteral("('budi', 'Budi Santoso', ") +
                      Quote(MD5Hex(QStringLiteral("Rahasia'1"))) +
                      QStringLiteral(", 1, 1), ('tono', 'Tono', md5('tono'), 2, 0), ") +
                      QStringLiteral("('sari', 'Sari', md5(''), 3, 1), ('ganti', 'Ganti', md5(''), 2, 1)"));
    }
    // Clears the logged-in user, so no test starts with the login left by another.
    void TearDown() override { ClearUser(); }

    // Logs in through a non-modal dialog and returns whether it accepted.
    static bool login(const QString& uname, const QString& password) {
        // The dialog is never exec'd: clicking OK runs the check at once, and result() then tells
        // whether it accepted.
        TfrmLogin dlg;
        dlg.edtUsername->setText(uname);
        dlg.edtPassword->setText(password);
        dlg.btnOK->click();
        return dlg.result() == QDialog::Accepted;
    }

    // Reads the digest straight from the table, not from CurrentUser(), so a test sees what a
    // later login would compare against.
    static QString storedDigest(const QString& uname) {
        return db()
            ->OpenScalar(QStringLiteral("select pwd from user where uname=") + Quote(uname), ftString)
            .toString();
    }
};

TEST_F(LoginTest, AcceptsOnlyAnActiveUserWithHisPassword) {
    struct Case {
        QString uname;
        QString password;
        int iduser; // 0: refused
    };
    const Case cases[] = {
        {QStringLiteral("admin"), QString(), 1},
        {QStringLiteral("kasir"), QString(), 2},
        {QStringLiteral("ADMIN"), QString(), 1}, // user names ignore case
        {QStringLiteral("budi"), QStringLiteral("Rahasia'1"), 3},
        {QStringLiteral("budi"), QStringLiteral("rahasia'1"), 0}, // passwords do not
        {QStringLiteral("admin"), QStringLiteral("x"), 0},
        {QStringLiteral("tono"), QStringLiteral("tono"), 0}, // inactive
        {QStringLiteral("nobody"), QString(), 0},
        {QStringLiteral("x' or '1'='1"), QStringLiteral("') or ('1'='1"), 0},
    };
    // Each case starts with no user and a fresh recorder, so iduser and the messages reflect this
    // attempt alone.
    for (const Case& c : cases) {
        SCOPED_TRACE((c.uname + QLatin1Char('/') + c.password).toStdString());
        ClearUser();
        TMessageRecorder messages;
        // A refused attempt must leave iduser at 0, not the id of the name that was tried. The
        // last case puts quotes in both fields and must be refused like an unknown user.
        EXPECT_EQ(login(c.uname, c.password), c.iduser != 0);
        EXPECT_EQ(CurrentUser().iduser, c.iduser);
        if (c.iduser == 0) {
            // Exactly one error per refusal, with the same text for a wrong name and a wrong
            // password.
            ASSERT_EQ(messages.entries().size(), 1);
            EXPECT_EQ(messages.entries().first().kind, TMsgKind::Error);
            EXPECT_EQ(messages.last(), QStringLiteral("Username atau password login salah"));
        } else {
            EXPECT_TRUE(messages.entries().isEmpty()) << messages.last().toStdString();
            // CurrentUser keeps the password as typed. The password-change test relies on this to
            // check the old password without reading the table.
            EXPECT_EQ(CurrentUser().password, c.password);
        }
    }
}

TEST_F(LoginTest, LoadsTheUserAndTheRightsOfHisLevel) {
    ASSERT_TRUE(login(QStringLiteral("admin"), QString()));
    const TUser& admin = CurrentUser();
    EXPECT_EQ(admin.idlevel, 1);
    EXPECT_EQ(admin.idkaryawan, 0);
    EXPECT_EQ(admin.uname, QStringLiteral("admin"));
    EXPECT_EQ(admin.nama, QStringLiteral("Administrator"));
    for (int m = 1; m <= MenuCount; ++m)
        EXPECT_EQ(admin.hak[size_t(m)], HakSemua) << "menu " << m;

    // Logging in again without ClearUser must replace the whole user, its rights included.
    ASSERT_TRUE(login(QStringLiteral("kasir"), QString()));
    const TUser& kasir = CurrentUser();
    EXPECT_EQ(kasir.iduser, 2);
    EXPECT_EQ(kasir.idlevel, 2);
    EXPECT_EQ(kasir.nama, QStringLiteral("Kasir"));
    // HasRight is given an OR of flags; kasir's row for menu 20 sets all of them.
    EXPECT_TRUE(HasRight(20, haTambah | haCetak));
    EXPECT_FALSE(HasRight(1, haStatus));
    for (int m = 1; m <= MenuCount; ++m) {
        if (m != 20) {
            EXPECT_EQ(kasir.hak[size_t(m)], 0) << "menu " << m;
        }
    }

    // A level without rights rows still logs in, with no right anywhere.
    ASSERT_TRUE(login(QStringLiteral("sari"), QString()));
    // sari's level has no rights rows; the check below proves every hak entry stays 0 rather than
    // being left over from kasir.
    EXPECT_EQ(CurrentUser().idlevel, 3);
    for (int m = 1; m <= MenuCount; ++m)
        EXPECT_EQ(CurrentUser().hak[size_t(m)], 0) << "menu " << m;
}

TEST_F(LoginTest, ShowLoginRunsModallyAndAnswersWithTheResult) {
    TMessageRecorder messages;
    // A zero-delay timer fires only once ShowLogin's modal loop is running, so activeModalWidget()
    // is the login dialog by then.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Login"));
        // The dialog must not offer a close button; Escape is the only way out other than the
        // buttons.
        EXPECT_FALSE(dlg->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(dlg->edtPassword->echoMode(), QLineEdit::Password);
        QTest::keyClicks(dlg->edtUsername, QStringLiteral("kasir"));
        QTest::keyClicks(dlg->edtPassword, QStringLiteral("salah"));
        dlg->btnOK->click(); // refused: the dialog stays
        // kasir's password is empty, so clearing the field and pressing OK again succeeds in the
        // same dialog.
        dlg->edtPassword->clear();
        dlg->btnOK->click();
    });
    EXPECT_TRUE(ShowLogin());
    // Only the first, refused attempt reports a message.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Username atau password login salah")});
    EXPECT_EQ(CurrentUser().iduser, 2);

    // Escape rejects the dialog, so ShowLogin returns false.
    QTimer::singleShot(0, [] {
        if (auto* dlg = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget()))
            QTest::keyClick(dlg->edtUsername, Qt::Key_Escape);
    });
    EXPECT_FALSE(ShowLogin());
}

// Typed from the keyboard alone: name, Enter, password, Enter (now on OK), Enter. Enter on OK
// presses it; it used to move on to Cancel, and the user was never logged in.
TEST_F(LoginTest, EnterOnOKLogsIn) {
    TMessageRecorder messages;
    QStringList focusTrail;
    QTimer::singleShot(0, [&focusTrail] {
        auto* dlg = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        // Activating the window and setting focus lets each key go where a real keyboard would
        // send it.
        QApplication::setActiveWindow(dlg);
        dlg->edtUsername->setFocus();
        // Focus is read again after every key, so each step types into whatever widget the
        // previous Return moved focus to.
        const auto focus = [] { return QApplication::focusWidget(); };
        QTest::keyClicks(focus(), QStringLiteral("budi"));
        QTest::keyClick(focus(), Qt::Key_Return);
        // The trail records focus after each Return: the first must move to edtPassword, the
        // second to btnOK.
        focusTrail << focus()->objectName();
        QTest::keyClicks(focus(), QStringLiteral("Rahasia'1"));
        QTest::keyClick(focus(), Qt::Key_Return);
        focusTrail << focus()->objectName();
        QTest::keyClick(focus(), Qt::Key_Return);
    });
    EXPECT_TRUE(ShowLogin());
    EXPECT_EQ(focusTrail, (QStringList{QStringLiteral("edtPassword"), QStringLiteral("btnOK")}));
    EXPECT_EQ(CurrentUser().uname, QStringLiteral("budi"));
    EXPECT_TRUE(messages.entries().isEmpty()) << messages.last().toStdString();

    // Enter on Cancel presses Cancel.
    ClearUser();
    // This run starts from a cleared user, so a false result with iduser still 0 shows Cancel was
    // pressed and nothing logged in.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<TfrmLogin*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        QApplication::setActiveWindow(dlg);
        dlg->btnBatal->setFocus();
        QTest::keyClick(dlg->btnBatal, Qt::Key_Return);
    });
    EXPECT_FALSE(ShowLogin());
    EXPECT_EQ(CurrentUser().iduser, 0);
}

TEST_F(LoginTest, PasswordChangedTwiceInOneSession) {
    ASSERT_TRUE(login(QStringLiteral("ganti"), QString()));
    TMessageRecorder messages;
    struct Step {
        QString lama, baru, ulang;
        QString message;
        bool changed;
    };
    // The steps run in order on one logged-in session; each expects the password left by the steps
    // before it.
    const Step steps[] = {
        {QStringLiteral("x"), QStringLiteral("satu"), QStringLiteral("satu"),
         QStringLiteral("Password lama salah"), false},
        {QString(), QStringLiteral("satu"), QStringLiteral("Satu"),
         QStringLiteral("Password baru tidak sama"), false},
        {QString(), QStringLiteral("it's"), QStringLiteral("it's"),
         QStringLiteral("Password berhasil diganti"), true},
        // The new password is now the old one, without logging in again.
        {QString(), QStringLiteral("dua"), QStringLiteral("dua"), QStringLiteral("Password lama salah"),
         false},
        {QStringLiteral("it's"), QStringLiteral("dua"), QStringLiteral("dua"),
         QStringLiteral("Password berhasil diganti"), true},
    };
    // Holds the password expected after each step. It starts empty, as ganti's row was created
    // with md5('').
    QString current;
    for (const Step& s : steps) {
        SCOPED_TRACE((s.lama + QLatin1Char('>') + s.baru).toStdString());
        messages.clear();
        // A new dialog per step; the only state carried between steps is CurrentUser() and the
        // table.
        TfrmGantiPassword dlg;
        dlg.edtPwdLama->setText(s.lama);
        dlg.edtPwdBaru->setText(s.baru);
        dlg.edtRePwd->setText(s.ulang);
        dlg.btnOK->click();
        EXPECT_EQ(messages.texts(), QStringList{s.message});
        EXPECT_EQ(dlg.result() == QDialog::Accepted, s.changed);
        if (s.changed)
            current = s.baru;
        EXPECT_EQ(CurrentUser().password, current);
        // The stored digest must be the lower-case hex of the current password, whichever step set
        // it.
        EXPECT_EQ(storedDigest(QStringLiteral("ganti")), MD5Hex(current).toLower());
    }
    EXPECT_TRUE(login(QStringLiteral("ganti"), QStringLiteral("dua")));
}

TEST_F(LoginTest, PasswordChangeOfAVanishedUserIsNotReportedAsDone) {
    db()->Execute(
        QStringLiteral("INSERT INTO user (uname, nama, pwd, idlevel, aktif) VALUES ('hilang', 'Hilang', "
                       "md5(''), 2, 1)"));
    ASSERT_TRUE(login(QStringLiteral("hilang"), QString()));
    // Deleted at another workstation while logged in here.
    otherWorkstation()->Execute(QStringLiteral("delete from user where uname='hilang'"));
    TMessageRecorder messages;
    TfrmGantiPassword dlg;
    dlg.edtPwdBaru->setText(QStringLiteral("baru"));
    dlg.edtRePwd->setText(QStringLiteral("baru"));
    dlg.btnOK->click();
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Password tidak diganti: data user tidak ditemukan")});
    // With no row to update, the dialog must neither accept nor change the password kept in
    // memory.
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentUser().password, QString());
}

} // namespace
