/*
 * Drives the database settings dialog TfrmSettingDB against the live test server: how a stored
 * connection fills its inputs, how the default-server box locks port, username and password, the
 * digit-only port, which buttons are enabled in each state, failed tests going only to the status
 * log, creating, filling and saving a new database, guarding existing data behind the shop's
 * administrator and a confirmation, and Cancel leaving the program's connection as it was. Each
 * test gets a fresh TKvDB whose setting.ini lives in a temporary folder. TMessageRecorder catches
 * the dialog's messages and supplies their answers. Database names carry the process id and are
 * dropped by scope guards or the suite teardown.
 */
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvIniFile.h"
#include "KvMessages.h"
#include "Login.h"
#include "PrintQt.h"
#include "SettingDB.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A module of its own per test, writing its setting.ini into a temporary folder.
class SettingDBTest : public ::testing::Test {
protected:
    void SetUp() override {
        // ASSERT in SetUp ends the test before any settings could be written outside a temporary
        // folder.
        ASSERT_TRUE(m_folder.isValid());
        m_db = std::make_unique<TKvDB>();
        m_db->setSettingsFolder(m_folder.path());
    }
    void TearDown() override {
        // The user is cleared before the module goes, so a login made by a test (TfrmLogin or
        // logIn) never carries into the next one.
        ClearUser();
        m_db.reset();
    }

    // The inputs pointed at the test server, the check box cleared.
    static void pointAtTestServer(TfrmSettingDB& dlg, const QString& database) {
        const TestServerAddress a = TestServer();
        // Unticked first, so port, username and password are enabled and the values typed below
        // are not replaced by the defaults.
        dlg.chkServerDefault->setChecked(false);
        dlg.edtServer->setText(a.host);
        dlg.edtPort->setText(QString::number(a.port));
        dlg.edtUsername->setText(a.user);
        dlg.edtPassword->setText(a.password);
        dlg.edtDatabase->setText(database);
    }

    static QStringList logLines(const TfrmSettingDB& dlg) {
        // The log is split on newlines. Each command ends its output with a newline, so the last
        // element is an empty string, which the tests check.
        return dlg.mmoStatus->toPlainText().split(QLatin1Char('\n'));
    }

    // Declared before m_db, so the folder is removed only after the module is gone.
    QTemporaryDir m_folder;
    std::unique_ptr<TKvDB> m_db;
};

TEST_F(SettingDBTest, DefaultServerBoxFollowsTheStoredConnection) {
    struct Case {
        const char* user;
        int port;
        const char* password;
        bool ticked;
    };
    // The box is ticked only when the stored user, port and password match root/9393/tulip27, or
    // when they are empty or zero. {"root", 0, ""} still counts as the default, while a port of
    // 19393, user kasir or password rahasia does not.
    const Case cases[] = {
        {"root", 9393, "tulip27", true},
        {"", 0, "", true},
        {"root", 0, "", true},
        {"root", 19393, "tulip27", false},
        {"kasir", 9393, "tulip27", false},
        {"root", 9393, "rahasia", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.user << "/" << c.port << "/" << c.password);
        m_db->User = QString::fromLatin1(c.user);
        m_db->Port = c.port;
        m_db->Password = QString::fromLatin1(c.password);
        // The host is not part of the default check; edtServer shows it in every case.
        m_db->HostName = QStringLiteral("toko-server");
        TfrmSettingDB dlg;
        dlg.LoadSettings();
        EXPECT_EQ(dlg.chkServerDefault->isChecked(), c.ticked);
        EXPECT_EQ(dlg.edtServer->text(), QStringLiteral("toko-server"));
        for (QLineEdit* e : {dlg.edtPort, dlg.edtUsername, dlg.edtPassword})
            EXPECT_EQ(e->isEnabled(), !c.ticked) << e->objectName().toStdString();
        if (c.ticked) {
            // A ticked box shows the defaults even when the stored port or password was zero or
            // empty.
            EXPECT_EQ(dlg.edtPort->text(), QStringLiteral("9393"));
            EXPECT_EQ(dlg.edtUsername->text(), QStringLiteral("root"));
            EXPECT_EQ(dlg.edtPassword->text(), QStringLiteral("tulip27"));
        } else {
            // Unticked, the stored values are shown as they are; the password is not compared
            // here.
            EXPECT_EQ(dlg.edtPort->text(), QString::number(c.port));
            EXPECT_EQ(dlg.edtUsername->text(), QString::fromLatin1(c.user));
        }
    }
}

TEST_F(SettingDBTest, UntickingUnlocksWithoutChangingAndTickingRestoresTheDefaults) {
    m_db->User = QStringLiteral("root");
    m_db->Port = 9393;
    m_db->Password = QStringLiteral("tulip27");
    // Empty HostName and Database load as "localhost" and "data_lumbarapos".
    m_db->HostName.clear();
    m_db->Database.clear();
    TfrmSettingDB dlg;
    dlg.LoadSettings();
    EXPECT_EQ(dlg.edtServer->text(), QStringLiteral("localhost"));
    EXPECT_EQ(dlg.edtDatabase->text(), QStringLiteral("data_lumbarapos"));
    EXPECT_EQ(dlg.edtPassword->echoMode(), QLineEdit::Password);

    // click() goes through the user's path, so the dialog's reaction to the box runs.
    dlg.chkServerDefault->click();
    EXPECT_FALSE(dlg.chkServerDefault->isChecked());
    for (QLineEdit* e : {dlg.edtPort, dlg.edtUsername, dlg.edtPassword})
        EXPECT_TRUE(e->isEnabled()) << e->objectName().toStdString();
    EXPECT_EQ(dlg.edtPort->text(), QStringLiteral("9393"));
    EXPECT_EQ(dlg.edtUsername->text(), QStringLiteral("root"));
    EXPECT_EQ(dlg.edtPassword->text(), QStringLiteral("tulip27"));

    // Edits made while unticked are discarded by ticking again: 3306 returns to 9393 and pemilik
    // to root.
    dlg.edtUsername->setText(QStringLiteral("pemilik"));
    dlg.edtPort->setText(QStringLiteral("3306"));
    dlg.chkServerDefault->click();
    EXPECT_EQ(dlg.edtUsername->text(), QStringLiteral("root"));
    EXPECT_EQ(dlg.edtPort->text(), QStringLiteral("9393"));
    EXPECT_FALSE(dlg.edtUsername->isEnabled());
}

TEST_F(SettingDBTest, PortTakesDigitsOnly) {
    // A non-default user leaves the box unticked and the port editable, which the ASSERT below
    // relies on.
    m_db->User = QStringLiteral("pemilik");
    TfrmSettingDB dlg;
    dlg.LoadSettings();
    ASSERT_TRUE(dlg.edtPort->isEnabled());
    dlg.edtPort->clear();
    // Of "9a3-9 3x" only the digits 9, 3, 9 and 3 are accepted, giving "9393"; letters, the hyphen
    // and the space are rejected.
    QTest::keyClicks(dlg.edtPort, QStringLiteral("9a3-9 3x"));
    EXPECT_EQ(dlg.edtPort->text(), QStringLiteral("9393"));
    QTest::keyClick(dlg.edtPort, Qt::Key_Backspace);
    EXPECT_EQ(dlg.edtPort->text(), QStringLiteral("939"));
}

TEST_F(SettingDBTest, ButtonsAtOpening) {
    // Before a successful connection test only Test Koneksi and Batal are usable, and OK reads
    // "Simpan".
    TfrmSettingDB dlg;
    dlg.LoadSettings();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Setting Database"));
    EXPECT_EQ(dlg.btnOK->text(), QStringLiteral("Simpan"));
    for (QPushButton* b :
         {dlg.btnOK, dlg.btnBuatDB, dlg.btnFillMasterData, dlg.btnBackupData, dlg.btnRestoreData})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(dlg.btnTestKoneksi->isEnabled());
    EXPECT_TRUE(dlg.btnBatal->isEnabled());
    EXPECT_TRUE(dlg.mmoStatus->isReadOnly());
}

TEST_F(SettingDBTest, FailedConnectionTestsAreLoggedNotShown) {
    struct Case {
        QString port;
        QString database;
        QStringList expected; // consecutive log lines
    };
    const TestServerAddress a = TestServer();
    // The three cases are a refused port, a reachable server with a missing database (unique per
    // process id), and a port that cannot be converted, logged as three lines ending "Kode : 0".
    const Case cases[] = {
        // Nothing listens on port 1: a refused connection.
        {QStringLiteral("1"), QStringLiteral("mysql"), {QStringLiteral("Tidak dapat terkoneksi ke server")}},
        {QString::number(a.port),
         QStringLiteral("lt_tidak_ada_%1").arg(QCoreApplication::applicationPid()),
         {QStringLiteral("Server terhubung tetapi database tidak ditemukan")}},
        // An empty port cannot be converted.
        {QString(),
         QStringLiteral("mysql"),
         {QStringLiteral("Terjadi kesalahan "), QStringLiteral("Pesan : '' bukan bilangan bulat yang sah"),
          QStringLiteral("Kode : 0")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.first().toStdString());
        // A fresh recorder per case, so an empty recorder proves that failures reach only the log
        // and show no message box.
        TMessageRecorder messages;
        TfrmSettingDB dlg;
        dlg.LoadSettings();
        pointAtTestServer(dlg, c.database);
        dlg.edtPort->setText(c.port);
        dlg.btnTestKoneksi->click();

        const QStringList lines = logLines(dlg);
        // Lines needed: the attempt line, the expected lines, and the final empty line.
        ASSERT_GE(lines.size(), 2 + c.expected.size());
        EXPECT_EQ(lines.first(), QStringLiteral("Mencoba terkoneksi dengan database...."));
        EXPECT_EQ(lines.mid(1, c.expected.size()), c.expected);
        EXPECT_EQ(lines.last(), QString()); // every command ends with an empty line
        EXPECT_TRUE(messages.entries().isEmpty());
        EXPECT_FALSE(dlg.btnOK->isEnabled());
        EXPECT_TRUE(dlg.btnTestKoneksi->isEnabled());
        // Buat DB is enabled only in the "database not found" case, the only one where creating it
        // makes sense.
        EXPECT_EQ(dlg.btnBuatDB->isEnabled(),
                  c.expected.first().startsWith(QStringLiteral("Server terhubung")));
        // Any override cursor set during the attempt is removed even when it fails.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(SettingDBTest, CreateFillAndSaveANewDatabase) {
    const QString name = QStringLiteral("lt_settingdb_new_%1").arg(QCoreApplication::applicationPid());
    // The guard's destructor runs even when an ASSERT returns early. Errors are swallowed so
    // cleanup never throws from a destructor.
    struct Drop { // the database goes whatever the assertions below say
        QString name;
        ~Drop() {
            try {
                ConnectTestDB()->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
            } catch (const EKvError&) {
            }
        }
    } drop{name};
    TMessageRecorder messages;
    TfrmSettingDB dlg;
    dlg.LoadSettings();

    // A working connection first, to reach "Simpan".
    pointAtTestServer(dlg, QStringLiteral("mysql"));
    dlg.btnTestKoneksi->click();
    // On success, " Database terhubung." is appended to the same line as the attempt.
    EXPECT_EQ(logLines(dlg).first(),
              QStringLiteral("Mencoba terkoneksi dengan database.... Database terhubung."));
    ASSERT_TRUE(dlg.btnOK->isEnabled());

    dlg.edtDatabase->setText(name);
    // Simpan with a database that does not exist saves nothing: it logs the missing database,
    // moves the choice to Buat DB, leaves the dialog unaccepted and writes no settings file.
    dlg.btnOK->click();
    EXPECT_TRUE(logLines(dlg).contains(QStringLiteral("Server terhubung tetapi database tidak ditemukan")));
    EXPECT_FALSE(dlg.btnOK->isEnabled());
    EXPECT_TRUE(dlg.btnBuatDB->isEnabled());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(m_db->settingsFileName()));

    dlg.btnBuatDB->click();
    EXPECT_TRUE(
        logLines(dlg).contains(QStringLiteral("Mencoba membuat database... Database berhasil dibuat")))
        << dlg.mmoStatus->toPlainText().toStdString();
    // Creation shows exactly one message, which tells how other computers can reach this database.
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral(
        "Database berhasil dibuat.\r\nAgar komputer lain bisa terkoneksi dengan database ini,\r\n"
        "setting Nama Server diisi dengan ")));
    EXPECT_FALSE(dlg.btnBuatDB->isEnabled());
    EXPECT_TRUE(dlg.btnOK->isEnabled());
    EXPECT_TRUE(dlg.btnFillMasterData->isEnabled());

    // The program's own connection was left alone; the new database is looked at from outside.
    auto created = ConnectTestDB(name);
    // A new database starts with a single applog row holding its id, name and version.
    EXPECT_EQ(
        created->OpenScalar(QStringLiteral("select concat_ws('|', aid, aname, aver) from applog"), ftString)
            .toString(),
        QStringLiteral("1|LumbaraPOSv1|2.1"));
    // Creation seeds 13 rows into tempnomor.
    EXPECT_EQ(created->OpenScalar(QStringLiteral("select count(*) from tempnomor"), ftInteger).toInt(), 13);
    // An upgrade check over the new database queues nothing, so creation already leaves the
    // current schema.
    EXPECT_TRUE(UpgradeSchema(created.get()).queued.isEmpty());

    // The sample master data over the database just created: a question, but no administrator
    // login (nobody has set a password there yet).
    messages.clear();
    // The recorder answers the fill's confirmation with Yes.
    messages.setNextAnswer(true);
    dlg.btnFillMasterData->click();
    ASSERT_EQ(messages.entries().size(), 2);
    // The confirmation comes first and the completion message last.
    EXPECT_EQ(messages.entries().first().kind, TMsgKind::Confirm);
    EXPECT_EQ(messages.last(), QStringLiteral("Pengisian contoh data master selesai"));
    EXPECT_TRUE(logLines(dlg).contains(QStringLiteral("Mengisi contoh data master... Selesai")));
    EXPECT_GT(created->OpenScalar(QStringLiteral("select count(*) from merk"), ftInteger).toInt(), 0);
    // The sample data brings the users admin and kasir.
    EXPECT_EQ(created
                  ->OpenScalar(QStringLiteral("select count(*) from user where uname in ('admin','kasir')"),
                               ftInteger)
                  .toInt(),
              2);
    // The sample shop's cashier level may use the till.
    EXPECT_EQ(
        created
            ->OpenScalar(QStringLiteral("select count(*) from user_hakakses where idlevel = 2 and idmenu = 20"
                                        " and status = 1"),
                         ftInteger)
            .toInt(),
        1);

    created.reset(); // while it lives it is the process's module

    // "Simpan" stores the settings, gives the administrators their rights back and closes.
    messages.clear();
    dlg.btnOK->click();
    // Saving shows only "Setting disimpan".
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Setting disimpan")});
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    TKvIniFile ini;
    ASSERT_TRUE(ini.load(m_db->settingsFileName()));
    // The ini holds the new database name and the port as typed.
    EXPECT_EQ(ini.value("database", "databasename"), name.toUtf8());
    EXPECT_EQ(ini.value("database", "port"), QByteArray::number(TestServer().port));
    // Queried through the program's own module after the save: level 1 has an enabled right for
    // each of the MenuCount menus.
    EXPECT_EQ(
        m_db->OpenScalar(QStringLiteral("select count(*) from user_hakakses where idlevel=1 and status=1"),
                         ftInteger)
            .toInt(),
        MenuCount);

    TfrmLogin login;
    // The sample admin has no password yet, so an empty password logs in as user 1 with full
    // rights on menu 15.
    login.edtUsername->setText(QStringLiteral("admin"));
    login.btnOK->click();
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(CurrentUser().iduser, 1);
    EXPECT_TRUE(HasRight(15, HakSemua));
}

TEST_F(SettingDBTest, DataCommandsAreWithdrawnWhenTheTargetChanges) {
    TfrmSettingDB dlg;
    dlg.LoadSettings();
    dlg.chkServerDefault->setChecked(false);
    // Appending "1" to the server, port or database withdraws Buat DB and the fill, since both
    // referred to the earlier target.
    for (QLineEdit* e : {dlg.edtServer, dlg.edtPort, dlg.edtDatabase}) {
        SCOPED_TRACE(e->objectName().toStdString());
        // As after an error 1049 and a creation.
        dlg.btnBuatDB->setEnabled(true);
        dlg.btnFillMasterData->setEnabled(true);
        e->setText(e->text() + QStringLiteral("1"));
        EXPECT_FALSE(dlg.btnBuatDB->isEnabled());
        EXPECT_FALSE(dlg.btnFillMasterData->isEnabled());
    }
}

TEST_F(SettingDBTest, CreationNeverRunsOverAnExistingDatabase) {
    const QString name = QStringLiteral("lt_settingdb_ada_%1").arg(QCoreApplication::applicationPid());
    {
        auto admin = ConnectTestDB();
        admin->Execute(QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1`").arg(name));
        admin->Execute(QStringLiteral("CREATE TABLE `%1`.barang (kode varchar(20))").arg(name));
        admin->Execute(QStringLiteral("INSERT INTO `%1`.barang VALUES ('B0001')").arg(name));
    }
    struct Drop {
        QString name;
        ~Drop() {
            try {
                ConnectTestDB()->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
            } catch (const EKvError&) {
            }
        }
    } drop{name};

    TMessageRecorder messages;
    TfrmSettingDB dlg;
    dlg.LoadSettings();
    pointAtTestServer(dlg, name);
    // The button is forced on, skipping the connection test, to reach creation directly.
    dlg.btnBuatDB->setEnabled(true);
    dlg.btnBuatDB->click();
    EXPECT_TRUE(
        logLines(dlg).contains(QStringLiteral("Pesan : Database ") + name + QStringLiteral(" sudah ada")))
        << dlg.mmoStatus->toPlainText().toStdString();
    // The refusal comes before any creation attempt: no "Mencoba membuat database..." line, no
    // message, and the row count stays 1.
    EXPECT_FALSE(logLines(dlg).contains(QStringLiteral("Mencoba membuat database...")));
    EXPECT_TRUE(messages.entries().isEmpty());
    EXPECT_FALSE(dlg.btnBuatDB->isEnabled());
    EXPECT_EQ(ConnectTestDB()
                  ->OpenScalar(QStringLiteral("select count(*) from `%1`.barang").arg(name), ftInteger)
                  .toInt(),
              1);
}

TEST_F(SettingDBTest, TestingNeverTouchesTheProgramsConnection) {
    const TestServerAddress a = TestServer();
    // The program's own session is opened on information_schema, and its id is kept to show later
    // that the same session survived.
    m_db->Reconnect(a.host, a.port, a.user, a.password, QStringLiteral("information_schema"));
    const quint64 session = m_db->connectionId();
    TMessageRecorder messages;
    TfrmSettingDB dlg;
    dlg.LoadSettings();
    pointAtTestServer(dlg, QStringLiteral("mysql"));
    dlg.btnTestKoneksi->click();
    ASSERT_TRUE(dlg.btnOK->isEnabled()) << dlg.mmoStatus->toPlainText().toStdString();

    // A refused user: the log says so, and the name typed is still there to be checked.
    dlg.edtUsername->setText(QStringLiteral("pemilik"));
    dlg.btnTestKoneksi->click();
    // A refused user is logged exactly once, with the server's own "Access denied" text.
    EXPECT_TRUE(logLines(dlg).filter(QStringLiteral("Access denied for user 'pemilik'")).size() == 1)
        << dlg.mmoStatus->toPlainText().toStdString();
    EXPECT_EQ(dlg.edtUsername->text(), QStringLiteral("pemilik"));
    // The username is shown in clear so it can be checked, while the password stays masked.
    EXPECT_EQ(dlg.edtUsername->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(dlg.edtPassword->echoMode(), QLineEdit::Password);

    // The module instance, its connection id and its current database are all unchanged, so the
    // test used a connection of its own.
    EXPECT_EQ(TKvDB::instance(), m_db.get());
    ASSERT_TRUE(m_db->Connected());
    EXPECT_EQ(m_db->connectionId(), session);
    EXPECT_EQ(m_db->OpenScalar(QStringLiteral("select database()"), ftString).toString(),
              QStringLiteral("information_schema"));
}

// A shop whose administrator has a password, with a row that emptying would remove.
class SettingDBShopTest : public SettingDBTest {
protected:
    static void SetUpTestSuite() {
        // The shop is built once for the suite, and its admin password is set to md5('rahasia').
        // An exception is recorded as a failure instead of escaping the suite setup.
        s_shop = QStringLiteral("lt_settingdb_toko_%1").arg(QCoreApplication::applicationPid());
        try {
            auto admin = ConnectTestDB();
            admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(s_shop));
            CreateDatabase(admin.get(), s_shop);
            admin->Execute(QStringLiteral("update user set pwd = md5('rahasia') where uname = 'admin'"));
        } catch (const EKvError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
    static void TearDownTestSuite() {
        try {
            ConnectTestDB()->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(s_shop));
        } catch (const EKvError&) {
        }
    }
    // The user is cleared again, and the marker warehouse 77 is put back before each test; insert
    // ignore keeps it from failing when the marker is still there.
    void SetUp() override {
        SettingDBTest::SetUp();
        ClearUser();
        auto shop = ConnectTestDB(s_shop);
        shop->Execute(
            QStringLiteral("insert ignore into gudang (idgudang, asalgudang) values (77, 'Gudang Penanda')"));
    }
    static bool markerSurvived() {
        // The marker survives exactly when the shop was not emptied.
        return ConnectTestDB(s_shop)
                   ->OpenScalar(QStringLiteral("select count(*) from gudang where idgudang = 77"), ftInteger)
                   .toInt() == 1;
    }
    static void logIn(int iduser, int idlevel, const char* uname, const char* password) {
        // Writes CurrentUser directly, standing in for a login without showing a dialog.
        CurrentUser().iduser = iduser;
        CurrentUser().idlevel = idlevel;
        CurrentUser().uname = QString::fromLatin1(uname);
        CurrentUser().password = QString::fromLatin1(password);
    }

    // Answers the administrator login once it shows: each password in turn with OK (a wrong one
    // keeps it open), then Batal. Records whether it showed.
    struct AdminLoginAnswers {
        QStringList passwords;
        bool shown = false;
        QTimer timer;
        explicit AdminLoginAnswers(QStringList p) : passwords(std::move(p)) {
            // The timer fires inside the modal login's own event loop. Any other modal widget is
            // ignored by its objectName, and the username is expected to be prefilled with admin.
            QObject::connect(&timer, &QTimer::timeout, [this] {
                QWidget* w = QApplication::activeModalWidget();
                if (!w || w->objectName() != QStringLiteral("frmLoginAdministrator"))
                    return;
                shown = true;
                auto* edtPassword = w->findChild<QLineEdit*>(QStringLiteral("edtPassword"));
                EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("edtUsername"))->text(),
                          QStringLiteral("admin"));
                if (passwords.isEmpty()) {
                    w->findChild<QPushButton*>(QStringLiteral("btnBatal"))->click();
                    return;
                }
                edtPassword->setText(passwords.takeFirst());
                w->findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
            });
            // Polls every 10 ms. The timer is never stopped; it ends only when this object is
            // destroyed, so the object must outlive the click it answers.
            timer.start(10);
        }
    };

    static QString s_shop;
};

QString SettingDBShopTest::s_shop;

TEST_F(SettingDBShopTest, LosingDataNeedsTheShopsAdministratorAndAYes) {
    struct Case {
        const char* what;
        std::function<void()> login;
        QStringList passwords; // typed into the administrator login, if it shows
        bool loginShown;
        bool yes; // the answer to the question, if asked
        bool emptied;
    };
    // Only the last case skips the login: a cashier, or an admin whose stored password differs
    // from the shop's, must still log in, and the right password followed by No empties nothing.
    const Case cases[] = {
        {"nobody logged in, login cancelled", [] {}, {}, true, true, false},
        {"nobody logged in, a wrong password, then cancelled",
         [] {},
         {QStringLiteral("salah")},
         true,
         true,
         false},
        {"a cashier logged in", [] { logIn(2, 2, "kasir", ""); }, {}, true, true, false},
        // The same name with another password: a login made on another database.
        {"an administrator of another database", [] { logIn(1, 1, "admin", "lain"); }, {}, true, true, false},
        {"the right password typed, then no", [] {}, {QStringLiteral("rahasia")}, true, false, false},
        {"the shop's administrator logged in, then yes",
         [] { logIn(1, 1, "admin", "rahasia"); },
         {},
         false,
         true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearUser();
        c.login();
        TMessageRecorder messages;
        messages.setNextAnswer(c.yes);
        TfrmSettingDB dlg;
        dlg.LoadSettings();
        pointAtTestServer(dlg, s_shop);
        dlg.btnTestKoneksi->click();
        ASSERT_TRUE(dlg.btnFillMasterData->isEnabled()) << dlg.mmoStatus->toPlainText().toStdString();
        // Messages from the connection test are cleared, so the checks below see only the fill's.
        messages.clear();

        AdminLoginAnswers answers(c.passwords);
        dlg.btnFillMasterData->click();
        EXPECT_EQ(answers.shown, c.loginShown);
        EXPECT_EQ(markerSurvived(), !c.emptied) << dlg.mmoStatus->toPlainText().toStdString();
        EXPECT_EQ(messages.texts().contains(QStringLiteral("Username atau password administrator salah")),
                  !c.passwords.isEmpty() && c.passwords.first() == QStringLiteral("salah"));
        // The question is asked when the login was skipped or "rahasia" was typed. The last entry
        // is the Confirm only when it was answered No; after a Yes, further messages follow it.
        const bool asked = !c.loginShown || c.passwords.contains(QStringLiteral("rahasia"));
        EXPECT_EQ(!messages.entries().isEmpty() && messages.entries().last().kind == TMsgKind::Confirm,
                  asked && !c.yes);
        // "Dibatalkan" is logged whenever the data was not emptied.
        EXPECT_EQ(logLines(dlg).contains(QStringLiteral("Dibatalkan")), !c.emptied);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(SettingDBShopTest, RestoreOverAShopAsksForItsAdministratorButNotOverNothing) {
    struct Case {
        const char* what;
        QString database;
        bool loginShown;
    };
    const Case cases[] = {
        {"the shop", s_shop, true},
        {"a database not yet there", s_shop + QStringLiteral("_baru"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMessageRecorder messages; // the restore's question is answered No
        TfrmSettingDB dlg;
        dlg.LoadSettings();
        pointAtTestServer(dlg, c.database);
        dlg.btnTestKoneksi->click();
        // Restore is offered even when the database does not exist yet.
        ASSERT_TRUE(dlg.btnRestoreData->isEnabled()) << dlg.mmoStatus->toPlainText().toStdString();
        bool chosen = false;
        // The file chooser is replaced so a call would be recorded; it is never reached, neither
        // after a cancelled login nor after the question answered No.
        dlg.setChooseBackupFile([&chosen] {
            chosen = true;
            return QString();
        });
        messages.clear();
        AdminLoginAnswers answers({});
        dlg.btnRestoreData->click();
        EXPECT_EQ(answers.shown, c.loginShown);
        // Past a cancelled login nothing more is asked; otherwise the restore's own question.
        EXPECT_EQ(messages.entries().size(), c.loginShown ? 0 : 1);
        EXPECT_FALSE(chosen);
    }
    // After both cases the marker row is still there.
    EXPECT_TRUE(markerSurvived());
}

TEST_F(SettingDBTest, CancelPutsTheConnectionBack) {
    const TestServerAddress a = TestServer();
    m_db->Reconnect(a.host, a.port, a.user, a.password, QStringLiteral("information_schema"));
    TMessageRecorder messages;
    bool driven = false;
    // The zero-delay shot runs inside ShowSettingDB's modal loop, once the dialog is the active
    // modal widget.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<TfrmSettingDB*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        driven = true;
        dlg->chkServerDefault->setChecked(false);
        dlg->edtDatabase->setText(QStringLiteral("mysql"));
        dlg->btnTestKoneksi->click();
        dlg->btnBatal->click();
    });
    // Cancel returns false. Without the dialog showing, driven stays false and the test fails.
    EXPECT_FALSE(ShowSettingDB());
    EXPECT_TRUE(driven);
    // Both the module's Database field and the server session still point at information_schema,
    // and no settings file was written.
    EXPECT_EQ(m_db->Database, QStringLiteral("information_schema"));
    EXPECT_EQ(m_db->OpenScalar(QStringLiteral("select database()"), ftString).toString(),
              QStringLiteral("information_schema"));
    EXPECT_FALSE(QFile::exists(m_db->settingsFileName()));
}

} // namespace
