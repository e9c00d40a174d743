#pragma once

#include "Decimal.h"
#include "PosSale.h"
#include "TransaksiForm.h"

#include <optional>

class QAction;
class QLabel;
class TKvNumberEdit;

// "Pembayaran Kasir": the cashier closes a till sale. Document discounts (percent, amount,
// cascade a+b+c) and tax are taken from the sale total S, the tax always on S less every
// discount whatever was typed first; the amount due is rounded to the hundred; the amount paid
// follows the amount due whenever that changes (an exact payment is the default), and the change
// turns red while the payment is short. Simpan (F11) refuses a short payment.
class TfrmPembayaranKasir : public TfrmTransaksi {
    Q_OBJECT
public:
    explicit TfrmPembayaranKasir(QWidget* parent = nullptr);

    // The payment, or nothing when the cashier cancelled.
    static std::optional<TPosPayment> Execute(const Decimal& subtotal);

    void Prepare(const Decimal& subtotal);
    // What the dialog shows now.
    TPosPayment Payment() const;
    TPosPaymentTotals Totals() const { return TPosSale::PaymentFigures(m_subtotal, Payment()); }
    bool isAccepted() const { return m_accepted; }

    TKvNumberEdit* edtSubTotal = nullptr;
    TKvNumberEdit* edtDiskonPersen = nullptr;
    TKvNumberEdit* edtPersenNominal = nullptr;
    TKvNumberEdit* edtDiskonNilai = nullptr;
    TKvNumberEdit* edta = nullptr;
    TKvNumberEdit* edtb = nullptr;
    TKvNumberEdit* edtC = nullptr;
    TKvNumberEdit* edtJumlah = nullptr;
    TKvNumberEdit* edtTotalDiskon = nullptr;
    TKvNumberEdit* edtPajakPersen = nullptr;
    TKvNumberEdit* edtPajakNominal = nullptr;
    TKvNumberEdit* edtHargaHasil = nullptr;
    TKvNumberEdit* edtPembulatan = nullptr;
    TKvNumberEdit* edtTotalTransaksi = nullptr;
    TKvNumberEdit* edtBayar = nullptr;
    TKvNumberEdit* edtKembali = nullptr;
    QLabel* lblHint = nullptr;
    QAction* _Simpan = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void BatalClicked() override;

private:
    void Recalculate();
    void Simpan();

    Decimal m_subtotal;
    Decimal m_due;
    bool m_accepted = false;
};
