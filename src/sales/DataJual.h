#pragma once

#include "Decimal.h"
#include "JualRegisterSQL.h"
#include "RegisterForm.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TKvReport;

// "Data Penjualan": the sales invoices of a period (invoice entry and till alike) with the lines
// of the selected one, its post, un-post and delete, the return, the reprints and the period
// reports; also the invoice picker of other screens (PickJual).
class TfrmDataJual : public TfrmDataDtlOpt {
    Q_OBJECT
public:
    static constexpr int MenuId = 22;
    // The sales return's menu: _Retur needs its change right.
    static constexpr int ReturMenuId = 23;
    // The mode in which the customer receipts pick an invoice: their own list, with what is
    // still owed on each.
    static constexpr const char* ReceivablesMode = "PenerimaanPiutang";

    explicit TfrmDataJual(QWidget* parent = nullptr);
    ~TfrmDataJual() override;

    // --- "Sortir >>": the category filter -----------------------------------------------------
    TKvRollOut* pnlSortir = nullptr;
    QCheckBox* chkGudang = nullptr; // "Per Gudang"
    QCheckBox* chkMerk = nullptr;
    QCheckBox* chkTipe = nullptr;
    QCheckBox* chkPelanggan = nullptr;
    QCheckBox* chkBarang = nullptr;
    QLineEdit* edtGudang = nullptr; // read-only names of the picked ids
    QLineEdit* edtMerk = nullptr;
    QLineEdit* edtTipe = nullptr;
    QLineEdit* edtPelanggan = nullptr;
    QLineEdit* edtBarang = nullptr;
    QToolButton* btnGudang = nullptr; // pick buttons, enabled while their box is ticked
    QToolButton* btnMerk = nullptr;
    QToolButton* btnTipe = nullptr;
    QToolButton* btnPelanggan = nullptr;
    QToolButton* btnBarang = nullptr;
    QPushButton* btnFilterKategori = nullptr; // "Filter Berdasarkan Kategori"

    // --- report options ------------------------------------------------------------------
    QRadioButton* rbASC = nullptr; // "Urutan" of the ranking
    QRadioButton* rbDESC = nullptr;
    QSpinBox* spnJumlah = nullptr; // how many goods the ranking lists; 0: all

    // --- further commands in the roll-out ----------------------------------------------------
    QToolButton* btnOptRetur = nullptr;
    QToolButton* btnOptSuratJalan = nullptr;
    QToolButton* btnOptCetakDetail = nullptr;
    QToolButton* btnMarginKotor = nullptr; // "Cetak Margin Kotor", its three reports in a menu
    QToolButton* btnOptRating = nullptr;
    QMenu* pmMarginKotor = nullptr;

    // --- actions -----------------------------------------------------------------------------
    QAction* _Jual = nullptr;  // "PEN&JUALAN", Ctrl+F1: _Insert
    QAction* _Ubah = nullptr;  // "&Ubah", Ctrl+F2: _Edit
    QAction* _Hapus = nullptr; // "&Hapus", Ctrl+F3: _Delete
    QAction* _Retur = nullptr;
    QAction* _CetakSuratJalan = nullptr;
    QAction* _LayoutSuratJalan = nullptr;
    QAction* _CetakDetail = nullptr;
    QAction* _LayoutCetakDetail = nullptr;
    QAction* _CetakMarginKotor = nullptr;
    QAction* _CetakMarginKotorPerGrup = nullptr;
    QAction* _CetakMKTanpaTT = nullptr;
    QAction* _LayoutMarginKotor = nullptr;
    QAction* _LayoutMarginKotorPerGrup = nullptr;
    QAction* _LayoutMKTanpaTT = nullptr;
    QAction* _CetakRating = nullptr;
    QAction* _LayoutCetakRating = nullptr;

    // The category filter as the boxes stand: a part counts while its box is ticked and a name
    // is picked.
    TJualCategoryFilter categoryFilter() const;
    // Sets a part as its pick button would (id null: cleared) and re-reads the list.
    void SetCategory(QCheckBox* box, const QVariant& id, const QString& name);

    // The pick: replaces the list by sql in mode ReceivablesMode (no period then), shows the
    // keyword and opens the list. See PickJual.
    void StartJualPick(const QString& keyword, const QString& sql = QString(),
                       const QString& mode = QString());
    bool receivablesMode() const { return !m_receivablesSQL.isEmpty(); }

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
    void CetakSuratJalanExecute();
    void LayoutSuratJalanExecute();
    // The detailed report, the margin reports and the ranking, previewed or in the designer.
    void CetakDetailExecute(bool design);
    void CetakMarginExecute(TMarginVariant variant, bool design);
    void CetakRatingExecute(bool design);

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
    // Runs a period report over sql with templateFile under alias: preview or designer.
    void runReport(const QString& templateFile, const QString& alias, const QString& sql, bool design);
    void printNote(NDokumen kind, int mode);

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
    QString m_receivablesSQL;
};

// The sales register as the main menu opens it: the view right of menu 22, one screen at a
// time, a maximised child window on the current month with the option panels shown (the
// category panel folded).
void ShowDataJual();

// A picked invoice; nonota is empty when nothing was picked.
struct TDataJual {
    QDateTime tanggal;
    QVariant idpelanggan;
    QVariant idgudang;
    QString nonota;
    QString namapelanggan;
    QString alamat;
    QString nofaktur;
    QString asalgudang;
    Decimal total;
    // In the receivables mode: what receipts paid on it, and what is still owed.
    Decimal totalygdibayarkan;
    Decimal sisaHutang;
    bool isNull() const { return nonota.isEmpty(); }
};

// The invoice picker: the register as a modal pick on the current month with keyword in its
// search box. In mode TfrmDataJual::ReceivablesMode the list is sql (JualReceivablesSQL), without
// a period, with the "Sisa Piutang" column, and the chosen invoice is read again before it is
// returned.
TDataJual PickJual(const QString& keyword = QString(), const QString& sql = QString(),
                   const QString& mode = QString());
