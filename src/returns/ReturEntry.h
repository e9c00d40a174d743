#pragma once

#include "KvLineGrid.h"
#include "ReturnKinds.h"
#include "TransaksiForm.h"

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QToolButton;
class TReturDocument;

// The return entry of both directions ("Retur Jual", "Retur Beli"): the source document, the
// goods taken back with what is left of each, the unit (the source line's or the base unit).
// A thin view over TReturDocument; the kind names its controls and captions.
class TfrmRetur : public TfrmTransaksi {
    Q_OBJECT
public:
    TfrmRetur(const TReturKind& kind, QWidget* parent);
    ~TfrmRetur() override;

    TReturDocument* document() const { return m_doc; }

    QGroupBox* grpHeader = nullptr;
    QLineEdit* edtSumber = nullptr;       // edtNoNota / edtNoFaktur
    QToolButton* btnCariSumber = nullptr; // btnCariNoNota / btnCariNoFaktur
    QDateEdit* dtpTglSumber = nullptr;    // dtpTglJual / dtpTglBeli
    QDateEdit* dtpTglRetur = nullptr;
    QLineEdit* edtPihak = nullptr; // edtPelanggan / edtSupplier
    QLineEdit* edtAlamat = nullptr;
    QLineEdit* edtKaryawan = nullptr;
    QToolButton* btnCariKaryawan = nullptr;
    QLineEdit* edtGudangRetur = nullptr;
    QToolButton* btnCariGudang = nullptr;
    TKvLineGrid* dbgTemp = nullptr;
    QLineEdit* edtMemo = nullptr;
    QCheckBox* chkCetakNota = nullptr;

    // A new return on source (the registers' "&Retur" on their selected document).
    void TakeSource(const QString& key);
    void CariSumber();
    void CariKaryawan();
    void CariGudang();
    // The source's goods pick; keyword: what was typed into the code cell, else the line's code.
    void CariBarang(int row, const QString& keyword = QString());
    void Simpan();
    // Shows the document's header as it stands (also after a change made through document()).
    void showHeader();

protected:
    void CommitPendingInput() override;
    void OnClearForm() override;
    void OnLoad(const QString& no) override;
    void OnValidasiInput() override;

private:
    void editLine(int row, const QString& field, const QVariant& value);
    QString kodebarangAt(int row) const;
    void focusCell(const QString& kodebarang, const QString& field);

    const TReturKind& m_kind;
    TReturDocument* m_doc = nullptr;
    bool m_showing = false;
};

class TfrmReturJual : public TfrmRetur {
    Q_OBJECT
public:
    explicit TfrmReturJual(QWidget* parent = nullptr) : TfrmRetur(ReturJualKind(), parent) {}
};

class TfrmReturBeli : public TfrmRetur {
    Q_OBJECT
public:
    explicit TfrmReturBeli(QWidget* parent = nullptr) : TfrmRetur(ReturBeliKind(), parent) {}
};

// The return entry's show routine: no, or a new return, on source when given; modal.
template <class T>
int ShowReturEntry(const QString& no, const QString& source, QObject* owner = nullptr,
                   std::function<void()> onSaved = {}) {
    CloseForms(QString::fromLatin1(T::staticMetaObject.className()), qApp, false);
    std::unique_ptr<T> screen;
    try {
        screen = std::make_unique<T>(MainForm());
        if (onSaved)
            screen->SetOnSaved(owner, std::move(onSaved));
        screen->PrepareDocument(no);
        if (no.isEmpty() && !source.isEmpty())
            screen->TakeSource(source);
    } catch (const std::exception& e) {
        ReportException(nullptr, e);
        return QDialog::Rejected;
    }
    CentreOnMainForm(screen.get());
    return screen->exec();
}
