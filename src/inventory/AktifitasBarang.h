#pragma once

#include "RegisterForm.h"
#include "StockReportSQL.h"

class QLabel;
class QLineEdit;

// "Aktifitas Barang": every document line of one goods in a period, of all eleven kinds of line,
// newest first with its posting flag, and the goods' stock over all warehouses ("Stok Total").
class TfrmAktifitasBarang : public TfrmDataDtlOpt {
    Q_OBJECT
public:
    static constexpr int MenuId = 18;

    explicit TfrmAktifitasBarang(QWidget* parent = nullptr);
    ~TfrmAktifitasBarang() override;

    QFrame* pnlBarang = nullptr;
    QLineEdit* edtNamaBarang = nullptr; // "Nama Barang": the typed name pre-fills the search
    QToolButton* btnCariBarang = nullptr;
    QLineEdit* edtStokTotal = nullptr; // "Stok Total", read-only
    QLabel* lblSatuan = nullptr;       // the base unit's name

    const QString& kodebarang() const { return m_kodebarang; }
    // Takes the goods (empty: none): its name, unit and stock, then the list.
    void SetBarang(const QString& kodebarang);
    // Empties the goods fields; the list then shows nothing.
    void ClearBarang();
    void CariBarangExecute();

    void InsertExecute() override {}
    void EditExecute() override {}
    void DeleteExecute() override {}
    void PostingExecute() override {}
    void ReprintExecute() override {}
    void CetakExecute() override;
    void LayoutExecute() override;

protected:
    QString ListSQL(const TKvPeriod& period) const override;
    void AfterOpen() override;
    void UpdateActions() override;

private:
    void runReport(bool design);
    QString m_kodebarang;
};

// The menu's show routine: the view right of menu 18, one screen, maximised, goods emptied.
void ShowAktifitasBarang();
