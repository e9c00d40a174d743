/*
 * Edits one goods exchange, with a customer or a supplier chosen by a TTukarKind. All data lives
 * in the TTukarDocument m_doc. Header controls write into it through its Set calls, and showHeader
 * copies it back while m_showing mutes the widgets' own change signals. Two line grids, one for
 * give-back lines and one for replacement lines, are bound to the document's qryBS and
 * qryStandard. Grid edits go to editLine and CariBarang, and the document's linesChanged signal
 * reloads the affected grid and the totals. OnClearForm or OnLoad must prepare the document before
 * applyMode and showHeader read its mode. Simpan passes the finished document to SaveDocument.
 */
#include "PenukaranEntry.h"

#include "CariBarangRetur.h"
#include "DataBeli.h"
#include "DataGudang.h"
#include "DataJual.h"
#include "DataKaryawan.h"
#include "DataPelanggan.h"
#include "DataSupplier.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDocumentSupport.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "ReturDocument.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The direction is decided by pointer identity with SaleSource(), the same test the register uses.
bool isCustomer(const TTukarKind& kind) {
    return kind.source == &SaleSource();
}

// The edit is read-only, so its text changes only through the picker behind the "..." button. The
// new edit and button are handed back through the reference parameters, so the caller's member
// pointers are set.
QWidget* pickRow(QWidget* parent, QLineEdit*& edit, const QString& editName, QToolButton*& button,
                 const QString& buttonName) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    edit = new QLineEdit(w);
    edit->setObjectName(editName);
    edit->setReadOnly(true);
    button = new QToolButton(w);
    button->setObjectName(buttonName);
    button->setText(QStringLiteral("..."));
    l->addWidget(edit, 1);
    l->addWidget(button);
    return w;
}

QDateEdit* dateEdit(QWidget* parent, const QString& name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd MMMM yyyy"));
    return d;
}

QLineEdit* amountEdit(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    return e;
}

} // namespace

TfrmPenukaran::TfrmPenukaran(const TTukarKind& kind, QWidget* parent) : TfrmTransaksi(parent), m_kind(kind) {
    const bool customer = isCustomer(kind);
    setObjectName(customer ? QStringLiteral("frmPenukaranBarangPembeli")
                           : QStringLiteral("frmPenukaranBarangSupplier"));
    SetTitle(kind.title, MenuActionIcon(customer ? QStringLiteral("_PenukaranBarangPembeli")
                                                 : QStringLiteral("_PenukaranBarangSupplier")));
    setMinimumSize(900, 640);
    resize(1000, 700);
    // The document must exist before buildGrid runs, because each grid is bound to one of m_doc's
    // datasets.
    m_doc = new TTukarDocument(kind, nullptr, this);

    auto* body = new QVBoxLayout(pnlTrans);
    body->setContentsMargins(6, 6, 6, 6);
    pnlHeader = new QFrame(pnlTrans);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    auto* hdr = new QGridLayout(pnlHeader);
    hdr->setContentsMargins(0, 0, 0, 0);
    // The left column uses grid columns 0 and 1, with rows counted from 0 to 3. The right column
    // starts again at row 0 in columns 3 and 4, and column 2 is a 16-pixel empty gap.
    int row = 0;
    auto label = [&](const QString& text, int r, int c) {
        auto* l = new QLabel(text, pnlHeader);
        hdr->addWidget(l, r, c);
        return l;
    };
    // Left column: source, party, give-back date, employee.
    chkNoFaktur = new QCheckBox(QStringLiteral("No Faktur"), pnlHeader);
    chkNoFaktur->setObjectName(QStringLiteral("chkNoFaktur"));
    hdr->addWidget(chkNoFaktur, row, 0);
    hdr->addWidget(
        pickRow(pnlHeader, edtNoFaktur, QStringLiteral("edtNoFaktur"), btnCariSumber,
                customer ? QStringLiteral("btnCariPenjualan") : QStringLiteral("btnCariPembelian")),
        row++, 1);
    label(kind.partyLabel, row, 0);
    hdr->addWidget(pickRow(pnlHeader, edtPihak,
                           customer ? QStringLiteral("edtPelanggan") : QStringLiteral("edtSupplier"),
                           btnCariPihak,
                           customer ? QStringLiteral("btnCariPelanggan") : QStringLiteral("btnCariSupplier")),
                   row++, 1);
    label(QStringLiteral("Tgl Pengembalian"), row, 0);
    dtpTglPengembalian = dateEdit(pnlHeader, QStringLiteral("dtpTglPengembalian"));
    hdr->addWidget(dtpTglPengembalian, row++, 1);
    label(QStringLiteral("Karyawan"), row, 0);
    hdr->addWidget(pickRow(pnlHeader, edtKaryawan, QStringLiteral("edtKaryawan"), btnCariKaryawan,
                           QStringLiteral("btnCariKaryawan")),
                   row++, 1);
    // Right column: the warehouses and the replacement date.
    row = 0;
    label(QStringLiteral("Gudang BS"), row, 3);
    hdr->addWidget(pickRow(pnlHeader, edtGudangBS, QStringLiteral("edtGudangBS"), btnCariGudangBS,
                           QStringLiteral("btnCariGudangBS")),
                   row++, 4);
    chkTglPenukaran = new QCheckBox(QStringLiteral("Tgl Penukaran"), pnlHeader);
    chkTglPenukaran->setObjectName(QStringLiteral("chkTglPenukaran"));
    hdr->addWidget(chkTglPenukaran, row, 3);
    dtpTglPenukaran = dateEdit(pnlHeader, QStringLiteral("dtpTglPenukaran"));
    hdr->addWidget(dtpTglPenukaran, row++, 4);
    // The label and the pick row are kept in members so showHeader can hide them when no
    // replacement is recorded.
    lblGudangStandard = label(QStringLiteral("Gudang Standard"), row, 3);
    rowGudangStandard = pickRow(pnlHeader, edtGudangStandard, QStringLiteral("edtGudangStandard"),
                                btnCariGudangStandard, QStringLiteral("btnCariGudangStandard"));
    hdr->addWidget(rowGudangStandard, row++, 4);
    // The number label spans both right-hand columns; applyMode shows it only in the replacement
    // step.
    lblNoPenukaran = new QLabel(pnlHeader);
    lblNoPenukaran->setObjectName(QStringLiteral("lblNoPenukaran"));
    lblNoPenukaran->setStyleSheet(QStringLiteral("font-weight: bold; color: #800000;"));
    hdr->addWidget(lblNoPenukaran, row++, 3, 1, 2);
    hdr->setColumnStretch(1, 1);
    hdr->setColumnMinimumWidth(2, 16);
    hdr->setColumnStretch(4, 1);
    body->addWidget(pnlHeader);

    auto* split = new QSplitter(Qt::Vertical, pnlTrans);
    // The give-back grid sits in the upper pane. The replacement grid sits inside
    // pnlGudangStandard in the lower pane, so hiding that frame hides the whole replacement part.
    dbgTemp = buildGrid(TTukarSide::GiveBack, QStringLiteral("dbgTemp"),
                        QStringLiteral("Nama Barang BS yg Dikembalikan"));
    split->addWidget(dbgTemp);
    pnlGudangStandard = new QFrame(split);
    pnlGudangStandard->setObjectName(QStringLiteral("pnlGudangStandard"));
    auto* std = new QVBoxLayout(pnlGudangStandard);
    std->setContentsMargins(0, 0, 0, 0);
    dbgGudangStandard = buildGrid(TTukarSide::Replacement, QStringLiteral("dbgGudangStandard"),
                                  QStringLiteral("Nama Barang Standard Penukar"));
    dbgGudangStandard->setParent(pnlGudangStandard);
    std->addWidget(dbgGudangStandard);
    split->addWidget(pnlGudangStandard);
    body->addWidget(split, 1);

    pnlSumary = new QFrame(pnlTrans);
    pnlSumary->setObjectName(QStringLiteral("pnlSumary"));
    auto* sum = new QGridLayout(pnlSumary);
    sum->setContentsMargins(0, 0, 0, 0);
    sum->addWidget(new QLabel(QStringLiteral("Catatan"), pnlSumary), 0, 0);
    Memo = new QLineEdit(pnlSumary);
    Memo->setObjectName(QStringLiteral("Memo"));
    sum->addWidget(Memo, 0, 1, 1, 3);
    edtTotalBS = amountEdit(pnlSumary, QStringLiteral("edtTotalBS"));
    edtTotalStandard = amountEdit(pnlSumary, QStringLiteral("edtTotalStandard"));
    edtSelisih = amountEdit(pnlSumary, QStringLiteral("edtSelisih"));
    sum->addWidget(new QLabel(QStringLiteral("Total BS"), pnlSumary), 0, 4);
    sum->addWidget(edtTotalBS, 0, 5);
    sum->addWidget(new QLabel(QStringLiteral("Total Standard"), pnlSumary), 1, 4);
    sum->addWidget(edtTotalStandard, 1, 5);
    sum->addWidget(new QLabel(QStringLiteral("Selisih"), pnlSumary), 2, 4);
    sum->addWidget(edtSelisih, 2, 5);
    auto* hint = new QLabel(QStringLiteral("* CTRL + ENTER untuk pindah ke baris bawahnya "), pnlSumary);
    hint->setObjectName(QStringLiteral("lblHint"));
    sum->addWidget(hint, 2, 0, 1, 3);
    sum->setColumnStretch(1, 1);
    body->addWidget(pnlSumary);

    // Only the grid of the side that changed is reloaded, but all three totals are refreshed
    // because the difference depends on both sides.
    connect(m_doc, &TTukarDocument::linesChanged, this, [this](TTukarSide side) {
        grid(side)->reload();
        showTotals();
    });
    // showHeader calls setChecked, which emits toggled. Without the m_showing guard, that copy
    // would be written back into the document as a user change. showHeader follows because turning
    // the source on or off changes which header controls are enabled.
    connect(chkNoFaktur, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        RunCommand([&] {
            m_doc->SetSourceOn(on);
            showHeader();
        });
    });
    connect(chkTglPenukaran, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        RunCommand([&] {
            m_doc->SetReplacementOn(on);
            showHeader();
        });
    });
    // Date changes are stored without redrawing the header, since no other control depends on
    // them.
    connect(dtpTglPengembalian, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_showing)
            RunCommand([&] { m_doc->SetTglPengembalian(d); });
    });
    connect(dtpTglPenukaran, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_showing)
            RunCommand([&] { m_doc->SetTglPenukaran(d); });
    });
    // Each picker runs through RunCommand, as the check boxes and dates do.
    connect(btnCariSumber, &QToolButton::clicked, this, [this] { RunCommand([this] { CariSumber(); }); });
    connect(btnCariPihak, &QToolButton::clicked, this, [this] { RunCommand([this] { CariPihak(); }); });
    connect(btnCariKaryawan, &QToolButton::clicked, this, [this] { RunCommand([this] { CariKaryawan(); }); });
    connect(btnCariGudangBS, &QToolButton::clicked, this, [this] { RunCommand([this] { CariGudangBS(); }); });
    connect(btnCariGudangStandard, &QToolButton::clicked, this,
            [this] { RunCommand([this] { CariGudangStandard(); }); });
    connect(btnSimpan, &QPushButton::clicked, this, [this] { RunCommand([this] { Simpan(); }); });
}

// The document's signals are cut off before the form's own destruction goes further. m_doc is a
// child of the form and is deleted later, in the QObject destructor, and a linesChanged signal at
// that point would otherwise reach a partly destroyed form.
TfrmPenukaran::~TfrmPenukaran() {
    disconnect(m_doc, nullptr, this, nullptr);
}

// The missing field's name chooses the control that gets focus. Any name not listed falls through
// to the party edit, so the kind's party label lands on edtPihak. For example, "Gudang Standard"
// leads to edtGudangStandard.
void TfrmPenukaran::OnValidasiInput() {
    const QString missing = m_doc->MissingField();
    if (missing.isEmpty())
        return;
    QWidget* control = missing == QLatin1String("Karyawan")    ? static_cast<QWidget*>(edtKaryawan)
                       : missing == QLatin1String("Gudang BS") ? static_cast<QWidget*>(edtGudangBS)
                       : missing == QLatin1String("No Faktur") ? static_cast<QWidget*>(edtNoFaktur)
                       : missing == QLatin1String("Gudang Standard")
                           ? static_cast<QWidget*>(edtGudangStandard)
                           : static_cast<QWidget*>(edtPihak);
    RequireInput(control, missing, true);
}

// The code column can be typed into only on the blank row. The harga column carries the "TOTAL"
// footer caption, and the total column is summed in the footer.
TKvLineGrid* TfrmPenukaran::buildGrid(TTukarSide side, const QString& name, const QString& nameCaption) {
    using K = TKvLineColumn::Kind;
    auto* g = new TKvLineGrid(pnlTrans);
    g->setObjectName(name);
    TKvLineColumn kode{QStringLiteral("kode"), QStringLiteral("Kode Barang"), 110, K::Pick, false};
    kode.editableOnBlank = true;
    TKvLineColumn harga{QStringLiteral("harga"), QStringLiteral("Harga"), 100, K::Number, true};
    harga.footerText = QStringLiteral("TOTAL");
    TKvLineColumn total{QStringLiteral("total"), QStringLiteral("Total"), 110, K::Number};
    total.sum = true;
    g->setColumns({kode,
                   {QStringLiteral("namabarang"), nameCaption, 250},
                   {QStringLiteral("satuan"), QStringLiteral("Satuan"), 70, K::Unit, true},
                   {QStringLiteral("qty"), QStringLiteral("Qty"), 80, K::Number, true},
                   harga,
                   total,
                   {QStringLiteral("memo"), QStringLiteral("Memo"), 180, K::Text, true}});
    g->setDataset(side == TTukarSide::GiveBack ? m_doc->qryBS : m_doc->qryStandard);
    g->setBlankRow(true);
    TKvEnterStop kodeStop{QStringLiteral("kode")};
    // Enter on a line that already holds goods returns false and does nothing else. On a line
    // without goods it opens the goods search and returns true.
    kodeStop.onEnter = [this, side](int row) {
        if (!kodebarangAt(side, row).isEmpty())
            return false;
        CariBarang(side, row);
        return true;
    };
    // Enter moves through code, qty, price and memo in that order; after memo it goes to the first
    // stop of the next row.
    g->setEnterWalk({kodeStop,
                     {QStringLiteral("qty")},
                     {QStringLiteral("harga")},
                     {QStringLiteral("memo"), TKvEnterGo::NextRowFirstStop}});
    g->onEdit = [this, side](int row, const QString& field, const QVariant& value) {
        editLine(side, row, field, value);
    };
    g->onPick = [this, side](int row, const QString&) { CariBarang(side, row); };
    // Unit choices come from the document for the row's goods code, so a blank row offers none.
    g->unitChoices = [this, side](int row, const QString&) {
        QList<TKvUnitChoice> choices;
        const QString kodebarang = kodebarangAt(side, row);
        if (!kodebarang.isEmpty())
            for (const TTukarUnit& u : m_doc->Units(kodebarang))
                choices << TKvUnitChoice{u.idsatuan, u.satuan};
        return choices;
    };
    g->onDelete = [this, side](int row) { m_doc->RemoveLine(side, kodebarangAt(side, row)); };
    return g;
}

TKvLineGrid* TfrmPenukaran::grid(TTukarSide side) const {
    return side == TTukarSide::GiveBack ? dbgTemp : dbgGudangStandard;
}

// Returns an empty code for a negative row or the blank row. Otherwise it reads the dataset's
// kodebarang field, which is not one of the grid's visible columns.
QString TfrmPenukaran::kodebarangAt(TTukarSide side, int row) const {
    TKvLineGrid* g = grid(side);
    if (row < 0 || g->isBlankRow(row))
        return {};
    return g->value(row, QStringLiteral("kodebarang")).toString();
}

// Server time is used when a database instance exists, and the local clock otherwise. The
// signed-in user's employee is filled in only when the id is positive and the lookup finds a
// record.
void TfrmPenukaran::OnClearForm() {
    TKvDB* db = TKvDB::instance();
    m_doc->New(db ? db->RefreshServerTime() : QDateTime::currentDateTime());
    if (CurrentUser().idkaryawan > 0) {
        const TKaryawanPick k = LookupKaryawan(CurrentUser().idkaryawan);
        if (!k.isNull())
            m_doc->SetKaryawan(k.idkaryawan, k.nama);
    }
    SetViewOnly(false);
    applyMode();
    showHeader();
}

// The mode word "Ubah" loads the exchange for changing; any other word loads it for the
// replacement step. Only a posted exchange opened for change becomes view-only.
void TfrmPenukaran::OnLoad(const QString& no) {
    TKvDB* db = TKvDB::instance();
    const QDateTime now = db ? db->RefreshServerTime() : QDateTime::currentDateTime();
    const bool change = m_modeWord == QLatin1String("Ubah");
    m_doc->Load(no, change ? TTukarDocument::Mode::Change : TTukarDocument::Mode::Replacement, now);
    SetViewOnly(change && m_doc->isPosted());
    applyMode();
    showHeader();
}

// In the replacement step only the standard warehouse, the replacement date and the replacement
// grid stay editable; view-only locks everything. showHeader runs afterwards and sets its own
// enabled state for the source picker, the party picker and the replacement date, and those
// settings win.
void TfrmPenukaran::applyMode() {
    const bool step = m_doc->mode() == TTukarDocument::Mode::Replacement;
    const bool view = IsViewOnly();
    lblNoPenukaran->setVisible(step);
    lblNoPenukaran->setText(QStringLiteral("No Penukaran : ") + m_doc->number());
    // The replacement step records the replacement only: what was given back stays as stored.
    dbgTemp->setReadOnly(step || view);
    dbgGudangStandard->setReadOnly(view);
    for (QWidget* w :
         std::initializer_list<QWidget*>{btnCariSumber, btnCariKaryawan, dtpTglPengembalian, chkTglPenukaran,
                                         chkNoFaktur, btnCariPihak, btnCariGudangBS, Memo})
        w->setEnabled(!step && !view);
    btnCariGudangStandard->setEnabled(!view);
    dtpTglPenukaran->setEnabled(!view);
}

// While m_showing is set, the toggled and dateChanged handlers return early, so copying the
// document into the widgets does not write it back.
void TfrmPenukaran::showHeader() {
    m_showing = true;
    const bool step = m_doc->mode() == TTukarDocument::Mode::Replacement;
    const bool view = IsViewOnly();
    chkNoFaktur->setChecked(m_doc->sourceOn());
    const TSourceInfo& s = m_doc->source();
    // If the source has no display text, its key is shown instead.
    edtNoFaktur->setText(s.shown.isEmpty() ? s.key : s.shown);
    edtNoFaktur->setEnabled(m_doc->sourceOn());
    btnCariSumber->setEnabled(m_doc->sourceOn() && !step && !view);
    edtPihak->setText(m_doc->party());
    // The party follows the source document while there is one.
    btnCariPihak->setEnabled(!(m_doc->sourceOn() && !s.isNull()) && !step && !view);
    dtpTglPengembalian->setDate(m_doc->tglPengembalian());
    edtKaryawan->setText(m_doc->karyawan());
    edtGudangBS->setText(m_doc->gudangBS());
    chkTglPenukaran->setChecked(m_doc->replacementOn());
    dtpTglPenukaran->setDate(m_doc->tglPenukaran());
    // The replacement date can be edited only while a replacement is recorded and the form is not
    // view-only.
    dtpTglPenukaran->setEnabled(m_doc->replacementOn() && !view);
    lblGudangStandard->setVisible(m_doc->replacementOn());
    rowGudangStandard->setVisible(m_doc->replacementOn());
    pnlGudangStandard->setVisible(m_doc->replacementOn());
    edtGudangStandard->setText(m_doc->gudangStandard());
    Memo->setText(m_doc->catatan());
    // m_showing is cleared before the totals are shown; writing the totals emits no handled
    // signals.
    m_showing = false;
    showTotals();
}

void TfrmPenukaran::showTotals() {
    edtTotalBS->setText(FormatFloat(QStringLiteral(",0.00"), m_doc->TotalBS()));
    edtTotalStandard->setText(FormatFloat(QStringLiteral(",0.00"), m_doc->TotalStandard()));
    edtSelisih->setText(FormatFloat(QStringLiteral(",0.00"), m_doc->Selisih()));
}

// The memo is taken from its edit only here, not on each keystroke, and only after the base has
// committed its own pending input.
void TfrmPenukaran::CommitPendingInput() {
    TfrmTransaksi::CommitPendingInput();
    m_doc->SetCatatan(Memo->text());
}

// The picker opens on the current text. A cancelled pick gives an empty key and leaves the source
// as it was. The header is redrawn either way because the party follows the source.
void TfrmPenukaran::CariSumber() {
    QString key;
    if (isCustomer(m_kind))
        key = PickJual(edtNoFaktur->text()).nonota;
    else
        key = PickPembelian(edtNoFaktur->text()).nofaktur;
    if (!key.isEmpty())
        m_doc->SetSource(key);
    showHeader();
}

void TfrmPenukaran::CariPihak() {
    if (isCustomer(m_kind)) {
        const TPelangganPick p = PickPelanggan(edtPihak->text());
        if (!p.isNull())
            m_doc->SetParty(p.idpelanggan, p.nama);
    } else {
        const TSupplierPick p = PickSupplier(edtPihak->text());
        if (!p.isNull())
            m_doc->SetParty(p.idsupplier, p.nama);
    }
    showHeader();
}

void TfrmPenukaran::CariKaryawan() {
    const TKaryawanPick p = PickKaryawan(edtKaryawan->text());
    if (!p.isNull())
        m_doc->SetKaryawan(p.idkaryawan, p.nama);
    showHeader();
}

void TfrmPenukaran::CariGudangBS() {
    const TGudangPick p = PickGudang(edtGudangBS->text());
    if (!p.isNull())
        m_doc->SetGudangBS(p.id, p.asalgudang);
    showHeader();
}

void TfrmPenukaran::CariGudangStandard() {
    const TGudangPick p = PickGudang(edtGudangStandard->text());
    if (!p.isNull())
        m_doc->SetGudangStandard(p.id, p.asalgudang);
    showHeader();
}

// Nothing happens in view-only mode or on a read-only grid, which is the give-back grid during the
// replacement step. Each RequireInput receives the condition under which its field counts as
// missing. Give-back lines need the BS warehouse, the party, the employee and, when the source is
// on, a picked source. Replacement lines need the standard warehouse and the employee. Working
// without a source only shows a notice; the search still opens.
void TfrmPenukaran::CariBarang(TTukarSide side, int row, const QString& typed) {
    if (IsViewOnly() || grid(side)->isReadOnly())
        return;
    if (side == TTukarSide::GiveBack) {
        RequireInput(edtGudangBS, QStringLiteral("Gudang BS"), NoId(m_doc->idgudangBS()));
        RequireInput(edtPihak, m_kind.partyLabel, NoId(m_doc->idparty()));
        RequireInput(edtKaryawan, QStringLiteral("Karyawan"), NoId(m_doc->idkaryawan()));
        RequireInput(edtNoFaktur, QStringLiteral("No Faktur"), m_doc->sourceOn() && m_doc->source().isNull());
        if (!m_doc->sourceOn())
            ShowInfo(isCustomer(m_kind)
                         ? QStringLiteral("Pengembalian barang dilakukan tanpa mengambil no faktur")
                         : QStringLiteral("Pegembelian barang dilakukan tanpa mengambil no faktur"));
    } else {
        RequireInput(edtGudangStandard, QStringLiteral("Gudang Standard"), NoId(m_doc->idgudangStandard()));
        RequireInput(edtKaryawan, QStringLiteral("Karyawan"), NoId(m_doc->idkaryawan()));
    }
    const QString current = kodebarangAt(side, row);
    // The replacement search opens on the goods being given back.
    QString keyword = typed;
    // Typed text is used first, then the current line's code. For a new replacement line, the code
    // on the give-back grid's current row is used. For example, if the give-back cursor is on
    // goods X, the search opens on X's code.
    if (keyword.isEmpty() && !current.isEmpty())
        keyword = grid(side)->value(row, QStringLiteral("kode")).toString();
    else if (keyword.isEmpty() && side == TTukarSide::Replacement && dbgTemp->currentLine() >= 0 &&
             !dbgTemp->isBlankRow(dbgTemp->currentLine()))
        keyword = dbgTemp->value(dbgTemp->currentLine(), QStringLiteral("kode")).toString();
    QList<TKvColumn> columns = {{QStringLiteral("kode"), QStringLiteral("Kode Barang")},
                                {QStringLiteral("nama"), QStringLiteral("Nama Barang"), 260},
                                {QStringLiteral("satuan"), QStringLiteral("Satuan")},
                                {QStringLiteral("harga"), QStringLiteral("Harga")}};
    // The remaining-quantity column appears only for give-back lines taken against a source
    // document.
    if (side == TTukarSide::GiveBack && m_doc->sourceOn())
        columns << TKvColumn{QStringLiteral("qtysisa"), QStringLiteral("Sisa (satuan dasar)")};
    columns << TKvColumn{QStringLiteral("stok"), QStringLiteral("Stok Gudang")};
    // An empty result means the search was cancelled.
    const QString kodebarang = CariBarangRetur(keyword, m_doc->PickSQL(side), columns);
    if (kodebarang.isEmpty())
        return;
    // The line's current code is passed along so an existing line has its goods replaced rather
    // than a new line added. A rejection from the document is shown as a warning instead of
    // reaching RunCommand.
    try {
        m_doc->SetGoods(side, current, kodebarang);
    } catch (const EKvError& e) {
        ShowWarning(e.message());
    }
}

// A typed code reopens the goods search with the trimmed text. Other fields are ignored on a line
// without goods. An emptied qty or price passes a default Decimal, and an emptied unit is ignored.
// Only qty and unit changes can return a warning message.
void TfrmPenukaran::editLine(TTukarSide side, int row, const QString& field, const QVariant& value) {
    const QString kodebarang = kodebarangAt(side, row);
    if (field == QLatin1String("kode")) {
        CariBarang(side, row, value.toString().trimmed());
        return;
    }
    if (kodebarang.isEmpty())
        return;
    QString message;
    if (field == QLatin1String("qty"))
        message = m_doc->SetQty(side, kodebarang, value.isNull() ? Decimal() : value.value<Decimal>());
    else if (field == QLatin1String("harga"))
        m_doc->SetHarga(side, kodebarang, value.isNull() ? Decimal() : value.value<Decimal>());
    else if (field == QLatin1String("satuan") && !value.isNull())
        message = m_doc->SetUnit(side, kodebarang, value);
    else if (field == QLatin1String("memo"))
        m_doc->SetLineMemo(side, kodebarang, value.toString());
    if (!message.isEmpty())
        ShowWarning(message);
}

// A view-only form returns quietly without saving.
void TfrmPenukaran::Simpan() {
    if (IsViewOnly())
        return;
    SaveDocument(*m_doc);
}
