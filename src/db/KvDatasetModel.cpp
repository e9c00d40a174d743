#include "KvDatasetModel.h"

#include "KvDBModule.h"
#include "KvDataset.h"

TKvDatasetModel::TKvDatasetModel(TKvDataset* dataset, QObject* parent) : QAbstractTableModel(parent) {
    setDataset(dataset);
}

void TKvDatasetModel::setDataset(TKvDataset* dataset) {
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = dataset;
    if (m_ds) {
        connect(m_ds, &TKvDataset::dataReset, this, &TKvDatasetModel::reset);
        connect(m_ds, &TKvDataset::rowChanged, this, &TKvDatasetModel::rowChanged);
        connect(m_ds, &QObject::destroyed, this, &TKvDatasetModel::reset);
    }
    reset();
}

void TKvDatasetModel::reset() {
    beginResetModel();
    m_rows = m_ds ? m_ds->recordCount() : 0;
    m_columns = m_ds ? m_ds->fieldCount() : 0;
    endResetModel();
}

void TKvDatasetModel::rowChanged(int row) {
    if (row >= 0 && row < m_rows && m_columns > 0)
        Q_EMIT dataChanged(index(row, 0), index(row, m_columns - 1));
}

int TKvDatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows; }

int TKvDatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_columns; }

QVariant TKvDatasetModel::data(const QModelIndex& index, int role) const {
    if (!m_ds || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return m_ds->displayText(index.row(), index.column());
    case Qt::EditRole:
        return m_ds->value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (IsNumericField(m_ds->fieldDef(index.column()).type))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

QVariant TKvDatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || !m_ds)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_columns)
        return QVariant();
    const TKvFieldDef& f = m_ds->fieldDef(section);
    return f.displayLabel.isEmpty() ? f.name : f.displayLabel;
}

void TKvDatasetModel::sort(int column, Qt::SortOrder order) {
    if (!m_ds || column < 0 || column >= m_columns)
        return;
    m_ds->sortBy(m_ds->fieldDef(column).name, order == Qt::DescendingOrder);
}

void SortByColumn(TKvDatasetModel* model, int column) {
    if (!model || !model->dataset() || column < 0 || column >= model->columnCount())
        return;
    SortDataset(model->dataset(), model->dataset()->fieldDef(column).name);
}
