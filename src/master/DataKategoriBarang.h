#pragma once

#include "MasterList.h"

class QComboBox;

// "Kategori": the categories goods and services are grouped in, each for one goods group.
class TfrmDataKategoriBarang : public TfrmMasterList {
    Q_OBJECT
public:
    static constexpr int MenuId = 14;

    explicit TfrmDataKategoriBarang(QWidget* parent = nullptr);

    QLineEdit* edtKodeKategori = nullptr;
    QLineEdit* edtKategori = nullptr;
    QComboBox* cbbTipe = nullptr; // "Barang" or "Jasa"
};

void ShowDataKategoriBarang();

// A picked category; id is null when nothing was picked.
struct TKategoriPick {
    QVariant id;
    QString tipe;
    QString kodekategori;
    QString kategori;
    bool isNull() const { return id.isNull(); }
};

// The category picker: keyword into the search box, or "NewData" to start on a new row.
// condition narrows the list, e.g. " and tipe = 'Jasa'".
TKategoriPick PickKategoriBarang(const QString& keyword = QString(), const QString& condition = QString());
