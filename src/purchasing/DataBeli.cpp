/*
 * The purchase register screen. It lists purchases over a period, shows the chosen purchase's
 * lines in a detail grid, and narrows both the list and its reports by optional categories
 * (warehouse, brand, type, supplier, goods) held in m_categories. Its insert and edit commands
 * open TfrmBeliBarang, which re-reads the list when it hands back. Edit and delete first re-check
 * the purchase's flags on the database, because the list can be out of date. The same form also
 * works as a modal picker through PickPembelian, and in payables mode it reads a caller-given SQL
 * and adds a "Sisa Hutang" column instead of using the period and category filter.
 */
#include "DataBeli.h"

#include "BeliBarang.h"
#include "BeliDocument.h"
#include "CariBarang.h"
#include "DataGudang.h"
#include "DataMerk.h"
#include "DataSupplier.h"
#include "DataTipe.h"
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
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

const QString CommandRightMessage = QStringLiteral("Anda tidak diperkenankan mengakses perintah ini");
// ReportDeleteError compares a message against this text to recognise the refusal raised by
// checkNotReferenced, so the two must stay identical.
const QString UsedForDeleteMessage = QStringLiteral("Data sudah digunakan, jadi tidak bisa dihapus");
const QString UsedForEditMessage = QStringLiteral("Data sudah digunakan, jadi tidak bisa diubah");
const QString ListReportTemplate = QStringLiteral("DataPembelianBarang.fr3");
const QString DetailReportTemplate = QStringLiteral("LapPembelianBarangDetail.fr3");

// The action is added to the owner with WidgetWithChildrenShortcut, so its shortcut fires only
// while focus is inside this form or one of its children.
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
    auto follow = [b, action] {
        b->setText(action->text());
        b->setIcon(action->icon());
        b->setEnabled(action->isEnabled());
        // setVisible is called only when the button differs from the action, e.g. hidden button
        // plus visible action, or shown button plus hidden action; otherwise the button is left
        // alone.
        if (b->isHidden() == action->isVisible())
            b->setVisible(action->isVisible());
    };
    follow();
    // The button keeps tracking later changes to the action's text, icon, enabled and visible
    // state. Because the connection uses the button as context, it ends when the button is
    // destroyed.
    QObject::connect(action, &QAction::changed, b, follow);
    QObject::connect(b, &QToolButton::clicked, action, &QAction::trigger);
    return b;
}

// Null or invalid values give a default Decimal, the same value a columnSum starts from. Int and
// LongLong convert directly. Anything else, such as a double or a numeric string, goes through its
// text.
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
    // A field the current SQL does not return yields the starting sum rather than an error.
    if (i < 0)
        return sum;
    for (int row = 0; row < ds->recordCount(); ++row)
        sum += decimalOf(ds->value(row, i));
    return sum;
}

QString amountText(const Decimal& value, const char* format) {
    return FormatFloat(QString::fromLatin1(format), value);
}

// Only the payables picker asks for the extra "Sisa Hutang" column.
QList<TKvColumn> listColumns(bool withSisaHutang) {
    QList<TKvColumn> columns = {{QStringLiteral("nofaktur"), QStringLiteral("No.Pembelian")},
                                {QStringLiteral("nonota"), QStringLiteral("No.Faktur Pembelian")},
                                {QStringLiteral("tanggal"), QStringLiteral("Tanggal")},
                                {QStringLiteral("namasupplier"), QStringLiteral("Supplier")},
                                {QStringLiteral("disktotal"), QStringLiteral("Diskon Total")},
                                {QStringLiteral("total"), QStringLiteral("Total")},
                                {QStringLiteral("posting"), QStringLiteral("Posting")},
                                {QStringLiteral("pembayaran"), QStringLiteral("Pembayaran")},
                                {QStringLiteral("retur"), QStringLiteral("Retur")}};
    if (withSisaHutang)
        columns.append({QStringLiteral("sisaHutang"), QStringLiteral("Sisa Hutang")});
    return columns;
}

} // namespace

TfrmDataBeli::TfrmDataBeli(QWidget* parent) : TfrmDataDtlOpt(parent) {
    setObjectName(QStringLiteral("frmDataBeli"));
    SetTitle(QStringLiteral("Data Pembelian"), MenuActionIcon(QStringLiteral("_PembelianBarang")));
    SetMenuId(MenuId);

    // Reports read through this separate read-only dataset, so report SQL never replaces the
    // list's query.
    qryCetak = new TKvDataset(TKvDB::instance(), this);
    qryCetak->setObjectName(QStringLiteral("qryCetak"));
    qryCetak->setReadOnly(true);

    SetReport(ReportDir() + ListReportTemplate, QStringLiteral("PembelianBarang"));
    SetBaseSQL(BeliListBaseSQL());
    qryDaftar->setUpdateTable(QStringLiteral("beli"));
    // nofaktur is the key that currentKey, locate and the detail link below rely on.
    qryDaftar->setKeyFields({QStringLiteral("nofaktur")});
    SetColumns(listColumns(false));
    DrawCheckCell({QStringLiteral("posting"), QStringLiteral("pembayaran"), QStringLiteral("retur")}, {1},
                  dbgDaftar);
    dbgDaftar->verticalHeader()->show();

    // The detail rows are those whose bd.nofaktur equals the current list row's nofaktur, ordered
    // by bd.nourut.
    SetDetail(BeliDetailBaseSQL(), QStringLiteral("bd.nofaktur"), QStringLiteral("nofaktur"),
              QStringLiteral("bd.nourut"));
    SetDetailColumns({{QStringLiteral("kode"), QStringLiteral("Kode")},
                      {QStringLiteral("namabarang"), QStringLiteral("Barang")},
                      {QStringLiteral("qty"), QStringLiteral("Qty")},
                      {QStringLiteral("satuan"), QStringLiteral("Satuan")},
                      {QStringLiteral("hargabeli"), QStringLiteral("Harga Beli")},
                      {QStringLiteral("diskpersen"), QStringLiteral("Diskon %")},
                      {QStringLiteral("disknilai"), QStringLiteral("Diskon Nilai")},
                      {QStringLiteral("diskabc"), QStringLiteral("Diskon (a+b+c)")},
                      {QStringLiteral("subtotalDetail"), QStringLiteral("Subtotal")},
                      {QStringLiteral("memo"), QStringLiteral("Memo")}});
    // The row numbers are the lines' "No.".
    dbgDtl->verticalHeader()->show();

    TKvRegister r;
    // The posting definition comes from the document, and its un-post condition is extended below
    // before the register is set.
    r.document = TBeliDocument::PostingDef();
    // A return or an exchange entered without a flag set still holds the goods this purchase
    // brought in.
    r.document.unpostCondition +=
        QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM returbeli rb WHERE rb.nofaktur = beli.nofaktur)"
                       " AND NOT EXISTS (SELECT 1 FROM penukaran_supplier ts"
                       " WHERE ts.nopembelian = beli.nofaktur)");
    r.unpostFlags = {QStringLiteral("retur"), QStringLiteral("pembayaran")};
    r.dateColumn = QStringLiteral("bl.tanggal");
    r.orderBy = QStringLiteral("bl.tanggal desc, bl.nonota desc");
    SetRegister(r);
    _Reprint->setVisible(true);

    // Actions must exist before buildCommands, because commandButton reads _Retur and
    // _CetakDetail. UpdateActions comes last, once every action is built.
    buildActions();
    buildCommands();
    buildSortir();
    UpdateActions();
}

TfrmDataBeli::~TfrmDataBeli() = default;

void TfrmDataBeli::buildActions() {
    _Insert->setText(QStringLiteral("PEM&BELIAN"));
    _Edit->setText(QStringLiteral("&Ubah"));
    _Delete->setText(QStringLiteral("&Hapus"));
    // These Ctrl+F1 to Ctrl+F3 aliases only trigger the base insert, edit and delete actions, so
    // the same checks run. UpdateActions copies those actions' enabled state onto them.
    _Beli = screenAction(this, "_Beli", QStringLiteral("PEM&BELIAN"), QKeySequence(Qt::CTRL | Qt::Key_F1));
    _Ubah = screenAction(this, "_Ubah", QStringLiteral("&Ubah"), QKeySequence(Qt::CTRL | Qt::Key_F2));
    _Hapus = screenAction(this, "_Hapus", QStringLiteral("&Hapus"), QKeySequence(Qt::CTRL | Qt::Key_F3));
    connect(_Beli, &QAction::triggered, _Insert, &QAction::trigger);
    connect(_Ubah, &QAction::triggered, _Edit, &QAction::trigger);
    connect(_Hapus, &QAction::triggered, _Delete, &QAction::trigger);

    _Retur = screenAction(this, "_Retur", QStringLiteral("&Retur"));
    _CetakDetail = screenAction(this, "_CetakDetail", QStringLiteral("Cetak Detail"));
    _LayoutCetakDetail = screenAction(this, "_LayoutCetakDetail", QStringLiteral("Layout Cetak Detail"),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9));
    _Retur->setIcon(KvGlyph(4));
    _CetakDetail->setIcon(KvGlyph(10));

    ConnectCommand(_Retur, this, [this] { ReturExecute(); });
    ConnectCommand(_CetakDetail, this, [this] { CetakDetailExecute(false); });
    ConnectCommand(_LayoutCetakDetail, this, [this] { CetakDetailExecute(true); });
}

void TfrmDataBeli::buildCommands() {
    // The extra command buttons are appended to the option panel's vertical layout, below whatever
    // it already holds.
    auto* buttons = qobject_cast<QVBoxLayout*>(pnlOptButton->layout());
    btnOptRetur = commandButton(pnlOptButton, "btnOptRetur", _Retur);
    btnOptCetakDetail = commandButton(pnlOptButton, "btnOptCetakDetail", _CetakDetail);
    btnPembayaran = new QToolButton(pnlOptButton);
    btnPembayaran->setObjectName(QStringLiteral("btnPembayaran"));
    btnPembayaran->setText(QStringLiteral("Pemba&yaran"));
    // btnPembayaran has no action behind it and starts hidden.
    btnPembayaran->hide();
    for (QWidget* w : {static_cast<QWidget*>(btnOptRetur), static_cast<QWidget*>(btnOptCetakDetail),
                       static_cast<QWidget*>(btnPembayaran)})
        buttons->addWidget(w);
}

void TfrmDataBeli::buildSortir() {
    pnlSortir = new TKvRollOut(QStringLiteral("Sortir >>"), 250, this);
    pnlSortir->setObjectName(QStringLiteral("pnlSortir"));
    bodyLayout()->addWidget(pnlSortir);
    QWidget* content = pnlSortir->content();
    QVBoxLayout* column = pnlSortir->contentLayout();

    // Each category is a tick box that enables a read-only name and a "..." picker. The trio is
    // registered in m_categories with a null id, and both handlers run inside RunCommand.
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
    std::tie(chkSupplier, edtSupplier, btnSupplier) =
        addCategory("chkSupplier", QStringLiteral("Per Supplier"), "edtSupplier", "btnSupplier");
    std::tie(chkBarang, edtBarang, btnBarang) =
        addCategory("chkBarang", QStringLiteral("Per Barang"), "edtBarang", "btnBarang");

    btnFilterKategori = new QPushButton(QStringLiteral("Filter Berdasarkan Kategori"), content);
    btnFilterKategori->setObjectName(QStringLiteral("btnFilterKategori"));
    connect(btnFilterKategori, &QPushButton::clicked, this,
            [this] { RunCommand([this] { FilterExecute(); }); });
    column->addSpacing(6);
    column->addWidget(btnFilterKategori);
    column->addStretch();
}

// --- the category filter -------------------------------------------------------------------

TfrmDataBeli::TCategory* TfrmDataBeli::category(QCheckBox* box) {
    for (TCategory& c : m_categories)
        if (c.box == box)
            return &c;
    return nullptr;
}

const TfrmDataBeli::TCategory* TfrmDataBeli::category(QCheckBox* box) const {
    for (const TCategory& c : m_categories)
        if (c.box == box)
            return &c;
    return nullptr;
}

TBeliCategoryFilter TfrmDataBeli::categoryFilter() const {
    TBeliCategoryFilter f;
    // A category counts only when it is ticked and has a name. A ticked "Per Merk" with nothing
    // picked yet gives a null id, so no brand condition is applied.
    auto idOf = [this](QCheckBox* box) {
        const TCategory* c = category(box);
        return c && box->isChecked() && !c->name->text().isEmpty() ? c->id : QVariant();
    };
    f.idgudang = idOf(chkGudang);
    f.idmerk = idOf(chkMerk);
    f.idtipe = idOf(chkTipe);
    f.idsupplier = idOf(chkSupplier);
    // For goods the stored id is the kodebarang code, which the filter takes as text.
    f.kodebarang = idOf(chkBarang).toString();
    return f;
}

void TfrmDataBeli::categoryToggled(QCheckBox* box) {
    TCategory* c = category(box);
    if (!c)
        return;
    const bool on = box->isChecked();
    c->name->setEnabled(on);
    c->pick->setEnabled(on);
    // Unticking clears the name and id. The list is read again only if a name was set, since
    // otherwise nothing changed. Payables mode skips the reread because its SQL ignores
    // categories.
    if (!on) {
        const bool hadName = !c->name->text().isEmpty();
        c->name->clear();
        c->id = QVariant();
        if (hadName && !payablesMode())
            FilterExecute();
    }
}

void TfrmDataBeli::SetCategory(QCheckBox* box, const QVariant& id, const QString& name) {
    TCategory* c = category(box);
    if (!c)
        return;
    // Ticking the box emits toggled, which enables its edits before the filter runs.
    if (!box->isChecked())
        box->setChecked(true);
    c->id = id;
    // A null id leaves the name empty, so categoryFilter drops this category.
    c->name->setText(id.isNull() ? QString() : name);
    FilterExecute();
}

void TfrmDataBeli::pickCategory(QCheckBox* box) {
    // Picking works only on a ticked category, and the name currently shown is used as the search
    // keyword.
    if (!box->isChecked())
        return;
    TCategory* c = category(box);
    const QString keyword = c ? c->name->text() : QString();
    if (box == chkGudang) {
        const TGudangPick p = PickGudang(keyword);
        if (!p.isNull())
            SetCategory(box, p.id, p.asalgudang);
    } else if (box == chkMerk) {
        const TMerkPick p = PickMerk(keyword);
        if (!p.isNull())
            SetCategory(box, p.id, p.merk);
    } else if (box == chkTipe) {
        const TTipePick p = PickTipe(keyword);
        if (!p.isNull())
            SetCategory(box, p.id, p.tipe);
    } else if (box == chkSupplier) {
        const TSupplierPick p = PickSupplier(keyword);
        if (!p.isNull())
            SetCategory(box, p.idsupplier, p.nama);
    } else if (box == chkBarang) {
        // The goods search groups by kodebarang; an empty code means nothing was chosen.
        const TBarangRecord goods = CariBarang(keyword, QStringLiteral(" group by kodebarang "));
        if (!goods.kodebarang.isEmpty())
            SetCategory(box, goods.kodebarang, goods.nama);
    }
}

// --- list ------------------------------------------------------------------------------------

QString TfrmDataBeli::ListSQL(const TKvPeriod& p) const {
    // The ticked categories stay in force whichever way the list is read again.
    return BeliListTail(p.from, p.to, categoryFilter());
}

// In payables mode the list always runs the SQL given to StartBeliPick, so period and categories
// do not apply.
void TfrmDataBeli::FilterExecute() {
    if (payablesMode()) {
        PostEdits();
        qryDaftar->setSQL(m_payablesSQL);
        RereadList(3);
        return;
    }
    TfrmDataDtlOpt::FilterExecute();
}

void TfrmDataBeli::AfterOpen() {
    qryDaftar->setDisplayFormat(QStringLiteral("tanggal"), QStringLiteral("dd mmmm yyyy"));
    // Each format is set only if the field exists, because the payables SQL and the normal list
    // return different columns.
    for (const char* amount :
         {"disknominal", "disknilai", "disktotal", "total", "totalygdibayarkan", "sisaHutang"})
        if (qryDaftar->fieldIndex(QString::fromLatin1(amount)) >= 0)
            qryDaftar->setDisplayFormat(QString::fromLatin1(amount), QStringLiteral(",0."));
}

void TfrmDataBeli::AfterDetailOpen() {
    for (const char* amount : {"hargabeli", "disknilai", "subtotalDetail"})
        qryDtl->setDisplayFormat(QString::fromLatin1(amount), QStringLiteral(",0.00"));
}

// The footer shows the row count and sums over the rows the dataset's filter lets through, with
// the "Sisa Hutang" sum added only in payables mode.
void TfrmDataBeli::GetTotal() {
    if (!qryDaftar->active()) {
        ftrDaftar->clear();
        return;
    }
    QString text = QStringLiteral("%1 data    TOTAL    Diskon Total: %2    Total: %3")
                       .arg(qryDaftar->recordCount())
                       .arg(amountText(columnSum(qryDaftar, QStringLiteral("disktotal")), ",0."),
                            amountText(columnSum(qryDaftar, QStringLiteral("total")), ",0."));
    if (payablesMode())
        text += QStringLiteral("    Sisa Hutang: %1")
                    .arg(amountText(columnSum(qryDaftar, QStringLiteral("sisaHutang")), ",0."));
    ftrDaftar->setText(text);
}

void TfrmDataBeli::GetDetailTotal() {
    if (!qryDtl->active()) {
        ftrDtl->clear();
        return;
    }
    ftrDtl->setText(QStringLiteral("%1 data    Harga Beli: %2    Subtotal: %3")
                        .arg(qryDtl->recordCount())
                        .arg(amountText(columnSum(qryDtl, QStringLiteral("hargabeli")), ",0.00"),
                             amountText(columnSum(qryDtl, QStringLiteral("subtotalDetail")), ",0.00")));
}

void TfrmDataBeli::UpdateActions() {
    TfrmDataDtlOpt::UpdateActions();
    if (!_LayoutCetakDetail)
        return; // still being built
    // Retur needs both this form's posted state and the right on the return menu, not this one.
    const bool notEmpty = qryDaftar->active() && !qryDaftar->isEmpty();
    _Beli->setEnabled(_Insert->isEnabled());
    _Ubah->setEnabled(_Edit->isEnabled());
    _Hapus->setEnabled(_Delete->isEnabled());
    // A return sends back goods that came into stock: only a posted purchase has any.
    _Retur->setEnabled(_Retur->isVisible() && notEmpty && !editing() && currentPosted() &&
                       HasRight(ReturMenuId, haUbah));
    // The detail print uses the period and category SQL, which payables mode does not use, so it
    // is disabled there.
    _CetakDetail->setEnabled(notEmpty && mayPrint() && !payablesMode());
}

// --- commands --------------------------------------------------------------------------------

void TfrmDataBeli::InsertExecute() {
    // The right is checked before the base command runs. An empty number opens a new purchase, and
    // FilterExecute is passed so the list is read again.
    CheckCommandRight(haTambah);
    TfrmDataDtlOpt::InsertExecute();
    ShowEntry<TfrmBeliBarang>(QString(), this, [this] { FilterExecute(); });
}

// Columns 1 to 4 are the retur and pembayaran flags and the existence of a settlement and of a
// return. Any non-zero one raises the given refusal. A missing row, or one posted since the list
// was read, raises the changed-by-other message. The flags are tested first, so a purchase that is
// both posted and paid gets the refusal.
void TfrmDataBeli::checkNotReferenced(const QString& nofaktur, const QString& refusal) const {
    // On the list's own connection: inside a delete it reads under the header's lock.
    TKvDataset state(qryDaftar->database());
    state.setReadOnly(true);
    state.setSQL(
        QStringLiteral("SELECT posting, retur, pembayaran,"
                       " EXISTS(SELECT 1 FROM pembayaran_penyelesaian pp WHERE pp.nofaktur = b.nofaktur),"
                       " EXISTS(SELECT 1 FROM returbeli rb WHERE rb.nofaktur = b.nofaktur)"
                       " FROM beli b WHERE b.nofaktur = ") +
        Quote(nofaktur));
    state.open();
    // The row was deleted on another workstation.
    if (state.isEmpty())
        throw EKvError(ChangedByOtherMessage());
    for (int i = 1; i < 5; ++i)
        if (state.value(0, i).toInt() != 0)
            throw EKvError(refusal);
    if (state.value(0, 0).toInt() != 0)
        throw EKvError(ChangedByOtherMessage());
}

void TfrmDataBeli::EditExecute() {
    // An empty or closed list aborts silently.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    CheckCommandRight(haUbah);
    TfrmDataDtlOpt::EditExecute();
    const QString key = currentKey();
    // The list may be older than a payment or return entered on another workstation.
    try {
        checkNotReferenced(key, UsedForEditMessage);
    } catch (const EKvError& e) {
        ShowWarning(e.message());
        FilterExecute();
        qryDaftar->locate(QStringLiteral("nofaktur"), key);
        throw EAbort();
    }
    ShowEntry<TfrmBeliBarang>(key, this, [this] { FilterExecute(); });
}

void TfrmDataBeli::DeleteExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    CheckCommandRight(haHapus);
    // A posted purchase is on the stock card: it is un-posted first.
    if (currentPosted())
        throw EAbort();
    TfrmDataDtlOpt::DeleteExecute();
}

void TfrmDataBeli::DeleteStatements() {
    // Under the header's lock: a payment or return is refused even where no foreign key would.
    const QString key = currentKey();
    // The check and the delete statements run on the same connection, so the check sees the header
    // as locked by the delete.
    checkNotReferenced(key, UsedForDeleteMessage);
    TBeliDocument::DeleteStatements(qryDaftar->database(), key);
}

void TfrmDataBeli::ReportDeleteError(const std::exception& e) {
    const auto* kv = dynamic_cast<const EKvError*>(&e);
    const auto* db = dynamic_cast<const EDatabaseError*>(&e);
    // Error 1451 is MySQL's "row is referenced" foreign-key error. Together with the refusal from
    // checkNotReferenced, it is shown as the plain "already used" warning.
    if ((db && db->errorCode() == 1451) || (kv && !db && kv->message() == UsedForDeleteMessage)) {
        ShowWarning(UsedForDeleteMessage);
        return;
    }
    // Other database errors that carry a code are shown with their message and number; everything
    // else goes to the base handler.
    if (db && db->errorCode() != 0) {
        ShowWarning(QStringLiteral("Terjadi kesalahan\r\n%1\r\nError Code : %2")
                        .arg(db->message())
                        .arg(db->errorCode()));
        return;
    }
    TfrmDataDtlOpt::ReportDeleteError(e);
}

void TfrmDataBeli::PostingExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    CheckCommandRight(haUbah);
    TfrmDataDtlOpt::PostingExecute();
}

void TfrmDataBeli::ReturExecute() {
    // Only a posted purchase can be returned. A missing return right shows the rights error.
    if (!qryDaftar->active() || qryDaftar->isEmpty() || !currentPosted())
        throw EAbort();
    if (!HasRight(ReturMenuId, haUbah))
        ShowError(CommandRightMessage, true);
    // OpenDocumentFor returning false means the return menu cannot be opened, and the user is told
    // so.
    if (!OpenDocumentFor(ReturMenuId, currentKey(), this, [this] { FilterExecute(); }))
        ShowInfo(QStringLiteral("Menu %1 belum tersedia di versi ini.").arg(MenuName(ReturMenuId)));
}

// Reprint passes mode 0 and the note layout passes mode 2.
void TfrmDataBeli::printNote(int mode) {
    PrintCurrentNote(dokBeli, mode, QStringLiteral("\r\n"));
}

void TfrmDataBeli::ReprintExecute() {
    TfrmDataDtlOpt::ReprintExecute();
    printNote(0);
}

void TfrmDataBeli::LayoutNotaExecute() {
    printNote(2);
}

void TfrmDataBeli::runReport(const QString& templateFile, const QString& alias, const QString& sql,
                             bool design) {
    // Without a report component, printing and designing both do nothing.
    if (!report())
        return;
    // Only printing checks the print right; designing does not.
    if (!design)
        CheckCommandRight(haCetak);
    PostEdits();
    // The print dataset is closed before its SQL changes, then reopened on the new query.
    qryCetak->close();
    qryCetak->setSQL(sql);
    qryCetak->open();
    SetFieldFormats(qryCetak, {}, {});
    // An empty result ends the command. The "not found" message is shown only when printing;
    // designing also stops without opening the designer.
    if (qryCetak->isEmpty()) {
        if (!design)
            ShowInfo(QStringLiteral("Data tidak ditemukan"));
        return;
    }
    // An open preview is closed before the report is pointed at another template and dataset.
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

void TfrmDataBeli::CetakExecute() {
    // The list print needs a non-empty list and is refused in payables mode. Layout below has
    // neither guard.
    if (!qryDaftar->active() || qryDaftar->isEmpty() || payablesMode())
        throw EAbort();
    const TKvPeriod p = period();
    runReport(ListReportTemplate, QStringLiteral("PembelianBarang"),
              BeliLinesReportSQL(p.from, p.to, categoryFilter(), true), false);
}

void TfrmDataBeli::LayoutExecute() {
    const TKvPeriod p = period();
    runReport(ListReportTemplate, QStringLiteral("PembelianBarang"),
              BeliLinesReportSQL(p.from, p.to, categoryFilter(), true), true);
}

void TfrmDataBeli::CetakDetailExecute(bool design) {
    if (payablesMode())
        throw EAbort();
    const TKvPeriod p = period();
    // Both reports use the period and categories, but the detail print gets a different last
    // argument and its own template and alias.
    runReport(DetailReportTemplate, QStringLiteral("CetakDetail"),
              BeliLinesReportSQL(p.from, p.to, categoryFilter(), false), design);
}

// --- pick --------------------------------------------------------------------------------------

void TfrmDataBeli::StartBeliPick(const QString& keyword, const QString& sql, const QString& mode) {
    // This turns the register into a picker: option buttons appear only with the status right, and
    // the keyword panel is moved to the top of the list.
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
    // Payables mode applies only when a SQL is given. It keeps that SQL for FilterExecute, adds
    // the "Sisa Hutang" column and hides the option panel.
    if (mode == QLatin1String(PayablesMode) && !sql.isEmpty()) {
        m_payablesSQL = sql;
        SetColumns(listColumns(true));
        pnlOption->hide();
    }
    edtKeyword->setText(keyword);
    // The keyword filter is set before the first read, so the list opens already narrowed.
    qryDaftar->setKeywordFilter(keyword, false);
    FilterExecute();
    edtKeyword->setFocus();
    UpdateActions();
}

TDataBeli PickPembelian(const QString& keyword, const QString& sql, const QString& mode) {
    TDataBeli result;
    // The QPointer becomes null if the form is destroyed during exec, which the check after exec
    // relies on.
    QPointer<TfrmDataBeli> form(new TfrmDataBeli(nullptr));
    bool started = false;
    // started is set only once StartBeliPick has returned. If it stays false, the form is deleted
    // and an empty result is returned.
    RunCommand([&] {
        form->StartBeliPick(keyword, sql, mode);
        started = true;
    });
    if (!started) {
        delete form.data();
        return result;
    }
    CentreOnMainForm(form.data());
    const int answer = form->exec();
    if (form && answer == QDialog::Accepted) {
        // What is owed may have changed while the list was open.
        if (form->payablesMode())
            RunCommand([&] { form->RereadList(0); });
        const QVariantMap row = form->CurrentValues();
        if (!row.isEmpty()) {
            // Field names are matched without regard to case, because the list SQL and the
            // payables SQL may spell them differently.
            auto value = [&row](const char* field) {
                for (auto it = row.cbegin(); it != row.cend(); ++it)
                    if (it.key().compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                        return it.value();
                return QVariant();
            };
            result.tanggal = value("tanggal").toDate();
            result.idsupplier = value("idsupplier");
            result.idgudang = value("idgudang");
            result.nofaktur = value("nofaktur").toString();
            result.nonota = value("nonota").toString();
            result.asalgudang = value("asalgudang").toString();
            result.namasupplier = value("namasupplier").toString();
            result.alamat = value("alamat").toString();
            result.total = decimalOf(value("total"));
            result.totalygdibayarkan = decimalOf(value("totalygdibayarkan"));
            result.sisaHutang = decimalOf(value("sisaHutang"));
        }
    }
    // The form is deleted in every path; if it was already destroyed, data() is null and the
    // delete does nothing.
    delete form.data();
    return result;
}

// --- show routine ------------------------------------------------------------------------------

void ShowDataBeli() {
    // The register opens only with the status right on its menu.
    if (!HasRight(TfrmDataBeli::MenuId, haStatus))
        ShowError(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    // Only one register is kept open; an existing one is brought to the front instead.
    if (QWidget* open =
            FindForm(QString::fromLatin1(TfrmDataBeli::staticMetaObject.className()), qApp, true)) {
        BringFormToFront(open);
        return;
    }
    // The unique_ptr frees the form if the first read throws, and ownership passes to
    // ShowChildForm only after that read succeeds.
    std::unique_ptr<TfrmDataBeli> form(new TfrmDataBeli);
    form->pnlOption->show();
    form->pnlSortir->show();
    form->FilterExecute();
    // The sort panel is shown and then collapsed, so it opens as a closed roll-out.
    form->pnlSortir->setCollapsed(true);
    form->ApplyWindowState(Qt::WindowMaximized);
    TfrmDataBeli* shown = form.release();
    ShowChildForm(shown);
    BringFormToFront(shown);
}
