#pragma once

#include "StockReportSQL.h"

#include <QFrame>
#include <QList>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// "Sortir >>" of the stock screens: a check box per category enabling the name of a picked
// warehouse, brand, type or goods (and, on the card viewer, a movement kind). Unticking clears
// the value. The screen decides when the filter is applied: valueChanged tells it that a value
// was picked, cleared or chosen.
class TStockCategoryPanel : public QFrame {
    Q_OBJECT
public:
    explicit TStockCategoryPanel(bool withKind, QWidget* parent = nullptr);

    QCheckBox* chkGudang = nullptr; // "Per Gudang"
    QCheckBox* chkMerk = nullptr;
    QCheckBox* chkTipe = nullptr;
    QCheckBox* chkJenisTransaksi = nullptr; // "Per Jenis Transaksi"; null without kinds
    QCheckBox* chkBarang = nullptr;
    QLineEdit* edtGudang = nullptr; // read-only names of the picked values
    QLineEdit* edtMerk = nullptr;
    QLineEdit* edtTipe = nullptr;
    QLineEdit* edtBarang = nullptr;
    QComboBox* cbJenisTransaksi = nullptr;
    QToolButton* btnGudang = nullptr;
    QToolButton* btnMerk = nullptr;
    QToolButton* btnTipe = nullptr;
    QToolButton* btnBarang = nullptr;

    QVBoxLayout* columnLayout() const { return m_column; }

    // The filter as the boxes stand: a part counts while its box is ticked and has a value.
    TStockFilter filter() const;
    // Sets a part as its pick button would (id null: cleared), ticking its box.
    void SetCategory(QCheckBox* box, const QVariant& id, const QString& name);
    // Each ticked box without a value stops with "<label> harus diisi".
    void RequireValues();

Q_SIGNALS:
    void valueChanged();

private:
    struct TCategory {
        QCheckBox* box;
        QLineEdit* name;
        QToolButton* pick;
        QString label;
        QVariant id;
    };
    TCategory* category(QCheckBox* box);
    const TCategory* category(QCheckBox* box) const;
    void toggled(QCheckBox* box);
    void pick(QCheckBox* box);
    void kindToggled();

    QList<TCategory> m_categories;
    QVBoxLayout* m_column = nullptr;
};
