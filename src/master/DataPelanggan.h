#pragma once

#include "Decimal.h"
#include "MasterList.h"

#include <QVariant>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// "Data Pelanggan": the customers, each with the price tier its sales use and a credit limit.
// Row 1 is the walk-in customer the point of sale uses.
class TfrmDataPelanggan : public TfrmMasterList {
    Q_OBJECT
public:
    static constexpr int MenuId = 6;
    static constexpr int WalkInId = 1;
    static constexpr int PriceTiers = 16;

    explicit TfrmDataPelanggan(QWidget* parent = nullptr);

    QLineEdit* edtNoKTP = nullptr;
    QLineEdit* edtNama = nullptr;
    QPlainTextEdit* memAlamat = nullptr;
    QLineEdit* edtTelp = nullptr;
    QComboBox* cmbJenisKelamin = nullptr;
    QLineEdit* edtPekerjaan = nullptr;
    QComboBox* cmbHarga = nullptr; // idharga 1..16
    QLineEdit* edtMaxPiutang = nullptr;

protected:
    // The walk-in customer is never deleted.
    void OnDelete() override;
};

// The main menu's "Pelanggan": the list as a child window, one at a time.
void ShowDataPelanggan();

// A picked or looked-up customer; idpelanggan is null when there is none.
struct TPelangganPick {
    QVariant idpelanggan;
    int idharga = 1;
    QString noktp;
    QString nama;
    QString jeniskelamin;
    QString alamat;
    QString telp;
    QString pekerjaan;
    Decimal maxpiutang; // 0: no credit limit
    bool isNull() const { return idpelanggan.isNull(); }
};

// The customer picker: keyword into the search box, or "NewData" to start on a new row.
TPelangganPick PickPelanggan(const QString& keyword = QString());
// The customer with that id.
TPelangganPick LookupPelanggan(const QVariant& idpelanggan);
