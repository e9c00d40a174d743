/*
 * Runs the till's item-discount dialog. Prepare loads the price and an opening discount, splitting
 * the cascade string into a, b and c. Every input change calls Recalculate, which builds a
 * discount from the fields through entered() and shows its worked-out amounts. Simpan commits the
 * inputs, checks the total and the cascade's length, and keeps the discount; BatalClicked puts the
 * opening discount back. ShowNew and ShowEdit run the dialog modally and return Result.
 */
#include "DiskonPOS.h"

#include "KvComponents.h"
#include "KvExceptions.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace {

// Percent inputs are held to 0–100 and shown with up to four decimals. Amount inputs get only a
// lower bound and show thousands with two decimals. All of them edit with up to four decimals.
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

// Worked out, never typed: Tab and Enter pass them by.
TKvNumberEdit* amountView(QWidget* parent, const char* name) {
    auto* edit = new TKvNumberEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setDisplayFormat(QStringLiteral(",0.00"));
    edit->setMinimumWidth(120);
    return edit;
}

} // namespace

TfrmDiskonPOS::TfrmDiskonPOS(QWidget* parent) : TfrmTransaksi(parent) {
    SetTitle(QStringLiteral("Diskon Item"));
    setMinimumSize(0, 0);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    btnSimpan->setText(QStringLiteral("Simpan"));

    // Grid columns: the caption goes in 0, the percent input in 1, the cascade's parts in 1, 3 and
    // 5 with "+" labels in 2 and 4, and every amount in 5.
    auto* grid = new QGridLayout(pnlTrans);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setVerticalSpacing(8);
    lbl8 = new QLabel(QStringLiteral("Harga Jual"), pnlTrans);
    lbl8->setObjectName(QStringLiteral("lbl8"));
    edtHargaJual = amountView(pnlTrans, "edtHargaJual");
    grid->addWidget(lbl8, 0, 0);
    grid->addWidget(edtHargaJual, 0, 1, 1, 5);

    edtDiskonPersen = inputEdit(pnlTrans, "edtDiskonPersen", true);
    edtPersenNominal = amountView(pnlTrans, "edtPersenNominal");
    grid->addWidget(new QLabel(QStringLiteral("Diskon (%)"), pnlTrans), 1, 0);
    grid->addWidget(edtDiskonPersen, 1, 1);
    grid->addWidget(edtPersenNominal, 1, 5);

    edtDiskonNilai = inputEdit(pnlTrans, "edtDiskonNilai", false);
    grid->addWidget(new QLabel(QStringLiteral("Diskon Nilai"), pnlTrans), 2, 0);
    grid->addWidget(edtDiskonNilai, 2, 5);

    edta = inputEdit(pnlTrans, "edta", true);
    edtb = inputEdit(pnlTrans, "edtb", true);
    edtC = inputEdit(pnlTrans, "edtC", true);
    edtJumlah = amountView(pnlTrans, "edtJumlah");
    grid->addWidget(new QLabel(QStringLiteral("Diskon (a+b+c)"), pnlTrans), 3, 0);
    grid->addWidget(edta, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("+"), pnlTrans), 3, 2);
    grid->addWidget(edtb, 3, 3);
    grid->addWidget(new QLabel(QStringLiteral("+"), pnlTrans), 3, 4);
    grid->addWidget(edtC, 3, 5);
    grid->addWidget(edtJumlah, 4, 5);

    edtDiskonKeseluruhan = amountView(pnlTrans, "edtDiskonKeseluruhan");
    QFont strong = edtDiskonKeseluruhan->font();
    strong.setBold(true);
    edtDiskonKeseluruhan->setFont(strong);
    grid->addWidget(new QLabel(QStringLiteral("Total Diskon"), pnlTrans), 5, 0);
    grid->addWidget(edtDiskonKeseluruhan, 5, 5);

    // The tab chain holds only the inputs and buttons; the worked-out fields take no focus.
    setTabOrder(edtDiskonPersen, edtDiskonNilai);
    setTabOrder(edtDiskonNilai, edta);
    setTabOrder(edta, edtb);
    setTabOrder(edtb, edtC);
    setTabOrder(edtC, btnSimpan);
    setTabOrder(btnSimpan, btnBatal);

    for (TKvNumberEdit* edit : {edtDiskonPersen, edtDiskonNilai, edta, edtb, edtC})
        connect(edit, &TKvNumberEdit::valueChanged, this, [this] { Recalculate(); });
    // A throw from Simpan stops it before m_result and accept(), so the dialog stays open and the
    // result is unchanged.
    connect(btnSimpan, &QPushButton::clicked, this, [this] { RunCommand([this] { Simpan(); }); });
    edtDiskonPersen->setFocus();
}

void TfrmDiskonPOS::Prepare(const Decimal& price, const TPosItemDiscount& opening) {
    m_price = price;
    m_opening = opening;
    // The result starts as the opening discount, so closing without Simpan gives it back.
    m_result = opening;
    edtHargaJual->setValue(price);
    edtDiskonPersen->setValue(opening.diskpersen);
    edtDiskonNilai->setValue(opening.disknilai);
    const TDiskonABC abc = ParseDiskonABC(opening.diskabc);
    edta->setValue(abc.a);
    edtb->setValue(abc.b);
    edtC->setValue(abc.c);
    // Recalculate runs again so the worked-out fields match the loaded values, even if setting
    // them sent no change.
    Recalculate();
    edtDiskonPersen->setFocus();
}

TPosItemDiscount TfrmDiskonPOS::entered() const {
    const TDiskonABC abc{edta->value(), edtb->value(), edtC->value()};
    // The cascade goes back to its string form, the form that ParseDiskonABC reads and the length
    // check measures.
    return TPosItemDiscount::On(m_price, edtDiskonPersen->value(), edtDiskonNilai->value(), abc.toString());
}

void TfrmDiskonPOS::Recalculate() {
    const TPosItemDiscount d = entered();
    edtPersenNominal->setValue(d.disknominal);
    edtJumlah->setValue(d.diskabcnominal);
    edtDiskonKeseluruhan->setValue(d.disktotal);
}

void TfrmDiskonPOS::Simpan() {
    // A commit that fails aborts the save with EAbort before anything is kept.
    for (TKvNumberEdit* edit : {edtDiskonPersen, edtDiskonNilai, edta, edtb, edtC})
        if (!edit->commit(true))
            throw EAbort();
    const TPosItemDiscount d = entered();
    // A discount above the price would sell the item below nothing.
    CheckDiscountWithinBase(d.disktotal, m_price, QStringLiteral("Total Diskon"),
                            QStringLiteral("Harga Jual"));
    // The cascade string may not be longer than DiskonABCMaxLength; more decimals in a, b or c
    // make it longer.
    if (d.diskabc.size() > DiskonABCMaxLength)
        RaiseError(QStringLiteral("Diskon (a+b+c) terlalu panjang, kurangi angka desimalnya"));
    m_result = d;
    accept();
}

void TfrmDiskonPOS::BatalClicked() {
    for (TKvNumberEdit* edit : {edtDiskonPersen, edtDiskonNilai, edta, edtb, edtC})
        edit->setValue(edit->value());
    // Cancelling hands back the opening discount, whatever is in the fields.
    m_result = m_opening;
    reject();
}

TPosItemDiscount TfrmDiskonPOS::ShowNew(const Decimal& price) {
    TfrmDiskonPOS dialog(MainForm());
    dialog.Prepare(price, TPosItemDiscount());
    CentreOnMainForm(&dialog);
    dialog.exec();
    return dialog.Result();
}

TPosItemDiscount TfrmDiskonPOS::ShowEdit(const Decimal& price, const Decimal& diskpersen,
                                         const Decimal& disknilai, const QString& diskabc) {
    TfrmDiskonPOS dialog(MainForm());
    // The opening is rebuilt with On from the line's stored percent, amount and cascade at the
    // given price, so its worked-out amounts fit that price.
    dialog.Prepare(price, TPosItemDiscount::On(price, diskpersen, disknilai, diskabc));
    CentreOnMainForm(&dialog);
    dialog.exec();
    return dialog.Result();
}
