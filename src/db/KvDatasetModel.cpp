/*
 * Adapts a TKvDataset to Qt's table model. setDataset connects the dataset's reset, row-change and
 * destruction signals to reset and rowChanged, which keep the row and column counts the views were
 * last told. data answers from the dataset's display texts or raw values, and shows the edit
 * buffer for the current row while the dataset is in edit state. setData moves the dataset to the
 * edited row, starts editing and writes the value, turning exceptions into a message and a false
 * result. Headers turn column names into captions from a word table, and sorting is handed to the
 * dataset.
 */
#include "KvDatasetModel.h"

#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvNumberText.h"

#include <QHash>
#include <algorithm>

TKvDatasetModel::TKvDatasetModel(TKvDataset* dataset, QObject* parent) : QAbstractTableModel(parent) {
    setDataset(dataset);
}

void TKvDatasetModel::setDataset(TKvDataset* dataset) {
    // Drops every connection from the previous dataset to this model, so its resets and row
    // changes no longer reach a model that now shows another dataset.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    m_ds = dataset;
    if (m_ds) {
        connect(m_ds, &TKvDataset::dataReset, this, &TKvDatasetModel::reset);
        connect(m_ds, &TKvDataset::rowChanged, this, &TKvDatasetModel::rowChanged);
        // When the dataset is deleted the views are reset; reset takes zero rows and columns
        // whenever m_ds is null.
        connect(m_ds, &QObject::destroyed, this, &TKvDatasetModel::reset);
    }
    // Runs even for a null dataset, so attached views drop their old rows and show an empty table.
    reset();
}

void TKvDatasetModel::reset() {
    beginResetModel();
    // The counts change only between beginResetModel and endResetModel, so a view never sees a row
    // count that differs from what it was told.
    m_rows = m_ds ? m_ds->recordCount() : 0;
    m_columns = m_ds ? m_ds->fieldCount() : 0;
    endResetModel();
}

void TKvDatasetModel::rowChanged(int row) {
    // Rows at or beyond the cached count are ignored: a view told 10 rows must not get dataChanged
    // for row 10 before the next reset.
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
    // Bounds are checked against the cached counts, not the dataset's live counts, which may
    // already have moved ahead of the views.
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
        // Numeric field kinds are right-aligned; all others are left-aligned, both centred
        // vertically.
        if (IsNumericField(m_ds->fieldDef(index.column()).type))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}

bool TKvDatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Refuses any role but EditRole, an index outside the cached counts, or a cell whose flags are
    // not editable; the base flags leave every cell read-only.
    if (!m_ds || role != Qt::EditRole || !index.isValid() || index.row() >= m_rows ||
        index.column() >= m_columns || !(flags(index) & Qt::ItemIsEditable))
        return false;
    try {
        QVariant v = value;
        // Typed text in a number column goes through UserNumberValue, because the dataset's
        // setValue reads number text in SQL form; a bad number throws and ends up in the handlers
        // below.
        if (IsNumericField(m_ds->fieldDef(index.column()).type))
            v = UserNumberValue(value);
        // The dataset is moved to the edited row first, so that edit and setValue work on that
        // row's record and not on the previous current one.
        if (m_ds->recNo() != index.row())
            m_ds->setRecNo(index.row());
        // Editing starts only from browse; when the dataset is already editing, the value goes
        // into the buffer already open.
        if (m_ds->state() == TKvDataset::dsBrowse)
            m_ds->edit();
        m_ds->setValue(index.column(), v);
    } catch (const EAbort&) {
        // An abort is a silent refusal: false, with no message.
        return false;
    } catch (const std::exception& e) {
        // A model must not throw into the view; the user gets the message instead.
        ReportException(m_ds, e);
        return false;
    }
    // Only the one cell is announced; a rowChanged from the dataset may still refresh the whole
    // row.
    Q_EMIT dataChanged(index, index);
    return true;
}

namespace {

// "hargajual" -> "Harga Jual", "idmerk" -> "Id Merk", "tgl_edit" -> "Tgl Edit": the words of the
// shop's column names, longest first; what is not a known word is kept, capitalised.
QString columnWords(const QString& name) {
    // Built once on first use; the lambda lets the list be sorted before it is stored.
    static const QList<QPair<QString, QString>> words = [] {
        QList<QPair<QString, QString>> w = {{"id", "Id"},
                                            {"kode", "Kode"},
                                            {"no", "No."},
                                            {"nama", "Nama"},
                                            {"harga", "Harga"},
                                            {"jual", "Jual"},
                                            {"beli", "Beli"},
                                            {"pokok", "Pokok"},
                                            {"tgl", "Tgl"},
                                            {"tanggal", "Tanggal"},
                                            {"edit", "Edit"},
                                            {"satuan", "Satuan"},
                                            {"gudang", "Gudang"},
                                            {"asal", "Asal"},
                                            {"tujuan", "Tujuan"},
                                            {"jumlah", "Jumlah"},
                                            {"total", "Total"},
                                            {"sub", "Sub"},
                                            {"diskon", "Diskon"},
                                            {"disk", "Diskon"},
                                            {"persen", "Persen"},
                                            {"nominal", "Nominal"},
                                            {"nilai", "Nilai"},
                                            {"pajak", "Pajak"},
                                            {"memo", "Memo"},
                                            {"hari", "Hari"},
                                            {"bulan", "Bulan"},
                                            {"tahun", "Tahun"},
                                            {"termin", "Termin"},
                                            {"merk", "Merk"},
                                            {"tipe", "Tipe"},
                                            {"kategori", "Kategori"},
                                            {"stok", "Stok"},
                                            {"qty", "Qty"},
                                            {"alamat", "Alamat"},
                                            {"telp", "Telp"},
                                            {"kota", "Kota"},
                                            {"pelanggan", "Pelanggan"},
                                            {"supplier", "Supplier"},
                                            {"karyawan", "Karyawan"},
                                            {"user", "User"},
                                            {"level", "Level"},
                                            {"bank", "Bank"},
                                            {"nota", "Nota"},
                                            {"faktur", "Faktur"},
                                            {"jatuh", "Jatuh"},
                                            {"tempo", "Tempo"},
                                            {"bayar", "Bayar"},
                                            {"terbayar", "Terbayar"},
                                            {"sisa", "Sisa"},
                                            {"hutang", "Hutang"},
                                            {"piutang", "Piutang"},
                                            {"retur", "Retur"},
                                            {"posting", "Posting"},
                                            {"keterangan", "Keterangan"},
                                            {"jenis", "Jenis"},
                                            {"kelamin", "Kelamin"},
                                            {"grup", "Grup"},
                                            {"konv", "Konversi"},
                                            {"asli", "Asli"},
                                            {"urut", "Urut"},
                                            {"ktp", "KTP"},
                                            {"nik", "NIK"},
                                            {"pekerjaan", "Pekerjaan"},
                                            {"max", "Maks."},
                                            {"rekening", "Rekening"},
                                            {"akhir", "Akhir"},
                                            {"awal", "Awal"},
                                            {"saldo", "Saldo"},
                                            {"masuk", "Masuk"},
                                            {"keluar", "Keluar"},
                                            {"lahir", "Lahir"},
                                            {"tempat", "Tempat"},
                                            {"darah", "Darah"},
                                            {"agama", "Agama"},
                                            {"status", "Status"},
                                            {"aktif", "Aktif"},
                                            {"transaksi", "Transaksi"},
                                            {"mutasi", "Mutasi"},
                                            {"stoktaking", "Penyesuaian"},
                                            {"penjualan", "Penjualan"},
                                            {"pembelian", "Pembelian"},
                                            {"barang", "Barang"},
                                            {"barcode", "Barcode"},
                                            {"jabatan", "Jabatan"},
                                            {"email", "Email"},
                                            {"penerimaan", "Penerimaan"},
                                            {"pembayaran", "Pembayaran"},
                                            {"referensi", "Referensi"},
                                            {"kasir", "Kasir"},
                                            {"laku", "Laku"},
                                            {"margin", "Margin"},
                                            {"laba", "Laba"},
                                            {"modal", "Modal"}};
        // Longest first, so that "nominal" is not read as "no" + "minal".
        std::stable_sort(w.begin(), w.end(),
                         [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        return w;
    }();
    // Whole names: the goods' internal key sits beside the code the user types ("Kode Barang").
    static const QHash<QString, QString> wholeParts = {
        {QStringLiteral("in"), QStringLiteral("Masuk")},
        {QStringLiteral("out"), QStringLiteral("Keluar")},
        {QStringLiteral("kodebarang"), QStringLiteral("Kode Internal")}};
    QStringList out;
    // Names are lower-cased and split on underscores, with empty parts skipped: "Tgl__Edit" gives
    // the parts "tgl" and "edit".
    for (const QString& part : name.toLower().split(u'_', Qt::SkipEmptyParts)) {
        // A whole part in this table wins over the word scan: "kodebarang" becomes "Kode
        // Internal", not "Kode Barang".
        if (wholeParts.contains(part)) {
            out << wholeParts.value(part);
            continue;
        }
        qsizetype at = 0;
        // Greedy scan from the left, trying the longest words first. For "hargajual", "harga"
        // matches at 0, then "jual" at 5, and the scan ends at 9 with "Harga Jual".
        while (at < part.size()) {
            bool found = false;
            // The first match in the sorted list is the longest word that fits at this position.
            for (const auto& [word, caption] : words)
                if (QStringView(part).mid(at).startsWith(word)) {
                    out << caption;
                    at += word.size();
                    found = true;
                    break;
                }
            // Nothing matches here, so the rest of the part becomes one capitalised word and the
            // scan of this part stops: "idxyz" gives "Id", "Xyz".
            if (!found) {
                // The rest is no known word: one word of its own.
                const QString rest = part.mid(at);
                out << rest.left(1).toUpper() + rest.mid(1);
                break;
            }
        }
    }
    // Nothing was produced when the name is empty or only underscores; the name itself is returned
    // then.
    return out.isEmpty() ? name : out.join(u' ');
}

} // namespace

QVariant TKvDatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Non-display roles and a missing dataset fall back to the base class's headers.
    if (role != Qt::DisplayRole || !m_ds)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Row headers number the rows from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_columns)
        return QVariant();
    const TKvFieldDef& f = m_ds->fieldDef(section);
    // A column no screen gave a caption shows words, not its column name.
    return f.displayLabel.isEmpty() || f.displayLabel == f.name ? columnWords(f.name) : f.displayLabel;
}

void TKvDatasetModel::sort(int column, Qt::SortOrder order) {
    if (!m_ds || column < 0 || column >= m_columns)
        return;
    // The order is handed to the dataset by field name; the dataset, not the model, reorders its
    // view and announces the new order.
    m_ds->sortBy(m_ds->fieldDef(column).name, order == Qt::DescendingOrder);
}

void SortByColumn(TKvDatasetModel* model, int column) {
    // Checks against the model's cached column count, then passes the column's field name to
    // SortDataset, which decides between ascending and reversed.
    if (!model || !model->dataset() || column < 0 || column >= model->columnCount())
        return;
    SortDataset(model->dataset(), model->dataset()->fieldDef(column).name);
}
