#pragma once

#include "KvLineGrid.h"
#include "TransaksiForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class TGoodsDocument;
class TKvFieldLinks;

// "Data Barang": one goods added or changed, with its price tiers, further units and
// warehouses. The goods list opens it modally (ShowEntry with the goods key, or none for a new
// goods); it closes after a save.
class TfrmTambahBarang : public TfrmTransaksi {
    Q_OBJECT
public:
    explicit TfrmTambahBarang(QWidget* parent = nullptr);
    ~TfrmTambahBarang() override;

    TGoodsDocument* document() const { return m_doc; }

    QTabWidget* pgcBarang = nullptr;
    QWidget* tsUmum = nullptr;
    QWidget* tsHarga = nullptr;
    QWidget* tsSatuan = nullptr;
    QWidget* tsPenyimpanan = nullptr;

    // "Umum"
    QLineEdit* edtKode = nullptr;
    QLineEdit* edtBarcode = nullptr;
    QComboBox* cbbGrup = nullptr; // "Barang" / "Jasa"
    QLineEdit* edtKategori = nullptr;
    QToolButton* btnKategori = nullptr;
    QLineEdit* edtNama = nullptr;
    QPlainTextEdit* mmoMemo = nullptr;
    QLineEdit* edtSatuan = nullptr;
    QToolButton* btnSatuan = nullptr;
    QLineEdit* edtMerk = nullptr;
    QToolButton* btnMerk = nullptr;
    QLineEdit* edtTipe = nullptr;
    QToolButton* btnTipe = nullptr;
    QCheckBox* chkBerpajak = nullptr;
    QCheckBox* chkMultiSatuan = nullptr;
    QCheckBox* chkKonsinyasi = nullptr;
    QCheckBox* chkTutup = nullptr;
    QLineEdit* edtTotalStok = nullptr;

    // "Harga"
    QLineEdit* edtHargaPokok = nullptr;
    QLabel* lblSatuanPokok = nullptr;
    TKvLineGrid* dbgHarga = nullptr;
    // "Satuan"
    TKvLineGrid* dbgSatuan = nullptr;
    // "Penyimpanan"
    TKvLineGrid* dbgPenyimpanan = nullptr;

    // The searches and the grids' pick buttons (what a click on them runs).
    void CariKategori();
    void CariSatuan();
    void CariMerk();
    void CariTipe();
    void PickSatuanHarga(int row);
    void PickSatuanKonv(int row);
    void PickGudang(int row);

    // "Simpan": required fields, then the save in one transaction.
    void Simpan();

protected:
    // What the user typed, ticked or picked since the goods was loaded (the tiers, units and
    // warehouses through their grids).
    bool HasUnsavedInput() const override;
    void OnClearForm() override;
    void OnLoad(const QString& kodebarang) override;
    void OnValidasiInput() override;
    // A goods is entered once: after the save the editor closes and the list reloads.
    bool ClosesAfterSave() const override { return true; }
    void OnAfterSaved() override;

private:
    void markUnchanged();
    void showNames();
    void tabChanged(int index);
    void commitCost();
    void checkRequired();
    QWidget* requiredEdit(const QString& label) const;

    TGoodsDocument* m_doc = nullptr;
    TKvFieldLinks* m_links = nullptr;
    bool m_checkingTab = false;
    bool m_picked = false; // a category, unit, brand or type chosen
};
