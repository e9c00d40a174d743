#pragma once

#include "LapForm.h"
#include "StockReportSQL.h"

class QDateEdit;
class QFrame;
class QToolButton;
class TKvRollOut;
class TStockCategoryPanel;

// "Laporan Stok Barang": the stock of every goods per warehouse as at a chosen day with its
// tier-1 selling price ("Laporan Stok Pertanggal"), narrowed by warehouse, brand, type or goods.
class TfrmLaporanStok : public TfrmLap {
    Q_OBJECT
public:
    // Its menu entry; the screen opens without a rights check.
    static constexpr int MenuId = 30;

    explicit TfrmLaporanStok(QWidget* parent = nullptr);
    ~TfrmLaporanStok() override;

    QAction* _LapStokPertanggal = nullptr; // the one report of pmLaporan
    QFrame* pnlTanggal = nullptr;          // the day, shown once the report is chosen
    QDateEdit* dtpTanggal = nullptr;       // "Tanggal"
    QToolButton* btnHariIni = nullptr;     // "Hari Ini"
    QToolButton* btnPrevDay = nullptr;
    QToolButton* btnNextDay = nullptr;
    TKvRollOut* pnlSortir = nullptr; // "Sortir >>"
    TStockCategoryPanel* pnlKategori = nullptr;

    // Chooses the report: caption, template, dataset name; shows the day and the filters.
    void PilihLapStokPertanggal();
    bool reportChosen() const { return m_chosen; }

protected:
    void BuildReportQuery() override;
    void PreviewReport() override;
    void showEvent(QShowEvent* event) override;

private:
    bool m_chosen = false;
    bool m_shownOnce = false;
};

// The main menu's show routine (no rights check): one screen, a child window.
void ShowLaporanStok();
