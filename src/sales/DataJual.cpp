/*
 * A sales-document list screen built on the list-with-detail base form: the constructor wires the
 * list and detail queries, their columns, the posting and un-posting rules and a separate
 * read-only dataset used only for printing. The ticked categories in the roll-out sort panel are
 * kept in m_categories; categoryFilter() turns them into the filter used by ListSQL and by every
 * report query, so the list and its prints select the same sales. Screen actions forward to the
 * base insert, edit and delete actions or run the print, layout and return commands, and
 * UpdateActions enables them from the list's state. StartJualPick turns the form into a modal
 * picker; in receivables mode it swaps in a fixed SQL that FilterExecute then reuses. PickJual
 * runs that picker and copies the chosen row out, while ShowDataJual opens one non-modal instance.
 */
#include "DataJual.h"

#include "CariBarang.h"
#include "DataGudang.h"
#include "DataMerk.h"
#include "DataPelanggan.h"
#include "DataTipe.h"
#include "JualBarang.h"
#include "JualDocument.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDocumentOpeners.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvIcons.h"
#include "KvMessages.h"
#include "KvReports.h"
#include "KvRollOut.h"
#include "TypeUnit.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

namespace {

// Shown by ReturExecute when the user lacks the edit right on the return menu.
const QString CommandRightMessage = QStringLiteral("Anda tidak diperkenankan mengakses perintah ini");
// File names only; runReport and the constructor prefix them with ReportDir().
const QString ListReportTemplate = QStringLiteral("DataPenjualanBarang.fr3");
const QString DetailReportTemplate = QStringLiteral("LapPenjualanBarangDetail.fr3");
const QString RatingTemplate = QStringLiteral("LapRatingBarang.fr3");

// Creates an action owned by owner and adds it to owner, so its shortcut fires only while focus is
// inside owner or its children; an empty shortcut is left unset.
QAction* screenAction(QWidget* owner, const char* name, const QString& caption,
                      const QKeySequence& shortcut = QKeySequence()) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(a);
    return a;
}

// A roll-out button working its action and following its caption and state.
QToolButton* commandButton(QWidget* parent, const char* name, QAction* action) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(28);
    b->setIconSize(QSize(16, 16));
    // Copies the action's caption, icon and enabled state onto the button, so the button never
    // needs its own state.
    auto follow = [b, action] {
        b->setText(action->text());
        b->setIcon(action->icon());
        b->setEnabled(action->isEnabled());
        // The two flags are equal only when they disagree: a hidden action with a shown button
        // gives isHidden() false and isVisible() false, so setVisible(false) runs. Otherwise
        // visibility is left alone.
        if (b->isHidden() == action->isVisible())
            b->setVisible(action->isVisible());
    };
    follow();
    // The button is the connection's context, so the sync stops when the button is destroyed.
    QObject::connect(action, &QAction::changed, b, follow);
    // A click goes through the action, so it runs the action's own handlers and is ignored while
    // the action is disabled.
    QObject::connect(b, &QToolButton::clicked, action, &QAction::trigger);
    return b;
}

// Null or invalid values give a default Decimal. Decimals pass through and integer types are
// converted exactly. Anything else goes through its string form, e.g. a string "1500.25" becomes
// Decimal 1500.25.
Decimal decimalOf(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return Decimal();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
        return Decimal(v.toLongLong());
    return Decimal::fromString(v.toString());
}

// The total of a numeric field over the dataset's rows (those its filter lets through).
Decimal columnSum(TKvDataset* ds, const QString& field) {
    Decimal sum;
    const int i = ds->fieldIndex(field);
    // A field the query lacks gives the default sum rather than an error.
    if (i < 0)
        return sum;
    for (int row = 0; row < ds->recordCount(); ++row) {
        sum += decimalOf(ds->value(row, i));
    }
    return sum;
}

// format is a FormatFloat pattern: ",0." for whole amounts, ",0.00" for two decimals.
QString amountText(const Decimal& value, const char* format) {
    return FormatFloat(QString::fromLatin1(format), value);
}

} // namespace

TfrmDataJual::TfrmDataJual(QWidget* parent) : TfrmDataDtlOpt(parent) {
    setObjectName(QStringLiteral("frmDataJual"));
    SetTitle(QStringLiteral("Data Penjualan"), MenuActionIcon(QStringLiteral("_PenjualanBarang")));
    SetMenuId(MenuId);

    // Reports are read into this dataset rather than qryDaftar, so printing never reopens or moves
    // the on-screen list.
    qryCetak = new TKvDataset(TKvDB::instance(), this);
    qryCetak->setObjectName(QStringLiteral("qryCetak"));
    qryCetak->setReadOnly(true);

    SetReport(ReportDir() + ListReportTemplate, QStringLiteral("PenjualanBarang"));
    SetBaseSQL(JualListBaseSQL());
    // Changes to the list go to the jual table, with rows identified by nonota.
    qryDaftar->setUpdateTable(QStringLiteral("jual"));
    qryDaftar->setKeyFields({QStringLiteral("nonota")});
    SetColumns({{QStringLiteral("nonota"), QStringLiteral("No.Nota")},
                {QStringLiteral("nofaktur"), QStringLiteral("No.Faktur Penjualan")},
                {QStringLiteral("tanggal"), QStringLiteral("Tanggal")},
                {QStringLiteral("namapelanggan"), QStringLiteral("Pelanggan")},
                {QStringLiteral("disktotal"), QStringLiteral("Disk Total")},
                {QStringLiteral("total"), QStringLiteral("Total")},
                {QStringLiteral("posting"), QStringLiteral("Posting")}});
    // The posting column is drawn as check cells, with 1 as the value passed for them.
    DrawCheckCell({QStringLiteral("posting")}, {1}, dbgDaftar);
    dbgDaftar->verticalHeader()->show();

    // Detail rows are those whose jd.nonota equals the master's nonota, ordered by jd.nourut.
    SetDetail(JualDetailBaseSQL(), QStringLiteral("jd.nonota"), QStringLiteral("nonota"),
              QStringLiteral("jd.nourut"));
    SetDetailColumns({{QStringLiteral("kode"), QStringLiteral("Kode")},
                      {QStringLiteral("namabarang"), QStringLiteral("Barang")},
                      {QStringLiteral("qty"), QStringLiteral("Qty")},
                      {QStringLiteral("satuan"), QStringLiteral("Satuan")},
                      {QStringLiteral("roundhargajual"), QStringLiteral("Harga Jual")},
                      {QStringLiteral("diskpersen"), QStringLiteral("Diskon %")},
                      {QStringLiteral("disknilai"), QStringLiteral("Diskon Nilai")},
                      {QStringLiteral("diskabc"), QStringLiteral("Diskon (a+b+c)")},
                      {QStringLiteral("subtotal"), QStringLiteral("Subtotal")},
                      {QStringLiteral("memo"), QStringLiteral("Memo")}});
    // The row numbers are the lines' "No.".
    dbgDtl->verticalHeader()->show();

    // Describes the sale to the base form's posting and un-posting: its table, key, posting flag,
    // stock-card kind and the stored procedure run when posting.
    TKvRegister r;
    r.document.table = QStringLiteral("jual");
    r.document.keyField = QStringLiteral("nonota");
    r.document.postingField = QStringLiteral("posting");
    r.document.cardKinds = {int(dokJual)};
    r.document.postProcedure = QStringLiteral("sp_kartu_stok_jual");
    // A return, an exchange or a receipt refers to the sale's stock and amount; the rows are
    // checked too, the flags being only as good as their last writer.
    r.unpostFlags = {QStringLiteral("retur"), QStringLiteral("penerimaan")};
    // Un-posting needs both flags at 0 and no row in any of the three related tables that names
    // this nonota.
    r.document.unpostCondition = QStringLiteral(
        "retur = 0 AND penerimaan = 0"
        " AND NOT EXISTS (SELECT 1 FROM returjual rj WHERE rj.nonota = jual.nonota)"
        " AND NOT EXISTS (SELECT 1 FROM penukaran_pelanggan tp WHERE tp.nopenjualan = jual.nonota)"
        " AND NOT EXISTS (SELECT 1 FROM penerimaan_penyelesaian pp WHERE pp.nonota = jual.nonota)");
    // The period filter applies to j.tanggal, and the list shows the newest sales first, ties
    // broken by nonota.
    r.dateColumn = QStringLiteral("j.tanggal");
    r.orderBy = QStringLiteral("j.tanggal desc, j.nonota desc");
    SetRegister(r);
    _Reprint->setVisible(true);

    // The order matters: buildCommands and buildSortir create buttons that follow actions made in
    // buildActions, and UpdateActions needs all of them to exist.
    buildActions();
    buildCommands();
    buildSortir();
    UpdateActions();
}

TfrmDataJual::~TfrmDataJual() = default;

void TfrmDataJual::buildActions() {
    // The base actions get their captions here; the three screen actions below forward to them
    // with Ctrl+F1, Ctrl+F2 and Ctrl+F3, and UpdateActions copies their enabled state.
    _Insert->setText(QStringLiteral("PEN&JUALAN"));
    _Edit->setText(QStringLiteral("&Ubah"));
    _Delete->setText(QStringLiteral("&Hapus"));
    _Jual = screenAction(this, "_Jual", QStringLiteral("PEN&JUALAN"), QKeySequence(Qt::CTRL | Qt::Key_F1));
    _Ubah = screenAction(this, "_Ubah", QStringLiteral("&Ubah"), QKeySequence(Qt::CTRL | Qt::Key_F2));
    _Hapus = screenAction(this, "_Hapus", QStringLiteral("&Hapus"), QKeySequence(Qt::CTRL | Qt::Key_F3));
    connect(_Jual, &QAction::triggered, _Insert, &QAction::trigger);
    connect(_Ubah, &QAction::triggered, _Edit, &QAction::trigger);
    connect(_Hapus, &QAction::triggered, _Delete, &QAction::trigger);

    _Retur = screenAction(this, "_Retur", QStringLiteral("&Retur"));
    _CetakSuratJalan = screenAction(this, "_CetakSuratJalan", QStringLiteral("Cetak Surat Jalan"));
    _LayoutSuratJalan = screenAction(this, "_LayoutSuratJalan", QStringLiteral("Layout Surat Jalan"),
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F10));
    _CetakDetail = screenAction(this, "_CetakDetail", QStringLiteral("Cetak Detail"));
    _LayoutCetakDetail = screenAction(this, "_LayoutCetakDetail", QStringLiteral("Layout Cetak Detail"),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9));
    _CetakMarginKotor = screenAction(this, "_CetakMarginKotor", QStringLiteral("Cetak Margin Kotor"));
    _CetakMarginKotorPerGrup =
        screenAction(this, "_CetakMarginKotorPerGrup", QStringLiteral("Cetak Margin Kotor Per Grup"));
    _CetakMKTanpaTT =
        screenAction(this, "_CetakMKTanpaTT", QStringLiteral("Cetak Margin Kotor Tanpa Tukar Tambah"));
    _LayoutMarginKotor = screenAction(this, "_LayoutMarginKotor", QStringLiteral("Layout Margin Kotor"),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F8));
    _LayoutMarginKotorPerGrup =
        screenAction(this, "_LayoutMarginKotorPerGrup", QStringLiteral("Layout Margin Kotor Per Grup"),
                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F7));
    _LayoutMKTanpaTT =
        screenAction(this, "_LayoutMKTanpaTT", QStringLiteral("Layout Margin Kotor Tanpa Tukar Tambah"));
    _CetakRating = screenAction(this, "_CetakRating", QStringLiteral("Rating Barang"));
    _LayoutCetakRating = screenAction(this, "_LayoutCetakRating", QStringLiteral("Layout Rating Barang"),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F5));

    _Retur->setIcon(KvGlyph(4));
    for (QAction* print : {_CetakSuratJalan, _CetakDetail, _CetakMarginKotor, _CetakMarginKotorPerGrup,
                           _CetakMKTanpaTT, _CetakRating})
        print->setIcon(KvGlyph(10));

    // Each print command has a layout twin running the same method with design set to true.
    ConnectCommand(_Retur, this, [this] { ReturExecute(); });
    ConnectCommand(_CetakSuratJalan, this, [this] { CetakSuratJalanExecute(); });
    ConnectCommand(_LayoutSuratJalan, this, [this] { LayoutSuratJalanExecute(); });
    ConnectCommand(_CetakDetail, this, [this] { CetakDetailExecute(false); });
    ConnectCommand(_LayoutCetakDetail, this, [this] { CetakDetailExecute(true); });
    ConnectCommand(_CetakMarginKotor, this, [this] { CetakMarginExecute(TMarginVariant::All, false); });
    ConnectCommand(_CetakMarginKotorPerGrup, this,
                   [this] { CetakMarginExecute(TMarginVariant::PerGroup, false); });
    ConnectCommand(_CetakMKTanpaTT, this,
                   [this] { CetakMarginExecute(TMarginVariant::WithoutTradeIn, false); });
    ConnectCommand(_LayoutMarginKotor, this, [this] { CetakMarginExecute(TMarginVariant::All, true); });
    ConnectCommand(_LayoutMarginKotorPerGrup, this,
                   [this] { CetakMarginExecute(TMarginVariant::PerGroup, true); });
    ConnectCommand(_LayoutMKTanpaTT, this,
                   [this] { CetakMarginExecute(TMarginVariant::WithoutTradeIn, true); });
    ConnectCommand(_CetakRating, this, [this] { CetakRatingExecute(false); });
    ConnectCommand(_LayoutCetakRating, this, [this] { CetakRatingExecute(true); });
}

void TfrmDataJual::buildCommands() {
    // The four buttons are appended in this order to the option panel's vertical layout.
    auto* buttons = qobject_cast<QVBoxLayout*>(pnlOptButton->layout());
    btnOptRetur = commandButton(pnlOptButton, "btnOptRetur", _Retur);
    btnOptSuratJalan = commandButton(pnlOptButton, "btnOptSuratJalan", _CetakSuratJalan);
    btnOptCetakDetail = commandButton(pnlOptButton, "btnOptCetakDetail", _CetakDetail);

    // The three margin reports behind one button.
    pmMarginKotor = new QMenu(this);
    pmMarginKotor->setObjectName(QStringLiteral("pmMarginKotor"));
    pmMarginKotor->addAction(_CetakMarginKotor);
    pmMarginKotor->addAction(_CetakMarginKotorPerGrup);
    pmMarginKotor->addAction(_CetakMKTanpaTT);
    btnMarginKotor = new QToolButton(pnlOptButton);
    btnMarginKotor->setObjectName(QStringLiteral("btnMarginKotor"));
    btnMarginKotor->setText(QStringLiteral("Cetak Margin Kotor"));
    btnMarginKotor->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnMarginKotor->setIcon(KvGlyph(10));
    btnMarginKotor->setIconSize(QSize(16, 16));
    btnMarginKotor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    btnMarginKotor->setMinimumHeight(28);
    btnMarginKotor->setMenu(pmMarginKotor);
    // InstantPopup makes a click open the menu, because there is no default margin report.
    btnMarginKotor->setPopupMode(QToolButton::InstantPopup);
    for (QWidget* w : {static_cast<QWidget*>(btnOptRetur), static_cast<QWidget*>(btnOptSuratJalan),
                       static_cast<QWidget*>(btnOptCetakDetail), static_cast<QWidget*>(btnMarginKotor)})
        buttons->addWidget(w);
}

void TfrmDataJual::buildSortir() {
    pnlSortir = new TKvRollOut(QStringLiteral("Sortir >>"), 250, this);
    pnlSortir->setObjectName(QStringLiteral("pnlSortir"));
    bodyLayout()->addWidget(pnlSortir);
    QWidget* content = pnlSortir->content();
    QVBoxLayout* column = pnlSortir->contentLayout();

    // Each category is a check box plus a read-only name field and a pick button, both disabled
    // until the box is ticked. It is registered in m_categories with a null id, and its signals
    // run through RunCommand. The tuple returned lets the named members point at the same widgets.
    auto addCategory = [&](const char* box, const QString& caption, const char* edit, const char* button) {
        auto* chk = new QCheckBox(caption, content);
        chk->setObjectName(QString::fromLatin1(box));
        auto* row = new QHBoxLayout;
        auto* name = new QLineEdit(content);
        name->setObjectName(QString::fromLatin1(edit));
        name->setReadOnly(true);
        name->setEnabled(false);
        auto* pick = new QToolButton(content);
        pick->setObjectName(QString::fromLatin1(button));
        pick->setText(QStringLiteral("..."));
        pick->setEnabled(false);
        row->addWidget(name, 1);
        row->addWidget(pick);
        column->addWidget(chk);
        column->addLayout(row);
        m_categories.append({chk, name, pick, QVariant()});
        connect(chk, &QCheckBox::toggled, this,
                [this, chk] { RunCommand([this, chk] { categoryToggled(chk); }); });
        connect(pick, &QToolButton::clicked, this,
                [this, chk] { RunCommand([this, chk] { pickCategory(chk); }); });
        return std::make_tuple(chk, name, pick);
    };
    std::tie(chkGudang, edtGudang, btnGudang) =
        addCategory("chkGudang", QStringLiteral("Per Gudang"), "edtGudang", "btnGudang");
    std::tie(chkMerk, edtMerk, btnMerk) =
        addCategory("chkMerk", QStringLiteral("Per Merk"), "edtMerk", "btnMerk");
    std::tie(chkTipe, edtTipe, btnTipe) =
        addCategory("chkTipe", QStringLiteral("Per Tipe"), "edtTipe", "btnTipe");
    std::tie(chkPelanggan, edtPelanggan, btnPelanggan) =
        addCategory("chkPelanggan", QStringLiteral("Per Pelanggan"), "edtPelanggan", "btnPelanggan");
    std::tie(chkBarang, edtBarang, btnBarang) =
        addCategory("chkBarang", QStringLiteral("Per Barang"), "edtBarang", "btnBarang");

    // Rereads the list with the current categories; it does not change the categories themselves.
    btnFilterKategori = new QPushButton(QStringLiteral("Filter Berdasarkan Kategori"), content);
    btnFilterKategori->setObjectName(QStringLiteral("btnFilterKategori"));
    connect(btnFilterKategori, &QPushButton::clicked, this,
            [this] { RunCommand([this] { FilterExecute(); }); });
    column->addSpacing(6);
    column->addWidget(btnFilterKategori);
    // The ranking's order and length beside its button.
    auto* urutan = new QGroupBox(QStringLiteral("Urutan"), content);
    urutan->setObjectName(QStringLiteral("rgUrutan"));
    auto* urutanLayout = new QGridLayout(urutan);
    rbASC = new QRadioButton(QStringLiteral("ASC"), urutan);
    rbASC->setObjectName(QStringLiteral("rbASC"));
    rbDESC = new QRadioButton(QStringLiteral("DESC"), urutan);
    rbDESC->setObjectName(QStringLiteral("rbDESC"));
    // The ranking descends by default; CetakRatingExecute asks for descending order unless ASC is
    // checked.
    rbDESC->setChecked(true);
    auto* jumlahLabel = new QLabel(QStringLiteral("Jumlah"), urutan);
    spnJumlah = new QSpinBox(urutan);
    spnJumlah->setObjectName(QStringLiteral("spnJumlah"));
    // The value is passed as the ranking's length; per the tooltip, 0 means every item.
    spnJumlah->setRange(0, 100000);
    spnJumlah->setToolTip(QStringLiteral("0: semua barang"));
    urutanLayout->addWidget(rbASC, 0, 0);
    urutanLayout->addWidget(rbDESC, 0, 1);
    urutanLayout->addWidget(jumlahLabel, 1, 0);
    urutanLayout->addWidget(spnJumlah, 1, 1);
    column->addSpacing(10);
    column->addWidget(urutan);
    // The rating button lives in the roll-out rather than the option panel, but follows
    // _CetakRating like the others.
    btnOptRating = commandButton(content, "btnOptRating", _CetakRating);
    column->addWidget(btnOptRating);
    column->addStretch();
}

// --- the category filter -------------------------------------------------------------------

TfrmDataJual::TCategory* TfrmDataJual::category(QCheckBox* box) {
    // A linear search over the registered categories; a box that was never registered gives
    // nullptr.
    for (TCategory& c : m_categories)
        if (c.box == box)
            return &c;
    return nullptr;
}

const TfrmDataJual::TCategory* TfrmDataJual::category(QCheckBox* box) const {
    for (const TCategory& c : m_categories)
        if (c.box == box)
            return &c;
    return nullptr;
}

// A category contributes its id only when its box is ticked and its name field is non-empty;
// otherwise the filter gets a null QVariant. For goods, a null id becomes an empty kodebarang
// string.
TJualCategoryFilter TfrmDataJual::categoryFilter() const {
    TJualCategoryFilter f;
    auto idOf = [this](QCheckBox* box) {
        const TCategory* c = category(box);
        return c && box->isChecked() && !c->name->text().isEmpty() ? c->id : QVariant();
    };
    f.idgudang = idOf(chkGudang);
    f.idmerk = idOf(chkMerk);
    f.idtipe = idOf(chkTipe);
    f.idpelanggan = idOf(chkPelanggan);
    f.kodebarang = idOf(chkBarang).toString();
    return f;
}

// Ticking enables the name field and pick button. Unticking clears the name and id, then rereads
// the list only if a name was set, since only then did the filter change. In receivables mode the
// list SQL is fixed, so the list is not reread.
void TfrmDataJual::categoryToggled(QCheckBox* box) {
    TCategory* c = category(box);
    if (!c)
        return;
    const bool on = box->isChecked();
    c->name->setEnabled(on);
    c->pick->setEnabled(on);
    if (!on) {
        const bool hadName = !c->name->text().isEmpty();
        c->name->clear();
        c->id = QVariant();
        if (hadName && !receivablesMode())
            FilterExecute();
    }
}

// Ticking the box here emits toggled, which enables the field and button before the id and name
// are stored. A null id leaves the name empty, so categoryFilter ignores the category. The list is
// then reread with the new filter.
void TfrmDataJual::SetCategory(QCheckBox* box, const QVariant& id, const QString& name) {
    TCategory* c = category(box);
    if (!c)
        return;
    if (!box->isChecked())
        box->setChecked(true);
    c->id = id;
    c->name->setText(id.isNull() ? QString() : name);
    FilterExecute();
}

void TfrmDataJual::pickCategory(QCheckBox* box) {
    // Picking does nothing for an unticked category; an empty or cancelled pick leaves the current
    // choice as it was.
    if (!box->isChecked())
        return;
    if (box == chkGudang) {
        const TGudangPick p = PickGudang();
        if (!p.isNull())
            SetCategory(box, p.id, p.asalgudang);
    } else if (box == chkMerk) {
        const TMerkPick p = PickMerk();
        if (!p.isNull())
            SetCategory(box, p.id, p.merk);
    } else if (box == chkTipe) {
        const TTipePick p = PickTipe();
        if (!p.isNull())
            SetCategory(box, p.id, p.tipe);
    } else if (box == chkPelanggan) {
        const TPelangganPick p = PickPelanggan();
        if (!p.isNull())
            SetCategory(box, p.idpelanggan, p.nama);
    } else if (box == chkBarang) {
        // For goods, the search is grouped by kodebarang, and a result is accepted only when it
        // has a code.
        const TBarangRecord goods = CariBarang(QString(), QStringLiteral(" group by kodebarang "));
        if (!goods.kodebarang.isEmpty())
            SetCategory(box, goods.kodebarang, goods.nama);
    }
}

// --- list ------------------------------------------------------------------------------------

QString TfrmDataJual::ListSQL(const TKvPeriod& p) const {
    // The ticked categories stay in force whichever way the list is read again.
    return JualListTail(p.from, p.to, categoryFilter());
}

// In receivables mode, pending edits are posted and the list reads the SQL stored by
// StartJualPick; the period and categories play no part. Otherwise the base filter runs.
void TfrmDataJual::FilterExecute() {
    if (receivablesMode()) {
        PostEdits();
        qryDaftar->setSQL(m_receivablesSQL);
        RereadList(3);
        return;
    }
    TfrmDataDtlOpt::FilterExecute();
}

// Amount formats are set only on fields the open query has, so the receivables-only columns cause
// no error on the normal list.
void TfrmDataJual::AfterOpen() {
    qryDaftar->setDisplayFormat(QStringLiteral("tanggal"), QStringLiteral("dd mmmm yyyy"));
    for (const char* amount :
         {"subtotal1", "disknominal", "disknilai", "disktotal", "total", "totalygdibayarkan", "sisaHutang"})
        if (qryDaftar->fieldIndex(QString::fromLatin1(amount)) >= 0)
            qryDaftar->setDisplayFormat(QString::fromLatin1(amount), QStringLiteral(",0."));
}

// The detail amounts show two decimals, while the list's amounts are whole numbers.
void TfrmDataJual::AfterDetailOpen() {
    for (const char* amount : {"roundhargajual", "disknilai", "subtotal"})
        qryDtl->setDisplayFormat(QString::fromLatin1(amount), QStringLiteral(",0.00"));
}

// The footer counts the rows the list lets through and sums two columns. For example, three sales
// with totals 100000, 250000 and 50000 show "Total: 400,000". Receivables mode adds the sum of
// sisaHutang.
void TfrmDataJual::GetTotal() {
    if (!qryDaftar->active()) {
        ftrDaftar->clear();
        return;
    }
    QString text = QStringLiteral("%1 data    TOTAL    Disk Total: %2    Total: %3")
                       .arg(qryDaftar->recordCount())
                       .arg(amountText(columnSum(qryDaftar, QStringLiteral("disktotal")), ",0."),
                            amountText(columnSum(qryDaftar, QStringLiteral("total")), ",0."));
    if (receivablesMode())
        text += QStringLiteral("    Sisa Piutang: %1")
                    .arg(amountText(columnSum(qryDaftar, QStringLiteral("sisaHutang")), ",0."));
    ftrDaftar->setText(text);
}

// The Harga Jual figure sums the hargajual field, while the grid column shows roundhargajual.
void TfrmDataJual::GetDetailTotal() {
    if (!qryDtl->active()) {
        ftrDtl->clear();
        return;
    }
    ftrDtl->setText(QStringLiteral("%1 data    Harga Jual: %2    Subtotal: %3")
                        .arg(qryDtl->recordCount())
                        .arg(amountText(columnSum(qryDtl, QStringLiteral("hargajual")), ",0.00"),
                             amountText(columnSum(qryDtl, QStringLiteral("subtotal")), ",0.00")));
}

// The base updates its own actions first; the screen actions below copy or build on them.
void TfrmDataJual::UpdateActions() {
    TfrmDataDtlOpt::UpdateActions();
    // _LayoutCetakRating is the last action buildActions creates, so while it is null the screen
    // actions are not all there yet.
    if (!_LayoutCetakRating)
        return; // still being built
    const bool notEmpty = qryDaftar->active() && !qryDaftar->isEmpty();
    _Jual->setEnabled(_Insert->isEnabled());
    _Ubah->setEnabled(_Edit->isEnabled());
    _Hapus->setEnabled(_Delete->isEnabled());
    // A return takes back goods that left the stock: only a posted sale has any.
    _Retur->setEnabled(_Retur->isVisible() && notEmpty && !editing() && currentPosted() &&
                       HasRight(ReturMenuId, haUbah));
    // The delivery note can be printed in receivables mode; the list-based reports cannot.
    const bool print = notEmpty && mayPrint() && !receivablesMode();
    _CetakSuratJalan->setEnabled(notEmpty && mayPrint());
    _CetakDetail->setEnabled(print);
    _CetakMarginKotor->setEnabled(print);
    _CetakMarginKotorPerGrup->setEnabled(print);
    _CetakMKTanpaTT->setEnabled(print);
    btnMarginKotor->setEnabled(print);
    _CetakRating->setEnabled(print);
}

// --- commands --------------------------------------------------------------------------------

void TfrmDataJual::InsertExecute() {
    // The right is checked before the base command runs. The entry form opens with an empty key
    // for a new sale and rereads the list when it reports back.
    CheckCommandRight(haTambah);
    TfrmDataDtlOpt::InsertExecute();
    ShowEntry<TfrmJualBarang>(QString(), this, [this] { FilterExecute(); });
}

void TfrmDataJual::EditExecute() {
    // An empty or closed list aborts silently; EAbort carries no message.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    CheckCommandRight(haUbah);
    TfrmDataDtlOpt::EditExecute();
    ShowEntry<TfrmJualBarang>(currentKey(), this, [this] { FilterExecute(); });
}

void TfrmDataJual::DeleteExecute() {
    // The right is checked only once there is a row, so an empty list never shows a rights error.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    CheckCommandRight(haHapus);
    // A posted sale is on the stock card: it is un-posted first.
    if (currentPosted())
        throw EAbort();
    TfrmDataDtlOpt::DeleteExecute();
}

void TfrmDataJual::DeleteStatements() {
    // The sale's rows are removed through TJualDocument in the list's own database, keyed by the
    // current nonota.
    TJualDocument::DeleteStatements(qryDaftar->database(), currentKey());
}

void TfrmDataJual::ReportDeleteError(const std::exception& e) {
    // Delete errors are reported the way other document screens report them.
    ReportDocumentDeleteError(e);
}

void TfrmDataJual::PostingExecute() {
    // Posting goes through the base form, which uses the register set up in the constructor.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    CheckCommandRight(haUbah);
    TfrmDataDtlOpt::PostingExecute();
}

void TfrmDataJual::ReturExecute() {
    // Only a posted sale can be returned, which matches the rule UpdateActions applies to the
    // button.
    if (!qryDaftar->active() || qryDaftar->isEmpty() || !currentPosted())
        throw EAbort();
    if (!HasRight(ReturMenuId, haUbah))
        ShowError(CommandRightMessage, true);
    // Opens the return document for this sale and rereads the list when it reports back. When no
    // such document can be opened, an information message names the menu instead.
    if (!OpenDocumentFor(ReturMenuId, currentKey(), this, [this] { FilterExecute(); }))
        ShowInfo(QStringLiteral("Menu %1 belum tersedia di versi ini.").arg(MenuName(ReturMenuId)));
}

// The callers pass mode 0 to print and 2 to open the layout. Without a current key the command
// aborts. EKvError becomes a warning naming the document kind; other exceptions pass through.
void TfrmDataJual::printNote(NDokumen kind, int mode) {
    const QString key = currentKey();
    if (key.isEmpty())
        throw EAbort();
    try {
        PrintNota(kind, key, mode);
    } catch (const EKvError& e) {
        const QString what = kind == dokSuratJalan ? QStringLiteral("Tidak bisa mencetak Surat Jalan ")
                                                   : QStringLiteral("Tidak bisa mencetak nota");
        ShowWarning(what + QStringLiteral("\nPesan kesalahan : ") + e.message());
    }
}

void TfrmDataJual::ReprintExecute() {
    // The base reprint runs first, then the current sale's note is printed.
    TfrmDataDtlOpt::ReprintExecute();
    printNote(dokJual, 0);
}

void TfrmDataJual::LayoutNotaExecute() {
    printNote(dokJual, 2);
}

void TfrmDataJual::CetakSuratJalanExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    // The right is checked only once there is a row, as in the other commands.
    CheckCommandRight(haCetak);
    printNote(dokSuratJalan, 0);
}

void TfrmDataJual::LayoutSuratJalanExecute() {
    printNote(dokSuratJalan, 2);
}

// Nothing happens without a report component. Design mode skips the print right. Pending edits are
// posted so the report reads saved data. An empty result stops the command, with a message only
// when printing, so a layout cannot be opened on empty data.
void TfrmDataJual::runReport(const QString& templateFile, const QString& alias, const QString& sql,
                             bool design) {
    if (!report())
        return;
    if (!design)
        CheckCommandRight(haCetak);
    PostEdits();
    qryCetak->close();
    qryCetak->setSQL(sql);
    qryCetak->open();
    SetFieldFormats(qryCetak, {}, {});
    if (qryCetak->isEmpty()) {
        if (!design)
            ShowInfo(QStringLiteral("Data tidak ditemukan"));
        return;
    }
    // An open preview is closed before the template, alias and dataset are swapped under it.
    if (previewShowing())
        ClosePreview();
    report()->FileName = ReportDir() + templateFile;
    report()->Alias = alias;
    report()->Dataset = qryCetak;
    if (design)
        DesignReport();
    else
        PreviewReport();
}

void TfrmDataJual::CetakExecute() {
    // The list report is refused in receivables mode, because its query is built from the period
    // and categories, not from the receivables SQL.
    if (!qryDaftar->active() || qryDaftar->isEmpty() || receivablesMode())
        throw EAbort();
    const TKvPeriod p = period();
    // The last argument selects the list form of the lines query; the detail report passes false.
    runReport(ListReportTemplate, QStringLiteral("PenjualanBarang"),
              JualLinesReportSQL(p.from, p.to, categoryFilter(), true), false);
}

void TfrmDataJual::LayoutExecute() {
    // Unlike CetakExecute, the layout opens whatever the list holds, provided the report query
    // returns rows.
    const TKvPeriod p = period();
    runReport(ListReportTemplate, QStringLiteral("PenjualanBarang"),
              JualLinesReportSQL(p.from, p.to, categoryFilter(), true), true);
}

void TfrmDataJual::CetakDetailExecute(bool design) {
    if (receivablesMode())
        throw EAbort();
    const TKvPeriod p = period();
    runReport(DetailReportTemplate, QStringLiteral("CetakDetailJ"),
              JualLinesReportSQL(p.from, p.to, categoryFilter(), false), design);
}

void TfrmDataJual::CetakMarginExecute(TMarginVariant variant, bool design) {
    if (receivablesMode())
        throw EAbort();
    const TKvPeriod p = period();
    // The variant picks both the template and the query, so the three margin reports share one
    // alias.
    runReport(MarginTemplateName(variant), QStringLiteral("MarginKotorJ"),
              JualMarginSQL(p.from, p.to, categoryFilter(), variant), design);
}

void TfrmDataJual::CetakRatingExecute(bool design) {
    if (receivablesMode())
        throw EAbort();
    // The ranking takes only the period, order and length; the ticked categories do not apply to
    // it.
    const TKvPeriod p = period();
    // The ranking's template is the one of the printed notes: its rows are "Nota".
    runReport(RatingTemplate, QStringLiteral("Nota"),
              JualRatingSQL(p.from, p.to, !rbASC->isChecked(), spnJumlah->value()), design);
}

// --- pick --------------------------------------------------------------------------------------

void TfrmDataJual::StartJualPick(const QString& keyword, const QString& sql, const QString& mode) {
    // Pick mode shows the option buttons only to users with the status right. It hides the return
    // command and the sort panel, and moves the search panel above the list.
    SetFormOwner(this, nullptr);
    pnlOptButton->setVisible(HasRight(MenuId, haStatus));
    SetPickMode(true);
    // The search box goes above the list.
    if (auto* layout = qobject_cast<QBoxLayout*>(pnlBottom->parentWidget()->layout())) {
        layout->removeWidget(pnlBottom);
        layout->insertWidget(0, pnlBottom);
    }
    pnlBottom->show();
    _Retur->setVisible(false);
    pnlSortir->hide();
    // Receivables mode starts only when the mode matches and an SQL is given. It keeps that SQL
    // for FilterExecute, adds the remaining-amount column and hides the options.
    if (mode == QLatin1String(ReceivablesMode) && !sql.isEmpty()) {
        m_receivablesSQL = sql;
        SetColumns({{QStringLiteral("nonota"), QStringLiteral("No.Nota")},
                    {QStringLiteral("nofaktur"), QStringLiteral("No.Faktur Penjualan")},
                    {QStringLiteral("tanggal"), QStringLiteral("Tanggal")},
                    {QStringLiteral("namapelanggan"), QStringLiteral("Pelanggan")},
                    {QStringLiteral("disktotal"), QStringLiteral("Disk Total")},
                    {QStringLiteral("total"), QStringLiteral("Total")},
                    {QStringLiteral("posting"), QStringLiteral("Posting")},
                    {QStringLiteral("sisaHutang"), QStringLiteral("Sisa Piutang")}});
        pnlOption->hide();
    }
    edtKeyword->setText(keyword);
    // The keyword is applied before the first read, so the picker opens already filtered.
    qryDaftar->setKeywordFilter(keyword, false);
    FilterExecute();
    edtKeyword->setFocus();
    UpdateActions();
}

TDataJual PickJual(const QString& keyword, const QString& sql, const QString& mode) {
    TDataJual result;
    // The QPointer turns null if the form is destroyed while its dialog runs, so it is checked
    // before use after exec().
    QPointer<TfrmDataJual> form(new TfrmDataJual(nullptr));
    bool started = false;
    RunCommand([&] {
        form->StartJualPick(keyword, sql, mode);
        started = true;
    });
    // A failed start leaves the default result; deleting through a null QPointer is a no-op.
    if (!started) {
        delete form.data();
        return result;
    }
    CentreOnMainForm(form.data());
    const int answer = form->exec();
    if (form && answer == QDialog::Accepted) {
        // What is owed may have changed while the list was open.
        if (form->receivablesMode())
            RunCommand([&] { form->RereadList(0); });
        const QVariantMap row = form->CurrentValues();
        if (!row.isEmpty()) {
            result.tanggal = row.value(QStringLiteral("tanggal")).toDateTime();
            result.idpelanggan = row.value(QStringLiteral("idpelanggan"));
            result.idgudang = row.value(QStringLiteral("idgudang"));
            result.nonota = row.value(QStringLiteral("nonota")).toString();
            result.namapelanggan = row.value(QStringLiteral("namapelanggan")).toString();
            result.alamat = row.value(QStringLiteral("alamat")).toString();
            result.nofaktur = row.value(QStringLiteral("nofaktur")).toString();
            result.asalgudang = row.value(QStringLiteral("asalgudang")).toString();
            // Keys are matched ignoring case, so a key spelled "SISAHUTANG" still fills
            // sisaHutang. A missing field gives the default Decimal.
            auto amount = [&row](const char* field) {
                for (auto it = row.cbegin(); it != row.cend(); ++it)
                    if (it.key().compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                        return decimalOf(it.value());
                return Decimal();
            };
            result.total = amount("total");
            result.totalygdibayarkan = amount("totalygdibayarkan");
            result.sisaHutang = amount("sisaHutang");
        }
    }
    // The picker is destroyed on every path once its values are copied.
    delete form.data();
    return result;
}

// --- show routine ------------------------------------------------------------------------------

void ShowDataJual() {
    // Without the status right an error is shown before anything else.
    if (!HasRight(TfrmDataJual::MenuId, haStatus))
        ShowError(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    // Only one list exists: an open one is brought to the front instead of creating another.
    if (QWidget* open =
            FindForm(QString::fromLatin1(TfrmDataJual::staticMetaObject.className()), qApp, true)) {
        BringFormToFront(open);
        return;
    }
    // The form stays in unique_ptr while it is set up, so an exception from the first read deletes
    // it. Ownership is released only when it is handed to ShowChildForm.
    std::unique_ptr<TfrmDataJual> form(new TfrmDataJual);
    form->pnlOption->show();
    form->pnlSortir->show();
    form->FilterExecute();
    // The sort panel is collapsed after the first read, so it starts small but stays available.
    form->pnlSortir->setCollapsed(true);
    form->ApplyWindowState(Qt::WindowMaximized);
    TfrmDataJual* shown = form.release();
    ShowChildForm(shown);
    BringFormToFront(shown);
}
