#pragma once

#include "LapKasirDocument.h"
#include "TransaksiForm.h"

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
class QToolButton;
class TKvNumberEdit;

// "Laporan Kasir": the cashier's hand-over at the end of a shift. Shows what the shift took in
// and what was handed over to it; the cashier types the counted cash and picks whom the drawer
// goes to. Each save adds a new report and closes the screen; "Cetak" prints it (kind 14).
class TfrmLapKasir : public TfrmTransaksi {
    Q_OBJECT
public:
    static constexpr int MenuId = 20;

    explicit TfrmLapKasir(QWidget* parent = nullptr);
    ~TfrmLapKasir() override;

    QDateTimeEdit* dtpTanggal = nullptr;         // "Tanggal": the moment of the hand-over
    TKvNumberEdit* edtSaldoSebelum = nullptr;    // "Saldo Sebelum"
    TKvNumberEdit* edtSaldoPenjualan = nullptr;  // "Saldo Transaksi", worked out
    TKvNumberEdit* edtSaldoSebenarnya = nullptr; // "Saldo Sebenarnya"
    QLineEdit* edtUser = nullptr;                // "Diserahkan kepada"
    QToolButton* btnCariUser = nullptr;
    QCheckBox* chkNota = nullptr; // "Cetak"

    // A new report of cashier iduser at the server's time now.
    void NewReport(int iduser);
    const TLapKasir& report() const { return m_report; }

protected:
    void OnValidasiInput() override;
    // Saved: the hand-over is done and the screen closes.
    bool ClosesAfterSave() const override { return true; }

private:
    void showReport();
    void pickUser();
    void save();

    TLapKasir m_report;
};

// The till's F10: a new report for cashier iduser (the logged-in user when 0), with the ubah
// right of menu 20 for a given cashier and the tambah right otherwise ("Anda tidak diperkenankan
// mengakses menu ini"). onSaved runs after a save.
void ShowLapKasir(int iduser = 0, const std::function<void()>& onSaved = {});
