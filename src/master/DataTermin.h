#pragma once

#include "MasterList.h"

// "Data Termin": payment terms, a due date so many days, months and years after the invoice.
class TfrmDataTermin : public TfrmMasterList {
    Q_OBJECT
public:
    static constexpr int MenuId = 9;

    explicit TfrmDataTermin(QWidget* parent = nullptr);

    QLineEdit* edtTermin = nullptr;
    QLineEdit* edtHari = nullptr;
    QLineEdit* edtBulan = nullptr;
    QLineEdit* edtTahun = nullptr;
};

void ShowDataTermin();

// A picked or looked-up term; id is null when there is none.
struct TTerminPick {
    QVariant id;
    int hari = 0;
    int bulan = 0;
    int tahun = 0;
    QString termin;
    bool isNull() const { return id.isNull(); }
};

// The term picker: keyword into the search box, or "NewData" to start on a new row.
TTerminPick PickTermin(const QString& keyword = QString());
// The term with that id.
TTerminPick LookupTermin(const QVariant& idtermin);
