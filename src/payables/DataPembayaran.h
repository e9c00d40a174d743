#pragma once

#include "PaymentSide.h"
#include "RegisterForm.h"

// The register of supplier payments or customer receipts (one screen for both, told apart by
// its side): the payments of a period with the documents each settled, posting and un-posting,
// delete, the note and the period's list report. Only an un-posted payment is corrected or
// deleted; a saved one is posted.
class TfrmDataPembayaran : public TfrmDataDtlOpt {
    Q_OBJECT
public:
    TfrmDataPembayaran(const TPaymentSide& side, QWidget* parent = nullptr);
    ~TfrmDataPembayaran() override;

    const TPaymentSide& side() const { return m_side; }

    QAction* _Pembayaran = nullptr; // "PEMBAYARAN" / "PENERIMAAN" (_Penerimaan), Ctrl+F1: _Insert
    QAction* _Ubah = nullptr;       // Ctrl+F2: _Edit
    QAction* _Hapus = nullptr;      // Ctrl+F3: _Delete

    void InsertExecute() override;
    void EditExecute() override;
    void DeleteExecute() override;
    void CetakExecute() override;
    void LayoutExecute() override;
    void PostingExecute() override;
    void ReprintExecute() override;
    void LayoutNotaExecute() override;

protected:
    void DeleteStatements() override;
    void ReportDeleteError(const std::exception& e) override;
    void AfterOpen() override;
    void AfterDetailOpen() override;
    void GetTotal() override;
    void GetDetailTotal() override;
    void UpdateActions() override;

private:
    void openEntry(const QString& number);
    void runReport(bool design);
    void printNote(int mode);

    const TPaymentSide& m_side;
    TKvDataset* qryCetak = nullptr;
};

class TfrmDataPembayaranHutang : public TfrmDataPembayaran {
    Q_OBJECT
public:
    static constexpr int MenuId = 27;
    explicit TfrmDataPembayaranHutang(QWidget* parent = nullptr);
};

class TfrmDataPenerimaanPiutang : public TfrmDataPembayaran {
    Q_OBJECT
public:
    static constexpr int MenuId = 28;
    explicit TfrmDataPenerimaanPiutang(QWidget* parent = nullptr);
};

// The registers as the main menu opens them: the view right of their menu id, one screen at a
// time, a maximised child window on the current month.
void ShowDataPembayaranHutang();
void ShowDataPenerimaanPiutang();
