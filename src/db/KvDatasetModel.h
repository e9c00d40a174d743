#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class TKvDataset;

// A table model over a dataset's visible rows: the display texts of the fields' formats,
// raw values for editing, header-click sorting through the dataset. Cells are read-only unless a
// subclass makes them editable in flags(); setData then writes into the row's edit buffer (the
// screen posts the row), numbers through ParseUserNumber, and the row being edited shows its
// buffer.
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
    // Only for editable cells. Text in a number column is read with ParseUserNumber: bad text is
    // refused with the message, and false returned, leaving the row as it was.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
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
