#pragma once

#include "BaseForm.h"
#include "PosSale.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;
class TKvLineGrid;
class TKvNumberEdit;

// "Transaksi POS": the cashier's full-screen till, keyboard only. A bar code adds its line at
// once; a goods key or code fills the entry line, which the cashier adjusts (quantity, unit,
// price, item discount "D", bonus) and adds with Tambah. F11 pays and saves through the sale
// object: the message and the receipt come only after the commit, and a receipt that does not
// print leaves the sale saved (F9 prints it again).
class TfrmPenjualanPOS : public TfrmBase {
    Q_OBJECT
public:
    static constexpr int MenuId = 20;

    explicit TfrmPenjualanPOS(TKvDB* db = nullptr, QWidget* parent = nullptr);
    ~TfrmPenjualanPOS() override;

    TPosSale* sale() const { return m_sale; }

    // --- entry line -----------------------------------------------------------------------
    QLineEdit* edtKode = nullptr;
    QLineEdit* edtNama = nullptr;
    TKvNumberEdit* edtQty = nullptr;
    QComboBox* cbbSatuan = nullptr;
    TKvNumberEdit* edtHarga = nullptr;
    TKvNumberEdit* edtDiskonItem = nullptr;
    TKvNumberEdit* edtTersedia = nullptr;
    TKvNumberEdit* edtBonus = nullptr;
    QPushButton* btnTambah = nullptr;
    QLineEdit* edtPelanggan = nullptr;
    QLineEdit* edtTermin = nullptr;
    QLabel* imgKasir = nullptr;

    // --- sale -----------------------------------------------------------------------------
    TKvLineGrid* dbgTemp = nullptr;
    TKvNumberEdit* edtTotal = nullptr;
    QPushButton* btnBaru = nullptr;
    QPushButton* btnHapus = nullptr;
    QPushButton* btnPending = nullptr;
    QPushButton* btnReprint = nullptr;
    QPushButton* btnLapKasir = nullptr;
    QPushButton* btnBayar = nullptr;
    QPushButton* btnKeluar = nullptr;
    QStatusBar* StatusBar = nullptr;

    // --- commands (the keys run them) -----------------------------------------------------
    void KodeEntered();   // Enter in the code box
    void CariBarang();    // F1
    void CariPelanggan(); // F2
    void CariTermin();    // F3
    void Tambah();
    void DiskonItem();        // "D" in the discount box
    void DiskonLine(int row); // the grid's discount button
    void Baru();              // F6
    void Hapus();             // F7
    void Pending();           // F8
    void Reprint();           // F9
    void LapKasir();          // F10
    void Bayar();             // F11
    void RefreshGrid();       // F5, and after every change of the lines

    void showHeader();
    // The hint of the title bar and the caption with the customer.
    QString caption() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeButtonClicked() override;
    bool enterMovesFocus(QWidget* focused) const override;

private:
    void buildEntry(QWidget* parent);
    void buildGrid(QWidget* parent);
    void buildBottom(QWidget* parent);
    void showGoods(const TPosGoods& goods);
    void clearEntry();
    void updateStatus();
    void unitChosen();
    void editLine(int row, const QString& field, const QVariant& value);
    int nourutAt(int row) const;
    void focusCode();

    TPosSale* m_sale = nullptr;
    TPosGoods m_goods; // the entry line's goods
    QList<TPosUnit> m_units;
    TPosItemDiscount m_pending; // the entry line's item discount
    QTimer* m_clock = nullptr;
    QList<QLabel*> m_status;
};

// The main-menu command: the status right of menu 20 and an employee linked to the user.
void ShowPenjualanPOS();
