#pragma once

#include "Decimal.h"
#include "PosSale.h"
#include "TransaksiForm.h"

class QLabel;
class TKvNumberEdit;

// "Diskon Item": the discount of one till item per unit of its price, as a percent, an amount and
// a cascade a+b+c, all taken from the price and added. The new form serves the item being entered
// (opening with no discount), the edit form a line already in the sale (opening with its
// discount). Simpan gives the entered discount; Batal, Esc and the close button give back exactly
// what the dialog opened with, so the caller applies the result whatever closed it.
class TfrmDiskonPOS : public TfrmTransaksi {
    Q_OBJECT
public:
    explicit TfrmDiskonPOS(QWidget* parent = nullptr);

    static TPosItemDiscount ShowNew(const Decimal& price);
    static TPosItemDiscount ShowEdit(const Decimal& price, const Decimal& diskpersen,
                                     const Decimal& disknilai, const QString& diskabc);

    // The opening both forms do before the dialog is shown.
    void Prepare(const Decimal& price, const TPosItemDiscount& opening);
    TPosItemDiscount Result() const { return m_result; }

    QLabel* lbl8 = nullptr;
    TKvNumberEdit* edtHargaJual = nullptr;
    TKvNumberEdit* edtDiskonPersen = nullptr;
    TKvNumberEdit* edtPersenNominal = nullptr;
    TKvNumberEdit* edtDiskonNilai = nullptr;
    TKvNumberEdit* edta = nullptr;
    TKvNumberEdit* edtb = nullptr;
    TKvNumberEdit* edtC = nullptr;
    TKvNumberEdit* edtJumlah = nullptr;
    TKvNumberEdit* edtDiskonKeseluruhan = nullptr;

protected:
    void BatalClicked() override;

private:
    TPosItemDiscount entered() const;
    void Recalculate();
    void Simpan();

    Decimal m_price;
    TPosItemDiscount m_opening;
    TPosItemDiscount m_result;
};
