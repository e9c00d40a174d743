/*
 * The return entry for both sale and purchase returns: a header for the source document, dates,
 * party, employee and warehouse, a grid of the goods coming back, and a memo with a print option.
 * All state lives in the TReturDocument; the screen passes each pick or cell edit to it and then
 * redraws from it, the header through showHeader and the grid through a reload on linesChanged.
 * m_showing is raised while showHeader writes values, so the return date's change signal does not
 * write them back into the document. Button actions run through RunCommand, and printing happens
 * only inside the save's callback.
 */
#include "ReturEntry.h"

#include "CariBarangRetur.h"
#include "DataBeli.h"
#include "DataGudang.h"
#include "DataJual.h"
#include "DataKaryawan.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDocumentSupport.h"
#include "KvExceptions.h"
#include "KvMessages.h"
#include "KvReports.h"
#include "KvTransactionCommand.h"
#include "ReturDocument.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The kinds are told apart by object identity: a kind is a sale return only when its source points
// at the very SaleSource() instance; every other kind is handled as a purchase.
bool isSale(const TReturKind& kind) {
    return kind.source == &SaleSource();
}

// Builds a margin-less row of a read-only edit that stretches and a fixed "..." button, handing
// both back through the reference parameters so the caller's member pointers get set.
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
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

} // namespace

// The kind decides captions, object names, the limit column and whether the warehouse can be
// picked; the layout is built once here.
TfrmRetur::TfrmRetur(const TReturKind& kind, QWidget* parent) : TfrmTransaksi(parent), m_kind(kind) {
    const bool sale = isSale(kind);
    setObjectName(sale ? QStringLiteral("frmReturJual") : QStringLiteral("frmReturBeli"));
    SetTitle(kind.title, MenuActionIcon(sale ? QStringLiteral("_ReturJual") : QStringLiteral("_ReturBeli")));
    setMinimumSize(820, 560);
    resize(920, 600);
    // Created before the widgets because the grid's dataset and every lambda below reach into it;
    // parented to the screen, so it lives exactly as long as the screen.
    m_doc = new TReturDocument(kind, nullptr, this);

    auto* body = new QVBoxLayout(pnlTrans);
    body->setContentsMargins(6, 6, 6, 6);
    grpHeader = new QGroupBox(
        sale ? QStringLiteral("Data Retur Penjualan") : QStringLiteral("Data Retur Pembelian  "), pnlTrans);
    grpHeader->setObjectName(QStringLiteral("grpHeader"));
    auto* columns = new QHBoxLayout(grpHeader);
    auto* left = new QFormLayout;
    auto* right = new QFormLayout;
    columns->addLayout(left, 1);
    columns->addSpacing(12);
    columns->addLayout(right, 1);
    left->addRow(sale ? QStringLiteral("No. Nota Jual") : QStringLiteral("No. Faktur Beli"),
                 pickRow(grpHeader, edtSumber,
                         sale ? QStringLiteral("edtNoNota") : QStringLiteral("edtNoFaktur"), btnCariSumber,
                         sale ? QStringLiteral("btnCariNoNota") : QStringLiteral("btnCariNoFaktur")));
    dtpTglSumber = dateEdit(grpHeader, sale ? QStringLiteral("dtpTglJual") : QStringLiteral("dtpTglBeli"));
    dtpTglSumber->setReadOnly(true);
    dtpTglSumber->setButtonSymbols(QAbstractSpinBox::NoButtons);
    left->addRow(sale ? QStringLiteral("Tanggal Jual") : QStringLiteral("Tanggal Beli"), dtpTglSumber);
    dtpTglRetur = dateEdit(grpHeader, QStringLiteral("dtpTglRetur"));
    left->addRow(QStringLiteral("Tanggal Retur"), dtpTglRetur);
    edtPihak = new QLineEdit(grpHeader);
    edtPihak->setObjectName(sale ? QStringLiteral("edtPelanggan") : QStringLiteral("edtSupplier"));
    edtPihak->setReadOnly(true);
    right->addRow(sale ? QStringLiteral("Pelanggan") : QStringLiteral("Supplier"), edtPihak);
    edtAlamat = new QLineEdit(grpHeader);
    edtAlamat->setObjectName(QStringLiteral("edtAlamat"));
    edtAlamat->setReadOnly(true);
    right->addRow(QStringLiteral("Alamat"), edtAlamat);
    right->addRow(QStringLiteral("Karyawan"), pickRow(grpHeader, edtKaryawan, QStringLiteral("edtKaryawan"),
                                                      btnCariKaryawan, QStringLiteral("btnCariKaryawan")));
    right->addRow(kind.warehouseLabel, pickRow(grpHeader, edtGudangRetur, QStringLiteral("edtGudangRetur"),
                                               btnCariGudang, QStringLiteral("btnCariGudangRetur")));
    // A purchase return leaves from the purchase's own warehouse.
    btnCariGudang->setVisible(!kind.warehouseFixed);
    body->addWidget(grpHeader);

    using K = TKvLineColumn::Kind;
    dbgTemp = new TKvLineGrid(pnlTrans);
    dbgTemp->setObjectName(QStringLiteral("dbgTemp"));
    TKvLineColumn kode{QStringLiteral("kode"), QStringLiteral("Kode"), 110, K::Pick, false};
    // Codes can be typed only on the blank row, to start a new line; existing lines change goods
    // through the pick.
    kode.editableOnBlank = true;
    TKvLineColumn qty{QStringLiteral("qty"), QStringLiteral("Qty Retur"), 90, K::Number, true};
    qty.sum = true;
    dbgTemp->setColumns(
        {kode,
         {QStringLiteral("namabarang"), QStringLiteral("Nama Barang"), 240},
         qty,
         {kind.limitColumn, sale ? QStringLiteral("Qty Jual") : QStringLiteral("Qty Beli"), 90, K::Number},
         {QStringLiteral("satuan"), QStringLiteral("Satuan"), 80, K::Unit, true},
         {QStringLiteral("memo"), QStringLiteral("Memo"), 200, K::Text, true}});
    dbgTemp->setDataset(m_doc->qryTemp);
    dbgTemp->setBlankRow(true);
    TKvEnterStop kodeStop{QStringLiteral("kode")};
    // Returning false lets Enter walk on to qty when the row already holds goods; on an empty or
    // blank row it opens the goods pick instead and stays.
    kodeStop.onEnter = [this](int row) {
        if (!kodebarangAt(row).isEmpty())
            return false;
        CariBarang(row);
        return true;
    };
    dbgTemp->setEnterWalk({kodeStop,
                           {QStringLiteral("qty")},
                           {QStringLiteral("satuan")},
                           {QStringLiteral("memo"), TKvEnterGo::NextRowFirstStop}});
    dbgTemp->onEdit = [this](int row, const QString& field, const QVariant& value) {
        editLine(row, field, value);
    };
    dbgTemp->onPick = [this](int row, const QString&) { CariBarang(row); };
    // Unit choices come from the document's units for the row's goods, so the blank row or a row
    // without a code offers an empty list.
    dbgTemp->unitChoices = [this](int row, const QString&) {
        QList<TKvUnitChoice> choices;
        const QString kodebarang = kodebarangAt(row);
        if (!kodebarang.isEmpty())
            for (const TReturUnit& u : m_doc->Units(kodebarang))
                choices << TKvUnitChoice{u.idsatuan, u.satuan};
        return choices;
    };
    // Deletion is keyed by goods code rather than row; the blank row passes an empty code.
    dbgTemp->onDelete = [this](int row) { m_doc->RemoveLine(kodebarangAt(row)); };
    body->addWidget(dbgTemp, 1);

    auto* bottom = new QFormLayout;
    edtMemo = new QLineEdit(pnlTrans);
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    bottom->addRow(QStringLiteral("Memo"), edtMemo);
    body->addLayout(bottom);
    chkCetakNota = new QCheckBox(QStringLiteral("Cetak Nota"), pnlTrans);
    chkCetakNota->setObjectName(QStringLiteral("chkCetakNota"));
    body->addWidget(chkCetakNota);

    // The grid keeps no line state of its own; any change the document reports is shown by
    // reloading it.
    connect(m_doc, &TReturDocument::linesChanged, this, [this] { dbgTemp->reload(); });
    // Only dates the user picks reach SetTanggal; dates written by showHeader are skipped through
    // m_showing.
    connect(dtpTglRetur, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_showing)
            RunCommand([&] { m_doc->SetTanggal(d); });
    });
    connect(btnCariSumber, &QToolButton::clicked, this, [this] { RunCommand([this] { CariSumber(); }); });
    connect(btnCariKaryawan, &QToolButton::clicked, this, [this] { RunCommand([this] { CariKaryawan(); }); });
    connect(btnCariGudang, &QToolButton::clicked, this, [this] { RunCommand([this] { CariGudang(); }); });
    connect(btnSimpan, &QPushButton::clicked, this, [this] { RunCommand([this] { Simpan(); }); });
}

TfrmRetur::~TfrmRetur() {
    // Cuts the document's signals before members are torn down, so a late linesChanged cannot
    // reach the grid during destruction.
    disconnect(m_doc, nullptr, this, nullptr);
}

void TfrmRetur::OnValidasiInput() {
    // Only the first missing field is reported. Its name chooses the control to focus: "Karyawan"
    // gives the employee edit, the kind's warehouse label gives the warehouse edit, and any other
    // name gives the source edit.
    const QString missing = m_doc->MissingField();
    if (missing.isEmpty())
        return;
    QWidget* control = missing == QLatin1String("Karyawan") ? static_cast<QWidget*>(edtKaryawan)
                       : missing == m_kind.warehouseLabel   ? static_cast<QWidget*>(edtGudangRetur)
                                                            : static_cast<QWidget*>(edtSumber);
    RequireInput(control, missing, true);
}

void TfrmRetur::OnClearForm() {
    TKvDB* db = TKvDB::instance();
    // The server clock is used when a database instance exists, otherwise the local clock.
    m_doc->New(db ? db->RefreshServerTime() : QDateTime::currentDateTime());
    // A logged-in user with an employee id is preset as the employee, but only when the lookup
    // finds that employee.
    if (CurrentUser().idkaryawan > 0) {
        const TKaryawanPick k = LookupKaryawan(CurrentUser().idkaryawan);
        if (!k.isNull())
            m_doc->SetKaryawan(k.idkaryawan, k.nama);
    }
    chkCetakNota->setChecked(false);
    btnCariSumber->setVisible(true);
    SetViewOnly(false);
    dbgTemp->setReadOnly(false);
    showHeader();
}

void TfrmRetur::OnLoad(const QString& no) {
    m_doc->Load(no);
    // The source of a stored return does not change.
    btnCariSumber->setVisible(false);
    // A posted return opens view-only, with its grid locked as well.
    SetViewOnly(m_doc->isPosted());
    dbgTemp->setReadOnly(m_doc->isPosted());
    showHeader();
}

void TfrmRetur::showHeader() {
    m_showing = true;
    const TSourceInfo& s = m_doc->source();
    edtSumber->setText(s.key);
    // A source without a date shows the return date instead, for example on a new return before
    // any source is picked.
    dtpTglSumber->setDate(s.tanggal.isValid() ? s.tanggal : m_doc->tanggal());
    dtpTglRetur->setDate(m_doc->tanggal());
    edtPihak->setText(s.party);
    edtAlamat->setText(s.alamat);
    edtKaryawan->setText(m_doc->karyawan());
    edtGudangRetur->setText(m_doc->gudang());
    edtMemo->setText(m_doc->memo());
    m_showing = false;
}

void TfrmRetur::CommitPendingInput() {
    TfrmTransaksi::CommitPendingInput();
    // The memo is pushed to the document only here, not on each keystroke.
    m_doc->SetMemo(edtMemo->text());
}

// Takes a source key without the pick and without the warning that CariSumber gives about existing
// lines.
void TfrmRetur::TakeSource(const QString& key) {
    m_doc->SetSource(key);
    showHeader();
}

void TfrmRetur::CariSumber() {
    QString key;
    // The pick opens on the current source text; a cancelled pick yields an empty key and changes
    // nothing.
    if (isSale(m_kind))
        key = PickJual(edtSumber->text()).nonota;
    else
        key = PickPembelian(edtSumber->text()).nofaktur;
    if (key.isEmpty())
        return;
    // The warning appears only when lines exist and the key differs, so picking the same source
    // again stays silent.
    if (m_doc->LineCount() > 0 && key != m_doc->source().key)
        ShowWarning(QStringLiteral("Data barang akan dihapus karena nomor nota berbeda."));
    m_doc->SetSource(key);
    showHeader();
}

void TfrmRetur::CariKaryawan() {
    const TKaryawanPick p = PickKaryawan(edtKaryawan->text());
    if (!p.isNull())
        m_doc->SetKaryawan(p.idkaryawan, p.nama);
    // The header is redrawn even after a cancelled pick.
    showHeader();
}

void TfrmRetur::CariGudang() {
    const TGudangPick p = PickGudang(edtGudangRetur->text());
    if (!p.isNull())
        m_doc->SetGudang(p.id, p.asalgudang);
    showHeader();
}

QString TfrmRetur::kodebarangAt(int row) const {
    // A negative row and the blank row both read as no goods, which is what every caller tests
    // for.
    if (row < 0 || dbgTemp->isBlankRow(row))
        return {};
    return dbgTemp->value(row, QStringLiteral("kodebarang")).toString();
}

void TfrmRetur::focusCell(const QString& kodebarang, const QString& field) {
    // Finds the row by goods code, because the row may move after SetGoods; if no row matches, the
    // current cell stays where it is.
    for (int row = 0; row < dbgTemp->lineCount(); ++row)
        if (kodebarangAt(row) == kodebarang) {
            dbgTemp->setCurrentIndex(dbgTemp->model()->index(row, dbgTemp->columnOf(field)));
            return;
        }
}

void TfrmRetur::CariBarang(int row, const QString& keyword) {
    if (IsViewOnly())
        return;
    // Without a source the source number is flagged as required, since the goods on offer come
    // from that source.
    if (m_doc->source().isNull())
        RequireInput(edtSumber,
                     m_kind.source == &SaleSource() ? QStringLiteral("No.Nota Penjualan")
                                                    : QStringLiteral("No.Nota Pembelian"),
                     true);
    const QString current = kodebarangAt(row);
    // Search order: the typed keyword first, then nothing for a row without goods, otherwise the
    // row's shown code. For example, a row showing code A01 with nothing typed searches for A01.
    const QString search = !keyword.isEmpty()  ? keyword
                           : current.isEmpty() ? QString()
                                               : dbgTemp->value(row, QStringLiteral("kode")).toString();
    const QString kodebarang = CariBarangRetur(
        search, m_doc->PickSQL(),
        {{QStringLiteral("kode"), QStringLiteral("Kode Barang")},
         {QStringLiteral("nama"), QStringLiteral("Nama Barang"), 260},
         {QStringLiteral("satuan"), QStringLiteral("Satuan")},
         {QStringLiteral("terjual"), isSale(m_kind) ? QStringLiteral("Terjual (satuan dasar)")
                                                    : QStringLiteral("Dibeli (satuan dasar)")},
         {QStringLiteral("qtysisa"), QStringLiteral("Bisa Diretur (satuan dasar)")}});
    if (kodebarang.isEmpty())
        return;
    // Replaces the row's current goods with the picked goods, or adds a line when current is
    // empty. A rejection raised as EKvError is shown as a warning and the line stays as it was.
    try {
        m_doc->SetGoods(current, kodebarang);
    } catch (const EKvError& e) {
        ShowWarning(e.message());
        return;
    }
    focusCell(kodebarang, QStringLiteral("qty"));
}

void TfrmRetur::editLine(int row, const QString& field, const QVariant& value) {
    const QString kodebarang = kodebarangAt(row);
    // Typed codes never set goods directly; they only feed the pick.
    if (field == QLatin1String("kode")) {
        // A typed code opens the pick on it: only the source's goods may come back.
        CariBarang(row, value.toString().trimmed());
        return;
    }
    // Edits to rows without goods are dropped for every field except kode.
    if (kodebarang.isEmpty())
        return;
    QString message;
    if (field == QLatin1String("qty"))
        message = m_doc->SetQty(kodebarang, value.isNull() ? Decimal() : value.value<Decimal>());
    else if (field == QLatin1String("satuan") && !value.isNull())
        message = m_doc->SetUnit(kodebarang, value);
    else if (field == QLatin1String("memo"))
        m_doc->SetLineMemo(kodebarang, value.toString());
    if (!message.isEmpty())
        ShowInfo(message);
}

void TfrmRetur::Simpan() {
    if (IsViewOnly())
        return;
    // The print callback receives the saved number. Print failures turn into warnings, using the
    // EKvError message when the exception is one, otherwise what().
    SaveDocument(*m_doc, [this](const QString& no) {
        if (!chkCetakNota->isChecked())
            return;
        try {
            PrintNota(m_kind.nota, no, 0);
        } catch (const std::exception& e) {
            const auto* kv = dynamic_cast<const EKvError*>(&e);
            ShowWarning(PrintFailedMessage(kv ? kv->message() : QString::fromUtf8(e.what())));
        }
    });
}
