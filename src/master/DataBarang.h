#pragma once

#include "DataForm.h"
#include "GoodsListSQL.h"

class QComboBox;
class QLabel;
class QTableView;
class TKvDatasetModel;

// "Daftar Barang": the goods and services with their tier-1 price and stock, the warehouses of
// the current goods under the list, and the goods editor for adding and changing them.
class TfrmDataBarang : public TfrmData {
    Q_OBJECT
public:
    static constexpr int MenuId = 15;

    explicit TfrmDataBarang(QWidget* parent = nullptr);
    ~TfrmDataBarang() override;

    QComboBox* cmbStok = nullptr; // "Semua barang", "... stok 0", "... stok > 0"

    // The warehouses of the current goods and their stock, summed in the footer.
    TKvDataset* qryGudang = nullptr;
    TKvDatasetModel* dsGudang = nullptr;
    QTableView* dbgGudang = nullptr;
    QLabel* ftrGudang = nullptr;

    // The printed list (template DataBarang.fr3, dataset "Barang").
    TKvDataset* qryCetak = nullptr;

    TGoodsStockFilter stockFilter() const;

    void RefreshExecute() override;
    void InsertExecute() override;
    void EditExecute() override;
    void DeleteExecute() override;
    void CetakExecute() override;

protected:
    void AfterOpen() override;

private:
    void stockFilterChanged();
    void reloadWarehouses();
    void applyWarehouseColumns();
    // Re-reads list and warehouses after the editor closed or a goods was deleted.
    void reread(int mode);

    QVariant m_warehouseKey;
    bool m_warehousesLoaded = false;
};

// The main menu's "Barang": the list as a child window, one at a time.
void ShowDataBarang();
