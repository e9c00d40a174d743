#pragma once

#include "MasterList.h"

// "Data Merk": the brands goods carry.
class TfrmDataMerk : public TfrmMasterList {
    Q_OBJECT
public:
    static constexpr int MenuId = 11;

    explicit TfrmDataMerk(QWidget* parent = nullptr);

    QLineEdit* edtMerk = nullptr;
};

void ShowDataMerk();

// A picked brand; id is null when nothing was picked.
struct TMerkPick {
    QVariant id;
    QString merk;
    bool isNull() const { return id.isNull(); }
};

// The brand picker: keyword into the search box, or "NewData" to start on a new row.
TMerkPick PickMerk(const QString& keyword = QString());
