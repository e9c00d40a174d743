#pragma once

#include "KvDataset.h"
#include "KvExceptions.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>

struct st_mysql;

// Session settings of every connection: strict writes, and quotes doubled by Quote() as the
// only escape (no backslash escapes), so that user text can never end a string literal.
inline constexpr const char* KvSqlMode = "STRICT_TRANS_TABLES,NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION";
inline constexpr int KvDefaultPort = 9393;
inline constexpr const char* KvDefaultDatabase = "xw_lumbaraposv1";

// Server error numbers the program reacts to.
namespace KvErr {
inline constexpr int CannotConnect18 = 18;
inline constexpr int NotNull = 1048;
inline constexpr int UnknownDatabase = 1049;
inline constexpr int Duplicate = 1062;
inline constexpr int NoSuchTable = 1146;
inline constexpr int OutOfRange = 1264;      // a number the column cannot hold
inline constexpr int IncorrectString = 1366; // a character the column's character set cannot hold
inline constexpr int DataTooLong = 1406;
inline constexpr int RowReferenced = 1451;
inline constexpr int CannotConnect = 2003;
inline constexpr int ServerGone = 2006;
inline constexpr int ServerLost = 2013;
} // namespace KvErr

// True for the error numbers that mean the connection is gone.
bool IsConnectionLost(int errorCode);

struct TKvScriptError {
    int line;      // line of the script where the statement starts
    QString sql;   // the statement
    int errorCode; // server error number
    QString message;
};

// The one data module: owns the connection every screen uses, the connection settings of
// "setting.ini", and the server clock.
class TKvDB : public QObject {
    Q_OBJECT
    Q_PROPERTY(QDateTime ServerTime READ ServerTime NOTIFY serverTimeChanged)
    Q_PROPERTY(bool Connected READ Connected NOTIFY connectedChanged)
public:
    explicit TKvDB(QObject* parent = nullptr);
    ~TKvDB() override;
    // The module of the process (the most recently created one still alive), or null.
    static TKvDB* instance();

    // Connection settings. HostName may list several servers of one cluster, separated by
    // commas, each "host" or "host:port" (without a port: Port): the module connects to the first
    // that answers, and after losing a connection it goes on with the next.
    QString HostName;
    int Port = KvDefaultPort;
    QString User;
    QString Password;
    QString Database = QString::fromLatin1(KvDefaultDatabase);

    // "setting.ini" in the settings folder (the executable's folder unless changed).
    QString settingsFolder() const { return m_settingsFolder; }
    void setSettingsFolder(const QString& folder) { m_settingsFolder = folder; }
    QString settingsFileName() const;
    bool LoadSettings();
    // Throws EKvError when the file cannot be written.
    void SaveSettings(const QString& fileName = QString());

    // Throws EDatabaseError when the server cannot be reached or refuses.
    bool Connect();
    bool Reconnect(const QString& host, int port, const QString& user, const QString& password,
                   const QString& database);
    void Disconnect();
    bool Connected() const { return m_mysql != nullptr; }
    // The server the connection is on ("host:port"), or would try first.
    QString CurrentServer() const;
    QString CurrentHost() const;
    int CurrentPort() const;
    // HostName as a list of (host, port).
    QList<QPair<QString, int>> Servers() const;

    QDateTime ServerTime() const;
    QDateTime RefreshServerTime();

    // Statements
    // The first column of the first row converted to fieldType (a TFieldType); no row or null
    // gives that type's empty value. ftCurrency gives a Decimal (money and quantities, exact);
    // ftFloat a double, for what is no amount.
    QVariant OpenScalar(const QString& sql, int fieldType);
    // OpenScalar(sql, ftCurrency) as a Decimal: 0 for no row or null; EConvertError for a value
    // that is no number or beyond Decimal's range.
    Decimal OpenScalarDecimal(const QString& sql);
    // One statement without a result set (a result set, if any, is discarded).
    void Execute(const QString& sql);
    quint64 lastInsertId() const { return m_lastInsertId; }
    quint64 affectedRows() const { return m_affectedRows; }
    // CALL name(inArgs..., @out1..@outN) and returns the OUT values. inArgs are SQL literal texts.
    QVariantList CallProc(const QString& name, const QStringList& inArgs, int outCount = 0);
    // Runs a multi-statement script. Stops at the first failing statement by throwing an
    // EDatabaseError whose sql() is that statement, unless errors is given: then failing
    // statements are collected there and the script goes on. Returns the statements run.
    int RunScript(const QString& script, const QString& delimiter = QStringLiteral(";"),
                  QList<TKvScriptError>* errors = nullptr);

    // Transactions: auto-commit is switched off from StartTransaction to Commit or Rollback.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }

    // Closes a connection found lost; the next statement opens it again.
    void markLost();
    // The thread id of the server session, for diagnostics and tests.
    quint64 connectionId() const;

Q_SIGNALS:
    void connectedChanged(bool connected);
    void serverTimeChanged(const QDateTime& time);

private:
    friend class TKvDataset;
    void open();
    void openOn(const QString& host, int port, bool cluster);
    void ensureOpen();
    [[noreturn]] void fail(const QString& sql);
    void runQuery(const QString& sql);
    void fetch(const QString& sql, std::vector<TKvFieldDef>& fields, std::deque<TKvRecord>& records);
    void drainResults(const QString& sql);

    st_mysql* m_mysql = nullptr;
    bool m_lost = false; // opened before and lost: reopen on the next statement
    int m_server = 0;    // index in Servers() of the server in use (or to try first)
    bool m_inTransaction = false;
    quint64 m_lastInsertId = 0;
    quint64 m_affectedRows = 0;
    QString m_settingsFolder;
    QDateTime m_serverTime;
    QElapsedTimer m_serverClock;
    QTimer FTimer;
    TKvDB* m_previousInstance = nullptr;
};

// Rolls back unless committed: the save commands' one transaction.
class TKvTransaction {
public:
    explicit TKvTransaction(TKvDB* db = TKvDB::instance());
    ~TKvTransaction();
    TKvTransaction(const TKvTransaction&) = delete;
    TKvTransaction& operator=(const TKvTransaction&) = delete;
    void commit();

private:
    TKvDB* m_db;
    bool m_done = false;
};

// db, or the module's connection when db is null; EDatabaseError when there is neither.
TKvDB* ModuleOr(TKvDB* db);

// Process-wide routines on the module's connection. The Open... routines return null and
// ExecuteSQL returns false when no module exists; statement errors propagate.
std::unique_ptr<TKvDataset> OpenQuery(const QString& sql);
std::unique_ptr<TKvDataset> OpenReadOnlyQuery(const QString& sql);
bool ExecuteSQL(const QString& sql);

// 0 keep the current record by bookmark, 1 by the value of the first field, 2 go to the
// first record, other values no positioning.
void RefreshDataset(TKvDataset* dataset, int mode);
// Sorts ascending by fieldName, or flips the direction when already sorted by it.
void SortDataset(TKvDataset* dataset, const QString& fieldName);

// Build a statement with TKvSQL and run it on db (the module's connection when null).
void ExecInsert(const QString& table, const QStringList& fields, const QStringList& values, bool quote,
                TKvDB* db = nullptr);
void ExecUpdate(const QString& table, const QStringList& fields, const QStringList& values,
                const QStringList& whereFields, const QStringList& whereValues, bool quote,
                TKvDB* db = nullptr);
void ExecDelete(const QString& table, const QStringList& whereFields, const QStringList& whereValues,
                bool quote, TKvDB* db = nullptr);

// Shows the Indonesian message of a database error and returns true; returns false and
// shows nothing for other exceptions.
//
// A refused value of one column (a character the column's character set cannot hold, a text
// too long) names the field: labelOf gives the label the screen shows for a column; without
// one (or when it returns empty) the dataset's title of that field, else the column's name.
using TKvColumnLabel = std::function<QString(const QString& column)>;
bool TranslateDBError(TKvDataset* dataset, const std::exception& e, const TKvColumnLabel& labelOf = {});
QString DBErrorMessage(const EDatabaseError& e, const TKvColumnLabel& labelOf = {});
// The column a refused value belongs to, as the server's message names it ("for column ...");
// empty when it names none.
QString DBErrorColumn(const EDatabaseError& e);
// The application-wide handler: database errors translated, others shown as a warning.
void ReportException(TKvDataset* dataset, const std::exception& e);
