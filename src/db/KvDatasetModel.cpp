#include "KvDatasetModel.h"

#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvNumberText.h"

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

int TKvDatasetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int TKvDatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_columns;
}

QVariant TKvDatasetModel::data(const QModelIndex& index, int role) const {
    if (!m_ds || !index.isValid() || index.row() >= m_rows || index.column() >= m_columns)
        return QVariant();
    // The row being edited shows what was typed until it is posted or cancelled.
    const bool buffered = m_ds->state() == TKvDataset::dsEdit && index.row() == m_ds->recNo();
    switch (role) {
    case Qt::DisplayRole:
        return buffered ? m_ds->displayText(index.column(), m_ds->currentValue(index.column()))
                        : m_ds->displayText(index.row(), index.column());
    case Qt::EditRole:
        return buffered ? m_ds->currentValue(index.column()) : m_ds->value(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (IsNumericField(m_ds->fieldDef(index.column()).type))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool TKvDatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!m_ds || role != Qt::EditRole || !index.isValid() || index.row() >= m_rows ||
        index.column() >= m_columns || !(flags(index) & Qt::ItemIsEditable))
        return false;
    try {
        QVariant v = value;
        if (IsNumericField(m_ds->fieldDef(index.column()).type))
            v = UserNumberValue(value);
        if (m_ds->recNo() != index.row())
            m_ds->setRecNo(index.row());
        if (m_ds->state() == TKvDataset::dsBrowse)
            m_ds->edit();
        m_ds->setValue(index.column(), v);
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        // A model must not throw into the view; the user gets the message instead.
        ReportException(m_ds, e);
        return false;
    }
    Q_EMIT dataChanged(index, index);
    return true;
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
