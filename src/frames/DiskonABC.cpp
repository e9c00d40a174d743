/*
 * Edits a cascaded discount: every change in one of the three percentage edits runs Recalculate,
 * which applies CascadeDiscount to the stored base and fills the read-only step prices and the
 * total. Callers use ShowForLine or ShowForDocument. Each one builds the dialog, calls Prepare
 * with the base, the notation to show and the opening result, centres the dialog, runs it modally
 * and then reads Result. Simpan checks and stores the entered notation with its amount before
 * accepting, and BatalClicked puts the opening back. m_result is set in Prepare, Simpan and
 * BatalClicked only, so it holds the opening unless Simpan got as far as storing a result.
 */
#include "DiskonABC.h"

#include "KvComponents.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"

#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTimer>

namespace {

// Shared by the base label and every read-only figure, so the base and the prices after each step
// are shown alike.
const QString AmountFormat = QStringLiteral(",0.00");
// Used for both display and editing, so a percentage keeps the same look while it is typed in.
const QString PercentFormat = QStringLiteral("0.####");

// The edit itself keeps the value within 0 to 100; Simpan checks each percentage again with
// CheckPercent.
TKvNumberEdit* percentEdit(QWidget* parent, const char* name) {
    auto* edit = new TKvNumberEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setRange(0, 100);
    edit->setDisplayFormat(PercentFormat);
    edit->setEditFormat(PercentFormat);
    return edit;
}

// The figures the dialog works out are shown, never typed; Tab and Enter pass them by.
TKvNumberEdit* amountView(QWidget* parent, const char* name) {
    auto* edit = new TKvNumberEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setDisplayFormat(AmountFormat);
    edit->setMinimumWidth(120);
    return edit;
}

QLabel* plusLabel(QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("+"), parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

// Clearing the minimum size and fixing the size constraint let the window take exactly the size
// the grid asks for, whatever minimum the base form set.
TfrmDiskonABC::TfrmDiskonABC(QWidget* parent) : TfrmTransaksi(parent) {
    SetTitle(QStringLiteral("Diskon A+B+C"));
    setMinimumSize(0, 0);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Six columns: captions in column 0, the a, b and c edits and their step prices in columns 1,
    // 3 and 5, and the plus signs in columns 2 and 4.
    auto* grid = new QGridLayout(pnlTrans);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);

    lbl8 = new QLabel(QStringLiteral("Harga Jual Pokok"), pnlTrans);
    lbl8->setObjectName(QStringLiteral("lbl8"));
    lblHargaJualPokok = new QLabel(pnlTrans);
    lblHargaJualPokok->setObjectName(QStringLiteral("lblHargaJualPokok"));
    QFont strong = lblHargaJualPokok->font();
    strong.setBold(true);
    lblHargaJualPokok->setFont(strong);
    grid->addWidget(lbl8, 0, 0);
    // The base spans columns 1 to 5, so it stays on one line above all three edits.
    grid->addWidget(lblHargaJualPokok, 0, 1, 1, 5);

    edta = percentEdit(pnlTrans, "edta");
    edtb = percentEdit(pnlTrans, "edtb");
    edtC = percentEdit(pnlTrans, "edtC");
    grid->addWidget(new QLabel(QStringLiteral("Diskon (%)"), pnlTrans), 1, 0);
    grid->addWidget(edta, 1, 1);
    grid->addWidget(plusLabel(pnlTrans), 1, 2);
    grid->addWidget(edtb, 1, 3);
    grid->addWidget(plusLabel(pnlTrans), 1, 4);
    grid->addWidget(edtC, 1, 5);

    edtNominalA = amountView(pnlTrans, "edtNominalA");
    edtNominalB = amountView(pnlTrans, "edtNominalB");
    edtNominalC = amountView(pnlTrans, "edtNominalC");
    // Places step A under a in column 1, B under b in column 3 and C under c in column 5, each
    // with its caption in row 2 above it.
    int column = 1;
    for (TKvNumberEdit* step : {edtNominalA, edtNominalB, edtNominalC}) {
        grid->addWidget(new QLabel(QStringLiteral("Harga diskon"), pnlTrans), 2, column);
        grid->addWidget(step, 3, column);
        column += 2;
    }

    edtJumlah = amountView(pnlTrans, "edtJumlah");
    edtJumlah->setFont(strong);
    auto* lblJumlah = new QLabel(QStringLiteral("Total Diskon ABC"), pnlTrans);
    lblJumlah->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The caption spans columns 0 to 4 and is right-aligned, so it sits just left of the total in
    // column 5, under C.
    grid->addWidget(lblJumlah, 4, 0, 1, 5);
    grid->addWidget(edtJumlah, 4, 5);

    setTabOrder(edta, edtb);
    setTabOrder(edtb, edtC);
    setTabOrder(edtC, btnSimpan);
    setTabOrder(btnSimpan, btnBatal);
    // A click does not take the focus: leaving a percentage that is being refused must not
    // come before the button's own command. Tab and Enter still reach and press them.
    for (QPushButton* button : {btnSimpan, btnBatal})
        button->setFocusPolicy(Qt::TabFocus);

    // Each valueChanged recomputes the whole cascade, so the figures follow the percentages as
    // they change.
    for (TKvNumberEdit* edit : {edta, edtb, edtC})
        connect(edit, &TKvNumberEdit::valueChanged, this, [this] { Recalculate(); });
    // RunCommand ignores EAbort and reports any other std::exception. In both cases accept is
    // never reached, so a refused Simpan leaves the dialog open with its input.
    connect(btnSimpan, &QPushButton::clicked, this, [this] { RunCommand([this] { Simpan(); }); });
    edta->setFocus();
}

// m_opening and m_result both start as the opening, so a Result read before any Simpan gives back
// exactly what the caller passed in.
void TfrmDiskonABC::Prepare(const Decimal& base, const QString& baseLabel, const QString& shownNotation,
                            const THasilDiskonABC& opening) {
    m_base = base;
    m_opening = opening;
    m_result = opening;
    lbl8->setText(baseLabel);
    lblHargaJualPokok->setText(FormatFloat(AmountFormat, base));
    const TDiskonABC shown = ParseDiskonABC(shownNotation);
    edta->setValue(shown.a);
    edtb->setValue(shown.b);
    edtC->setValue(shown.c);
    // Called explicitly so that the figures match the loaded percentages even when setting a value
    // emits no change.
    Recalculate();
    edta->setFocus();
}

THasilDiskonABC TfrmDiskonABC::Result() const {
    return m_result;
}

TDiskonABC TfrmDiskonABC::entered() const {
    return TDiskonABC{edta->value(), edtb->value(), edtC->value()};
}

// The three step prices and the total discount come from one CascadeDiscount call on the current
// base and the current entries.
void TfrmDiskonABC::Recalculate() {
    const TCascade steps = CascadeDiscount(m_base, entered());
    edtNominalA->setValue(steps.A);
    edtNominalB->setValue(steps.B);
    edtNominalC->setValue(steps.C);
    edtJumlah->setValue(steps.amount);
}

// A percentage whose text the edit will not commit stops the save silently through EAbort. The
// range checks and the length limit follow, and m_result is changed only after all of them pass.
void TfrmDiskonABC::Simpan() {
    for (TKvNumberEdit* edit : {edta, edtb, edtC})
        if (!edit->commit(true))
            throw EAbort();
    const TDiskonABC abc = entered();
    CheckPercent(abc.a, QStringLiteral("Diskon a"));
    CheckPercent(abc.b, QStringLiteral("Diskon b"));
    CheckPercent(abc.c, QStringLiteral("Diskon c"));
    const QString notation = abc.toString();
    // The limit applies to the notation's text, so many decimals can push even small percentages
    // past it.
    if (notation.size() > DiskonABCMaxLength)
        RaiseError(QStringLiteral("Diskon A+B+C \"%1\" terlalu panjang (paling banyak %2 karakter), "
                                  "kurangi angka desimalnya")
                       .arg(notation)
                       .arg(DiskonABCMaxLength));
    // The stored amount is read from edtJumlah, so the figures are first recomputed from the
    // committed values.
    Recalculate();
    m_result = THasilDiskonABC{edtJumlah->value(), notation};
    accept();
}

void TfrmDiskonABC::BatalClicked() {
    // Text being refused goes back to the last accepted value before the dialog hides: losing
    // the focus would otherwise have it complain on the way out.
    for (TKvNumberEdit* edit : {edta, edtb, edtC})
        edit->setValue(edit->value());
    // Discards nothing that was saved: Simpan accepts and closes, so a cancel only ever follows
    // the opening.
    m_result = m_opening;
    reject();
}

// Only the three percentage edits are affected. A mouse click is left alone so the cursor lands
// where the user clicked, and every event still goes on to the base filter.
bool TfrmDiskonABC::eventFilter(QObject* watched, QEvent* event) {
    // A percentage reached without the mouse is selected, so that typing replaces it. Later: the
    // edit's own focus-in shows its text anew, which drops a selection.
    if (event->type() == QEvent::FocusIn && (watched == edta || watched == edtb || watched == edtC) &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) {
        auto* edit = static_cast<TKvNumberEdit*>(watched);
        // Deferred to the event loop so that the selection is made after the edit has finished its
        // own focus-in handling.
        QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
    }
    return TfrmTransaksi::eventFilter(watched, event);
}

// The kind is compared without case, so "Beli" or "BELI" also label the base "Harga Beli". The
// opening keeps the caller's amount and notation unchanged, so Batal returns them as they came:
// with jumlah 0 and diskabc "10" the edits open without that notation, but Batal still returns {0,
// "10"}.
THasilDiskonABC TfrmDiskonABC::ShowForLine(const Decimal& base, const QString& diskabc, const QString& kind,
                                           const Decimal& jumlah) {
    TfrmDiskonABC dialog(MainForm());
    const QString label = kind.compare(QLatin1String("beli"), Qt::CaseInsensitive) == 0
                              ? QStringLiteral("Harga Beli")
                              : QStringLiteral("Harga Jual Pokok");
    // A line without an amount has no discount to show, whatever its notation says.
    dialog.Prepare(base, label, jumlah > Decimal(0) ? diskabc : QString(), THasilDiskonABC{jumlah, diskabc});
    CentreOnMainForm(&dialog);
    dialog.exec();
    return dialog.Result();
}

// A notation that is empty, blank or "0" after trimming opens with no notation shown. Any other
// notation is passed on as given, untrimmed.
THasilDiskonABC TfrmDiskonABC::ShowForDocument(const Decimal& base, const QString& diskabc) {
    TfrmDiskonABC dialog(MainForm());
    const QString stored = diskabc.trimmed();
    const bool none = stored.isEmpty() || stored == QLatin1String("0");
    dialog.Prepare(base, QStringLiteral("Sub Total"), none ? QString() : diskabc,
                   THasilDiskonABC{CascadeAmount(base, diskabc), diskabc});
    CentreOnMainForm(&dialog);
    dialog.exec();
    return dialog.Result();
}
