#pragma once

#include "RegisterForm.h"
#include "ReturnKinds.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class TKvDatasetModel;
class TKvRollOut;

// The exchange register of both directions ("Data Penukaran Barang Pelanggan", "... Supplier"):
// the exchanges of a period by give-back date with their give-back lines at the left and their
// replacement lines at the right, the category filter, new and changed exchanges and the
// replacement step in the entry screen, the guarded posting, un-posting and delete acting on
// both parts, the note and the list report.
class TfrmDataPenukaran : public TfrmDataDtlOpt {
    Q_OBJECT
public:
    TfrmDataPenukaran(const TTukarKind& kind, QWidget* parent);
    ~TfrmDataPenukaran() override;

    const TTukarKind& kind() const { return m_kind; }

    TKvDataset* qryDtlPenukaran = nullptr; // the replacement lines
    TKvDatasetModel* dsDtlPenukaran = nullptr;
    QTableView* dbgDtlPenukaran = nullptr;

    // --- "Sortir >>": the category filter -----------------------------------------------------
    TKvRollOut* pnlSortir = nullptr;
    QCheckBox* chkGudang = nullptr; // "Per Gudang Standard"
    QCheckBox* chkMerk = nullptr;
    QCheckBox* chkTipe = nullptr;
    QCheckBox* chkPihak = nullptr; // "Per Pelanggan" / "Per Supplier"
    QCheckBox* chkBarang = nullptr;
    QPushButton* btnFilterKategori = nullptr;

    QAction* _Pengembalian = nullptr; // "&PENGEMBALIAN": _Insert
    QAction* _Tukar = nullptr;        // "P&ENUKARAN", Ctrl+F1
    QAction* _Ubah = nullptr;         // Ctrl+F2: _Edit
    QAction* _Hapus = nullptr;        // Ctrl+F3: _Delete

    // Sets a category as its pick button would (id null: cleared) and reads the list again.
    void SetCategory(QCheckBox* box, const QVariant& id, const QString& name);
    // The category conditions in force, in the order of the boxes; goodsColumn is the column
    // the goods condition applies to.
    QString CategoryConditions(const QString& goodsColumn) const;
    QString ReportSQL(const TKvPeriod& period) const;

    void InsertExecute() override;
    void EditExecute() override;
    void DeleteExecute() override;
    void CetakExecute() override;
    void LayoutExecute() override;
    void PostingExecute() override;
    void ReprintExecute() override;
    void LayoutNotaExecute() override;
    void TukarExecute();

protected:
    QString ListSQL(const TKvPeriod& period) const override;
    void DeleteStatements() override;
    void ReportDeleteError(const std::exception& e) override;
    void PostExtra(const QString& key) override;
    void AfterOpen() override;
    void AfterDetailOpen() override;
    void GetTotal() override;
    void GetDetailTotal() override;
    void UpdateActions() override;

    virtual void openEntry(const QString& no, const QString& mode) = 0;

private:
    void buildSortir();
    void pickCategory(QCheckBox* box);
    void runReport(bool design);
    void printNote(int mode);

    struct TCategory {
        QCheckBox* box;
        QLineEdit* name;
        QToolButton* pick;
        QVariant id;
    };
    TCategory* category(QCheckBox* box);
    const TCategory* category(QCheckBox* box) const;
    QList<TCategory> m_categories;

    const TTukarKind& m_kind;
    TKvDataset* qryCetak = nullptr;
};

class TfrmDataPenukaranBarangPembeli : public TfrmDataPenukaran {
    Q_OBJECT
public:
    static constexpr int MenuId = 25;
    explicit TfrmDataPenukaranBarangPembeli(QWidget* parent = nullptr);

protected:
    void openEntry(const QString& no, const QString& mode) override;
};

class TfrmDataPenukaranBarangSupplier : public TfrmDataPenukaran {
    Q_OBJECT
public:
    static constexpr int MenuId = 26;
    explicit TfrmDataPenukaranBarangSupplier(QWidget* parent = nullptr);

protected:
    void openEntry(const QString& no, const QString& mode) override;
};

void ShowDataPenukaranBarangPembeli();
void ShowDataPenukaranBarangSupplier();
