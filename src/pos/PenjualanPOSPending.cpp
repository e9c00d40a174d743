/*
 * Builds the parking screen over the till's sale and its TPendingStore, and turns Enter on an
 * option or on the list into one store action run through RunCommand. The constructor lays out
 * three options, the list of parked sales and a detail grid. reload then fills the list from
 * Sales, and showLines fills the detail from Lines of the sale under the cursor; the
 * currentCellChanged connection keeps the two in step. EntryPendingBaru, AmbilPending and
 * HapusSemuaPending change the store and the till's sale and then close the dialog with reject.
 * ShowPenjualanPOSPending owns the store and the screen for one modal run, and CheckPendingStore
 * opens the store once only to show its notice.
 */
#include "PenjualanPOSPending.h"

#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "PendingStore.h"
#include "PosSale.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The one number format of the detail grid: Qty, Harga and Diskon are all shown with it.
const QString AmountFormat = QStringLiteral(",0.00");

// Gives a grid that cannot be edited, selects one whole row at a time and shows no row numbers.
// Each row is the font height plus 8 pixels, and Tab leaves the grid instead of moving between
// cells. captions sets both the column count and the headings.
QTableWidget* readOnlyGrid(QWidget* parent, const char* name, const QStringList& captions) {
    auto* grid = new QTableWidget(0, int(captions.size()), parent);
    grid->setObjectName(QLatin1String(name));
    grid->setHorizontalHeaderLabels(captions);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
    grid->setWordWrap(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setTabKeyNavigation(false);
    return grid;
}

// Numbers are right-aligned; every other cell keeps the default alignment.
QTableWidgetItem* cell(const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Return or keypad Enter counts only with no modifier other than the keypad flag itself, so
// Shift+Enter or Ctrl+Enter are not taken as Enter.
bool isEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & ~Qt::KeypadModifier);
}

} // namespace

TfrmPenjualanPOSPending::TfrmPenjualanPOSPending(TPosSale* sale, TPendingStore* store, QWidget* parent)
    : TfrmTransaksi(parent), m_sale(sale), m_store(store) {
    SetTitle(QStringLiteral("Penjualan POS - Pending"));
    SetMenuId(MenuId);
    btnSimpan->hide();
    // Nothing is typed here that Batal could drop: every option acts at once.
    SetBatalStep(TBatalStep::Close);
    resize(640, 480);

    auto* layout = new QGridLayout(pnlTrans);
    layout->setContentsMargins(12, 10, 12, 10);
    rbLihat = new QRadioButton(QStringLiteral("LIHAT PENDING"), pnlTrans);
    rbLihat->setObjectName(QStringLiteral("rbLihat"));
    rbBaru = new QRadioButton(QStringLiteral("ENTRY PENDING BARU"), pnlTrans);
    rbBaru->setObjectName(QStringLiteral("rbBaru"));
    rbHapus = new QRadioButton(QStringLiteral("HAPUS SEMUA PENDING"), pnlTrans);
    rbHapus->setObjectName(QStringLiteral("rbHapus"));
    // One exclusive group, so checking any option unchecks the other two.
    auto* options = new QButtonGroup(this);
    for (QRadioButton* rb : {rbLihat, rbBaru, rbHapus})
        options->addButton(rb);
    layout->addWidget(rbLihat, 0, 0);
    layout->addWidget(rbBaru, 0, 1);
    layout->addWidget(rbHapus, 0, 2);

    lblLihat = new QLabel(QStringLiteral("Lihat Pending Ke :"), pnlTrans);
    lblLihat->setObjectName(QStringLiteral("lblLihat"));
    lblAmbil = new QLabel(QStringLiteral("(ENTER Ambil Pending)"), pnlTrans);
    lblAmbil->setObjectName(QStringLiteral("lblAmbil"));
    layout->addWidget(lblLihat, 1, 0);
    layout->addWidget(lblAmbil, 1, 1, 1, 2);

    dbgPending =
        readOnlyGrid(pnlTrans, "dbgPending", {QStringLiteral("No.Pending"), QStringLiteral("Tanggal")});
    dbgPending->setColumnWidth(0, 90);
    layout->addWidget(dbgPending, 2, 0, 1, 3);
    dbgDetail =
        readOnlyGrid(pnlTrans, "dbgDetail",
                     {QStringLiteral("Kode Barang"), QStringLiteral("Nama Barang"), QStringLiteral("Qty"),
                      QStringLiteral("Satuan"), QStringLiteral("Harga"), QStringLiteral("Diskon")});
    // The detail only shows lines; focus stays on the list, where Enter takes a parked sale back.
    dbgDetail->setFocusPolicy(Qt::NoFocus);
    // Nama Barang takes the spare width instead of the last column.
    dbgDetail->horizontalHeader()->setStretchLastSection(false);
    dbgDetail->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (const auto& [column, width] : {std::pair{0, 90}, {2, 70}, {3, 70}, {4, 100}, {5, 90}})
        dbgDetail->setColumnWidth(column, width);
    layout->addWidget(dbgDetail, 3, 0, 1, 3);
    // Of the spare height, the list gets one part and the detail two.
    layout->setRowStretch(2, 1);
    layout->setRowStretch(3, 2);

    // Moving the cursor on the list refreshes the detail, run through RunCommand like every other
    // action on this screen.
    connect(dbgPending, &QTableWidget::currentCellChanged, this,
            [this] { RunCommand([this] { showLines(); }); });

    // Parking is the option ready on opening; reload fills both grids before focus goes to it.
    rbBaru->setChecked(true);
    reload();
    rbBaru->setFocus();
}

TfrmPenjualanPOSPending::~TfrmPenjualanPOSPending() = default;

QDateTime TfrmPenjualanPOSPending::now() const {
    // The server's clock as last read, running on: parking must work while the server is away.
    const QDateTime t = m_sale->db() ? m_sale->db()->ServerTime() : QDateTime();
    // Falls back to the local clock when there is no database or the server time is invalid.
    return t.isValid() ? t : QDateTime::currentDateTime();
}

// Rebuilds the list with its signals blocked, so filling rows does not call showLines once per
// row; it is called once at the end instead. Each number cell keeps pendingKe in UserRole, which
// showLines and AmbilPending read back.
void TfrmPenjualanPOSPending::reload() {
    const QList<TPendingSale> sales = m_store->Sales();
    QSignalBlocker quiet(dbgPending);
    dbgPending->setRowCount(int(sales.size()));
    for (int r = 0; r < sales.size(); ++r) {
        auto* number = cell(QString::number(sales[r].pendingKe), true);
        number->setData(Qt::UserRole, sales[r].pendingKe);
        dbgPending->setItem(r, 0, number);
        dbgPending->setItem(r, 1, cell(FormatDate(QStringLiteral("dd/mm/yyyy hh:nn:ss"), sales[r].tanggal)));
    }
    // The cursor goes to the first row, the lowest PendingKe, because Sales orders by it; with no
    // rows, currentRow is -1 and showLines empties the detail.
    if (!sales.isEmpty())
        dbgPending->setCurrentCell(0, 0);
    showLines();
}

void TfrmPenjualanPOSPending::showLines() {
    // No row under the cursor leaves the detail with no rows.
    const int row = dbgPending->currentRow();
    const QList<TPosLine> lines =
        row >= 0 ? m_store->Lines(dbgPending->item(row, 0)->data(Qt::UserRole).toInt()) : QList<TPosLine>();
    dbgDetail->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const TPosLine& l = lines[r];
        dbgDetail->setItem(r, 0, cell(l.kodebarang));
        dbgDetail->setItem(r, 1, cell(l.namabarang));
        dbgDetail->setItem(r, 2, cell(FormatFloat(AmountFormat, l.qty), true));
        dbgDetail->setItem(r, 3, cell(l.satuan));
        // Of a line's discounts, only the total is shown.
        dbgDetail->setItem(r, 4, cell(FormatFloat(AmountFormat, l.hargajual), true));
        dbgDetail->setItem(r, 5, cell(FormatFloat(AmountFormat, l.disc.disktotal), true));
    }
}

void TfrmPenjualanPOSPending::EntryPendingBaru() {
    // An empty sale is not parked: a warning is shown and Lihat is checked and focused, so the
    // next Enter lists the parked sales instead.
    if (m_sale->isEmpty()) {
        ShowWarning(TPendingStore::EmptySaleMessage());
        rbLihat->setChecked(true);
        rbLihat->setFocus();
        return;
    }
    m_store->Park(m_sale->Lines(), now());
    // Parked and stored: only now may the till forget the sale.
    m_sale->Clear();
    // reject closes the modal dialog; ShowPenjualanPOSPending then runs refresh so the till shows
    // the emptied sale.
    reject();
}

void TfrmPenjualanPOSPending::LihatPending() {
    // Rereads the store, so the list matches it as of now, then puts focus on the list, where
    // Enter takes a sale back.
    reload();
    dbgPending->setFocus();
}

void TfrmPenjualanPOSPending::AmbilPending() {
    const int row = dbgPending->currentRow();
    // No row under the cursor means no parked sale is listed.
    if (row < 0) {
        ShowWarning(TPendingStore::EmptyPendingMessage());
        return;
    }
    // The number is read from UserRole, not parsed from the cell text.
    const int pendingKe = dbgPending->item(row, 0)->data(Qt::UserRole).toInt();
    try {
        // The sale on the till, if any, is parked in the same step rather than dropped.
        const QList<TPosLine> lines = m_store->Restore(pendingKe, m_sale->Lines(), now());
        // The till's own sale, if it had lines, was parked inside Restore, so clearing it here
        // loses nothing before the taken lines are put in.
        m_sale->Clear();
        m_sale->PutLines(lines);
    } catch (const EKvError& e) {
        if (e.message() != TPendingStore::EmptyPendingMessage())
            throw;
        reload();
        ShowWarning(e.message());
        return;
    }
    reject();
}

void TfrmPenjualanPOSPending::HapusSemuaPending() {
    // With nothing parked the screen just closes, without asking.
    if (m_store->Sales().isEmpty()) {
        reject();
        return;
    }
    // Answering no keeps the screen open, with focus back on Hapus.
    if (!Confirm(HapusSemuaQuestion())) {
        rbHapus->setFocus();
        return;
    }
    m_store->RemoveAll();
    reject();
}

bool TfrmPenjualanPOSPending::eventFilter(QObject* watched, QEvent* event) {
    // Enter on an option also checks it before running it; Enter on the list takes back the parked
    // sale under the cursor. Every other event, including Enter anywhere else, goes on to
    // TfrmTransaksi.
    if (isEnter(event)) {
        if (watched == rbLihat) {
            rbLihat->setChecked(true);
            RunCommand([this] { LihatPending(); });
            return true;
        }
        if (watched == rbBaru) {
            rbBaru->setChecked(true);
            RunCommand([this] { EntryPendingBaru(); });
            return true;
        }
        if (watched == rbHapus) {
            rbHapus->setChecked(true);
            RunCommand([this] { HapusSemuaPending(); });
            return true;
        }
        if (watched == dbgPending) {
            RunCommand([this] { AmbilPending(); });
            return true;
        }
    }
    return TfrmTransaksi::eventFilter(watched, event);
}

void ShowPenjualanPOSPending(TPosSale& sale, const std::function<void()>& refresh, const QString& storeFile) {
    if (!HasRight(TfrmPenjualanPOSPending::MenuId, haHapus))
        ShowError(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    // Both are owned here; the store is made first and the screen holds a pointer to it, so the
    // screen is reset before the store goes.
    std::unique_ptr<TPendingStore> store;
    std::unique_ptr<TfrmPenjualanPOSPending> screen;
    try {
        // An empty storeFile means temppending.mdb in the current folder.
        store = std::make_unique<TPendingStore>(storeFile.isEmpty() ? TPendingStore::DefaultFileName()
                                                                    : storeFile);
        // A store that was found damaged and set aside still opens; its notice is shown before the
        // screen.
        if (!store->notice().isEmpty())
            ShowWarning(store->notice());
        screen = std::make_unique<TfrmPenjualanPOSPending>(&sale, store.get(), MainForm());
    } catch (const std::exception& e) {
        ReportException(nullptr, e);
        return;
    }
    CentreOnMainForm(screen.get());
    screen->exec();
    // The screen is gone before refresh runs.
    screen.reset();
    if (refresh)
        refresh();
}

void CheckPendingStore(const QString& storeFile) {
    // The store is opened and closed again at once; only its notice or its failure matters here.
    try {
        const TPendingStore store(storeFile.isEmpty() ? TPendingStore::DefaultFileName() : storeFile);
        if (!store.notice().isEmpty())
            ShowWarning(store.notice());
    } catch (const std::exception& e) {
        ReportException(nullptr, e);
    }
}
