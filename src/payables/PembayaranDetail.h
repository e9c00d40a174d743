#pragma once

#include "KvLineGrid.h"
#include "PaymentSide.h"
#include "TransaksiForm.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TKvNumberEdit;
class TPaymentDocument;

// The entry of a supplier payment or a customer receipt (one screen for both, told apart by its
// side): the header, the settlement grid of the party's documents on credit and the means
// grid, over the document object. Saves only when both totals are equal. Opened modally by its
// register (OpenPembayaranHutang, OpenPenerimaanPiutang).
class TfrmPembayaranDetail : public TfrmTransaksi {
    Q_OBJECT
public:
    TfrmPembayaranDetail(const TPaymentSide& side, QWidget* parent = nullptr);
    ~TfrmPembayaranDetail() override;

    const TPaymentSide& side() const { return m_side; }
    TPaymentDocument* document() const { return m_doc; }

    QDateEdit* dtpTglPembayaran = nullptr;
    QLineEdit* edtNama = nullptr;       // edtNamaSupplier / edtNamaPelanggan
    QToolButton* btnCariNama = nullptr; // btnCariNamaSupplier / btnCariNamaPelanggan
    QLineEdit* edtNoReferensi = nullptr;
    QPlainTextEdit* mmoMemo = nullptr;
    TKvLineGrid* dbgPenyelesaian = nullptr; // dbgPembayaranPenyelesaian / dbgPenerimaanPenyelesaian
    TKvLineGrid* dbgTerbayar = nullptr;     // dbgPembayaranTerbayar / dbgPenerimaanTerbayar
    QCheckBox* chkCetakNota = nullptr;
    TKvNumberEdit* edtTotalHutang = nullptr;   // what the settlement rows pay
    TKvNumberEdit* edtTotalTransfer = nullptr; // what the means rows bring

    void CariNama();
    void CariDokumen(int row);
    void CariBank(int row);
    void Simpan();

protected:
    void CommitPendingInput() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void OnClearForm() override;
    void OnLoad(const QString& number) override;
    void OnValidasiInput() override;

private:
    void showHeader();
    void showTotals();
    int settlementAt(int row) const;
    int meansAt(int row) const;
    void editSettlement(int row, const QString& field, const QVariant& value);
    void editMeans(int row, const QString& field, const QVariant& value);
    void requireParty();

    const TPaymentSide& m_side;
    TPaymentDocument* m_doc = nullptr;
    bool m_showing = false;
};

class TfrmPembayaranHutangDetail : public TfrmPembayaranDetail {
    Q_OBJECT
public:
    explicit TfrmPembayaranHutangDetail(QWidget* parent = nullptr);
};

class TfrmPenerimaanPiutangDetail : public TfrmPembayaranDetail {
    Q_OBJECT
public:
    explicit TfrmPenerimaanPiutangDetail(QWidget* parent = nullptr);
};

// The entry of a stored payment (number) or a new one (empty), modally over the main window;
// onSaved runs after each save while owner lives. A payment that is gone says "Data tidak
// ditemukan" and nothing opens.
int OpenPembayaranHutang(const QString& number, QObject* owner = nullptr, std::function<void()> onSaved = {});
int OpenPenerimaanPiutang(const QString& number, QObject* owner = nullptr,
                          std::function<void()> onSaved = {});
