#pragma once

#include "MasterList.h"

#include <QVariant>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// "Data Karyawan": the employees, each with the position it holds (chosen with the position
// picker; the list shows its name).
class TfrmDataKaryawan : public TfrmMasterList {
    Q_OBJECT
public:
    static constexpr int MenuId = 5;

    explicit TfrmDataKaryawan(QWidget* parent = nullptr);

    QLineEdit* edtNIK = nullptr;
    QLineEdit* edtNama = nullptr;
    QPlainTextEdit* memAlamat = nullptr;
    QLineEdit* edtTptLahir = nullptr;
    QDateEdit* dtpTglLahir = nullptr;
    QComboBox* cmbJnsKelamin = nullptr;
    QComboBox* cmbGolDarah = nullptr;
    QLineEdit* edtNoTelp = nullptr;
    QLineEdit* edtNoKTP = nullptr;
    QLineEdit* edtJabatan = nullptr; // the position's name, set only through btnJabatan
    QToolButton* btnJabatan = nullptr;

    // The position picker for the row being added or changed, pre-filled with its position.
    void CariJabatan();

protected:
    void BeforePost() override;
};

// The main menu's "Karyawan": the list as a child window, one at a time.
void ShowDataKaryawan();

// A picked or looked-up employee; idkaryawan is null when there is none.
struct TKaryawanPick {
    QVariant idkaryawan;
    QString nik;
    QString noktp;
    QString nama;
    QString alamat;
    QString tptlahir;
    QVariant idjabatan;
    QString jabatan; // the position's name
    bool isNull() const { return idkaryawan.isNull(); }
};

// The employee picker: keyword into the search box, or "NewData" to start on a new row.
TKaryawanPick PickKaryawan(const QString& keyword = QString());
// The employee with that id (documents start with the logged-in user's employee).
TKaryawanPick LookupKaryawan(const QVariant& idkaryawan);
