#pragma once

#include "DataForm.h"
#include "Decimal.h"
#include "PaymentSide.h"

#include <QVariant>

// The open documents a payment or receipt picks from: the party's purchases or sales on credit
// with something still owed, each with its total, what was paid so far and what is left, earliest
// due first. Only a modal picker (PickTagihan).
class TfrmPilihTagihan : public TfrmData {
    Q_OBJECT
public:
    // except: the stored payment being corrected, whose own amounts count as still owed.
    TfrmPilihTagihan(const TPaymentSide& side, const QVariant& idparty, const QString& except,
                     QWidget* parent = nullptr);

    // A list to choose from: nothing is added, changed or deleted here.
    void InsertExecute() override;
    void EditExecute() override;
    void DeleteExecute() override;

protected:
    void AfterOpen() override;
    void GetTotal() override;
};

// A picked document; dokumen is empty when nothing was picked.
struct TTagihanPick {
    QString dokumen;
    Decimal total;
    Decimal terbayar;
    Decimal sisa;
    bool isNull() const { return dokumen.isEmpty(); }
};

TTagihanPick PickTagihan(const TPaymentSide& side, const QVariant& idparty, const QString& except,
                         const QString& keyword = QString());
