#pragma once

#include "RegisterForm.h"

// "Data Mutasi Barang": the transfers of a period with the lines of the selected one, posting,
// un-posting and deleting them, the note and the period's list report.
class TfrmDataMutasiBarang : public TfrmDataDtlOpt {
    Q_OBJECT
public:
    static constexpr int MenuId = 17;

    explicit TfrmDataMutasiBarang(QWidget* parent = nullptr);
    ~TfrmDataMutasiBarang() override;

    QAction* _Mutasi = nullptr; // "&MUTASI", Ctrl+F1: _Insert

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
    void runReport(bool design);
    void printNote(int mode);

    TKvDataset* qryCetak = nullptr;
};

void ShowDataMutasiBarang();
