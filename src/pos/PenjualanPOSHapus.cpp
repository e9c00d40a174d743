/*
 * Runs the modal dialog that removes lines from the open sale, either one chosen line or all of
 * them. It takes a snapshot of the sale's lines into a read-only table, with each line number kept
 * in column 0. The grid stays disabled until "Per Item" is confirmed with Enter. Enter on a row or
 * on "Semua Item" asks for confirmation, changes the sale and closes the dialog. The caller's
 * refresh runs only after the dialog is gone.
 */
#include "PenjualanPOSHapus.h"

#include "KvComponents.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "PosSale.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

const QString AmountFormat = QStringLiteral(",0.00");

// Makes a table cell; numbers are right-aligned.
QTableWidgetItem* cell(const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// Simpan is hidden because every change is made at once through the sale. The dialog opens with
// "Semua Item" checked and focused and the grid disabled.
TfrmPenjualanPOSHapus::TfrmPenjualanPOSHapus(TPosSale* sale, QWidget* parent)
    : TfrmTransaksi(parent), m_sale(sale) {
    SetTitle(QStringLiteral("Penjualan POS - Hapus Item"));
    SetMenuId(MenuId);
    btnSimpan->hide();
    SetBatalStep(TBatalStep::Close);
    resize(600, 420);

    auto* layout = new QGridLayout(pnlTrans);
    layout->setContentsMargins(12, 10, 12, 10);
    rbPerItem = new QRadioButton(QStringLiteral("Per Item"), pnlTrans);
    rbPerItem->setObjectName(QStringLiteral("rbPerItem"));
    rbSemua = new QRadioButton(QStringLiteral("Semua Item"), pnlTrans);
    rbSemua->setObjectName(QStringLiteral("rbSemua"));
    auto* options = new QButtonGroup(this);
    options->addButton(rbPerItem);
    options->addButton(rbSemua);
    layout->addWidget(rbPerItem, 0, 0);
    layout->addWidget(rbSemua, 0, 1);

    dbgTemp = new QTableWidget(0, 4, pnlTrans);
    dbgTemp->setObjectName(QStringLiteral("dbgTemp"));
    dbgTemp->setHorizontalHeaderLabels({QStringLiteral("[F3] Nama Barang"), QStringLiteral("Qty"),
                                        QStringLiteral("Satuan"), QStringLiteral("Harga")});
    dbgTemp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgTemp->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgTemp->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgTemp->setTabKeyNavigation(false);
    dbgTemp->verticalHeader()->hide();
    dbgTemp->verticalHeader()->setDefaultSectionSize(dbgTemp->fontMetrics().height() + 8);
    dbgTemp->setWordWrap(false);
    dbgTemp->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(dbgTemp, 1, 0, 1, 3);
    layout->setColumnStretch(2, 1);

    // The rows are filled once, here; the nourut in UserRole identifies the line later, whatever
    // the sale's order.
    const QList<TPosLine>& lines = m_sale->Lines();
    dbgTemp->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        auto* name = cell(lines[r].namabarang);
        name->setData(Qt::UserRole, lines[r].nourut);
        dbgTemp->setItem(r, 0, name);
        dbgTemp->setItem(r, 1, cell(FormatFloat(AmountFormat, lines[r].qty), true));
        dbgTemp->setItem(r, 2, cell(lines[r].satuan));
        dbgTemp->setItem(r, 3, cell(FormatFloat(AmountFormat, lines[r].hargajual), true));
    }
    if (!lines.isEmpty())
        dbgTemp->setCurrentCell(0, 0);

    setGridEnabled(false);
    rbSemua->setChecked(true);
    rbSemua->setFocus();
}

TfrmPenjualanPOSHapus::~TfrmPenjualanPOSHapus() = default;

// Enables or disables the grid and sets its background colour to match.
void TfrmPenjualanPOSHapus::setGridEnabled(bool on) {
    dbgTemp->setEnabled(on);
    // Grey while it cannot be used, white once a line may be chosen.
    QPalette p = dbgTemp->palette();
    p.setColor(QPalette::Base, on ? Qt::white : QColor(0xD4, 0xD0, 0xC8));
    dbgTemp->setPalette(p);
}

void TfrmPenjualanPOSHapus::PerItem() {
    rbPerItem->setChecked(true);
    setGridEnabled(true);
    dbgTemp->setFocus();
}

// With no current row nothing happens. A cancelled confirmation disables the grid again and
// returns focus to the radio options.
void TfrmPenjualanPOSHapus::HapusItem() {
    const int row = dbgTemp->currentRow();
    if (row < 0)
        return;
    if (!Confirm(QStringLiteral("Yakin hapus item?"))) {
        setGridEnabled(false);
        rbPerItem->setFocus();
        return;
    }
    // Removes the line by its stored nourut, then closes the dialog; the caller refreshes
    // afterwards.
    m_sale->RemoveLine(dbgTemp->item(row, 0)->data(Qt::UserRole).toInt());
    reject();
}

// A cancelled confirmation leaves the sale untouched and the dialog open.
void TfrmPenjualanPOSHapus::SemuaItem() {
    rbSemua->setChecked(true);
    if (!Confirm(QStringLiteral("Yakin hapus semua item?")))
        return;
    m_sale->Clear();
    reject();
}

// Enter on each option runs its command, and Enter on the grid removes the current row. Other keys
// fall through to the base form.
bool TfrmPenjualanPOSHapus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        (watched == rbPerItem || watched == rbSemua || watched == dbgTemp)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && watched == rbPerItem) {
            RunCommand([this] { PerItem(); });
            return true;
        }
        if (enter && watched == rbSemua) {
            RunCommand([this] { SemuaItem(); });
            return true;
        }
        if (enter && watched == dbgTemp) {
            RunCommand([this] { HapusItem(); });
            return true;
        }
        // Esc in the grid gives up choosing a line, not the screen.
        if (key->key() == Qt::Key_Escape && watched == dbgTemp) {
            setGridEnabled(false);
            rbPerItem->setFocus();
            return true;
        }
    }
    return TfrmTransaksi::eventFilter(watched, event);
}

// An empty sale opens nothing and calls no refresh. Removal needs the haHapus right.
void ShowPenjualanPOSHapus(TPosSale& sale, const std::function<void()>& refresh) {
    if (sale.isEmpty())
        return;
    if (!HasRight(TfrmPenjualanPOSHapus::MenuId, haHapus))
        ShowError(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    {
        TfrmPenjualanPOSHapus screen(&sale, MainForm());
        CentreOnMainForm(&screen);
        screen.exec();
    }
    if (refresh)
        refresh();
}
