#include "MenuUtama.h"

#include "KvCompany.h"

#include "About.h"
#include "BaseForm.h"
#include "GantiPassword.h"
#include "KvComponents.h"
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvFunctions.h"
#include "KvIds.h"
#include "KvMessages.h"
#include "KvRibbon.h"
#include "KvServerText.h"
#include "Login.h"
#include "MenuIcons.h"
#include "Panduan.h"
#include "SettingDB.h"
#include "TypeUnit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdio>

namespace {

const QString MainCaption = QStringLiteral("Lumbara POS - Main Menu");
const QColor ClientColor(0xC6, 0xD8, 0xEF);
const QString NoMenuRight = QStringLiteral("Anda tidak diperkenankan mengakses menu ini");
// "Pengaturan Program": the dialog where the short menu is switched.
constexpr int ProgramSettingsMenuId = 3;

struct TMenuActionDef {
    int menuId; // 0: no menu id
    const char* name;
    const char* caption;
    const char* category;
    const char* shortcut;
    // In the short menu ("Menu sederhana"). The other buttons show in the full menu once their
    // screen is in the program; their shortcuts work either way.
    bool inSimpleMenu;
};

const char* const CatPengguna = "1. Pengguna";
const char* const CatMaster = "2. Master";
const char* const CatBarang = "3. Barang";
const char* const CatTransaksi = "4. Transaksi";
const char* const CatLaporan = "5. Laporan";
const char* const CatPanduan = "6. Panduan";

const TMenuActionDef ActionDefs[] = {
    {0, "_Login", "Login", CatPengguna, "Ctrl+F1", true},
    {0, "_Logout", "Logout", CatPengguna, "Ctrl+F2", true},
    {0, "_GantiPassword", "Ganti Password", CatPengguna, "", true},
    {0, "_SettingDB", "Database", CatPengguna, "", true},
    {0, "_Keluar", "Keluar", CatPengguna, "", true},
    {0, "_Panduan", "Panduan Pengguna", CatPanduan, "Shift+F1", true},
    {0, "_About", "Tentang Program", CatPanduan, "F1", true},
    {1, "_User", "Pengguna", CatPengguna, "", true},
    {2, "_UserLevel", "Level Pengguna", CatPengguna, "", true},
    {3, "_Setting", "Program", CatPengguna, "", true},
    {4, "_Jabatan", "Jabatan", CatMaster, "", false},
    {5, "_Karyawan", "Karyawan", CatMaster, "", true},
    {6, "_Pelanggan", "Pelanggan", CatMaster, "", false},
    {7, "_Supplier", "Supplier", CatMaster, "", false},
    {8, "_Gudang", "Gudang", CatMaster, "", true},
    {9, "_Termin", "Termin", CatMaster, "", false},
    {10, "_Satuan", "Satuan", CatMaster, "", true},
    {11, "_Merk", "Merk", CatMaster, "", true},
    {12, "_Tipe", "Tipe", CatMaster, "", true},
    {13, "_Bank", "Bank", CatMaster, "", false},
    {14, "_Kategori", "Kategori", CatMaster, "", true},
    {15, "_Barang", "Barang", CatBarang, "", true},
    {16, "_PenyesuaianStok", "Penyesuaian Stok", CatBarang, "", true},
    {17, "_MutasiStok", "Mutasi Stok", CatBarang, "", true},
    {18, "_AktifitasBarang", "Aktifitas Barang", CatBarang, "", true},
    {19, "_KartuStok", "Kartu Stok", CatBarang, "", false},
    {20, "_PenjualanPOS", "Penjualan POS", CatTransaksi, "Ctrl+P", true},
    {21, "_PembelianBarang", "Pembelian", CatTransaksi, "Ctrl+B", false},
    {22, "_PenjualanBarang", "Penjualan", CatTransaksi, "Ctrl+J", true},
    {23, "_ReturJual", "Retur Jual", CatTransaksi, "", true},
    {24, "_ReturBeli", "Retur Beli", CatTransaksi, "", true},
    {25, "_PenukaranBarangPembeli", "Penukaran Pembeli", CatTransaksi, "", true},
    {26, "_PenukaranBarangSupplier", "Penukaran Supplier", CatTransaksi, "", true},
    {27, "_PembayaranHutang", "Pembayaran Hutang", CatTransaksi, "", true},
    {28, "_PenerimaanPiutang", "Penerimaan Piutang", CatTransaksi, "", true},
    {29, "_Reminder", "Reminder", CatTransaksi, "Ctrl+R", true},
    {30, "_LaporanStok", "Laporan Stok", CatLaporan, "Ctrl+L", true},
};

// The groups and pages the short menu leaves out. In the full menu each shows as soon as one
// of its buttons opens a screen of the program.
const char* const FullMenuGroups[] = {"AdvToolBar3", "tlbHutangPiutang", "tlbReminder", "tlbPenukaran"};
const char* const FullMenuPages[] = {"AdvPage1"};

// The client area: the background picture stretched over it, or the plain window colour.
class TClientArea : public QMdiArea {
public:
    explicit TClientArea(QWidget* parent) : QMdiArea(parent) {
        const QString file = ImageDir() + QStringLiteral("bg.jpg");
        if (QFileInfo::exists(file))
            m_background.load(file);
        setBackground(ClientColor);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        if (m_background.isNull()) {
            QMdiArea::paintEvent(event);
            return;
        }
        QPainter p(viewport());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(viewport()->rect(), m_background);
    }

private:
    QPixmap m_background;
};

// The process ends as soon as the login dialog is on screen: a start-up time probe.
class TLoginShownProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("frmLogin") &&
            watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            std::fputs("login-shown\n", stdout);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }
};

} // namespace

// A status bar panel painted by the program: its icon at the left edge, the text 2 pixels
// to the right of it, in bold and in the panel's colour.
class TStatusPanel : public QWidget {
public:
    TStatusPanel(const QIcon& icon, const QColor& color, QWidget* parent)
        : QWidget(parent), m_icon(icon), m_color(color) {
        QFont f = font();
        f.setBold(true);
        setFont(f);
    }
    // The panel is at least as wide as the given width, and wide enough for the sample text.
    void setWidths(int width, const QString& sample) {
        const int needed =
            sample.isEmpty() ? 0 : iconWidth() + 2 + fontMetrics().horizontalAdvance(sample) + 8;
        setFixedWidth(qMax(width, needed));
    }
    void setText(const QString& text) {
        if (text == m_text)
            return;
        m_text = text;
        update();
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override { return {width(), qMax(18, fontMetrics().height() + 4)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        int x = 2;
        if (!m_icon.isNull()) {
            const int side = 16;
            m_icon.paint(&p, QRect(x, (height() - side) / 2, side, side));
            x += side;
        }
        x += 2;
        p.setPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText));
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    int iconWidth() const { return m_icon.isNull() ? 0 : 16; }

    QIcon m_icon;
    QColor m_color;
    QString m_text;
};

TfrmMenuUtama::TfrmMenuUtama(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMenuUtama"));
    setWindowTitle(MainCaption);
    setWindowIcon(AppIcon());
    setMinimumSize(980, 680);

    m_showLogin = [](QWidget* parent) { return ShowLogin(parent); };
    m_showSettingDB = [](QWidget* parent) { return ShowSettingDB(parent); };
    m_showGantiPassword = [](QWidget* parent) { return ShowGantiPassword(parent); };
    // The company profile store comes with the printing layer; until then no name is known.
    m_companyName = [] { return CompanyText(cpNama); };
    for (int id = 1; id <= MenuCount; ++id)
        m_showRoutines[id] = MenuShowRoutine(id);
    m_reminderAtLogin = ReminderAtLogin();
    m_backupReminderAtLogin = [] { RemindBackupAtLogin(); };
    // A restore of the database in use: its screens and its user are gone with the old data.
    SetDatabaseReplacedHandler([this] { SetLoggedIn(false); });

    buildActions();

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rbnMain = new TKvRibbon(central);
    column->addWidget(rbnMain);
    mdiMain = new TClientArea(central);
    mdiMain->setObjectName(QStringLiteral("mdiMain"));
    mdiMain->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiMain->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(mdiMain, 1);
    setCentralWidget(central);
    connect(mdiMain, &QMdiArea::subWindowActivated, this, [this] { arbitrateShortcuts(); });

    buildRibbon();
    rbnMain->setCaption(windowTitle());
    rbnMain->setCurrentPage(rbnMain->pages().value(0));
    ApplyMenuSetting();
    buildStatusBar();

    tmrMain = new QTimer(this);
    tmrMain->setObjectName(QStringLiteral("tmrMain"));
    tmrMain->setInterval(1000);
    connect(tmrMain, &QTimer::timeout, this, &TfrmMenuUtama::UpdateClock);

    SetMainForm(this);
    SetChildFormHost([this](TfrmBase* form) { hostChildForm(form); });

    qApp->installEventFilter(this);
    if (qEnvironmentVariableIsSet("LUMBARA_EXIT_AT_LOGIN"))
        qApp->installEventFilter(new TLoginShownProbe(this));
}

TfrmMenuUtama::~TfrmMenuUtama() {
    qApp->removeEventFilter(this);
    // The child windows and actions go with the window; nothing may react to that any more.
    mdiMain->disconnect(this);
    m_shortcuts.clear();
    SetChildFormHost({});
    SetDatabaseReplacedHandler({});
    if (MainForm() == this)
        SetMainForm(nullptr);
}

void TfrmMenuUtama::buildActions() {
    for (const TMenuActionDef& def : ActionDefs) {
        auto* a = new QAction(QString::fromUtf8(def.caption), this);
        a->setObjectName(QString::fromLatin1(def.name));
        a->setIcon(MenuIcon(a->objectName()));
        a->setProperty("category", QString::fromLatin1(def.category));
        if (*def.shortcut)
            a->setShortcut(QKeySequence(QString::fromLatin1(def.shortcut)));
        // Window-wide, so that hidden buttons keep their keys.
        a->setShortcutContext(Qt::WindowShortcut);
        a->setProperty("menuId", def.menuId);
        a->setProperty("inSimpleMenu", def.inSimpleMenu);
        SetRibbonVisible(a, def.inSimpleMenu);
        addAction(a);
        if (def.menuId > 0) {
            m_menuActions[def.menuId] = a;
            const int id = def.menuId;
            ConnectCommand(a, this, [this, id] { ShowMenu(id); });
        }
    }
    _Login = action(QStringLiteral("_Login"));
    _Logout = action(QStringLiteral("_Logout"));
    _GantiPassword = action(QStringLiteral("_GantiPassword"));
    _SettingDB = action(QStringLiteral("_SettingDB"));
    _Keluar = action(QStringLiteral("_Keluar"));
    _About = action(QStringLiteral("_About"));
    _Panduan = action(QStringLiteral("_Panduan"));

    ConnectCommand(_Login, this, [this] { SetLoggedIn(m_showLogin(this)); });
    ConnectCommand(_Logout, this, [this] {
        // A screen with unsaved changes asks first; Batal there keeps the user logged in.
        if (Confirm(QStringLiteral("Anda yakin untuk logout?")) && CloseChildForms(this))
            SetLoggedIn(false);
    });
    ConnectCommand(_GantiPassword, this, [this] { m_showGantiPassword(this); });
    ConnectCommand(_SettingDB, this, [this] {
        const auto target = [] {
            const TKvDB* db = TKvDB::instance();
            return db ? QStringLiteral("%1:%2/%3").arg(db->HostName).arg(db->Port).arg(db->Database)
                      : QString();
        };
        const QString before = target();
        if (!m_showSettingDB(this))
            return;
        // The user, the rights and every open screen belong to the database left behind: working
        // on with them in another shop's data would mix the two.
        if (_Logout->isEnabled() && target() != before) {
            SetLoggedIn(false);
            ShowInfo(QStringLiteral("Database diganti. Silakan login kembali."));
        }
    });
    ConnectCommand(_Keluar, this, [this] { close(); });
    ConnectCommand(_About, this, [this] { ShowAbout(this); });
    ConnectCommand(_Panduan, this, [this] { ShowPanduan(this); });

    for (QAction* a : actions())
        if (!a->shortcut().isEmpty())
            m_shortcuts.insert(a, a->shortcut());
}

void TfrmMenuUtama::buildRibbon() {
    const auto add = [this](TKvRibbonGroup* group, std::initializer_list<const char*> names) {
        for (const char* name : names)
            group->addAction(action(QString::fromLatin1(name)));
    };

    TKvRibbonPage* akses =
        rbnMain->addPage(QStringLiteral("pgAksesPengguna"), QStringLiteral("Akses Pengguna"));
    add(akses->addGroup(QStringLiteral("tlbLoginUser"), QStringLiteral("Login User")), {"_Logout", "_Login"});
    add(akses->addGroup(QStringLiteral("tlbPengaturan"), QStringLiteral("Pengaturan")),
        {"_SettingDB", "_Setting"});
    add(akses->addGroup(QStringLiteral("tlbKeluar"), QString()), {"_Keluar"});
    add(akses->addGroup(QStringLiteral("tlbDataPengguna"), QStringLiteral("Data Pengguna")),
        {"_User", "_GantiPassword", "_UserLevel"});

    TKvRibbonPage* master = rbnMain->addPage(QStringLiteral("pgMaster"), QStringLiteral("Master"));
    add(master->addGroup(QStringLiteral("tlbMaster"), QStringLiteral("Master")),
        {"_Jabatan", "_Karyawan", "_Satuan", "_Kategori", "_Termin", "_Gudang", "_Supplier", "_Pelanggan",
         "_Merk", "_Tipe", "_Bank"});

    TKvRibbonPage* stok = rbnMain->addPage(QStringLiteral("pgStokBarang"), QStringLiteral("Stok Barang"));
    add(stok->addGroup(QStringLiteral("tlbStokBarang"), QStringLiteral("Stok Barang")),
        {"_Barang", "_PenyesuaianStok", "_MutasiStok", "_AktifitasBarang", "_KartuStok"});

    TKvRibbonPage* transaksi = rbnMain->addPage(QStringLiteral("pgTransaksi"), QStringLiteral("Transaksi"));
    add(transaksi->addGroup(QStringLiteral("tlbTransaksi"), QStringLiteral("Transaksi")),
        {"_PenjualanPOS", "_PenjualanBarang", "_PembelianBarang"});
    AdvToolBar3 = transaksi->addGroup(QStringLiteral("AdvToolBar3"), QStringLiteral("Retur"));
    add(AdvToolBar3, {"_ReturBeli", "_ReturJual"});
    tlbHutangPiutang =
        transaksi->addGroup(QStringLiteral("tlbHutangPiutang"), QStringLiteral("Hutang Piutang"));
    add(tlbHutangPiutang, {"_PembayaranHutang", "_PenerimaanPiutang"});
    tlbReminder = transaksi->addGroup(QStringLiteral("tlbReminder"), QStringLiteral("Reminder"));
    add(tlbReminder, {"_Reminder"});
    tlbPenukaran = transaksi->addGroup(QStringLiteral("tlbPenukaran"), QStringLiteral("Penukaran Barang"));
    add(tlbPenukaran, {"_PenukaranBarangPembeli", "_PenukaranBarangSupplier"});

    AdvPage1 = rbnMain->addPage(QStringLiteral("AdvPage1"), QStringLiteral("Laporan"));
    add(AdvPage1->addGroup(QStringLiteral("tlbLaporan"), QStringLiteral("Laporan")), {"_LaporanStok"});

    TKvRibbonPage* panduan = rbnMain->addPage(QStringLiteral("pgPanduan"), QStringLiteral("Panduan"));
    add(panduan->addGroup(QStringLiteral("tlbPanduan"), QStringLiteral("Panduan Aplikasi")),
        {"_Panduan", "_About"});
}

bool TfrmMenuUtama::simpleMenu() const {
    return CompanyProfile().Numeric[snMenuSederhana] != 0;
}

bool TfrmMenuUtama::opensScreen(const QAction* action) const {
    const int id = action ? action->property("menuId").toInt() : 0;
    return id >= 1 && id <= MenuCount && m_showRoutines[id];
}

void TfrmMenuUtama::ApplyMenuSetting() {
    const bool full = !simpleMenu();
    for (QAction* a : actions())
        if (!a->property("inSimpleMenu").toBool())
            SetRibbonVisible(a, full && opensScreen(a));
    const auto anyScreen = [this](const TKvRibbonGroup* group) {
        for (const QToolButton* b : group->buttons())
            if (opensScreen(b->defaultAction()))
                return true;
        return false;
    };
    for (TKvRibbonPage* page : rbnMain->pages()) {
        bool pageHasScreen = false;
        for (TKvRibbonGroup* group : page->groups()) {
            const bool hasScreen = anyScreen(group);
            pageHasScreen = pageHasScreen || hasScreen;
            for (const char* name : FullMenuGroups)
                if (group->objectName() == QLatin1String(name))
                    group->setVisible(full && hasScreen);
        }
        for (const char* name : FullMenuPages)
            if (page->objectName() == QLatin1String(name))
                rbnMain->setPageVisible(page, full && pageHasScreen);
    }
}

void TfrmMenuUtama::buildStatusBar() {
    statMain = new QStatusBar(this);
    statMain->setObjectName(QStringLiteral("statMain"));
    statMain->setSizeGripEnabled(false);
    setStatusBar(statMain);

    const QColor navy(0x00, 0x00, 0x80), clock(0x2F, 0x88, 0xA7), user(0x29, 0x47, 0x5F);
    struct {
        int width;
        QColor color;
        QString sample; // the widest text the panel must fit
    } const defs[5] = {
        {85, navy, QStringLiteral("Terhubung")},
        {135, clock, QStringLiteral("30 September 2000")},
        {65, clock, QStringLiteral("00:00")},
        {0, QColor(), QString()},
        {160, user, QString()},
    };
    for (int i = 0; i < 5; ++i) {
        auto* panel = new TStatusPanel(StatusIcon(i), defs[i].color, statMain);
        panel->setObjectName(QStringLiteral("pnlStat%1").arg(i));
        panel->setWidths(defs[i].width, defs[i].sample);
        if (i == 3)
            panel->hide();
        // The last panel reaches to the right edge.
        statMain->addWidget(panel, i == 4 ? 1 : 0);
        m_panels[i] = panel;
    }
    // At least its width, and as wide as the bar leaves it.
    m_panels[4]->setMinimumWidth(160);
    m_panels[4]->setMaximumWidth(QWIDGETSIZE_MAX);
    setStatusText(4, QStringLiteral("Login : "));
}

QAction* TfrmMenuUtama::menuAction(int menuId) const {
    return menuId >= 1 && menuId <= MenuCount ? m_menuActions[menuId] : nullptr;
}

QAction* TfrmMenuUtama::action(const QString& name) const {
    for (QAction* a : actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

QString TfrmMenuUtama::statusText(int panel) const {
    return panel >= 0 && panel < 5 ? m_panels[panel]->text() : QString();
}

void TfrmMenuUtama::setStatusText(int panel, const QString& text) {
    m_panels[panel]->setText(text);
}

void TfrmMenuUtama::setShowRoutine(int menuId, TShowRoutine routine) {
    if (menuId >= 1 && menuId <= MenuCount) {
        m_showRoutines[menuId] = std::move(routine);
        ApplyMenuSetting();
    }
}

void TfrmMenuUtama::UpdateClock() {
    TKvDB* db = TKvDB::instance();
    const QDateTime now = db ? db->ServerTime() : QDateTime::currentDateTime();
    setStatusText(1, FormatDate(QStringLiteral("dd mmmm yyyy"), now));
    setStatusText(2, FormatDate(QStringLiteral("HH:nn"), now));
    setStatusText(0, db && db->Connected() ? QStringLiteral("Terhubung") : QStringLiteral("Terputus"));
    // The otherwise empty panel names the server when there are several to fail over between.
    const QString server = ClusterServerText(db);
    if (server != statusText(3)) {
        m_panels[3]->setWidths(0, server); // the panel has no width of its own
        setStatusText(3, server);
        m_panels[3]->setVisible(!server.isEmpty());
    }
}

void TfrmMenuUtama::SetLoggedIn(bool loggedIn) {
    if (!loggedIn) {
        CloseChildForms(this);
        // Whatever a screen left behind in the client area goes too.
        for (QMdiSubWindow* sub : mdiMain->subWindowList())
            delete sub;
    }
    for (int id = 1; id <= MenuCount; ++id)
        m_menuActions[id]->setEnabled(loggedIn && HasRight(id, haStatus));
    _Login->setEnabled(!loggedIn);
    _Logout->setEnabled(loggedIn);
    _GantiPassword->setEnabled(loggedIn);
    _SettingDB->setEnabled(true);
    _Keluar->setEnabled(true);

    if (!loggedIn) {
        ClearUser();
        setStatusText(4, QStringLiteral("Login : "));
        return;
    }
    const TUser& user = CurrentUser();
    setStatusText(4, QStringLiteral("Login : ") + user.nama);
    // The company profile comes first; a cashier lands on the till; then what is due.
    if (HasRight(KvMenu::PengaturanProgram, haStatus) && m_companyName().trimmed().isEmpty())
        menuAction(KvMenu::PengaturanProgram)->trigger();
    if (HasRight(KvMenu::PenjualanPOS, haStatus) && CurrentUser().idlevel == KvLevel::Kasir)
        menuAction(KvMenu::PenjualanPOS)->trigger();
    if (HasRight(KvMenu::Reminder, haStatus) && m_reminderAtLogin)
        RunCommand(m_reminderAtLogin);
    if (CurrentUser().idlevel == KvLevel::Administrator && m_backupReminderAtLogin)
        RunCommand(m_backupReminderAtLogin);
}

void TfrmMenuUtama::ShowMenu(int menuId) {
    if (menuId < 1 || menuId > MenuCount)
        return;
    if (const TShowRoutine& routine = m_showRoutines[menuId]) {
        routine();
        // The program settings may have switched the short menu on or off.
        if (menuId == ProgramSettingsMenuId)
            ApplyMenuSetting();
        return;
    }
    // The stock report is open to everyone; every other screen needs its view right.
    if (menuId != 30 && !HasRight(menuId, haStatus))
        ShowError(NoMenuRight, true);
    ShowInfo(QStringLiteral("Menu %1 belum tersedia di versi ini.").arg(MenuName(menuId)));
}

QMdiSubWindow* TfrmMenuUtama::subWindowOf(const QWidget* form) const {
    for (QMdiSubWindow* sub : mdiMain->subWindowList())
        if (sub->widget() == form)
            return sub;
    return nullptr;
}

void TfrmMenuUtama::hostChildForm(QWidget* form) {
    QMdiSubWindow* sub = subWindowOf(form);
    if (!sub) {
        // The show routine set the state it wants before the form became a child window; a
        // new child joins a maximised one maximised, as the area shows one at a time then.
        bool maximise = form->windowState() & Qt::WindowMaximized;
        for (QMdiSubWindow* other : mdiMain->subWindowList())
            maximise = maximise || other->isMaximized();
        form->setWindowState(Qt::WindowNoState);
        sub = mdiMain->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // Closing the screen frees it, and its sub-window with it (the area itself would only
        // hide the screen and keep an empty frame).
        form->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(form->windowIcon().isNull() ? windowIcon() : form->windowIcon());
        // Maximised, the screen's own blue title bar is its only title: the sub-window's frame and
        // title go, and come back when it is restored (a double click on the blue bar).
        connect(sub, &QMdiSubWindow::windowStateChanged, sub, [sub](Qt::WindowStates, Qt::WindowStates now) {
            const bool frameless = now.testFlag(Qt::WindowMaximized);
            if (sub->windowFlags().testFlag(Qt::FramelessWindowHint) == frameless)
                return;
            sub->setWindowFlag(Qt::FramelessWindowHint, frameless);
            sub->show(); // changing the flags hides it
        });
        if (auto* base = qobject_cast<TfrmBase*>(form))
            base->pnlTitle->installEventFilter(this);
        // Closing a maximised screen leaves the one that comes forward maximised as well.
        connect(form, &QObject::destroyed, this, [this, sub] {
            if (!sub->isMaximized())
                return;
            const QList<QMdiSubWindow*> order = mdiMain->subWindowList(QMdiArea::ActivationHistoryOrder);
            for (auto it = order.crbegin(); it != order.crend(); ++it)
                if (*it != sub && (*it)->widget()) {
                    (*it)->showMaximized();
                    mdiMain->setActiveSubWindow(*it);
                    break;
                }
        });
        connect(form, &QObject::destroyed, sub, &QObject::deleteLater);
        if (maximise)
            sub->showMaximized();
        else
            sub->show();
    } else if (sub->isMinimized()) {
        sub->showNormal();
    }
    form->show();
    mdiMain->setActiveSubWindow(sub);
    sub->raise();
}

void TfrmMenuUtama::arbitrateShortcuts() {
    QList<QKeySequence> taken;
    if (QMdiSubWindow* sub = mdiMain->activeSubWindow(); sub && sub->widget()) {
        for (const QAction* a : sub->widget()->findChildren<QAction*>())
            if (!a->shortcut().isEmpty())
                taken.append(a->shortcut());
    }
    for (auto it = m_shortcuts.cbegin(); it != m_shortcuts.cend(); ++it)
        it.key()->setShortcut(taken.contains(it.value()) ? QKeySequence() : it.value());
}

void TfrmMenuUtama::LoadCompanyProfile() {
    ::LoadCompanyProfile(TKvDB::instance());
}

void TfrmMenuUtama::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_startUpQueued)
        return;
    m_startUpQueued = true;
    // The start-up opens modal dialogs; it runs from the event loop, not inside the show.
    QTimer::singleShot(0, this, [this] { RunCommand([this] { StartUp(); }); });
}

void TfrmMenuUtama::StartUp() {
    m_startUpQueued = true;
    SetLoggedIn(false);
    UpdateClock();
    setStatusText(0, QStringLiteral("Terputus"));
    setStatusText(4, QStringLiteral("Login : "));
    tmrMain->start();
    if (isVisible()) {
        // Without a window manager (a virtual display) maximising does nothing; fill the screen.
        if (screen())
            setGeometry(screen()->availableGeometry());
        showMaximized();
    }
    repaint();

    TKvDB* db = TKvDB::instance();
    const auto connected = [db] { return db && db->Connected(); };
    for (;;) {
        if (db && db->LoadSettings()) {
            try {
                db->Connect();
            } catch (const std::exception&) {
                // The question below is the whole answer to a failed connection.
            }
        }
        if (connected())
            break;
        if (!Confirm(
                QStringLiteral("Ganti setting database kemudian mencoba terkoneksi dengan database lagi?")))
            break;
        if (!m_showSettingDB(this))
            break;
    }
    UpdateClock();
    if (!connected()) {
        m_terminating = true;
        m_startUpFinished = true;
        close();
        QCoreApplication::exit(0);
        Q_EMIT startUpDone(false);
        return;
    }

    try {
        LoadCompanyProfile();
        UpgradeSchema(db);
    } catch (...) {
        m_startUpFinished = true;
        Q_EMIT startUpDone(true);
        throw;
    }
    ApplyMenuSetting();
    if (CurrentUser().iduser == 0)
        _Login->trigger();
    m_startUpFinished = true;
    Q_EMIT startUpDone(true);
}

bool TfrmMenuUtama::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && watched->objectName() == QLatin1String("pnlTitle")) {
        // The blue title bar of a child screen: maximise or restore it, as a window's title does.
        if (QMdiSubWindow* sub = subWindowOf(qobject_cast<QWidget*>(watched->parent()))) {
            if (sub->isMaximized())
                sub->showNormal();
            else
                sub->showMaximized();
            return true;
        }
    }
    if (event->type() != QEvent::Wheel)
        return QMainWindow::eventFilter(watched, event);
    auto* grid = qobject_cast<QTableView*>(watched->parent());
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    // A sideways scroll (no vertical movement) keeps scrolling the grid.
    if (!grid || grid->viewport() != watched || delta == 0)
        return QMainWindow::eventFilter(watched, event);
    QKeyEvent key(QEvent::KeyPress, delta < 1 ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(grid, &key);
    return true;
}

void TfrmMenuUtama::closeEvent(QCloseEvent* event) {
    if (!m_terminating &&
        (!Confirm(QStringLiteral("Anda yakin ingin keluar dari aplikasi?")) || !CloseChildForms(this))) {
        event->ignore();
        return;
    }
    tmrMain->stop();
    event->accept();
}
