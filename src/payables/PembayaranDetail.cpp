/*
 * Builds the entry form for one supplier payment or customer receipt: a header with date, party,
 * reference and memo, a grid of the documents being settled, and a grid of the means of payment.
 * Both grids are bound to datasets of a TPaymentDocument. Each edit goes to the document's
 * setters, and the document answers with settlementChanged or meansChanged, which reload the grid
 * and refresh both totals. The inherited transaction form calls the overrides: OnClearForm and
 * OnLoad fill the document, CommitPendingInput copies the header into it, and OnValidasiInput
 * checks it. Simpan saves through SaveDocument and can print the note.
 */
#include "PembayaranDetail.h"

#include "DataBank.h"
#include "DataPelanggan.h"
#include "DataSupplier.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDocumentSupport.h"
#include "KvExceptions.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "KvReports.h"
#include "KvTransactionCommand.h"
#include "PaymentDocument.h"
#include "PilihTagihan.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fills %1 of the pattern with Pembayaran or Penerimaan, so on the hutang side "dbg%1Terbayar"
// becomes "dbgPembayaranTerbayar".
QString sideName(const TPaymentSide& side, const char* part) {
    return QString::fromLatin1(part).arg(side.isHutang() ? QStringLiteral("Pembayaran")
                                                         : QStringLiteral("Penerimaan"));
}

// Builds a read-only total box with no focus, so Tab and Enter never stop on it.
TKvNumberEdit* shownAmount(QWidget* parent, const char* name) {
    auto* e = new TKvNumberEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QStringLiteral(",0.00"));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(150);
    return e;
}

} // namespace

TfrmPembayaranDetail::TfrmPembayaranDetail(const TPaymentSide& side, QWidget* parent)
    : TfrmTransaksi(parent), m_side(side) {
    const bool hutang = side.isHutang();
    const QString party = hutang ? QStringLiteral("Supplier") : QStringLiteral("Pelanggan");
    setObjectName(hutang ? QStringLiteral("frmPembayaranHutangDetail")
                         : QStringLiteral("frmPenerimaanPiutangDetail"));
    SetTitle(
        hutang ? QStringLiteral("Detail Pembayaran Hutang") : QStringLiteral("Detail Penerimaan Piutang"),
        MenuActionIcon(hutang ? QStringLiteral("_PembayaranHutang") : QStringLiteral("_PenerimaanPiutang")));
    setMinimumSize(860, 600);
    resize(940, 660);
    // m_doc holds all of the payment's data. The widgets below only show it and pass edits on.
    m_doc = new TPaymentDocument(side, nullptr, this);

    auto* body = new QVBoxLayout(pnlTrans);
    body->setContentsMargins(6, 6, 6, 6);
    auto* header = new QGroupBox(QStringLiteral("Detail Pembayaran"), pnlTrans);
    header->setObjectName(QStringLiteral("grpDetailPembayaran"));
    auto* form = new QFormLayout(header);
    dtpTglPembayaran = new QDateEdit(header);
    dtpTglPembayaran->setObjectName(QStringLiteral("dtpTglPembayaran"));
    dtpTglPembayaran->setCalendarPopup(true);
    dtpTglPembayaran->setDisplayFormat(QStringLiteral("dd MMMM yyyy"));
    form->addRow(hutang ? QStringLiteral("Tanggal Pembayaran") : QStringLiteral("Tanggal Penerimaan"),
                 dtpTglPembayaran);
    auto* nama = new QWidget(header);
    auto* namaRow = new QHBoxLayout(nama);
    namaRow->setContentsMargins(0, 0, 0, 0);
    namaRow->setSpacing(2);
    edtNama = new QLineEdit(nama);
    edtNama->setObjectName(QStringLiteral("edtNama") + party);
    edtNama->setToolTip(QStringLiteral("Ketik nama lalu Enter (atau F4) untuk mencari"));
    btnCariNama = new QToolButton(nama);
    btnCariNama->setObjectName(QStringLiteral("btnCariNama") + party);
    btnCariNama->setText(QStringLiteral("..."));
    btnCariNama->setFocusPolicy(Qt::NoFocus);
    namaRow->addWidget(edtNama, 1);
    namaRow->addWidget(btnCariNama);
    form->addRow(QStringLiteral("Nama ") + party, nama);
    edtNoReferensi = new QLineEdit(header);
    edtNoReferensi->setObjectName(QStringLiteral("edtNoReferensi"));
    // The edit takes no more characters than the document's reference limit allows.
    edtNoReferensi->setMaxLength(TPaymentDocument::NoReferensiMaxLength);
    form->addRow(QStringLiteral("No Referensi"), edtNoReferensi);
    mmoMemo = new QPlainTextEdit(header);
    mmoMemo->setObjectName(QStringLiteral("mmoMemo"));
    // Tab leaves the memo instead of inserting a tab character.
    mmoMemo->setTabChangesFocus(true);
    mmoMemo->setFixedHeight(48);
    form->addRow(QStringLiteral("Memo"), mmoMemo);
    body->addWidget(header);

    using K = TKvLineColumn::Kind;
    const QString docTitle = QStringLiteral("No.") + side.SourceTitle();
    auto* lblPenyelesaian =
        new QLabel(QStringLiteral("<b>%1 yang di%2</b>").arg(side.SourceTitle(), side.verb), pnlTrans);
    body->addWidget(lblPenyelesaian);
    dbgPenyelesaian = new TKvLineGrid(pnlTrans);
    dbgPenyelesaian->setObjectName(sideName(side, "dbg%1Penyelesaian"));
    // The document number is picked, and editableOnBlank also lets a number be typed on the blank
    // row.
    TKvLineColumn dokumen{side.sourceKey, docTitle, 140, K::Pick, true};
    dokumen.editableOnBlank = true;
    dokumen.footerText = QStringLiteral("TOTAL");
    TKvLineColumn saldo{QStringLiteral("saldo"), QStringLiteral("Saldo"), 150, K::Number, true};
    saldo.sum = true;
    // The hidden nourut column is how settlementAt and meansAt map a grid row to the document's
    // line number.
    TKvLineColumn nourut{QStringLiteral("nourut"), QStringLiteral("No Urut"), 40};
    nourut.hidden = true;
    TKvLineColumn other{side.sourceOther, hutang ? QStringLiteral("No Nota") : QStringLiteral("No Faktur"),
                        80};
    other.hidden = true;
    dbgPenyelesaian->setColumns(
        {nourut,
         dokumen,
         saldo,
         {QStringLiteral("MaksimalBayar"), QStringLiteral("Maksimal Bayar"), 150, K::Number},
         {QStringLiteral("bayar"), QStringLiteral("Bayar"), 150, K::Number},
         other});
    dbgPenyelesaian->setDataset(m_doc->qryPenyelesaian);
    dbgPenyelesaian->setBlankRow(true);
    TKvEnterStop dokumenStop{side.sourceKey};
    // Enter on the document column opens the picker only on the blank row, where settlementAt
    // gives 0, and returns true only in that case. Enter on saldo goes to the next row's first
    // stop.
    dokumenStop.onEnter = [this](int row) {
        if (settlementAt(row) != 0)
            return false;
        CariDokumen(row);
        return true;
    };
    dbgPenyelesaian->setEnterWalk({dokumenStop, {QStringLiteral("saldo"), TKvEnterGo::NextRowFirstStop}});
    // Cell edits, picks and deletes are all passed to the document, keyed by the row's nourut.
    dbgPenyelesaian->onEdit = [this](int row, const QString& field, const QVariant& value) {
        editSettlement(row, field, value);
    };
    dbgPenyelesaian->onPick = [this](int row, const QString&) { CariDokumen(row); };
    dbgPenyelesaian->onDelete = [this](int row) { m_doc->RemoveSettlement(settlementAt(row)); };
    body->addWidget(dbgPenyelesaian, 3);

    body->addWidget(new QLabel(QStringLiteral("<b>Cara %1</b>").arg(side.actionNoun), pnlTrans));
    dbgTerbayar = new TKvLineGrid(pnlTrans);
    dbgTerbayar->setObjectName(sideName(side, "dbg%1Terbayar"));
    TKvLineColumn meansSaldo{QStringLiteral("saldo"), QStringLiteral("Saldo"), 150, K::Number, true};
    meansSaldo.sum = true;
    meansSaldo.editableOnBlank = true;
    TKvLineColumn tgl{QStringLiteral("tgldokumen"), QStringLiteral("Tgl Dokumen"), 130, K::Date, true};
    tgl.displayFormat = QStringLiteral("dd mmmm yyyy");
    dbgTerbayar->setColumns(
        {nourut,
         meansSaldo,
         {QStringLiteral("metodebayar"), QStringLiteral("Metode Bayar"), 110, K::Unit, true},
         {QStringLiteral("nomordokumen"), QStringLiteral("Nomor Dokumen"), 160, K::Text, true},
         tgl,
         {QStringLiteral("namabank"), QStringLiteral("Nama Bank"), 180, K::Pick}});
    dbgTerbayar->setDataset(m_doc->qryTerbayar);
    // A new means line starts with the method "Cash".
    dbgTerbayar->setBlankRow(true, {{QStringLiteral("metodebayar"), QStringLiteral("Cash")}});
    dbgTerbayar->setEnterWalk({{QStringLiteral("saldo")},
                               {QStringLiteral("metodebayar")},
                               {QStringLiteral("nomordokumen")},
                               {QStringLiteral("tgldokumen")},
                               {QStringLiteral("namabank"), TKvEnterGo::NextRowFirstStop}});
    // Each payment method serves as both the stored value and the label.
    dbgTerbayar->unitChoices = [](int, const QString&) {
        QList<TKvUnitChoice> choices;
        for (const QString& m : TPaymentDocument::Methods())
            choices << TKvUnitChoice{m, m};
        return choices;
    };
    dbgTerbayar->onEdit = [this](int row, const QString& field, const QVariant& value) {
        editMeans(row, field, value);
    };
    dbgTerbayar->onPick = [this](int row, const QString&) { CariBank(row); };
    dbgTerbayar->onDelete = [this](int row) { m_doc->RemoveMeans(meansAt(row)); };
    body->addWidget(dbgTerbayar, 2);

    auto* bottom = new QHBoxLayout;
    chkCetakNota = new QCheckBox(QStringLiteral("Cetak Nota"), pnlTrans);
    chkCetakNota->setObjectName(QStringLiteral("chkCetakNota"));
    bottom->addWidget(chkCetakNota);
    bottom->addStretch();
    auto* totals = new QFormLayout;
    totals->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtTotalHutang = shownAmount(pnlTrans, "edtTotalHutang");
    edtTotalTransfer = shownAmount(pnlTrans, "edtTotalTransfer");
    totals->addRow(hutang ? QStringLiteral("Total hutang yang akan dibayar")
                          : QStringLiteral("Total piutang yang akan diterima"),
                   edtTotalHutang);
    totals->addRow(QStringLiteral("Jumlah nominal %1").arg(side.actionNoun), edtTotalTransfer);
    bottom->addLayout(totals);
    body->addLayout(bottom);

    setTabOrder(dtpTglPembayaran, edtNama);
    setTabOrder(edtNama, edtNoReferensi);
    setTabOrder(edtNoReferensi, mmoMemo);
    setTabOrder(mmoMemo, dbgPenyelesaian);
    setTabOrder(dbgPenyelesaian, dbgTerbayar);
    // The filter turns Enter and F4 in the name edit into the party picker; see eventFilter.
    edtNama->installEventFilter(this);

    // Each document signal reloads only its own grid, but both totals are shown again, since
    // either change can affect the balance.
    connect(m_doc, &TPaymentDocument::settlementChanged, this, [this] {
        dbgPenyelesaian->reload();
        showTotals();
    });
    connect(m_doc, &TPaymentDocument::meansChanged, this, [this] {
        dbgTerbayar->reload();
        showTotals();
    });
    connect(dtpTglPembayaran, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        // m_showing is true while showHeader fills the widgets, so a date set from the document is
        // not written back. Only a change made by the user runs SetTanggal.
        if (!m_showing)
            RunCommand([&] { m_doc->SetTanggal(d); });
    });
    connect(btnCariNama, &QToolButton::clicked, this, [this] { RunCommand([this] { CariNama(); }); });
    connect(btnSimpan, &QPushButton::clicked, this, [this] { RunCommand([this] { Simpan(); }); });
}

TfrmPembayaranDetail::~TfrmPembayaranDetail() {
    // Connections from m_doc to this form are removed first, so none of the lambdas above runs
    // against a form that is being destroyed.
    disconnect(m_doc, nullptr, this, nullptr);
}

void TfrmPembayaranDetail::OnValidasiInput() {
    // The totals first, as the user sees them side by side.
    if (m_doc->TotalSettled() != m_doc->TotalPaid()) {
        showTotals();
        ShowInfo(m_doc->TotalsMismatchMessage());
        throw EAbort();
    }
    if (!m_doc->MissingField().isEmpty())
        RequireInput(edtNama, m_doc->MissingField(), true);
}

TfrmPembayaranHutangDetail::TfrmPembayaranHutangDetail(QWidget* parent)
    : TfrmPembayaranDetail(TPaymentSide::Hutang(), parent) {}

TfrmPenerimaanPiutangDetail::TfrmPenerimaanPiutangDetail(QWidget* parent)
    : TfrmPembayaranDetail(TPaymentSide::Piutang(), parent) {}

void TfrmPembayaranDetail::OnClearForm() {
    TKvDB* db = TKvDB::instance();
    // A new document is dated from the server time when a database instance exists, and from the
    // local clock otherwise. The form and both grids become editable again.
    m_doc->New((db ? db->RefreshServerTime() : QDateTime::currentDateTime()).date());
    chkCetakNota->setChecked(false);
    SetViewOnly(false);
    dbgPenyelesaian->setReadOnly(false);
    dbgTerbayar->setReadOnly(false);
    showHeader();
}

void TfrmPembayaranDetail::OnLoad(const QString& number) {
    m_doc->Load(number);
    // A posted document opens view-only, grids included.
    SetViewOnly(m_doc->isPosted());
    dbgPenyelesaian->setReadOnly(m_doc->isPosted());
    dbgTerbayar->setReadOnly(m_doc->isPosted());
    showHeader();
}

void TfrmPembayaranDetail::showHeader() {
    // Guards the dateChanged handler while the document's own values are loaded into the widgets.
    m_showing = true;
    dtpTglPembayaran->setDate(m_doc->tanggal());
    edtNama->setText(m_doc->partyName());
    edtNoReferensi->setText(m_doc->noReferensi());
    mmoMemo->setPlainText(m_doc->memo());
    m_showing = false;
    showTotals();
}

void TfrmPembayaranDetail::showTotals() {
    edtTotalHutang->setValue(m_doc->TotalSettled());
    edtTotalTransfer->setValue(m_doc->TotalPaid());
}

void TfrmPembayaranDetail::CommitPendingInput() {
    // Reference and memo reach the document only here. The date is set again as well, although the
    // dateChanged handler already passes on the user's changes.
    TfrmTransaksi::CommitPendingInput();
    m_doc->SetTanggal(dtpTglPembayaran->date());
    m_doc->SetNoReferensi(edtNoReferensi->text());
    m_doc->SetMemo(mmoMemo->toPlainText());
}

bool TfrmPembayaranDetail::eventFilter(QObject* watched, QEvent* event) {
    // A name typed into the party's edit is the picker's keyword: Enter or F4 opens it, unless
    // the text is still the chosen name (then Enter moves on as everywhere).
    if (watched == edtNama && event->type() == QEvent::KeyPress && !IsViewOnly()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Any modifier other than the keypad one lets the key through. SetEdited marks the form as
        // changed before the picker runs.
        if (!(key->modifiers() & ~Qt::KeypadModifier) && (enter || key->key() == Qt::Key_F4)) {
            SetEdited(true);
            if (enter && !m_doc->partyName().isEmpty() && edtNama->text() == m_doc->partyName())
                return TfrmTransaksi::eventFilter(watched, event);
            btnCariNama->click();
            // After the picker, focus moves to the reference when the text now matches the chosen
            // party's name; otherwise it stays on the name for another search.
            const bool picked = !m_doc->partyName().isEmpty() && edtNama->text() == m_doc->partyName();
            (picked ? static_cast<QWidget*>(edtNoReferensi) : static_cast<QWidget*>(edtNama))
                ->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return TfrmTransaksi::eventFilter(watched, event);
}

// Does the same party check as validation, run before any picker that searches by the party's id.
void TfrmPembayaranDetail::requireParty() {
    if (!m_doc->MissingField().isEmpty())
        RequireInput(edtNama, m_doc->MissingField(), true);
}

void TfrmPembayaranDetail::CariNama() {
    if (IsViewOnly())
        return;
    QVariant id;
    QString nama;
    // While the edit still shows the chosen name, the picker opens with no keyword; any other text
    // is used as the search keyword.
    const QString keyword = edtNama->text() == m_doc->partyName() ? QString() : edtNama->text();
    if (m_side.isHutang()) {
        const TSupplierPick p = PickSupplier(keyword);
        id = p.idsupplier;
        nama = p.nama;
    } else {
        const TPelangganPick p = PickPelanggan(keyword);
        id = p.idpelanggan;
        nama = p.nama;
    }
    // Changing to a different party while settlement lines exist only raises the warning here;
    // SetParty is called for any id that was picked.
    if (!NoId(id) && IdSQL(id) != IdSQL(m_doc->idparty()) && !m_doc->SettlementLines().isEmpty())
        ShowWarning(QStringLiteral("%1 diganti: daftar %2 yang sudah dipilih dikosongkan.")
                        .arg(m_side.partyLabel, m_side.sourceNoun));
    if (!NoId(id))
        m_doc->SetParty(id, nama);
    // showHeader puts the document's name back into the edit, which also undoes unmatched text
    // after a cancelled pick.
    showHeader();
}

// Returns 0 for no line, which covers a negative row and the blank row; otherwise the row's hidden
// nourut.
int TfrmPembayaranDetail::settlementAt(int row) const {
    if (row < 0 || dbgPenyelesaian->isBlankRow(row))
        return 0;
    return dbgPenyelesaian->value(row, QStringLiteral("nourut")).toInt();
}

int TfrmPembayaranDetail::meansAt(int row) const {
    if (row < 0 || dbgTerbayar->isBlankRow(row))
        return 0;
    return dbgTerbayar->value(row, QStringLiteral("nourut")).toInt();
}

void TfrmPembayaranDetail::CariDokumen(int row) {
    if (IsViewOnly())
        return;
    requireParty();
    const int nourut = settlementAt(row);
    // On a filled row, its current document number is the picker's keyword; the blank row has
    // none.
    const TTagihanPick p =
        PickTagihan(m_side, m_doc->idparty(), m_doc->number(),
                    nourut ? dbgPenyelesaian->value(row, m_side.sourceKey).toString() : QString());
    if (p.isNull())
        return;
    // SetDokumen returns a line number, and the grid row holding that line gets the cursor on its
    // saldo cell.
    const int line = m_doc->SetDokumen(nourut, p.dokumen);
    for (int r = 0; r < dbgPenyelesaian->lineCount(); ++r)
        if (settlementAt(r) == line)
            dbgPenyelesaian->setCurrentIndex(
                dbgPenyelesaian->model()->index(r, dbgPenyelesaian->columnOf(QStringLiteral("saldo"))));
}

void TfrmPembayaranDetail::editSettlement(int row, const QString& field, const QVariant& value) {
    const int nourut = settlementAt(row);
    // A typed number that the document finds is set directly. Blank text is ignored.
    if (field == m_side.sourceKey) {
        requireParty();
        const QString typed = value.toString().trimmed();
        if (typed.isEmpty())
            return;
        try {
            m_doc->SetDokumen(nourut, typed);
        } catch (const EKvError& e) {
            // Not a number of this party's documents: the typed text searches the open ones.
            if (!e.message().endsWith(QStringLiteral(" tidak ditemukan")))
                throw;
            const TTagihanPick p = PickTagihan(m_side, m_doc->idparty(), m_doc->number(), typed);
            if (p.isNull())
                throw EAbort();
            m_doc->SetDokumen(nourut, p.dokumen);
        }
        return;
    }
    // Saldo is applied only to an existing line. A non-empty message from SetSaldo is shown as
    // information, not raised as an error.
    if (field == QLatin1String("saldo") && nourut != 0) {
        const QString message = m_doc->SetSaldo(nourut, value.isNull() ? Decimal() : value.value<Decimal>());
        if (!message.isEmpty())
            ShowInfo(message);
    }
}

void TfrmPembayaranDetail::editMeans(int row, const QString& field, const QVariant& value) {
    int nourut = meansAt(row);
    if (field == QLatin1String("saldo")) {
        m_doc->SetMeansSaldo(nourut, value.isNull() ? Decimal() : value.value<Decimal>());
        return;
    }
    if (nourut == 0)
        nourut = m_doc->SetMeansSaldo(0, Decimal());
    if (field == QLatin1String("metodebayar"))
        m_doc->SetMetode(nourut, value.toString());
    else if (field == QLatin1String("nomordokumen"))
        m_doc->SetNomorDokumen(nourut, value.toString());
    else if (field == QLatin1String("tgldokumen"))
        m_doc->SetTglDokumen(nourut, value.toDate());
}

void TfrmPembayaranDetail::CariBank(int row) {
    if (IsViewOnly())
        return;
    requireParty();
    const int nourut = meansAt(row);
    // No bank can be picked until the line exists, which means saldo has been entered. After that,
    // the document can still refuse through BankRefusal, and its message is shown.
    const QString refusal =
        nourut == 0 ? QStringLiteral("Silakan isi jumlah saldo terlebih dahulu") : m_doc->BankRefusal(nourut);
    if (!refusal.isEmpty()) {
        ShowInfo(refusal);
        return;
    }
    // The line's current bank name is the picker's keyword.
    const TBankPick p = PickBank(dbgTerbayar->value(row, QStringLiteral("namabank")).toString());
    if (!p.isNull())
        m_doc->SetBank(nourut, p.id, p.namabank);
}

void TfrmPembayaranDetail::Simpan() {
    if (IsViewOnly())
        return;
    const NDokumen kind = NDokumen(m_side.noteKind);
    // The note is printed inside the save callback using the saved number. A print failure is
    // caught here and shown as a warning, so it never propagates out of SaveDocument.
    SaveDocument(*m_doc, [this, kind](const QString& number) {
        if (!chkCetakNota->isChecked())
            return;
        try {
            PrintNota(kind, number, 0);
        } catch (const std::exception& e) {
            const auto* kv = dynamic_cast<const EKvError*>(&e);
            ShowWarning(PrintFailedMessage(kv ? kv->message() : QString::fromUtf8(e.what())));
        }
    });
}

// Returns ShowEntry's result unchanged. onSaved is passed on for the entry form to call.
int OpenPembayaranHutang(const QString& number, QObject* owner, std::function<void()> onSaved) {
    return ShowEntry<TfrmPembayaranHutangDetail>(number, owner, std::move(onSaved));
}

int OpenPenerimaanPiutang(const QString& number, QObject* owner, std::function<void()> onSaved) {
    return ShowEntry<TfrmPenerimaanPiutangDetail>(number, owner, std::move(onSaved));
}
