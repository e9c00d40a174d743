#pragma once

#include "KvLineGrid.h"
#include "TransaksiForm.h"

#include <QDate>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;
class TKvNumberEdit;
class TPenyesuaianDocument;

// "Penyesuaian Stok": counted stock against the card, per goods and warehouse, entered or changed
// (while unposted) over its document object; also the opening stock ("Stok Awal"). The register
// opens it with ShowEntry; after a save it empties itself for the next count.
class TfrmPenyesuaianStok : public TfrmTransaksi {
    Q_OBJECT
public:
    static constexpr int MenuId = 16;

    explicit TfrmPenyesuaianStok(QWidget* parent = nullptr);
    ~TfrmPenyesuaianStok() override;

    TPenyesuaianDocument* document() const { return m_doc; }

    QDateEdit* dtpTanggal = nullptr;
    QLineEdit* edtKaryawan = nullptr; // read-only: chosen with its search button
    QToolButton* btnCariKaryawan = nullptr;
    QComboBox* cbTipe = nullptr;
    QLineEdit* edtMemo = nullptr;
    TKvLineGrid* dbgTemp = nullptr;
    TKvNumberEdit* edtTotal = nullptr;
    QCheckBox* chkCetakNota = nullptr;

    void CariKaryawan();
    // The goods pick for the grid's row (a line, or the blank row for a new line).
    void CariBarang(int row);
    // The warehouse pick for a line.
    void CariGudang(int row);
    void Simpan();

protected:
    void CommitPendingInput() override;
    void OnClearForm() override;
    void OnLoad(const QString& no) override;
    void OnValidasiInput() override;

private:
    void showHeader();
    void dateChanged(const QDate& d);
    void editLine(int row, const QString& field, const QVariant& value);
    int nourutAt(int row) const;
    void focusCell(int nourut, const QString& field);

    TPenyesuaianDocument* m_doc = nullptr;
    bool m_showing = false;
};
