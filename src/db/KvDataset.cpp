/*
 * Implements an in-memory dataset over the result of one query. fetch reads every row through the
 * module's connection into m_records. m_view holds the indexes of the records that pass the
 * predicate and the keyword filter, in sort order, so every row number a screen sees is a position
 * in m_view and m_cur is one of them. Moving the cursor posts any pending edit first. Editing
 * works on m_buffer, a copy of the record whose values are coerced to the field types, and post
 * writes the buffer back with UPDATE or INSERT statements on the update table, keyed by the key
 * fields. While controls are disabled, notifications are held back and then sent as one reset.
 */
#include "KvDataset.h"

#include "KvDBModule.h"
#include "KvFunctions.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// value() returns this by reference for cells out of range, so it must outlive every caller, which
// a temporary would not.
const QVariant kNull;

// Decimal is a registered custom type, so it is recognised by meta type and never reaches the
// typeId switches below.
bool isDecimal(const QVariant& v) {
    return v.metaType() == QMetaType::fromType<Decimal>();
}

// A name that already starts with a backquote is left as it is, so a name quoted earlier is not
// wrapped a second time.
QString backquoted(const QString& name) {
    return name.startsWith(QLatin1Char('`')) ? name : QLatin1Char('`') + name + QLatin1Char('`');
}

// Dataset failures are thrown as the same exception type as statement errors, so one handler
// catches both; [[noreturn]] lets a branch end with it.
[[noreturn]] void dataError(const QString& msg) {
    throw EDatabaseError(0, msg);
}

// Integers and booleans convert exactly and floating values go through fromDouble; anything else
// is parsed from its trimmed text, so " 12.5 " gives 12.5 and "abc" throws EConvertError.
Decimal toDecimal(const QVariant& v) {
    if (isDecimal(v))
        return v.value<Decimal>();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return Decimal(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Decimal::fromDouble(v.toDouble());
    default: {
        bool ok = false;
        const QString text = v.toString().trimmed();
        Decimal d = Decimal::fromString(text, &ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' bukan bilangan yang sah").arg(text));
        return d;
    }
    }
}

// Brings a value given by a screen to the kind of its field, so that stored rows keep one
// type per column (display formats, sorting and change detection rely on it).
QVariant coerce(TFieldType type, const QVariant& v) {
    // An invalid or null input stays null for every field type, so clearing a field stores null
    // instead of 0 or an empty date.
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint: {
        bool ok = false;
        qint64 n = 0;
        if (isDecimal(v)) {
            const Decimal d = v.value<Decimal>();
            // A Decimal is accepted only when it has no fraction. Dividing its units by 10000
            // gives the integer: units 120000 give n = 12, while 12.5 fails the round test.
            ok = d.round(0) == d;
            n = d.units() / 10000;
        } else if (v.typeId() == QMetaType::QString) {
            const QString t = v.toString().trimmed();
            // Blank text counts as null, so an emptied edit box clears an integer field instead of
            // throwing.
            if (t.isEmpty())
                return QVariant();
            n = t.toLongLong(&ok);
        } else {
            n = v.toLongLong(&ok);
        }
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' bukan bilangan bulat yang sah").arg(v.toString()));
        // An int would wrap it round into another number.
        if (type != ftLargeint &&
            (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()))
            throw EConvertError(QStringLiteral("'%1' terlalu besar untuk disimpan").arg(n));
        return type == ftLargeint ? QVariant(n) : QVariant(int(n));
    }
    case ftCurrency: {
        // Blank text is null here as well; other values go through toDecimal, which throws
        // EConvertError for text that is not a number.
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return QVariant();
        return QVariant::fromValue(toDecimal(v));
    }
    case ftFloat: {
        if (isDecimal(v))
            return v.value<Decimal>().toDouble();
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' bukan bilangan yang sah").arg(v.toString()));
        return d;
    }
    // Date fields accept a QDate, the date part of a QDateTime, or ISO text in yyyy-MM-dd form;
    // anything else throws.
    case ftDate:
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (QDate d = QDate::fromString(v.toString(), Qt::ISODate); d.isValid())
            return d;
        throw EConvertError(QStringLiteral("'%1' bukan tanggal yang sah").arg(v.toString()));
    case ftDateTime:
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        // A bare date becomes the start of that day.
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().startOfDay();
        if (QDateTime d = QDateTime::fromString(v.toString(), Qt::ISODate); d.isValid())
            return d;
        throw EConvertError(QStringLiteral("'%1' bukan tanggal yang sah").arg(v.toString()));
    case ftTime:
        if (v.typeId() == QMetaType::QTime)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().time();
        // For time fields, a value that is neither a QTime nor a QDateTime is kept as its text,
        // without parsing.
        return v.toString();
    case ftBoolean:
        // Booleans, blobs and every other type use QVariant's own conversion and do not throw
        // here.
        return v.toBool();
    case ftBlob:
    case ftBytes:
        return v.toByteArray();
    default:
        return v.toString();
    }
}

// Equality as the user means it: 1 equals 1.0000, text compares exactly.
bool sameValue(const QVariant& a, const QVariant& b) {
    // Two nulls are equal and a null never equals a value, so post sees clearing a field as a
    // change.
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an && bn;
    // Values of the same type use QVariant equality. If either side is a Decimal they compare as
    // numbers, so int 1 equals Decimal 1.0000, and a side that cannot convert makes the pair
    // unequal instead of throwing.
    if (a.metaType() == b.metaType())
        return a == b;
    if (isDecimal(a) || isDecimal(b)) {
        try {
            return toDecimal(a) == toDecimal(b);
        } catch (const EConvertError&) {
            return false;
        }
    }
    // Other mixed types compare by their text, so int 5 equals the string "5".
    return a.toString() == b.toString();
}

// Sort key of one value; nulls sort first.
struct SortKey {
    // applySort fills only one of n, d or s, chosen by the field type. For numeric keys s stays a
    // null QString, and the comparison uses that to choose which member to compare.
    bool null = true;
    qint64 n = 0;
    double d = 0;
    QString s;
};

} // namespace

bool IsIntegerField(TFieldType t) {
    return t == ftSmallint || t == ftInteger || t == ftWord || t == ftLargeint;
}

// ftSmallint and ftBCD count as numeric here, but applyDefaultFormats gives them no default
// format.
bool IsNumericField(TFieldType t) {
    return IsIntegerField(t) || t == ftFloat || t == ftCurrency || t == ftBCD;
}

// Every field is first reset to its default format, so a field not named loses any earlier custom
// format. Pairs are taken up to the end of the shorter list.
void SetFieldFormats(TKvDataset* ds, const QStringList& fieldNames, const QStringList& formats) {
    if (!ds)
        return;
    ds->applyDefaultFormats();
    for (qsizetype i = 0; i < fieldNames.size() && i < formats.size(); ++i)
        ds->setDisplayFormat(fieldNames[i], formats[i]);
}

// Renders a value as SQL literal text for the statements post builds: null as null, numbers
// unquoted, booleans as BoolToInt's number, dates and times quoted, a non-empty byte array as 0x
// followed by its hex, and anything else through Quote.
QString SqlLiteral(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QStringLiteral("null");
    if (isDecimal(v))
        return v.value<Decimal>().toString();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toString();
    case QMetaType::Bool:
        return QString::number(BoolToInt(v.toBool()));
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToSQL(v.toDouble());
    case QMetaType::QDate:
        return QuotedDate(QStringLiteral("yyyy-mm-dd"), v.toDate().startOfDay());
    case QMetaType::QDateTime:
        return QuotedDateTime(v.toDateTime());
    case QMetaType::QTime:
        return Quote(v.toTime().toString(QStringLiteral("HH:mm:ss")));
    case QMetaType::QByteArray:
        // An empty byte array becomes an empty string literal, because the hex form needs at least
        // one digit.
        return v.toByteArray().isEmpty()
                   ? QStringLiteral("''")
                   : QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex());
    default:
        return Quote(v.toString());
    }
}

// ---------------------------------------------------------------------------------------

const TKvFieldDef& TKvField::def() const {
    // A field is only a pair of dataset and column index. Every accessor reads through the
    // dataset, so while editing it sees the edit buffer and otherwise the current row.
    return m_ds->fieldDef(m_index);
}
QVariant TKvField::value() const {
    return m_ds->currentValue(m_index);
}
bool TKvField::isNull() const {
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}
QString TKvField::asString() const {
    const QVariant v = value();
    if (isNull())
        return QString();
    if (isDecimal(v))
        return v.value<Decimal>().toString();
    // Dates and date-times use fixed patterns here, whatever the field's display format is.
    if (v.typeId() == QMetaType::QDateTime)
        return FormatDate(QStringLiteral("yyyy-mm-dd hh:nn:ss"), v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return FormatDateOnly(QStringLiteral("yyyy-mm-dd"), v.toDate().startOfDay());
    return v.toString();
}
int TKvField::asInteger() const {
    // The numeric readers go through coerce: null reads as 0, while text that is not a number, or
    // a Decimal with a fraction read as an integer, throws EConvertError.
    return isNull() ? 0 : coerce(ftInteger, value()).toInt();
}
qint64 TKvField::asLargeInt() const {
    return isNull() ? 0 : coerce(ftLargeint, value()).toLongLong();
}
double TKvField::asFloat() const {
    return isNull() ? 0.0 : coerce(ftFloat, value()).toDouble();
}
Decimal TKvField::asDecimal() const {
    return isNull() ? Decimal() : toDecimal(value());
}
bool TKvField::asBoolean() const {
    return !isNull() && value().toBool();
}
QDateTime TKvField::asDateTime() const {
    return isNull() ? QDateTime() : coerce(ftDateTime, value()).toDateTime();
}
QDate TKvField::asDate() const {
    return isNull() ? QDate() : coerce(ftDate, value()).toDate();
}
QByteArray TKvField::asBytes() const {
    return isNull() ? QByteArray() : value().toByteArray();
}
QString TKvField::displayText() const {
    // Uses the field's display format, the same text the grids and the keyword search show.
    return m_ds->displayText(m_index, value());
}
void TKvField::setValue(const QVariant& v) {
    // Writes into the edit buffer, coerced to the field type; it throws unless the dataset is in
    // edit or insert state.
    m_ds->setValue(m_index, v);
}

// ---------------------------------------------------------------------------------------

TKvDataset::TKvDataset(TKvDB* db, QObject* parent) : QObject(parent), m_db(db ? db : TKvDB::instance()) {}

TKvDataset::~TKvDataset() = default;

// An explicit update table wins. Otherwise the origin table of the first field that has one is
// used, so a join query writes to the table of its first column that has an origin table.
QString TKvDataset::updateTable() const {
    if (!m_updateTable.isEmpty())
        return m_updateTable;
    for (const TKvFieldDef& f : m_fields)
        if (!f.originTable.isEmpty())
            return f.originTable;
    return QString();
}

// Without explicit keys, the key is the primary-key columns that come from the update table;
// primary keys of the other joined tables are ignored.
QStringList TKvDataset::keyFields() const {
    if (!m_keyFields.isEmpty())
        return m_keyFields;
    QStringList keys;
    const QString table = updateTable();
    for (const TKvFieldDef& f : m_fields)
        if (f.primaryKey && f.originTable.compare(table, Qt::CaseInsensitive) == 0)
            keys << f.name;
    return keys;
}

void TKvDataset::setState(State s) {
    // stateChanged is sent only on a real change.
    if (m_state == s)
        return;
    m_state = s;
    Q_EMIT stateChanged(s);
}

void TKvDataset::fetch() {
    if (!m_db)
        dataError(QStringLiteral("Tidak ada koneksi database"));
    std::vector<TKvFieldDef> fields;
    std::deque<TKvRecord> records;
    // The new read goes into local containers, so when the statement throws, the old fields and
    // records stay as they were.
    m_db->fetch(m_sql, fields, records);
    // Keep what screens set on the fields (titles, formats, visibility) across re-reads.
    std::vector<TKvFieldDef> old;
    old.swap(m_fields);
    m_fields = std::move(fields);
    // Defaults are applied first and then replaced by the kept settings. Settings are matched by
    // name and type, so a column whose type changed gets fresh defaults.
    applyDefaultFormats();
    for (TKvFieldDef& f : m_fields) {
        for (const TKvFieldDef& o : old) {
            if (o.name == f.name && o.type == f.type) {
                f.displayLabel = o.displayLabel;
                f.displayFormat = o.displayFormat;
                f.editFormat = o.editFormat;
                f.visible = o.visible;
                break;
            }
        }
    }
    m_records = std::move(records);
    // A new generation makes bookmarks taken before this read fall back to matching by key,
    // because a record index may now point at another row.
    ++m_generation;
    // With m_searchOnFetch set, search texts are built now instead of at the first keyword filter.
    if (m_searchOnFetch)
        for (TKvRecord& r : m_records)
            searchText(r);
}

void TKvDataset::applyDefaultFormats() {
    // Sets each field's display and edit formats from its type alone, replacing any custom format.
    // Types not listed get empty formats, and displayText shows those as plain text.
    bool changed = false;
    for (TKvFieldDef& f : m_fields) {
        QString display, edit;
        switch (f.type) {
        case ftDate:
            display = QStringLiteral("dd MMM yyyy");
            break;
        case ftTime:
            display = QStringLiteral("HH:nn");
            break;
        case ftDateTime:
            display = QStringLiteral("dd MMM yyyy HH:nn");
            break;
        case ftInteger:
        case ftWord:
        case ftLargeint:
            display = QStringLiteral(",0");
            edit = QStringLiteral("0");
            break;
        case ftFloat:
        case ftCurrency:
            display = QStringLiteral(",0.");
            edit = QStringLiteral("0.####");
            break;
        default:
            break;
        }
        // Only the display format affects the search texts, so a change to an edit format alone
        // does not invalidate them.
        changed = changed || f.displayFormat != display;
        f.displayFormat = display;
        f.editFormat = edit;
    }
    // The search texts hold display texts; keep them unless a format really changed.
    if (changed)
        for (TKvRecord& r : m_records)
            r.searchValid = false;
}

void TKvDataset::setDisplayFormat(const QString& fieldName, const QString& format) {
    // Unknown names are ignored, and so are fields that are not numbers or dates, because
    // displayText applies formats only to those. A real change invalidates every search text and
    // resets the attached views so they redraw.
    const int i = fieldIndex(fieldName);
    if (i < 0)
        return;
    TKvFieldDef& f = m_fields[size_t(i)];
    if (f.displayFormat == format)
        return;
    if (IsNumericField(f.type) || f.type == ftDate || f.type == ftTime || f.type == ftDateTime) {
        f.displayFormat = format;
        for (TKvRecord& r : m_records)
            r.searchValid = false;
        announceReset();
    }
}

void TKvDataset::open() {
    // Does nothing when already active. The view is built with the current filter and sort, and
    // the cursor goes to row 0, or -1 when empty, without its own signal, since announceReset
    // sends currentChanged.
    if (active())
        return;
    fetch();
    setState(dsBrowse);
    rebuildView();
    setCurrent(m_view.empty() ? -1 : 0, false);
    announceReset();
}

void TKvDataset::close() {
    // Field definitions, filter and sort settings are kept, so a later open applies them again and
    // fetch can carry the field settings over.
    if (!active())
        return;
    m_buffer.clear();
    m_records.clear();
    m_view.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    setState(dsInactive);
    announceReset();
}

void TKvDataset::refresh() {
    // An inactive dataset is simply opened. A pending edit or insert is posted first, because
    // fetch replaces the record it belongs to. The cursor keeps its row number, clamped, and not
    // its record: at row 4 of 5, a read returning 3 rows puts it on row 2.
    if (!active()) {
        open();
        return;
    }
    if (m_state != dsBrowse)
        post();
    const int keep = m_cur;
    fetch();
    rebuildView();
    setCurrent(m_view.empty() ? -1 : std::clamp(keep, 0, int(m_view.size()) - 1), false);
    announceReset();
}

int TKvDataset::fieldIndex(const QString& name) const {
    // Case-insensitive linear search: with duplicate names the first one wins, and -1 means
    // absent.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TKvField TKvDataset::fieldByName(const QString& name) {
    const int i = fieldIndex(name);
    if (i < 0)
        dataError(QStringLiteral("Field '%1' tidak ditemukan").arg(name));
    return TKvField(this, i);
}

// --- view, filter, sort -----------------------------------------------------------------

const QString& TKvDataset::searchText(TKvRecord& r) const {
    // Built only when needed and cached in the record until searchValid is cleared. It is each
    // field's display text followed by '|', upper-cased, so values 12 and 3 give "12|3|", which a
    // keyword of 123 does not match.
    if (!r.searchValid) {
        QString text;
        text.reserve(int(r.values.size()) * 12);
        for (size_t i = 0; i < r.values.size(); ++i) {
            text += displayText(int(i), r.values[i]);
            text += QLatin1Char('|');
        }
        // Most texts are ASCII; upper-casing them in place avoids a second pass and copy.
        bool ascii = true;
        for (QChar& c : text) {
            const char16_t u = c.unicode();
            // At the first non-ASCII character the in-place pass stops, and toUpper then converts
            // the whole text, including the part already changed.
            if (u >= 0x80) {
                ascii = false;
                break;
            }
            if (u >= u'a' && u <= u'z')
                c = QChar(char16_t(u - 32));
        }
        r.searchText = ascii ? std::move(text) : text.toUpper();
        r.searchValid = true;
    }
    return r.searchText;
}

void TKvDataset::rebuildView() {
    // The view holds the indexes of undeleted records, in record order until applySort runs. An
    // all-blank keyword means no keyword filter; otherwise the upper-cased keyword must appear as
    // a substring of the search text.
    m_view.clear();
    m_view.reserve(m_records.size());
    if (m_keyword.trimmed().isEmpty() && !m_predicate) {
        for (size_t i = 0; i < m_records.size(); ++i)
            if (!m_records[i].deleted)
                m_view.push_back(int(i));
    } else {
        const QString upper = m_keyword.toUpper();
        const bool useKeyword = !m_keyword.trimmed().isEmpty();
        for (size_t i = 0; i < m_records.size(); ++i) {
            TKvRecord& r = m_records[i];
            // The predicate is tested first, so a search text is built only for records that pass
            // it.
            if (r.deleted || (m_predicate && !m_predicate(r)))
                continue;
            if (useKeyword && !searchText(r).contains(upper))
                continue;
            m_view.push_back(int(i));
        }
    }
    applySort();
}

void TKvDataset::applySort() {
    // Keys are computed once for each view row, and then a permutation of positions is
    // stable-sorted, so rows with equal keys keep their current view order.
    const int col = m_sortField.isEmpty() ? -1 : fieldIndex(m_sortField);
    if (col < 0)
        return; // fetch order: the view was built in record order
    const TFieldType type = m_fields[size_t(col)].type;
    std::vector<SortKey> keys(m_view.size());
    for (size_t i = 0; i < m_view.size(); ++i) {
        const QVariant& v = m_records[size_t(m_view[i])].values[size_t(col)];
        SortKey& k = keys[i];
        if (!v.isValid() || v.isNull())
            continue;
        k.null = false;
        if (isDecimal(v)) {
            // Decimals sort by their fixed-point units, which is exact: 1.5 and 1.25 compare as
            // 15000 and 12500.
            k.n = v.value<Decimal>().units();
        } else if (IsIntegerField(type) || type == ftBoolean) {
            k.n = v.toLongLong();
        } else if (type == ftFloat) {
            k.d = v.toDouble();
        } else if (type == ftDate) {
            k.n = v.toDate().toJulianDay();
        } else if (type == ftDateTime) {
            const QDateTime dt = v.toDateTime();
            // Julian day times 86400000 plus milliseconds into the day gives one integer that
            // orders by date and then by time.
            k.n = dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay();
        } else if (type == ftTime && v.typeId() == QMetaType::QTime) {
            k.n = v.toTime().msecsSinceStartOfDay();
        } else {
            k.s = v.toString().toCaseFolded(); // folded once, so comparisons can be plain
        }
    }
    auto less = [&](const SortKey& a, const SortKey& b) {
        // Nulls sort first when ascending; the descending sort swaps the arguments, so there they
        // sort last.
        if (a.null || b.null)
            return a.null && !b.null;
        // A non-null s marks a text key; otherwise ftFloat fields compare d and every other type
        // compares n.
        if (!a.s.isNull() || !b.s.isNull())
            return a.s < b.s;
        if (type == ftFloat)
            return a.d < b.d;
        return a.n < b.n;
    };
    std::vector<int> order(m_view.size());
    std::iota(order.begin(), order.end(), 0);
    // Descending swaps the comparison's arguments instead of reversing the result, so ties still
    // keep their order.
    if (m_sortDesc)
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return less(keys[size_t(b)], keys[size_t(a)]); });
    else
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return less(keys[size_t(a)], keys[size_t(b)]); });
    std::vector<int> view(m_view.size());
    for (size_t i = 0; i < order.size(); ++i)
        view[i] = m_view[size_t(order[i])];
    m_view.swap(view);
}

void TKvDataset::setKeywordFilter(const QString& keyword, bool apply) {
    // With apply false the keyword is only stored, and it takes effect at the next rebuild of the
    // view by open, refresh or setFilter. Otherwise the cursor stays on its record if the record
    // still passes, and moves to the first row if it does not.
    if (keyword == m_keyword)
        return;
    if (!apply) {
        m_keyword = keyword;
        return;
    }
    const int record = m_cur >= 0 ? m_view[size_t(m_cur)] : -1;
    m_keyword = keyword;
    rebuildView();
    auto it = std::find(m_view.begin(), m_view.end(), record);
    setCurrent(it != m_view.end() ? int(it - m_view.begin()) : (m_view.empty() ? -1 : 0), false);
    announceReset();
}

void TKvDataset::setFilter(std::function<bool(const TKvRecord&)> predicate) {
    // Replaces any earlier predicate, and the keyword filter still applies on top of it; the
    // cursor goes to the first row.
    m_predicate = std::move(predicate);
    rebuildView();
    setCurrent(m_view.empty() ? -1 : 0, false);
    announceReset();
}

void TKvDataset::clearFilter() {
    // Clears both the predicate and the keyword.
    m_predicate = nullptr;
    m_keyword.clear();
    rebuildView();
    setCurrent(m_view.empty() ? -1 : 0, false);
    announceReset();
}

void TKvDataset::sortBy(const QString& fieldName, bool descending) {
    // The cursor follows its record. An empty field name restores fetch order by sorting the
    // record indexes, because the view is built in ascending record order; records added by post
    // have the highest indexes and so go to the end.
    const int record = m_cur >= 0 ? m_view[size_t(m_cur)] : -1;
    m_sortField = fieldName;
    m_sortDesc = descending;
    if (fieldName.isEmpty())
        std::sort(m_view.begin(), m_view.end());
    else
        applySort();
    auto it = std::find(m_view.begin(), m_view.end(), record);
    setCurrent(it != m_view.end() ? int(it - m_view.begin()) : (m_view.empty() ? -1 : 0), false);
    announceReset();
}

// --- navigation --------------------------------------------------------------------------

void TKvDataset::setCurrent(int row, bool announce) {
    // No range check is made. bof and eof are both true only for an empty view, and the navigation
    // methods set one of them afterwards. currentChanged is skipped while controls are disabled;
    // enableControls announces the position later.
    m_cur = row;
    m_bof = m_eof = m_view.empty();
    if (announce && !controlsDisabled())
        Q_EMIT currentChanged(m_cur);
}

bool TKvDataset::setRecNo(int row) {
    // A row out of range returns false without posting the pending edit.
    if (row < 0 || row >= int(m_view.size()))
        return false;
    checkBrowse("pindah baris");
    setCurrent(row);
    return true;
}

void TKvDataset::first() {
    checkBrowse("pindah baris");
    setCurrent(m_view.empty() ? -1 : 0);
    // bof is set after setCurrent, which clears it for a view that is not empty.
    m_bof = true;
}

void TKvDataset::last() {
    checkBrowse("pindah baris");
    setCurrent(int(m_view.size()) - 1);
    m_eof = true;
}

void TKvDataset::next() {
    checkBrowse("pindah baris");
    // At the last row the cursor stays and only eof is set, so a loop calling next until eof ends
    // after the last row.
    if (m_cur + 1 < int(m_view.size())) {
        setCurrent(m_cur + 1);
    } else {
        m_eof = true;
        m_bof = m_view.empty();
    }
}

void TKvDataset::prior() {
    checkBrowse("pindah baris");
    // At the first row the cursor stays and only bof is set.
    if (m_cur > 0) {
        setCurrent(m_cur - 1);
    } else {
        m_bof = true;
        m_eof = m_view.empty();
    }
}

// Moving away from a record while it is being edited posts it first, as the grids expect.
void TKvDataset::checkBrowse(const char*) const {
    // The cast lets const callers post. post may throw, and then the callers never reach their
    // setCurrent, so the cursor does not move.
    if (m_state == dsEdit || m_state == dsInsert)
        const_cast<TKvDataset*>(this)->post();
}

const QVariant& TKvDataset::value(int row, int col) const {
    // row is a view position, not a record index; any cell out of range gives the shared null
    // instead of throwing.
    if (row < 0 || row >= int(m_view.size()) || col < 0 || col >= int(m_fields.size()))
        return kNull;
    return m_records[size_t(m_view[size_t(row)])].values[size_t(col)];
}

QString TKvDataset::displayText(int row, int col) const {
    return displayText(col, value(row, col));
}

QString TKvDataset::displayText(int col, const QVariant& v) const {
    // A display format is applied to Decimal, int, long long, double, date, date-time and time
    // values, and a time is formatted as a date-time on a fixed base day so the date formatter can
    // be reused. Without a format, booleans show Ya or Tidak, blobs show a placeholder and doubles
    // go through FloatText.
    if (!v.isValid() || v.isNull())
        return QString();
    const TKvFieldDef& f = m_fields[size_t(col)];
    if (!f.displayFormat.isEmpty()) {
        if (isDecimal(v))
            return FormatFloat(f.displayFormat, v.value<Decimal>());
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            return FormatFloat(f.displayFormat, v.toDouble());
        case QMetaType::QDate:
            return FormatDateOnly(f.displayFormat, v.toDate());
        case QMetaType::QDateTime:
            return FormatDate(f.displayFormat, v.toDateTime());
        case QMetaType::QTime:
            return FormatDate(f.displayFormat, QDateTime(QDate(1899, 12, 30), v.toTime()));
        default:
            break;
        }
    }
    if (isDecimal(v))
        return v.value<Decimal>().toString();
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Ya") : QStringLiteral("Tidak");
    case QMetaType::QByteArray:
        return QStringLiteral("(BLOB)");
    case QMetaType::Double:
        return FloatText(v.toDouble());
    default:
        return v.toString();
    }
}

TKvRecord& TKvDataset::currentRecord() {
    // The caller must have a current row, m_cur >= 0; no check is made here.
    return m_records[size_t(m_view[size_t(m_cur)])];
}
const TKvRecord& TKvDataset::currentRecord() const {
    return m_records[size_t(m_view[size_t(m_cur)])];
}

QVariant TKvDataset::currentValue(int col) const {
    // While editing or inserting, fields read the buffer, so screens show values not yet saved. In
    // browse state they read the current record, or null when there is no current row.
    if (col < 0 || col >= int(m_fields.size()))
        return QVariant();
    if (m_state == dsEdit || m_state == dsInsert)
        return m_buffer[size_t(col)];
    if (m_cur < 0)
        return QVariant();
    return currentRecord().values[size_t(col)];
}

QVariantList TKvDataset::keyOf(const std::vector<QVariant>& values) const {
    // Values follow keyFields order, and key names with no matching field are skipped, so the list
    // can be shorter than keyFields.
    QVariantList key;
    for (const QString& name : keyFields()) {
        const int i = fieldIndex(name);
        if (i >= 0)
            key << values[size_t(i)];
    }
    return key;
}

TKvDataset::Bookmark TKvDataset::bookmark() const {
    // Stores both the record index with its generation and the key values. With no current row a
    // default Bookmark is returned.
    Bookmark b;
    if (m_cur < 0)
        return b;
    b.generation = m_generation;
    b.record = m_view[size_t(m_cur)];
    b.key = keyOf(currentRecord().values);
    return b;
}

namespace {
int findRow(const std::vector<int>& view, const std::deque<TKvRecord>& records, quint64 generation,
            const TKvDataset::Bookmark& b,
            const std::function<QVariantList(const std::vector<QVariant>&)>& keyOf) {
    // Fast path: same generation and the record index still in the view. Otherwise, as after a
    // refresh, the first view row whose key values all match by sameValue is taken, so key int 7
    // matches Decimal 7.0000. The result is -1 when neither matches or the bookmark has no key.
    if (b.generation == generation && b.record >= 0) {
        auto it = std::find(view.begin(), view.end(), b.record);
        if (it != view.end())
            return int(it - view.begin());
    }
    if (b.key.isEmpty())
        return -1;
    for (size_t i = 0; i < view.size(); ++i) {
        const QVariantList k = keyOf(records[size_t(view[i])].values);
        bool same = k.size() == b.key.size();
        for (int j = 0; same && j < k.size(); ++j)
            same = sameValue(k[j], b.key[j]);
        if (same)
            return int(i);
    }
    return -1;
}
} // namespace

bool TKvDataset::bookmarkValid(const Bookmark& b) const {
    return findRow(m_view, m_records, m_generation, b, [this](const auto& v) { return keyOf(v); }) >= 0;
}

bool TKvDataset::gotoBookmark(const Bookmark& b) {
    // The pending edit is posted only when the bookmark is found; a bookmark not found leaves the
    // cursor and the edit as they are.
    const int row = findRow(m_view, m_records, m_generation, b, [this](const auto& v) { return keyOf(v); });
    if (row < 0)
        return false;
    checkBrowse("pindah baris");
    setCurrent(row);
    return true;
}

bool TKvDataset::locate(const QString& fieldName, const QVariant& value) {
    // Finds the first view row whose value matches by sameValue, so text "5" finds int 5. For an
    // unknown field or no match it returns false and the cursor stays.
    const int col = fieldIndex(fieldName);
    if (col < 0)
        return false;
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (sameValue(m_records[size_t(m_view[i])].values[size_t(col)], value)) {
            checkBrowse("pindah baris");
            setCurrent(int(i));
            return true;
        }
    }
    return false;
}

// --- editing -----------------------------------------------------------------------------

void TKvDataset::edit() {
    if (!active())
        dataError(QStringLiteral("Data belum dibuka"));
    // Calling edit while already editing does nothing.
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    if (m_readOnly)
        dataError(QStringLiteral("Data hanya dapat dibaca"));
    // With no current row, edit starts an append instead.
    if (m_cur < 0) {
        append();
        return;
    }
    // The buffer is a copy of the values, so cancel only has to drop it.
    m_buffer = currentRecord().values;
    setState(dsEdit);
}

void TKvDataset::insert() {
    if (!active())
        dataError(QStringLiteral("Data belum dibuka"));
    if (m_readOnly)
        dataError(QStringLiteral("Data hanya dapat dibaca"));
    // A pending edit or insert is posted before the new buffer replaces it.
    checkBrowse("tambah");
    m_buffer.assign(m_fields.size(), QVariant());
    // When posted, the new record goes at the cursor's view row, or at row 0 when there is none.
    m_insertRow = std::max(m_cur, 0);
    setState(dsInsert);
}

void TKvDataset::append() {
    insert();
    // Set after insert, so the posted record goes after the last view row.
    m_insertRow = int(m_view.size());
}

void TKvDataset::setValue(int col, const QVariant& v) {
    if (m_state != dsEdit && m_state != dsInsert)
        dataError(QStringLiteral("Data tidak dalam mode ubah atau tambah"));
    if (col < 0 || col >= int(m_fields.size()))
        dataError(QStringLiteral("Field ke-%1 tidak ada").arg(col));
    // Values are coerced on entry, so bad input throws EConvertError here and never reaches post.
    m_buffer[size_t(col)] = coerce(m_fields[size_t(col)].type, v);
}

QStringList TKvDataset::writableFields(QList<int>* indexes) const {
    // Returns the origin names of the columns that come from the update table, with their field
    // indexes in the same order. Computed columns and the columns of other joined tables are never
    // written.
    QStringList names;
    const QString table = updateTable();
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const TKvFieldDef& f = m_fields[i];
        if (!f.originName.isEmpty() && f.originTable.compare(table, Qt::CaseInsensitive) == 0) {
            names << f.originName;
            indexes->append(int(i));
        }
    }
    return names;
}

void TKvDataset::post() {
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    const QString table = updateTable();
    // With no update table nothing can be written, and the edit stays pending.
    if (table.isEmpty())
        dataError(QStringLiteral("Tabel tujuan penyimpanan tidak diketahui"));
    QList<int> writable;
    writableFields(&writable);

    QStringList fields, values;
    if (m_state == dsEdit) {
        const TKvRecord& old = currentRecord();
        // Only columns whose value changed by sameValue go into the UPDATE, so turning 1000 into
        // 1000.0000 writes nothing.
        for (int i : writable) {
            if (!sameValue(old.values[size_t(i)], m_buffer[size_t(i)])) {
                fields << backquoted(m_fields[size_t(i)].originName);
                values << SqlLiteral(m_buffer[size_t(i)]);
            }
        }
        // With no changes no statement runs, but the record still takes the buffer and the state
        // returns to browse.
        if (!fields.isEmpty()) {
            QStringList whereFields, whereValues;
            for (const QString& k : keyFields()) {
                const int i = fieldIndex(k);
                whereFields << backquoted(
                    m_fields[size_t(i)].originName.isEmpty() ? k : m_fields[size_t(i)].originName);
                // The WHERE clause uses the old values, so an edit of a key column still finds its
                // row.
                whereValues << SqlLiteral(old.values[size_t(i)]);
            }
            if (whereFields.isEmpty())
                dataError(
                    QStringLiteral("Tabel %1 tidak memiliki kunci untuk menyimpan perubahan").arg(table));
            ExecUpdate(backquoted(table), fields, values, whereFields, whereValues, false, m_db);
            // Zero affected rows is reported as the row having been removed. The throw comes
            // before the buffer is cleared, so the edit stays pending and the user can cancel it.
            if (m_db->affectedRows() == 0)
                dataError(
                    QStringLiteral("Data tidak ditemukan lagi; mungkin sudah dihapus oleh pengguna lain"));
        }
        TKvRecord& rec = currentRecord();
        rec.values = m_buffer;
        rec.searchValid = false;
        m_buffer.clear();
        setState(dsBrowse);
        // Only the row is announced and the view is not rebuilt, so an edited row stays where it
        // is even if it no longer fits the filter or sort.
        if (!controlsDisabled())
            Q_EMIT rowChanged(m_cur);
        return;
    }

    // insert: null fields are left out so that the table's defaults apply
    for (int i : writable) {
        // A null is written only for fields listed in m_nullOnInsert, which replaces a column
        // default with null.
        if ((m_buffer[size_t(i)].isValid() && !m_buffer[size_t(i)].isNull()) ||
            m_nullOnInsert.contains(m_fields[size_t(i)].name, Qt::CaseInsensitive)) {
            fields << backquoted(m_fields[size_t(i)].originName);
            values << SqlLiteral(m_buffer[size_t(i)]);
        }
    }
    // When every field is null, an empty column list inserts a row made of the table's defaults.
    if (fields.isEmpty())
        m_db->Execute(QStringLiteral("INSERT INTO %1 () VALUES ()").arg(backquoted(table)));
    else
        ExecInsert(backquoted(table), fields, values, false, m_db);
    for (int i : writable) {
        const TKvFieldDef& f = m_fields[size_t(i)];
        // An auto-increment field left null takes the server's last insert id, so the new record
        // can later be edited or deleted by its key; only a positive id is taken.
        if (f.autoIncrement && m_buffer[size_t(i)].isNull() && m_db->lastInsertId() > 0)
            m_buffer[size_t(i)] = coerce(f.type, QVariant(qint64(m_db->lastInsertId())));
    }
    // The record is added at the end of m_records but placed in the view at m_insertRow, clamped
    // to the view's size; neither the filter nor the sort is applied to it.
    TKvRecord& rec = m_records.emplace_back();
    rec.values = std::move(m_buffer);
    m_buffer.clear();
    const int row = std::clamp(m_insertRow, 0, int(m_view.size()));
    m_view.insert(m_view.begin() + row, int(m_records.size()) - 1);
    setState(dsBrowse);
    setCurrent(row, false);
    announceReset();
}

void TKvDataset::cancel() {
    // Drops the buffer. For an insert nothing was added yet, so the view stays as it was.
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    m_buffer.clear();
    setState(dsBrowse);
    if (!controlsDisabled())
        Q_EMIT currentChanged(m_cur);
}

void TKvDataset::deleteRecord() {
    // During an insert, deleting only cancels it. A pending edit is cancelled, not posted, before
    // the DELETE runs.
    if (m_state == dsInsert) {
        cancel();
        return;
    }
    if (!active() || m_cur < 0)
        dataError(QStringLiteral("Tidak ada data yang dapat dihapus"));
    if (m_readOnly)
        dataError(QStringLiteral("Data hanya dapat dibaca"));
    if (m_state == dsEdit)
        cancel();
    const QString table = updateTable();
    QStringList whereFields, whereValues;
    const TKvRecord& rec = currentRecord();
    for (const QString& k : keyFields()) {
        const int i = fieldIndex(k);
        whereFields << backquoted(m_fields[size_t(i)].originName.isEmpty() ? k
                                                                           : m_fields[size_t(i)].originName);
        whereValues << SqlLiteral(rec.values[size_t(i)]);
    }
    if (table.isEmpty() || whereFields.isEmpty())
        dataError(QStringLiteral("Tabel %1 tidak memiliki kunci untuk menghapus data").arg(table));
    ExecDelete(backquoted(table), whereFields, whereValues, false, m_db);
    // The record is only marked deleted, so record indexes held by the view and by bookmarks keep
    // pointing at the same records. The cursor keeps its row number, now the next record, or moves
    // to the new last row: deleting row 4 of 5 leaves it on row 3.
    currentRecord().deleted = true;
    m_view.erase(m_view.begin() + m_cur);
    setCurrent(m_view.empty() ? -1 : std::min(m_cur, int(m_view.size()) - 1), false);
    announceReset();
}

// --- notifications -----------------------------------------------------------------------

void TKvDataset::announceReset() {
    // While controls are disabled the reset is only remembered. Otherwise dataReset comes before
    // currentChanged, so views reload before they move to the row.
    if (controlsDisabled()) {
        m_resetPending = true;
        return;
    }
    m_resetPending = false;
    Q_EMIT dataReset();
    Q_EMIT currentChanged(m_cur);
}

void TKvDataset::enableControls() {
    // Calls nest: each disable needs one enable, and extra enables never take the count below
    // zero. Every call that leaves the count at zero sends the reset and the position, whether or
    // not anything was pending.
    if (m_disabled > 0)
        --m_disabled;
    if (m_disabled == 0) {
        // Positioning while disabled is announced together with the data.
        m_resetPending = false;
        Q_EMIT dataReset();
        Q_EMIT currentChanged(m_cur);
    }
}
