/*
 * Runs the stock adjustment entry form: a header of date, employee, kind and memo, a line grid
 * bound to the document's temporary dataset, and a footer with the print option and the total.
 * Every change goes through TPenyesuaianDocument: the header widgets and grid callbacks call its
 * setters, and its linesChanged signal reloads the grid and the total. m_showing is raised while
 * the form writes the document's values into its own widgets, so their change signals are not
 * taken as user edits. OnLoad clears before loading, so the kind list is refilled before the
 * loaded kind is selected, and posted documents open view-only.
 */
#include "PenyesuaianStok.h"

#include "CariBarang.h"
#include "DataGudang.h"
#include "DataKaryawan.h"
#include "InventorySQL.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "KvReports.h"
#include "KvTransactionCommand.h"
#include "PenyesuaianDocument.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Asked by dateChanged, and only when the document already has lines.
const QString DateChangeQuestion =
    QStringLiteral("Data detail akan dikosongkan jika tanggal berubah. Lanjutkan?");

} // namespace

TfrmPenyesuaianStok::TfrmPenyesuaianStok(QWidget* parent) : TfrmTransaksi(parent) {
    setObjectName(QStringLiteral("frmPenyesuaianStok"));
    SetTitle(QStringLiteral("Penyesuaian Stok"), MenuActionIcon(QStringLiteral("_PenyesuaianStok")));
    setMinimumSize(980, 560);
    resize(1100, 620);
    // The document is made before the grid, because setDataset binds the grid to its qryTemp.
    m_doc = new TPenyesuaianDocument(nullptr, this);

    auto* body = new QVBoxLayout(pnlTrans);
    body->setContentsMargins(6, 6, 6, 6);
    auto* header = new QGroupBox(QStringLiteral("Data Penyesuaian"), pnlTrans);
    header->setObjectName(QStringLiteral("grpHeader"));
    auto* form = new QFormLayout(header);
    dtpTanggal = new QDateEdit(header);
    dtpTanggal->setObjectName(QStringLiteral("dtpTanggal"));
    dtpTanggal->setCalendarPopup(true);
    dtpTanggal->setDisplayFormat(QStringLiteral("dd MMMM yyyy"));
    edtKaryawan = new QLineEdit(header);
    edtKaryawan->setObjectName(QStringLiteral("edtKaryawan"));
    // The employee is only set through the search button, which calls CariKaryawan.
    edtKaryawan->setReadOnly(true);
    btnCariKaryawan = new QToolButton(header);
    btnCariKaryawan->setObjectName(QStringLiteral("btnCariKaryawan"));
    btnCariKaryawan->setText(QStringLiteral("..."));
    auto* karyawan = new QWidget(header);
    auto* karyawanLayout = new QHBoxLayout(karyawan);
    karyawanLayout->setContentsMargins(0, 0, 0, 0);
    karyawanLayout->addWidget(edtKaryawan, 1);
    karyawanLayout->addWidget(btnCariKaryawan);
    cbTipe = new QComboBox(header);
    cbTipe->setObjectName(QStringLiteral("cbTipe"));
    edtMemo = new QLineEdit(header);
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    edtMemo->setMaxLength(TPenyesuaianDocument::MemoMaxLength);
    form->addRow(QStringLiteral("Tanggal"), dtpTanggal);
    form->addRow(QStringLiteral("Karyawan"), karyawan);
    form->addRow(QStringLiteral("Tipe"), cbTipe);
    form->addRow(QStringLiteral("Memo"), edtMemo);
    body->addWidget(header);

    using K = TKvLineColumn::Kind;
    dbgTemp = new TKvLineGrid(pnlTrans);
    dbgTemp->setObjectName(QStringLiteral("dbgTemp"));
    TKvLineColumn kode{QStringLiteral("kode"), QStringLiteral("Kode"), 120, K::Pick, true};
    // Lets a code be typed on the blank row; editLine receives that edit with nourut 0 and starts
    // a new line from it.
    kode.editableOnBlank = true;
    TKvLineColumn sekarang{QStringLiteral("qty"), QStringLiteral("Qty Sekarang"), 100, K::Number, true};
    // The three quantity columns are marked for summing.
    sekarang.sum = true;
    TKvLineColumn sebelum{QStringLiteral("qtyada"), QStringLiteral("Qty Sebelum"), 100, K::Number};
    sebelum.sum = true;
    TKvLineColumn adjust{QStringLiteral("qtyadj"), QStringLiteral("Qty Adjust"), 85, K::Number};
    adjust.sum = true;
    dbgTemp->setColumns({kode,
                         {QStringLiteral("namabarang"), QStringLiteral("Nama Barang"), 180},
                         {QStringLiteral("asalgudang"), QStringLiteral("Penyimpanan"), 130, K::Pick},
                         sekarang,
                         sebelum,
                         adjust,
                         {QStringLiteral("satuan"), QStringLiteral("Satuan"), 65},
                         {QStringLiteral("harga"), QStringLiteral("Harga Jual"), 95, K::Number, true},
                         {QStringLiteral("memo"), QStringLiteral("Memo"), 140, K::Text, true}});
    dbgTemp->setDataset(m_doc->qryTemp);
    // The blank row stands for a line not yet made; nourutAt gives 0 for it.
    dbgTemp->setBlankRow(true);
    // Enter: an empty code picks the goods, an empty warehouse picks it, the count ends the line.
    TKvEnterStop kodeStop{QStringLiteral("kode")};
    // Returning true means this stop dealt with Enter itself; false leaves it to the grid's walk.
    kodeStop.onEnter = [this](int row) {
        if (dbgTemp->value(row, QStringLiteral("kodebarang")).toString().isEmpty()) {
            CariBarang(row);
            return true;
        }
        // A line whose warehouse is known goes straight to its count.
        if (dbgTemp->value(row, QStringLiteral("idgudang")).toInt() <= 0)
            return false;
        focusCell(nourutAt(row), QStringLiteral("qty"));
        return true;
    };
    TKvEnterStop gudangStop{QStringLiteral("asalgudang")};
    gudangStop.onEnter = [this](int row) {
        // Nothing to pick on the blank row or when the line already has a warehouse, so Enter
        // moves on.
        if (nourutAt(row) == 0 || dbgTemp->value(row, QStringLiteral("idgudang")).toInt() > 0)
            return false;
        CariGudang(row);
        return true;
    };
    // Enter order along a line; the count, price and memo stops each go to the first stop of the
    // next row.
    dbgTemp->setEnterWalk({kodeStop,
                           gudangStop,
                           {QStringLiteral("qty"), TKvEnterGo::NextRowFirstStop},
                           {QStringLiteral("harga"), TKvEnterGo::NextRowFirstStop},
                           {QStringLiteral("memo"), TKvEnterGo::NextRowFirstStop}});
    dbgTemp->onEdit = [this](int row, const QString& field, const QVariant& value) {
        editLine(row, field, value);
    };
    // Only the warehouse column opens the warehouse pick; any other pick column, here the code,
    // opens the goods pick.
    dbgTemp->onPick = [this](int row, const QString& field) {
        if (field == QLatin1String("asalgudang"))
            CariGudang(row);
        else
            CariBarang(row);
    };
    // Lines are removed by their line number, not by grid row.
    dbgTemp->onDelete = [this](int row) { m_doc->RemoveLine(nourutAt(row)); };
    body->addWidget(dbgTemp, 1);

    auto* footer = new QHBoxLayout;
    chkCetakNota = new QCheckBox(QStringLiteral("Cetak Nota"), pnlTrans);
    chkCetakNota->setObjectName(QStringLiteral("chkCetakNota"));
    footer->addWidget(chkCetakNota);
    footer->addStretch();
    footer->addWidget(new QLabel(QStringLiteral("Total"), pnlTrans));
    edtTotal = new TKvNumberEdit(pnlTrans);
    edtTotal->setObjectName(QStringLiteral("edtTotal"));
    edtTotal->setReadOnly(true);
    // Display only; it is refreshed from the document's Total.
    edtTotal->setFocusPolicy(Qt::NoFocus);
    edtTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtTotal->setMinimumWidth(180);
    footer->addWidget(edtTotal);
    body->addLayout(footer);

    setTabOrder(dtpTanggal, btnCariKaryawan);
    setTabOrder(btnCariKaryawan, cbTipe);
    setTabOrder(cbTipe, edtMemo);
    setTabOrder(edtMemo, dbgTemp);

    // Any change to the lines redraws the grid and the total, whichever setter caused it.
    connect(m_doc, &TPenyesuaianDocument::linesChanged, this, [this] {
        dbgTemp->reload();
        edtTotal->setValue(m_doc->Total());
    });
    connect(dtpTanggal, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // showHeader sets this date under m_showing, so a restored date does not ask the question
        // again.
        if (!m_showing)
            RunCommand([&] { dateChanged(d); });
    });
    connect(btnCariKaryawan, &QToolButton::clicked, this, [this] { RunCommand([this] { CariKaryawan(); }); });
    connect(cbTipe, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_showing)
            m_doc->SetTipe(i < 0 ? QVariant() : cbTipe->itemData(i), i < 0 ? QString() : cbTipe->itemText(i));
    });
    connect(btnSimpan, &QPushButton::clicked, this, [this] { RunCommand([this] { Simpan(); }); });
}

TfrmPenyesuaianStok::~TfrmPenyesuaianStok() {
    // Cuts the document's connections to this form before the form's widgets are destroyed.
    disconnect(m_doc, nullptr, this, nullptr);
}

void TfrmPenyesuaianStok::OnValidasiInput() {
    // A missing kind focuses the combo box; any other missing header field focuses the employee
    // field.
    const QString missing = m_doc->MissingField();
    if (!missing.isEmpty())
        RequireInput(missing == QLatin1String("Tipe") ? static_cast<QWidget*>(cbTipe)
                                                      : static_cast<QWidget*>(edtKaryawan),
                     missing, true);
    // A line with goods but no warehouse counts as unfinished.
    for (const TPenyesuaianLine& l : m_doc->Lines())
        if (!l.kodebarang.isEmpty() && NoId(l.idgudang)) {
            dbgTemp->setFocus();
            ShowWarning(QStringLiteral("Detail data barang ada yang belum diisi"), true);
        }
}

void TfrmPenyesuaianStok::OnClearForm() {
    TKvDB* db = TKvDB::instance();
    // The new document is stamped with the server time when a database instance exists, otherwise
    // with the local clock.
    m_doc->New(db ? db->RefreshServerTime() : QDateTime::currentDateTime());
    // The employee defaults to the current user's, when the user has one and the lookup finds it.
    if (CurrentUser().idkaryawan > 0) {
        const TKaryawanPick k = LookupKaryawan(CurrentUser().idkaryawan);
        if (!k.isNull())
            m_doc->SetKaryawan(k.idkaryawan, k.nama);
    }
    // The kinds are read again: another workstation may have added one.
    m_showing = true;
    cbTipe->clear();
    // Column 1 is shown and column 0 becomes the item data that showHeader later looks up with
    // findData.
    const auto kinds = OpenOn(db, QStringLiteral("select id, tipe from stoktaking_tipe order by id"));
    for (kinds->first(); !kinds->eof(); kinds->next())
        cbTipe->addItem(kinds->field(1).asString(), kinds->field(0).value());
    m_showing = false;
    chkCetakNota->setChecked(false);
    SetViewOnly(false);
    dbgTemp->setReadOnly(false);
    showHeader();
}

void TfrmPenyesuaianStok::OnLoad(const QString& no) {
    // Clearing first refills the kinds and resets view-only before the loaded document decides
    // whether it is posted.
    OnClearForm();
    m_doc->Load(no);
    SetViewOnly(m_doc->isPosted());
    dbgTemp->setReadOnly(m_doc->isPosted());
    showHeader();
}

void TfrmPenyesuaianStok::showHeader() {
    // Every write here runs under m_showing, so the date and kind handlers ignore it.
    m_showing = true;
    dtpTanggal->setDate(m_doc->tanggal());
    edtKaryawan->setText(m_doc->karyawan());
    // No kind selects index -1; a kind not in the list also ends at -1 through findData.
    cbTipe->setCurrentIndex(NoId(m_doc->idtipe()) ? -1 : cbTipe->findData(m_doc->idtipe().toInt()));
    edtMemo->setText(m_doc->memo());
    edtTotal->setValue(m_doc->Total());
    m_showing = false;
}

void TfrmPenyesuaianStok::dateChanged(const QDate& d) {
    // "Sebelum" of every line belongs to the date: another date empties them, once asked.
    if (m_doc->LineCount() > 0 && !Confirm(DateChangeQuestion)) {
        showHeader();
        dtpTanggal->setFocus();
        return;
    }
    m_doc->SetTanggal(d);
}

void TfrmPenyesuaianStok::CommitPendingInput() {
    TfrmTransaksi::CommitPendingInput();
    // The memo reaches the document only here, not on each keystroke.
    m_doc->SetMemo(edtMemo->text());
}

void TfrmPenyesuaianStok::CariKaryawan() {
    const TKaryawanPick p = PickKaryawan(edtKaryawan->text());
    if (!p.isNull())
        m_doc->SetKaryawan(p.idkaryawan, p.nama);
    // Redrawn even when the pick is cancelled, so the field shows the document's employee again.
    showHeader();
}

// Line numbers, not grid rows, identify lines, because the grid reloads after each document
// change; 0 means no line.
int TfrmPenyesuaianStok::nourutAt(int row) const {
    if (row < 0 || dbgTemp->isBlankRow(row))
        return 0;
    return dbgTemp->value(row, QStringLiteral("nourut")).toInt();
}

void TfrmPenyesuaianStok::focusCell(int nourut, const QString& field) {
    // Finds the row of a line number after a reload; with no match the current cell stays where it
    // is.
    for (int row = 0; row < dbgTemp->lineCount(); ++row)
        if (nourutAt(row) == nourut) {
            dbgTemp->setCurrentIndex(dbgTemp->model()->index(row, dbgTemp->columnOf(field)));
            return;
        }
}

void TfrmPenyesuaianStok::CariBarang(int row) {
    if (IsViewOnly())
        return;
    const int nourut = nourutAt(row);
    // A real line offers its code as the search keyword; the blank row opens an empty search.
    const QString keyword = nourut ? dbgTemp->value(row, QStringLiteral("kode")).toString() : QString();
    const TBarangRecord goods = ::CariBarang(keyword, m_doc->GoodsPickSQL());
    if (goods.isNull())
        return;
    const int line =
        m_doc->SetGoods(nourut, goods.kodebarang, goods.idgudang > 0 ? QVariant(goods.idgudang) : QVariant());
    // Goods picked together with a warehouse go to the count; otherwise the warehouse cell is
    // next.
    focusCell(line, goods.idgudang > 0 ? QStringLiteral("qty") : QStringLiteral("asalgudang"));
}

void TfrmPenyesuaianStok::CariGudang(int row) {
    const int nourut = nourutAt(row);
    if (nourut == 0 || IsViewOnly())
        return;
    // The line's current warehouse name is the search keyword.
    const TGudangPick p = PickGudang(dbgTemp->value(row, QStringLiteral("asalgudang")).toString());
    if (p.isNull())
        return;
    m_doc->SetGudang(nourut, p.id);
    focusCell(nourut, QStringLiteral("qty"));
}

void TfrmPenyesuaianStok::editLine(int row, const QString& field, const QVariant& value) {
    const int nourut = nourutAt(row);
    if (field == QLatin1String("kode")) {
        // A typed code of one goods in one warehouse is taken at once; otherwise the pick opens
        // with it as the keyword.
        const auto offered = m_doc->OfferedGoods(value.toString());
        if (!offered.first.isEmpty()) {
            const int line = m_doc->SetGoods(nourut, offered.first, offered.second);
            focusCell(line, offered.second.isValid() ? QStringLiteral("qty") : QStringLiteral("asalgudang"));
            return;
        }
        const TBarangRecord goods = ::CariBarang(value.toString().trimmed(), m_doc->GoodsPickSQL());
        // Cancelling the pick throws EAbort, ending the edit without touching the document.
        if (goods.isNull())
            throw EAbort();
        m_doc->SetGoods(nourut, goods.kodebarang, goods.idgudang > 0 ? QVariant(goods.idgudang) : QVariant());
        return;
    }
    // Other columns only change an existing line; edits on the blank row are dropped.
    if (nourut == 0)
        return;
    if (field == QLatin1String("memo")) {
        m_doc->SetLineMemo(nourut, value.toString());
        return;
    }
    // A cleared cell becomes a default Decimal; columns other than count and price are ignored.
    const Decimal number = value.isNull() ? Decimal() : value.value<Decimal>();
    if (field == QLatin1String("qty"))
        m_doc->SetQty(nourut, number);
    else if (field == QLatin1String("harga"))
        m_doc->SetHarga(nourut, number);
}

void TfrmPenyesuaianStok::Simpan() {
    if (IsViewOnly())
        return;
    // The callback gets the saved number; printing only happens when Cetak Nota is ticked.
    SaveDocument(*m_doc, [this](const QString& no) {
        if (!chkCetakNota->isChecked())
            return;
        try {
            PrintNota(dokPenyesuaian, no, 0);
        } catch (const std::exception& e) {
            // A print failure is shown as a warning and not rethrown, so the save stands; an
            // EKvError gives its own message.
            const auto* kv = dynamic_cast<const EKvError*>(&e);
            ShowWarning(PrintFailedMessage(kv ? kv->message() : QString::fromUtf8(e.what())));
        }
    });
}
