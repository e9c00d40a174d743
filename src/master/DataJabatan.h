#pragma once

#include "MasterList.h"

#include <QVariant>

class QLineEdit;

// "Data Jabatan": the positions employees hold, with the name as the only detail.
class TfrmDataJabatan : public TfrmMasterList {
    Q_OBJECT
public:
    static constexpr int MenuId = 4;

    explicit TfrmDataJabatan(QWidget* parent = nullptr);

    QLineEdit* edtNama = nullptr;
};

// The main menu's "Jabatan": the list as a child window, one at a time.
void ShowDataJabatan();

// A picked position; id is null when nothing was picked.
struct TJabatanPick {
    QVariant id;
    QString nama;
    bool isNull() const { return id.isNull(); }
};

// The position picker: keyword into the search box, or "NewData" to start on a new row.
TJabatanPick PickJabatan(const QString& keyword = QString());
