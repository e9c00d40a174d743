/*
 * Edits a stock transfer between two warehouses: a date, an employee, the source and destination
 * warehouses, a memo and the goods lines. TMutasiDocument holds all of this. The form only relays
 * edits to it and redraws: header fields through showHeader, and lines through the grid's reload
 * on linesChanged. Grid callbacks pass row edits, goods searches, unit choices and deletions to
 * the document, which keys lines by kodebarang. The base transaction frame calls OnClearForm,
 * OnLoad, OnValidasiInput and CommitPendingInput. Simpan saves the document and then, if asked,
 * prints the note.
 */
#include "MutasiBarang.h"

#include "CariBarang.h"
#include "DataGudang.h"
#include "DataKaryawan.h"
#include "InventorySQL.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvMessages.h"
#include "KvReports.h"
#include "KvTransactionCommand.h"
#include "MutasiDocument.h"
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

// Builds a read-only text box with a "..." button, returning both through the reference
// parameters. The text can only change through the search button.
QWidget* pickRow(QWidget* parent, QLineEdit*& edit, const char* editName, QToolButton*& button,
                 const char* buttonName) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    edit = new QLineEdit(w);
    edit->setObjectName(QString::fromLatin1(editName));
    edit->setReadOnly(true);
    button = new QToolButton(w);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setText(QStringLiteral("..."));
    l->addWidget(edit, 1);
    l->addWidget(button);
    return w;
}

} // namespace

TfrmMutasiBarang::TfrmMutasiBarang(QWidget* parent) : TfrmTransaksi(parent) {
    setObjectName(QStringLiteral("frmMutasiBarang"));
    SetTitle(QStringLiteral("Mutasi Barang"), MenuActionIcon(QStringLiteral("_MutasiStok")));
    setMinimumSize(820, 520);
    resize(900, 580);
    m_doc = new TMutasiDocument(nullptr, this);

    auto* body = new QVBoxLayout(pnlTrans);
    body->setContentsMargins(6, 6, 6, 6);
    auto* header = new QGroupBox(QStringLiteral("Data Mutasi"), pnlTrans);
    header->setObjectName(QStringLiteral("grpHeader"));
    auto* form = new QFormLayout(header);
    dtpTanggal = new QDateEdit(header);
    dtpTanggal->setObjectName(QStringLiteral("dtpTanggal"));
    dtpTanggal->setCalendarPopup(true);
    dtpTanggal->setDisplayFormat(QStringLiteral("dd MMMM yyyy"));
    form->addRow(QStringLiteral("Tanggal Mutasi"), dtpTanggal);
    form->addRow(QStringLiteral("Karyawan"),
                 pickRow(header, edtKaryawan, "edtKaryawan", btnCariKaryawan, "btnCariKaryawan"));
    form->addRow(QStringLiteral("Asal Gudang"),
                 pickRow(header, edtAsal, "edtAsal", btnCariAsal, "btnCariAsal"));
    form->addRow(QStringLiteral("Tujuan Gudang"),
                 pickRow(header, edtTujuan, "edtTujuan", btnCariTujuan, "btnCariTujuan"));
    edtMemo = new QLineEdit(header);
    edtMemo->setObjectName(QStringLiteral("edtMemo"));
    edtMemo->setMaxLength(TMutasiDocument::MemoMaxLength);
    form->addRow(QStringLiteral("Memo"), edtMemo);
    body->addWidget(header);

    using K = TKvLineColumn::Kind;
    dbgTemp = new TKvLineGrid(pnlTrans);
    dbgTemp->setObjectName(QStringLiteral("dbgTemp"));
    // The code column opens a search and can be typed into only on the blank row, where a new line
    // is started.
    TKvLineColumn kode{QStringLiteral("kode"), QStringLiteral("Kode Barang"), 120, K::Pick, true};
    kode.editableOnBlank = true;
    TKvLineColumn qty{QStringLiteral("qty"), QStringLiteral("Qty Mutasi"), 90, K::Number, true};
    qty.sum = true;
    TKvLineColumn idsatuan{QStringLiteral("idsatuan"), QStringLiteral("idsatuan"), 40};
    idsatuan.hidden = true;
    dbgTemp->setColumns({kode,
                         {QStringLiteral("namabarang"), QStringLiteral("Nama Barang"), 220},
                         qty,
                         {QStringLiteral("qtyada"), QStringLiteral("Qty Tersedia"), 90, K::Number},
                         idsatuan,
                         {QStringLiteral("satuan"), QStringLiteral("Satuan"), 80, K::Unit, true}});
    dbgTemp->setDataset(m_doc->qryTemp);
    dbgTemp->setBlankRow(true);
    TKvEnterStop kodeStop{QStringLiteral("kode")};
    // On a row that has no goods yet, Enter opens the search and returns true, so the walk stops
    // there. On a filled row it returns false and the cursor moves on to qty.
    kodeStop.onEnter = [this](int row) {
        if (!kodebarangAt(row).isEmpty())
            return false;
        CariBarang(row);
        return true;
    };
    // Enter moves kode, then qty, then satuan, then the first stop of the next row.
    dbgTemp->setEnterWalk(
        {kodeStop, {QStringLiteral("qty")}, {QStringLiteral("satuan"), TKvEnterGo::NextRowFirstStop}});
    dbgTemp->onEdit = [this](int row, const QString& field, const QVariant& value) {
        editLine(row, field, value);
    };
    dbgTemp->onPick = [this](int row, const QString&) { CariBarang(row); };
    // Unit choices come from the document for the row's goods. The blank row gets an empty list.
    dbgTemp->unitChoices = [this](int row, const QString&) {
        QList<TKvUnitChoice> choices;
        const QString kodebarang = kodebarangAt(row);
        if (!kodebarang.isEmpty())
            for (const TMutasiUnit& u : m_doc->Units(kodebarang))
                choices << TKvUnitChoice{u.idsatuan, u.satuan};
        return choices;
    };
    // Lines are removed by goods code, not by row index.
    dbgTemp->onDelete = [this](int row) { m_doc->RemoveLine(kodebarangAt(row)); };
    body->addWidget(dbgTemp, 1);

    chkCetakNota = new QCheckBox(QStringLiteral("Cetak Nota"), pnlTrans);
    chkCetakNota->setObjectName(QStringLiteral("chkCetakNota"));
    body->addWidget(chkCetakNota);

    setTabOrder(dtpTanggal, btnCariKaryawan);
    setTabOrder(btnCariKaryawan, btnCariAsal);
    setTabOrder(btnCariAsal, btnCariTujuan);
    setTabOrder(btnCariTujuan, edtMemo);
    setTabOrder(edtMemo, dbgTemp);

    connect(m_doc, &TMutasiDocument::linesChanged, this, [this] { dbgTemp->reload(); });
    connect(dtpTanggal, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // m_doc is skipped while showHeader writes the date. Otherwise loading a document would
        // feed its own date back as a user edit.
        if (!m_showing)
            RunCommand([&] { m_doc->SetTanggal(d); });
    });
    connect(btnCariKaryawan, &QToolButton::clicked, this, [this] { RunCommand([this] { CariKaryawan(); }); });
    connect(btnCariAsal, &QToolButton::clicked, this, [this] { RunCommand([this] { CariAsal(); }); });
    connect(btnCariTujuan, &QToolButton::clicked, this, [this] { RunCommand([this] { CariTujuan(); }); });
    connect(btnSimpan, &QPushButton::clicked, this, [this] { RunCommand([this] { Simpan(); }); });
}

TfrmMutasiBarang::~TfrmMutasiBarang() {
    // The document's signals are cut first, so linesChanged cannot reach a grid that is being
    // destroyed.
    disconnect(m_doc, nullptr, this, nullptr);
}

void TfrmMutasiBarang::OnValidasiInput() {
    const QString missing = m_doc->MissingField();
    if (!missing.isEmpty()) {
        // MissingField's name picks the box to focus. Any name other than the first two falls to
        // the destination box.
        QWidget* control = missing == QLatin1String("Karyawan")      ? static_cast<QWidget*>(edtKaryawan)
                           : missing == QLatin1String("Gudang Asal") ? static_cast<QWidget*>(edtAsal)
                                                                     : static_cast<QWidget*>(edtTujuan);
        RequireInput(control, missing, true);
    }
    // Ids are compared in their SQL form. A transfer into the same warehouse shows an info
    // message, focuses the destination button and then throws EAbort to stop the save.
    if (IdSQL(m_doc->idgudangAsal()) == IdSQL(m_doc->idgudangTujuan())) {
        ShowInfo(TMutasiDocument::SameWarehouseMessage());
        btnCariTujuan->setFocus();
        throw EAbort();
    }
}

void TfrmMutasiBarang::OnClearForm() {
    TKvDB* db = TKvDB::instance();
    // The new document is dated by the server clock when a database is present, and by the local
    // clock otherwise.
    m_doc->New(db ? db->RefreshServerTime() : QDateTime::currentDateTime());
    // The current user's employee is filled in only when it has a positive id and can be looked
    // up.
    if (CurrentUser().idkaryawan > 0) {
        const TKaryawanPick k = LookupKaryawan(CurrentUser().idkaryawan);
        if (!k.isNull())
            m_doc->SetKaryawan(k.idkaryawan, k.nama);
    }
    chkCetakNota->setChecked(false);
    SetViewOnly(false);
    dbgTemp->setReadOnly(false);
    showHeader();
}

void TfrmMutasiBarang::OnLoad(const QString& no) {
    m_doc->Load(no);
    // A posted document opens view-only, with the grid read-only too.
    SetViewOnly(m_doc->isPosted());
    dbgTemp->setReadOnly(m_doc->isPosted());
    showHeader();
}

void TfrmMutasiBarang::showHeader() {
    // m_showing is set while the fields are written, so the dateChanged handler ignores them.
    m_showing = true;
    dtpTanggal->setDate(m_doc->tanggal());
    edtKaryawan->setText(m_doc->karyawan());
    edtAsal->setText(m_doc->gudangAsal());
    edtTujuan->setText(m_doc->gudangTujuan());
    edtMemo->setText(m_doc->memo());
    m_showing = false;
}

void TfrmMutasiBarang::CommitPendingInput() {
    TfrmTransaksi::CommitPendingInput();
    // The memo box is not tied to the document as the user types. This copies its text across
    // before saving.
    m_doc->SetMemo(edtMemo->text());
}

void TfrmMutasiBarang::CariKaryawan() {
    const TKaryawanPick p = PickKaryawan(edtKaryawan->text());
    if (!p.isNull())
        m_doc->SetKaryawan(p.idkaryawan, p.nama);
    showHeader();
}

void TfrmMutasiBarang::CariAsal() {
    // Existing lines trigger a warning before picking, since a different source warehouse drops
    // them.
    if (m_doc->LineCount() > 0)
        ShowWarning(QStringLiteral("Data akan dihapus jika Gudang Asal berbeda."));
    const TGudangPick p = PickGudang(edtAsal->text());
    if (!p.isNull())
        m_doc->SetAsal(p.id, p.asalgudang);
    showHeader();
}

void TfrmMutasiBarang::CariTujuan() {
    const TGudangPick p = PickGudang(edtTujuan->text());
    // A cancelled pick leaves the document and header unchanged.
    if (p.isNull())
        return;
    try {
        m_doc->SetTujuan(p.id, p.asalgudang);
    } catch (const EKvError& e) {
        ShowInfo(e.message());
        btnCariTujuan->setFocus();
        return;
    }
    showHeader();
}

QString TfrmMutasiBarang::kodebarangAt(int row) const {
    // Negative rows and the blank row have no goods. The code is read from the kodebarang field,
    // not the displayed kode column.
    if (row < 0 || dbgTemp->isBlankRow(row))
        return {};
    return dbgTemp->value(row, QStringLiteral("kodebarang")).toString();
}

void TfrmMutasiBarang::focusCell(const QString& kodebarang, const QString& field) {
    // Searches row by row for the goods. If none matches, the current cell is left where it is.
    for (int row = 0; row < dbgTemp->lineCount(); ++row)
        if (kodebarangAt(row) == kodebarang) {
            dbgTemp->setCurrentIndex(dbgTemp->model()->index(row, dbgTemp->columnOf(field)));
            return;
        }
}

void TfrmMutasiBarang::CariBarang(int row) {
    if (IsViewOnly())
        return;
    // RequireInput stops the search if the source warehouse has not been chosen.
    if (NoId(m_doc->idgudangAsal()))
        RequireInput(edtAsal, QStringLiteral("Gudang Asal"), true);
    const QString current = kodebarangAt(row);
    const TBarangRecord goods =
        ::CariBarang(current.isEmpty() ? QString() : dbgTemp->value(row, QStringLiteral("kode")).toString(),
                     m_doc->GoodsSearchSuffix());
    if (goods.isNull())
        return;
    // SetGoods receives the row's current code, empty on the blank row, together with the chosen
    // code, and focus moves to the new line's qty.
    m_doc->SetGoods(current, goods.kodebarang);
    focusCell(goods.kodebarang, QStringLiteral("qty"));
}

void TfrmMutasiBarang::editLine(int row, const QString& field, const QVariant& value) {
    const QString kodebarang = kodebarangAt(row);
    if (field == QLatin1String("kode")) {
        if (NoId(m_doc->idgudangAsal()))
            RequireInput(edtAsal, QStringLiteral("Gudang Asal"), true);
        // Typed text is first offered to the document. Only when it yields nothing does the search
        // dialog open, seeded with the trimmed text. Cancelling throws EAbort.
        QString offered = m_doc->OfferedGoods(value.toString());
        if (offered.isEmpty()) {
            const TBarangRecord goods = ::CariBarang(value.toString().trimmed(), m_doc->GoodsSearchSuffix());
            if (goods.isNull())
                throw EAbort();
            offered = goods.kodebarang;
        }
        m_doc->SetGoods(kodebarang, offered);
        focusCell(offered, QStringLiteral("qty"));
        return;
    }
    // Fields other than kode are ignored on the blank row, since it has no goods to key the edit
    // by.
    if (kodebarang.isEmpty())
        return;
    QString message;
    if (field == QLatin1String("qty"))
        message = m_doc->SetQty(kodebarang, value.isNull() ? Decimal() : value.value<Decimal>());
    else if (field == QLatin1String("satuan") && !value.isNull())
        message = m_doc->SetUnit(kodebarang, value);
    if (!message.isEmpty())
        ShowInfo(message);
}

void TfrmMutasiBarang::Simpan() {
    if (IsViewOnly())
        return;
    // The callback runs with the saved number. Print errors are caught and shown as a warning, so
    // the saved transfer stands. The dynamic_cast uses the error's own message when it is an
    // EKvError.
    SaveDocument(*m_doc, [this](const QString& no) {
        if (!chkCetakNota->isChecked())
            return;
        try {
            PrintNota(dokMutasi, no, 0);
        } catch (const std::exception& e) {
            const auto* kv = dynamic_cast<const EKvError*>(&e);
            ShowWarning(PrintFailedMessage(kv ? kv->message() : QString::fromUtf8(e.what())));
        }
    });
}
