#pragma once

#include "RegisterForm.h"
#include "StockReportSQL.h"

class QPushButton;
class TStockCategoryPanel;

// "Kartu Stok": the stock card's rows of a period, narrowed by warehouse, brand, type, movement
// kind or goods, with the quantities in and out summed in the footer; read-only. Its print is
// the card per goods and warehouse with the balance before the period, in, out and after it.
class TfrmKartuStok : public TfrmDataDtlOpt {
    Q_OBJECT
public:
    static constexpr int MenuId = 19;

    explicit TfrmKartuStok(QWidget* parent = nullptr);
    ~TfrmKartuStok() override;

    TKvRollOut* pnlSortir = nullptr;
    TStockCategoryPanel* pnlKategori = nullptr;
    QPushButton* btnFilterKategori = nullptr; // "Filter Berdasarkan Kategori"

    // The filter as the boxes stand; it stays in force on every re-read while ticked.
    TStockFilter categoryFilter() const;

    // Read-only: the document commands do nothing here.
    void InsertExecute() override {}
    void EditExecute() override {}
    void DeleteExecute() override {}
    void PostingExecute() override {}
    void ReprintExecute() override {}
    void CetakExecute() override;
    void LayoutExecute() override;
    void GetTotal() override;

protected:
    QString ListSQL(const TKvPeriod& period) const override;
    void AfterOpen() override;
    void UpdateActions() override;

private:
    void runReport(bool design);
    TKvDataset* qryCetak = nullptr;
};

// The menu's show routine: the view right of menu 19, one screen, maximised, on the current
// month with the category panel folded.
void ShowKartuStok();
