/*
 * Shows the goods list, which is read-only and whose statement follows a stock selector. Below it,
 * a grid lists the current goods' stock per warehouse, with a footer showing their total. Goods
 * are added and changed through the TfrmTambahBarang entry and deleted through TGoodsDocument, and
 * the list is reread after each. The warehouse grid reloads on every current-row move and every
 * list open, but skips the read while the goods key stays the same. m_warehousesLoaded is cleared
 * wherever the list is reread, so the next reload reads again. Printing uses its own dataset,
 * built with the selector's filter.
 */
#include "DataBarang.h"

#include "GoodsDocument.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvReports.h"
#include "MasterList.h"
#include "TambahBarang.h"
#include "TransaksiForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The yes/no fields drawn as check cells in the list; DrawCheckCell gets one value per field, in
// this order.
const QStringList CheckFields = {QStringLiteral("berpajak"), QStringLiteral("multisatuan"),
                                 QStringLiteral("konsinyasi"), QStringLiteral("tutup")};

} // namespace

TfrmDataBarang::TfrmDataBarang(QWidget* parent) : TfrmData(parent) {
    setObjectName(QStringLiteral("frmDataBarang"));
    SetTitle(QStringLiteral("Daftar Barang"), MenuActionIcon(QStringLiteral("_Barang")));
    SetMenuId(MenuId);
    SetReport(ReportDir() + QStringLiteral("DataBarang.fr3"), QStringLiteral("Barang"));
    SetBaseSQL(GoodsListSQL());
    // Goods are changed in their editor only.
    qryDaftar->setReadOnly(true);
    SetColumns({
        {QStringLiteral("kode"), QStringLiteral("Kode Barang")},
        {QStringLiteral("nama"), QStringLiteral("Nama"), 240},
        {QStringLiteral("hargapokok"), QStringLiteral("Harga Pokok")},
        {QStringLiteral("hargajual"), QStringLiteral("Harga Jual")},
        {QStringLiteral("totalstok"), QStringLiteral("Total Stok")},
        {QStringLiteral("grup"), QStringLiteral("Grup")},
        {QStringLiteral("kategori"), QStringLiteral("Kategori")},
        {QStringLiteral("merk"), QStringLiteral("Merk")},
        {QStringLiteral("tipe"), QStringLiteral("Tipe")},
        {QStringLiteral("satuan"), QStringLiteral("Satuan")},
        {QStringLiteral("berpajak"), QStringLiteral("Berpajak")},
        {QStringLiteral("multisatuan"), QStringLiteral("Multi Satuan")},
        {QStringLiteral("konsinyasi"), QStringLiteral("Konsinyasi")},
        {QStringLiteral("tutup"), QStringLiteral("Tutup")},
    });
    DrawCheckCell(CheckFields, {1, 1, 1, 1}, dbgDaftar);

    // The report prints from its own dataset, opened in CetakExecute with the print statement, so
    // the list's query and current row are left untouched.
    qryCetak = new TKvDataset(TKvDB::instance(), this);
    qryCetak->setObjectName(QStringLiteral("qryCetak"));
    qryCetak->setReadOnly(true);
    // report() may be null here; CetakExecute likewise stops early when no report is attached.
    if (report())
        report()->Dataset = qryCetak;

    // The stock selector above the list.
    auto* dataLayout = qobject_cast<QVBoxLayout*>(pnlData->layout());
    auto* selector = new QFrame(pnlData);
    selector->setObjectName(QStringLiteral("pnlStok"));
    auto* selectorLayout = new QHBoxLayout(selector);
    selectorLayout->setContentsMargins(0, 0, 0, 4);
    auto* lblStok = new QLabel(QStringLiteral("Tampilkan"), selector);
    cmbStok = new QComboBox(selector);
    cmbStok->setObjectName(QStringLiteral("cmbStok"));
    // Each item carries its filter as int data, which stockFilter casts back; the first item, all
    // goods, is the one current when the screen opens.
    cmbStok->addItem(QStringLiteral("Semua barang"), int(TGoodsStockFilter::All));
    cmbStok->addItem(QStringLiteral("Barang dengan jumlah stok 0"), int(TGoodsStockFilter::NoStock));
    cmbStok->addItem(QStringLiteral("Barang dengan jumlah stok > 0"), int(TGoodsStockFilter::InStock));
    lblStok->setBuddy(cmbStok);
    selectorLayout->addWidget(lblStok);
    selectorLayout->addWidget(cmbStok);
    selectorLayout->addStretch();
    // Inserted at index 0 of the data panel's layout, above the list.
    dataLayout->insertWidget(0, selector);
    connect(cmbStok, &QComboBox::currentIndexChanged, this,
            [this] { RunCommand([this] { stockFilterChanged(); }); });

    // The warehouses of the current goods under the list: a grid that follows the current row
    // reads a few rows per move, where expanding rows inside the list would slow the list itself.
    qryGudang = new TKvDataset(TKvDB::instance(), this);
    qryGudang->setObjectName(QStringLiteral("qryGudang"));
    qryGudang->setReadOnly(true);
    dsGudang = new TKvDatasetModel(qryGudang, this);
    dsGudang->setObjectName(QStringLiteral("dsGudang"));

    // The list sits above with stretch 4 and the warehouse grid below with stretch 1, so the list
    // keeps most of the height.
    QSplitter* split = SplitDataPanel(QStringLiteral("splGudang"));
    auto* bottom = new QWidget(split);
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 4, 0, 0);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    dbgGudang = new QTableView(bottom);
    dbgGudang->setObjectName(QStringLiteral("dbgGudang"));
    dbgGudang->setModel(dsGudang);
    dbgGudang->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgGudang->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgGudang->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgGudang->setAlternatingRowColors(true);
    dbgGudang->setFocusPolicy(Qt::NoFocus);
    dbgGudang->verticalHeader()->hide();
    // Row height follows the font, with a floor of 17 pixels.
    dbgGudang->verticalHeader()->setDefaultSectionSize(std::max(17, dbgGudang->fontMetrics().height() + 4));
    QFont bold = dbgGudang->horizontalHeader()->font();
    bold.setBold(true);
    dbgGudang->horizontalHeader()->setFont(bold);
    dbgGudang->horizontalHeader()->setStretchLastSection(true);
    dbgGudang->setMinimumWidth(360);
    ftrGudang = new QLabel(bottom);
    ftrGudang->setObjectName(QStringLiteral("ftrGudang"));
    ftrGudang->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Reuses the list footer's style sheet, with its object-name selector renamed so the rules
    // apply to this label.
    ftrGudang->setStyleSheet(
        ftrDaftar->styleSheet().replace(QStringLiteral("#ftrDaftar"), QStringLiteral("#ftrGudang")));
    ftrGudang->setMinimumHeight(ftrDaftar->minimumHeight());
    column->addWidget(dbgGudang, 1);
    column->addWidget(ftrGudang);
    bottomLayout->addLayout(column);
    // The trailing stretch keeps the grid at its own width on the left instead of spanning the
    // whole panel.
    bottomLayout->addStretch(1);
    split->addWidget(bottom);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    // Each reload reopens the dataset and resets the model, so the grid's columns are hidden,
    // labelled and ordered again after every reset.
    connect(dsGudang, &QAbstractItemModel::modelReset, this, [this] { applyWarehouseColumns(); });

    connect(qryDaftar, &TKvDataset::currentChanged, this,
            [this] { RunCommand([this] { reloadWarehouses(); }); });
    // A newly opened list clears the flag, so the grid reads again even when the current goods key
    // is the same as before.
    connect(this, &TfrmData::listOpened, this, [this] {
        m_warehousesLoaded = false;
        RunCommand([this] { reloadWarehouses(); });
    });
}

TfrmDataBarang::~TfrmDataBarang() {
    // Cuts these connections before the base form's members are torn down, so a row move or model
    // reset during destruction cannot reach the handlers of a half-destroyed form.
    disconnect(qryDaftar, nullptr, this, nullptr);
    disconnect(dsGudang, nullptr, this, nullptr);
}

TGoodsStockFilter TfrmDataBarang::stockFilter() const {
    // Holds as long as the item data are the enum values added in the constructor.
    return TGoodsStockFilter(cmbStok->currentData().toInt());
}

void TfrmDataBarang::stockFilterChanged() {
    // BaseSQL and the dataset's statement are both replaced, so they agree on the stock filter.
    BaseSQL = GoodsListSQL(stockFilter());
    qryDaftar->setSQL(BaseSQL);
    RereadList(2);
}

void TfrmDataBarang::AfterOpen() {
    // Whole numbers in the list, as in every list; a service's stock is simply 0.
    SetFieldFormats(qryDaftar,
                    {QStringLiteral("hargapokok"), QStringLiteral("hargajual"), QStringLiteral("totalstok")},
                    {QStringLiteral(",0."), QStringLiteral(",0."), QStringLiteral(",0.")});
}

void TfrmDataBarang::reloadWarehouses() {
    QVariant key;
    // An inactive or empty list leaves the key null.
    if (qryDaftar->active() && !qryDaftar->isEmpty())
        key = qryDaftar->currentValue(qryDaftar->fieldIndex(QStringLiteral("kodebarang")));
    // Moves within the same goods read nothing; the flag is false after any reread, which forces a
    // read.
    if (m_warehousesLoaded && key == m_warehouseKey)
        return;
    m_warehouseKey = key;
    m_warehousesLoaded = false;
    {
        // The guard re-enables the grid's controls on leaving the block, so a failing open does
        // not leave them disabled.
        struct Controls {
            TKvDataset* ds;
            ~Controls() { ds->enableControls(); }
        } controls{qryGudang};
        qryGudang->disableControls();
        qryGudang->close();
        // A null key is written as the SQL keyword null instead of a quoted string.
        qryGudang->setSQL(GoodsWarehousesSQL(key.isNull() ? QStringLiteral("null") : Quote(key.toString())));
        qryGudang->open();
        SetFieldFormats(qryGudang, {QStringLiteral("stok")}, {QStringLiteral(",0.")});
    }
    // Set only once the open has succeeded; if it throws, the flag stays false and the next move
    // reads again.
    m_warehousesLoaded = true;
    Decimal total;
    const int stok = qryGudang->fieldIndex(QStringLiteral("stok"));
    for (int r = 0; r < qryGudang->recordCount(); ++r)
        total += Decimal::fromString(QStringView(SqlLiteral(qryGudang->value(r, stok))));
    ftrGudang->setText(FormatFloat(QStringLiteral(",0."), total));
}

void TfrmDataBarang::applyWarehouseColumns() {
    QHeaderView* header = dbgGudang->horizontalHeader();
    const int count = qryGudang->fieldCount();
    // Every field starts hidden; only the listed ones are shown again.
    for (int i = 0; i < count; ++i)
        header->setSectionHidden(i, true);
    const QList<TKvColumn> columns = {{QStringLiteral("asalgudang"), QStringLiteral("Asal Gudang"), 240},
                                      {QStringLiteral("stok"), QStringLiteral("Stok"), 100}};
    int visual = 0;
    for (const TKvColumn& c : columns) {
        const int i = qryGudang->fieldIndex(c.field);
        if (i < 0)
            continue;
        qryGudang->fieldDef(i).displayLabel = c.caption;
        header->setSectionHidden(i, false);
        // Moving each column by its visual index lays the columns out left to right in the listed
        // order, whatever their position in the statement; a field missing from the result is
        // skipped and takes no place.
        header->moveSection(header->visualIndex(i), visual++);
        header->resizeSection(i, c.width);
    }
    // Makes the view redraw the header with the new display labels.
    dsGudang->headerDataChanged(Qt::Horizontal, 0, count - 1);
}

void TfrmDataBarang::reread(int mode) {
    // Clears the flag so the grid reads again after the reread, even for the same goods.
    m_warehousesLoaded = false;
    RereadList(mode);
}

void TfrmDataBarang::RefreshExecute() {
    m_warehousesLoaded = false;
    TfrmData::RefreshExecute();
}

void TfrmDataBarang::InsertExecute() {
    CheckCommandRight(haTambah);
    TfrmData::InsertExecute();
    QString added;
    // The callback finds the entry through the active modal widget; if that is not a
    // TfrmTambahBarang, added stays empty and the list is only reread.
    ShowEntry<TfrmTambahBarang>(QString(), this, [&added] {
        if (auto* entry = qobject_cast<TfrmTambahBarang*>(QApplication::activeModalWidget()))
            added = entry->document()->kodebarang();
    });
    reread(0);
    if (added.isEmpty())
        return;
    // The list moves to the goods just added; a keyword it does not match gives way first.
    const QString key = QStringLiteral("kodebarang");
    // Example: with keyword "kabel" and new goods "Lampu", locate fails in the filtered list, so
    // the keyword is cleared, the filter dropped, and locate tried once more.
    if (!qryDaftar->locate(key, added) && !edtKeyword->text().isEmpty()) {
        {
            const QSignalBlocker quiet(edtKeyword); // no second, delayed search
            edtKeyword->clear();
        }
        ApplyFilter(QString());
        qryDaftar->locate(key, added);
    }
}

void TfrmDataBarang::EditExecute() {
    // Returns quietly on an inactive or empty list, before any rights check.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haUbah);
    TfrmData::EditExecute();
    const QString key = qryDaftar->fieldByName(QStringLiteral("kodebarang")).asString();
    // An empty code opens no entry, since an empty key is what InsertExecute passes to start a new
    // goods.
    if (key.isEmpty())
        return;
    ShowEntry<TfrmTambahBarang>(key, this);
    reread(0);
}

void TfrmDataBarang::DeleteExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haHapus);
    CheckRight(mayDelete());
    const QString key = qryDaftar->fieldByName(QStringLiteral("kodebarang")).asString();
    // Goods on the stock card are refused before any question.
    const QString refusal = TGoodsDocument::DeleteRefusal(key);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    if (!Confirm(QStringLiteral("Yakin ingin menghapus data?")))
        return;
    try {
        TGoodsDocument::DeleteGoods(key);
    } catch (const EDatabaseError& e) {
        ShowWarning(
            QStringLiteral("Terjadi kesalahan\r\n%1\r\nError Code : %2").arg(e.message()).arg(e.errorCode()));
        return;
    } catch (const EKvError& e) {
        ShowWarning(e.message());
        return;
    }
    reread(2);
}

void TfrmDataBarang::CetakExecute() {
    CheckCommandRight(haCetak);
    if (!reportAttached())
        return;
    // The print statement gets only the stock filter, so the keyword in the search box does not
    // narrow the print.
    RereadList(0);
    qryCetak->close();
    qryCetak->setSQL(GoodsPrintSQL(stockFilter()));
    qryCetak->open();
    SetFieldFormats(qryCetak, {}, {});
    // An empty result previews nothing and skips the print-right check.
    if (qryCetak->isEmpty())
        return;
    CheckRight(mayPrint());
    PreviewReport();
}

void ShowDataBarang() {
    ShowMasterList<TfrmDataBarang>();
}
