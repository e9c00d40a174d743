#pragma once

#include "TransaksiForm.h"

#include <QString>
#include <functional>

class QRadioButton;
class QTableWidget;
class TPosSale;

// "Penjualan POS - Hapus Item": voids one line ("Per Item", then Enter on the line) or every
// line ("Semua Item") of the sale on the till, each after a question.
class TfrmPenjualanPOSHapus : public TfrmTransaksi {
    Q_OBJECT
public:
    static constexpr int MenuId = 20;

    explicit TfrmPenjualanPOSHapus(TPosSale* sale, QWidget* parent = nullptr);
    ~TfrmPenjualanPOSHapus() override;

    QRadioButton* rbPerItem = nullptr; // "Per Item"
    QRadioButton* rbSemua = nullptr;   // "Semua Item", chosen on opening
    QTableWidget* dbgTemp = nullptr;   // the sale's lines; usable only after "Per Item"

    void PerItem();   // the grid opens for choosing a line
    void HapusItem(); // the line under the cursor, after "Yakin hapus item?"
    void SemuaItem(); // every line, after "Yakin hapus semua item?"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setGridEnabled(bool on);

    TPosSale* m_sale;
};

// Opens the screen modally over the till when the sale has lines and the user holds the hapus
// right of menu 20 ("Anda tidak diperkenankan mengakses menu ini" otherwise); refresh runs when
// it closes.
void ShowPenjualanPOSHapus(TPosSale& sale, const std::function<void()>& refresh);
