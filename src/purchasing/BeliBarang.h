#pragma once

#include "KvLineGrid.h"
#include "TransaksiForm.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TBeliDocument;
class TKvNumberEdit;

// "Pembelian": a purchase of goods from a supplier, entered or changed (while unposted) over its
// document object. The purchase register opens it with ShowEntry (no number: a new purchase);
// after a save it empties itself for the next purchase.
class TfrmBeliBarang : public TfrmTransaksi {
    Q_OBJECT
public:
    explicit TfrmBeliBarang(QWidget* parent = nullptr);
    ~TfrmBeliBarang() override;

    TBeliDocument* document() const { return m_doc; }

    // --- header -------------------------------------------------------------------------
    QCheckBox* chkKosong = nullptr;
    QLineEdit* edtNoNota = nullptr;
    QDateEdit* dtpTglBeli = nullptr;
    QLineEdit* edtKaryawan = nullptr;
    QToolButton* btnCariKaryawan = nullptr;
    QLineEdit* edtPenyimpanan = nullptr;
    QToolButton* btnCariPenyimpanan = nullptr;
    QLineEdit* edtSupplier = nullptr;
    QToolButton* btnCariSupplier = nullptr;
    QLineEdit* edtAlamat = nullptr;
    QLineEdit* edtTelp = nullptr;
    QLineEdit* edtTermin = nullptr;
    QToolButton* btnCariTermin = nullptr;
    QDateEdit* dtpTglJatuhTempo = nullptr;
    TKvNumberEdit* edtTotal = nullptr;

    // --- lines --------------------------------------------------------------------------
    TKvLineGrid* dbgTemp = nullptr;

    // --- summary ------------------------------------------------------------------------
    QPlainTextEdit* Memo = nullptr;
    QLabel* lblHint = nullptr;
    QCheckBox* chkCetakNota = nullptr;
    TKvNumberEdit* edtSubTotal = nullptr;
    TKvNumberEdit* edtDiskPersen = nullptr;
    TKvNumberEdit* edtDiskNominal = nullptr;
    TKvNumberEdit* edtDiskNilai = nullptr;
    QLineEdit* edtDiskonABC = nullptr;
    QToolButton* btnDiskonABC = nullptr;
    TKvNumberEdit* edtDiskonABCNominal = nullptr;
    TKvNumberEdit* edtPersenPajak = nullptr;
    TKvNumberEdit* edtPajakNominal = nullptr;

    // The pickers (what their buttons, Enter on a changed name and F4 run).
    void CariSupplier();
    void CariKaryawan();
    void CariPenyimpanan();
    void CariTermin();
    // The goods search for the grid's row (a line, or the blank row for a new line). From the
    // cell's button a supplier is required first; Enter in an empty code searches at once.
    void CariBarang(int row, bool requireSupplier = false);
    void DiskonABCLine(int row);
    void DiskonABCDocument();
    // "Simpan": the save, then the purchase note when ticked.
    void Simpan();

protected:
    void CommitPendingInput() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void OnClearForm() override;
    void OnLoad(const QString& nofaktur) override;
    void OnValidasiInput() override;

private:
    void buildHeader(QWidget* parent);
    void buildGrid(QWidget* parent);
    void buildSummary(QWidget* parent);
    void showHeader();
    void showTotals();
    // Takes the document's discount and tax figures from their edits (only that one's when
    // given: an edit that finished leaves the others, which say their own refusals); aborts on
    // a refused one.
    void applyDocumentDiscounts(const TKvNumberEdit* only = nullptr);
    void typedCode(int row, const QString& kode);
    void editLine(int row, const QString& field, const QVariant& value);
    int nourutAt(int row) const;
    void focusCell(int nourut, const QString& field);
    void print(const QString& nofaktur);

    TBeliDocument* m_doc = nullptr;
    bool m_showing = false; // the controls are being filled from the document
    QString m_refusedCode;  // "line|code" of the typed code last refused
};
