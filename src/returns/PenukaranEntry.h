#pragma once

#include "KvLineGrid.h"
#include "ReturnKinds.h"
#include "TransaksiForm.h"
#include "TukarDocument.h"

class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

// The goods exchange entry of both directions ("Penukaran Barang Pelanggan", "Penukaran Barang
// Supplier"): the goods given back into the BS warehouse, optionally from a source document, and
// the replacement goods of the standard warehouse, entered at once or later in the replacement
// step. A thin view over TTukarDocument.
class TfrmPenukaran : public TfrmTransaksi {
    Q_OBJECT
public:
    TfrmPenukaran(const TTukarKind& kind, QWidget* parent);
    ~TfrmPenukaran() override;

    TTukarDocument* document() const { return m_doc; }
    // How a stored exchange is opened: "Ubah" changes it; any other word is the replacement step.
    void SetMode(const QString& mode) { m_modeWord = mode; }

    QFrame* pnlHeader = nullptr;
    QCheckBox* chkNoFaktur = nullptr;
    QLineEdit* edtNoFaktur = nullptr;
    QToolButton* btnCariSumber = nullptr; // btnCariPenjualan / btnCariPembelian
    QLineEdit* edtPihak = nullptr;        // edtPelanggan / edtSupplier
    QToolButton* btnCariPihak = nullptr;  // btnCariPelanggan / btnCariSupplier
    QDateEdit* dtpTglPengembalian = nullptr;
    QLineEdit* edtKaryawan = nullptr;
    QToolButton* btnCariKaryawan = nullptr;
    QLineEdit* edtGudangBS = nullptr;
    QToolButton* btnCariGudangBS = nullptr;
    QCheckBox* chkTglPenukaran = nullptr;
    QDateEdit* dtpTglPenukaran = nullptr;
    QLabel* lblGudangStandard = nullptr;
    QWidget* rowGudangStandard = nullptr;
    QLineEdit* edtGudangStandard = nullptr;
    QToolButton* btnCariGudangStandard = nullptr;
    QLabel* lblNoPenukaran = nullptr;
    TKvLineGrid* dbgTemp = nullptr; // the goods given back
    QFrame* pnlGudangStandard = nullptr;
    TKvLineGrid* dbgGudangStandard = nullptr; // the replacement goods
    QFrame* pnlSumary = nullptr;
    QLineEdit* Memo = nullptr; // "Catatan"
    QLineEdit* edtTotalBS = nullptr;
    QLineEdit* edtTotalStandard = nullptr;
    QLineEdit* edtSelisih = nullptr;

    void CariSumber();
    void CariPihak();
    void CariKaryawan();
    void CariGudangBS();
    void CariGudangStandard();
    // A side's goods pick; typed: what was typed into the code cell.
    void CariBarang(TTukarSide side, int row, const QString& typed = QString());
    void Simpan();
    // Shows the document's header as it stands (also after a change made through document()).
    void showHeader();

protected:
    void CommitPendingInput() override;
    void OnClearForm() override;
    void OnLoad(const QString& no) override;
    void OnValidasiInput() override;

private:
    void showTotals();
    void applyMode();
    void editLine(TTukarSide side, int row, const QString& field, const QVariant& value);
    TKvLineGrid* grid(TTukarSide side) const;
    QString kodebarangAt(TTukarSide side, int row) const;
    TKvLineGrid* buildGrid(TTukarSide side, const QString& name, const QString& nameCaption);

    const TTukarKind& m_kind;
    TTukarDocument* m_doc = nullptr;
    QString m_modeWord;
    bool m_showing = false;
};

class TfrmPenukaranBarangPembeli : public TfrmPenukaran {
    Q_OBJECT
public:
    explicit TfrmPenukaranBarangPembeli(QWidget* parent = nullptr)
        : TfrmPenukaran(TukarPelangganKind(), parent) {}
};

class TfrmPenukaranBarangSupplier : public TfrmPenukaran {
    Q_OBJECT
public:
    explicit TfrmPenukaranBarangSupplier(QWidget* parent = nullptr)
        : TfrmPenukaran(TukarSupplierKind(), parent) {}
};

// The exchange entry's show routine: no number for a new exchange, otherwise mode "Ubah" or
// "Penukaran"; modal.
template <class T>
int ShowPenukaranEntry(const QString& no, const QString& mode, QObject* owner = nullptr,
                       std::function<void()> onSaved = {}) {
    CloseForms(QString::fromLatin1(T::staticMetaObject.className()), qApp, false);
    std::unique_ptr<T> screen;
    try {
        screen = std::make_unique<T>(MainForm());
        if (onSaved)
            screen->SetOnSaved(owner, std::move(onSaved));
        screen->SetMode(mode);
        screen->PrepareDocument(no);
    } catch (const std::exception& e) {
        ReportException(nullptr, e);
        return QDialog::Rejected;
    }
    CentreOnMainForm(screen.get());
    return screen->exec();
}
