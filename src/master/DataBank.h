#pragma once

#include "MasterList.h"

// "Data Bank": the banks non-cash payments go through.
class TfrmDataBank : public TfrmMasterList {
    Q_OBJECT
public:
    static constexpr int MenuId = 13;

    explicit TfrmDataBank(QWidget* parent = nullptr);

    QLineEdit* edtNamaBank = nullptr;
    QPlainTextEdit* mmoAlamat = nullptr;
    QLineEdit* edtTelp = nullptr;
    QPlainTextEdit* mmoKeterangan = nullptr;
};

void ShowDataBank();

// A picked bank; id is null when nothing was picked.
struct TBankPick {
    QVariant id;
    QString namabank;
    QString alamat;
    QString telp;
    QString keterangan;
    bool isNull() const { return id.isNull(); }
};

// The bank picker: keyword into the search box, or "NewData" to start on a new row.
TBankPick PickBank(const QString& keyword = QString());
