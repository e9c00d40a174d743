#pragma once

#include "MenuScreens.h"

#include <QHash>
#include <QKeySequence>
#include <QMainWindow>
#include <array>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QStatusBar;
class QTimer;
class TKvRibbon;
class TKvRibbonGroup;
class TKvRibbonPage;
class TStatusPanel;

// The main window: the ribbon of the main menu over the area where list screens open as child
// windows, the status bar with the server clock and the logged-in user, the start-up sequence
// (connect, bring the database up to date, forced login) and the access control of the menu.
class TfrmMenuUtama : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMenuUtama(QWidget* parent = nullptr);
    ~TfrmMenuUtama() override;

    // --- widgets (object names as the member names) ------------------------------------
    TKvRibbon* rbnMain = nullptr;
    QMdiArea* mdiMain = nullptr;
    QStatusBar* statMain = nullptr;
    QTimer* tmrMain = nullptr; // the clock, every 1000 ms once the window is shown

    // Shown in the full menu once one of their screens is in the program; never in the short one.
    TKvRibbonPage* AdvPage1 = nullptr;          // "Laporan"
    TKvRibbonGroup* AdvToolBar3 = nullptr;      // "Retur"
    TKvRibbonGroup* tlbPenukaran = nullptr;     // "Penukaran Barang"
    TKvRibbonGroup* tlbHutangPiutang = nullptr; // "Hutang Piutang"
    TKvRibbonGroup* tlbReminder = nullptr;      // "Reminder"

    // --- actions without a menu id -----------------------------------------------------
    QAction* _Login = nullptr;
    QAction* _Logout = nullptr;
    QAction* _GantiPassword = nullptr;
    QAction* _SettingDB = nullptr;
    QAction* _Keluar = nullptr;
    QAction* _About = nullptr;
    QAction* _Panduan = nullptr; // the user guide, read without logging in

    // The action of a menu id (1..MenuCount), e.g. 4 gives `_Jabatan`; null outside the range.
    QAction* menuAction(int menuId) const;
    // Any of the window's actions by object name.
    QAction* action(const QString& name) const;

    // Enables the menu by the current user's rights and opens the screens a user must see
    // first; false closes every child screen and clears the user.
    void SetLoggedIn(bool loggedIn);
    // The show routine of the menu id, or a notice when its screen is not in the program yet.
    void ShowMenu(int menuId);

    // The ribbon by the program setting "Menu sederhana": the short menu leaves out some
    // groups, a page and some buttons; the full menu shows every group, page and button whose
    // screen is in the program. Run at start, after the program settings and when a screen is
    // registered.
    void ApplyMenuSetting();
    bool simpleMenu() const;

    // Connects (asking for other settings while it cannot), updates the schema and asks for
    // the login. Runs once, right after the window is first shown.
    void StartUp();
    bool startUpFinished() const { return m_startUpFinished; }

    // The text of a status panel (0 connection, 1 date, 2 time, 3 empty, 4 user).
    QString statusText(int panel) const;

    // --- testing hooks: what a test cannot click -----------------------------------------
    void setShowLogin(std::function<bool(QWidget*)> f) { m_showLogin = std::move(f); }
    void setShowSettingDB(std::function<bool(QWidget*)> f) { m_showSettingDB = std::move(f); }
    void setShowGantiPassword(std::function<bool(QWidget*)> f) { m_showGantiPassword = std::move(f); }
    // Registers (or, empty, removes) the screen of a menu id; the ribbon follows.
    void setShowRoutine(int menuId, TShowRoutine routine);
    void setReminderAtLogin(TShowRoutine routine) { m_reminderAtLogin = std::move(routine); }
    // What an administrator is told at login about the age of the newest backup.
    void setBackupReminderAtLogin(TShowRoutine routine) { m_backupReminderAtLogin = std::move(routine); }
    // The company name as the program settings keep it.
    void setCompanyName(std::function<QString()> f) { m_companyName = std::move(f); }

public Q_SLOTS:
    // tmrMain: server date and time, connection state.
    void UpdateClock();

Q_SIGNALS:
    // The start-up ended: connected (and past the login) or given up (the program ends).
    void startUpDone(bool connected);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The wheel over a grid moves its current row, as the arrow keys do.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildActions();
    void buildRibbon();
    void buildStatusBar();
    // Whether the action's menu id has a screen in the program.
    bool opensScreen(const QAction* action) const;
    void setStatusText(int panel, const QString& text);
    // A screen the show routines open as a child window (KvComponents' child-form host).
    void hostChildForm(QWidget* form);
    QMdiSubWindow* subWindowOf(const QWidget* form) const;
    // While a child screen uses one of the menu's shortcuts for a command of its own, the key
    // belongs to the screen.
    void arbitrateShortcuts();
    void LoadCompanyProfile();

    std::array<QAction*, 31> m_menuActions{};
    std::array<TShowRoutine, 31> m_showRoutines{};
    TShowRoutine m_reminderAtLogin;
    TShowRoutine m_backupReminderAtLogin;
    QHash<QAction*, QKeySequence> m_shortcuts;
    std::array<TStatusPanel*, 5> m_panels{};
    std::function<bool(QWidget*)> m_showLogin;
    std::function<bool(QWidget*)> m_showSettingDB;
    std::function<bool(QWidget*)> m_showGantiPassword;
    std::function<QString()> m_companyName;
    bool m_startUpQueued = false;
    bool m_startUpFinished = false;
    bool m_terminating = false;
};
