#pragma once

#include "Decimal.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <deque>
#include <functional>
#include <vector>

class TKvDB;
class TKvDataset;

// Field kinds, numbered as the original data-access layer numbered them: OpenScalar's
// type codes and the display formats depend on these numbers.
enum TFieldType {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftBlob = 15,
    ftMemo = 16,
    ftLargeint = 25,
    ftVariant = 32,
};

bool IsIntegerField(TFieldType t);
bool IsNumericField(TFieldType t);

struct TKvFieldDef {
    QString name;        // column label of the result
    QString originTable; // table the column comes from (empty for computed columns)
    QString originName;  // column name in that table
    TFieldType type = ftString;
    int size = 0;     // display width reported by the server
    int decimals = 0; // scale of DECIMAL columns
    bool primaryKey = false;
    bool autoIncrement = false;
    bool notNull = false;
    bool visible = true;
    QString displayLabel;  // grid title; the name when empty
    QString displayFormat; // ",0", ",0.", "dd MMM yyyy" ...; empty = plain text
    QString editFormat;    // "0.####" for amounts
};

// One fetched row. Records are only appended during a fetch; the visible order lives
// in the dataset's view, so sorting and filtering never move record data.
struct TKvRecord {
    std::vector<QVariant> values;
    QString searchText; // upper-cased "text|text|..." for the keyword filter, built on demand
    bool searchValid = false;
    bool deleted = false;
};

// The default display formats of every field, then each named date-time or numeric field's
// display format from the parallel list (list screens call it with empty lists on every open).
void SetFieldFormats(TKvDataset* dataset, const QStringList& fieldNames, const QStringList& formats);

// Converts a stored value to the SQL literal text the statement builder expects.
QString SqlLiteral(const QVariant& value);

// A handle on one field of the dataset's current record (or its edit buffer while
// editing), in the manner of the original data-access layer: ds.fieldByName("nama").asString().
class TKvField {
public:
    TKvField(TKvDataset* ds, int index) : m_ds(ds), m_index(index) {}
    const TKvFieldDef& def() const;
    const QString& name() const { return def().name; }
    int index() const { return m_index; }

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    Decimal asDecimal() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;
    QDate asDate() const;
    QByteArray asBytes() const;
    QString displayText() const;

    // Only in edit or insert state; otherwise EDatabaseError.
    void setValue(const QVariant& v);
    void clear() { setValue(QVariant()); }

private:
    TKvDataset* m_ds;
    int m_index;
};

// A result set fetched into memory, with a current record, client-side sort and record
// filter, and edit/insert/post/delete written back to one table by its key fields.
class TKvDataset : public QObject {
    Q_OBJECT
public:
    enum State { dsInactive, dsBrowse, dsEdit, dsInsert };

    // Identifies a record across edits, sorts, filters and re-fetches (by key values).
    struct Bookmark {
        quint64 generation = 0;
        int record = -1;
        QVariantList key;
        bool isNull() const { return record < 0 && key.isEmpty(); }
    };

    explicit TKvDataset(TKvDB* db = nullptr, QObject* parent = nullptr);
    ~TKvDataset() override;

    TKvDB* database() const { return m_db; }
    void setSQL(const QString& sql) { m_sql = sql; }
    const QString& sql() const { return m_sql; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool readOnly() const { return m_readOnly; }
    // An insert leaves null fields out so that the table's defaults apply; these fields are
    // written as NULL instead (a column whose default is a blank that means nothing).
    void setNullOnInsert(const QStringList& fields) { m_nullOnInsert = fields; }
    // The table edits are written to; by default the origin table of the first column.
    void setUpdateTable(const QString& table) { m_updateTable = table; }
    QString updateTable() const;
    // Key columns of the update table; by default its primary-key columns in the result.
    void setKeyFields(const QStringList& names) { m_keyFields = names; }
    QStringList keyFields() const;

    // Open runs the statement; Refresh re-runs it keeping sort and filter, and leaves the
    // current position at the same index (clamped) unless the caller repositions.
    void open();
    void close();
    void refresh();
    bool active() const { return m_state != dsInactive; }
    State state() const { return m_state; }

    // Fields
    int fieldCount() const { return int(m_fields.size()); }
    const TKvFieldDef& fieldDef(int i) const { return m_fields[size_t(i)]; }
    TKvFieldDef& fieldDef(int i) { return m_fields[size_t(i)]; }
    int fieldIndex(const QString& name) const; // -1 when absent; ignores case
    TKvField field(int i) { return TKvField(this, i); }
    TKvField fieldByName(const QString& name); // EDatabaseError when absent
    void setDisplayFormat(const QString& fieldName, const QString& format);
    // The default display and edit formats of each field kind.
    void applyDefaultFormats();

    // Navigation over the visible rows (filtered and sorted).
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.empty(); }
    int recNo() const { return m_cur; } // 0-based row of the view, -1 when empty
    bool setRecNo(int row);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    // Visible-row access for models and reports.
    const QVariant& value(int row, int col) const;
    QString displayText(int row, int col) const;
    QString displayText(int col, const QVariant& v) const;
    // The current record's value (the edit buffer while editing).
    QVariant currentValue(int col) const;

    Bookmark bookmark() const;
    bool bookmarkValid(const Bookmark& b) const;
    bool gotoBookmark(const Bookmark& b);
    // Exact match on one field among the visible rows; moves there and returns true.
    bool locate(const QString& fieldName, const QVariant& value);

    // Editing
    void edit();
    void insert(); // new record at the current row
    void append(); // new record at the end
    // v is brought to the field's kind. Text for a number field is the SQL form ("1250.5"): what a
    // user typed goes through ParseUserNumber first (TKvFieldLinks and TKvDatasetModel do).
    void setValue(int col, const QVariant& v);
    void post();
    void cancel();
    void deleteRecord();

    // Record filter: the keyword filter of the list screens, or any predicate on a record.
    // A keyword that is empty after trimming accepts every row; otherwise a row is accepted when
    // the upper-cased keyword (untrimmed) occurs in the upper-cased display texts of all its
    // fields, each followed by "|".
    // apply = false only remembers the keyword for the next open or refresh, which is about to
    // filter anyway (the list screens re-read on every search).
    void setKeywordFilter(const QString& keyword, bool apply = true);
    // List screens search as the user types: their rows' search texts are then built with
    // every fetch, so that no keystroke waits for them.
    void setSearchTextOnFetch(bool on) { m_searchOnFetch = on; }
    const QString& keywordFilter() const { return m_keyword; }
    void setFilter(std::function<bool(const TKvRecord&)> predicate);
    void clearFilter();

    // Client-side sort of the fetched rows; an empty field name restores the fetch order.
    void sortBy(const QString& fieldName, bool descending = false);
    const QString& sortField() const { return m_sortField; }
    bool sortDescending() const { return m_sortDesc; }

    // While disabled, changes are not announced; enabling announces one reset.
    void disableControls() { ++m_disabled; }
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

Q_SIGNALS:
    void dataReset();             // rows, order or filter changed
    void rowChanged(int row);     // one visible row's values changed
    void currentChanged(int row); // the current row moved
    void stateChanged(State state);

private:
    friend class TKvField;
    friend class TKvDB;

    void fetch();
    void rebuildView();
    void applySort();
    const QString& searchText(TKvRecord& r) const;
    void setCurrent(int row, bool announce = true);
    void announceReset();
    void checkBrowse(const char* what) const;
    TKvRecord& currentRecord();
    const TKvRecord& currentRecord() const;
    QVariantList keyOf(const std::vector<QVariant>& values) const;
    QStringList writableFields(QList<int>* indexes) const;
    void setState(State s);

    TKvDB* m_db;
    QString m_sql;
    bool m_readOnly = false;
    QStringList m_nullOnInsert;
    QString m_updateTable;
    QStringList m_keyFields;

    std::vector<TKvFieldDef> m_fields;
    std::deque<TKvRecord> m_records;
    std::vector<int> m_view; // visible row -> record index
    quint64 m_generation = 0;

    State m_state = dsInactive;
    int m_cur = -1;
    bool m_eof = true, m_bof = true;
    std::vector<QVariant> m_buffer; // edit buffer
    int m_insertRow = -1;           // where an inserted record goes in the view

    QString m_keyword;
    bool m_searchOnFetch = false;
    std::function<bool(const TKvRecord&)> m_predicate;
    QString m_sortField;
    bool m_sortDesc = false;
    int m_disabled = 0;
    bool m_resetPending = false;
};
