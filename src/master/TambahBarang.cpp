#include "TambahBarang.h"

#include "DataGudang.h"
#include "DataKategoriBarang.h"
#include "DataMerk.h"
#include "DataSatuan.h"
#include "DataTipe.h"
#include "GoodsDocument.h"
#include "KvComponents.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvFieldLinks.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "TypeUnit.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One column of a working-table grid.
struct TWorkColumn {
    QString caption;
    QString field;
    int width;
    bool editable = false; // typed into (numbers)
    bool pick = false;     // a pick button at the right
    bool number = false;
};

// A working table in a grid: the document's dataset, and, where rows are added by picking, one
// blank row after the last so that the user can pick the next one.
class TWorkTableModel : public QAbstractTableModel {
public:
    TWorkTableModel(TKvDataset* ds, QList<TWorkColumn> columns, QObject* parent)
        : QAbstractTableModel(parent), m_ds(ds), m_columns(std::move(columns)) {}

    // What a blank row shows in a field (the values a pick will give it).
    QMap<QString, QVariant> blankValues;
    bool blankRow = false;
    std::function<void(int row, const QString& field, const QVariant& value)> onEdit;

    // The dataset was re-read: an edit keeps the rows, adding or removing one resets them.
    void reload() {
        const int rows = rowCount();
        if (rows == m_shownRows && rows > 0) {
            Q_EMIT dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
            return;
        }
        beginResetModel();
        m_shownRows = rows;
        endResetModel();
    }
    int dataRows() const { return m_ds->active() ? m_ds->recordCount() : 0; }
    bool isBlank(int row) const { return row >= dataRows(); }
    QVariant value(int row, const QString& field) const {
        if (isBlank(row))
            return blankValues.value(field);
        return m_ds->value(row, m_ds->fieldIndex(field));
    }
    const TWorkColumn& column(int c) const { return m_columns[c]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : dataRows() + (blankRow ? 1 : 0);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(m_columns.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
            return m_columns[section].caption;
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (index.isValid() && m_columns[index.column()].editable && !isBlank(index.row()))
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const TWorkColumn& c = m_columns[index.column()];
        const QVariant v = value(index.row(), c.field);
        switch (role) {
        case Qt::DisplayRole:
            if (v.isNull() || !v.isValid())
                return QString();
            return c.number ? FormatFloat(QStringLiteral(",0.00"), amount(v)) : v.toString();
        case Qt::EditRole:
            if (v.isNull() || !v.isValid())
                return QString();
            return c.number ? FormatFloat(QStringLiteral("0.####"), amount(v)) : v.toString();
        case Qt::TextAlignmentRole:
            return c.number ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                            : (c.caption.size() == 1 ? QVariant(Qt::AlignCenter)
                                                     : QVariant(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
        }
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !index.isValid() || !onEdit)
            return false;
        // After the view has closed its editor: the change re-reads the table and resets the model.
        QMetaObject::invokeMethod(
            this,
            [this, row = index.row(), field = m_columns[index.column()].field, value] {
                RunCommand([&] { onEdit(row, field, value); });
            },
            Qt::QueuedConnection);
        return true;
    }

    static Decimal amount(const QVariant& v) {
        if (v.metaType() == QMetaType::fromType<Decimal>())
            return v.value<Decimal>();
        return Decimal::fromString(QStringView(v.toString()));
    }

private:
    TKvDataset* m_ds;
    QList<TWorkColumn> m_columns;
    int m_shownRows = -1;
};

// Number editing in the workstation's separators ("1.250,5" on an Indonesian workstation).
QVariant parseAmount(const QVariant& typed) {
    const QLocale loc;
    QString t = typed.toString().trimmed();
    if (t.isEmpty())
        return QVariant();
    t.remove(loc.groupSeparator());
    t.replace(loc.decimalPoint(), QStringLiteral("."));
    bool ok = false;
    const Decimal d = Decimal::fromString(QStringView(t), &ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' bukan bilangan yang sah").arg(typed.toString()));
    return QVariant::fromValue(d);
}

// The pick button drawn at the right of a cell; a click on it (or F4 on the cell) picks.
class TPickDelegate : public QStyledItemDelegate {
public:
    TPickDelegate(std::function<void(int row)> pick, QObject* parent)
        : QStyledItemDelegate(parent), m_pick(std::move(pick)) {}

    static QRect buttonRect(const QRect& cell) {
        const int w = std::min(22, cell.height() + 4);
        return QRect(cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem text = option;
        text.rect.setRight(buttonRect(option.rect).left() - 1);
        QStyledItemDelegate::paint(painter, text, index);
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("...");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
    }
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                buttonRect(option.rect).contains(mouse->position().toPoint())) {
                const int row = index.row();
                // The picker is modal: let the click finish first.
                QMetaObject::invokeMethod(
                    this, [this, row] { RunCommand([this, row] { m_pick(row); }); }, Qt::QueuedConnection);
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    std::function<void(int row)> m_pick;
};

// The grids of the working tables: whether a cell is being edited, and committing that edit.
class TWorkGrid : public QTableView {
public:
    using QTableView::QTableView;
    // A row added or removed resets the model; the cursor stays where the user was.
    void keepPositionOverResets() {
        connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
            const QModelIndex current = currentIndex();
            m_row = current.isValid() ? current.row() : -1;
            m_column = current.isValid() ? current.column() : 0;
        });
        connect(model(), &QAbstractItemModel::modelReset, this, [this] {
            if (m_row >= 0 && model()->rowCount() > 0)
                setCurrentIndex(model()->index(std::min(m_row, model()->rowCount() - 1), m_column));
        });
    }
    bool editing() const { return state() == EditingState; }
    void commitEdit() {
        if (!editing())
            return;
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

private:
    int m_row = -1;
    int m_column = 0;
};

TWorkGrid* asWorkGrid(QTableView* grid) {
    return static_cast<TWorkGrid*>(grid);
}

QTableView* workGrid(QWidget* parent, const char* name, TWorkTableModel* model) {
    auto* grid = new TWorkGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    grid->keepPositionOverResets();
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->setAlternatingRowColors(true);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(std::max(22, grid->fontMetrics().height() + 8));
    QHeaderView* header = grid->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    return grid;
}

void sizeColumns(QTableView* grid, TWorkTableModel* model) {
    for (int c = 0; c < model->columnCount(); ++c)
        grid->horizontalHeader()->resizeSection(c, model->column(c).width);
}

QToolButton* searchButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("Cari"));
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QLineEdit* nameEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

QWidget* withButton(QWidget* parent, QLineEdit* edit, QToolButton* button) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    // As high as the edit, so that the form's rows keep their spacing.
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    edit->setParent(w);
    button->setParent(w);
    l->addWidget(edit, 1);
    l->addWidget(button);
    return w;
}

TWorkTableModel* modelOf(QTableView* grid) {
    return static_cast<TWorkTableModel*>(grid->model());
}

} // namespace

TfrmTambahBarang::TfrmTambahBarang(QWidget* parent) : TfrmTransaksi(parent) {
    setObjectName(QStringLiteral("frmTambahBarang"));
    SetTitle(QStringLiteral("Data Barang"));
    setMinimumSize(720, 520);
    // Only Simpan: the title's close button and Esc cancel.
    btnBatal->hide();
    SetBatalStep(TBatalStep::Close);

    m_doc = new TGoodsDocument(nullptr, this);

    auto* body = new QVBoxLayout(pnlTrans);
    body->setContentsMargins(6, 6, 6, 6);
    pgcBarang = new QTabWidget(pnlTrans);
    pgcBarang->setObjectName(QStringLiteral("pgcBarang"));
    body->addWidget(pgcBarang);

    // --- Umum ---------------------------------------------------------------------------
    tsUmum = new QWidget(pgcBarang);
    tsUmum->setObjectName(QStringLiteral("tsUmum"));
    auto* umum = new QHBoxLayout(tsUmum);
    auto* left = new QFormLayout;
    left->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtKode = new QLineEdit(tsUmum);
    edtKode->setObjectName(QStringLiteral("edtKode"));
    edtKode->setMaxLength(20);
    edtBarcode = new QLineEdit(tsUmum);
    edtBarcode->setObjectName(QStringLiteral("edtBarcode"));
    edtBarcode->setMaxLength(50);
    cbbGrup = new QComboBox(tsUmum);
    cbbGrup->setObjectName(QStringLiteral("cbbGrup"));
    cbbGrup->addItems({QStringLiteral("Barang"), QStringLiteral("Jasa")});
    edtKategori = nameEdit(tsUmum, "edtKategori");
    btnKategori = searchButton(tsUmum, "btnKategori");
    edtNama = new QLineEdit(tsUmum);
    edtNama->setObjectName(QStringLiteral("edtNama"));
    edtNama->setMaxLength(50);
    mmoMemo = new QPlainTextEdit(tsUmum);
    mmoMemo->setObjectName(QStringLiteral("mmoMemo"));
    mmoMemo->setTabChangesFocus(true);
    mmoMemo->setFixedHeight(mmoMemo->fontMetrics().lineSpacing() * 3 + 12);
    edtSatuan = nameEdit(tsUmum, "edtSatuan");
    btnSatuan = searchButton(tsUmum, "btnSatuan");
    edtMerk = nameEdit(tsUmum, "edtMerk");
    btnMerk = searchButton(tsUmum, "btnMerk");
    edtTipe = nameEdit(tsUmum, "edtTipe");
    btnTipe = searchButton(tsUmum, "btnTipe");
    left->addRow(QStringLiteral("Kode Barang"), edtKode);
    left->addRow(QStringLiteral("Barcode"), edtBarcode);
    left->addRow(QStringLiteral("Grup"), cbbGrup);
    left->addRow(QStringLiteral("Kategori"), withButton(tsUmum, edtKategori, btnKategori));
    left->addRow(QStringLiteral("Nama"), edtNama);
    left->addRow(QStringLiteral("Memo"), mmoMemo);
    left->addRow(QStringLiteral("Satuan"), withButton(tsUmum, edtSatuan, btnSatuan));
    left->addRow(QStringLiteral("Merk"), withButton(tsUmum, edtMerk, btnMerk));
    left->addRow(QStringLiteral("Tipe"), withButton(tsUmum, edtTipe, btnTipe));
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addLayout(left);
    leftColumn->addStretch();
    umum->addLayout(leftColumn, 3);

    auto* right = new QVBoxLayout;
    auto* ciri = new QGroupBox(QStringLiteral("Karakteristik"), tsUmum);
    auto* ciriLayout = new QVBoxLayout(ciri);
    chkBerpajak = new QCheckBox(QStringLiteral("Berpajak"), ciri);
    chkBerpajak->setObjectName(QStringLiteral("chkBerpajak"));
    chkMultiSatuan = new QCheckBox(QStringLiteral("Multi Satuan"), ciri);
    chkMultiSatuan->setObjectName(QStringLiteral("chkMultiSatuan"));
    chkKonsinyasi = new QCheckBox(QStringLiteral("Konsinyasi"), ciri);
    chkKonsinyasi->setObjectName(QStringLiteral("chkKonsinyasi"));
    for (QCheckBox* c : {chkBerpajak, chkMultiSatuan, chkKonsinyasi})
        ciriLayout->addWidget(c);
    right->addWidget(ciri);
    chkTutup = new QCheckBox(QStringLiteral("Tutup"), tsUmum);
    chkTutup->setObjectName(QStringLiteral("chkTutup"));
    right->addWidget(chkTutup);
    auto* stokBox = new QGroupBox(QStringLiteral("TOTAL STOK"), tsUmum);
    auto* stokLayout = new QVBoxLayout(stokBox);
    edtTotalStok = new QLineEdit(stokBox);
    edtTotalStok->setObjectName(QStringLiteral("edtTotalStok"));
    edtTotalStok->setReadOnly(true);
    edtTotalStok->setFocusPolicy(Qt::NoFocus);
    edtTotalStok->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont big = edtTotalStok->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    edtTotalStok->setFont(big);
    stokLayout->addWidget(edtTotalStok);
    right->addWidget(stokBox);
    right->addStretch();
    umum->addLayout(right, 2);
    pgcBarang->addTab(tsUmum, QStringLiteral("Umum"));

    // --- Harga --------------------------------------------------------------------------
    tsHarga = new QWidget(pgcBarang);
    tsHarga->setObjectName(QStringLiteral("tsHarga"));
    auto* harga = new QVBoxLayout(tsHarga);
    auto* hpp = new QHBoxLayout;
    edtHargaPokok = new QLineEdit(tsHarga);
    edtHargaPokok->setObjectName(QStringLiteral("edtHargaPokok"));
    edtHargaPokok->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtHargaPokok->setMaxLength(24);
    edtHargaPokok->setMaximumWidth(160);
    lblSatuanPokok = new QLabel(tsHarga);
    lblSatuanPokok->setObjectName(QStringLiteral("lblSatuanPokok"));
    hpp->addWidget(new QLabel(QStringLiteral("HPP Terakhir"), tsHarga));
    hpp->addWidget(edtHargaPokok);
    hpp->addWidget(new QLabel(QStringLiteral("/"), tsHarga));
    hpp->addWidget(lblSatuanPokok);
    hpp->addStretch();
    harga->addLayout(hpp);
    auto* hargaModel = new TWorkTableModel(
        m_doc->qryHarga,
        {{QStringLiteral("Harga Ke #"), QStringLiteral("idharga"), 80},
         {QStringLiteral("Harga Jual"), QStringLiteral("hargajual"), 160, true, false, true},
         {QStringLiteral("/"), QStringLiteral("tanda"), 24},
         {QStringLiteral("Satuan"), QStringLiteral("satuan"), 180, false, true}},
        this);
    hargaModel->onEdit = [this](int row, const QString&, const QVariant& typed) {
        m_doc->SetTierPrice(modelOf(dbgHarga)->value(row, QStringLiteral("idharga")).toInt(),
                            parseAmount(typed));
    };
    dbgHarga = workGrid(tsHarga, "dbgHarga", hargaModel);
    dbgHarga->setItemDelegateForColumn(
        3, new TPickDelegate([this](int row) { PickSatuanHarga(row); }, dbgHarga));
    harga->addWidget(dbgHarga, 1);
    pgcBarang->addTab(tsHarga, QStringLiteral("Harga"));

    // --- Satuan -------------------------------------------------------------------------
    tsSatuan = new QWidget(pgcBarang);
    tsSatuan->setObjectName(QStringLiteral("tsSatuan"));
    auto* satuan = new QVBoxLayout(tsSatuan);
    auto* satuanModel = new TWorkTableModel(
        m_doc->qrySatuan,
        {{QStringLiteral("Qty Konv"), QStringLiteral("jumlahkonv"), 90, false, false, true},
         {QStringLiteral("Satuan Konv"), QStringLiteral("satuan_konv"), 170, false, true},
         {QStringLiteral("="), QStringLiteral("tanda"), 24},
         {QStringLiteral("Qty Asli"), QStringLiteral("jumlahasli"), 110, true, false, true},
         {QStringLiteral("Satuan Asli"), QStringLiteral("satuan_asli"), 150}},
        this);
    satuanModel->blankRow = true;
    satuanModel->blankValues = {{QStringLiteral("jumlahkonv"), 1},
                                {QStringLiteral("tanda"), QStringLiteral("=")},
                                {QStringLiteral("jumlahasli"), 1}};
    satuanModel->onEdit = [this](int row, const QString&, const QVariant& typed) {
        const QVariant qty = parseAmount(typed);
        m_doc->SetUnitQuantity(modelOf(dbgSatuan)->value(row, QStringLiteral("idsatuan_konv")),
                               qty.isNull() ? Decimal() : qty.value<Decimal>());
    };
    dbgSatuan = workGrid(tsSatuan, "dbgSatuan", satuanModel);
    dbgSatuan->setItemDelegateForColumn(
        1, new TPickDelegate([this](int row) { PickSatuanKonv(row); }, dbgSatuan));
    satuan->addWidget(dbgSatuan, 1);
    pgcBarang->addTab(tsSatuan, QStringLiteral("Satuan"));

    // --- Penyimpanan --------------------------------------------------------------------
    tsPenyimpanan = new QWidget(pgcBarang);
    tsPenyimpanan->setObjectName(QStringLiteral("tsPenyimpanan"));
    auto* simpan = new QVBoxLayout(tsPenyimpanan);
    auto* stokModel =
        new TWorkTableModel(m_doc->qryStok,
                            {{QStringLiteral("Penyimpanan"), QStringLiteral("asalgudang"), 260, false, true},
                             {QStringLiteral("Stok"), QStringLiteral("stok"), 120, false, false, true}},
                            this);
    stokModel->blankRow = true;
    dbgPenyimpanan = workGrid(tsPenyimpanan, "dbgPenyimpanan", stokModel);
    dbgPenyimpanan->setItemDelegateForColumn(
        0, new TPickDelegate([this](int row) { PickGudang(row); }, dbgPenyimpanan));
    simpan->addWidget(dbgPenyimpanan, 1);
    pgcBarang->addTab(tsPenyimpanan, QStringLiteral("Penyimpanan"));

    for (QTableView* grid : {dbgHarga, dbgSatuan, dbgPenyimpanan})
        sizeColumns(grid, modelOf(grid));
    connect(m_doc, &TGoodsDocument::tiersChanged, hargaModel, &TWorkTableModel::reload);
    connect(m_doc, &TGoodsDocument::unitsChanged, satuanModel, &TWorkTableModel::reload);
    connect(m_doc, &TGoodsDocument::storageChanged, stokModel, &TWorkTableModel::reload);

    // --- the goods row --------------------------------------------------------------------
    m_links = new TKvFieldLinks(m_doc->qryBarang, this);
    m_links->bind(edtKode, QStringLiteral("Kode"));
    m_links->bind(edtBarcode, QStringLiteral("Barcode"));
    m_links->bind(cbbGrup, QStringLiteral("grup"));
    m_links->bind(edtNama, QStringLiteral("nama"));
    m_links->bind(mmoMemo, QStringLiteral("memo"));
    m_links->bind(chkBerpajak, QStringLiteral("berpajak"));
    m_links->bind(chkMultiSatuan, QStringLiteral("multisatuan"));
    m_links->bind(chkKonsinyasi, QStringLiteral("konsinyasi"));
    m_links->bind(chkTutup, QStringLiteral("tutup"));
    m_links->bind(edtHargaPokok, QStringLiteral("hargapokok"));

    connect(btnKategori, &QToolButton::clicked, this, [this] { RunCommand([this] { CariKategori(); }); });
    connect(btnSatuan, &QToolButton::clicked, this, [this] { RunCommand([this] { CariSatuan(); }); });
    connect(btnMerk, &QToolButton::clicked, this, [this] { RunCommand([this] { CariMerk(); }); });
    connect(btnTipe, &QToolButton::clicked, this, [this] { RunCommand([this] { CariTipe(); }); });
    connect(chkMultiSatuan, &QCheckBox::toggled, this,
            [this](bool on) { pgcBarang->setTabVisible(pgcBarang->indexOf(tsSatuan), on); });
    connect(pgcBarang, &QTabWidget::currentChanged, this, [this](int index) { tabChanged(index); });
    connect(btnSimpan, &QPushButton::clicked, this, [this] { RunCommand([this] { Simpan(); }); });

    _OnClearForm = [this] { clearForm(); };
    _OnLoad = [this](const QString& key) { load(key); };
    _OnValidasiInput = [this] { checkRequired(); };
    // A goods is entered once: after the save the editor closes and the list reloads.
    _OnAfterSaved = [this] { pgcBarang->setCurrentWidget(tsUmum); };
}

TfrmTambahBarang::~TfrmTambahBarang() {
    disconnect(pgcBarang, nullptr, this, nullptr);
}

void TfrmTambahBarang::clearForm() {
    m_doc->New();
    m_links->refresh();
    showNames();
    pgcBarang->setTabVisible(pgcBarang->indexOf(tsSatuan), false);
    pgcBarang->setCurrentWidget(tsUmum);
}

void TfrmTambahBarang::load(const QString& kodebarang) {
    m_doc->Load(kodebarang);
    m_links->refresh();
    showNames();
    pgcBarang->setTabVisible(pgcBarang->indexOf(tsSatuan), chkMultiSatuan->isChecked());
    pgcBarang->setCurrentWidget(tsUmum);
}

void TfrmTambahBarang::showNames() {
    edtKategori->setText(m_doc->Value(QStringLiteral("kategori")).toString());
    edtSatuan->setText(m_doc->Value(QStringLiteral("satuan")).toString());
    edtMerk->setText(m_doc->Value(QStringLiteral("merk")).toString());
    edtTipe->setText(m_doc->Value(QStringLiteral("tipe")).toString());
    lblSatuanPokok->setText(m_doc->Value(QStringLiteral("satuan")).toString());
    const QVariant stok = m_doc->Value(QStringLiteral("totalstok"));
    edtTotalStok->setText(
        FormatFloat(QStringLiteral(",0.##"), TWorkTableModel::amount(stok.isNull() ? QVariant(0) : stok)));
}

// --- searches --------------------------------------------------------------------------------

void TfrmTambahBarang::CariKategori() {
    // Categories belong to one group; without a group there is nothing to choose from.
    RequireInput(cbbGrup, QStringLiteral("Grup"), cbbGrup->currentIndex() < 0);
    const TKategoriPick p = PickKategoriBarang(edtKategori->text(), QStringLiteral(" and tipe = ") +
                                                                        Quote(cbbGrup->currentText()));
    if (p.isNull())
        return;
    m_doc->SetKategori(p.id, p.kategori);
    showNames();
}

void TfrmTambahBarang::CariSatuan() {
    const TSatuanPick p = PickSatuan(edtSatuan->text());
    if (p.isNull())
        return;
    m_doc->SetSatuan(p.id, p.satuan);
    showNames();
}

void TfrmTambahBarang::CariMerk() {
    const TMerkPick p = PickMerk(edtMerk->text());
    if (p.isNull())
        return;
    m_doc->SetMerk(p.id, p.merk);
    showNames();
}

void TfrmTambahBarang::CariTipe() {
    const TTipePick p = PickTipe(edtTipe->text());
    if (p.isNull())
        return;
    m_doc->SetTipe(p.id, p.tipe);
    showNames();
}

void TfrmTambahBarang::PickSatuanHarga(int row) {
    TWorkTableModel* model = modelOf(dbgHarga);
    if (row < 0 || row >= model->dataRows())
        return;
    const TSatuanPick p = PickSatuan(model->value(row, QStringLiteral("satuan")).toString());
    if (p.isNull())
        return;
    m_doc->SetTierUnit(model->value(row, QStringLiteral("idharga")).toInt(), p.id, p.satuan);
    dbgHarga->setCurrentIndex(model->index(row, 1));
}

void TfrmTambahBarang::PickSatuanKonv(int row) {
    TWorkTableModel* model = modelOf(dbgSatuan);
    if (row < 0 || row >= model->rowCount())
        return;
    const TSatuanPick p = PickSatuan(model->value(row, QStringLiteral("satuan_konv")).toString());
    if (p.isNull())
        return;
    if (model->isBlank(row))
        m_doc->AddUnit(p.id, p.satuan);
    else
        m_doc->ChangeUnit(model->value(row, QStringLiteral("idsatuan_konv")), p.id, p.satuan);
}

void TfrmTambahBarang::PickGudang(int row) {
    TWorkTableModel* model = modelOf(dbgPenyimpanan);
    if (row < 0 || row >= model->rowCount())
        return;
    const QVariant old = model->value(row, QStringLiteral("idgudang"));
    // A warehouse still holding stock keeps its row.
    if (!model->isBlank(row) && !m_doc->StorageStock(old).isZero())
        return;
    const TGudangPick p = ::PickGudang(model->value(row, QStringLiteral("asalgudang")).toString());
    if (p.isNull())
        return;
    if (model->isBlank(row))
        m_doc->AddStorage(p.id, p.asalgudang);
    else
        m_doc->ChangeStorage(old, p.id, p.asalgudang);
}

// --- tabs, keys, save ------------------------------------------------------------------------

QWidget* TfrmTambahBarang::requiredEdit(const QString& label) const {
    if (label == QLatin1String("Kode"))
        return edtKode;
    if (label == QLatin1String("Nama"))
        return edtNama;
    if (label == QLatin1String("Grup"))
        return cbbGrup;
    if (label == QLatin1String("Kategori"))
        return btnKategori;
    if (label == QLatin1String("Merk"))
        return btnMerk;
    if (label == QLatin1String("Tipe"))
        return btnTipe;
    return btnSatuan;
}

void TfrmTambahBarang::checkRequired() {
    m_links->updateRecord();
    const QString missing = m_doc->MissingField();
    if (!missing.isEmpty())
        RequireInput(requiredEdit(missing), missing, true);
}

void TfrmTambahBarang::tabChanged(int index) {
    QWidget* page = pgcBarang->widget(index);
    if (m_checkingTab || page == tsUmum)
        return;
    m_checkingTab = true;
    RunCommand([this, page] {
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{m_checkingTab};
        checkRequired();
        if (page == tsHarga) {
            m_doc->EnsureTiers();
            lblSatuanPokok->setText(m_doc->Value(QStringLiteral("satuan")).toString());
        }
    });
}

void TfrmTambahBarang::commitGridEdits() {
    for (QTableView* grid : {dbgHarga, dbgSatuan, dbgPenyimpanan})
        asWorkGrid(grid)->commitEdit();
}

void TfrmTambahBarang::Simpan() {
    commitGridEdits();
    SaveDocument([this] { m_doc->Write(CurrentUser().iduser); });
}

bool TfrmTambahBarang::enterMovesFocus(QWidget* focused) const {
    for (QTableView* grid : {dbgHarga, dbgSatuan, dbgPenyimpanan})
        if (focused == grid || grid->isAncestorOf(focused))
            return false;
    return TfrmTransaksi::enterMovesFocus(focused);
}

bool TfrmTambahBarang::gridKey(QTableView* grid, QKeyEvent* key) {
    TWorkTableModel* model = modelOf(grid);
    const QModelIndex current = grid->currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
    if (key->key() == Qt::Key_F4 && plain && current.isValid()) {
        if (grid == dbgHarga)
            PickSatuanHarga(row);
        else if (grid == dbgSatuan)
            PickSatuanKonv(row);
        else
            PickGudang(row);
        return true;
    }
    if (key->key() != Qt::Key_Delete || !plain || row < 0 || model->isBlank(row))
        return false;
    if (grid == dbgHarga)
        m_doc->ClearTier(model->value(row, QStringLiteral("idharga")).toInt());
    else if (grid == dbgSatuan)
        m_doc->RemoveUnit(model->value(row, QStringLiteral("idsatuan_konv")));
    else
        m_doc->RemoveStorage(model->value(row, QStringLiteral("idgudang")));
    grid->setCurrentIndex(model->index(std::min(row, model->rowCount() - 1), current.column()));
    return true;
}

bool TfrmTambahBarang::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Esc in a cell being edited cancels that edit, not the whole goods.
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            for (QTableView* grid : {dbgHarga, dbgSatuan, dbgPenyimpanan})
                if (asWorkGrid(grid)->editing() && grid->isAncestorOf(w))
                    return false;
        for (QTableView* grid : {dbgHarga, dbgSatuan, dbgPenyimpanan}) {
            if (watched != grid || asWorkGrid(grid)->editing())
                continue;
            bool handled = false;
            RunCommand([&] { handled = gridKey(grid, static_cast<QKeyEvent*>(event)); });
            if (handled)
                return true;
        }
    }
    return TfrmTransaksi::eventFilter(watched, event);
}
