// lumbara-panduan-shots: the pictures of the user guide (docs/panduan/img), taken from the real
// screens of the program on the demo shop. It logs in, walks through the flows the guide
// explains as a user would (typing, picking from the lists, saving), and saves each screen as a
// PNG. scripts/panduan-screenshots.sh runs it on a virtual display against a throwaway server
// holding a fresh demo database, so that the pictures follow the screens as they change.
//
// Exit status 0 when every picture was taken and no screen showed a warning or an error.
#include "Backup.h"
#include "BeliBarang.h"
#include "DataForm.h"
#include "DialogForm.h"
#include "JualBarang.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvLineGrid.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "KvNumberText.h"
#include "KvRibbon.h"
#include "Login.h"
#include "MenuUtama.h"
#include "Panduan.h"
#include "PembayaranDetail.h"
#include "PembayaranKasir.h"
#include "PenjualanPOS.h"
#include "PenjualanPOSPending.h"
#include "PenyesuaianStok.h"
#include "QtIndonesian.h"
#include "SettingDB.h"
#include "TambahBarang.h"
#include "TypeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QString s_out;
QStringList s_problems;
int s_shots = 0;

void say(const QString& line) {
    std::fprintf(stdout, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

void problem(const QString& what) {
    s_problems << what;
    std::fprintf(stderr, "MASALAH: %s\n", what.toLocal8Bit().constData());
}

bool waitUntil(const std::function<bool()>& done, int ms = 15000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// A dialog that leaves its title to the window manager has none on a virtual display without one:
// the picture gets a plain title bar with the window's title, as a desktop would draw it.
QPixmap withTitleBar(QWidget* w, const QPixmap& body) {
    const int bar = 28;
    QPixmap framed(body.width(), body.height() + bar);
    framed.fill(QColor(0x3C, 0x3F, 0x41));
    QPainter p(&framed);
    QFont f = w->font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(10, 0, body.width() - 40, bar), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
    p.drawText(QRect(body.width() - 28, 0, 20, bar), Qt::AlignCenter, QStringLiteral("\u2715"));
    p.drawPixmap(0, bar, body);
    return framed;
}

// The screen as the user sees it once the events of the last step have run; only the part
// from the top of `from` down, when given.
void shot(QWidget* w, const QString& name, QWidget* from = nullptr) {
    QTest::qWait(250);
    w->repaint();
    QRect area = w->rect();
    if (from)
        area.setTop(std::max(0, from->mapTo(w, QPoint(0, 0)).y() - 6));
    QPixmap picture = w->grab(area);
    auto* frame = qobject_cast<TfrmBase*>(w);
    if (!from && w->isWindow() && frame && frame->pnlTitle->isHidden())
        picture = withTitleBar(w, picture);
    const QString file = QDir(s_out).filePath(name + QStringLiteral(".png"));
    if (!picture.save(file))
        problem(QStringLiteral("%1 tidak bisa disimpan").arg(file));
    else
        ++s_shots;
    say(QStringLiteral("gambar %1 (%2 x %3)").arg(file).arg(picture.width()).arg(picture.height()));
}

bool isWindow(QWidget* w, const QString& name) {
    return w && w->isVisible() &&
           (w->objectName() == name || QLatin1String(w->metaObject()->className()) == name);
}

// The windows the run waits for (by name) and the ones whose steps are running.
QStringList s_expected;
QList<QPointer<QWidget>> s_handling;

// Runs steps on the modal window called name (object or class name) once it shows; call it
// right before the command that opens it. Polls with fresh timers so that it also fires inside
// the nested event loops of the windows the steps open. A window the steps leave open is
// cancelled, so that a changed screen cannot hang the run.
void whenModal(const QString& name, std::function<void(QWidget*)> steps, int tries = 500) {
    if (tries == 500)
        s_expected << name;
    QTimer::singleShot(20, qApp, [name, steps = std::move(steps), tries]() mutable {
        QWidget* w = QApplication::activeModalWidget();
        if (!isWindow(w, name)) {
            if (tries > 0) {
                whenModal(name, std::move(steps), tries - 1);
                return;
            }
            s_expected.removeOne(name);
            problem(QStringLiteral("%1 tidak muncul").arg(name));
            return;
        }
        s_expected.removeOne(name);
        QApplication::setActiveWindow(w);
        if (!QTest::qWaitForWindowExposed(w))
            problem(QStringLiteral("%1 tidak tampil").arg(name));
        QPointer<QWidget> guard(w);
        s_handling << guard;
        steps(w);
        s_handling.removeAll(guard);
        if (guard && QApplication::activeModalWidget() == guard) {
            problem(QStringLiteral("%1 masih terbuka setelah langkahnya; ditutup").arg(name));
            if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                dialog->reject();
        }
    });
}

// A modal window that nobody waits for (a screen that changed, a search that opened because a
// code was not found) is told and cancelled after a while, instead of holding the run forever.
void watchUnexpectedWindows() {
    auto* timer = new QTimer(qApp);
    timer->setInterval(500);
    QObject::connect(timer, &QTimer::timeout, [] {
        static QPointer<QWidget> seen;
        static QElapsedTimer since;
        QWidget* w = QApplication::activeModalWidget();
        const bool known = !w || s_handling.contains(w) ||
                           std::any_of(s_expected.cbegin(), s_expected.cend(),
                                       [w](const QString& name) { return isWindow(w, name); });
        if (known) {
            seen = nullptr;
            return;
        }
        if (w != seen) {
            seen = w;
            since.start();
            return;
        }
        if (since.elapsed() < 8000)
            return;
        problem(QStringLiteral("jendela tak terduga \"%1\" (%2) ditutup")
                    .arg(w->windowTitle(), QLatin1String(w->metaObject()->className())));
        seen = nullptr;
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    });
    timer->start();
}

// Picks from the list picker called name: keyword typed into its search box (when given), then
// the first row it shows; a picture of it when shotName is given.
void pickFrom(const QString& name, const QString& keyword, const QString& shotName = QString()) {
    whenModal(name, [keyword, shotName](QWidget* w) {
        auto* list = qobject_cast<TfrmData*>(w);
        if (!list) {
            problem(QStringLiteral("%1 bukan daftar pilihan").arg(w->objectName()));
            return;
        }
        if (!keyword.isEmpty()) {
            list->edtKeyword->clear();
            QTest::keyClicks(list->edtKeyword, keyword);
            waitUntil([list] { return !list->tmrCari->isActive(); });
            QTest::qWait(100);
        }
        if (!waitUntil([list] { return list->qryDaftar->active() && !list->qryDaftar->isEmpty(); }, 5000)) {
            problem(QStringLiteral("%1: tidak ada yang cocok dengan \"%2\"").arg(w->objectName(), keyword));
            return;
        }
        if (!shotName.isEmpty())
            shot(list, shotName);
        list->_Pilih->trigger();
    });
}

// Types text into a cell of a line grid (the first key opens its editor) and presses Enter.
void typeInCell(TKvLineGrid* grid, int row, const QString& field, const QString& text) {
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, grid->columnOf(field)));
    QTest::keyClicks(grid, text.left(1));
    QWidget* cell = QApplication::focusWidget();
    if (!grid->isEditing() || !cell) {
        problem(QStringLiteral("sel %1 baris %2 tidak bisa diisi").arg(field).arg(row + 1));
        return;
    }
    QTest::keyClicks(cell, text.mid(1));
    QTest::keyClick(cell, Qt::Key_Return);
    QTest::qWait(50);
}

// F4 on a cell: its pick runs.
void pickInCell(TKvLineGrid* grid, int row, const QString& field) {
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, grid->columnOf(field)));
    QTest::keyClick(grid, Qt::Key_F4);
    QTest::qWait(50);
}

// A name typed into a header's search edit, then Enter: the picker opens with it and its first
// row is taken.
void typeAndPick(QLineEdit* edit, const QString& text, const QString& picker) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    pickFrom(picker, QString());
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::qWait(50);
}

TfrmData* openList(TfrmMenuUtama& main, int menuId, const char* ribbonPage) {
    for (TKvRibbonPage* page : main.rbnMain->pages())
        if (page->objectName() == QLatin1String(ribbonPage))
            main.rbnMain->setCurrentPage(page);
    main.menuAction(menuId)->trigger();
    QMdiSubWindow* sub = main.mdiMain->activeSubWindow();
    auto* list = sub ? qobject_cast<TfrmData*>(sub->widget()) : nullptr;
    if (!list)
        problem(QStringLiteral("menu %1 tidak membuka daftarnya").arg(menuId));
    else
        waitUntil([list] { return list->qryDaftar->active(); });
    return list;
}

void closeList(TfrmData* list) {
    if (list)
        list->close();
    QTest::qWait(50);
}

// --- the flows of the guide ---------------------------------------------------------------------

// The settings dialog as a new installation shows it: no settings yet, so the bundled server's.
void firstStartSettings(const QString& backupFolder) {
    QTemporaryDir fresh;
    SaveBackupFolderSetting(QDir(fresh.path()).filePath(QStringLiteral("setting.ini")), backupFolder);
    TKvDB none;
    none.setSettingsFolder(fresh.path());
    TfrmSettingDB dialog;
    dialog.LoadSettings();
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        problem(QStringLiteral("Setting Database tidak tampil"));
    shot(&dialog, QStringLiteral("setting-database"));
}

// A backup from the settings dialog; the picture leaves out the connection (the throwaway
// server's port is not the shop's).
void backupFromSettings(TfrmMenuUtama& main) {
    whenModal(QStringLiteral("frmSettingDB"), [](QWidget* w) {
        auto* d = static_cast<TfrmSettingDB*>(w);
        d->btnTestKoneksi->click();
        waitUntil([d] { return d->btnBackupData->isEnabled(); });
        d->btnBackupData->click();
        waitUntil([d] { return d->btnBackupData->isEnabled(); }, 120000);
        shot(d, QStringLiteral("backup"), d->findChild<QWidget*>(QStringLiteral("grpBackup")));
        d->btnBatal->click();
    });
    main._SettingDB->trigger();
}

void goods(TfrmMenuUtama& main) {
    TfrmData* list = openList(main, 15, "pgStokBarang");
    if (!list)
        return;
    shot(&main, QStringLiteral("daftar-barang"));
    whenModal(QStringLiteral("frmTambahBarang"), [](QWidget* w) {
        auto* f = static_cast<TfrmTambahBarang*>(w);
        f->edtKode->setFocus();
        QTest::keyClicks(f->edtKode, QStringLiteral("KA380"));
        f->cbbGrup->setCurrentIndex(f->cbbGrup->findText(QStringLiteral("Barang")));
        QTest::keyClicks(f->edtBarcode, QStringLiteral("8991245101381"));
        pickFrom(QStringLiteral("TfrmDataKategoriBarang"), QStringLiteral("Kopi"));
        f->btnKategori->click();
        QTest::keyClicks(f->edtNama, QStringLiteral("Kapal Api Bubuk Spesial 380 g"));
        pickFrom(QStringLiteral("TfrmDataSatuan"), QStringLiteral("pcs"));
        f->btnSatuan->click();
        pickFrom(QStringLiteral("TfrmDataMerk"), QStringLiteral("Kapal Api"));
        f->btnMerk->click();
        pickFrom(QStringLiteral("TfrmDataTipe"), QStringLiteral("Reguler"));
        f->btnTipe->click();
        f->chkMultiSatuan->setChecked(true);
        shot(f, QStringLiteral("barang-umum"));

        // The further unit first: a price may then be given per box.
        f->pgcBarang->setCurrentWidget(f->tsSatuan);
        pickFrom(QStringLiteral("TfrmDataSatuan"), QStringLiteral("dus"));
        pickInCell(f->dbgSatuan, 0, QStringLiteral("satuan_konv"));
        typeInCell(f->dbgSatuan, 0, QStringLiteral("jumlahasli"), QStringLiteral("12"));
        shot(f, QStringLiteral("barang-satuan"));

        f->pgcBarang->setCurrentWidget(f->tsHarga);
        f->edtHargaPokok->setFocus();
        f->edtHargaPokok->selectAll();
        QTest::keyClicks(f->edtHargaPokok, QStringLiteral("29800"));
        // A price counts only with its unit: each row gets both.
        const struct {
            const char* price;
            const char* unit;
        } tiers[] = {{"32500", "pcs"}, {"31800", "pcs"}, {"372000", "dus"}};
        for (int row = 0; row < 3; ++row) {
            typeInCell(f->dbgHarga, row, QStringLiteral("hargajual"), QLatin1String(tiers[row].price));
            pickFrom(QStringLiteral("TfrmDataSatuan"), QLatin1String(tiers[row].unit));
            pickInCell(f->dbgHarga, row, QStringLiteral("satuan"));
        }
        shot(f, QStringLiteral("barang-harga"));
        f->btnSimpan->click();
    });
    list->_Insert->trigger();
    closeList(list);
}

void purchase(TfrmMenuUtama& main) {
    TfrmData* list = openList(main, 21, "pgTransaksi");
    if (!list)
        return;
    whenModal(QStringLiteral("frmBeliBarang"), [](QWidget* w) {
        auto* f = static_cast<TfrmBeliBarang*>(w);
        f->edtNoNota->setFocus();
        QTest::keyClicks(f->edtNoNota, QStringLiteral("CKN/24/0871"));
        typeAndPick(f->edtPenyimpanan, QStringLiteral("Utama"), QStringLiteral("TfrmDataGudang"));
        typeAndPick(f->edtSupplier, QStringLiteral("Cahaya Kopi"), QStringLiteral("TfrmDataSupplier"));
        typeAndPick(f->edtTermin, QStringLiteral("14 Hari"), QStringLiteral("TfrmDataTermin"));
        typeInCell(f->dbgTemp, 0, QStringLiteral("kode"), QStringLiteral("KA380"));
        typeInCell(f->dbgTemp, 0, QStringLiteral("qty"), QStringLiteral("24"));
        typeInCell(f->dbgTemp, 1, QStringLiteral("kode"), QStringLiteral("8991245100742"));
        typeInCell(f->dbgTemp, 1, QStringLiteral("qty"), QStringLiteral("48"));
        typeInCell(f->dbgTemp, 2, QStringLiteral("kode"), QStringLiteral("8991245100377"));
        typeInCell(f->dbgTemp, 2, QStringLiteral("qty"), QStringLiteral("10"));
        typeInCell(f->dbgTemp, 2, QStringLiteral("diskpersen"), QStringLiteral("5"));
        shot(f, QStringLiteral("pembelian"));
        f->btnSimpan->click();
        QTest::qWait(100);
        f->btnBatal->click();
    });
    list->_Insert->trigger();
    QTest::qWait(200);
    shot(&main, QStringLiteral("data-pembelian"));
    closeList(list);
}

void till(TfrmMenuUtama& main) {
    whenModal(QStringLiteral("frmPenjualanPOS"), [](QWidget* w) {
        auto* pos = static_cast<TfrmPenjualanPOS*>(w);
        const auto scan = [pos](const QString& code) {
            pos->edtKode->setFocus();
            QTest::keyClicks(pos->edtKode, code);
            QTest::keyClick(pos->edtKode, Qt::Key_Return);
            QTest::qWait(50);
        };
        // A customer waiting with a few goods is parked first.
        scan(QStringLiteral("8991329100378"));
        scan(QStringLiteral("8991098100371"));
        whenModal(QStringLiteral("TfrmPenjualanPOSPending"), [](QWidget* p) {
            auto* pending = static_cast<TfrmPenjualanPOSPending*>(p);
            pending->rbBaru->setFocus();
            QTest::keyClick(pending->rbBaru, Qt::Key_Return);
        });
        QTest::keyClick(pos, Qt::Key_F8);

        scan(QStringLiteral("8991028100372"));
        scan(QStringLiteral("8991168100379"));
        scan(QStringLiteral("8991294100748"));
        // The shop's own code fills the entry line instead: the quantity is typed before Tambah.
        scan(QStringLiteral("KA380"));
        pos->edtQty->selectAll();
        QTest::keyClicks(pos->edtQty, QStringLiteral("2"));
        shot(pos, QStringLiteral("kasir"));
        pos->btnTambah->click();

        whenModal(QStringLiteral("TfrmPembayaranKasir"), [](QWidget* p) {
            auto* pay = static_cast<TfrmPembayaranKasir*>(p);
            pay->edtBayar->setFocus();
            pay->edtBayar->selectAll();
            QTest::keyClicks(pay->edtBayar, QStringLiteral("100000"));
            QTest::keyClick(pay->edtBayar, Qt::Key_Return);
            shot(pay, QStringLiteral("kasir-bayar"));
            pay->btnBatal->click();
        });
        QTest::keyClick(pos, Qt::Key_F11);

        whenModal(QStringLiteral("TfrmPenjualanPOSPending"), [](QWidget* p) {
            auto* pending = static_cast<TfrmPenjualanPOSPending*>(p);
            pending->rbLihat->setFocus();
            QTest::keyClick(pending->rbLihat, Qt::Key_Return);
            shot(pending, QStringLiteral("kasir-pending"));
            pending->btnBatal->click();
        });
        QTest::keyClick(pos, Qt::Key_F8);
        // Leaving asks about the goods on screen; the answer is Ya.
        pos->edtKode->setFocus();
        QTest::keyClick(pos->edtKode, Qt::Key_Escape);
    });
    main.menuAction(20)->trigger();
}

void creditSale(TfrmMenuUtama& main) {
    TfrmData* list = openList(main, 22, "pgTransaksi");
    if (!list)
        return;
    whenModal(QStringLiteral("frmJualBarang"), [](QWidget* w) {
        auto* f = static_cast<TfrmJualBarang*>(w);
        // The shop numbers its invoices itself: no invoice number of its own.
        f->chkKosong->setChecked(false);
        typeAndPick(f->edtPenyimpanan, QStringLiteral("Utama"), QStringLiteral("TfrmDataGudang"));
        typeAndPick(f->edtPelanggan, QStringLiteral("Bu Tini"), QStringLiteral("TfrmDataPelanggan"));
        typeAndPick(f->edtTermin, QStringLiteral("14 Hari"), QStringLiteral("TfrmDataTermin"));
        typeInCell(f->dbgTemp, 0, QStringLiteral("kode"), QStringLiteral("8991028100372"));
        typeInCell(f->dbgTemp, 0, QStringLiteral("qty"), QStringLiteral("10"));
        typeInCell(f->dbgTemp, 1, QStringLiteral("kode"), QStringLiteral("8991168100379"));
        typeInCell(f->dbgTemp, 1, QStringLiteral("qty"), QStringLiteral("40"));
        typeInCell(f->dbgTemp, 2, QStringLiteral("kode"), QStringLiteral("8991056100375"));
        typeInCell(f->dbgTemp, 2, QStringLiteral("qty"), QStringLiteral("12"));
        shot(f, QStringLiteral("penjualan-kredit"));
        f->btnSimpan->click();
        QTest::qWait(100);
        f->btnBatal->click();
    });
    list->_Insert->trigger();
    QTest::qWait(200);
    shot(&main, QStringLiteral("data-penjualan"));
    closeList(list);
}

void customerReceipt(TfrmMenuUtama& main) {
    TfrmData* list = openList(main, 28, "pgTransaksi");
    if (!list)
        return;
    whenModal(QStringLiteral("frmPenerimaanPiutangDetail"), [](QWidget* w) {
        auto* f = static_cast<TfrmPembayaranDetail*>(w);
        typeAndPick(f->edtNama, QStringLiteral("Bu Tini"), QStringLiteral("TfrmDataPelanggan"));
        pickFrom(QStringLiteral("frmPilihTagihan"), QString(), QStringLiteral("pilih-tagihan"));
        pickInCell(f->dbgPenyelesaian, 0, f->side().sourceKey);
        typeInCell(f->dbgPenyelesaian, 0, QStringLiteral("saldo"), QStringLiteral("150000"));
        typeInCell(f->dbgTerbayar, 0, QStringLiteral("saldo"), QStringLiteral("150000"));
        shot(f, QStringLiteral("penerimaan-piutang"));
        f->btnSimpan->click();
        QTest::qWait(100);
        f->btnBatal->click();
    });
    list->_Insert->trigger();
    QTest::qWait(200);
    shot(&main, QStringLiteral("data-penerimaan"));
    closeList(list);
}

void stockCount(TfrmMenuUtama& main) {
    TfrmData* list = openList(main, 16, "pgStokBarang");
    if (!list)
        return;
    shot(&main, QStringLiteral("data-penyesuaian"));
    whenModal(QStringLiteral("frmPenyesuaianStok"), [](QWidget* w) {
        auto* f = static_cast<TfrmPenyesuaianStok*>(w);
        f->cbTipe->setCurrentIndex(f->cbTipe->findText(QStringLiteral("Stok Opname")));
        f->edtMemo->setFocus();
        QTest::keyClicks(f->edtMemo, QStringLiteral("Hitung rak kopi"));
        typeInCell(f->dbgTemp, 0, QStringLiteral("kode"), QStringLiteral("KA380"));
        typeInCell(f->dbgTemp, 0, QStringLiteral("qty"), QStringLiteral("22"));
        typeInCell(f->dbgTemp, 1, QStringLiteral("kode"), QStringLiteral("8991245100742"));
        typeInCell(f->dbgTemp, 1, QStringLiteral("qty"), QStringLiteral("70"));
        shot(f, QStringLiteral("penyesuaian-stok"));
        f->btnSimpan->click();
        QTest::qWait(100);
        f->btnBatal->click();
    });
    list->_Insert->trigger();
    closeList(list);
}

void guideWindow(TfrmMenuUtama& main, const QString& guide) {
    ShowPanduan(&main, guide);
    auto* window = main.findChild<TfrmPanduan*>(QStringLiteral("frmPanduan"));
    if (!window) {
        problem(QStringLiteral("panduan tidak terbuka"));
        return;
    }
    if (!QTest::qWaitForWindowExposed(window))
        problem(QStringLiteral("panduan tidak tampil"));
    shot(window, QStringLiteral("panduan-pengguna"));
    window->close();
}

} // namespace

int main(int argc, char** argv) {
    TKvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumbara POS"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Mengambil gambar layar panduan pengguna dari database contoh."));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Nama server."),
                                  QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port server."),
                                  QStringLiteral("port"), QStringLiteral("9393"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Username."), QStringLiteral("user"),
                                  QStringLiteral("root"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password."),
                                      QStringLiteral("password"), QStringLiteral("tulip27"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Database contoh."),
                                      QStringLiteral("nama"), QStringLiteral("data_lumbarapos"));
    const QCommandLineOption guide(QStringLiteral("guide"), QStringLiteral("Folder panduan (docs/panduan)."),
                                   QStringLiteral("folder"));
    const QCommandLineOption backup(QStringLiteral("backup-folder"),
                                    QStringLiteral("Folder backup yang ditampilkan dan diisi."),
                                    QStringLiteral("folder"));
    parser.addOptions({host, port, user, password, database, guide, backup});
    parser.process(app);
    if (!parser.isSet(guide) || !parser.isSet(backup)) {
        std::fprintf(stderr, "--guide dan --backup-folder harus diisi\n");
        return 2;
    }
    const QString guideDir = QDir(parser.value(guide)).absolutePath();
    s_out = QDir(guideDir).filePath(QStringLiteral("img"));
    QDir().mkpath(s_out);

    InstallQtIndonesian();
    ApplyNumberLocale(false);
    // Messages are logged, never waited on; questions are answered as the flows need.
    SetMessageHandler([](TMsgKind kind, const QString& msg) {
        QString text = msg;
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
        if (kind == TMsgKind::Warning || kind == TMsgKind::Error)
            problem(QStringLiteral("pesan: ") + text);
        else
            say(QStringLiteral("pesan: ") + text);
        return true;
    });
    SetQuestionHandler([](const QString& msg) {
        say(QStringLiteral("pertanyaan (Tidak): ") + msg);
        return TAnswer::No;
    });

    // The program's own settings file, in a folder of the run; the parked sales' file too.
    QTemporaryDir work;
    if (!work.isValid() || !QDir::setCurrent(work.path())) {
        std::fprintf(stderr, "folder kerja sementara tidak bisa dibuat\n");
        return 1;
    }
    {
        TKvDB writer;
        writer.HostName = parser.value(host);
        writer.Port = parser.value(port).toInt();
        writer.User = parser.value(user);
        writer.Password = parser.value(password);
        writer.Database = parser.value(database);
        writer.SaveSettings(QDir(work.path()).filePath(QStringLiteral("setting.ini")));
    }
    SaveBackupFolderSetting(QDir(work.path()).filePath(QStringLiteral("setting.ini")),
                            QDir(parser.value(backup)).absolutePath());

    watchUnexpectedWindows();
    firstStartSettings(QDir(parser.value(backup)).absolutePath());

    int result = 0;
    {
        auto window = std::make_unique<TfrmMenuUtama>();
        TKvDB db;
        db.setSettingsFolder(work.path());
        // Both would open a message at the administrator's login: not part of these pictures.
        window->setReminderAtLogin({});
        window->setBackupReminderAtLogin({});

        whenModal(QStringLiteral("frmLogin"), [](QWidget* w) {
            auto* login = static_cast<TfrmLogin*>(w);
            QTest::keyClicks(login->edtUsername, QStringLiteral("admin"));
            shot(login, QStringLiteral("login"));
            login->btnOK->click();
        });
        window->show();
        if (!waitUntil([&] { return window->startUpFinished(); }, 60000) || CurrentUser().iduser == 0) {
            problem(QStringLiteral("program tidak terhubung atau login gagal"));
        } else {
            QTest::qWait(300);
            shot(window.get(), QStringLiteral("menu-utama"));
            goods(*window);
            purchase(*window);
            till(*window);
            creditSale(*window);
            customerReceipt(*window);
            stockCount(*window);
            backupFromSettings(*window);
            guideWindow(*window, guideDir);
        }
        window->SetLoggedIn(false);
        window.reset();
    }
    say(QStringLiteral("%1 gambar, %2 masalah").arg(s_shots).arg(s_problems.size()));
    if (!s_problems.isEmpty())
        result = 1;
    return result;
}
