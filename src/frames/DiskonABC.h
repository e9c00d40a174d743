#pragma once

#include "Decimal.h"
#include "DocumentCalc.h"
#include "TransaksiForm.h"

#include <QString>

class QLabel;
class TKvNumberEdit;

// What the cascaded discount dialog gives back; the caller stores both as they are.
struct THasilDiskonABC {
    Decimal jumlah;  // the discount amount (per unit of the line in the line form)
    QString diskabc; // the notation "a+b+c"
};

// "Diskon A+B+C": three percentages a, b and c applied one after the other to a base, in two
// forms: a line's (base = its unit price) and a document's (base = its subtotal). Simpan gives the
// entered notation and its amount; Batal, Esc and the close button give back exactly what the
// dialog was opened with, so a caller that applies the result unconditionally changes nothing.
class TfrmDiskonABC : public TfrmTransaksi {
    Q_OBJECT
public:
    explicit TfrmDiskonABC(QWidget* parent = nullptr);

    // Line form. kind "beli" labels the base "Harga Beli", any other (sales: "jual") "Harga Jual
    // Pokok". The line's notation is shown only when its amount is above 0.
    static THasilDiskonABC ShowForLine(const Decimal& base, const QString& diskabc, const QString& kind,
                                       const Decimal& jumlah);
    // Document form, base labelled "Sub Total". The notation is shown unless it is empty or "0";
    // its amount is the cascade on the base.
    static THasilDiskonABC ShowForDocument(const Decimal& base, const QString& diskabc);

    // The opening the two functions do, before the dialog is shown: base, its label, the
    // notation to show (none: empty), and what Batal returns.
    void Prepare(const Decimal& base, const QString& baseLabel, const QString& shownNotation,
                 const THasilDiskonABC& opening);
    // After Simpan the entered discount, otherwise the opening.
    THasilDiskonABC Result() const;

    QLabel* lbl8 = nullptr;              // the base's label
    QLabel* lblHargaJualPokok = nullptr; // the base
    TKvNumberEdit* edta = nullptr;
    TKvNumberEdit* edtb = nullptr;
    TKvNumberEdit* edtC = nullptr;
    TKvNumberEdit* edtNominalA = nullptr; // the price after each step
    TKvNumberEdit* edtNominalB = nullptr;
    TKvNumberEdit* edtNominalC = nullptr;
    TKvNumberEdit* edtJumlah = nullptr; // the discount: base - C

protected:
    void BatalClicked() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDiskonABC entered() const;
    void Recalculate();
    void Simpan();

    Decimal m_base;
    THasilDiskonABC m_opening;
    THasilDiskonABC m_result;
};
