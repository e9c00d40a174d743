/*
 * Builds the modal picker of a party's open credit documents and turns the chosen row into a
 * TTagihanPick. The constructor hands the query from OpenDocumentsSQL to the data form as its base
 * SQL and sets seven columns. Insert, edit and delete all throw EAbort, so rows can only be
 * chosen. PickTagihan starts the pick inside RunCommand, shows the dialog modally, reads four
 * fields of the current row, deletes the form and only then turns the amounts into Decimals. The
 * footer sums the total, paid and left columns over every loaded row.
 */
#include "PilihTagihan.h"

#include "KvComponents.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "PaymentSQL.h"

#include "KvExceptions.h"

#include <QLabel>
#include <QPointer>

namespace {

// Null or invalid values give a default Decimal. A Decimal passes through unchanged; anything else
// is parsed from its string form, so a string "1500.25" becomes that amount.
Decimal decimalOf(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return Decimal();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    return Decimal::fromString(v.toString());
}

// A field the query lacks returns the untouched sum instead of failing, so the footer still shows
// a figure.
Decimal columnSum(TKvDataset* ds, const QString& field) {
    Decimal sum;
    const int i = ds->fieldIndex(field);
    if (i < 0)
        return sum;
    for (int row = 0; row < ds->recordCount(); ++row)
        sum += decimalOf(ds->value(row, i));
    return sum;
}

} // namespace

TfrmPilihTagihan::TfrmPilihTagihan(const TPaymentSide& side, const QVariant& idparty, const QString& except,
                                   QWidget* parent)
    : TfrmData(parent) {
    setObjectName(QStringLiteral("frmPilihTagihan"));
    SetTitle(QStringLiteral("Pilih %1 Kredit").arg(side.SourceTitle()));
    resize(860, 480);
    // except is passed along so that the stored payment's own amounts are not subtracted from what
    // is shown as still owed.
    SetBaseSQL(OpenDocumentsSQL(side, idparty, except));
    qryDaftar->setReadOnly(true);
    SetColumns({{side.sourceKey, QStringLiteral("No.%1").arg(side.SourceTitle()), 110},
                {side.sourceOther, QStringLiteral("No.Faktur"), 110},
                {QStringLiteral("tanggal"), QStringLiteral("Tanggal"), 100},
                {QStringLiteral("jatuhtempo"), QStringLiteral("Jatuh Tempo"), 100},
                {QStringLiteral("total"), QStringLiteral("Total"), 120},
                {QStringLiteral("terbayar"), QStringLiteral("Sudah Dibayar"), 120},
                {QStringLiteral("sisa"), QStringLiteral("Sisa"), 120}});
    pnlButton->hide();
}

// Throwing EAbort ends the inherited action before anything is added; edit and delete below do the
// same.
void TfrmPilihTagihan::InsertExecute() {
    throw EAbort();
}

void TfrmPilihTagihan::EditExecute() {
    throw EAbort();
}

void TfrmPilihTagihan::DeleteExecute() {
    throw EAbort();
}

void TfrmPilihTagihan::AfterOpen() {
    for (const char* date : {"tanggal", "jatuhtempo"})
        qryDaftar->setDisplayFormat(QString::fromLatin1(date), QStringLiteral("dd/mm/yyyy"));
    for (const char* money : {"total", "terbayar", "sisa"})
        qryDaftar->setDisplayFormat(QString::fromLatin1(money), QStringLiteral(",0.00"));
}

void TfrmPilihTagihan::GetTotal() {
    // A closed query clears the footer instead of summing rows that are no longer there.
    if (!qryDaftar->active()) {
        ftrDaftar->clear();
        return;
    }
    ftrDaftar->setText(
        QStringLiteral("%1 data    Total: %2    Sudah Dibayar: %3    Sisa: %4")
            .arg(qryDaftar->recordCount())
            .arg(FormatFloat(QStringLiteral(",0.00"), columnSum(qryDaftar, QStringLiteral("total"))),
                 FormatFloat(QStringLiteral(",0.00"), columnSum(qryDaftar, QStringLiteral("terbayar"))),
                 FormatFloat(QStringLiteral(",0.00"), columnSum(qryDaftar, QStringLiteral("sisa")))));
}

TTagihanPick PickTagihan(const TPaymentSide& side, const QVariant& idparty, const QString& except,
                         const QString& keyword) {
    TTagihanPick pick;
    // The QPointer turns null if the form is destroyed during the pick or the modal loop, so the
    // later checks see that instead of a dangling pointer.
    QPointer<TfrmPilihTagihan> form(new TfrmPilihTagihan(side, idparty, except));
    bool started = false;
    // started only becomes true when StartPick returns normally; if it throws inside RunCommand,
    // the dialog is never shown and the pick stays empty.
    RunCommand([&] {
        form->StartPick(keyword);
        form->pnlButton->hide(); // a list to choose from only
        started = true;
    });
    QVariantMap row;
    if (form && started) {
        CentreOnMainForm(form.data());
        // form is checked again after exec because the dialog can be destroyed while its modal
        // loop runs.
        if (form->exec() == QDialog::Accepted && form)
            row = form->CurrentValues({side.sourceKey, QStringLiteral("total"), QStringLiteral("terbayar"),
                                       QStringLiteral("sisa")});
    }
    // Deleting through a QPointer that has gone null deletes nothing.
    delete form.data();
    // An empty row means Cancel, a failed start or a destroyed form, and returns a pick whose
    // isNull() is true.
    if (row.isEmpty())
        return pick;
    pick.dokumen = row.value(side.sourceKey).toString();
    pick.total = decimalOf(row.value(QStringLiteral("total")));
    pick.terbayar = decimalOf(row.value(QStringLiteral("terbayar")));
    pick.sisa = decimalOf(row.value(QStringLiteral("sisa")));
    return pick;
}
