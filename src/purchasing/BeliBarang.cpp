/*
 * A purchase entry window that lays out header inputs, a line grid and a summary panel, and hands
 * every edit straight to a TBeliDocument, which holds all state and does the arithmetic. The
 * document's linesChanged signal reloads the grid and the totals; showHeader and showTotals copy
 * document values back into the widgets, with m_showing keeping those writes from echoing into the
 * document. Grid cells are routed by field name through editLine, and picker edits open their
 * searches from eventFilter. Saving commits pending input and goes through SaveDocument, with
 * printing as its callback.
 */
#include "BeliBarang.h"

#include "BeliDocument.h"

#include "CariBarang.h"
#include "DataGudang.h"
#include "DataKaryawan.h"
#include "DataSupplier.h"
#include "DataTermin.h"
#include "DiskonABC.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "KvReports.h"
#include "KvTransactionCommand.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

// Builds the "..." button beside a picker edit; the caller connects its clicked signal to the
// matching Cari method, and eventFilter clicks it for Enter or F4.
QToolButton* searchButton(QWidget* parent, const char* name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("Cari (F4)"));
    // The keyboard opens pickers from their edits (Enter on a typed name, or F4), so Enter
    // walks the header from input to input.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A name typed as the picker's keyword; Enter or F4 opens the picker with it.
QLineEdit* pickEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// Reparents the edit and the button into one fixed-height row, so that a form row takes them as a
// single field; the edit gets all the stretch.
QWidget* withButton(QWidget* parent, QWidget* edit, QToolButton* button) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    edit->setParent(w);
    button->setParent(w);
    l->addWidget(edit, 1);
    l->addWidget(button);
    return w;
}

// A figure the screen computes: shown, never typed into.
TKvNumberEdit* shownAmount(QWidget* parent, const char* name) {
    auto* e = new TKvNumberEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

TKvNumberEdit* typedAmount(QWidget* parent, const char* name) {
    auto* e = new TKvNumberEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Negative figures are refused at the input; the percent fields are narrowed further to 0..100
    // in buildSummary.
    e->setMinimum(Decimal());
    // Typed into: the colour of the grid's editable cells.
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    e->setPalette(p);
    return e;
}

QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd MMMM yyyy"));
    return d;
}

// An EKvError carries its own message text; any other std::exception falls back to what(), read as
// UTF-8, since a print failure can arrive as any exception type.
QString messageOf(const std::exception& e) {
    if (const auto* kv = dynamic_cast<const EKvError*>(&e))
        return kv->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// The document is created first because the grid and every handler read it. The total bar, header,
// grid and summary are then stacked in that order, with buildHeader and buildSummary appending
// themselves to pnlTrans's layout.
TfrmBeliBarang::TfrmBeliBarang(QWidget* parent) : TfrmTransaksi(parent) {
    setObjectName(QStringLiteral("frmBeliBarang"));
    SetTitle(QStringLiteral("Pembelian"), MenuActionIcon(QStringLiteral("_PembelianBarang")));
    setMinimumSize(1000, 620);
    resize(1240, 680);
    // A child of the form, so Qt deletes it together with the form.
    m_doc = new TBeliDocument(nullptr, this);

    auto* body = new QVBoxLayout(pnlTrans);
    body->setContentsMargins(6, 6, 6, 6);
    body->setSpacing(6);

    // The total, large, at the top right where the cashier looks.
    auto* totalBar = new QHBoxLayout;
    totalBar->addStretch();
    auto* totalLabel = new QLabel(QStringLiteral("Total :"), pnlTrans);
    QFont big = totalLabel->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 2);
    totalLabel->setFont(big);
    edtTotal = shownAmount(pnlTrans, "edtTotal");
    edtTotal->setFont(big);
    edtTotal->setMinimumWidth(280);
    totalBar->addWidget(totalLabel);
    totalBar->addWidget(edtTotal);
    body->addLayout(totalBar);

    // buildGrid creates dbgTemp, which is added next with stretch 1 so that the grid takes the
    // spare height between the header and the summary.
    buildHeader(pnlTrans);
    buildGrid(pnlTrans);
    body->addWidget(dbgTemp, 1);
    buildSummary(pnlTrans);
    // Continues the tab chain that buildHeader ends at the due date, on into the grid and then the
    // memo.
    setTabOrder(dtpTglJatuhTempo, dbgTemp);
    setTabOrder(dbgTemp, Memo);

    // Any change of the lines, whether from a typed cell, a pick or a removal, reloads the grid
    // from the document's dataset and refreshes every summary amount.
    connect(m_doc, &TBeliDocument::linesChanged, this, [this] {
        dbgTemp->reload();
        showTotals();
    });
    connect(btnSimpan, &QPushButton::clicked, this, [this] { RunCommand([this] { Simpan(); }); });
}

TfrmBeliBarang::~TfrmBeliBarang() {
    // The document goes before the widgets that listen to it.
    disconnect(m_doc, nullptr, this, nullptr);
}

// Required fields in the save's order, each pointing at its input.
void TfrmBeliBarang::OnValidasiInput() {
    // MissingField gives the label of the first missing field, or an empty string when nothing is
    // missing. The label is mapped to the input that supplies it; Supplier, or any label not
    // listed, falls back to edtSupplier.
    const QString missing = m_doc->MissingField();
    if (missing.isEmpty())
        return;
    QWidget* control = edtSupplier;
    if (missing == QLatin1String("Karyawan"))
        control = edtKaryawan;
    else if (missing == QLatin1String("Termin Pembayaran"))
        control = edtTermin;
    else if (missing == QLatin1String("Gudang"))
        control = edtPenyimpanan;
    RequireInput(control, missing, true);
}

void TfrmBeliBarang::buildHeader(QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("pnlHeader"));
    auto* grid = new QGridLayout(header);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);

    auto* left = new QFormLayout;
    left->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    left->setHorizontalSpacing(8);
    chkKosong = new QCheckBox(header);
    chkKosong->setObjectName(QStringLiteral("chkKosong"));
    // Starts checked with the number edit enabled; showHeader later sets both from the document.
    chkKosong->setChecked(true);
    chkKosong->setToolTip(QStringLiteral("Tanpa centang: No. Faktur dikosongkan"));
    edtNoNota = new QLineEdit(header);
    edtNoNota->setObjectName(QStringLiteral("edtNoNota"));
    edtNoNota->setMaxLength(TBeliDocument::NoNotaMaxLength);
    auto* noFaktur = new QWidget(header);
    auto* noFakturLayout = new QHBoxLayout(noFaktur);
    noFakturLayout->setContentsMargins(0, 0, 0, 0);
    noFakturLayout->addWidget(chkKosong);
    noFakturLayout->addWidget(edtNoNota, 1);
    dtpTglBeli = dateEdit(header, "dtpTglBeli");
    edtKaryawan = pickEdit(header, "edtKaryawan");
    btnCariKaryawan = searchButton(header, "btnCariKaryawan");
    edtPenyimpanan = pickEdit(header, "edtPenyimpanan");
    btnCariPenyimpanan = searchButton(header, "btnCariPenyimpanan");
    left->addRow(QStringLiteral("No. Faktur"), noFaktur);
    left->addRow(QStringLiteral("Tanggal Beli"), dtpTglBeli);
    left->addRow(QStringLiteral("Karyawan"), withButton(header, edtKaryawan, btnCariKaryawan));
    left->addRow(QStringLiteral("Gudang"), withButton(header, edtPenyimpanan, btnCariPenyimpanan));

    auto* right = new QFormLayout;
    right->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->setHorizontalSpacing(8);
    edtSupplier = pickEdit(header, "edtSupplier");
    btnCariSupplier = searchButton(header, "btnCariSupplier");
    edtAlamat = new QLineEdit(header);
    edtAlamat->setObjectName(QStringLiteral("edtAlamat"));
    // Address and phone come with the chosen supplier and are only shown; NoFocus keeps them out
    // of the Enter and Tab walk.
    edtAlamat->setReadOnly(true);
    edtAlamat->setFocusPolicy(Qt::NoFocus);
    edtTelp = new QLineEdit(header);
    edtTelp->setObjectName(QStringLiteral("edtTelp"));
    edtTelp->setReadOnly(true);
    edtTelp->setFocusPolicy(Qt::NoFocus);
    edtTermin = pickEdit(header, "edtTermin");
    btnCariTermin = searchButton(header, "btnCariTermin");
    dtpTglJatuhTempo = dateEdit(header, "dtpTglJatuhTempo");
    right->addRow(QStringLiteral("Supplier"), withButton(header, edtSupplier, btnCariSupplier));
    right->addRow(QStringLiteral("Alamat"), edtAlamat);
    right->addRow(QStringLiteral("Telp"), edtTelp);
    right->addRow(QStringLiteral("Termin"), withButton(header, edtTermin, btnCariTermin));
    right->addRow(QStringLiteral("Jatuh Tempo"), dtpTglJatuhTempo);

    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The cast relies on the parent's layout being the QVBoxLayout the constructor created on
    // pnlTrans.
    static_cast<QVBoxLayout*>(parent->layout())->addWidget(header);

    // Tab and Enter order: the left column, then the right one, then the lines.
    setTabOrder(chkKosong, edtNoNota);
    setTabOrder(edtNoNota, dtpTglBeli);
    setTabOrder(dtpTglBeli, edtKaryawan);
    setTabOrder(edtKaryawan, edtPenyimpanan);
    setTabOrder(edtPenyimpanan, edtSupplier);
    setTabOrder(edtSupplier, edtTermin);
    setTabOrder(edtTermin, dtpTglJatuhTempo);

    // The four picker edits pass their key presses to eventFilter, which opens the matching picker
    // on Enter or F4.
    for (QLineEdit* e : {edtKaryawan, edtPenyimpanan, edtSupplier, edtTermin})
        e->installEventFilter(this);

    // Unchecking disables and empties the number. The document is told only when the user made the
    // change; while showHeader is filling the widgets, these signals would otherwise write back
    // values the document already holds.
    connect(chkKosong, &QCheckBox::toggled, this, [this](bool on) {
        edtNoNota->setEnabled(on);
        if (!on)
            edtNoNota->clear();
        if (!m_showing)
            m_doc->SetNoNota(on, edtNoNota->text());
    });
    connect(edtNoNota, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_showing)
            m_doc->SetNoNota(chkKosong->isChecked(), text);
    });
    // SetTanggal may change other header values, so after it the header is redrawn from the
    // document.
    connect(dtpTglBeli, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_showing)
            return;
        RunCommand([&] {
            m_doc->SetTanggal(d);
            showHeader();
        });
    });
    connect(dtpTglJatuhTempo, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_showing)
            RunCommand([&] { m_doc->SetJatuhTempo(d); });
    });
    connect(btnCariKaryawan, &QToolButton::clicked, this, [this] { RunCommand([this] { CariKaryawan(); }); });
    connect(btnCariPenyimpanan, &QToolButton::clicked, this,
            [this] { RunCommand([this] { CariPenyimpanan(); }); });
    connect(btnCariSupplier, &QToolButton::clicked, this, [this] { RunCommand([this] { CariSupplier(); }); });
    connect(btnCariTermin, &QToolButton::clicked, this, [this] { RunCommand([this] { CariTermin(); }); });
}

// Columns are bound by field name to the document's qryTemp dataset. The ones marked true are
// those that editLine handles; the nominal amounts, the a+b+c amount, the total discount and the
// subtotal are computed by the document and only shown.
void TfrmBeliBarang::buildGrid(QWidget* parent) {
    using K = TKvLineColumn::Kind;
    dbgTemp = new TKvLineGrid(parent);
    dbgTemp->setObjectName(QStringLiteral("dbgTemp"));
    TKvLineColumn kode{QStringLiteral("kode"), QStringLiteral("Kode"), 90, K::Pick, true};
    // A code can be typed on the blank row at the end of the grid, which is how a new line starts:
    // there typedCode gets nourut 0.
    kode.editableOnBlank = true;
    TKvLineColumn idsatuan{QStringLiteral("idsatuan"), QStringLiteral("idsatuan"), 40};
    idsatuan.hidden = true;
    TKvLineColumn disktotal{QStringLiteral("disktotal"), QStringLiteral("Diskon Total"), 85, K::Number};
    // Labels the footer cell to the left of the subtotal column's sum.
    disktotal.footerText = QStringLiteral("Subtotal =");
    TKvLineColumn subtotal{QStringLiteral("subtotal"), QStringLiteral("Subtotal"), 105, K::Number};
    subtotal.sum = true;
    dbgTemp->setColumns({
        kode,
        {QStringLiteral("namabarang"), QStringLiteral("Nama Barang"), 160},
        {QStringLiteral("qty"), QStringLiteral("Qty"), 55, K::Number, true},
        idsatuan,
        {QStringLiteral("satuan"), QStringLiteral("Satuan"), 65, K::Unit, true},
        {QStringLiteral("hargabeli"), QStringLiteral("Harga Beli"), 90, K::Number, true},
        {QStringLiteral("diskpersen"), QStringLiteral("Diskon %"), 65, K::Number, true},
        {QStringLiteral("disknominal"), QStringLiteral("Diskon Nominal"), 110, K::Number},
        {QStringLiteral("disknilai"), QStringLiteral("Diskon Nilai"), 85, K::Number, true},
        {QStringLiteral("diskabc"), QStringLiteral("Diskon (a+b+c)"), 110, K::Pick},
        {QStringLiteral("diskabcnominal"), QStringLiteral("Nominal (a+b+c)"), 120, K::Number},
        disktotal,
        subtotal,
        {QStringLiteral("hargajual"), QStringLiteral("Harga Jual"), 90, K::Number, true},
        {QStringLiteral("memo"), QStringLiteral("Memo"), 120, K::Text, true},
    });
    dbgTemp->setDataset(m_doc->qryTemp);
    // The row after the last line where new goods are entered; nourutAt reports it as nourut 0.
    dbgTemp->setBlankRow(true);
    // Enter: an empty code searches, then quantity, unit, price and discounts end the line; the
    // selling price and the memo, reached by Tab or a click, go back to the line's code.
    TKvEnterStop kodeStop{QStringLiteral("kode")};
    // Enter on the code of a line that has no goods yet opens the search instead of moving on;
    // returning false lets Enter walk on as usual once the line has goods.
    kodeStop.onEnter = [this](int row) {
        if (!dbgTemp->value(row, QStringLiteral("kodebarang")).toString().isEmpty())
            return false;
        CariBarang(row);
        return true;
    };
    dbgTemp->setEnterWalk({kodeStop,
                           {QStringLiteral("qty")},
                           {QStringLiteral("satuan")},
                           {QStringLiteral("hargabeli")},
                           {QStringLiteral("diskpersen")},
                           {QStringLiteral("disknilai"), TKvEnterGo::NextRowFirstStop},
                           {QStringLiteral("hargajual"), TKvEnterGo::RowFirstStop},
                           {QStringLiteral("memo"), TKvEnterGo::RowFirstStop}});
    dbgTemp->onEdit = [this](int row, const QString& field, const QVariant& value) {
        editLine(row, field, value);
    };
    // The diskabc cell's pick opens the a+b+c dialog for that line; every other pick, which is the
    // code column's, opens the goods search, insisting on a supplier first.
    dbgTemp->onPick = [this](int row, const QString& field) {
        if (field == QLatin1String("diskabc"))
            DiskonABCLine(row);
        else
            CariBarang(row, true);
    };
    // The units the document knows for the line's goods. The list is empty on the blank row or on
    // a line without goods, so there is nothing to choose.
    dbgTemp->unitChoices = [this](int row, const QString&) {
        QList<TKvUnitChoice> choices;
        const QString kodebarang = dbgTemp->value(row, QStringLiteral("kodebarang")).toString();
        if (!kodebarang.isEmpty())
            for (const TBeliUnit& u : m_doc->Units(kodebarang))
                choices << TKvUnitChoice{u.idsatuan, u.satuan};
        return choices;
    };
    // The document is addressed by nourut, never by row index, because rows shift when lines are
    // removed.
    dbgTemp->onDelete = [this](int row) { m_doc->RemoveLine(nourutAt(row)); };
}

// On the left sit the memo, the hint and the print switch (stretch 3). On the right (stretch 2)
// sit the document discounts and the tax: each typed figure in column 1, the amount the document
// derives from it in column 2.
void TfrmBeliBarang::buildSummary(QWidget* parent) {
    auto* summary = new QWidget(parent);
    summary->setObjectName(QStringLiteral("pnlSummary"));
    auto* layout = new QHBoxLayout(summary);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Memo"), summary));
    Memo = new QPlainTextEdit(summary);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setTabChangesFocus(true);
    Memo->setFixedHeight(Memo->fontMetrics().lineSpacing() * 4 + 12);
    left->addWidget(Memo);
    lblHint = new QLabel(QStringLiteral("* CTRL + ENTER untuk pindah ke baris bawahnya "), summary);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    left->addWidget(lblHint);
    auto* prints = new QHBoxLayout;
    chkCetakNota = new QCheckBox(QStringLiteral("Cetak Nota"), summary);
    chkCetakNota->setObjectName(QStringLiteral("chkCetakNota"));
    prints->addWidget(chkCetakNota);
    prints->addStretch();
    left->addLayout(prints);
    left->addStretch();
    layout->addLayout(left, 3);

    auto* right = new QGridLayout;
    right->setHorizontalSpacing(6);
    edtSubTotal = shownAmount(summary, "edtSubTotal");
    edtDiskPersen = typedAmount(summary, "edtDiskPersen");
    // Percent fields are limited to 0..100; the value field is bounded only by the zero minimum
    // that typedAmount sets.
    edtDiskPersen->setRange(Decimal(), Decimal(100));
    edtDiskPersen->setMaximumWidth(70);
    edtDiskNominal = shownAmount(summary, "edtDiskNominal");
    edtDiskNilai = typedAmount(summary, "edtDiskNilai");
    edtDiskonABC = new QLineEdit(summary);
    edtDiskonABC->setObjectName(QStringLiteral("edtDiskonABC"));
    // The a+b+c notation is set only through its dialog behind btnDiskonABC, never typed.
    edtDiskonABC->setReadOnly(true);
    edtDiskonABC->setFocusPolicy(Qt::NoFocus);
    edtDiskonABC->setMaximumWidth(110);
    btnDiskonABC = searchButton(summary, "btnDiskonABC");
    btnDiskonABC->setToolTip(QStringLiteral("Diskon A+B+C"));
    edtDiskonABCNominal = shownAmount(summary, "edtDiskonABCNominal");
    edtPersenPajak = typedAmount(summary, "edtPersenPajak");
    edtPersenPajak->setRange(Decimal(), Decimal(100));
    edtPersenPajak->setMaximumWidth(70);
    edtPajakNominal = shownAmount(summary, "edtPajakNominal");

    auto label = [summary](const QString& text) {
        auto* l = new QLabel(text, summary);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    right->addWidget(label(QStringLiteral("Subtotal")), 0, 0);
    right->addWidget(edtSubTotal, 0, 2);
    right->addWidget(label(QStringLiteral("Disk %")), 1, 0);
    right->addWidget(edtDiskPersen, 1, 1);
    right->addWidget(edtDiskNominal, 1, 2);
    right->addWidget(label(QStringLiteral("Disk Nilai")), 2, 0);
    right->addWidget(edtDiskNilai, 2, 2);
    right->addWidget(label(QStringLiteral("Disk A+B+C")), 3, 0);
    auto* abc = new QHBoxLayout;
    abc->setSpacing(2);
    abc->addWidget(edtDiskonABC);
    abc->addWidget(btnDiskonABC);
    right->addLayout(abc, 3, 1);
    right->addWidget(edtDiskonABCNominal, 3, 2);
    right->addWidget(label(QStringLiteral("Pajak")), 4, 0);
    right->addWidget(edtPersenPajak, 4, 1);
    right->addWidget(edtPajakNominal, 4, 2);
    right->setColumnStretch(2, 1);
    layout->addLayout(right, 2);
    static_cast<QVBoxLayout*>(parent->layout())->addWidget(summary);

    // The memo is passed on as typed, except while showHeader is writing the document's memo into
    // the edit.
    connect(Memo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_doc->SetMemo(Memo->toPlainText());
    });
    // Each figure is applied on its own when its editing finishes, so a refused value resets only
    // its own field.
    for (TKvNumberEdit* e : {edtDiskPersen, edtDiskNilai, edtPersenPajak})
        connect(e, &QLineEdit::editingFinished, this,
                [this, e] { RunCommand([this, e] { applyDocumentDiscounts(e); }); });
    connect(btnDiskonABC, &QToolButton::clicked, this,
            [this] { RunCommand([this] { DiskonABCDocument(); }); });
}

// --- state ------------------------------------------------------------------------------------

void TfrmBeliBarang::OnClearForm() {
    TKvDB* db = TKvDB::instance();
    // A new purchase is dated by RefreshServerTime when a database instance exists, and by the
    // local clock otherwise.
    m_doc->New((db ? db->RefreshServerTime() : QDateTime::currentDateTime()).date());
    // The logged-in user's employee, when there is one and the lookup still finds it, is proposed
    // as Karyawan.
    if (CurrentUser().idkaryawan > 0) {
        const TKaryawanPick k = LookupKaryawan(CurrentUser().idkaryawan);
        if (!k.isNull())
            m_doc->SetKaryawan(k.idkaryawan, k.nama);
    }
    // Printing starts off for every new purchase.
    chkCetakNota->setChecked(false);
    SetViewOnly(false);
    dbgTemp->setReadOnly(false);
    showHeader();
    showTotals();
}

void TfrmBeliBarang::OnLoad(const QString& nofaktur) {
    m_doc->Load(nofaktur);
    // A posted purchase is only shown: it changes after it is unposted in the register.
    SetViewOnly(m_doc->isPosted());
    dbgTemp->setReadOnly(m_doc->isPosted());
    showHeader();
    showTotals();
}

void TfrmBeliBarang::showHeader() {
    // m_showing stays true while the widgets are filled, so that their change handlers do not send
    // the same values back into the document; it is reset at the end.
    m_showing = true;
    chkKosong->setChecked(m_doc->noNotaOn());
    edtNoNota->setEnabled(m_doc->noNotaOn());
    edtNoNota->setText(m_doc->nonota());
    dtpTglBeli->setDate(m_doc->tanggal());
    edtKaryawan->setText(m_doc->karyawan());
    edtPenyimpanan->setText(m_doc->asalgudang());
    edtSupplier->setText(m_doc->supplier());
    edtAlamat->setText(m_doc->alamat());
    edtTelp->setText(m_doc->telp());
    edtTermin->setText(m_doc->termin());
    dtpTglJatuhTempo->setDate(m_doc->jatuhtempo());
    // setPlainText resets the cursor and the undo history, so the memo is replaced only when the
    // text really differs.
    if (Memo->toPlainText() != m_doc->memo())
        Memo->setPlainText(m_doc->memo());
    edtDiskPersen->setValue(m_doc->diskpersen());
    edtDiskNilai->setValue(m_doc->disknilai());
    edtDiskonABC->setText(m_doc->diskabc());
    edtPersenPajak->setValue(m_doc->pajakpersen());
    m_showing = false;
}

void TfrmBeliBarang::showTotals() {
    // Every summary amount comes from the same Totals() result, so the figures shown always agree
    // with each other.
    const TDocumentTotals t = m_doc->Totals();
    edtSubTotal->setValue(t.subtotal);
    edtDiskNominal->setValue(t.disknominal);
    edtDiskonABCNominal->setValue(t.diskabcnominal);
    edtPajakNominal->setValue(t.pajaknominal);
    edtTotal->setValue(t.total);
}

// With only set, just that field is applied; without it, all three are applied, as on the way to a
// save. Example: Disk % holds 15 while the document has 10, so SetDiskPersen(15) is called. If the
// document refuses it, the field shows 10 again, takes the focus, the totals are redrawn and the
// error passes on. A field equal to the document's value is skipped, so the document is not
// touched.
void TfrmBeliBarang::applyDocumentDiscounts(const TKvNumberEdit* only) {
    struct Field {
        TKvNumberEdit* edit;
        Decimal current;
        std::function<void(const Decimal&)> set;
    };
    const Field fields[] = {
        {edtDiskPersen, m_doc->diskpersen(), [this](const Decimal& v) { m_doc->SetDiskPersen(v); }},
        {edtDiskNilai, m_doc->disknilai(), [this](const Decimal& v) { m_doc->SetDiskNilai(v); }},
        {edtPersenPajak, m_doc->pajakpersen(), [this](const Decimal& v) { m_doc->SetPajakPersen(v); }},
    };
    for (const Field& f : fields) {
        if (only && f.edit != only)
            continue;
        // A figure the edit cannot take stops the whole command with EAbort before anything
        // further is set.
        if (!f.edit->commit())
            throw EAbort();
        if (f.edit->value() == f.current)
            continue;
        try {
            f.set(f.edit->value());
        } catch (const EKvError&) {
            // The figure stays as it was; the user is told why.
            f.edit->setValue(f.current);
            f.edit->setFocus();
            showTotals();
            throw;
        }
    }
    showTotals();
}

void TfrmBeliBarang::CommitPendingInput() {
    // Before a save, the base class first commits its own pending input. The three figures, the
    // invoice number and the memo are then handed to the document once more, so it holds what the
    // screen shows.
    TfrmTransaksi::CommitPendingInput();
    applyDocumentDiscounts();
    m_doc->SetNoNota(chkKosong->isChecked(), edtNoNota->text());
    m_doc->SetMemo(Memo->toPlainText());
}

// --- pickers ----------------------------------------------------------------------------------

void TfrmBeliBarang::CariSupplier() {
    // The typed text is the keyword. A cancelled pick leaves the document as it was, but the
    // header is redrawn either way, which puts the document's current name back over the typed
    // keyword.
    const TSupplierPick p = PickSupplier(edtSupplier->text());
    if (!p.isNull())
        m_doc->SetSupplier(p.idsupplier, p.nama, p.alamat, p.telp);
    showHeader();
}

void TfrmBeliBarang::CariKaryawan() {
    const TKaryawanPick p = PickKaryawan(edtKaryawan->text());
    if (!p.isNull())
        m_doc->SetKaryawan(p.idkaryawan, p.nama);
    showHeader();
}

void TfrmBeliBarang::CariPenyimpanan() {
    const TGudangPick p = PickGudang(edtPenyimpanan->text());
    if (!p.isNull())
        m_doc->SetGudang(p.id, p.asalgudang);
    showHeader();
}

void TfrmBeliBarang::CariTermin() {
    const TTerminPick p = PickTermin(edtTermin->text());
    // The term's id and name go to the document together with its hari, bulan and tahun.
    if (!p.isNull())
        m_doc->SetTermin(p.id, p.termin, p.hari, p.bulan, p.tahun);
    showHeader();
}

bool TfrmBeliBarang::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+Enter in the lines: the cell is taken, then on to the code of the line below.
    if (event->type() == QEvent::KeyPress &&
        (watched == dbgTemp || dbgTemp->isAncestorOf(qobject_cast<QWidget*>(watched)))) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            const int row = dbgTemp->currentIndex().row();
            // When the open cell refuses its value the cursor stays where it is; the key is
            // consumed in both cases.
            if (dbgTemp->commitOpenEditor() && row >= 0) {
                // On the last row, "below" is the row itself: with 5 rows and the cursor on row 4,
                // min(5, 4) keeps it at row 4.
                const int below = std::min(row + 1, dbgTemp->model()->rowCount() - 1);
                dbgTemp->setCurrentIndex(
                    dbgTemp->model()->index(below, dbgTemp->columnOf(QStringLiteral("kode"))));
                dbgTemp->setFocus();
            }
            return true;
        }
    }
    // A name typed into a picker's edit is the picker's keyword: Enter or F4 opens it, unless the
    // text is still the chosen name (then Enter moves on as everywhere).
    if (event->type() == QEvent::KeyPress && !IsViewOnly()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // plain allows only the keypad flag, so Enter or F4 with Shift, Ctrl or Alt is left to the
        // default handling.
        const bool plain = !(key->modifiers() & ~Qt::KeypadModifier);
        struct Picker {
            QLineEdit* edit;
            QToolButton* button;
            std::function<QString()> chosen;
            QWidget* next;
        };
        // Each entry's next is where the focus goes after a successful pick, following the
        // header's tab order.
        const Picker pickers[] = {
            {edtKaryawan, btnCariKaryawan, [this] { return m_doc->karyawan(); }, edtPenyimpanan},
            {edtPenyimpanan, btnCariPenyimpanan, [this] { return m_doc->asalgudang(); }, edtSupplier},
            {edtSupplier, btnCariSupplier, [this] { return m_doc->supplier(); }, edtTermin},
            {edtTermin, btnCariTermin, [this] { return m_doc->termin(); }, dtpTglJatuhTempo},
        };
        for (const Picker& p : pickers) {
            if (watched != p.edit || !plain || !(enter || key->key() == Qt::Key_F4))
                continue;
            SetEdited(true);
            const QString before = p.chosen();
            if (enter && p.edit->text() == before && !before.isEmpty())
                break;
            // click() emits clicked at once, taking the same RunCommand path as a mouse click, so
            // the picker has finished by the next line.
            p.button->click();
            // Picked: on to the next input; cancelled: stay to correct the keyword. The picker
            // has just closed, so the focus is set for when this window is active again.
            const bool picked = p.edit->text() == p.chosen() && !p.chosen().isEmpty();
            (picked ? p.next : static_cast<QWidget*>(p.edit))->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return TfrmTransaksi::eventFilter(watched, event);
}

// --- lines ------------------------------------------------------------------------------------

int TfrmBeliBarang::nourutAt(int row) const {
    // nourut 0 means "no line": either no current row or the blank row. Edits other than the code
    // are dropped for it, and SetGoods receives it when a new line is to be made.
    if (row < 0 || dbgTemp->isBlankRow(row))
        return 0;
    return dbgTemp->value(row, QStringLiteral("nourut")).toInt();
}

void TfrmBeliBarang::focusCell(int nourut, const QString& field) {
    // A linear search by nourut, since row positions change after removals; when no row has that
    // nourut, the current cell stays where it is.
    for (int row = 0; row < dbgTemp->lineCount(); ++row)
        if (nourutAt(row) == nourut) {
            dbgTemp->setCurrentIndex(dbgTemp->model()->index(row, dbgTemp->columnOf(field)));
            return;
        }
}

void TfrmBeliBarang::CariBarang(int row, bool requireSupplier) {
    if (IsViewOnly())
        return;
    // Only the pick path insists on a supplier, and only when the supplier is the first missing
    // field.
    if (requireSupplier && m_doc->MissingField() == QLatin1String("Supplier"))
        RequireInput(edtSupplier, QStringLiteral("Supplier"), true);
    const int nourut = nourutAt(row);
    // On a line that has goods, its code is the search keyword; on the blank row the search opens
    // without one.
    const QString keyword = nourut ? dbgTemp->value(row, QStringLiteral("kode")).toString() : QString();
    const TBarangRecord goods = ::CariBarang(keyword, m_doc->GoodsSearchSuffix());
    if (goods.isNull())
        return;
    // SetGoods returns the number of the line it filled, which for the blank row is the new
    // line's, and the cursor moves to that line's quantity.
    focusCell(m_doc->SetGoods(nourut, goods), QStringLiteral("qty"));
}

void TfrmBeliBarang::typedCode(int row, const QString& kode) {
    const int nourut = nourutAt(row);
    const TBarangRecord goods = m_doc->OfferedGoods(kode);
    // On a hit, the refusal memory is cleared, so that a later refusal of the same code is
    // reported again.
    if (!goods.isNull()) {
        m_refusedCode.clear();
        m_doc->SetGoods(nourut, goods);
        return;
    }
    // The cell keeps a refused code for correcting and offers it again when it loses the focus
    // (to the search, or later): the user is told once, the search is not opened a second time.
    const QString attempt = QString::number(nourut) + QLatin1Char('|') + kode.trimmed();
    if (attempt == m_refusedCode)
        throw EAbort();
    // Not a goods the purchase can take by that code: the search, with what was typed as its
    // keyword; closed without a pick, the cell keeps its old content and the user is told.
    m_refusedCode = attempt; // also while the search is open: the cell commits again as it loses the focus
    const TBarangRecord picked = ::CariBarang(kode.trimmed(), m_doc->GoodsSearchSuffix());
    if (picked.isNull()) {
        throw EKvError(QStringLiteral("Barang dengan kode %1 tidak ada atau sudah ada di baris lain")
                           .arg(kode.trimmed()));
    }
    m_refusedCode.clear();
    m_doc->SetGoods(nourut, picked);
}

// Dispatches a committed cell by field name. The code column is handled on the blank row too;
// every other field needs a real line. Fields not listed here, such as diskabc, which goes through
// onPick, are ignored.
void TfrmBeliBarang::editLine(int row, const QString& field, const QVariant& value) {
    if (field == QLatin1String("kode")) {
        typedCode(row, value.toString());
        return;
    }
    const int nourut = nourutAt(row);
    if (nourut == 0)
        return;
    if (field == QLatin1String("memo")) {
        m_doc->SetLineMemo(nourut, value.toString());
        return;
    }
    if (field == QLatin1String("satuan")) {
        // A null value from the unit column leaves the line's unit as it is.
        if (!value.isNull())
            m_doc->SetUnit(nourut, value);
        return;
    }
    // An emptied number cell is passed on as zero; the document's setters decide whether zero is
    // accepted.
    const Decimal number = value.isNull() ? Decimal() : value.value<Decimal>();
    if (field == QLatin1String("qty"))
        m_doc->SetQty(nourut, number);
    else if (field == QLatin1String("hargabeli"))
        m_doc->SetHargaBeli(nourut, number);
    else if (field == QLatin1String("diskpersen"))
        m_doc->SetLineDiskPersen(nourut, number);
    else if (field == QLatin1String("disknilai"))
        m_doc->SetLineDiskNilai(nourut, number);
    else if (field == QLatin1String("hargajual"))
        m_doc->SetHargaJual(nourut, number);
}

void TfrmBeliBarang::DiskonABCLine(int row) {
    const int nourut = nourutAt(row);
    if (nourut == 0 || IsViewOnly())
        return;
    const TBeliLine line = m_doc->Line(nourut);
    // The dialog gets the line's buy price, its current notation and that notation's amount; only
    // a changed notation is sent to the document.
    const THasilDiskonABC r =
        TfrmDiskonABC::ShowForLine(line.hargabeli, line.diskabc, QStringLiteral("beli"), line.diskabcnominal);
    if (r.diskabc != line.diskabc)
        m_doc->SetLineDiskABC(nourut, r.diskabc);
}

void TfrmBeliBarang::DiskonABCDocument() {
    if (IsViewOnly())
        return;
    // The document-level a+b+c works on the lines' subtotal, and its result is set without
    // comparison. The header, which carries the notation, and all amounts are then redrawn.
    const THasilDiskonABC r = TfrmDiskonABC::ShowForDocument(m_doc->Totals().subtotal, m_doc->diskabc());
    m_doc->SetDiskABC(r.diskabc);
    showHeader();
    showTotals();
}

// --- save ---------------------------------------------------------------------------------------

void TfrmBeliBarang::print(const QString& nofaktur) {
    // Printing is chosen per purchase and runs as SaveDocument's callback, so it comes after the
    // save. Any exception from it becomes a warning instead of passing on.
    if (!chkCetakNota->isChecked())
        return;
    // The purchase is saved whatever the printer does.
    try {
        PrintNota(dokBeli, nofaktur, 0);
    } catch (const std::exception& e) {
        ShowWarning(PrintFailedMessage(messageOf(e)));
    }
}

void TfrmBeliBarang::Simpan() {
    if (IsViewOnly())
        return;
    // SaveDocument saves the document and hands the new number to print. A view-only form, such as
    // a loaded posted purchase, never gets here.
    SaveDocument(*m_doc, [this](const QString& nofaktur) { print(nofaktur); });
}
