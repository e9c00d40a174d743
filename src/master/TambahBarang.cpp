/*
 * Edits one goods item in a tabbed form over a TGoodsDocument that holds the item row and its
 * price tiers, units and storage rows. Plain fields are bound to the item row through
 * TKvFieldLinks. Category, unit, brand and type are chosen through pick dialogs and written to the
 * document directly, so m_picked is tracked beside the links' modified flag. The three grids edit
 * the document through callbacks, and the document's change signals reload them. Switching tabs
 * and saving both commit the cost price first and then check the document's required fields;
 * OnClearForm and OnLoad reset the form around New and Load.
 */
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
#include "KvLineGrid.h"
#include "KvMessages.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A stored amount as a number: the datasets give Decimal, text in older rows.
Decimal amountOf(const QVariant& v) {
    // A Decimal value is taken as it is; anything else goes through its text, so what a null or
    // unreadable value gives is whatever Decimal::fromString makes of that text.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    return Decimal::fromString(QStringView(v.toString()));
}

QToolButton* searchButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("Cari"));
    // Tab focus only, so a mouse click on the button does not pull focus away from the edit being
    // worked on.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QLineEdit* nameEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Read-only with click focus only: the name is filled by a search, and Tab passes over the
    // edit.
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

} // namespace

TfrmTambahBarang::TfrmTambahBarang(QWidget* parent) : TfrmTransaksi(parent) {
    setObjectName(QStringLiteral("frmTambahBarang"));
    SetTitle(QStringLiteral("Data Barang"));
    setMinimumSize(720, 520);
    // Only Simpan: the title's close button and Esc leave, asking first when something changed.
    btnBatal->hide();
    SetBatalStep(TBatalStep::AskToSave);

    // The document is parented to the form, so it lives as long as the form; the grids below take
    // its datasets.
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
    // Fixed at three text lines plus 12 pixels of frame.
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
    // Display only: the value comes from the document's totalstok in showNames and cannot be
    // typed.
    edtTotalStok->setFocusPolicy(Qt::NoFocus);
    edtTotalStok->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont big = edtTotalStok->font();
    big.setBold(true);
    // 1.6 times the edit's font size, e.g. 9 pt becomes 14.4 pt.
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
    // Digits and separators only: no letters, and no minus (a price is never below 0).
    edtHargaPokok->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edtHargaPokok));
    edtHargaPokok->setMaximumWidth(160);
    lblSatuanPokok = new QLabel(tsHarga);
    lblSatuanPokok->setObjectName(QStringLiteral("lblSatuanPokok"));
    hpp->addWidget(new QLabel(QStringLiteral("HPP Terakhir"), tsHarga));
    hpp->addWidget(edtHargaPokok);
    hpp->addWidget(new QLabel(QStringLiteral("/"), tsHarga));
    hpp->addWidget(lblSatuanPokok);
    hpp->addStretch();
    harga->addLayout(hpp);
    using K = TKvLineColumn::Kind;
    dbgHarga = new TKvLineGrid(tsHarga);
    dbgHarga->setObjectName(QStringLiteral("dbgHarga"));
    dbgHarga->setColumns({{QStringLiteral("idharga"), QStringLiteral("Harga Ke #"), 80},
                          {QStringLiteral("hargajual"), QStringLiteral("Harga Jual"), 160, K::Number, true},
                          {QStringLiteral("tanda"), QStringLiteral("/"), 24},
                          {QStringLiteral("satuan"), QStringLiteral("Satuan"), 180, K::Pick}});
    dbgHarga->setDataset(m_doc->qryHarga);
    // Enter moves from the price to the unit, and from the unit on to the next row's first stop.
    dbgHarga->setEnterWalk(
        {{QStringLiteral("hargajual")}, {QStringLiteral("satuan"), TKvEnterGo::NextRowFirstStop}});
    // A typed price goes to the tier whose idharga the row holds, not to the row's position.
    dbgHarga->onEdit = [this](int row, const QString&, const QVariant& price) {
        m_doc->SetTierPrice(dbgHarga->value(row, QStringLiteral("idharga")).toInt(), price);
    };
    // The unit cell is chosen through a pick dialog rather than typed.
    dbgHarga->onPick = [this](int row, const QString&) { PickSatuanHarga(row); };
    // Deleting a line clears its tier in the document; the grid follows when the document emits
    // tiersChanged.
    dbgHarga->onDelete = [this](int row) {
        m_doc->ClearTier(dbgHarga->value(row, QStringLiteral("idharga")).toInt());
    };
    harga->addWidget(dbgHarga, 1);
    pgcBarang->addTab(tsHarga, QStringLiteral("Harga"));

    // --- Satuan -------------------------------------------------------------------------
    tsSatuan = new QWidget(pgcBarang);
    tsSatuan->setObjectName(QStringLiteral("tsSatuan"));
    auto* satuan = new QVBoxLayout(tsSatuan);
    dbgSatuan = new TKvLineGrid(tsSatuan);
    dbgSatuan->setObjectName(QStringLiteral("dbgSatuan"));
    dbgSatuan->setColumns({{QStringLiteral("jumlahkonv"), QStringLiteral("Qty Konv"), 90, K::Number},
                           {QStringLiteral("satuan_konv"), QStringLiteral("Satuan Konv"), 170, K::Pick},
                           {QStringLiteral("tanda"), QStringLiteral("="), 24},
                           {QStringLiteral("jumlahasli"), QStringLiteral("Qty Asli"), 110, K::Number, true},
                           {QStringLiteral("satuan_asli"), QStringLiteral("Satuan Asli"), 150}});
    dbgSatuan->setDataset(m_doc->qrySatuan);
    // A further unit is added by picking it into the blank row.
    dbgSatuan->setBlankRow(true, {{QStringLiteral("jumlahkonv"), 1},
                                  {QStringLiteral("tanda"), QStringLiteral("=")},
                                  {QStringLiteral("jumlahasli"), 1}});
    // Its seeded values show a 1 = 1 conversion until a unit is picked into it.
    dbgSatuan->setEnterWalk(
        {{QStringLiteral("satuan_konv")}, {QStringLiteral("jumlahasli"), TKvEnterGo::NextRowFirstStop}});
    // Units are addressed by their idsatuan_konv value; an emptied quantity cell is passed on as a
    // default Decimal.
    dbgSatuan->onEdit = [this](int row, const QString&, const QVariant& qty) {
        m_doc->SetUnitQuantity(dbgSatuan->value(row, QStringLiteral("idsatuan_konv")),
                               qty.isNull() ? Decimal() : qty.value<Decimal>());
    };
    dbgSatuan->onPick = [this](int row, const QString&) { PickSatuanKonv(row); };
    dbgSatuan->onDelete = [this](int row) {
        m_doc->RemoveUnit(dbgSatuan->value(row, QStringLiteral("idsatuan_konv")));
    };
    satuan->addWidget(dbgSatuan, 1);
    pgcBarang->addTab(tsSatuan, QStringLiteral("Satuan"));

    // --- Penyimpanan --------------------------------------------------------------------
    tsPenyimpanan = new QWidget(pgcBarang);
    tsPenyimpanan->setObjectName(QStringLiteral("tsPenyimpanan"));
    auto* simpan = new QVBoxLayout(tsPenyimpanan);
    dbgPenyimpanan = new TKvLineGrid(tsPenyimpanan);
    dbgPenyimpanan->setObjectName(QStringLiteral("dbgPenyimpanan"));
    dbgPenyimpanan->setColumns({{QStringLiteral("asalgudang"), QStringLiteral("Penyimpanan"), 260, K::Pick},
                                {QStringLiteral("stok"), QStringLiteral("Stok"), 120, K::Number}});
    dbgPenyimpanan->setDataset(m_doc->qryStok);
    dbgPenyimpanan->setBlankRow(true);
    dbgPenyimpanan->setEnterWalk({{QStringLiteral("asalgudang"), TKvEnterGo::NextRowFirstStop}});
    dbgPenyimpanan->onPick = [this](int row, const QString&) { PickGudang(row); };
    dbgPenyimpanan->onDelete = [this](int row) {
        // When RemoveStorage refuses, the line stays and the document's stock message is shown.
        if (!m_doc->RemoveStorage(dbgPenyimpanan->value(row, QStringLiteral("idgudang"))))
            ShowInfo(TGoodsDocument::StorageHoldsStockMessage());
    };
    simpan->addWidget(dbgPenyimpanan, 1);
    pgcBarang->addTab(tsPenyimpanan, QStringLiteral("Penyimpanan"));

    // Each kind of document change reloads only its own grid.
    connect(m_doc, &TGoodsDocument::tiersChanged, dbgHarga, &TKvLineGrid::reload);
    connect(m_doc, &TGoodsDocument::unitsChanged, dbgSatuan, &TKvLineGrid::reload);
    connect(m_doc, &TGoodsDocument::storageChanged, dbgPenyimpanan, &TKvLineGrid::reload);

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

    // Each search runs inside RunCommand, as the save button does.
    connect(btnKategori, &QToolButton::clicked, this, [this] { RunCommand([this] { CariKategori(); }); });
    connect(btnSatuan, &QToolButton::clicked, this, [this] { RunCommand([this] { CariSatuan(); }); });
    connect(btnMerk, &QToolButton::clicked, this, [this] { RunCommand([this] { CariMerk(); }); });
    connect(btnTipe, &QToolButton::clicked, this, [this] { RunCommand([this] { CariTipe(); }); });
    // The Satuan tab is visible only while the item is multi-unit.
    connect(chkMultiSatuan, &QCheckBox::toggled, this,
            [this](bool on) { pgcBarang->setTabVisible(pgcBarang->indexOf(tsSatuan), on); });
    connect(pgcBarang, &QTabWidget::currentChanged, this, [this](int index) { tabChanged(index); });
    connect(btnSimpan, &QPushButton::clicked, this, [this] { RunCommand([this] { Simpan(); }); });
}

TfrmTambahBarang::~TfrmTambahBarang() {
    // The tab widget's signals are cut first, so a currentChanged sent while child widgets are
    // torn down does not reach tabChanged on a half-destroyed form.
    disconnect(pgcBarang, nullptr, this, nullptr);
}

bool TfrmTambahBarang::HasUnsavedInput() const {
    // Picks write to the document rather than through the links, so m_picked covers them.
    if (m_links->isModified() || m_picked)
        return true;
    // A grid with changed lines also counts as unsaved input.
    for (const TKvLineGrid* grid : findChildren<TKvLineGrid*>())
        if (grid->isModified())
            return true;
    return false;
}

void TfrmTambahBarang::markUnchanged() {
    m_links->setModified(false);
    m_picked = false;
    for (TKvLineGrid* grid : findChildren<TKvLineGrid*>())
        grid->setModified(false);
}

void TfrmTambahBarang::OnClearForm() {
    // The document is reset before the flags and edits, so refresh shows the new empty row and
    // nothing reads as changed.
    m_doc->New();
    markUnchanged();
    m_links->refresh();
    showNames();
    // A new item starts single-unit, so the Satuan tab is hidden and the first tab is shown.
    pgcBarang->setTabVisible(pgcBarang->indexOf(tsSatuan), false);
    pgcBarang->setCurrentWidget(tsUmum);
}

void TfrmTambahBarang::OnLoad(const QString& kodebarang) {
    m_doc->Load(kodebarang);
    markUnchanged();
    m_links->refresh();
    showNames();
    // Read after refresh, so the checkbox already holds the loaded multisatuan value.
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
    // A null total stock is shown as 0 rather than left blank.
    edtTotalStok->setText(FormatFloat(QStringLiteral(",0.##"), amountOf(stok.isNull() ? QVariant(0) : stok)));
}

// --- searches --------------------------------------------------------------------------------

void TfrmTambahBarang::CariKategori() {
    // Categories belong to one group; without a group there is nothing to choose from.
    RequireInput(cbbGrup, QStringLiteral("Grup"), cbbGrup->currentIndex() < 0);
    // The group filter is passed as an extra condition on the category query, with the group name
    // quoted by Quote.
    const TKategoriPick p = PickKategoriBarang(edtKategori->text(), QStringLiteral(" and tipe = ") +
                                                                        Quote(cbbGrup->currentText()));
    // A cancelled pick changes nothing and leaves m_picked as it was.
    if (p.isNull())
        return;
    m_doc->SetKategori(p.id, p.kategori);
    // Marked so that HasUnsavedInput reports the pick, which the links cannot see.
    m_picked = true;
    showNames();
}

void TfrmTambahBarang::CariSatuan() {
    const TSatuanPick p = PickSatuan(edtSatuan->text());
    if (p.isNull())
        return;
    m_doc->SetSatuan(p.id, p.satuan);
    m_picked = true;
    showNames();
}

void TfrmTambahBarang::CariMerk() {
    const TMerkPick p = PickMerk(edtMerk->text());
    if (p.isNull())
        return;
    m_doc->SetMerk(p.id, p.merk);
    m_picked = true;
    showNames();
}

void TfrmTambahBarang::CariTipe() {
    const TTipePick p = PickTipe(edtTipe->text());
    if (p.isNull())
        return;
    m_doc->SetTipe(p.id, p.tipe);
    m_picked = true;
    showNames();
}

void TfrmTambahBarang::PickSatuanHarga(int row) {
    // The price grid has no blank row, so only existing lines are accepted.
    if (row < 0 || row >= dbgHarga->lineCount())
        return;
    const TSatuanPick p = PickSatuan(dbgHarga->value(row, QStringLiteral("satuan")).toString());
    if (p.isNull())
        return;
    m_doc->SetTierUnit(dbgHarga->value(row, QStringLiteral("idharga")).toInt(), p.id, p.satuan);
}

void TfrmTambahBarang::PickSatuanKonv(int row) {
    // Unlike the price grid, this bound also admits row == lineCount(), which reaches the blank
    // row that isBlankRow tests below.
    if (row < 0 || row > dbgSatuan->lineCount())
        return;
    const TSatuanPick p = PickSatuan(dbgSatuan->value(row, QStringLiteral("satuan_konv")).toString());
    if (p.isNull())
        return;
    // A pick on the blank row adds a unit; on an existing row it replaces that unit's id and name.
    if (dbgSatuan->isBlankRow(row))
        m_doc->AddUnit(p.id, p.satuan);
    else
        m_doc->ChangeUnit(dbgSatuan->value(row, QStringLiteral("idsatuan_konv")), p.id, p.satuan);
}

void TfrmTambahBarang::PickGudang(int row) {
    if (row < 0 || row > dbgPenyimpanan->lineCount())
        return;
    // Read before the pick, because ChangeStorage needs the warehouse being replaced.
    const QVariant old = dbgPenyimpanan->value(row, QStringLiteral("idgudang"));
    // A warehouse still holding stock keeps its row.
    if (!dbgPenyimpanan->isBlankRow(row) && !m_doc->StorageStock(old).isZero())
        return;
    const TGudangPick p = ::PickGudang(dbgPenyimpanan->value(row, QStringLiteral("asalgudang")).toString());
    if (p.isNull())
        return;
    // Same split as for units: the blank row adds a warehouse, an existing row is changed in
    // place.
    if (dbgPenyimpanan->isBlankRow(row))
        m_doc->AddStorage(p.id, p.asalgudang);
    else
        m_doc->ChangeStorage(old, p.id, p.asalgudang);
}

// --- tabs, keys, save ------------------------------------------------------------------------

QWidget* TfrmTambahBarang::requiredEdit(const QString& label) const {
    // Maps a label from MissingField to the widget that takes the focus. Picked fields give their
    // search button because their name edits take no tab focus. Any other label falls through to
    // btnSatuan.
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

void TfrmTambahBarang::commitCost() {
    // The cost price is the one number typed outside the grids; refused text brings its tab back.
    auto refuse = [this] {
        pgcBarang->setCurrentWidget(tsHarga);
        edtHargaPokok->setFocus(Qt::OtherFocusReason);
        edtHargaPokok->selectAll();
    };
    try {
        // Writes the bound edits to the item row; an EConvertError from unreadable cost text is
        // rethrown after the tab is shown.
        m_links->updateRecord();
    } catch (const EConvertError&) {
        refuse();
        throw;
    }
    const QVariant cost = m_doc->Value(QStringLiteral("hargapokok"));
    // A null cost passes; only a value below zero is refused, with the document's message.
    if (!cost.isNull() && amountOf(cost) < Decimal()) {
        refuse();
        throw EKvError(TGoodsDocument::NegativeCostMessage());
    }
}

void TfrmTambahBarang::OnValidasiInput() {
    checkRequired();
}

void TfrmTambahBarang::OnAfterSaved() {
    // After a save the form returns to the first tab.
    pgcBarang->setCurrentWidget(tsUmum);
}

void TfrmTambahBarang::checkRequired() {
    // The cost is committed first, so MissingField sees the values just typed.
    commitCost();
    const QString missing = m_doc->MissingField();
    // Only the first missing field the document names is reported.
    if (!missing.isEmpty())
        RequireInput(requiredEdit(missing), missing, true);
}

void TfrmTambahBarang::tabChanged(int index) {
    // The page is taken from the index the signal gave, before the guard is tested.
    QWidget* page = pgcBarang->widget(index);
    // Refusing the cost inside commitCost switches tabs again; the flag keeps that second
    // currentChanged from starting another check.
    if (m_checkingTab)
        return;
    m_checkingTab = true;
    RunCommand([this, page] {
        // Reset clears the flag when the lambda ends, whether it returns or throws.
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{m_checkingTab};
        // Whatever tab comes next, a number left unreadable behind it is refused now.
        commitCost();
        // Going back to Umum needs only the cost; any other tab also needs the required fields.
        if (page == tsUmum)
            return;
        checkRequired();
        if (page == tsHarga) {
            // The price tab needs its tiers to exist before it is used, and its unit label follows
            // the item's current unit.
            m_doc->EnsureTiers();
            lblSatuanPokok->setText(m_doc->Value(QStringLiteral("satuan")).toString());
        }
    });
}

void TfrmTambahBarang::Simpan() {
    // The frame hands a price still in its cell to the document first.
    SaveDocument(*m_doc);
}
