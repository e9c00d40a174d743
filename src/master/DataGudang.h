#pragma once

#include "MasterList.h"

// "Data Gudang": the shops and warehouses stock is kept in.
class TfrmDataGudang : public TfrmMasterList {
    Q_OBJECT
public:
    static constexpr int MenuId = 8;

    explicit TfrmDataGudang(QWidget* parent = nullptr);

    QLineEdit* edtAsalGudang = nullptr;
};

void ShowDataGudang();

// A picked warehouse; id is null when nothing was picked.
struct TGudangPick {
    QVariant id;
    QString asalgudang;
    bool isNull() const { return id.isNull(); }
};

// The warehouse picker: keyword into the search box, or "NewData" to start on a new row.
TGudangPick PickGudang(const QString& keyword = QString());
