#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

class TKvDB;

// Creation, emptying, sample data, level rights and dated upgrades of the database: the
// routines behind the database settings dialog, the start-up and lumbara-admin.

inline constexpr const char* KvAppName = "LumbaraPOSv1";
inline constexpr const char* KvAppVersion = "2.1";

// `name` as an SQL identifier in backquotes (backquotes inside doubled).
QString QuoteIdentifier(const QString& name);

// The version row of applog: the form written at creation and the one written after an upgrade.
QString VersionRowCreateSQL();
QString VersionRowUpgradeSQL();

// Creates database `name` with its tables, procedures, version row, base rows and the
// rights of the two base levels, on a connection to the server (any database). Afterwards
// the connection's session uses the new database.
void CreateDatabase(TKvDB* db, const QString& name);
// Truncates the business tables and loads the base rows.
void EmptyDatabase(TKvDB* db);
// Empties the database, then loads the sample mini-market.
void FillSampleData(TKvDB* db);
// Level 1 gets every right on every menu; other levels get the missing menu rows with the
// columns' default rights.
void EnsureLevelRights(int level, TKvDB* db = nullptr);

struct TUpgradeStep {
    QDate date;
    QStringList statements;       // queued, each run by itself; failures are collected and ignored
    bool procedureScript = false; // runs the whole procedure script at once instead
};
// The dated steps, in date order.
QList<TUpgradeStep> UpgradeSteps();

struct TUpgradeResult {
    QStringList queued; // statements queued, in the order they ran
    QStringList errors; // messages of the queued statements that failed
    bool procedureScriptRun = false;
    bool balancesRebuilt = false; // barang_saldo counted again from the card
};
// Indexes of our own that the program's queries name or need for their speed (stock as at a day
// reads `stok_tanggal`, un-posting deletes a document's card rows by number and kind, the
// registers list a period by date); the upgrade adds whichever is missing.
struct TOwnIndex {
    QString table;
    QString name;
    QString columns; // quoted column list
};
QList<TOwnIndex> OwnIndexes();

// The body (from BEGIN) of every CREATE PROCEDURE in a "$$"-delimited script, by lower-case name.
QMap<QString, QString> ProcedureBodies(const QString& script);
// Trigger name (lower case) -> its statement after FOR EACH ROW.
QMap<QString, QString> TriggerBodies(const QString& script);

// barang_saldo counted again from the whole card, in one transaction.
void RebuildStockBalances(TKvDB* db = nullptr);
// Goods/warehouse pairs whose barang_saldo row differs from the sum of their card rows.
int StockBalanceMismatches(TKvDB* db = nullptr);

// Brings an older database up to the current schema (every step dated after applog's
// aupdate, then any of OwnIndexes that is missing), and runs the procedure script again when a
// stored procedure is missing or its body differs from ours. A failure of the procedure script
// propagates; nothing queued is run then.
TUpgradeResult UpgradeSchema(TKvDB* db = nullptr);
