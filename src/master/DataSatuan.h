#pragma once

#include "MasterList.h"

// "Data Satuan": the units goods are counted, bought and sold in.
class TfrmDataSatuan : public TfrmMasterList {
    Q_OBJECT
public:
    static constexpr int MenuId = 10;

    explicit TfrmDataSatuan(QWidget* parent = nullptr);

    QLineEdit* edtKode = nullptr;
    QLineEdit* edtSatuan = nullptr;
};

void ShowDataSatuan();

// A picked or looked-up unit; id is null when there is none.
struct TSatuanPick {
    QVariant id;
    QString kode;
    QString satuan;
    bool isNull() const { return id.isNull(); }
};

// The unit picker: keyword into the search box, or "NewData" to start on a new row.
TSatuanPick PickSatuan(const QString& keyword = QString());
// The unit with that id.
TSatuanPick LookupSatuan(const QVariant& idsatuan);
