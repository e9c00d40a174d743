/*
 * Tests the main menu window with GoogleTest. Each test starts from a fresh settings folder,
 * database handle and window. The login and database-settings dialogs are replaced by lambdas that
 * count their calls and answer as the fixture's flags say, and TMessageRecorder records every
 * message and answers questions from a queue of yes/no answers. Start-up runs once the window is
 * shown, and startUp() waits for it. Tests then trigger actions, keys or wheel events and check
 * the enabled actions, status panels, MDI sub-windows and recorded texts. One database per process
 * is created for the whole suite and dropped after it, and TearDown resets the shared user and
 * short-menu setting so that no test leaks them into the next.
 */
#include "BaseForm.h"
#include "KvCompany.h"
#include "KvComponents.h"
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvRibbon.h"
#include "MenuUtama.h"
#include "PrintQt.h"
#include "SettingProgram.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Tests compare recorded message texts with this one exactly, so it must match the window's
// wording character for character.
const QString Question =
    QStringLiteral("Ganti setting database kemudian mencoba terkoneksi dengan database lagi?");
// The error probeRoutine shows for a user without the status right; LoginEnablesTheMenuByRights
// expects it as the last message.
const QString NoMenuRight = QStringLiteral("Anda tidak diperkenankan mengakses menu ini");

// A child screen standing in for a list screen, shown the way list show routines do.
class TfrmProbe : public TfrmBase {
public:
    // The object name frmProbe<id> (frmProbe5 for menu 5) is what probeRoutine looks for among the
    // open forms. If name and routine disagreed, a second trigger would open a duplicate instead
    // of raising the first.
    explicit TfrmProbe(int menuId) {
        setObjectName(QStringLiteral("frmProbe%1").arg(menuId));
        SetTitle(QStringLiteral("Probe %1").arg(menuId));
        SetMenuId(menuId);
        // The shortcut context makes Ctrl+P fire only while focus is inside this probe, which lets
        // the shortcut test show a screen's own print key winning over the menu's Ctrl+P.
        _Cetak = new QAction(this);
        _Cetak->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
        _Cetak->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(_Cetak);
    }
    QAction* _Cetak = nullptr;
};

// Returns a routine that opens at most one probe per menu id: check the right, raise an existing
// form with the same name, or create one, show it as a child and maximise its sub-window.
TShowRoutine probeRoutine(int menuId) {
    return [menuId] {
        // Only haStatus lets the screen open. The rights test runs this through RunCommand for a
        // user holding only haTambah and expects this message and no sub-window.
        if (!HasRight(menuId, haStatus))
            ShowError(NoMenuRight, true);
        const QString name = QStringLiteral("frmProbe%1").arg(menuId);
        // Linear search by object name. The first match is raised and the routine returns, so a
        // repeated trigger only activates the open screen.
        for (QWidget* form : OpenForms())
            if (form->objectName() == name) {
                BringFormToFront(form);
                return;
            }
        auto* form = new TfrmProbe(menuId);
        ShowChildForm(form);
        // After ShowChildForm the form's parent is the MDI sub-window, which holds the window
        // state; tests read activeSubWindow()->isMaximized().
        form->parentWidget()->setWindowState(Qt::WindowMaximized);
        BringFormToFront(form);
    };
}

// Grants every right of the level's menus as given; level 1 has everything.
void logInAs(int level, const QString& name, const QList<QPair<int, THakSet>>& rights) {
    // The user is cleared first so that rights from an earlier login in the same test never
    // survive. Level 1 gets iduser 1 and any other level 2; the logout tests read iduser 1 before
    // logging out and 0 after.
    ClearUser();
    TUser& u = CurrentUser();
    u.iduser = level == 1 ? 1 : 2;
    u.idlevel = level;
    u.uname = name.toLower();
    u.nama = name;
    // A later pair for the same menu id overwrites an earlier one.
    for (const auto& [menu, set] : rights)
        u.hak[menu] = set;
}

// Every menu id from 1 through MenuCount with HakSemua, the rights list used for administrators.
QList<QPair<int, THakSet>> everything() {
    QList<QPair<int, THakSet>> all;
    for (int id = 1; id <= MenuCount; ++id)
        all.append({id, HakSemua});
    return all;
}

// Lists the object names of the window's enabled actions, sorted so the expected lists do not
// depend on the order in which actions were added. A logged-out window gives _About, _Keluar,
// _Login, _Panduan, _SettingDB.
QStringList enabledActions(const TfrmMenuUtama& w) {
    QStringList names;
    for (QAction* a : w.actions())
        if (a->isEnabled())
            names.append(a->objectName());
    names.sort();
    return names;
}

class MenuUtamaTest : public ::testing::Test {
protected:
    // The process id in the name keeps parallel test processes off each other's database. Dropping
    // it first makes a leftover from an aborted run harmless.
    static void SetUpTestSuite() {
        s_database = QStringLiteral("lt_menuutama_%1").arg(QCoreApplication::applicationPid());
        try {
            auto admin = ConnectTestDB();
            admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(s_database));
            CreateDatabase(admin.get(), s_database);
        } catch (const EKvError& e) {
            // ADD_FAILURE records the error without ending the suite, so the tests that need the
            // database then fail on their own.
            ADD_FAILURE() << "Cannot create the test database: " << e.message().toStdString();
        }
    }
    // Errors while dropping are swallowed so that cleanup cannot fail a suite whose tests passed.
    static void TearDownTestSuite() {
        try {
            ConnectTestDB()->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(s_database));
        } catch (const EKvError&) {
        }
    }

    // The new TKvDB reads its settings from an empty temporary folder, so start-up finds no
    // settings unless the test writes setting.ini first. The first test relies on this.
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        ClearUser();
        m_db = std::make_unique<TKvDB>();
        m_db->setSettingsFolder(m_folder.path());
        m_window = std::make_unique<TfrmMenuUtama>();
        // The backup reminder has tests of its own; here it would add a message to every admin login.
        m_window->setBackupReminderAtLogin({});
        // An empty m_loginAs makes the login dialog answer false, as a cancelled login. Otherwise
        // it sets up the user and answers true.
        m_window->setShowLogin([this](QWidget*) {
            ++m_logins;
            if (!m_loginAs)
                return false;
            m_loginAs();
            return true;
        });
        // Returning m_settingsOk (false by default) acts as Cancel or OK. With m_fixSettings set,
        // the dialog first writes working settings so the next connect attempt succeeds.
        m_window->setShowSettingDB([this](QWidget*) {
            ++m_settingDialogs;
            if (m_fixSettings)
                writeSettings(TestServer().port, s_database);
            return m_settingsOk;
        });
    }
    // The window goes before the database it uses. The short-menu flag lives in the global company
    // profile, so it is reset here or it would carry into later tests.
    void TearDown() override {
        m_window.reset();
        m_db.reset();
        ClearUser();
        CompanyProfile().Numeric[snMenuSederhana] = 0;
    }

    // Host, user and password always come from the test server, while the port and database come
    // from the caller. This lets a test point at a closed port or at another database.
    void writeSettings(int port, const QString& database) {
        const TestServerAddress a = TestServer();
        TKvDB writer;
        writer.HostName = a.host;
        writer.Port = port;
        writer.User = a.user;
        writer.Password = a.password;
        writer.Database = database;
        writer.SaveSettings(m_folder.filePath(QStringLiteral("setting.ini")));
    }
    void writeGoodSettings() { writeSettings(TestServer().port, s_database); }

    // Shows the window and waits until its start-up has run.
    void startUp() {
        m_window->show();
        // QTRY_VERIFY_WITH_TIMEOUT processes events while polling, which lets the start-up that
        // follows show() run, for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->startUpFinished(), 20000);
    }

    // Starts up connected and logged in with the given user.
    void startLoggedIn(std::function<void()> loginAs) {
        // Writing working settings first makes start-up connect and reach the login stub, which
        // runs loginAs or cancels when it is empty.
        writeGoodSettings();
        m_loginAs = std::move(loginAs);
        startUp();
        ASSERT_TRUE(m_db->Connected());
    }

    static QString s_database;
    QTemporaryDir m_folder;
    std::unique_ptr<TKvDB> m_db;
    std::unique_ptr<TfrmMenuUtama> m_window;
    TMessageRecorder m_messages;
    std::function<void()> m_loginAs;
    int m_logins = 0;
    int m_settingDialogs = 0;
    bool m_settingsOk = false;
    bool m_fixSettings = false;
};

QString MenuUtamaTest::s_database;

// No settings file exists and no answer is queued. The test expects the run to end as on a no: one
// question, no settings dialog, no login, and startUpDone emitted once with false.
TEST_F(MenuUtamaTest, WithoutSettingsItAsksBeforeAnyLoginAndEndsOnNo) {
    QSignalSpy done(m_window.get(), &TfrmMenuUtama::startUpDone);
    startUp();
    EXPECT_EQ(m_messages.texts(), QStringList{Question});
    EXPECT_EQ(m_logins, 0);
    EXPECT_EQ(m_settingDialogs, 0);
    ASSERT_EQ(done.count(), 1);
    EXPECT_FALSE(done.at(0).at(0).toBool());
    // Ended quietly: no question about leaving the program.
    EXPECT_FALSE(m_window->isVisible());
}

TEST_F(MenuUtamaTest, RefusedConnectionAsksAgainUntilTheUserGivesUp) {
    writeSettings(1, s_database); // nothing listens on port 1
    m_settingsOk = true;
    // Answers yes, yes, no. Each yes opens the settings dialog, which returns OK but leaves the
    // refused port unchanged, so the connect fails again and asks again. That gives three
    // questions and two dialogs, and the final no ends with no login.
    m_messages.setNextAnswer(true);
    m_messages.setNextAnswer(true);
    m_messages.setNextAnswer(false);
    startUp();
    EXPECT_EQ(m_messages.texts(), (QStringList{Question, Question, Question}));
    EXPECT_EQ(m_settingDialogs, 2);
    EXPECT_EQ(m_logins, 0);
    EXPECT_FALSE(m_db->Connected());
}

// Yes opens the dialog, but m_settingsOk is still false, so the dialog counts as cancelled and the
// window ends hidden without a login.
TEST_F(MenuUtamaTest, CancelledSettingsDialogEndsTheProgram) {
    m_messages.setNextAnswer(true);
    startUp();
    EXPECT_EQ(m_messages.texts(), QStringList{Question});
    EXPECT_EQ(m_settingDialogs, 1);
    EXPECT_EQ(m_logins, 0);
    EXPECT_FALSE(m_window->isVisible());
}

// The dialog writes working settings, the retry connects, and the login runs once. m_loginAs is
// empty, so that login is cancelled.
TEST_F(MenuUtamaTest, SettingsFixedInTheDialogConnectAndLeadToTheLogin) {
    m_settingsOk = true;
    m_fixSettings = true;
    m_messages.setNextAnswer(true);
    startUp();
    EXPECT_EQ(m_messages.texts(), QStringList{Question});
    EXPECT_TRUE(m_db->Connected());
    EXPECT_EQ(m_logins, 1);
    // UpdateClock fills status panel 0, which reads Terhubung while the connection is up.
    m_window->UpdateClock();
    EXPECT_EQ(m_window->statusText(0), QStringLiteral("Terhubung"));
}

// With the login cancelled, only the five actions that need no user are enabled, and panel 4 shows
// the label with an empty name.
TEST_F(MenuUtamaTest, CancelledLoginLeavesOnlyLoginDatabaseGuideAboutAndExit) {
    startLoggedIn(nullptr);
    EXPECT_EQ(m_logins, 1);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(enabledActions(*m_window),
              (QStringList{"_About", "_Keluar", "_Login", "_Panduan", "_SettingDB"}));
    EXPECT_EQ(m_window->statusText(4), QStringLiteral("Login : "));
    EXPECT_TRUE(m_messages.texts().isEmpty());
}

// Level 3 holds status on 8, only tambah on 4, and status with ubah on 16. The expected list holds
// _Gudang and _PenyesuaianStok but no action for menu 4, so tambah alone does not enable a menu
// action.
TEST_F(MenuUtamaTest, LoginEnablesTheMenuByRights) {
    startLoggedIn([] {
        logInAs(3, QStringLiteral("Gudang"), {{8, haStatus}, {4, haTambah}, {16, haStatus | haUbah}});
    });
    EXPECT_EQ(enabledActions(*m_window),
              (QStringList{"_About", "_GantiPassword", "_Gudang", "_Keluar", "_Logout", "_Panduan",
                           "_PenyesuaianStok", "_SettingDB"}));
    EXPECT_EQ(m_window->statusText(4), QStringLiteral("Login : Gudang"));

    // `tambah` without `status` opens nothing, not even through the show routine.
    m_window->setShowRoutine(4, probeRoutine(4));
    // ShowMenu is called directly, past the disabled action, to show that the show routine itself
    // refuses too.
    RunCommand([this] { m_window->ShowMenu(4); });
    EXPECT_EQ(m_messages.last(), NoMenuRight);
    EXPECT_TRUE(m_window->mdiMain->subWindowList().isEmpty());
    // A screen not in this version yet says so instead of opening.
    m_window->setShowRoutine(16, {});
    m_messages.clear();
    m_window->menuAction(16)->trigger();
    EXPECT_EQ(m_messages.texts(),
              QStringList{QStringLiteral("Menu Penyesuaian Stok belum tersedia di versi ini.")});
}

// Each case is a fresh window and login. The settings screen (menu 3) opens for level 1 when the
// company name is empty or only blanks, the till (menu 20) opens only for level 2 with status on
// 20, and the reminder runs for level 1 in these cases.
TEST_F(MenuUtamaTest, ScreensAUserMustSeeFirstOpenAfterLogin) {
    struct Case {
        const char* what;
        int level;
        QList<QPair<int, THakSet>> rights;
        QString company;
        bool settings, pos, reminder;
    };
    const Case cases[] = {
        {"administrator, no company name", 1, everything(), QString(), true, false, true},
        {"administrator, company named", 1, everything(), QStringLiteral("Toko Makmur"), false, false, true},
        {"company name of blanks", 1, everything(), QStringLiteral("   "), true, false, true},
        {"cashier", 2, {{20, haStatus | haTambah}}, QString(), false, true, false},
        {"cashier without the till", 2, {{20, haTambah}}, QString(), false, false, false},
        {"till right at another level", 3, {{20, haStatus}}, QString(), false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // TearDown then SetUp rebuilds the fixture for each case inside one test, and the
        // framework's own TearDown still runs after the last case.
        TearDown();
        SetUp();
        int reminders = 0, backupReminders = 0;
        m_window->setReminderAtLogin([&reminders] { ++reminders; });
        m_window->setBackupReminderAtLogin([&backupReminders] { ++backupReminders; });
        m_window->setCompanyName([&c] { return c.company; });
        // A probe replaces menu 3's real settings dialog, which is modal and would block the test.
        m_window->setShowRoutine(3, probeRoutine(3)); // the real settings dialog is modal
        // Spies on the menu actions count whether login opened those screens by triggering them.
        QSignalSpy setting(m_window->menuAction(3), &QAction::triggered);
        QSignalSpy pos(m_window->menuAction(20), &QAction::triggered);
        startLoggedIn([&c] { logInAs(c.level, QStringLiteral("Pengguna"), c.rights); });
        EXPECT_EQ(setting.count(), c.settings ? 1 : 0);
        EXPECT_EQ(pos.count(), c.pos ? 1 : 0);
        EXPECT_EQ(reminders, c.reminder ? 1 : 0);
        EXPECT_EQ(backupReminders, c.level == 1 ? 1 : 0); // administrators only
    }
}

// Three probes open maximised, the last one opened in front. A repeated trigger raises instead of
// duplicating, closing frees, and logout asks, keeps everything on no and closes everything on
// yes.
TEST_F(MenuUtamaTest, ListScreensOpenOnceAndLogoutClosesThemAll) {
    for (int id : {5, 10, 14})
        m_window->setShowRoutine(id, probeRoutine(id));
    m_window->setCompanyName([] { return QStringLiteral("Toko"); });
    startLoggedIn([] { logInAs(1, QStringLiteral("Administrator"), everything()); });
    m_messages.clear();

    QMdiArea* area = m_window->mdiMain;
    for (int id : {5, 10, 14}) {
        m_window->menuAction(id)->trigger();
        ASSERT_TRUE(area->activeSubWindow());
        EXPECT_TRUE(area->activeSubWindow()->isMaximized()) << id;
    }
    ASSERT_EQ(area->subWindowList().size(), 3);
    EXPECT_EQ(area->activeSubWindow()->widget()->objectName(), QStringLiteral("frmProbe14"));

    // A second click brings the open screen to the front instead of opening another.
    m_window->menuAction(5)->trigger();
    // Still three: probeRoutine found frmProbe5 by name and raised it.
    EXPECT_EQ(area->subWindowList().size(), 3);
    EXPECT_EQ(area->activeSubWindow()->widget()->objectName(), QStringLiteral("frmProbe5"));

    // Closing a screen frees it.
    QPointer<QWidget> closing = area->activeSubWindow()->widget();
    closing->close();
    // Called twice, because a deferred deletion handled in the first round can post another that
    // only a second round handles, here for the form and its sub-window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closing.isNull());
    EXPECT_EQ(area->subWindowList().size(), 2);

    // No keeps both the user (iduser 1) and the two open screens.
    m_messages.setNextAnswer(false);
    m_window->_Logout->trigger();
    EXPECT_EQ(area->subWindowList().size(), 2);
    EXPECT_EQ(CurrentUser().iduser, 1);

    // Yes asks the same question again, so two identical texts are recorded, then the screens
    // close and the user is cleared to iduser 0.
    m_messages.setNextAnswer(true);
    m_window->_Logout->trigger();
    EXPECT_EQ(m_messages.texts(), (QStringList{QStringLiteral("Anda yakin untuk logout?"),
                                               QStringLiteral("Anda yakin untuk logout?")}));
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_EQ(CurrentUser().iduser, 0);
    EXPECT_EQ(enabledActions(*m_window),
              (QStringList{"_About", "_Keluar", "_Login", "_Panduan", "_SettingDB"}));
    EXPECT_EQ(m_window->statusText(4), QStringLiteral("Login : "));
}

// The user and the open screens belong to the database they came from: saving settings that
// point at another database logs out; saving the same ones changes nothing.
TEST_F(MenuUtamaTest, SavingSettingsOfAnotherDatabaseLogsOut) {
    m_window->setShowRoutine(5, probeRoutine(5));
    m_window->setCompanyName([] { return QStringLiteral("Toko"); });
    startLoggedIn([] { logInAs(1, QStringLiteral("Administrator"), everything()); });
    m_window->menuAction(5)->trigger();
    m_messages.clear();

    QString switchTo;
    // The stub changes only the database name, and only when switchTo is set, and always reports
    // the settings as saved.
    m_window->setShowSettingDB([&](QWidget*) {
        if (!switchTo.isEmpty())
            m_db->Database = switchTo;
        return true;
    });
    // Saving settings that point at the same database keeps the user and the open screen and shows
    // no message.
    m_window->_SettingDB->trigger();
    EXPECT_EQ(CurrentUser().iduser, 1);
    EXPECT_EQ(m_window->mdiMain->subWindowList().size(), 1);
    EXPECT_EQ(m_messages.texts(), QStringList());

    // Pointing at another database logs out, closes the screen, says so once and enables Login
    // again.
    switchTo = QStringLiteral("toko_lain");
    m_window->_SettingDB->trigger();
    EXPECT_EQ(CurrentUser().iduser, 0);
    EXPECT_TRUE(m_window->mdiMain->subWindowList().isEmpty());
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("Database diganti. Silakan login kembali.")});
    EXPECT_TRUE(m_window->_Login->isEnabled());
}

TEST_F(MenuUtamaTest, MaximisedScreensShowOneTitleAndStayMaximisedWhenOneCloses) {
    for (int id : {5, 10, 14})
        m_window->setShowRoutine(id, probeRoutine(id));
    m_window->setCompanyName([] { return QStringLiteral("Toko"); });
    startLoggedIn([] { logInAs(1, QStringLiteral("Administrator"), everything()); });
    QMdiArea* area = m_window->mdiMain;
    for (int id : {5, 10, 14})
        m_window->menuAction(id)->trigger();
    ASSERT_EQ(area->subWindowList().size(), 3);
    // Maximised: no frame and title of the sub-window above the screen's own title bar.
    for (QMdiSubWindow* sub : area->subWindowList()) {
        // Only maximised sub-windows are checked. They must be frameless so that the screen's own
        // title bar is the only title shown.
        if (sub->isMaximized()) {
            EXPECT_TRUE(sub->windowFlags().testFlag(Qt::FramelessWindowHint))
                << sub->widget()->objectName().toStdString();
        }
    }

    // Closing the active screen of three must leave the next active screen still maximised and
    // frameless.
    area->activeSubWindow()->widget()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(area->subWindowList().size(), 2);
    ASSERT_TRUE(area->activeSubWindow());
    EXPECT_TRUE(area->activeSubWindow()->isMaximized());
    EXPECT_TRUE(area->activeSubWindow()->windowFlags().testFlag(Qt::FramelessWindowHint));

    // A double click on the blue title bar restores the screen, with its frame back.
    QMdiSubWindow* sub = area->activeSubWindow();
    // pnlTitle is the screen's own title label; a double click on it toggles between restored
    // (frame back) and maximised.
    auto* title = sub->widget()->findChild<QLabel*>(QStringLiteral("pnlTitle"));
    ASSERT_TRUE(title);
    QTest::mouseDClick(title, Qt::LeftButton);
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_FALSE(sub->windowFlags().testFlag(Qt::FramelessWindowHint));
    QTest::mouseDClick(title, Qt::LeftButton);
    EXPECT_TRUE(sub->isMaximized());
}

// Menu 4 has no routine replaced here, so the program's own routine runs. Two triggers must leave
// one TfrmDataJabatan sub-window, maximised, with no message.
TEST_F(MenuUtamaTest, JabatanOpensAsTheFirstRealListScreen) {
    m_window->setCompanyName([] { return QStringLiteral("Toko"); });
    startLoggedIn([] { logInAs(1, QStringLiteral("Administrator"), everything()); });
    QMdiArea* area = m_window->mdiMain;
    for (int click = 0; click < 2; ++click)
        m_window->menuAction(4)->trigger();
    ASSERT_EQ(area->subWindowList().size(), 1);
    EXPECT_STREQ(area->activeSubWindow()->widget()->metaObject()->className(), "TfrmDataJabatan");
    EXPECT_TRUE(area->activeSubWindow()->isMaximized());
    EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.last().toStdString();
}

TEST_F(MenuUtamaTest, ShortcutsWorkForHiddenButtonsAndGiveWayToTheActiveScreen) {
    m_window->setCompanyName([] { return QStringLiteral("Toko"); });
    m_window->setShowRoutine(5, probeRoutine(5));
    // Ctrl+B must reach the purchase action without a register opening in front, which would
    // take the Ctrl+P below for its own print.
    m_window->setShowRoutine(21, {});
    // The window must be the active one, or key clicks would not reach its shortcuts.
    startLoggedIn([] { logInAs(1, QStringLiteral("Administrator"), everything()); });
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));

    // In the short menu the purchase button is hidden; its key still works.
    CompanyProfile().Numeric[snMenuSederhana] = 1;
    // ApplyMenuSetting reads the short-menu flag just set and hides the purchase button; the
    // Ctrl+B check proves its shortcut still fires.
    m_window->ApplyMenuSetting();
    QAction* beli = m_window->action(QStringLiteral("_PembelianBarang"));
    ASSERT_FALSE(IsRibbonVisible(beli));
    QSignalSpy beliSpy(beli, &QAction::triggered);
    QTest::keyClick(m_window.get(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(beliSpy.count(), 1);

    QSignalSpy posSpy(m_window->menuAction(20), &QAction::triggered);
    // With no screen open, Ctrl+P reaches the till action (menu 20) once.
    QTest::keyClick(m_window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(posSpy.count(), 1);

    // With a screen in front that prints on Ctrl+P, the key is the screen's.
    m_window->menuAction(5)->trigger();
    // Focus is moved into the probe so that its WidgetWithChildrenShortcut Ctrl+P applies, and the
    // key goes to the focus widget.
    auto* probe = m_window->findChild<TfrmProbe*>(QStringLiteral("frmProbe5"));
    ASSERT_TRUE(probe);
    probe->setFocus();
    QSignalSpy cetakSpy(probe->_Cetak, &QAction::triggered);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(cetakSpy.count(), 1);
    // The till count stays at one: the screen's print took the key.
    EXPECT_EQ(posSpy.count(), 1);

    // Logged out, the menu's keys do nothing.
    m_messages.setNextAnswer(true);
    m_window->_Logout->trigger();
    // After logout the menu actions are disabled, so Ctrl+P no longer triggers the till.
    QTest::keyClick(m_window.get(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(posSpy.count(), 1);
}

TEST_F(MenuUtamaTest, ClockShowsServerTimeAndTerputusOnceTheConnectionIsLost) {
    startLoggedIn(nullptr);
    m_window->UpdateClock();
    EXPECT_EQ(m_window->statusText(0), QStringLiteral("Terhubung"));
    // Panel 1 shows the server's date in the given pattern, read from the same connection.
    EXPECT_EQ(m_window->statusText(1), FormatDate(QStringLiteral("dd mmmm yyyy"), m_db->ServerTime()));

    // Another session ends ours; the next statement finds the connection gone.
    ConnectTestDB()->Execute(QStringLiteral("KILL %1").arg(m_db->connectionId()));
    // The session is ended from a second connection, so this statement fails and the window's next
    // UpdateClock shows Terputus in panel 0.
    EXPECT_THROW(m_db->Execute(QStringLiteral("select 1")), EDatabaseError);
    m_window->UpdateClock();
    EXPECT_EQ(m_window->statusText(0), QStringLiteral("Terputus"));
}

TEST_F(MenuUtamaTest, ClosingAsksAndNoKeepsTheScreensOpen) {
    m_window->setCompanyName([] { return QStringLiteral("Toko"); });
    m_window->setShowRoutine(5, probeRoutine(5));
    startLoggedIn([] { logInAs(1, QStringLiteral("Administrator"), everything()); });
    m_window->menuAction(5)->trigger();
    m_messages.clear();

    // No keeps the window visible with its screen open; the later yes hides it.
    m_messages.setNextAnswer(false);
    m_window->_Keluar->trigger();
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("Anda yakin ingin keluar dari aplikasi?")});
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_window->mdiMain->subWindowList().size(), 1);

    m_messages.setNextAnswer(true);
    m_window->_Keluar->trigger();
    EXPECT_FALSE(m_window->isVisible());
}

// The grid starts at row 1, and the four wheel steps run in order: 1→2→3→2→2.
TEST_F(MenuUtamaTest, WheelOverAGridMovesTheCurrentRow) {
    QStandardItemModel model(5, 1);
    QTableView grid;
    grid.setModel(&model);
    grid.resize(200, 200);
    grid.show();
    grid.setCurrentIndex(model.index(1, 0));
    // Sends a wheel event at (10,10) inside the viewport with the given angle delta; 120 is one
    // notch, and a negative y turns towards the user.
    const auto wheel = [&grid](QPoint delta) {
        const QPointF at(10, 10);
        QWheelEvent e(at, grid.viewport()->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid.viewport(), &e);
    };
    struct Case {
        QPoint delta;
        int row;
    };
    // Towards the user moves down, away moves up; a sideways scroll leaves the row alone.
    for (const Case& c : {Case{{0, -120}, 2}, Case{{0, -120}, 3}, Case{{0, 120}, 2}, Case{{-120, 0}, 2}}) {
        wheel(c.delta);
        EXPECT_EQ(grid.currentIndex().row(), c.row) << c.delta.x() << "," << c.delta.y();
    }
}

// What a user sees: the page captions, and per page the groups with their visible buttons.
QStringList ribbonSeen(const TfrmMenuUtama& w) {
    // Uses isHidden, true only for widgets hidden explicitly, since this test never shows the
    // window and isVisible would be false for everything.
    TKvRibbon* ribbon = w.rbnMain;
    QStringList seen;
    for (TKvRibbonPage* page : ribbon->pages()) {
        if (!ribbon->isPageVisible(page))
            continue;
        QStringList groups;
        for (TKvRibbonGroup* group : page->groups()) {
            if (group->isHidden())
                continue;
            QStringList buttons;
            for (QToolButton* b : group->buttons())
                if (!b->isHidden())
                    buttons.append(b->text());
            // One entry per page reads "Page | Group: button, button | Group: …"; a group with an
            // empty caption gives ": Keluar".
            groups.append(group->caption() + QStringLiteral(": ") + buttons.join(QStringLiteral(", ")));
        }
        seen.append(ribbon->pageCaption(page) + QStringLiteral(" | ") + groups.join(QStringLiteral(" | ")));
    }
    return seen;
}

// The full menu shows every group, page and button whose screen is in the program, and nothing
// of what has none yet; "Menu sederhana" is the short menu, whatever screens exist.
TEST_F(MenuUtamaTest, RibbonShowsWhatHasScreensOrTheShortMenu) {
    const QString akses =
        QStringLiteral("Akses Pengguna | Login User: Logout, Login | Pengaturan: Database, Program | "
                       ": Keluar | Data Pengguna: Pengguna, Ganti Password, Level Pengguna");
    const QString panduan = QStringLiteral("Panduan | Panduan Aplikasi: Panduan Pengguna, Tentang Program");
    const QString masterAll =
        QStringLiteral("Master | Master: Jabatan, Karyawan, Satuan, Kategori, Termin, Gudang, "
                       "Supplier, Pelanggan, Merk, Tipe, Bank");
    const QString masterShort =
        QStringLiteral("Master | Master: Karyawan, Satuan, Kategori, Gudang, Merk, Tipe");
    const QString stokShort =
        QStringLiteral("Stok Barang | Stok Barang: Barang, Penyesuaian Stok, Mutasi Stok, Aktifitas Barang");
    struct Case {
        const char* name;
        QList<int> screens; // the menu ids with a screen
        bool simple;
        QStringList seen;
    };
    // masters holds ids 1 through 15, all holds every id through MenuCount.
    QList<int> masters, all;
    for (int id = 1; id <= MenuCount; ++id) {
        all.append(id);
        if (id <= 15)
            masters.append(id);
    }
    const Case cases[] = {
        {"master lists only",
         masters,
         false,
         {akses, masterAll, stokShort, QStringLiteral("Transaksi | Transaksi: Penjualan POS, Penjualan"),
          panduan}},
        {"purchases, a return and the stock report built",
         masters + QList<int>{21, 23, 30},
         false,
         {akses, masterAll, stokShort,
          QStringLiteral(
              "Transaksi | Transaksi: Penjualan POS, Penjualan, Pembelian | Retur: Retur Beli, Retur Jual"),
          QStringLiteral("Laporan | Laporan: Laporan Stok"), panduan}},
        {"everything built",
         all,
         false,
         {akses, masterAll,
          QStringLiteral("Stok Barang | Stok Barang: Barang, Penyesuaian Stok, Mutasi Stok, Aktifitas "
                         "Barang, Kartu Stok"),
          QStringLiteral(
              "Transaksi | Transaksi: Penjualan POS, Penjualan, Pembelian | Retur: Retur Beli, Retur Jual | "
              "Hutang Piutang: Pembayaran Hutang, Penerimaan Piutang | Reminder: Reminder | "
              "Penukaran Barang: Penukaran Pembeli, Penukaran Supplier"),
          QStringLiteral("Laporan | Laporan: Laporan Stok"), panduan}},
        {"everything built, short menu",
         all,
         true,
         {akses, masterShort, stokShort, QStringLiteral("Transaksi | Transaksi: Penjualan POS, Penjualan"),
          panduan}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is set before the routines, and no ApplyMenuSetting call follows, so the
        // expected captions rely on setShowRoutine taking the current flag into account.
        CompanyProfile().Numeric[snMenuSederhana] = c.simple ? 1 : 0;
        // A probe for each id in the case and an empty routine for every other id, which leaves
        // those screens without code.
        for (int id = 1; id <= MenuCount; ++id)
            m_window->setShowRoutine(id, c.screens.contains(id) ? probeRoutine(id) : TShowRoutine());
        EXPECT_EQ(ribbonSeen(*m_window), c.seen);
    }
    // After all cases the first ribbon page is current, and the title and minimum size are fixed
    // values.
    EXPECT_EQ(m_window->rbnMain->currentPage(), m_window->rbnMain->pages().first());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Lumbara POS - Main Menu"));
    EXPECT_EQ(m_window->minimumSize(), QSize(980, 680));
}

// "Menu sederhana" is a program setting: stored with the company profile, applied at start,
// and again as soon as the program settings dialog changes it.
TEST_F(MenuUtamaTest, MenuSederhanaIsAppliedAtStartAndWhenChanged) {
    {
        // Stores the short menu (1) in the test database through the company profile, then sets it
        // back to 0 in memory. Only the load at start can bring the 1 back.
        auto db = ConnectTestDB(s_database);
        LoadCompanyProfile(db.get());
        CompanyProfile().Company[cpNama] = QStringLiteral("Toko Makmur");
        CompanyProfile().Company[cpAlamat] = QStringLiteral("Jl. Merdeka 1");
        CompanyProfile().Numeric[snMenuSederhana] = 1;
        SaveCompanyProfile(db.get());
        CompanyProfile().Numeric[snMenuSederhana] = 0;
    }
    // A probe for menu 23, which the short menu leaves off the ribbon while the full menu shows
    // it.
    m_window->setShowRoutine(23, probeRoutine(23));
    const auto shown = [this](const char* action) {
        return IsRibbonVisible(m_window->action(QString::fromLatin1(action)));
    };
    startLoggedIn([] { logInAs(1, QStringLiteral("Administrator"), everything()); });
    // The short menu came from the stored profile and hides AdvToolBar3 and the supplier button.
    EXPECT_TRUE(m_window->simpleMenu());
    EXPECT_TRUE(m_window->AdvToolBar3->isHidden());
    EXPECT_FALSE(shown("_Supplier"));

    // The real dialog, run without a modal loop of its own (an earlier test's ended start-up
    // has told the process to quit, which ends every later exec at once).
    bool shownDialog = false;
    // The real settings dialog loads the stored profile and must show the box checked. The dialog
    // is then unchecked and accepted, and the window must return to the full menu at once with no
    // message.
    m_window->setShowRoutine(3, [&shownDialog] {
        TfrmSettingProgram dlg;
        dlg.LoadProfile();
        shownDialog = true;
        EXPECT_TRUE(dlg.chkMenuSederhana->isChecked());
        dlg.chkMenuSederhana->setChecked(false);
        dlg.btnOK->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    });
    m_messages.clear();
    m_window->menuAction(3)->trigger();
    EXPECT_TRUE(shownDialog);
    EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.last().toStdString();
    EXPECT_FALSE(m_window->simpleMenu());
    EXPECT_FALSE(m_window->AdvToolBar3->isHidden());
    EXPECT_TRUE(shown("_Supplier"));
    EXPECT_TRUE(shown("_Pelanggan"));
    // Stored for the next start.
    CompanyProfile().Numeric[snMenuSederhana] = 1;
    // The in-memory value is set to 1 before reloading, so a 0 can only come from what the dialog
    // saved.
    LoadCompanyProfile(m_db.get());
    EXPECT_EQ(CompanyProfile().Numeric[snMenuSederhana], 0);
}

} // namespace
