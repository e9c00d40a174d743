#pragma once

#include "InventoryRegisterSQL.h"
#include "RegisterForm.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class TKvRollOut;
class TStockCategoryPanel;

// "Data Penyesuaian Stok": the stock adjustments of a period with the lines of the selected one,
// posting, un-posting and deleting them, the note and the period's list report, filtered by the
// category panel ("Sortir >>").
class TfrmDataPenyesuaianStok : public TfrmDataDtlOpt {
    Q_OBJECT
public:
    static constexpr int MenuId = 16;

    explicit TfrmDataPenyesuaianStok(QWidget* parent = nullptr);
    ~TfrmDataPenyesuaianStok() override;

    TKvRollOut* pnlSortir = nullptr;
    TStockCategoryPanel* pnlKategori = nullptr;
    QCheckBox* chkTipePenyesuaian = nullptr; // "Per Tipe Penyesuaian"
    QComboBox* cbTipePenyesuaian = nullptr;
    QPushButton* btnFilterKategori = nullptr;

    QAction* _Penyesuaian = nullptr; // "PEN&YESUAIAN", Ctrl+F1: _Insert

    TPenyesuaianFilter categoryFilter() const;

    void InsertExecute() override;
    void EditExecute() override;
    void DeleteExecute() override;
    void CetakExecute() override;
    void LayoutExecute() override;
    void PostingExecute() override;
    void ReprintExecute() override;
    void LayoutNotaExecute() override;

protected:
    QString ListSQL(const TKvPeriod& period) const override;
    void DeleteStatements() override;
    void ReportDeleteError(const std::exception& e) override;
    void AfterOpen() override;
    void AfterDetailOpen() override;
    void GetTotal() override;
    void GetDetailTotal() override;
    void UpdateActions() override;

private:
    void buildSortir();
    void runReport(bool design);
    void printNote(int mode);

    TKvDataset* qryCetak = nullptr;
};

void ShowDataPenyesuaianStok();
