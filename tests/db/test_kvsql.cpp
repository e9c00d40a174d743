/*
 * Checks the SQL text that TKvSQL builds for INSERT, UPDATE and DELETE by comparing it, character
 * for character, with hand-built strings that include the \r\n\t line breaks. Most tests fill
 * Table, Fields and Rows (through oneRowInsert, or SetFields and AddRow), set QuoteValues,
 * InsertMode and the key and where lists, and then call InsertSQL, UpdateSQL or DeleteSQL.
 * Table-driven tests loop over Case arrays under SCOPED_TRACE, so a failing case names itself. The
 * last tests cover empty output when a precondition fails, Reset for reuse, and DeleteRow with an
 * index out of range.
 */
#include "KvSQL.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// std::string so that a failure prints the text with its \r\n\t escaped.
std::string str(const QString& s) {
    return s.toStdString();
}

// Builds a string of count copies of c, used to push a values or SET line just over or just under
// the 50-character wrap limit.
QString repeated(char c, int count) {
    return QString(count, QLatin1Char(c));
}

// Builds a single-row insert on table t with one field per value, named f0, f1 and so on, so the
// field count always matches the row. QuoteValues is set after AddRow, yet the tests expect quoted
// output, so quoting is applied when the text is built, not when the row is stored.
TKvSQL oneRowInsert(const QStringList& values, bool quote) {
    TKvSQL sql;
    sql.Table = QStringLiteral("t");
    for (int i = 0; i < values.size(); ++i)
        sql.Fields.append(QStringLiteral("f%1").arg(i));
    sql.AddRow(values);
    sql.QuoteValues = quote;
    return sql;
}

// Common prefix of every insert in the default mode: the table name, then a line break and a tab
// before the field list.
const std::string kInsertHead = "INSERT INTO t \r\n\t";

} // namespace

// Each case gives the exact text that replaces the single value between the parentheses. With
// quoting on, embedded single quotes are doubled, a null QString becomes two quotes, and NULL in
// any letter case stays bare, while a longer word such as nulls is quoted. With quoting off the
// value is written as given, so an expression like NOW() passes through.
TEST(KvSQLInsert, QuotesValuesAndLeavesNullBare) {
    struct Case {
        bool quote;
        QString value;
        std::string written;
    };
    const Case cases[] = {
        {true, QStringLiteral("O'Brien"), "'O''Brien'"},
        {true, QStringLiteral("''"), "''''''"},
        {true, QString(), "''"},
        {true, QStringLiteral("NULL"), "NULL"},
        {true, QStringLiteral("null"), "null"},
        {true, QStringLiteral("Null"), "Null"},
        {true, QStringLiteral("nulls"), "'nulls'"},
        {false, QStringLiteral("O'Brien"), "O'Brien"},
        {false, QStringLiteral("NOW()"), "NOW()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.value) + (c.quote ? " quoted" : " unquoted"));
        EXPECT_EQ(str(oneRowInsert({c.value}, c.quote).InsertSQL()),
                  kInsertHead + "(f0)\r\n VALUES \r\n\t(" + c.written + ")");
    }
}

// The line breaks once the raw (unquoted) values written so far exceed 50 characters.
TEST(KvSQLInsert, WrapsValuesAfterFiftyCharacters) {
    // a and b are the lengths of the first two values; wrapsThird says whether a line break and a
    // tab come before the third value, which is five characters long.
    struct Case {
        int a, b;
        bool quote;
        bool wrapsThird;
    };
    // Worked cases: 25 + 25 = 50 is not over 50, so there is no break, while 25 + 26 = 51 is over,
    // so the third value starts on a new line. 24 + 24 quoted would be 52 with the four quotes,
    // yet it does not wrap, which shows that quotes are left out of the count.
    const Case cases[] = {
        {30, 30, false, true}, {30, 30, true, true},  {25, 25, false, false}, // exactly 50 does not wrap
        {25, 26, false, true}, {24, 24, true, false},                         // quotes do not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "/" << c.b << (c.quote ? " quoted" : ""));
        const QString a = repeated('a', c.a), b = repeated('b', c.b), e = repeated('e', 5);
        const TKvSQL sql = oneRowInsert({a, b, e}, c.quote);
        // q goes around every value only when quoting is on, so one expected-string formula serves
        // both modes.
        const std::string q = c.quote ? "'" : "";
        const std::string values =
            q + str(a) + q + ", " + q + str(b) + q + ", " + (c.wrapsThird ? "\r\n\t" : "") + q + str(e) + q;
        EXPECT_EQ(str(sql.InsertSQL()), kInsertHead + "(f0, f1, f2)\r\n VALUES \r\n\t(" + values + ")");
    }
}

// The first row holds 30 + 25 = 55 raw characters but has no break inside it, because a break only
// comes before a following value. Each later row starts on its own line after "), \r\n\t" with a
// fresh count. AddRow returns the index of the appended row: 0, 1, 2.
TEST(KvSQLInsert, MultipleRowsRestartTheLineCounter) {
    TKvSQL sql;
    sql.Table = QStringLiteral("t");
    sql.SetFields({QStringLiteral("a"), QStringLiteral("b")});
    const QString a = repeated('a', 30), b = repeated('b', 25);
    EXPECT_EQ(sql.AddRow({a, b}), 0);
    EXPECT_EQ(sql.AddRow({QStringLiteral("1"), QStringLiteral("2")}), 1);
    EXPECT_EQ(sql.AddRow({QStringLiteral("3"), QStringLiteral("4")}), 2);
    EXPECT_EQ(str(sql.InsertSQL()), kInsertHead + "(a, b)\r\n VALUES \r\n\t(" + str(a) + ", " + str(b) +
                                        "), \r\n\t(1, 2), \r\n\t(3, 4)");

    // Deleting index 1 removes the (1, 2) row, and the remaining rows keep their order.
    sql.DeleteRow(1);
    EXPECT_EQ(str(sql.InsertSQL()),
              kInsertHead + "(a, b)\r\n VALUES \r\n\t(" + str(a) + ", " + str(b) + "), \r\n\t(3, 4)");
}

// Rows are plain lists that can be edited directly. A row with more values than fields is written
// as it is, and InsertSQL neither fails nor returns empty text.
TEST(KvSQLInsert, RowLengthIsNotCheckedAgainstFields) {
    const TKvSQL sql = oneRowInsert({QStringLiteral("1")}, false);
    // A copy, so only wider gets the extra value while sql keeps its one-field row.
    TKvSQL wider = sql;
    wider.Rows.first().append(QStringLiteral("2"));
    EXPECT_EQ(str(wider.InsertSQL()), kInsertHead + "(f0)\r\n VALUES \r\n\t(1, 2)");
}

// Two rows in InsertMode 2 with quoting on. The key field nama is left out of the ON DUPLICATE KEY
// UPDATE clause, the other field becomes field=VALUES(field), and even the numeric-looking 2 is
// quoted.
TEST(KvSQLInsert, CompanyProfileStatement) {
    TKvSQL sql;
    sql.Table = QStringLiteral("`setting`");
    sql.QuoteValues = true;
    sql.InsertMode = 2;
    sql.SetFields({QStringLiteral("nama"), QStringLiteral("nilai")});
    sql.SetKeyFields({QStringLiteral("nama")});
    sql.AddRow({QStringLiteral("company"), QStringLiteral("Toko Kita's")});
    sql.AddRow({QStringLiteral("numeric"), QStringLiteral("2")});
    EXPECT_EQ(str(sql.InsertSQL()), "INSERT INTO `setting` \r\n\t(nama, nilai)\r\n VALUES \r\n\t"
                                    "('company', 'Toko Kita''s'), \r\n\t('numeric', '2')"
                                    "\r\nON DUPLICATE KEY UPDATE \r\n\tnilai=VALUES(nilai)");
}

// Insert modes tested against key lists. Mode 0 ignores the keys. Mode 2 writes
// field=VALUES(field) for each non-key field, and mode 3 writes field=field+VALUES(field). Keys
// match fields in any letter case, no keys means every field is updated, and when every field is a
// key the clause is left out.
TEST(KvSQLInsert, ModesAndUpdateClause) {
    const QString f18a = repeated('x', 18), f18b = repeated('y', 18);
    struct Case {
        const char* name;
        int mode;
        QStringList fields, keys;
        std::string tail; // everything after the values part
    };
    const Case cases[] = {
        {"plain insert ignores keys", 0, {"kodebarang", "qty"}, {"kodebarang"}, ""},
        {"accumulating update",
         3,
         {"kodebarang", "qty"},
         {"kodebarang"},
         "\r\nON DUPLICATE KEY UPDATE \r\n\tqty=qty+VALUES(qty)"},
        {"keys match in any case",
         2,
         {"kodebarang", "qty", "harga"},
         {"KODEBARANG"},
         "\r\nON DUPLICATE KEY UPDATE \r\n\tqty=VALUES(qty), harga=VALUES(harga)"},
        {"all fields are keys", 2, {"kodebarang", "qty"}, {"QTY", "KodeBarang"}, ""},
        {"no keys", 2, {"a", "b"}, {}, "\r\nON DUPLICATE KEY UPDATE \r\n\ta=VALUES(a), b=VALUES(b)"},
        // Both update forms count the length of the "=VALUES(" form (45 here, no break).
        {"accumulating form wraps like the plain one",
         3,
         {"k", f18a, f18b, "z"},
         {"k"},
         "\r\nON DUPLICATE KEY UPDATE \r\n\t" + str(f18a) + "=" + str(f18a) + "+VALUES(" + str(f18a) + "), " +
             str(f18b) + "=" + str(f18b) + "+VALUES(" + str(f18b) + "), \r\n\tz=z+VALUES(z)"},
    };
    // In the wrapping case each piece counts 18 + 8 + 18 + 1 = 45 characters. The running count
    // only passes 50 after the second piece, so z alone moves to a new line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKvSQL sql;
        sql.Table = QStringLiteral("stok");
        sql.InsertMode = c.mode;
        sql.SetFields(c.fields);
        sql.SetKeyFields(c.keys);
        QStringList row;
        // Each value is its 1-based position, so the expected values part can be rebuilt with
        // join.
        for (int i = 0; i < c.fields.size(); ++i)
            row.append(QString::number(i + 1));
        sql.AddRow(row);
        EXPECT_EQ(str(sql.InsertSQL()), "INSERT INTO stok \r\n\t(" + str(c.fields.join(", ")) +
                                            ")\r\n VALUES \r\n\t(" + str(row.join(", ")) + ")" + c.tail);
    }
}

// Mode 1 switches the verb to INSERT IGNORE and writes no update clause, even though a key field
// is set.
TEST(KvSQLInsert, IgnoreMode) {
    TKvSQL sql = oneRowInsert({QStringLiteral("1")}, false);
    sql.InsertMode = 1;
    sql.SetKeyFields({QStringLiteral("x")});
    EXPECT_EQ(str(sql.InsertSQL()), "INSERT IGNORE INTO t \r\n\t(f0)\r\n VALUES \r\n\t(1)");
}

// UPDATE writes each field of the row as field=value in one SET list. The lower-case null stays
// unquoted, as it does in inserts. Adding where fields and values appends a WHERE clause whose
// values are quoted the same way.
TEST(KvSQLUpdate, SetAndWhereParts) {
    TKvSQL sql;
    sql.Table = QStringLiteral("pelanggan");
    sql.QuoteValues = true;
    sql.SetFields({QStringLiteral("nama"), QStringLiteral("alamat"), QStringLiteral("catatan")});
    sql.AddRow({QStringLiteral("Budi"), QStringLiteral("Jl. O'Neil 7"), QStringLiteral("null")});
    EXPECT_EQ(str(sql.UpdateSQL()),
              "UPDATE pelanggan SET \r\n\tnama='Budi', alamat='Jl. O''Neil 7', catatan=null");

    sql.SetWhereFields({QStringLiteral("id")});
    sql.SetWhereValues({QStringLiteral("5")});
    EXPECT_EQ(str(sql.UpdateSQL()),
              "UPDATE pelanggan SET \r\n\tnama='Budi', alamat='Jl. O''Neil 7', catatan=null\r\nWHERE id='5'");
}

// SET and WHERE pieces count field=value; UPDATE breaks after " AND ", DELETE before it.
TEST(KvSQLUpdate, WrapsSetAndWhereParts) {
    const QString longValue = repeated('n', 50); // "nofaktur=" + 50 > 50
    TKvSQL sql;
    sql.Table = QStringLiteral("jual");
    sql.SetFields({QStringLiteral("nofaktur"), QStringLiteral("posting")});
    sql.AddRow({longValue, QStringLiteral("1")});
    sql.SetWhereFields({QStringLiteral("nofaktur"), QStringLiteral("idgudang")});
    sql.SetWhereValues({longValue, QStringLiteral("2")});
    // piece is 9 + 50 = 59 characters, over the limit on its own, so a break follows it in the SET
    // part and in the WHERE part.
    const std::string piece = "nofaktur=" + str(longValue);
    EXPECT_EQ(str(sql.UpdateSQL()), "UPDATE jual SET \r\n\t" + piece + ", \r\n\tposting=1\r\nWHERE " + piece +
                                        " AND \r\n\tidgudang=2");
    // DELETE puts its break and tab before " AND ", unlike UPDATE, and ends with a line break, a
    // tab and a space even when nothing follows.
    EXPECT_EQ(str(sql.DeleteSQL()), "DELETE FROM jual \r\nWHERE " + piece + "\r\n\t AND idgudang=2\r\n\t ");
}

// Where values are quoted with doubled single quotes, as in INSERT. DELETE uses only the where
// lists, with no fields or rows.
TEST(KvSQLDelete, Conditions) {
    TKvSQL sql;
    sql.Table = QStringLiteral("jualdetail");
    sql.QuoteValues = true;
    sql.SetWhereFields({QStringLiteral("nonota"), QStringLiteral("kodebarang")});
    sql.SetWhereValues({QStringLiteral("JL0000001"), QStringLiteral("B'1")});
    EXPECT_EQ(str(sql.DeleteSQL()),
              "DELETE FROM jualdetail \r\nWHERE nonota='JL0000001' AND kodebarang='B''1'\r\n\t ");
}

// Each case starts from a valid setup (one two-field row and one where pair), breaks one
// precondition, and records which of the three builders then return empty text. A blank or
// whitespace-only table empties all three. Fields and rows matter only to INSERT and UPDATE, and a
// row whose length differs from the fields fails only UPDATE. Where fields without values fail
// UPDATE and DELETE, while having no where lists at all fails only DELETE.
TEST(KvSQL, FailedPreconditionsGiveEmptyText) {
    struct Case {
        const char* name;
        // Applied to the valid object before the three builders are called.
        std::function<void(TKvSQL&)> change;
        bool insertEmpty, updateEmpty, deleteEmpty;
    };
    const Case cases[] = {
        {"valid", [](TKvSQL&) {}, false, false, false},
        {"blank table", [](TKvSQL& s) { s.Table = QStringLiteral(" \t"); }, true, true, true},
        {"no fields", [](TKvSQL& s) { s.Fields.clear(); }, true, true, false},
        {"no rows", [](TKvSQL& s) { s.ClearRows(); }, true, true, false},
        {"row shorter than fields", [](TKvSQL& s) { s.Rows.first().removeLast(); }, false, true, false},
        {"row longer than fields", [](TKvSQL& s) { s.Rows.first().append(QStringLiteral("9")); }, false, true,
         false},
        {"where values missing", [](TKvSQL& s) { s.WhereValues.clear(); }, false, true, true},
        {"no where at all",
         [](TKvSQL& s) {
             s.WhereFields.clear();
             s.WhereValues.clear();
         },
         false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKvSQL sql;
        sql.Table = QStringLiteral("t");
        sql.SetFields({QStringLiteral("a"), QStringLiteral("b")});
        sql.AddRow({QStringLiteral("1"), QStringLiteral("2")});
        sql.SetWhereFields({QStringLiteral("id")});
        sql.SetWhereValues({QStringLiteral("7")});
        c.change(sql);
        EXPECT_EQ(sql.InsertSQL().isEmpty(), c.insertEmpty);
        EXPECT_EQ(sql.UpdateSQL().isEmpty(), c.updateEmpty);
        EXPECT_EQ(sql.DeleteSQL().isEmpty(), c.deleteEmpty);
    }
}

// After Reset both builders return empty text. Filling only the table, the fields and a row then
// gives the plain INSERT verb and an unquoted value, so the earlier quoting and insert mode did
// not survive the reset.
TEST(KvSQL, ResetRestoresDefaultsForReuse) {
    TKvSQL sql;
    sql.Table = QStringLiteral("`setting`");
    sql.QuoteValues = true;
    sql.InsertMode = 1;
    sql.SetFields({QStringLiteral("nama")});
    sql.SetKeyFields({QStringLiteral("nama")});
    sql.SetWhereFields({QStringLiteral("nama")});
    sql.SetWhereValues({QStringLiteral("x")});
    sql.AddRow({QStringLiteral("x")});

    sql.Reset();
    EXPECT_TRUE(sql.InsertSQL().isEmpty());
    EXPECT_TRUE(sql.DeleteSQL().isEmpty());

    sql.Table = QStringLiteral("t");
    sql.SetFields({QStringLiteral("a")});
    sql.AddRow({QStringLiteral("x")});
    EXPECT_EQ(str(sql.InsertSQL()), kInsertHead + "(a)\r\n VALUES \r\n\t(x)");
}

// Index 1 is one past the end of the single row. Release builds must leave the rows alone for this
// index and for a negative one. Debug builds are expected to abort with a message containing
// KvDBModule.
TEST(KvSQL, DeleteRowWithBadIndexIsAProgrammingError) {
    TKvSQL sql = oneRowInsert({QStringLiteral("1")}, false);
#ifdef QT_NO_DEBUG
    // Assertions are compiled out: the call must at least leave the rows alone.
    sql.DeleteRow(1);
    sql.DeleteRow(-1);
    EXPECT_EQ(sql.Rows.size(), 1);
#else
    EXPECT_DEATH(sql.DeleteRow(1), "KvDBModule");
#endif
}
