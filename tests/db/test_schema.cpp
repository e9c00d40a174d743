// The schema the creation script builds: compared table by table with the listing in
// schema_expected.txt, then the rules its keys and defaults enforce on data.
#include "KvDBModule.h"
#include "KvDBScripts.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// Default engine for every Table. The listing has no keyword that sets an engine, so each listed
// table expects this one, and readDatabase overwrites it with what the server reports.
const QString kEngine = QStringLiteral("InnoDB");
// Same for the table collation. compareTable also requires it of every database column that has a
// collation, whatever the listing says.
const QString kCollation = QStringLiteral("utf8mb3_general_ci");

// One column, either as the listing gives it or as information_schema.COLUMNS reports it.
// compareTable matches each field by exact text, so the listing must spell types, defaults and
// extras as the server does.
struct Column {
    QString type;
    QString nullability;  // "null" or "not null"
    QString defaultValue; // as COLUMN_DEFAULT shows it; "-" for none
    QString extra;
    QString comment;
    QString collation; // actual side only
};

// An index's uniqueness and its columns in key order. On the database side a prefix index column
// appears as "name(length)", so the listing must write it that way too.
struct Index {
    bool unique = false;
    QStringList columns;
};

// A foreign key with its referencing and referenced columns in matching order. compareTable
// compares keys only through describe, so every field must match exactly, including the text of
// the delete and update rules.
struct ForeignKey {
    QStringList columns;
    QString refTable;
    QStringList refColumns;
    QString onDelete;
    QString onUpdate;
};

// A table on either side of the comparison. columnOrder keeps positions and columns gives lookup
// by name; readListing keeps the two in step by refusing a repeated column.
struct Table {
    QStringList columnOrder;
    QMap<QString, Column> columns;
    QMap<QString, Index> indexes; // the primary key under "PRIMARY"
    QMap<QString, ForeignKey> foreignKeys;
    QString engine = kEngine;
    QString collation = kCollation;
    // Expected CREATE_OPTIONS text. It stays empty unless the listing has an options line, so a
    // table created with options needs one.
    QString options;
};

using Tables = QMap<QString, Table>;

// Splits on commas and trims each entry, so "kodebarang, idgudang" gives ["kodebarang",
// "idgudang"]. An empty text gives one empty entry, not an empty list.
QStringList columnList(const QString& text) {
    QStringList list;
    for (const QString& c : text.split(QLatin1Char(',')))
        list << c.trimmed();
    return list;
}

// Renders an index for messages. A non-unique index ix on (a, b) becomes "INDEX ix (a, b)", and
// the primary key becomes "PRIMARY KEY (...)" whatever its unique flag.
QString describe(const QString& name, const Index& i) {
    const QString kind = name == QLatin1String("PRIMARY") ? QStringLiteral("PRIMARY KEY")
                         : i.unique                       ? QStringLiteral("UNIQUE ") + name
                                                          : QStringLiteral("INDEX ") + name;
    return QStringLiteral("%1 (%2)").arg(kind, i.columns.join(QStringLiteral(", ")));
}

// Renders a foreign key as one string, used both for messages and for comparison, e.g. "(a, b) ->
// t(x, y) on delete CASCADE on update CASCADE".
QString describe(const ForeignKey& f) {
    return QStringLiteral("(%1) -> %2(%3) on delete %4 on update %5")
        .arg(f.columns.join(QStringLiteral(", ")), f.refTable, f.refColumns.join(QStringLiteral(", ")),
             f.onDelete, f.onUpdate);
}

// Malformed lines fail the test with their line number and are skipped.
Tables readListing(const QString& path) {
    // Builds the expected Tables from the listing. Each line is a keyword, a space, then
    // '|'-separated trimmed fields, and lines after a "table" line describe that table until the
    // next one. Blank lines and lines starting with '#' are ignored.
    Tables tables;
    QFile file(path);
    // An unreadable listing fails the test and yields no tables, so differences then also reports
    // every database table as unexpected.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "Cannot read " << path.toStdString();
        return tables;
    }
    // Matches the referenced side of an fk line, "table(col, col)", capturing the table name and
    // the column text.
    static const QRegularExpression reference(QStringLiteral("^(\\w+)\\(([^)]*)\\)$"));
    QTextStream in(&file);
    // The table that the following lines add to. It is null until the first "table" line, so lines
    // before that are reported rather than stored.
    Table* table = nullptr;
    for (int lineNo = 1; !in.atEnd(); ++lineNo) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The keyword ends at the first space. With no space, blank is -1 and the whole line is
        // reported below.
        const qsizetype blank = line.indexOf(QLatin1Char(' '));
        const QString keyword = line.left(blank);
        QStringList f;
        // "unique kode | kode" gives the keyword "unique" and the fields ["kode", "kode"].
        for (const QString& field : line.mid(blank + 1).split(QLatin1Char('|')))
            f << field.trimmed();
        // Reports a malformed line with its path and line number and lets parsing go on, so one
        // run shows every problem in the listing.
        const auto bad = [&](const char* why) {
            ADD_FAILURE() << path.toStdString() << ":" << lineNo << ": " << why << ": " << line.toStdString();
        };
        if (blank < 0) {
            bad("no fields");
        } else if (keyword == QLatin1String("table")) {
            // A repeated table is reported, but the pointer still moves to the existing entry, and
            // later lines merge into it.
            if (tables.contains(f[0]))
                bad("table listed twice");
            table = &tables[f[0]];
        } else if (!table) {
            bad("before the first table");
        } else if (keyword == QLatin1String("col")) {
            // A column line needs name, type, nullability and default. Extra and comment are
            // optional; value() fills them with empty strings, which must then match an empty
            // EXTRA or COLUMN_COMMENT.
            if (f.size() < 4 || f.size() > 6 ||
                (f[2] != QLatin1String("null") && f[2] != QLatin1String("not null")))
                bad("expected: name | type | null or not null | default | extra [| comment]");
            else if (table->columns.contains(f[0]))
                bad("column listed twice");
            else {
                // The listed order becomes the expected column order. Collation stays empty
                // because only the database side fills it.
                table->columnOrder << f[0];
                table->columns[f[0]] = {f[1], f[2], f[3], f.value(4), f.value(5), QString()};
            }
        } else if (keyword == QLatin1String("primary")) {
            // There is no field count check here, since split always yields at least one field.
            // The key is stored under "PRIMARY", the name information_schema.STATISTICS gives a
            // primary key, so both sides meet under one key.
            table->indexes[QStringLiteral("PRIMARY")] = {true, columnList(f[0])};
        } else if (keyword == QLatin1String("unique") || keyword == QLatin1String("index")) {
            // Expects name | columns. A later line with the same index name replaces the earlier
            // one.
            if (f.size() != 2)
                bad("expected: name | columns");
            else
                table->indexes[f[0]] = {keyword == QLatin1String("unique"), columnList(f[1])};
        } else if (keyword == QLatin1String("fk")) {
            // Uses value(2) rather than f[2] because the field count is only checked on the next
            // line; a short line simply fails to match.
            const QRegularExpressionMatch m = reference.match(f.value(2));
            // The size test comes first, so f[3] and f[4] are only read when they exist. Both
            // prefixes are 10 characters, which mid(10) strips: "on delete CASCADE" stores
            // "CASCADE".
            if (f.size() != 5 || !m.hasMatch() || !f[3].startsWith(QLatin1String("on delete ")) ||
                !f[4].startsWith(QLatin1String("on update ")))
                bad("expected: name | columns | table(columns) | on delete rule | on update rule");
            else
                table->foreignKeys[f[0]] = {columnList(f[1]), m.captured(1), columnList(m.captured(2)),
                                            f[3].mid(10), f[4].mid(10)};
        } else if (keyword == QLatin1String("options")) {
            // Stored verbatim and compared as text with CREATE_OPTIONS.
            table->options = f[0];
        } else {
            bad("unknown keyword");
        }
    }
    return tables;
}

// Runs a read-only query and returns every record as strings, in the order the server gives. The
// readDatabase queries COALESCE their nullable columns, so no NULL reaches this conversion.
QList<QStringList> rows(TKvDB* db, const QString& sql) {
    TKvDataset ds(db);
    ds.setSQL(sql);
    ds.setReadOnly(true);
    ds.open();
    QList<QStringList> result;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList row;
        for (int c = 0; c < ds.fieldCount(); ++c)
            row << ds.value(r, c).toString();
        result << row;
    }
    return result;
}

// Rebuilds the same Tables shape from information_schema in four passes: tables, columns, index
// columns and foreign key columns. Each pass reaches a table by name through operator[], which
// creates it if needed, so later passes add to what earlier ones filled.
Tables readDatabase(TKvDB* db) {
    Tables tables;
    for (const QStringList& r :
         rows(db, QStringLiteral("SELECT TABLE_NAME, ENGINE, TABLE_COLLATION, CREATE_OPTIONS "
                                 "FROM information_schema.TABLES "
                                 "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_TYPE = 'BASE TABLE'"))) {
        // Only base tables are read, so views are neither expected nor reported.
        Table& t = tables[r[0]];
        t.engine = r[1];
        t.collation = r[2];
        t.options = r[3];
    }
    // The join to TABLES again drops view columns, and ORDINAL_POSITION makes columnOrder the real
    // column order. A column with no default comes back as "-", the listing's spelling for none. A
    // column without a collation comes back empty, and compareTable skips it.
    for (const QStringList& r :
         rows(db, QStringLiteral(
                      "SELECT c.TABLE_NAME, c.COLUMN_NAME, c.COLUMN_TYPE, "
                      "IF(c.IS_NULLABLE = 'YES', 'null', 'not null'), COALESCE(c.COLUMN_DEFAULT, '-'), "
                      "c.EXTRA, c.COLUMN_COMMENT, COALESCE(c.COLLATION_NAME, '') "
                      "FROM information_schema.COLUMNS c JOIN information_schema.TABLES t "
                      "ON t.TABLE_SCHEMA = c.TABLE_SCHEMA AND t.TABLE_NAME = c.TABLE_NAME "
                      "WHERE c.TABLE_SCHEMA = DATABASE() AND t.TABLE_TYPE = 'BASE TABLE' "
                      "ORDER BY c.TABLE_NAME, c.ORDINAL_POSITION"))) {
        Table& t = tables[r[0]];
        t.columnOrder << r[1];
        t.columns[r[1]] = {r[2], r[3], r[4], r[5], r[6], r[7]};
    }
    for (const QStringList& r :
         rows(db, QStringLiteral("SELECT TABLE_NAME, INDEX_NAME, NON_UNIQUE, COLUMN_NAME, "
                                 "COALESCE(SUB_PART, '') "
                                 "FROM information_schema.STATISTICS "
                                 "WHERE TABLE_SCHEMA = DATABASE() "
                                 "ORDER BY TABLE_NAME, INDEX_NAME, SEQ_IN_INDEX"))) {
        // There is one row per index column. SEQ_IN_INDEX appends columns in key order, and each
        // row of an index sets the same flag, where NON_UNIQUE "0" means unique.
        Index& i = tables[r[0]].indexes[r[1]];
        i.unique = r[2] == QLatin1String("0");
        // A prefix index shows its length, so that it never passes for a whole-column index.
        i.columns << (r[4].isEmpty() ? r[3] : QStringLiteral("%1(%2)").arg(r[3], r[4]));
    }
    // There is one row per foreign key column, joined to KEY_COLUMN_USAGE on schema, table and
    // constraint name. ORDINAL_POSITION keeps the two column lists paired, and the table and rule
    // values repeated on each row of a key come from the same constraint row.
    for (const QStringList& r :
         rows(db, QStringLiteral(
                      "SELECT rc.TABLE_NAME, rc.CONSTRAINT_NAME, k.COLUMN_NAME, "
                      "rc.REFERENCED_TABLE_NAME, k.REFERENCED_COLUMN_NAME, rc.DELETE_RULE, rc.UPDATE_RULE "
                      "FROM information_schema.REFERENTIAL_CONSTRAINTS rc "
                      "JOIN information_schema.KEY_COLUMN_USAGE k "
                      "ON k.CONSTRAINT_SCHEMA = rc.CONSTRAINT_SCHEMA AND k.TABLE_NAME = rc.TABLE_NAME "
                      "AND k.CONSTRAINT_NAME = rc.CONSTRAINT_NAME "
                      "WHERE rc.CONSTRAINT_SCHEMA = DATABASE() "
                      "ORDER BY rc.TABLE_NAME, rc.CONSTRAINT_NAME, k.ORDINAL_POSITION"))) {
        ForeignKey& f = tables[r[0]].foreignKeys[r[1]];
        f.columns << r[2];
        f.refTable = r[3];
        f.refColumns << r[4];
        f.onDelete = r[5];
        f.onUpdate = r[6];
    }
    return tables;
}

// Appends one "table: problem" line to out for each difference between the listed table e and the
// actual table a. It never stops early, so one run shows them all.
void compareTable(const QString& name, const Table& e, const Table& a, QStringList& out) {
    const auto note = [&](const QString& what) { out << QStringLiteral("%1: %2").arg(name, what); };
    // Adds a note only when the two texts differ, and the note gives the actual value first.
    const auto mismatch = [&](const QString& what, const QString& expected, const QString& actual) {
        if (expected != actual)
            note(QStringLiteral("%1 is \"%2\", expected \"%3\"").arg(what, actual, expected));
    };
    // The expected engine and collation are always kEngine and kCollation, since readListing never
    // changes them.
    mismatch(QStringLiteral("engine"), e.engine, a.engine);
    mismatch(QStringLiteral("collation"), e.collation, a.collation);
    mismatch(QStringLiteral("table options"), e.options, a.options);

    // Collects the listed columns that exist in the database, in listed order, for the order check
    // below.
    QStringList common;
    for (const QString& c : e.columnOrder) {
        if (!a.columns.contains(c)) {
            note(QStringLiteral("missing column %1").arg(c));
            continue;
        }
        common << c;
        const Column& ec = e.columns[c];
        const Column& ac = a.columns[c];
        mismatch(c + QStringLiteral(" type"), ec.type, ac.type);
        mismatch(c + QStringLiteral(" nullability"), ec.nullability, ac.nullability);
        mismatch(c + QStringLiteral(" default"), ec.defaultValue, ac.defaultValue);
        mismatch(c + QStringLiteral(" extra"), ec.extra, ac.extra);
        mismatch(c + QStringLiteral(" comment"), ec.comment, ac.comment);
    }
    // Walks the database columns, reporting those the listing lacks and checking the collation of
    // each one that has a collation, listed or not.
    for (const QString& c : a.columnOrder) {
        if (!e.columns.contains(c))
            note(QStringLiteral("unexpected column %1 %2").arg(c, a.columns[c].type));
        // Text comparisons must ignore letter case everywhere, so no column may deviate.
        const QString& collation = a.columns[c].collation;
        if (!collation.isEmpty() && collation != kCollation)
            note(QStringLiteral("%1 collation is \"%2\", expected \"%3\"").arg(c, collation, kCollation));
    }
    // Order is compared only over columns both sides have, so a missing or extra column is
    // reported once above and not again as an order change. Listing (a, b, c) against database (b,
    // x, a, c) filters to (b, a, c) and is reported; database (a, x, b, c) passes.
    QStringList actualOrder = a.columnOrder;
    actualOrder.removeIf([&](const QString& c) { return !e.columns.contains(c); });
    if (actualOrder != common)
        note(QStringLiteral("column order is (%1), expected (%2)")
                 .arg(actualOrder.join(QStringLiteral(", ")), common.join(QStringLiteral(", "))));

    // Each listed index must exist with the same uniqueness and the same columns in the same
    // order.
    for (auto i = e.indexes.cbegin(); i != e.indexes.cend(); ++i) {
        if (!a.indexes.contains(i.key()))
            note(QStringLiteral("missing %1").arg(describe(i.key(), i.value())));
        else if (const Index& ai = a.indexes[i.key()]; ai.unique != i->unique || ai.columns != i->columns)
            note(QStringLiteral("%1, expected %2").arg(describe(i.key(), ai), describe(i.key(), i.value())));
    }
    // The listing names only the indexes the table is declared with. InnoDB adds one, named
    // after the constraint, for a foreign key whose columns lead no other index: an index the
    // listing lacks passes when it is exactly that (same name and columns as a foreign key of
    // the table, which is compared on its own below); any other is reported.
    for (auto i = a.indexes.cbegin(); i != a.indexes.cend(); ++i) {
        if (e.indexes.contains(i.key()))
            continue;
        // An unlisted index passes only if it is non-unique and the table has a foreign key of the
        // same name with exactly its columns.
        const bool forForeignKey =
            !i->unique && a.foreignKeys.contains(i.key()) && a.foreignKeys[i.key()].columns == i->columns;
        if (!forForeignKey)
            note(QStringLiteral("unexpected %1").arg(describe(i.key(), i.value())));
    }

    // Expected and actual keys are compared as describe strings, so columns, the referenced table
    // and both rules all count.
    for (auto f = e.foreignKeys.cbegin(); f != e.foreignKeys.cend(); ++f) {
        if (!a.foreignKeys.contains(f.key()))
            note(QStringLiteral("missing foreign key %1 %2").arg(f.key(), describe(f.value())));
        else if (const QString actual = describe(a.foreignKeys[f.key()]); actual != describe(f.value()))
            note(QStringLiteral("foreign key %1 is %2, expected %3")
                     .arg(f.key(), actual, describe(f.value())));
    }
    // Reports the database foreign keys that the listing lacks.
    for (auto f = a.foreignKeys.cbegin(); f != a.foreignKeys.cend(); ++f)
        if (!e.foreignKeys.contains(f.key()))
            note(QStringLiteral("unexpected foreign key %1 %2").arg(f.key(), describe(f.value())));
}

// Lists every difference between the listing and the database; an empty result means they match.
// Tables are visited in QMap key order, so messages come sorted by table name.
QStringList differences(const Tables& expected, const Tables& actual) {
    QStringList out;
    for (auto t = expected.cbegin(); t != expected.cend(); ++t) {
        if (actual.contains(t.key()))
            compareTable(t.key(), t.value(), actual[t.key()], out);
        else
            out << QStringLiteral("missing table %1").arg(t.key());
    }
    for (auto t = actual.cbegin(); t != actual.cend(); ++t)
        if (!expected.contains(t.key()))
            out << QStringLiteral("unexpected table %1").arg(t.key());
    return out;
}

} // namespace

// The suite's database holds the schema the creation script builds; the tests only read it
// or change it inside transactions they roll back.
class CreatedSchema : public DbTest {
protected:
    // Builds the schema once for the whole suite. A script error is kept rather than raised here,
    // so each test then fails in SetUp with the server's code, message and statement.
    static void SetUpTestSuite() {
        DbTest::SetUpTestSuite();
        // Cleared first so that a message from an earlier run of the suite in the same process
        // does not linger.
        s_scriptError.clear();
        // With no database there is nothing to build, and this returns without recording a script
        // error.
        if (!db())
            return;
        try {
            db()->RunScript(SchemaScript());
        } catch (const EDatabaseError& e) {
            s_scriptError =
                QStringLiteral("error %1: %2\nin: %3").arg(e.errorCode()).arg(e.message(), e.sql());
        } catch (const EKvError& e) {
            s_scriptError = e.message();
        }
    }

    // Stops if the base setup already failed fatally. Otherwise ASSERT_TRUE ends the test at once
    // when the script failed, since every test here reads the built schema.
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(s_scriptError.isEmpty()) << "The schema script failed: " << s_scriptError.toStdString();
    }

    static QString s_scriptError;
};

QString CreatedSchema::s_scriptError;

// Compares the whole built schema with the listing. Both counts are pinned at 50, so an empty
// listing against an empty database, which differences alone would pass as equal, still fails.
TEST_F(CreatedSchema, MatchesTheListing) {
    const Tables expected = readListing(QStringLiteral(SCHEMA_EXPECTED));
    EXPECT_EQ(expected.size(), 50) << "tables in " << SCHEMA_EXPECTED;
    const Tables actual = readDatabase(db());
    EXPECT_EQ(actual.size(), 50);
    const QStringList diffs = differences(expected, actual);
    EXPECT_TRUE(diffs.isEmpty()) << diffs.size() << " difference(s) from " << SCHEMA_EXPECTED << ":\n  "
                                 << diffs.join(QStringLiteral("\n  ")).toStdString();
}

// A Galera cluster replicates a table without a primary key row by row over a full scan, and
// refuses some statements on it: every table has one.
TEST_F(CreatedSchema, EveryTableHasAPrimaryKey) {
    // GROUP_CONCAT joins the names of base tables that have no PRIMARY KEY constraint. With no
    // such table it yields NULL, which COALESCE turns into an empty string. The test passes on
    // that empty result and otherwise prints the offending names.
    EXPECT_EQ(db()->OpenScalar(
                      QStringLiteral(
                          "SELECT COALESCE(GROUP_CONCAT(t.TABLE_NAME), '') FROM information_schema.TABLES t"
                          " WHERE t.TABLE_SCHEMA = DATABASE() AND t.TABLE_TYPE = 'BASE TABLE'"
                          " AND NOT EXISTS (SELECT 1 FROM information_schema.TABLE_CONSTRAINTS c"
                          " WHERE c.TABLE_SCHEMA = t.TABLE_SCHEMA AND c.TABLE_NAME = t.TABLE_NAME"
                          " AND c.CONSTRAINT_TYPE = 'PRIMARY KEY')"),
                      ftString)
                  .toString(),
              QString());
}

namespace {

// A small shop every guard case starts from.
const char* const kShop =
    "INSERT INTO kategori (idkategori, tipe, KodeKategori, kategori) VALUES (1, 'Barang', 'MKN', 'Makanan');"
    "INSERT INTO merk (idmerk, merk) VALUES (1, 'Sedap');"
    "INSERT INTO tipe (idtipe, tipe) VALUES (1, 'Mie');"
    "INSERT INTO satuan (idsatuan, kode, satuan) VALUES (1, 'PCS', 'Pieces'), (2, 'DUS', 'Dus');"
    "INSERT INTO gudang (idgudang, asalgudang) VALUES (1, 'Toko'), (2, 'Gudang BS');"
    "INSERT INTO barang (kodebarang, kode, nama, grup, idkategori, idtipe, idmerk, idsatuan) "
    "VALUES ('B0000001', 'MIE-01', 'Mie Goreng', 'Barang', 1, 1, 1, 1);"
    "INSERT INTO user_level (idlevel, namalevel) VALUES (1, 'Administrator'), (5, 'Gudang');"
    "INSERT INTO user (iduser, uname, nama, pwd, idlevel) VALUES (1, 'admin', 'Administrator', md5(''), 1);"
    "INSERT INTO jenistransaksi (id, jenistransaksi) VALUES (1, 'Penjualan');";

// One rule about the schema. setup builds the data the rule needs on top of kShop, and probe must
// fail with error or succeed. For a success, check can read back its effect.
struct GuardCase {
    const char* rule;
    const char* setup;              // statements that must succeed, after kShop
    const char* probe;              // the statement under test
    int error;                      // the server error it must fail with; 0 when it must succeed
    const char* check = nullptr;    // after a successful probe: a query giving one text ...
    const char* expected = nullptr; // ... that must equal this
};

} // namespace

TEST_F(CreatedSchema, KeysAndDefaultsGuardTheData) {
    using namespace KvErr;
    // MySQL's error code for inserting or updating a child row whose foreign key names no existing
    // parent row.
    const int NoParentRow = 1452;
    // Each case probes one key, foreign key rule or column default. "goods code is unique in any
    // letter case" inserts 'mie-01' against kShop's 'MIE-01' and needs Duplicate from the
    // case-insensitive collation. "the cost price keeps whole numbers, rounded" stores 1234.56 and
    // reads back "1235". "deleting a user level deletes its rights" starts with rights 5/1, 5/20
    // and 1/20, and after level 5 goes it reads back only "1/20".
    const GuardCase cases[] = {
        {"goods code is unique in any letter case", "",
         "INSERT INTO barang (kodebarang, kode) VALUES ('B0000002', 'mie-01')", Duplicate},
        {"customer code is unique", "INSERT INTO pelanggan (noktp) VALUES ('3201');",
         "INSERT INTO pelanggan (noktp) VALUES ('3201')", Duplicate},
        {"employee number is unique", "INSERT INTO karyawan (nik, noktp) VALUES ('K01', '111');",
         "INSERT INTO karyawan (nik, noktp) VALUES ('k01', '222')", Duplicate},
        {"employee identity card is unique", "INSERT INTO karyawan (nik, noktp) VALUES ('K01', '111');",
         "INSERT INTO karyawan (nik, noktp) VALUES ('K02', '111')", Duplicate},
        {"unit code is unique", "", "INSERT INTO satuan (kode, satuan) VALUES ('pcs', 'Biji')", Duplicate},
        {"category code is unique", "", "INSERT INTO kategori (KodeKategori, kategori) VALUES ('MKN', 'Mie')",
         Duplicate},
        {"login name is unique", "", "INSERT INTO user (uname, idlevel) VALUES ('Admin', 1)", Duplicate},
        {"numbering prefix is unique",
         "INSERT INTO tempnomor (tabel, noakhir, prefix) VALUES ('jual', 0, 'JL');",
         "INSERT INTO tempnomor (tabel, noakhir, prefix) VALUES ('retur', 0, 'JL')", Duplicate},
        {"two sales may both lack an invoice number", "INSERT INTO jual (nonota) VALUES ('JL0000001');",
         "INSERT INTO jual (nonota) VALUES ('JL0000002')", 0},
        {"two sales may not share an invoice number",
         "INSERT INTO jual (nonota, nofaktur) VALUES ('JL0000001', 'F1');",
         "INSERT INTO jual (nonota, nofaktur) VALUES ('JL0000002', 'F1')", Duplicate},
        {"a sale may carry the same goods on two lines",
         "INSERT INTO jualdetail (nonota, nourut, kodebarang, idsatuan) VALUES ('JL0000001', 1, 'B0000001', "
         "1);",
         "INSERT INTO jualdetail (nonota, nourut, kodebarang, idsatuan) VALUES ('JL0000001', 2, 'B0000001', "
         "1)",
         0},
        {"a purchase may not carry the same goods on two lines",
         "INSERT INTO belidetail (nofaktur, nourut, kodebarang) VALUES ('BL0000001', 1, 'B0000001');",
         "INSERT INTO belidetail (nofaktur, nourut, kodebarang) VALUES ('BL0000001', 2, 'B0000001')",
         Duplicate},
        {"stock card running number is unique per goods and warehouse",
         "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal) "
         "VALUES ('B0000001', 1, 1, 'JL0000001', '2024-03-05');",
         "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal) "
         "VALUES ('B0000001', 1, 1, 'JL0000002', '2024-03-06')",
         Duplicate},
        {"category in use", "", "DELETE FROM kategori WHERE idkategori = 1", RowReferenced},
        {"brand in use", "", "DELETE FROM merk WHERE idmerk = 1", RowReferenced},
        {"unit in use as a goods' base unit", "", "DELETE FROM satuan WHERE idsatuan = 1", RowReferenced},
        {"unit in use on a sales line",
         "INSERT INTO jualdetail (nonota, nourut, kodebarang, idsatuan) VALUES ('JL0000001', 1, 'B0000001', "
         "2);",
         "DELETE FROM satuan WHERE idsatuan = 2", RowReferenced},
        {"warehouse in use by a purchase",
         "INSERT INTO beli (nofaktur, idsupplier, idgudang) VALUES ('BL0000001', 1, 2);",
         "DELETE FROM gudang WHERE idgudang = 2", RowReferenced},
        {"a warehouse id change carries over to the goods kept there",
         "INSERT INTO barang_stok (kodebarang, idgudang) VALUES ('B0000001', 2);",
         "UPDATE gudang SET idgudang = 3 WHERE idgudang = 2", 0, "SELECT idgudang FROM barang_stok", "3"},
        {"a position is never refused",
         "INSERT INTO jabatan (id, nama) VALUES (1, 'Kasir');"
         "INSERT INTO karyawan (nik, idjabatan) VALUES ('K01', 1);",
         "DELETE FROM jabatan WHERE id = 1", 0},
        {"goods with prices cannot be deleted",
         "INSERT INTO barang_harga (kodebarang, idharga, hargajual, idsatuan) "
         "VALUES ('B0000001', 1, 3500, 1);",
         "DELETE FROM barang WHERE kodebarang = 'B0000001'", RowReferenced},
        {"deleting a user level deletes its rights",
         "INSERT INTO user_hakakses (idlevel, idmenu, status) VALUES (5, 1, 1), (5, 20, 1), (1, 20, 1);",
         "DELETE FROM user_level WHERE idlevel = 5", 0,
         "SELECT GROUP_CONCAT(idlevel, '/', idmenu ORDER BY idlevel, idmenu) FROM user_hakakses", "1/20"},
        {"a level id change carries over to its rights",
         "INSERT INTO user_hakakses (idlevel, idmenu, status) VALUES (5, 1, 1), (5, 20, 1);",
         "UPDATE user_level SET idlevel = 6 WHERE idlevel = 5", 0,
         "SELECT GROUP_CONCAT(idlevel, '/', idmenu ORDER BY idmenu) FROM user_hakakses", "6/1,6/20"},
        {"a goods key change carries over to prices, units, lines and the stock card",
         "INSERT INTO barang_harga (kodebarang, idharga, hargajual, idsatuan) VALUES ('B0000001', 1, 3500, "
         "1);"
         "INSERT INTO barang_satuan (kodebarang, idsatuan_konv, jumlahasli, idsatuan_asli) "
         "VALUES ('B0000001', 2, 40, 1);"
         "INSERT INTO jualdetail (nonota, nourut, kodebarang, idsatuan) VALUES ('JL0000001', 1, 'B0000001', "
         "1);"
         "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, jenistransaksi) "
         "VALUES ('B0000001', 1, 1, 'JL0000001', '2024-03-05', 1);",
         "UPDATE barang SET kodebarang = 'B0000009' WHERE kodebarang = 'B0000001'", 0,
         "SELECT CONCAT_WS('/', (SELECT kodebarang FROM barang_harga), (SELECT kodebarang FROM "
         "barang_satuan), "
         "(SELECT kodebarang FROM jualdetail), (SELECT kodebarang FROM kartu_stok))",
         "B0000009/B0000009/B0000009/B0000009"},
        {"a goods key change is refused while an exchange line names the goods",
         "INSERT INTO penukaran_pelanggan (nopenukaranpelanggan) VALUES ('PBB0000001');"
         "INSERT INTO penukaran_pelanggan_bs (nopenukaranpelanggan, kodebarang, idsatuan, qty) "
         "VALUES ('PBB0000001', 'B0000001', 1, 2);",
         "UPDATE barang SET kodebarang = 'B0000009' WHERE kodebarang = 'B0000001'", RowReferenced},
        {"deleting an exchange header deletes its lines",
         "INSERT INTO penukaran_supplier (nopenukaransupplier) VALUES ('PBS0000001');"
         "INSERT INTO penukaran_supplier_bs (nopenukaransupplier, kodebarang, idsatuan, qty) "
         "VALUES ('PBS0000001', 'B0000001', 1, 2);"
         "INSERT INTO penukaran_supplier_standart (nopenukaransupplier, kodebarang, idsatuan, qty) "
         "VALUES ('PBS0000001', 'B0000001', 1, 2);",
         "DELETE FROM penukaran_supplier WHERE nopenukaransupplier = 'PBS0000001'", 0,
         "SELECT (SELECT COUNT(*) FROM penukaran_supplier_bs) + (SELECT COUNT(*) FROM "
         "penukaran_supplier_standart)",
         "0"},
        {"a return header goes only after its lines",
         "INSERT INTO beli (nofaktur, idsupplier) VALUES ('BL0000001', 1);"
         "INSERT INTO returbeli (noreturbeli, nofaktur) VALUES ('RB0000001', 'BL0000001');"
         "INSERT INTO returbeli_detail (noreturbeli, kodebarang, qty) VALUES ('RB0000001', 'B0000001', 1);",
         "DELETE FROM returbeli WHERE noreturbeli = 'RB0000001'", RowReferenced},
        {"a purchase return must name an existing purchase", "",
         "INSERT INTO returbeli (noreturbeli, nofaktur) VALUES ('RB0000001', 'BL0000009')", NoParentRow},
        {"the cost price keeps whole numbers, rounded", "",
         "INSERT INTO barang (kodebarang, kode, hargapokok) VALUES ('B0000002', 'MIE-02', 1234.56)", 0,
         "SELECT hargapokok FROM barang WHERE kodebarang = 'B0000002'", "1235"},
        {"a new customer gets price tier 1 and no credit limit", "",
         "INSERT INTO pelanggan (noktp) VALUES ('3201')", 0,
         "SELECT CONCAT(idharga, '/', maxpiutang) FROM pelanggan WHERE noktp = '3201'", "1/0.0000"},
        {"a new supplier has no maximum payable", "", "INSERT INTO supplier (nama) VALUES ('CV Maju')", 0,
         "SELECT maxhutang IS NULL FROM supplier WHERE nama = 'CV Maju'", "1"},
        {"the sale time keeps its seconds", "",
         "INSERT INTO jual (nonota, tanggal) VALUES ('JP0000001', '2024-03-05 14:07:09')", 0,
         "SELECT CAST(tanggal AS CHAR) FROM jual WHERE nonota = 'JP0000001'", "2024-03-05 14:07:09"},
    };
    // The cases run one after another on the same connection, and each needs a fresh kShop, so
    // each opens its own transaction.
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.rule);
        // Scoped to one iteration. Under the suite's rule that changes are rolled back, the next
        // case can insert kShop's fixed ids again without hitting duplicates.
        TKvTransaction rollback(db());
        try {
            // kShop and setup run as one script. A failure here means the case is broken, not the
            // rule, so it is reported and the probe is skipped.
            db()->RunScript(QString::fromUtf8(kShop) + QString::fromUtf8(c.setup));
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << "setup failed: " << e.message().toStdString()
                          << "\nin: " << e.sql().toStdString();
            continue;
        }
        // Stays 0 when the probe succeeds. Only EDatabaseError is caught; any other exception is
        // left to the test framework.
        int error = 0;
        QString message;
        try {
            db()->Execute(QString::fromUtf8(c.probe));
        } catch (const EDatabaseError& e) {
            error = e.errorCode();
            message = e.message();
        }
        // Compares error codes rather than messages. The message is printed to explain an
        // unexpected code.
        EXPECT_EQ(error, c.error) << message.toStdString();
        // Reads back only after a probe that succeeded. If the probe failed where it should have
        // succeeded, the check above has already failed.
        if (c.check && error == 0) {
            EXPECT_EQ(db()->OpenScalar(QString::fromUtf8(c.check), ftString).toString(), c.expected);
        }
    }
}
