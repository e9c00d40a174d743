#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class TKvDataset;

// A table model over a dataset's visible rows: the display texts of the fields' formats,
// raw values for editing, header-click sorting through the dataset.
class TKvDatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TKvDatasetModel(TKvDataset* dataset = nullptr, QObject* parent = nullptr);
    void setDataset(TKvDataset* dataset);
    TKvDataset* dataset() const { return m_ds; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void reset();
    void rowChanged(int row);

    QPointer<TKvDataset> m_ds;
    // What the views were last told; changes only inside a reset.
    int m_rows = 0;
    int m_columns = 0;
};

// A click on a column title: sorts the model's dataset by that column's field, ascending,
// or the other way round when it is already sorted by it.
void SortByColumn(TKvDatasetModel* model, int column);
