#pragma once

#include "KvLineGrid.h"
#include "TransaksiForm.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
class TMutasiDocument;

// "Mutasi Barang": goods moved from a source warehouse to a destination, entered or changed (while
// unposted) over its document object. The register opens it with ShowEntry.
class TfrmMutasiBarang : public TfrmTransaksi {
    Q_OBJECT
public:
    static constexpr int MenuId = 17;

    explicit TfrmMutasiBarang(QWidget* parent = nullptr);
    ~TfrmMutasiBarang() override;

    TMutasiDocument* document() const { return m_doc; }

    QDateEdit* dtpTanggal = nullptr; // "Tanggal Mutasi"
    QLineEdit* edtKaryawan = nullptr;
    QToolButton* btnCariKaryawan = nullptr;
    QLineEdit* edtAsal = nullptr; // "Asal Gudang"
    QToolButton* btnCariAsal = nullptr;
    QLineEdit* edtTujuan = nullptr; // "Tujuan Gudang"
    QToolButton* btnCariTujuan = nullptr;
    QLineEdit* edtMemo = nullptr;
    TKvLineGrid* dbgTemp = nullptr;
    QCheckBox* chkCetakNota = nullptr;

    void CariKaryawan();
    void CariAsal();
    void CariTujuan();
    void CariBarang(int row);
    void Simpan();

protected:
    void CommitPendingInput() override;
    void OnClearForm() override;
    void OnLoad(const QString& no) override;
    void OnValidasiInput() override;

private:
    void showHeader();
    void editLine(int row, const QString& field, const QVariant& value);
    QString kodebarangAt(int row) const;
    void focusCell(const QString& kodebarang, const QString& field);

    TMutasiDocument* m_doc = nullptr;
    bool m_showing = false;
};
