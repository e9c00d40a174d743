/*
 * Lists goods-exchange documents of one kind, customer or supplier, chosen by whether the
 * TTukarKind's source is the sale source. Under the list sit two line grids: the give-back lines
 * through the inherited detail, and the replacement lines through qryDtlPenukaran, which is
 * re-queried each time the detail opens. A "Sortir" roll-out of category checkboxes feeds
 * CategoryConditions, and both ListSQL and ReportSQL append its result, so the list and the report
 * filter the same way. Insert, edit and the exchange command open the entry form in different
 * modes and then refilter. Deleting, posting and receipts go through TTukarDocument and the
 * receipt helpers. showRegister opens one form per class, or brings the open one to the front.
 */
#include "DataPenukaran.h"

#include "CariBarang.h"
#include "DataGudang.h"
#include "DataMerk.h"
#include "DataPelanggan.h"
#include "DataSupplier.h"
#include "DataTipe.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvDocumentSupport.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvIcons.h"
#include "KvMessages.h"
#include "KvReports.h"
#include "KvRollOut.h"
#include "KvSQL.h"
#include "PenukaranEntry.h"
#include "TukarDocument.h"
#include "TypeUnit.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace {

// A kind is the customer side when its source is the very object SaleSource returns; the
// comparison is by address, not by value.
bool isCustomer(const TTukarKind& kind) {
    return kind.source == &SaleSource();
}

// The list statement ends at its from clause, so ListSQL's joins, where and order can follow it.
// Each header row carries its party's name and the names of its standard and BS warehouses. The
// party is left-joined, so a header without a matching party still shows, with a null name.
QString listSQL(const TTukarKind& kind) {
    return QStringLiteral(
               "select pp.*, p.nama,"
               " (select asalgudang from gudang where idgudang=pp.idgudangstandart) gudangstandard,"
               " (select asalgudang from gudang where idgudang=pp.idgudangbs) gudangbs"
               " from %1 pp left join %2 p on p.%3=pp.%3")
        .arg(kind.header, kind.partyTable, kind.partyField);
}

// Lines of one line table, give-back or replacement, with the goods' code and name and the unit
// name. Callers append the where and order clauses. The left joins keep a line whose goods or unit
// row is missing.
QString linesSQL(const QString& table) {
    return QStringLiteral("SELECT d.*, b.kode, b.nama, s.satuan FROM %1 d"
                          " LEFT JOIN barang b ON b.kodebarang=d.kodebarang"
                          " LEFT JOIN satuan s ON s.idsatuan=d.idsatuan")
        .arg(table);
}

// Sums a column over every row and skips nulls. A Decimal value is added as it is; any other value
// is parsed from its text, so a double 2.5 is added as "2.5". A missing field gives the
// default-constructed Decimal.
Decimal columnSum(TKvDataset* ds, const QString& field) {
    Decimal sum;
    const int i = ds->fieldIndex(field);
    if (i < 0)
        return sum;
    for (int row = 0; row < ds->recordCount(); ++row) {
        const QVariant v = ds->value(row, i);
        if (!v.isNull() && v.isValid())
            sum += v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>()
                                                                  : Decimal::fromString(v.toString());
    }
    return sum;
}

// The action is owned by the form and added to it. Its shortcut fires only while focus is inside
// the form. An empty key sequence leaves the action without a shortcut.
QAction* shortcutAction(QWidget* owner, const char* name, const QString& caption, const QKeySequence& keys) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty())
        a->setShortcut(keys);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(a);
    return a;
}

// The button mirrors the action. Its text and enabled state are copied now and again on every
// change of the action, and a click triggers the action, so disabling the action also disables the
// button.
QToolButton* commandButton(QWidget* parent, const char* name, QAction* action) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(28);
    auto follow = [b, action] {
        b->setText(action->text());
        b->setEnabled(action->isEnabled());
    };
    follow();
    QObject::connect(action, &QAction::changed, b, follow);
    QObject::connect(b, &QToolButton::clicked, action, &QAction::trigger);
    return b;
}

// Hides every column of the view, then shows only the five line columns, in the order listed,
// labelled "part | caption". A field missing from the dataset is skipped and leaves no gap in the
// visual order.
void setLineColumns(TKvDataset* ds, QTableView* view, const QString& part) {
    const QList<std::pair<QString, QString>> shown = {{QStringLiteral("kode"), QStringLiteral("Kode")},
                                                      {QStringLiteral("nama"), QStringLiteral("Nama Barang")},
                                                      {QStringLiteral("qty"), QStringLiteral("Qty")},
                                                      {QStringLiteral("satuan"), QStringLiteral("Satuan")},
                                                      {QStringLiteral("harga"), QStringLiteral("Harga")}};
    QHeaderView* header = view->horizontalHeader();
    for (int i = 0; i < ds->fieldCount(); ++i)
        header->setSectionHidden(i, true);
    int visual = 0;
    for (const auto& [field, caption] : shown) {
        const int i = ds->fieldIndex(field);
        if (i < 0)
            continue;
        ds->fieldDef(i).displayLabel = part + QStringLiteral(" | ") + caption;
        header->setSectionHidden(i, false);
        // Moves the field's section to the next visual slot, so kode lands at 0 and nama at 1
        // whatever their positions in the select.
        header->moveSection(header->visualIndex(i), visual++);
    }
    view->resizeColumnsToContents();
    // Half a screen wide: a long name must leave room for the quantity and the price.
    const int name = ds->fieldIndex(QStringLiteral("nama"));
    // The name column is fitted to its content first, then capped at 170 pixels; it is only ever
    // narrowed, never widened.
    if (name >= 0)
        header->resizeSection(name, std::min(header->sectionSize(name), 170));
}

} // namespace

// The kind decides the object name, icon, report template and alias, the column captions and the
// party captions. qryCetak is a read-only dataset that runReport refills for the register report.
TfrmDataPenukaran::TfrmDataPenukaran(const TTukarKind& kind, QWidget* parent)
    : TfrmDataDtlOpt(parent), m_kind(kind) {
    const bool customer = isCustomer(kind);
    setObjectName(customer ? QStringLiteral("frmDataPenukaranBarangPembeli")
                           : QStringLiteral("frmDataPenukaranBarangSupplier"));
    SetTitle(QStringLiteral("Data ") + kind.title,
             MenuActionIcon(customer ? QStringLiteral("_PenukaranBarangPembeli")
                                     : QStringLiteral("_PenukaranBarangSupplier")));
    SetMenuId(kind.menuId);

    qryCetak = new TKvDataset(TKvDB::instance(), this);
    qryCetak->setObjectName(QStringLiteral("qryCetak"));
    qryCetak->setReadOnly(true);
    SetReport(ReportDir() + (customer ? QStringLiteral("DataPenukaranBarangPelanggan.fr3")
                                      : QStringLiteral("DataPenukaranBarangSupplier.fr3")),
              customer ? QStringLiteral("PenukaranBarangPelanggan")
                       : QStringLiteral("PenukaranBarangSupplier"));
    SetBaseSQL(listSQL(kind));
    // Updates and key lookups on the list go to the kind's header table through its key field.
    qryDaftar->setUpdateTable(kind.header);
    qryDaftar->setKeyFields({kind.keyField});
    SetColumns({{kind.keyField, QStringLiteral("Nomor | Penukaran")},
                {kind.sourceField,
                 customer ? QStringLiteral("Nomor | Penjualan") : QStringLiteral("Nomor | Pembelian")},
                {QStringLiteral("tglpengembalian"), QStringLiteral("Tanggal | Pengembalian")},
                {QStringLiteral("tglpenukaran"), QStringLiteral("Tanggal | Penukaran")},
                {QStringLiteral("nama"),
                 customer ? QStringLiteral("Nama Pelanggan") : QStringLiteral("Nama Supplier")},
                {QStringLiteral("gudangbs"), QStringLiteral("Gudang | BS")},
                {QStringLiteral("gudangstandard"), QStringLiteral("Gudang | Standard")},
                {QStringLiteral("posting"), QStringLiteral("Posting")}});
    DrawCheckCell({QStringLiteral("posting")}, {1}, dbgDaftar);

    // The inherited detail shows the give-back lines, linked by the header key and ordered by line
    // number.
    SetDetail(linesSQL(kind.giveBack), QStringLiteral("d.") + kind.keyField, kind.keyField,
              QStringLiteral("d.nourut"));
    SetDetailColumns({{QStringLiteral("kode"), QStringLiteral("Pengembalian | Kode")},
                      {QStringLiteral("nama"), QStringLiteral("Pengembalian | Nama Barang"), 170},
                      {QStringLiteral("qty"), QStringLiteral("Pengembalian | Qty")},
                      {QStringLiteral("satuan"), QStringLiteral("Pengembalian | Satuan")},
                      {QStringLiteral("harga"), QStringLiteral("Pengembalian | Harga")}});

    // The replacement lines beside the give-back lines, each half the width.
    qryDtlPenukaran = new TKvDataset(TKvDB::instance(), this);
    qryDtlPenukaran->setObjectName(QStringLiteral("qryDtlPenukaran"));
    qryDtlPenukaran->setReadOnly(true);
    dsDtlPenukaran = new TKvDatasetModel(qryDtlPenukaran, this);
    // The give-back grid moves into a horizontal splitter at its old place in the layout, with the
    // replacement grid beside it. All of this happens only when the parent's layout is a box
    // layout.
    if (auto* layout = qobject_cast<QBoxLayout*>(dbgDtl->parentWidget()->layout())) {
        const int at = layout->indexOf(dbgDtl);
        auto* pair = new QSplitter(Qt::Horizontal, dbgDtl->parentWidget());
        pair->setObjectName(QStringLiteral("splDetailPair"));
        layout->removeWidget(dbgDtl);
        pair->addWidget(dbgDtl);
        dbgDtlPenukaran = new QTableView(pair);
        dbgDtlPenukaran->setObjectName(QStringLiteral("dbgDtlPenukaran"));
        dbgDtlPenukaran->setModel(dsDtlPenukaran);
        dbgDtlPenukaran->setEditTriggers(QAbstractItemView::NoEditTriggers);
        dbgDtlPenukaran->setSelectionBehavior(QAbstractItemView::SelectRows);
        dbgDtlPenukaran->setAlternatingRowColors(true);
        dbgDtlPenukaran->verticalHeader()->hide();
        // The row height is copied from the give-back grid, so the rows of the two grids line up.
        dbgDtlPenukaran->verticalHeader()->setDefaultSectionSize(
            dbgDtl->verticalHeader()->defaultSectionSize());
        dbgDtlPenukaran->horizontalHeader()->setStretchLastSection(true);
        QFont bold = dbgDtlPenukaran->horizontalHeader()->font();
        bold.setBold(true);
        dbgDtlPenukaran->horizontalHeader()->setFont(bold);
        pair->addWidget(dbgDtlPenukaran);
        pair->setSizes({1, 1});
        // The splitter is inserted at the grid's old index with stretch 1, so it takes the detail
        // grid's place and share of the space.
        layout->insertWidget(at, pair, 1);
    }

    // The register posts through the kind's posting definition, filters on the return date, and
    // sorts newest return first, then by exchange date.
    TKvRegister r;
    r.document = TTukarDocument::PostingDef(kind);
    r.dateColumn = QStringLiteral("pp.tglpengembalian");
    r.orderBy = QStringLiteral("pp.tglpengembalian desc, pp.tglpenukaran desc");
    SetRegister(r);
    _Reprint->setVisible(true);

    _Insert->setText(QStringLiteral("&PENGEMBALIAN"));
    _Edit->setText(QStringLiteral("&Ubah"));
    _Delete->setText(QStringLiteral("&Hapus"));
    _Cetak->setText(QStringLiteral("Pratinjau"));
    // The extra actions forward to the inherited insert, edit and delete commands; only _Tukar has
    // a handler of its own. UpdateActions keeps their enabled states matching the inherited ones.
    // _Pengembalian has no key sequence.
    _Pengembalian = shortcutAction(this, "_Pengembalian", QStringLiteral("&PENGEMBALIAN"), QKeySequence());
    _Tukar =
        shortcutAction(this, "_Tukar", QStringLiteral("P&ENUKARAN"), QKeySequence(Qt::CTRL | Qt::Key_F1));
    _Ubah = shortcutAction(this, "_Ubah", QStringLiteral("&Ubah"), QKeySequence(Qt::CTRL | Qt::Key_F2));
    _Hapus = shortcutAction(this, "_Hapus", QStringLiteral("&Hapus"), QKeySequence(Qt::CTRL | Qt::Key_F3));
    connect(_Pengembalian, &QAction::triggered, _Insert, &QAction::trigger);
    connect(_Ubah, &QAction::triggered, _Edit, &QAction::trigger);
    connect(_Hapus, &QAction::triggered, _Delete, &QAction::trigger);
    ConnectCommand(_Tukar, this, [this] { TukarExecute(); });
    // The exchange button goes second in the option panel's row of buttons, but only when that row
    // is a box layout.
    if (auto* buttons = qobject_cast<QBoxLayout*>(pnlOptButton->layout()))
        buttons->insertWidget(1, commandButton(pnlOptButton, "btnOptTukar", _Tukar));

    buildSortir();
    // Called again now that the extra actions exist; any call made before _Hapus is set returns
    // early.
    UpdateActions();
}

TfrmDataPenukaran::~TfrmDataPenukaran() {
    // Drops every connection from the replacement model to this form before the members are torn
    // down, so no signal from the model reaches a form that is half destroyed.
    disconnect(dsDtlPenukaran, nullptr, this, nullptr);
}

// Builds the collapsible Sortir panel: five category rows plus the filter button. Each row is a
// checkbox over a read-only name field and a "..." picker, and both stay disabled until the box is
// ticked. Each row is recorded in m_categories with a null id.
void TfrmDataPenukaran::buildSortir() {
    pnlSortir = new TKvRollOut(QStringLiteral("Sortir >>"), 250, this);
    pnlSortir->setObjectName(QStringLiteral("pnlSortir"));
    bodyLayout()->addWidget(pnlSortir);
    QWidget* content = pnlSortir->content();
    QVBoxLayout* column = pnlSortir->contentLayout();
    auto add = [&](const char* box, const QString& caption, const char* edit, const char* button) {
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
        // Unticking clears the name and the id and refilters at once. Ticking only enables the
        // name field and the picker; filtering waits for a pick or for the filter button.
        connect(chk, &QCheckBox::toggled, this, [this, chk](bool on) {
            RunCommand([this, chk, on] {
                TCategory* c = category(chk);
                c->name->setEnabled(on);
                c->pick->setEnabled(on);
                if (!on) {
                    c->name->clear();
                    c->id = QVariant();
                    FilterExecute();
                }
            });
        });
        // The picker runs through RunCommand, like the other handlers of the panel.
        connect(pick, &QToolButton::clicked, this,
                [this, chk] { RunCommand([this, chk] { pickCategory(chk); }); });
        return chk;
    };
    const bool customer = isCustomer(m_kind);
    chkGudang = add("chkGudang", QStringLiteral("Per Gudang Standard"), "edtGudang", "btnGudang");
    chkMerk = add("chkMerk", QStringLiteral("Per Merk"), "edtMerk", "btnMerk");
    chkTipe = add("chkTipe", QStringLiteral("Per Tipe"), "edtTipe", "btnTipe");
    // The party row's object names and caption follow the kind, while the field chkPihak holds the
    // row either way.
    chkPihak = add(customer ? "chkPelanggan" : "chkSupplier",
                   customer ? QStringLiteral("Per Pelanggan") : QStringLiteral("Per Supplier"),
                   customer ? "edtPelanggan" : "edtSupplier", customer ? "btnPelanggan" : "btnSupplier");
    chkBarang = add("chkBarang", QStringLiteral("Per Barang"), "edtBarang", "btnBarang");
    btnFilterKategori = new QPushButton(QStringLiteral("Filter Berdasarkan Kategori"), content);
    btnFilterKategori->setObjectName(QStringLiteral("btnFilterKategori"));
    connect(btnFilterKategori, &QPushButton::clicked, this,
            [this] { RunCommand([this] { FilterExecute(); }); });
    column->addSpacing(6);
    column->addWidget(btnFilterKategori);
    column->addStretch();
}

// Linear lookup of a checkbox's category row; null for a box that buildSortir did not build.
TfrmDataPenukaran::TCategory* TfrmDataPenukaran::category(QCheckBox* box) {
    for (TCategory& c : m_categories)
        if (c.box == box)
            return &c;
    return nullptr;
}

const TfrmDataPenukaran::TCategory* TfrmDataPenukaran::category(QCheckBox* box) const {
    for (const TCategory& c : m_categories)
        if (c.box == box)
            return &c;
    return nullptr;
}

// Ticks the box if needed, stores the id, shows the name (blank for a null id) and refilters.
// Ticking here also fires the toggled handler, which for a tick only enables the name field and
// the picker.
void TfrmDataPenukaran::SetCategory(QCheckBox* box, const QVariant& id, const QString& name) {
    TCategory* c = category(box);
    if (!c)
        return;
    if (!box->isChecked())
        box->setChecked(true);
    c->id = id;
    c->name->setText(id.isNull() ? QString() : name);
    FilterExecute();
}

// Opens the picker that matches the box, seeded with the name now shown. A cancelled or empty pick
// leaves the category as it was. Nothing happens while the box is unticked.
void TfrmDataPenukaran::pickCategory(QCheckBox* box) {
    TCategory* c = category(box);
    if (!c || !box->isChecked())
        return;
    if (box == chkGudang) {
        const TGudangPick p = PickGudang(c->name->text());
        if (!p.isNull())
            SetCategory(box, p.id, p.asalgudang);
    } else if (box == chkMerk) {
        const TMerkPick p = PickMerk(c->name->text());
        if (!p.isNull())
            SetCategory(box, p.id, p.merk);
    } else if (box == chkTipe) {
        const TTipePick p = PickTipe(c->name->text());
        if (!p.isNull())
            SetCategory(box, p.id, p.tipe);
    } else if (box == chkPihak) {
        if (isCustomer(m_kind)) {
            const TPelangganPick p = PickPelanggan(c->name->text());
            if (!p.isNull())
                SetCategory(box, p.idpelanggan, p.nama);
        } else {
            const TSupplierPick p = PickSupplier(c->name->text());
            if (!p.isNull())
                SetCategory(box, p.idsupplier, p.nama);
        }
    } else if (box == chkBarang) {
        // The goods search gets a group by on kodebarang, and the chosen goods key itself becomes
        // the category id.
        const TBarangRecord goods = CariBarang(c->name->text(), QStringLiteral(" group by kodebarang "));
        if (!goods.kodebarang.isEmpty())
            SetCategory(box, goods.kodebarang, goods.nama);
    }
}

// Appends " AND column = value" for each ticked category that has both a name and an id, in a
// fixed order. Ids go through IdSQL, while the goods key is quoted as text; with only Per Merk
// ticked, the result is " AND b.idmerk = " followed by IdSQL of its id. The brand and type
// conditions need the caller to have joined barang as b. The goods column is a parameter: the list
// matches replacement goods, the report given-back goods.
QString TfrmDataPenukaran::CategoryConditions(const QString& goodsColumn) const {
    QString sql;
    auto part = [&](QCheckBox* box, const QString& column, bool text) {
        const TCategory* c = category(box);
        if (!c || !box->isChecked() || c->name->text().isEmpty() || c->id.isNull())
            return;
        sql += QStringLiteral(" AND %1 = %2").arg(column, text ? Quote(c->id.toString()) : IdSQL(c->id));
    };
    part(chkGudang, QStringLiteral("pp.idgudangstandart"), false);
    part(chkMerk, QStringLiteral("b.idmerk"), false);
    part(chkTipe, QStringLiteral("b.idtipe"), false);
    part(chkPihak, QStringLiteral("pp.") + m_kind.partyField, false);
    part(chkBarang, goodsColumn, true);
    return sql;
}

// Returns the text that follows the base list statement.
QString TfrmDataPenukaran::ListSQL(const TKvPeriod& p) const {
    const QString conditions = CategoryConditions(QStringLiteral("pps.kodebarang"));
    const QString period =
        QStringLiteral(" where ") + PeriodCondition(QStringLiteral("pp.tglpengembalian"), p.from, p.to);
    const QString order = QStringLiteral(" order by pp.tglpengembalian desc, pp.tglpenukaran desc");
    // With no category set, no line tables are joined, so each header appears once and no grouping
    // is needed.
    if (conditions.isEmpty())
        return period + order;
    // By their replacement goods; each exchange once however many of its lines match.
    return QStringLiteral(
               " LEFT JOIN %1 pps ON pps.%2=pp.%2 LEFT JOIN barang b ON b.kodebarang=pps.kodebarang")
               .arg(m_kind.replacement, m_kind.keyField) +
           period + conditions + QStringLiteral(" GROUP BY pp.") + m_kind.keyField + order;
}

// Shows both dates as day, month name and year. The pengembalian and penukaran columns are hidden
// whenever the first of them is in the result.
void TfrmDataPenukaran::AfterOpen() {
    for (const char* f : {"tglpengembalian", "tglpenukaran"})
        qryDaftar->setDisplayFormat(QString::fromLatin1(f), QStringLiteral("dd mmmm yyyy"));
    if (qryDaftar->fieldIndex(QStringLiteral("pengembalian")) >= 0) {
        dbgDaftar->horizontalHeader()->setSectionHidden(qryDaftar->fieldIndex(QStringLiteral("pengembalian")),
                                                        true);
        dbgDaftar->horizontalHeader()->setSectionHidden(qryDaftar->fieldIndex(QStringLiteral("penukaran")),
                                                        true);
    }
}

// Formats the give-back prices and quantities, then rebuilds the replacement query for the current
// key.
void TfrmDataPenukaran::AfterDetailOpen() {
    qryDtl->setDisplayFormat(QStringLiteral("harga"), QStringLiteral(",0.00"));
    qryDtl->setDisplayFormat(QStringLiteral("qty"), QStringLiteral(",0.##"));
    // The replacement lines follow the same row.
    const QString key = currentKey();
    qryDtlPenukaran->close();
    // The kind supplies the replacement table and the key field; the key is quoted into the where
    // clause.
    qryDtlPenukaran->setSQL(
        linesSQL(m_kind.replacement) +
        QStringLiteral(" where d.%1 = %2 order by d.nourut").arg(m_kind.keyField, Quote(key)));
    qryDtlPenukaran->open();
    SetFieldFormats(qryDtlPenukaran, {}, {});
    qryDtlPenukaran->setDisplayFormat(QStringLiteral("harga"), QStringLiteral(",0.00"));
    qryDtlPenukaran->setDisplayFormat(QStringLiteral("qty"), QStringLiteral(",0.##"));
    // Labels and visible columns are applied again after every reopen of the replacement lines.
    setLineColumns(qryDtlPenukaran, dbgDtlPenukaran, QStringLiteral("Penukaran"));
}

// The list footer shows the row count; it is cleared while the list is closed.
void TfrmDataPenukaran::GetTotal() {
    if (!qryDaftar->active()) {
        ftrDaftar->clear();
        return;
    }
    ftrDaftar->setText(QStringLiteral("%1 data").arg(qryDaftar->recordCount()));
}

// The footer of both line grids: for each side, the summed qty and the total of qty times harga.
// For example, rows 2 × 1000 and 1 × 500 give "Qty 3 Total 2500". If qty or harga is missing from
// a dataset, the loop does not run for that side. A closed replacement query counts as two default
// Decimals.
void TfrmDataPenukaran::GetDetailTotal() {
    if (!qryDtl->active()) {
        ftrDtl->clear();
        return;
    }
    auto part = [](TKvDataset* ds) {
        Decimal value;
        const int q = ds->fieldIndex(QStringLiteral("qty")), h = ds->fieldIndex(QStringLiteral("harga"));
        for (int row = 0; q >= 0 && h >= 0 && row < ds->recordCount(); ++row)
            value += Decimal::fromString(ds->value(row, q).toString()) *
                     Decimal::fromString(ds->value(row, h).toString());
        return std::make_pair(columnSum(ds, QStringLiteral("qty")), value);
    };
    const auto back = part(qryDtl);
    const auto repl =
        qryDtlPenukaran->active() ? part(qryDtlPenukaran) : std::make_pair(Decimal(), Decimal());
    ftrDtl->setText(QStringLiteral("Pengembalian: Qty %1  Total %2        Penukaran: Qty %3  Total %4")
                        .arg(FormatFloat(QStringLiteral(",0.##"), back.first),
                             FormatFloat(QStringLiteral(",0.00"), back.second),
                             FormatFloat(QStringLiteral(",0.##"), repl.first),
                             FormatFloat(QStringLiteral(",0.00"), repl.second)));
}

// Copies the inherited insert, edit and delete states onto the extra actions. The exchange command
// is enabled only when the list is not empty, nothing is being edited, the current row's penukaran
// is 0 and the user has the edit right for the menu. Without a penukaran field it stays disabled.
void TfrmDataPenukaran::UpdateActions() {
    TfrmDataDtlOpt::UpdateActions();
    if (!_Hapus)
        return; // still being built
    const bool notEmpty = qryDaftar->active() && !qryDaftar->isEmpty();
    _Pengembalian->setEnabled(_Insert->isEnabled());
    _Ubah->setEnabled(_Edit->isEnabled());
    _Hapus->setEnabled(_Delete->isEnabled());
    bool withoutReplacement = false;
    if (notEmpty && qryDaftar->fieldIndex(QStringLiteral("penukaran")) >= 0)
        withoutReplacement =
            qryDaftar->currentValue(qryDaftar->fieldIndex(QStringLiteral("penukaran"))).toInt() == 0;
    _Tukar->setEnabled(notEmpty && !editing() && withoutReplacement && HasRight(m_kind.menuId, haUbah));
}

// Checks the add right, runs the inherited insert, opens the entry with no key in "Penerimaan"
// mode, then refilters.
void TfrmDataPenukaran::InsertExecute() {
    CheckCommandRight(haTambah);
    TfrmDataDtlOpt::InsertExecute();
    openEntry(QString(), QStringLiteral("Penerimaan"));
    FilterExecute();
}

// Throws EAbort on a closed or empty list or on a posted row. Otherwise it checks the edit right
// and opens the entry for the current key in "Ubah" mode.
void TfrmDataPenukaran::EditExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty() || currentPosted())
        throw EAbort();
    CheckCommandRight(haUbah);
    TfrmDataDtlOpt::EditExecute();
    openEntry(currentKey(), QStringLiteral("Ubah"));
    FilterExecute();
}

// Refused through _Tukar's enabled state, so the rule in UpdateActions holds even when the command
// is called directly. Unlike insert and edit, it does not call an inherited step before opening
// the entry in "Penukaran" mode.
void TfrmDataPenukaran::TukarExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty() || !_Tukar->isEnabled())
        throw EAbort();
    CheckCommandRight(haUbah);
    openEntry(currentKey(), QStringLiteral("Penukaran"));
    FilterExecute();
}

// Like edit, delete is refused on a posted row, and it needs the delete right.
void TfrmDataPenukaran::DeleteExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty() || currentPosted())
        throw EAbort();
    CheckCommandRight(haHapus);
    TfrmDataDtlOpt::DeleteExecute();
}

void TfrmDataPenukaran::DeleteStatements() {
    // The delete of the current document is built by TTukarDocument for this kind, on the list's
    // database.
    TTukarDocument::DeleteStatements(m_kind, qryDaftar->database(), currentKey());
}

void TfrmDataPenukaran::PostExtra(const QString& key) {
    // Posts the kind's extra parts for the given key through TTukarDocument.
    TTukarDocument::PostParts(m_kind, qryDaftar->database(), key);
}

void TfrmDataPenukaran::ReportDeleteError(const std::exception& e) {
    ReportDocumentDeleteError(e);
}

void TfrmDataPenukaran::PostingExecute() {
    // Unlike edit and delete, posting is not refused on a posted row; it needs only a non-empty
    // list and the edit right.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    CheckCommandRight(haUbah);
    TfrmDataDtlOpt::PostingExecute();
}

void TfrmDataPenukaran::printNote(int mode) {
    // The kind's receipt for the current row; ReprintExecute passes 0 and LayoutNotaExecute passes
    // 2.
    PrintCurrentNote(m_kind.nota, mode);
}

void TfrmDataPenukaran::ReprintExecute() {
    TfrmDataDtlOpt::ReprintExecute();
    printNote(0);
}

void TfrmDataPenukaran::LayoutNotaExecute() {
    printNote(2);
}

QString TfrmDataPenukaran::ReportSQL(const TKvPeriod& p) const {
    // The report names the party column namapelanggan or namaSupplier by kind. The given-back
    // goods appear both under their own field names and with the kembali suffix, and the
    // replacement fields carry the tukar suffix. Rows are ordered by standard warehouse, party,
    // document, then the two line numbers.
    const bool customer = isCustomer(m_kind);
    // One row per pair of a give-back line and a replacement line (one per give-back line
    // without replacement); the goods, brand and type conditions apply to the given-back goods.
    return QStringLiteral(
               "SELECT pp.*, g.asalgudang AS gudangbs,"
               " (SELECT asalgudang FROM gudang WHERE idgudang=pp.idgudangstandart) AS gudangstandard,"
               " ppb.kodebarang, ppb.nourut, ppb.idsatuan, ppb.qty, ppb.harga, ppb.memo, b.kode, b.nama, "
               "s.satuan,"
               " b.kode AS kodebarangkembali, b.nama AS namabarangkembali, s.satuan AS satuankembali,"
               " pps.kodebarang AS kodebarangstandard,"
               " (SELECT kode FROM barang WHERE kodebarang=pps.kodebarang) AS kodebarangtukar,"
               " (SELECT nama FROM barang WHERE kodebarang=pps.kodebarang) AS namabarangtukar,"
               " (SELECT satuan FROM satuan WHERE idsatuan=pps.idsatuan) AS satuantukar,"
               " pps.qty AS qtytukar, pps.harga AS hargatukar, p.nama AS %1"
               " FROM %2 pp LEFT JOIN %3 ppb ON ppb.%4=pp.%4 LEFT JOIN %5 pps ON pps.%4=pp.%4"
               " LEFT JOIN barang b ON b.kodebarang=ppb.kodebarang LEFT JOIN satuan s ON "
               "s.idsatuan=ppb.idsatuan"
               " LEFT JOIN gudang g ON g.idgudang=pp.idgudangbs LEFT JOIN %6 p ON p.%7=pp.%7 WHERE ")
               .arg(customer ? QStringLiteral("namapelanggan") : QStringLiteral("namaSupplier"),
                    m_kind.header, m_kind.giveBack, m_kind.keyField, m_kind.replacement, m_kind.partyTable,
                    m_kind.partyField) +
           PeriodCondition(QStringLiteral("pp.tglpengembalian"), p.from, p.to) +
           CategoryConditions(QStringLiteral("ppb.kodebarang")) +
           QStringLiteral(" ORDER BY pp.idgudangstandart ASC, pp.%1 ASC, pp.%2, ppb.nourut, pps.nourut")
               .arg(m_kind.partyField, m_kind.keyField);
}

// Refills qryCetak for the current period and categories and hands it to the report. Previewing
// needs the print right; designing does not. An empty result shows an info message for a preview
// and nothing for the designer, and the report is left untouched in both cases.
void TfrmDataPenukaran::runReport(bool design) {
    if (!report())
        return;
    if (!design)
        CheckCommandRight(haCetak);
    PostEdits();
    qryCetak->close();
    qryCetak->setSQL(ReportSQL(period()));
    qryCetak->open();
    SetFieldFormats(qryCetak, {}, {});
    if (qryCetak->isEmpty()) {
        if (!design)
            ShowInfo(QStringLiteral("Data tidak ditemukan"));
        return;
    }
    // A preview that is still showing is closed before the report's template and dataset are
    // replaced.
    if (previewShowing())
        ClosePreview();
    const bool customer = isCustomer(m_kind);
    // The template and alias are set again on every run, matching the ones given to SetReport.
    report()->FileName = ReportDir() + (customer ? QStringLiteral("DataPenukaranBarangPelanggan.fr3")
                                                 : QStringLiteral("DataPenukaranBarangSupplier.fr3"));
    report()->Alias =
        customer ? QStringLiteral("PenukaranBarangPelanggan") : QStringLiteral("PenukaranBarangSupplier");
    report()->Dataset = qryCetak;
    if (design)
        DesignReport();
    else
        PreviewReport();
}

void TfrmDataPenukaran::CetakExecute() {
    // The preview needs a non-empty list, even though the report reads its own query.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    runReport(false);
}

void TfrmDataPenukaran::LayoutExecute() {
    // The designer skips the list check and the print right.
    runReport(true);
}

TfrmDataPenukaranBarangPembeli::TfrmDataPenukaranBarangPembeli(QWidget* parent)
    : TfrmDataPenukaran(TukarPelangganKind(), parent) {}

void TfrmDataPenukaranBarangPembeli::openEntry(const QString& no, const QString& mode) {
    // Opens the customer entry; the callback given to ShowPenukaranEntry refilters the list.
    ShowPenukaranEntry<TfrmPenukaranBarangPembeli>(no, mode, this, [this] { FilterExecute(); });
}

TfrmDataPenukaranBarangSupplier::TfrmDataPenukaranBarangSupplier(QWidget* parent)
    : TfrmDataPenukaran(TukarSupplierKind(), parent) {}

void TfrmDataPenukaranBarangSupplier::openEntry(const QString& no, const QString& mode) {
    // Opens the supplier entry; the callback given to ShowPenukaranEntry refilters the list.
    ShowPenukaranEntry<TfrmPenukaranBarangSupplier>(no, mode, this, [this] { FilterExecute(); });
}

namespace {

template <class T> void showRegister() {
    // Without the status right an error is shown. If a form of this class is already open, it is
    // brought to the front instead of opening a second one. A new form shows its option and Sortir
    // panels, loads its rows, collapses Sortir and opens maximized. The unique_ptr frees the form
    // if any step before release throws.
    if (!HasRight(T::MenuId, haStatus))
        ShowError(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    if (QWidget* open = FindForm(QString::fromLatin1(T::staticMetaObject.className()), qApp, true)) {
        BringFormToFront(open);
        return;
    }
    std::unique_ptr<T> form(new T);
    form->pnlOption->show();
    form->pnlSortir->show();
    form->FilterExecute();
    form->pnlSortir->setCollapsed(true);
    form->ApplyWindowState(Qt::WindowMaximized);
    T* shown = form.release();
    ShowChildForm(shown);
    BringFormToFront(shown);
}

} // namespace

void ShowDataPenukaranBarangPembeli() {
    showRegister<TfrmDataPenukaranBarangPembeli>();
}

void ShowDataPenukaranBarangSupplier() {
    showRegister<TfrmDataPenukaranBarangSupplier>();
}
