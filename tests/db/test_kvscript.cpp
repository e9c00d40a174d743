/*
 * Checks SplitSqlScript, which cuts a script into statements and tags each with the line it starts
 * on, against a table of cases run as one parameterised gtest suite. Each case gives a script and
 * the delimiter to start with. split() turns the result into std::string and line pairs so gtest
 * can compare and print it, and PrintTo names a failing case by its label. The cases cover
 * delimiters inside quotes and comments, dropped empty statements, the comment styles and the
 * DELIMITER directive.
 */
#include "KvScript.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Statements = std::vector<std::pair<std::string, int>>;

struct SplitCase {
    const char* name;
    const char* script;
    const char* delimiter;
    Statements expected;
};

// gtest finds this overload by argument-dependent lookup and prints only the case label, so a
// failure names the case instead of dumping the script bytes.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

// The line is 1-based and belongs to the statement's first kept character, after any skipped
// blanks and leading comments: "\n\nINSERT ..." gives 3 and "-- first; note\nSELECT 1" gives 2.
Statements split(const QString& script, const QString& delimiter) {
    Statements result;
    for (const TKvScriptStatement& s : SplitSqlScript(script, delimiter))
        result.emplace_back(s.sql.toStdString(), s.line);
    return result;
}

const SplitCase kCases[] = {
    {"one per line", "SELECT 1;\nSELECT 2;\n", ";", {{"SELECT 1", 1}, {"SELECT 2", 2}}},
    {"trailing statement without delimiter",
     "SELECT 1;  SELECT 2\n",
     ";",
     {{"SELECT 1", 1}, {"SELECT 2", 1}}},
    {"empty script", "", ";", {}},
    {"empty statements dropped", ";;\n  ;\n-- nothing\n;\n/* x */;SELECT 1;;\n", ";", {{"SELECT 1", 5}}},
    {"statement spans lines", "\n\nINSERT INTO t\n  VALUES (1);", ";", {{"INSERT INTO t\n  VALUES (1)", 3}}},

    {"single quotes with doubled quote",
     "INSERT INTO t VALUES ('a;''b', '');SELECT 2;",
     ";",
     {{"INSERT INTO t VALUES ('a;''b', '')", 1}, {"SELECT 2", 1}}},
    {"backslash does not escape", "SELECT 'C:\\';SELECT 2;", ";", {{"SELECT 'C:\\'", 1}, {"SELECT 2", 1}}},
    {"double quotes and backquotes",
     "SELECT \"x;\"\"y\", `a;b` FROM t;",
     ";",
     {{"SELECT \"x;\"\"y\", `a;b` FROM t", 1}}},
    {"string over several lines",
     "SELECT 'a\nb;c';\nSELECT 2;",
     ";",
     {{"SELECT 'a\nb;c'", 1}, {"SELECT 2", 3}}},
    {"unterminated string runs to the end",
     "SELECT 1;\nSELECT 'ab;c;\n",
     ";",
     {{"SELECT 1", 1}, {"SELECT 'ab;c;", 2}}},

    {"leading dash comment", "-- first; note\nSELECT 1;", ";", {{"SELECT 1", 2}}},
    {"dash comment inside is kept", "SELECT 1 -- one; two\n, 2;", ";", {{"SELECT 1 -- one; two\n, 2", 1}}},
    {"double dash without blank is an operator",
     "SELECT 5--1;SELECT 2;",
     ";",
     {{"SELECT 5--1", 1}, {"SELECT 2", 1}}},
    {"dash comment at end of script", "SELECT 1;\n--", ";", {{"SELECT 1", 1}}},
    {"hash comment", "# a; b\nSELECT 1 # c; d\n;", ";", {{"SELECT 1 # c; d", 2}}},
    {"block comment over lines", "/* a;\n b; */ SELECT /* ; */ 1;", ";", {{"SELECT /* ; */ 1", 2}}},
    {"version comment is a statement",
     "/*!40101 SET NAMES utf8 */;\n/* plain */;\nSELECT 1;",
     ";",
     {{"/*!40101 SET NAMES utf8 */", 1}, {"SELECT 1", 3}}},

    {"procedure script",
     "DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; SELECT 'a;b'; END$$\nDELIMITER ;\nSELECT 2;",
     ";",
     {{"CREATE PROCEDURE p() BEGIN SELECT 1; SELECT 'a;b'; END", 2}, {"SELECT 2", 4}}},
    {"directive in any case, other delimiter",
     "delimiter //\nCREATE TRIGGER x BEGIN SET @a=1; END //\n"
     "Delimiter ;\nSELECT 1;",
     ";",
     {{"CREATE TRIGGER x BEGIN SET @a=1; END", 2}, {"SELECT 1", 4}}},
    {"initial delimiter given by the caller",
     "DROP PROCEDURE IF EXISTS sp_kode$$\nCREATE PROCEDURE sp_kode()\nBEGIN\n  SELECT 1;\nEND$$\n",
     "$$",
     {{"DROP PROCEDURE IF EXISTS sp_kode", 1}, {"CREATE PROCEDURE sp_kode()\nBEGIN\n  SELECT 1;\nEND", 2}}},
    {"directive ends a pending statement",
     "SELECT 1\nDELIMITER $$\nSELECT 2; SELECT 3$$",
     ";",
     {{"SELECT 1", 1}, {"SELECT 2; SELECT 3", 3}}},
    {"directive with CR LF line ends",
     "DELIMITER $$\r\nSELECT 1; SELECT 2$$\r\nDELIMITER ;\r\nSELECT 3;\r\n",
     ";",
     {{"SELECT 1; SELECT 2", 2}, {"SELECT 3", 4}}},
    {"directive with leading and trailing blanks",
     "  DELIMITER $$  \nSELECT 1; SELECT 2$$",
     ";",
     {{"SELECT 1; SELECT 2", 2}}},
    {"no directive inside a string or comment",
     "SELECT 'x\nDELIMITER $$\n';\n/*\nDELIMITER $$\n*/ SELECT 2;",
     ";",
     {{"SELECT 'x\nDELIMITER $$\n'", 1}, {"SELECT 2", 6}}},
    {"no directive in the middle of a line",
     "SELECT 1; DELIMITER $$\nSELECT 2;",
     ";",
     {{"SELECT 1", 1}, {"DELIMITER $$\nSELECT 2", 1}}},
    {"no directive with extra words",
     "DELIMITER $$ x;\nSELECT a AS\ndelimiter FROM t;",
     ";",
     {{"DELIMITER $$ x", 1}, {"SELECT a AS\ndelimiter FROM t", 2}}},
};

// The fixture adds nothing; INSTANTIATE_TEST_SUITE_P makes one test instance from each kCases
// entry.
class SplitSqlScriptTest : public testing::TestWithParam<SplitCase> {};

} // namespace

TEST_P(SplitSqlScriptTest, Splits) {
    const SplitCase& c = GetParam();
    EXPECT_EQ(split(QString::fromUtf8(c.script), QString::fromUtf8(c.delimiter)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitSqlScriptTest, testing::ValuesIn(kCases));
