/*
 * Runs the cashier's till screen on top of a TPosSale object, which holds the lines, the customer,
 * the terms and the total, and does the scanning, pricing and saving. The form only collects input
 * and pushes it into that object. The entry row at the top holds one goods item: it is filled by
 * Scan or by showGoods, and Tambah turns it into a sale line together with m_pending. The grid and
 * the total redraw from the sale whenever it emits linesChanged. Keys and buttons start commands
 * through RunCommand, and a command ends early by throwing EAbort.
 */
#include "PenjualanPOS.h"

#include "CariBarang.h"
#include "CashDrawer.h"
#include "DataJual.h"
#include "DataPelanggan.h"
#include "DataTermin.h"
#include "DiskonPOS.h"
#include "GoodsSearch.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvIds.h"
#include "KvLineGrid.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "KvPosSettings.h"
#include "KvReports.h"
#include "KvServerText.h"
#include "KvTransactionCommand.h"
#include "LapKasir.h"
#include "PembayaranKasir.h"
#include "PenjualanPOSHapus.h"
#include "PenjualanPOSPending.h"
#include "TypeUnit.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Thousands separator and two decimals; the entry fields, the grid's discount column and the total
// all share this format.
const QString AmountFormat = QStringLiteral(",0.00");

// Builds the shared amount editor: it shows with AmountFormat and edits with up to four decimals.
// The floor is a default-constructed Decimal, so callers that must show values below it clear the
// minimum with std::nullopt. A read-only edit also loses focus, so Tab and Enter pass over it.
TKvNumberEdit* numberEdit(QWidget* parent, const char* name, bool readOnly) {
    auto* edit = new TKvNumberEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(AmountFormat);
    edit->setEditFormat(QStringLiteral("0.####"));
    edit->setMinimum(Decimal());
    if (readOnly) {
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
    }
    return edit;
}

// Puts a caption above the field with no margins, so each entry column lines up in the grid.
QWidget* labelled(QWidget* parent, const QString& caption, QWidget* field) {
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(new QLabel(caption, box));
    v->addWidget(field);
    return box;
}

// Builds a bottom-bar button showing the key on the first line and the word on the second. NoFocus
// keeps keyboard focus in the entry row while the button is clicked.
QPushButton* keyButton(QWidget* parent, const char* name, const QString& key, const QString& word) {
    auto* b = new QPushButton(key + QLatin1Char('\n') + word, parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setMinimumSize(90, 54);
    return b;
}

// Formats the date with the Indonesian month name. Day 5 is padded to "05", and month 3 picks
// index 2, "Maret", before the year.
QString namaBulan(const QDate& d) {
    static const char* const months[] = {"Januari",   "Februari", "Maret",    "April",
                                         "Mei",       "Juni",     "Juli",     "Agustus",
                                         "September", "Oktober",  "November", "Desember"};
    return QStringLiteral("%1 %2 %3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QString::fromLatin1(months[d.month() - 1]))
        .arg(d.year());
}

} // namespace

// Builds the screen from top to bottom. buildEntry and buildBottom add their own panels to body's
// layout, so the vertical layout must exist before they run. The grid is added here between them
// with stretch 1, so it takes the spare height.
TfrmPenjualanPOS::TfrmPenjualanPOS(TKvDB* db, QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmPenjualanPOS"));
    SetMenuId(MenuId);
    setWindowFlag(Qt::FramelessWindowHint);
    // The sale belongs to the form through Qt parenting. It records the logged-in user and their
    // employee id for the save.
    m_sale = new TPosSale(db, this);
    m_sale->SetUser(CurrentUser().iduser);
    m_sale->SetKaryawan(CurrentUser().idkaryawan);

    auto* body = new QWidget(this);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(8, 8, 8, 0);
    buildEntry(body);
    buildGrid(body);
    v->addWidget(dbgTemp, 1);
    buildBottom(body);
    clientLayout()->addWidget(body, 1);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    // Five status panels: 0 connection, 1 date, 2 time, 3 cluster server text, 4 login. Only panel
    // 3 stretches and has no minimum width.
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel(StatusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(i == 3 ? 0 : 140);
        StatusBar->addWidget(panel, i == 3 ? 1 : 0);
        m_status << panel;
    }
    m_status[4]->setText(QStringLiteral("Login : ") + CurrentUser().uname);
    clientLayout()->addWidget(StatusBar);
    // Refreshes the connection, clock and date panels once a second.
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, [this] { updateStatus(); });
    m_clock->start();

    // Every change to the sale's lines, from any command or dialog, redraws the grid and the
    // total.
    connect(m_sale, &TPosSale::linesChanged, this, [this] { RefreshGrid(); });
    // Starts with an empty entry row, the default header, a filled status bar and focus in the
    // code box.
    clearEntry();
    showHeader();
    updateStatus();
    RefreshGrid();
    focusCode();
}

TfrmPenjualanPOS::~TfrmPenjualanPOS() = default;

// Builds the window title from the current customer name; showHeader calls it again after every
// customer change.
QString TfrmPenjualanPOS::caption() const {
    return QStringLiteral(
               "Transaksi POS (%1)        *) Untuk ganti shift silahkan logout, User pengganti login")
        .arg(m_sale->pelanggan());
}

// The first grid row holds the code box, the goods name, quantity, unit, price, item discount,
// stock, bonus and the add button. The second row holds the customer and terms, which change only
// through F2 and F3.
void TfrmPenjualanPOS::buildEntry(QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* h = new QHBoxLayout(panel);
    h->setContentsMargins(0, 0, 0, 0);
    auto* grid = new QGridLayout();
    h->addLayout(grid, 1);

    edtKode = new QLineEdit(panel);
    edtKode->setObjectName(QStringLiteral("edtKode"));
    edtKode->setMinimumWidth(170);
    edtKode->setMaxLength(100);
    edtNama = new QLineEdit(panel);
    edtNama->setObjectName(QStringLiteral("edtNama"));
    edtNama->setReadOnly(true);
    edtNama->setFocusPolicy(Qt::NoFocus);
    edtNama->setMinimumWidth(260);
    edtQty = numberEdit(panel, "edtQty", false);
    cbbSatuan = new QComboBox(panel);
    cbbSatuan->setObjectName(QStringLiteral("cbbSatuan"));
    cbbSatuan->setMinimumWidth(80);
    edtHarga = numberEdit(panel, "edtHarga", false);
    edtDiskonItem = numberEdit(panel, "edtDiskonItem", false);
    // Read-only but still focusable: its value changes only through the "D" key handled in
    // eventFilter.
    edtDiskonItem->setReadOnly(true);
    edtTersedia = numberEdit(panel, "edtTersedia", true);
    // No lower bound, so any stock value can be shown.
    edtTersedia->setMinimum(std::nullopt);
    edtBonus = numberEdit(panel, "edtBonus", false);
    btnTambah = new QPushButton(QStringLiteral("Tambah"), panel);
    btnTambah->setObjectName(QStringLiteral("btnTambah"));

    int c = 0;
    grid->addWidget(labelled(panel, QStringLiteral("[F1] Kode Barang/Barcode"), edtKode), 0, c++);
    grid->addWidget(labelled(panel, QStringLiteral("Nama Barang"), edtNama), 0, c++);
    grid->addWidget(labelled(panel, QStringLiteral("Qty"), edtQty), 0, c++);
    grid->addWidget(labelled(panel, QStringLiteral("Satuan"), cbbSatuan), 0, c++);
    grid->addWidget(labelled(panel, QStringLiteral("Harga (Rp.)"), edtHarga), 0, c++);
    grid->addWidget(labelled(panel, QStringLiteral("Diskon [D] (Rp.)"), edtDiskonItem), 0, c++);
    grid->addWidget(labelled(panel, QStringLiteral("Tersedia"), edtTersedia), 0, c++);
    grid->addWidget(labelled(panel, QStringLiteral("Bonus"), edtBonus), 0, c++);
    grid->addWidget(btnTambah, 0, c++, Qt::AlignBottom);

    edtPelanggan = new QLineEdit(panel);
    edtPelanggan->setObjectName(QStringLiteral("edtPelanggan"));
    edtPelanggan->setReadOnly(true);
    edtPelanggan->setFocusPolicy(Qt::NoFocus);
    edtTermin = new QLineEdit(panel);
    edtTermin->setObjectName(QStringLiteral("edtTermin"));
    edtTermin->setReadOnly(true);
    edtTermin->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(labelled(panel, QStringLiteral("Pelanggan [F2]"), edtPelanggan), 1, 0, 1, 2);
    grid->addWidget(labelled(panel, QStringLiteral("Termin [F3]"), edtTermin), 1, 2, 1, 3);

    imgKasir = new QLabel(panel);
    imgKasir->setObjectName(QStringLiteral("imgKasir"));
    const QString image = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kasir.png"));
    // The picture is optional; without kasir.png beside the executable the label stays empty.
    if (QFileInfo::exists(image))
        imgKasir->setPixmap(QPixmap(image).scaledToHeight(110, Qt::SmoothTransformation));
    h->addWidget(imgKasir);
    parent->layout()->addWidget(panel);

    // The tab chain skips the name and stock boxes, which cannot take focus.
    setTabOrder(edtKode, edtQty);
    setTabOrder(edtQty, cbbSatuan);
    setTabOrder(cbbSatuan, edtHarga);
    setTabOrder(edtHarga, edtDiskonItem);
    setTabOrder(edtDiskonItem, edtBonus);
    setTabOrder(edtBonus, btnTambah);

    // The filter handles Enter in the code box and "D" or Enter in the discount box.
    edtKode->installEventFilter(this);
    edtDiskonItem->installEventFilter(this);
    connect(btnTambah, &QPushButton::clicked, this, [this] { RunCommand([this] { Tambah(); }); });
    // activated fires only when the user picks an item, so the setCurrentIndex in showGoods does
    // not reset the discount.
    connect(cbbSatuan, &QComboBox::activated, this, [this] { RunCommand([this] { unitChosen(); }); });
}

// Sets up the sale grid as a view onto m_sale with no copy of its own. Quantity, unit and price
// can be edited in place, and the discount column opens the discount dialog.
void TfrmPenjualanPOS::buildGrid(QWidget* parent) {
    using K = TKvLineColumn::Kind;
    dbgTemp = new TKvLineGrid(parent);
    dbgTemp->setObjectName(QStringLiteral("dbgTemp"));
    // The discount is a Pick column: the grid calls onPick instead of editing it, and shows the
    // preformatted text from the row source.
    TKvLineColumn diskon{QStringLiteral("disktotal"), QStringLiteral("Diskon"), 120, K::Pick};
    diskon.displayFormat = AmountFormat;
    TKvLineColumn subtotal{QStringLiteral("subtotal"), QStringLiteral("Subtotal"), 150, K::Number};
    // Only the subtotal column is summed in the grid footer.
    subtotal.sum = true;
    dbgTemp->setColumns({
        {QStringLiteral("namabarang"), QStringLiteral("[F4] Nama Barang"), 380},
        {QStringLiteral("qty"), QStringLiteral("Qty"), 80, K::Number, true},
        {QStringLiteral("satuan"), QStringLiteral("Satuan"), 90, K::Unit, true},
        {QStringLiteral("hargajual"), QStringLiteral("Harga"), 130, K::Number, true},
        diskon,
        subtotal,
    });
    // Rows are read from m_sale on each request, so reload() is all it takes to redraw. Hidden
    // fields such as nourut, kodebarang and idsatuan can be asked for by name; an unknown name
    // gives an empty QVariant.
    dbgTemp->setRowSource([this] { return m_sale->LineCount(); },
                          [this](int row, const QString& field) -> QVariant {
                              const TPosLine& l = m_sale->Lines().at(row);
                              if (field == QLatin1String("nourut"))
                                  return l.nourut;
                              if (field == QLatin1String("kodebarang"))
                                  return l.kodebarang;
                              if (field == QLatin1String("namabarang"))
                                  return l.namabarang;
                              if (field == QLatin1String("qty"))
                                  return QVariant::fromValue(l.qty);
                              if (field == QLatin1String("satuan"))
                                  return l.satuan;
                              if (field == QLatin1String("idsatuan"))
                                  return l.idsatuan;
                              if (field == QLatin1String("hargajual"))
                                  return QVariant::fromValue(l.hargajual);
                              if (field == QLatin1String("disktotal"))
                                  return FormatFloat(AmountFormat, l.disc.disktotal);
                              if (field == QLatin1String("subtotal"))
                                  return QVariant::fromValue(l.subtotal);
                              return {};
                          });
    // Enter walks the cells left to right. Reaching discount or subtotal sends focus back to the
    // code box, ready for the next scan.
    dbgTemp->setEnterWalk({{QStringLiteral("namabarang")},
                           {QStringLiteral("qty")},
                           {QStringLiteral("satuan")},
                           {QStringLiteral("hargajual")},
                           {QStringLiteral("disktotal"), TKvEnterGo::Stay,
                            [this](int) {
                                focusCode();
                                return true;
                            }},
                           {QStringLiteral("subtotal"), TKvEnterGo::Stay, [this](int) {
                                focusCode();
                                return true;
                            }}});
    // Grid edits go to editLine, which hands them to the sale by line number, never by row index.
    dbgTemp->onEdit = [this](int row, const QString& field, const QVariant& value) {
        editLine(row, field, value);
    };
    dbgTemp->onPick = [this](int row, const QString&) { DiskonLine(row); };
    // Offers the units known for the row's goods code; an out-of-range row gets an empty list.
    dbgTemp->unitChoices = [this](int row, const QString&) {
        QList<TKvUnitChoice> choices;
        if (row >= 0 && row < m_sale->LineCount())
            for (const TPosUnit& u : m_sale->Units(m_sale->Lines().at(row).kodebarang))
                choices << TKvUnitChoice{u.idsatuan, u.satuan};
        return choices;
    };
    // Deleting a row needs the haHapus right on this menu, as F7 does.
    dbgTemp->onDelete = [this](int row) {
        if (!HasRight(MenuId, haHapus))
            RaiseError(QStringLiteral("Anda tidak diperkenankan mengakses perintah ini"));
        m_sale->RemoveLine(nourutAt(row));
    };
}

// Six command buttons are wired from one table of member pointers, and each one runs inside
// RunCommand. Keluar is connected outside the table and calls closeButtonClicked directly.
void TfrmPenjualanPOS::buildBottom(QWidget* parent) {
    auto* bar = new QWidget(parent);
    auto* h = new QHBoxLayout(bar);
    h->setContentsMargins(0, 4, 0, 4);
    btnBaru = keyButton(bar, "btnBaru", QStringLiteral("F6"), QStringLiteral("Baru"));
    btnHapus = keyButton(bar, "btnHapus", QStringLiteral("F7"), QStringLiteral("Hapus"));
    btnPending = keyButton(bar, "btnPending", QStringLiteral("F8"), QStringLiteral("Pending"));
    btnReprint = keyButton(bar, "btnReprint", QStringLiteral("F9"), QStringLiteral("Reprint"));
    btnLapKasir = keyButton(bar, "btnLapKasir", QStringLiteral("F10"), QStringLiteral("Lap Kasir"));
    btnBayar = keyButton(bar, "btnBayar", QStringLiteral("F11"), QStringLiteral("Bayar"));
    btnKeluar = keyButton(bar, "btnKeluar", QStringLiteral("ESC"), QStringLiteral("Keluar"));
    for (auto [button, command] :
         {std::pair<QPushButton*, void (TfrmPenjualanPOS::*)()>{btnBaru, &TfrmPenjualanPOS::Baru},
          {btnHapus, &TfrmPenjualanPOS::Hapus},
          {btnPending, &TfrmPenjualanPOS::Pending},
          {btnReprint, &TfrmPenjualanPOS::Reprint},
          {btnLapKasir, &TfrmPenjualanPOS::LapKasir},
          {btnBayar, &TfrmPenjualanPOS::Bayar}}) {
        h->addWidget(button);
        connect(button, &QPushButton::clicked, this,
                [this, command] { RunCommand([this, command] { (this->*command)(); }); });
    }
    h->addWidget(btnKeluar);
    connect(btnKeluar, &QPushButton::clicked, this, [this] { closeButtonClicked(); });
    h->addStretch(1);

    edtTotal = numberEdit(bar, "edtTotal", true);
    // No lower bound, so any total the sale computes is shown.
    edtTotal->setMinimum(std::nullopt);
    QFont big = edtTotal->font();
    big.setPointSize(28);
    big.setBold(true);
    edtTotal->setFont(big);
    edtTotal->setMinimumWidth(360);
    edtTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtTotal->setStyleSheet(QStringLiteral("color: #00ff00; background: black;"));
    h->addWidget(labelled(bar, QStringLiteral("Total (Rp.)"), edtTotal));
    parent->layout()->addWidget(bar);
}

// Uses the server clock when there is a database, otherwise the local clock. The panels read
// "Terhubung" only when db is non-null and Connected() is true.
void TfrmPenjualanPOS::updateStatus() {
    TKvDB* db = m_sale->db();
    const bool on = db && db->Connected();
    m_status[0]->setText(on ? QStringLiteral("Terhubung") : QStringLiteral("Terputus"));
    m_status[3]->setText(ClusterServerText(db));
    const QDateTime now = db ? db->ServerTime() : QDateTime::currentDateTime();
    m_status[1]->setText(namaBulan(now.date()));
    m_status[2]->setText(now.toString(QStringLiteral("HH:mm")));
}

void TfrmPenjualanPOS::showHeader() {
    edtPelanggan->setText(m_sale->pelanggan());
    edtTermin->setText(m_sale->termin());
    SetTitle(caption());
}

void TfrmPenjualanPOS::focusCode() {
    edtKode->setFocus();
    edtKode->selectAll();
}

// Empties m_goods, m_units and m_pending along with the fields. Afterwards DiskonItem does
// nothing, and KodeEntered treats any code as new.
void TfrmPenjualanPOS::clearEntry() {
    m_goods = TPosGoods();
    m_units.clear();
    m_pending = TPosItemDiscount();
    edtKode->clear();
    edtNama->clear();
    edtQty->setValue(Decimal());
    cbbSatuan->clear();
    edtHarga->setValue(Decimal());
    edtDiskonItem->setValue(Decimal());
    edtTersedia->setValue(Decimal());
    edtBonus->setValue(Decimal());
}

void TfrmPenjualanPOS::showGoods(const TPosGoods& goods) {
    m_goods = goods;
    m_pending = TPosItemDiscount();
    edtKode->setText(goods.kode);
    edtNama->setText(goods.nama);
    edtQty->setValue(Decimal(1));
    edtTersedia->setValue(goods.stock);
    edtBonus->setValue(Decimal());
    edtDiskonItem->setValue(Decimal());
    m_units = m_sale->Units(goods.kodebarang);
    cbbSatuan->clear();
    for (const TPosUnit& u : m_units)
        cbbSatuan->addItem(u.satuan, u.idsatuan);
    cbbSatuan->setCurrentIndex(0);
    edtHarga->setValue(m_units.isEmpty() ? goods.price : m_units.first().price);
}

// Applies the chosen unit's price. Indexes outside m_units (-1 on an empty combo) change nothing.
void TfrmPenjualanPOS::unitChosen() {
    const int i = cbbSatuan->currentIndex();
    if (i < 0 || i >= m_units.size())
        return;
    edtHarga->setValue(m_units.at(i).price);
    // The discount was worked out on the old price.
    m_pending = TPosItemDiscount();
    edtDiskonItem->setValue(Decimal());
}

// Redraws the grid from the sale and copies the sale's Total() into the big display.
void TfrmPenjualanPOS::RefreshGrid() {
    dbgTemp->reload();
    edtTotal->setValue(m_sale->Total());
}

// Maps a grid row to the sale's line number. 0 means no line, and DiskonLine and editLine stop on
// it.
int TfrmPenjualanPOS::nourutAt(int row) const {
    if (row < 0 || row >= m_sale->LineCount())
        return 0;
    return m_sale->Lines().at(row).nourut;
}

void TfrmPenjualanPOS::KodeEntered() {
    // Taken out of the box first: the next scan's keys may already be on their way.
    const QString text = edtKode->text();
    // Blank or whitespace-only input is ignored.
    if (text.trimmed().isEmpty())
        return;
    // Enter on the code already showing in the entry row moves on to quantity instead of scanning
    // it again.
    if (!m_goods.isNull() && text == m_goods.kode) {
        edtQty->setFocus();
        return;
    }
    // Cleared before Scan runs, so keys arriving during the lookup start a fresh code.
    edtKode->clear();
    const TPosScan r = m_sale->Scan(text);
    // Three outcomes: the code is unknown; the sale added a line by itself, so the row is reset
    // for the next scan; or the goods must be completed in the entry row, with focus on quantity.
    switch (r.kind) {
    case TPosScan::NotFound:
        clearEntry();
        focusCode();
        ShowWarning(QStringLiteral("Data barang tidak ada!"));
        focusCode();
        return;
    case TPosScan::Added:
        clearEntry();
        focusCode();
        return;
    case TPosScan::Entry:
        showGoods(r.goods);
        edtQty->setFocus();
        edtQty->selectAll();
        return;
    }
}

// Only fills the code box from the search, preferring kode over kodebarang. The scan happens when
// the cashier then presses Enter.
void TfrmPenjualanPOS::CariBarang() {
    const TBarangRecord picked = ::CariBarang(edtKode->text(), m_sale->GoodsSearchSuffix());
    if (picked.isNull()) {
        focusCode();
        return;
    }
    edtKode->setText(picked.kode.isEmpty() ? picked.kodebarang : picked.kode);
    focusCode();
}

// A cancelled pick leaves the customer as it was; the header is redrawn either way.
void TfrmPenjualanPOS::CariPelanggan() {
    const TPelangganPick p = PickPelanggan(edtPelanggan->text());
    if (!p.isNull())
        m_sale->SetPelanggan(p.idpelanggan.toInt(), p.nama, p.idharga);
    showHeader();
    focusCode();
}

void TfrmPenjualanPOS::CariTermin() {
    const TTerminPick p = PickTermin(edtTermin->text());
    if (!p.isNull())
        m_sale->SetTermin(p.id.toInt(), p.termin);
    showHeader();
    focusCode();
}

// Each of quantity, price and bonus must commit its typed text; the first failure aborts without
// adding anything. A missing or out-of-range unit is passed as idsatuan 0. The pending item
// discount goes with the line and is then cleared.
void TfrmPenjualanPOS::Tambah() {
    for (TKvNumberEdit* edit : {edtQty, edtHarga, edtBonus})
        if (!edit->commit(true))
            throw EAbort();
    const int i = cbbSatuan->currentIndex();
    const int idsatuan = i >= 0 && i < m_units.size() ? m_units.at(i).idsatuan : 0;
    m_sale->AddLine(m_goods, idsatuan, edtQty->value(), edtHarga->value(), m_pending, edtBonus->value());
    clearEntry();
    focusCode();
}

// Needs goods in the entry row. The dialog starts from the committed price and the last discount
// values, and its result stays in m_pending until Tambah, a unit change or new goods.
void TfrmPenjualanPOS::DiskonItem() {
    if (m_goods.isNull())
        return;
    if (!edtHarga->commit(true))
        throw EAbort();
    m_pending = TfrmDiskonPOS::ShowEdit(edtHarga->value(), m_pending.diskpersen, m_pending.disknilai,
                                        m_pending.diskabc);
    edtDiskonItem->setValue(m_pending.disktotal);
    edtDiskonItem->setFocus();
}

// Edits the discount of a saved line. Bonus lines are refused before the dialog opens, and an
// EKvError from the sale is raised again with its message.
void TfrmPenjualanPOS::DiskonLine(int row) {
    const int nourut = nourutAt(row);
    if (nourut == 0)
        return;
    const TPosLine l = m_sale->Line(nourut);
    if (l.bonus)
        RaiseError(QStringLiteral("Baris bonus sudah gratis; diskonnya tidak bisa diubah"));
    const TPosItemDiscount d =
        TfrmDiskonPOS::ShowEdit(l.hargajual, l.disc.diskpersen, l.disc.disknilai, l.disc.diskabc);
    try {
        m_sale->SetLineDiscount(nourut, d.diskpersen, d.disknilai, d.diskabc);
    } catch (const EKvError& e) {
        RaiseError(QStringLiteral("Tidak bisa mengubah diskon\nPesan kesalahan : ") + e.message());
    }
}

// Routes a grid edit to the matching sale setter; edits of other fields are ignored.
void TfrmPenjualanPOS::editLine(int row, const QString& field, const QVariant& value) {
    const int nourut = nourutAt(row);
    if (nourut == 0)
        return;
    if (field == QLatin1String("qty"))
        m_sale->SetLineQty(nourut, value.value<Decimal>());
    else if (field == QLatin1String("hargajual"))
        m_sale->SetLinePrice(nourut, value.value<Decimal>());
    else if (field == QLatin1String("satuan"))
        m_sale->SetLineUnit(nourut, value.toInt());
}

// An empty sale needs no confirmation and is left alone.
void TfrmPenjualanPOS::Baru() {
    if (m_sale->isEmpty())
        return;
    if (!Confirm(QStringLiteral("Yakin untuk memulai transaksi baru?")))
        return;
    m_sale->Clear();
    clearEntry();
    focusCode();
}

// The dialog edits the sale directly; the callback redraws the grid once it closes.
void TfrmPenjualanPOS::Hapus() {
    if (m_sale->isEmpty())
        return;
    if (!HasRight(MenuId, haHapus))
        RaiseError(QStringLiteral("Anda tidak diperkenankan mengakses perintah ini"));
    ShowPenjualanPOSHapus(*m_sale, [this] { RefreshGrid(); });
    focusCode();
}

void TfrmPenjualanPOS::Pending() {
    ShowPenjualanPOSPending(*m_sale, [this] { RefreshGrid(); });
    focusCode();
}

void TfrmPenjualanPOS::Reprint() {
    const TDataJual picked = PickJual();
    if (!picked.isNull())
        PrintNota(dokPenjualanPOS, picked.nonota, 1);
    focusCode();
}

void TfrmPenjualanPOS::LapKasir() {
    ShowLapKasir(CurrentUser().iduser);
    focusCode();
}

// An unfinished grid edit is committed first so the total and saved lines include it; if it cannot
// be committed, payment does not start.
void TfrmPenjualanPOS::Bayar() {
    if (!dbgTemp->commitOpenEditor())
        throw EAbort();
    if (m_sale->isEmpty()) {
        focusCode();
        ShowWarning(QStringLiteral("Detail barang yang dijual harus diisi"));
        focusCode();
        return;
    }
    // The payment dialog gets the current total; an empty optional means the cashier cancelled.
    const std::optional<TPosPayment> payment = TfrmPembayaranKasir::Execute(m_sale->Total());
    if (!payment) {
        focusCode();
        return;
    }
    QString number;
    // The button stays disabled while Save runs and is enabled again whether Save returns or
    // throws; the exception is passed on.
    btnBayar->setEnabled(false);
    try {
        number = m_sale->Save(*payment);
    } catch (...) {
        btnBayar->setEnabled(true);
        throw;
    }
    btnBayar->setEnabled(true);
    clearEntry();
    focusCode();
    // Cash goes into the drawer: it opens as soon as the sale is stored, never before.
    if (m_sale->idtermin() == 1) {
        // A non-empty string from OpenCashDrawer is a message for the cashier and is shown as a
        // warning.
        const QString drawer = OpenCashDrawer(LoadPosSettings(m_sale->db()).drawer);
        if (!drawer.isEmpty())
            ShowWarning(drawer);
    }
    ShowInfo(SavedMessage());
    // A print error is only shown as a warning; it does not undo the saved sale.
    try {
        PrintNota(dokPenjualanPOS, number, 1);
    } catch (const std::exception& e) {
        ShowWarning(PrintFailedMessage(QString::fromUtf8(e.what())));
    }
    focusCode();
}

// Enter in these two boxes is handled by eventFilter, so the base form must not move focus first.
bool TfrmPenjualanPOS::enterMovesFocus(QWidget* focused) const {
    if (focused == edtKode || focused == edtDiskonItem)
        return false;
    return TfrmBase::enterMovesFocus(focused);
}

bool TfrmPenjualanPOS::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter in the code box runs the scan and is consumed.
        if (watched == edtKode && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            RunCommand([this] { KodeEntered(); });
            return true;
        }
        // A plain "D" opens the item discount dialog instead of typing a letter; Ctrl+D is passed
        // on.
        if (watched == edtDiskonItem && key->key() == Qt::Key_D &&
            !(key->modifiers() & Qt::ControlModifier)) {
            RunCommand([this] { DiskonItem(); });
            return true;
        }
        // Enter in the discount box jumps to bonus and selects its text.
        if (watched == edtDiskonItem && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            edtBonus->setFocus();
            edtBonus->selectAll();
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmPenjualanPOS::keyPressEvent(QKeyEvent* event) {
    // designer is true only when Ctrl and Shift are both held; other modifiers are masked out
    // before the comparison.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    const bool designer = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    auto run = [this](void (TfrmPenjualanPOS::*command)()) {
        RunCommand([this, command] { (this->*command)(); });
    };
    switch (event->key()) {
    case Qt::Key_F1:
        run(&TfrmPenjualanPOS::CariBarang);
        return;
    case Qt::Key_F2:
        run(&TfrmPenjualanPOS::CariPelanggan);
        return;
    case Qt::Key_F3:
        run(&TfrmPenjualanPOS::CariTermin);
        return;
    // Moves into the grid and selects the first row when there are lines and no current cell.
    case Qt::Key_F4:
        dbgTemp->setFocus();
        if (m_sale->LineCount() > 0 && !dbgTemp->currentIndex().isValid())
            dbgTemp->setCurrentIndex(dbgTemp->model()->index(0, 0));
        return;
    // Reloads and always moves to the first row when there are lines.
    case Qt::Key_F5:
        RefreshGrid();
        if (m_sale->LineCount() > 0)
            dbgTemp->setCurrentIndex(dbgTemp->model()->index(0, 0));
        return;
    case Qt::Key_F6:
        run(&TfrmPenjualanPOS::Baru);
        return;
    case Qt::Key_F7:
        run(&TfrmPenjualanPOS::Hapus);
        return;
    case Qt::Key_F8:
        run(&TfrmPenjualanPOS::Pending);
        return;
    case Qt::Key_F9:
        run(&TfrmPenjualanPOS::Reprint);
        return;
    case Qt::Key_F10:
        // With Ctrl+Shift it prints the user's newest lapkasir record (largest id) with 2 as the
        // last argument instead of opening the cashier report.
        if (designer) {
            RunCommand([] {
                const int id = ModuleOr(nullptr)
                                   ->OpenScalar(QStringLiteral("SELECT MAX(id) FROM lapkasir WHERE iduser=%1")
                                                    .arg(CurrentUser().iduser),
                                                ftInteger)
                                   .toInt();
                PrintNota(dokLapKasir, id, 2);
            });
            return;
        }
        run(&TfrmPenjualanPOS::LapKasir);
        return;
    case Qt::Key_F11:
        run(&TfrmPenjualanPOS::Bayar);
        return;
    case Qt::Key_F12:
        // Ctrl+Shift+F12 reprints a chosen sale with 2 as the last argument, for any level except
        // KvLevel::Kasir; otherwise the key does nothing.
        if (designer && CurrentUser().idlevel != KvLevel::Kasir)
            RunCommand([] {
                const TDataJual picked = PickJual();
                if (!picked.isNull())
                    PrintNota(dokPenjualanPOS, picked.nonota, 2);
            });
        return;
    case Qt::Key_Escape:
        // Esc leaves the screen only from the code box or with nothing focused; anywhere else it
        // returns to the code box.
        if (focusWidget() == edtKode || !focusWidget())
            closeButtonClicked();
        else
            focusCode();
        return;
    default:
        TfrmBase::keyPressEvent(event);
    }
}

void TfrmPenjualanPOS::closeButtonClicked() {
    // Closing drops the lines on screen: only when the cashier says so.
    if (!m_sale->isEmpty() &&
        !Confirm(
            QStringLiteral("Masih ada barang di transaksi ini. Yakin keluar dan membatalkan transaksi?")))
        return;
    reject();
}

// Opens the till modally as a full-screen dialog. It needs the haStatus right and a linked
// employee id above zero. The sale starts with customer 1 and terms 1, whose names and price group
// come from the lookups; Bayar opens the drawer only while the terms stay 1.
void ShowPenjualanPOS() {
    if (!HasRight(TfrmPenjualanPOS::MenuId, haStatus))
        ShowError(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    if (CurrentUser().idkaryawan <= 0) {
        ShowWarning(
            QStringLiteral("Anda belum menginputkan data karyawan, silakan inputkan data karyawan dan hak "
                           "akasesnya di menu karyawan"));
        return;
    }
    // Called before the screen exists, so it runs before any sale is started.
    CheckPendingStore();
    TfrmPenjualanPOS screen(nullptr, MainForm());
    const TPelangganPick p = LookupPelanggan(1);
    screen.sale()->SetPelanggan(1, p.nama, p.idharga);
    const TTerminPick t = LookupTermin(1);
    screen.sale()->SetTermin(1, t.termin);
    screen.showHeader();
    // The whole screen, also where no window manager maximises it.
    if (const QScreen* display = screen.screen())
        screen.setGeometry(display->availableGeometry());
    screen.setWindowState(Qt::WindowMaximized);
    screen.exec();
}
