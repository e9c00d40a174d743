#pragma once

#include "MasterList.h"

// "Data Tipe": the types goods are classed by besides their category.
class TfrmDataTipe : public TfrmMasterList {
    Q_OBJECT
public:
    static constexpr int MenuId = 12;

    explicit TfrmDataTipe(QWidget* parent = nullptr);

    QLineEdit* edtTipe = nullptr;
};

void ShowDataTipe();

// A picked type; id is null when nothing was picked.
struct TTipePick {
    QVariant id;
    QString tipe;
    bool isNull() const { return id.isNull(); }
};

// The type picker: keyword into the search box, or "NewData" to start on a new row.
TTipePick PickTipe(const QString& keyword = QString());
