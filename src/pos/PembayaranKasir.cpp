/*
 * Runs the till's payment dialog. Payment() reads the discount, tax and paid inputs, and Totals()
 * passes them with the stored sale total to TPosSale::PaymentFigures. Each input change calls
 * Recalculate, which shows those figures and sets the amount paid to the amount due whenever the
 * due changes. Simpan, from the button or F11, commits the inputs, checks the discount and the
 * payment, and marks the dialog accepted. Execute returns a payment only after that.
 */
#include "PembayaranKasir.h"

#include "KvComponents.h"
#include "KvExceptions.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace {

// Percent inputs are held to 0–100, amount inputs get only a lower bound, and all of them edit
// with up to four decimals.
TKvNumberEdit* inputEdit(QWidget* parent, const char* name, bool percent) {
    auto* edit = new TKvNumberEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(percent ? QStringLiteral("0.####") : QStringLiteral(",0.00"));
    edit->setEditFormat(QStringLiteral("0.####"));
    if (percent)
        edit->setRange(0, 100);
    else
        edit->setMinimum(Decimal());
    return edit;
}

TKvNumberEdit* amountView(QWidget* parent, const char* name) {
    auto* edit = new TKvNumberEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setDisplayFormat(QStringLiteral(",0.00"));
    edit->setMinimumWidth(140);
    return edit;
}

} // namespace

TfrmPembayaranKasir::TfrmPembayaranKasir(QWidget* parent) : TfrmTransaksi(parent) {
    SetTitle(QStringLiteral("Pembayaran Kasir"));
    setMinimumSize(0, 0);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    btnSimpan->setText(QStringLiteral("Simpan"));

    auto* outer = new QVBoxLayout(pnlTrans);
    auto* box = new QGroupBox(QStringLiteral("Diskon"), pnlTrans);
    outer->addWidget(box);
    auto* grid = new QGridLayout(box);
    grid->setVerticalSpacing(6);
    int row = 0;
    // Puts a caption in column 0 of the current row without moving on; the widget placed after it
    // advances the row.
    auto label = [&](const QString& text) { grid->addWidget(new QLabel(text, box), row, 0); };

    edtSubTotal = amountView(box, "edtSubTotal");
    label(QStringLiteral("SubTotal"));
    grid->addWidget(edtSubTotal, row++, 5);

    edtDiskonPersen = inputEdit(box, "edtDiskonPersen", true);
    edtPersenNominal = amountView(box, "edtPersenNominal");
    label(QStringLiteral("Diskon (%)"));
    grid->addWidget(edtDiskonPersen, row, 1);
    grid->addWidget(edtPersenNominal, row++, 5);

    edtDiskonNilai = inputEdit(box, "edtDiskonNilai", false);
    label(QStringLiteral("Diskon Nilai"));
    grid->addWidget(edtDiskonNilai, row++, 5);

    edta = inputEdit(box, "edta", true);
    edtb = inputEdit(box, "edtb", true);
    edtC = inputEdit(box, "edtC", true);
    edtJumlah = amountView(box, "edtJumlah");
    label(QStringLiteral("Diskon (a+b+c)"));
    grid->addWidget(edta, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("+"), box), row, 2);
    grid->addWidget(edtb, row, 3);
    grid->addWidget(new QLabel(QStringLiteral("+"), box), row, 4);
    grid->addWidget(edtC, row, 5);
    // The cascade's sum goes on its own row, under c.
    ++row;
    grid->addWidget(edtJumlah, row++, 5);

    edtTotalDiskon = amountView(box, "edtTotalDiskon");
    label(QStringLiteral("Total Diskon"));
    grid->addWidget(edtTotalDiskon, row++, 5);

    edtPajakPersen = inputEdit(box, "edtPajakPersen", true);
    edtPajakNominal = amountView(box, "edtPajakNominal");
    label(QStringLiteral("Pajak (%)"));
    grid->addWidget(edtPajakPersen, row, 1);
    grid->addWidget(edtPajakNominal, row++, 5);

    edtHargaHasil = amountView(box, "edtHargaHasil");
    // The document total after discounts and tax, not the sale total that is shown as SubTotal at
    // the top.
    label(QStringLiteral("Subtotal"));
    grid->addWidget(edtHargaHasil, row++, 5);
    edtPembulatan = amountView(box, "edtPembulatan");
    label(QStringLiteral("Pembulatan"));
    grid->addWidget(edtPembulatan, row++, 5);

    QFont big = font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    edtTotalTransaksi = amountView(box, "edtTotalTransaksi");
    edtTotalTransaksi->setFont(big);
    edtTotalTransaksi->setStyleSheet(QStringLiteral("background: #ffff80;"));
    // The amount due spans all six columns and has no caption.
    grid->addWidget(edtTotalTransaksi, row++, 0, 1, 6);

    edtBayar = inputEdit(box, "edtBayar", false);
    edtBayar->setFont(big);
    label(QStringLiteral("Bayar"));
    grid->addWidget(edtBayar, row++, 1, 1, 5);
    edtKembali = amountView(box, "edtKembali");
    edtKembali->setFont(big);
    label(QStringLiteral("Kembali"));
    grid->addWidget(edtKembali, row++, 1, 1, 5);

    lblHint = new QLabel(QStringLiteral("F11 Cetak"), pnlButton);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    // The hint joins the button bar only when that bar's layout is a box layout.
    if (auto* bar = qobject_cast<QBoxLayout*>(pnlButton->layout()))
        bar->insertWidget(0, lblHint);

    _Simpan = new QAction(QStringLiteral("Simpan"), this);
    _Simpan->setObjectName(QStringLiteral("_Simpan"));
    _Simpan->setShortcut(QKeySequence(Qt::Key_F11));
    // A window shortcut reaches Simpan from any field in the dialog. The button triggers the same
    // action, so both paths go through RunCommand.
    _Simpan->setShortcutContext(Qt::WindowShortcut);
    addAction(_Simpan);
    connect(_Simpan, &QAction::triggered, this, [this] { RunCommand([this] { Simpan(); }); });
    connect(btnSimpan, &QPushButton::clicked, _Simpan, &QAction::trigger);

    setTabOrder(edtDiskonPersen, edtDiskonNilai);
    setTabOrder(edtDiskonNilai, edta);
    setTabOrder(edta, edtb);
    setTabOrder(edtb, edtC);
    setTabOrder(edtC, edtPajakPersen);
    setTabOrder(edtPajakPersen, edtBayar);
    setTabOrder(edtBayar, btnSimpan);
    setTabOrder(btnSimpan, btnBatal);

    for (TKvNumberEdit* edit : {edtDiskonPersen, edtDiskonNilai, edta, edtb, edtC, edtPajakPersen})
        connect(edit, &TKvNumberEdit::valueChanged, this, [this] { Recalculate(); });
    connect(edtBayar, &TKvNumberEdit::valueChanged, this, [this] { Recalculate(); });
    // The filter lets Enter on the amount paid check the payment instead of passing on.
    edtBayar->installEventFilter(this);
    edtDiskonPersen->setFocus();
}

void TfrmPembayaranKasir::Prepare(const Decimal& subtotal) {
    m_subtotal = subtotal;
    // Clearing the last due makes the first Recalculate treat the due as new and fill the amount
    // paid with it, unless the due is zero.
    m_due = Decimal();
    m_accepted = false;
    for (TKvNumberEdit* edit : {edtDiskonPersen, edtDiskonNilai, edta, edtb, edtC, edtPajakPersen, edtBayar})
        edit->setValue(Decimal());
    edtSubTotal->setValue(subtotal);
    // The typed amount discount may not exceed the sale total.
    edtDiskonNilai->setMaximum(subtotal);
    Recalculate();
    edtDiskonPersen->setFocus();
}

TPosPayment TfrmPembayaranKasir::Payment() const {
    TPosPayment p;
    p.diskpersen = edtDiskonPersen->value();
    p.disknilai = edtDiskonNilai->value();
    p.diskabc = TDiskonABC{edta->value(), edtb->value(), edtC->value()}.toString();
    p.pajakpersen = edtPajakPersen->value();
    p.bayar = edtBayar->value();
    return p;
}

void TfrmPembayaranKasir::Recalculate() {
    TPosPaymentTotals t = Totals();
    // A new amount due is paid exactly unless the cashier types what was handed over.
    if (t.due != m_due) {
        // m_due is set before Bayar. If setting Bayar sends valueChanged, the nested Recalculate
        // sees the same due and does not set Bayar again.
        m_due = t.due;
        edtBayar->setValue(t.due);
        // The figures are taken again because the amount paid is part of Payment().
        t = Totals();
    }
    edtPersenNominal->setValue(t.doc.disknominal);
    edtJumlah->setValue(t.doc.diskabcnominal);
    edtTotalDiskon->setValue(t.doc.disktotal);
    edtPajakNominal->setValue(t.doc.pajaknominal);
    edtHargaHasil->setValue(t.doc.total);
    edtPembulatan->setValue(t.pembulatan);
    edtTotalTransaksi->setValue(t.due);
    edtKembali->setValue(t.kembali);
    // Red while the payment is short, green otherwise.
    edtKembali->setStyleSheet(t.kembali.isNegative() ? QStringLiteral("color: white; background: #d00000;")
                                                     : QStringLiteral("background: #c8f0c8;"));
}

void TfrmPembayaranKasir::Simpan() {
    for (TKvNumberEdit* edit : {edtDiskonPersen, edtDiskonNilai, edta, edtb, edtC, edtPajakPersen, edtBayar})
        if (!edit->commit(true))
            throw EAbort();
    // Recalculating after the commits means that if a committed discount moves the due, Bayar
    // follows it before the checks run.
    Recalculate();
    const TPosPaymentTotals t = Totals();
    CheckDiscountWithinBase(t.doc.disktotal, m_subtotal, QStringLiteral("Total Diskon"),
                            QStringLiteral("SubTotal"));
    // A short payment puts the cursor back on Bayar, with its text selected, before the error.
    if (t.kembali.isNegative()) {
        edtBayar->setFocus();
        edtBayar->selectAll();
        RaiseError(TPosSale::UnderpaidMessage());
    }
    // Set only here, after every check has passed; Execute reads it.
    m_accepted = true;
    accept();
}

void TfrmPembayaranKasir::BatalClicked() {
    for (TKvNumberEdit* edit : {edtDiskonPersen, edtDiskonNilai, edta, edtb, edtC, edtPajakPersen, edtBayar})
        edit->setValue(edit->value());
    // Cancelling leaves the dialog unaccepted, so Execute returns nothing.
    m_accepted = false;
    reject();
}

bool TfrmPembayaranKasir::eventFilter(QObject* watched, QEvent* event) {
    // Enter on the amount paid checks it at once: a short payment is told and stays in focus.
    if (watched == edtBayar && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is consumed in every case, even when the commit fails, so it never reaches the
            // dialog's own handling.
            if (!edtBayar->commit(true))
                return true;
            Recalculate();
            // Bayar 10,000 on a due of 15,000 gives negative change: the warning shows and Bayar
            // keeps focus. Otherwise focus moves to Simpan.
            if (Totals().kembali.isNegative()) {
                ShowWarning(TPosSale::UnderpaidMessage());
                edtBayar->setFocus();
                edtBayar->selectAll();
            } else {
                btnSimpan->setFocus();
            }
            return true;
        }
    }
    return TfrmTransaksi::eventFilter(watched, event);
}

std::optional<TPosPayment> TfrmPembayaranKasir::Execute(const Decimal& subtotal) {
    TfrmPembayaranKasir dialog(MainForm());
    dialog.Prepare(subtotal);
    CentreOnMainForm(&dialog);
    dialog.exec();
    // m_accepted is true only after Simpan passed its checks, so any other close gives nullopt.
    // The payment is read while the dialog still exists.
    if (!dialog.isAccepted())
        return std::nullopt;
    return dialog.Payment();
}
