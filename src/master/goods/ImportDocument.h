#pragma once

#include "ImportConventions.h"

#include <QList>
#include <QString>
#include <functional>

class TKvDB;
class TSpreadsheetReader;

// A spreadsheet import into one table: the rows are read into the connection's temporary working
// table `importtemp`, where the user may look at and correct them, and then inserted into the
// target in one transaction; a row whose key exists replaces that row's listed columns.
//
// The working table holds, before the target's columns, `barisexcel`: the worksheet row a row
// came from, its own key. The target's key column is only unique there, so that rows without a
// key can be read and shown (they are not saved).
class TImportDocument {
public:
    static constexpr const char* WorkTable = "importtemp";
    static constexpr const char* RowColumn = "barisexcel";
    // Rows per INSERT while filling the working table.
    static constexpr int BatchRows = 500;

    // Progress while reading: rows done of total.
    using TProgress = std::function<void(int done, int total)>;

    // db null: the module's connection. Throws EKvError for a table name that is not plain.
    TImportDocument(TKvDB* db, const QString& table, const QList<TImportColumn>& columns, bool hasPrimaryKey);

    const QString& table() const { return m_table; }
    const QList<TImportColumn>& columns() const { return m_columns; }
    bool hasPrimaryKey() const { return m_hasPrimaryKey; }
    // The target's primary-key column, once read; empty without one.
    const QString& primaryKey() const { return m_key; }

    // Reads the target's primary-key column from the database (index PRIMARY). Throws EKvError
    // when the table has none or a key of several columns.
    void ReadPrimaryKey();
    // Creates the working table anew (empty).
    void CreateWorkTable();

    // Replaces the working rows with the first worksheet of fileName (.xls or .xlsx). Each column
    // is read from its start cell down to the end of its data; a row empty in every column is
    // left out. A value that does not fit its column, or a key that the file repeats, stops the
    // read with an EKvError naming the worksheet row and column, and the working rows stay as
    // they were. Returns the number of working rows.
    int ReadFile(const QString& fileName, const TProgress& progress = {});
    int ReadSheet(const TSpreadsheetReader& sheet, const TProgress& progress = {});

    int RowCount() const;
    // Empties the working table.
    void Clear();
    // A corrected value, typed by the user, for the working row read from worksheet row
    // sheetRow: the same conventions as the file's text cells (EConvertError when it does not fit).
    void SetValue(int sheetRow, int column, const QString& text);

    // Inserts the working rows into the target in one transaction (rows without a key skipped,
    // a row whose key exists updating every listed column) and then empties the working table.
    // On failure everything is rolled back and the working rows are kept for correction.
    void Save();

    // Statement texts.
    QString ColumnList() const; // "idsupplier, nama, ..."
    QString UpdateList() const; // "idsupplier = t.idsupplier, nama = t.nama, ..."
    QString SelectSQL() const;  // the grid's query
    QString SaveSQL() const;

private:
    TKvDB* db() const;

    TKvDB* m_db;
    QString m_table;
    QList<TImportColumn> m_columns;
    bool m_hasPrimaryKey;
    QString m_key;
};
