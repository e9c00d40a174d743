#pragma once

#include "BeliRegisterSQL.h"
#include "Decimal.h"
#include "RegisterForm.h"

#include <QDate>
#include <QString>
#include <QVariant>

class QCheckBox;
class QLineEdit;
class QPushButton;

// "Data Pembelian": the purchases of a period with the lines of the selected one, its post,
// un-post and delete, the return, the reprint and the period reports; also the purchase picker
// of other screens (PickPembelian).
class TfrmDataBeli : public TfrmDataDtlOpt {
    Q_OBJECT
public:
    static constexpr int MenuId = 21;
    // The purchase return's menu: _Retur needs its change right.
    static constexpr int ReturMenuId = 24;
    // The mode in which the supplier payments pick a purchase: their own list, with what is
    // still owed on each.
    static constexpr const char* PayablesMode = "PembayaranHutang";

    explicit TfrmDataBeli(QWidget* parent = nullptr);
    ~TfrmDataBeli() override;

    // --- "Sortir >>": the category filter -----------------------------------------------------
    TKvRollOut* pnlSortir = nullptr;
    QCheckBox* chkGudang = nullptr; // "Per Gudang"
    QCheckBox* chkMerk = nullptr;
    QCheckBox* chkTipe = nullptr;
    QCheckBox* chkSupplier = nullptr;
    QCheckBox* chkBarang = nullptr;
    QLineEdit* edtGudang = nullptr; // read-only names of the picked ids
    QLineEdit* edtMerk = nullptr;
    QLineEdit* edtTipe = nullptr;
    QLineEdit* edtSupplier = nullptr;
    QLineEdit* edtBarang = nullptr;
    QToolButton* btnGudang = nullptr; // pick buttons, enabled while their box is ticked
    QToolButton* btnMerk = nullptr;
    QToolButton* btnTipe = nullptr;
    QToolButton* btnSupplier = nullptr;
    QToolButton* btnBarang = nullptr;
    QPushButton* btnFilterKategori = nullptr; // "Filter Berdasarkan Kategori"

    // --- further commands in the roll-out ----------------------------------------------------
    QToolButton* btnOptRetur = nullptr;
    QToolButton* btnOptCetakDetail = nullptr;
    QToolButton* btnPembayaran = nullptr; // "Pemba&yaran": payments are entered on their own screen

    // --- actions -----------------------------------------------------------------------------
    QAction* _Beli = nullptr;  // "PEM&BELIAN", Ctrl+F1: _Insert
    QAction* _Ubah = nullptr;  // "&Ubah", Ctrl+F2: _Edit
    QAction* _Hapus = nullptr; // "&Hapus", Ctrl+F3: _Delete
    QAction* _Retur = nullptr;
    QAction* _CetakDetail = nullptr;
    QAction* _LayoutCetakDetail = nullptr;

    // The category filter as the boxes stand: a part counts while its box is ticked and a name
    // is picked.
    TBeliCategoryFilter categoryFilter() const;
    // Sets a part as its pick button would (id null: cleared) and re-reads the list.
    void SetCategory(QCheckBox* box, const QVariant& id, const QString& name);

    // The pick: replaces the list by sql in mode PayablesMode (no period then), shows the
    // keyword and opens the list. See PickPembelian.
    void StartBeliPick(const QString& keyword, const QString& sql = QString(),
                       const QString& mode = QString());
    bool payablesMode() const { return !m_payablesSQL.isEmpty(); }

    // --- command handlers --------------------------------------------------------------------
    void InsertExecute() override;
    void EditExecute() override;
    void DeleteExecute() override;
    void CetakExecute() override;
    void LayoutExecute() override;
    void FilterExecute() override;
    void PostingExecute() override;
    void ReprintExecute() override;
    void LayoutNotaExecute() override;
    void ReturExecute();
    // The detailed report, previewed or in the designer.
    void CetakDetailExecute(bool design);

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
    void buildActions();
    void buildCommands();
    void buildSortir();
    void categoryToggled(QCheckBox* box);
    void pickCategory(QCheckBox* box);
    // Refuses (EKvError) a purchase that a payment or a return names, as the database has it now.
    void checkNotReferenced(const QString& nofaktur, const QString& refusal) const;
    // Runs a period report over sql with templateFile under alias: preview or designer.
    void runReport(const QString& templateFile, const QString& alias, const QString& sql, bool design);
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

    TKvDataset* qryCetak = nullptr; // the rows of the period reports
    QString m_payablesSQL;
};

// The purchase register as the main menu opens it: the view right of menu 21, one screen at a
// time, a maximised child window on the current month with the option panels shown (the
// category panel folded).
void ShowDataBeli();

// A picked purchase; nofaktur is empty when nothing was picked.
struct TDataBeli {
    QDate tanggal;
    QVariant idsupplier;
    QVariant idgudang;
    QString nofaktur;
    QString nonota;
    QString asalgudang;
    QString namasupplier;
    QString alamat;
    Decimal total;
    // In the payables mode: what payments settled on it, and what is still owed.
    Decimal totalygdibayarkan;
    Decimal sisaHutang;
    bool isNull() const { return nofaktur.isEmpty(); }
};

// The purchase picker: the register as a modal pick on the current month with keyword in its
// search box. In mode TfrmDataBeli::PayablesMode the list is sql (BeliPayablesSQL), without a
// period, with the "Sisa Hutang" column, and the chosen purchase is read again before it is
// returned.
TDataBeli PickPembelian(const QString& keyword = QString(), const QString& sql = QString(),
                        const QString& mode = QString());
