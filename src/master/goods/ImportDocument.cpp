/*
 * Runs an import through a temporary working table on the connection. The constructor checks the
 * names, ReadPrimaryKey finds the target's single key column, and CreateWorkTable builds the
 * working table from the columns and that key. ReadSheet then fills the table from a worksheet in
 * batches inside one transaction, SetValue patches single cells, and Save copies every row to the
 * target with one INSERT ... SELECT. The key must be read first because every later step uses it:
 * CreateWorkTable adds a unique index on it, ReadSheet checks the file for repeated keys, and
 * SaveSQL leaves out rows without one. Table and column names go into the SQL unquoted, which is
 * why they are checked as plain names.
 */
#include "ImportDocument.h"

#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "SpreadsheetReader.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {

// Letters, digits and underscores, not starting with a digit: "barang_2" passes, while "barang-2"
// and "2barang" do not.
bool isPlainName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

QString work() {
    return QString::fromLatin1(TImportDocument::WorkTable);
}
QString rowColumn() {
    return QString::fromLatin1(TImportDocument::RowColumn);
}

} // namespace

TImportDocument::TImportDocument(TKvDB* db, const QString& table, const QList<TImportColumn>& columns,
                                 bool hasPrimaryKey)
    : m_db(db), m_table(table), m_columns(columns), m_hasPrimaryKey(hasPrimaryKey) {
    // The table name is pasted straight into statements, so it must be plain.
    if (!isPlainName(table))
        throw EKvError(QStringLiteral("Nama tabel \"%1\" tidak sah").arg(table));
    if (columns.isEmpty())
        throw EKvError(QStringLiteral("Tidak ada kolom yang diimport"));
    // A target column named like the row column, in any case, would appear twice in the working
    // table's definition.
    for (const TImportColumn& c : columns)
        if (c.name.compare(rowColumn(), Qt::CaseInsensitive) == 0)
            throw EKvError(QStringLiteral("Nama kolom \"%1\" dipakai tabel kerja").arg(c.name));
}

TKvDB* TImportDocument::db() const {
    return ModuleOr(m_db);
}

void TImportDocument::ReadPrimaryKey() {
    m_key.clear();
    if (!m_hasPrimaryKey)
        return;
    // Returns the PRIMARY index's columns in key order, joined by ", ". One column gives its name,
    // a composite key gives a text such as "id, kode", and a table without a primary key gives an
    // empty text.
    const QString columns =
        db()->OpenScalar(
                QStringLiteral("select group_concat(column_name order by seq_in_index separator ', ') "
                               "from information_schema.statistics where table_schema = database() "
                               "and table_name = %1 and index_name = 'PRIMARY'")
                    .arg(Quote(m_table)),
                ftString)
            .toString();
    if (columns.isEmpty())
        throw EKvError(QStringLiteral("Tabel %1 tidak mempunyai primary key").arg(m_table));
    if (columns.contains(u','))
        throw EKvError(
            QStringLiteral("Primary key tabel %1 terdiri dari beberapa kolom (%2)").arg(m_table, columns));
    m_key = columns;
}

void TImportDocument::CreateWorkTable() {
    // The row column comes first and is the working table's primary key; each imported column
    // follows with the SQL type it has in the target.
    QStringList defs{rowColumn() + QStringLiteral(" int NOT NULL")};
    bool keyListed = false;
    for (const TImportColumn& c : m_columns) {
        defs << c.name + QLatin1Char(' ') + c.sqlType;
        // m_key is empty unless ReadPrimaryKey ran and found a key, so keyListed is true only when
        // the key column is among the imported ones.
        keyListed = keyListed || c.name.compare(m_key, Qt::CaseInsensitive) == 0;
    }
    defs << QStringLiteral("PRIMARY KEY (%1)").arg(rowColumn());
    // This is a unique index rather than a primary key because a MySQL unique index admits several
    // NULLs, so rows without a key can still be stored and shown.
    if (keyListed)
        defs << QStringLiteral("UNIQUE KEY (%1)").arg(m_key);
    // The table is dropped first so that a working table left earlier on the same connection is
    // replaced instead of clashing with the CREATE.
    db()->Execute(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + work());
    db()->Execute(
        QStringLiteral("CREATE TEMPORARY TABLE %1 (%2)").arg(work(), defs.join(QStringLiteral(", "))));
}

int TImportDocument::ReadFile(const QString& fileName, const TProgress& progress) {
    const std::unique_ptr<TSpreadsheetReader> sheet = OpenSpreadsheet(fileName);
    // OpenSpreadsheet gives null only for an extension other than .xls or .xlsx; the readers throw
    // their own errors for other failures.
    if (!sheet)
        throw EKvError(QStringLiteral("Ekstensi file salah"));
    return ReadSheet(*sheet, progress);
}

int TImportDocument::ReadSheet(const TSpreadsheetReader& sheet, const TProgress& progress) {
    // One list of cells per column. Columns may have different lengths, and total is the length of
    // the longest.
    QList<QList<TSheetCell>> cells;
    int total = 0;
    // The index of the key column in m_columns; it stays -1 when there is no key or the key is not
    // imported, and only that column is checked for repeats.
    int keyIndex = -1;
    for (int i = 0; i < m_columns.size(); ++i) {
        cells.append(sheet.column(m_columns[i].start));
        total = std::max(total, int(cells.last().size()));
        if (!m_key.isEmpty() && m_columns[i].name.compare(m_key, Qt::CaseInsensitive) == 0)
            keyIndex = i;
    }
    // progress is called with (0, total) before the first row and with (i + 1, total) after each
    // row.
    if (progress)
        progress(0, total);

    TKvDB* database = db();
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ").arg(work(), rowColumn(), ColumnList());
    QHash<QString, int> keyRows; // key literal -> worksheet row that holds it
    QStringList batch;
    // Nothing is committed until every row has been inserted; an exception from a bad value or a
    // repeated key leaves the commit unreached.
    TKvTransaction transaction(database);
    // The old rows are deleted inside the same transaction as the inserts that replace them.
    database->Execute(QStringLiteral("DELETE FROM ") + work());
    for (int i = 0; i < total; ++i) {
        QStringList values;
        bool anything = false;
        for (int c = 0; c < m_columns.size(); ++c) {
            const TImportColumn& column = m_columns[c];
            // Each column counts rows from its own start cell: for a column starting at C2, i = 3
            // is worksheet row 5.
            const int sheetRow = column.start.row + i;
            // Past the end of a shorter column the cell is taken as an empty cell.
            const TSheetCell cell = i < cells[c].size() ? cells[c][i] : TSheetCell();
            QString literal;
            try {
                literal = ImportCellSQL(cell, column);
            } catch (const EConvertError& e) {
                // The conversion reason is re-thrown with the worksheet row, the column letter and
                // the column name, e.g. row 5, column C.
                throw EKvError(QStringLiteral("Baris %1, kolom %2 (%3): %4")
                                   .arg(sheetRow)
                                   .arg(TCellRef::columnName(column.start.column), column.name, e.message()));
            }
            if (literal != u"NULL") {
                anything = true;
                if (c == keyIndex) {
                    // Text keys are compared in lower case, so "Ab1" and "ab1" count as the same
                    // key; keys of other kinds are compared as their literals.
                    const QString key = column.kind == TImportKind::Text ? literal.toLower() : literal;
                    // value() gives 0 for a key not seen yet, and worksheet rows start at 1, so a
                    // positive result is the earlier row. For example, a key at row 9 that was
                    // already at row 5 reports both rows.
                    if (const int earlier = keyRows.value(key); earlier > 0)
                        throw EKvError(
                            QStringLiteral("Baris %1, kolom %2 (%3): %4 sudah ada di baris %5")
                                .arg(sheetRow)
                                .arg(TCellRef::columnName(column.start.column), column.name, literal)
                                .arg(earlier));
                    keyRows.insert(key, sheetRow);
                }
            }
            values << literal;
        }
        // A row whose every literal is NULL is left out, so its row number is absent from the
        // working table.
        if (anything) {
            // The row column takes the first column's start row plus i: with data starting at A4,
            // i = 0 is stored as 4.
            batch << QStringLiteral("(%1, %2)").arg(m_columns.first().start.row + i).arg(values.join(u", "));
            // A full batch of BatchRows rows is sent at once; the remainder is sent after the
            // loop.
            if (batch.size() == BatchRows) {
                database->Execute(insert + batch.join(u", "));
                batch.clear();
            }
        }
        if (progress)
            progress(i + 1, total);
    }
    if (!batch.isEmpty())
        database->Execute(insert + batch.join(u", "));
    transaction.commit();
    // After the DELETE this count equals the rows inserted, which can be fewer than total because
    // empty rows are left out.
    return RowCount();
}

int TImportDocument::RowCount() const {
    return db()->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM ") + work(), ftInteger).toInt();
}

void TImportDocument::Clear() {
    // Save calls this only after its commit.
    db()->Execute(QStringLiteral("TRUNCATE TABLE ") + work());
}

void TImportDocument::SetValue(int sheetRow, int column, const QString& text) {
    // column indexes m_columns, not the worksheet. The literal is built before the UPDATE runs, so
    // a text that does not fit changes nothing, and a sheetRow without a working row updates no
    // row.
    const TImportColumn& c = m_columns.at(column);
    db()->Execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = %5")
                      .arg(work(), c.name, ImportTextSQL(text, c), rowColumn())
                      .arg(sheetRow));
}

void TImportDocument::Save() {
    TKvDB* database = db();
    {
        // The transaction has its own scope so that Clear runs only after the commit; when the
        // INSERT throws, Clear is skipped and the working rows remain.
        TKvTransaction transaction(database);
        database->Execute(SaveSQL());
        transaction.commit();
    }
    Clear();
}

QString TImportDocument::ColumnList() const {
    QStringList names;
    for (const TImportColumn& c : m_columns)
        names << c.name;
    return names.join(QStringLiteral(", "));
}

QString TImportDocument::UpdateList() const {
    QStringList assignments;
    for (const TImportColumn& c : m_columns)
        assignments << QStringLiteral("%1 = t.%1").arg(c.name);
    return assignments.join(QStringLiteral(", "));
}

QString TImportDocument::SelectSQL() const {
    return QStringLiteral("select * from ") + work();
}

// For example, a table barang with text key kode and column nama gives: INSERT INTO barang (kode,
// nama) SELECT t.kode, t.nama FROM importtemp t WHERE t.kode IS NOT NULL AND t.kode <> '' ORDER BY
// t.barisexcel ON DUPLICATE KEY UPDATE kode = t.kode, nama = t.nama.
QString TImportDocument::SaveSQL() const {
    QStringList selected;
    const TImportColumn* key = nullptr;
    for (const TImportColumn& c : m_columns) {
        selected << QStringLiteral("t.") + c.name;
        // key stays null when there is no key or the key column is not imported; every working row
        // is then inserted, without a WHERE.
        if (!m_key.isEmpty() && c.name.compare(m_key, Qt::CaseInsensitive) == 0)
            key = &c;
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4 t")
                      .arg(m_table, ColumnList(), selected.join(QStringLiteral(", ")), work());
    if (key) {
        // Rows without a key are shown for correction but not saved.
        sql += QStringLiteral(" WHERE t.%1 IS NOT NULL").arg(key->name);
        if (key->kind == TImportKind::Text)
            sql += QStringLiteral(" AND t.%1 <> ''").arg(key->name);
    }
    // Rows reach the target in worksheet order.
    sql += QStringLiteral(" ORDER BY t.") + rowColumn();
    // Without a primary key there is nothing to collide on, so a plain INSERT is used.
    if (m_hasPrimaryKey)
        sql += QStringLiteral(" ON DUPLICATE KEY UPDATE ") + UpdateList();
    return sql;
}
