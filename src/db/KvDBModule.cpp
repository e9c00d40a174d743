/*
 * Connects the application to a MySQL server through the C client library and turns its answers
 * into typed Qt values. TKvDB holds one connection, a server list parsed from HostName, a
 * transaction flag and a server clock. Every statement goes through runQuery, which reopens a
 * closed connection on demand, and through fail, which on a dropped-link error closes the handle
 * and moves to the next listed server. fetch streams rows into records through fieldTypeOf and
 * convert, and OpenScalar with scalarConvert narrows one value to a requested field type. Free
 * functions reach the current TKvDB through instance(), open datasets, build insert, update and
 * delete statements, and turn database errors into warnings for the user.
 */
#include "KvDBModule.h"

#include "KvFunctions.h"
#include "KvIniFile.h"
#include "KvMessages.h"
#include "KvSQL.h"
#include "KvScript.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <charconv>
#include <mysql.h>

namespace {

// The TKvDB that free functions use; each constructor makes itself current and remembers the one
// it replaced.
TKvDB* s_instance = nullptr;

// The client library may hand back null for names and messages; null becomes an empty string.
QString serverText(const char* s) {
    return QString::fromUtf8(s ? s : "");
}

// The first column of a one-row answer, or false when the statement fails or has no row.
bool firstValue(MYSQL* m, const char* sql, QByteArray& value) {
    // Any failure, an empty result or a NULL first column all give false, so callers cannot tell
    // them apart.
    if (mysql_query(m, sql))
        return false;
    MYSQL_RES* r = mysql_store_result(m);
    if (!r)
        return false;
    MYSQL_ROW row = mysql_fetch_row(r);
    const bool found = row && row[0];
    if (found)
        value = row[0];
    mysql_free_result(r);
    return found;
}

// A Galera node answers before it has joined the cluster, and then refuses every statement. A
// server outside a cluster (wsrep off, or a server without it) is ready.
bool clusterNodeReady(MYSQL* m) {
    QByteArray on;
    // A failed query (the variable is unknown), "0" or "OFF" all count as ready, so only a server
    // reporting wsrep on is checked further.
    if (!firstValue(m, "SELECT @@global.wsrep_on", on) || on == "0" || on == "OFF")
        return true;
    QByteArray ready;
    return firstValue(m,
                      "SELECT VARIABLE_VALUE FROM information_schema.GLOBAL_STATUS"
                      " WHERE VARIABLE_NAME = 'WSREP_READY'",
                      ready) &&
           ready == "ON";
}

// Closes a result on every path, also when converting a row throws.
struct ResultGuard {
    // Set to null when the result has already been freed by hand, so the destructor does not free
    // it twice.
    MYSQL_RES* res;
    ~ResultGuard() {
        if (res)
            mysql_free_result(res);
    }
};

// Maps the server's column type to the dataset's field type, widening where the unsigned range
// would not fit.
TFieldType fieldTypeOf(const MYSQL_FIELD& f) {
    const bool isUnsigned = f.flags & UNSIGNED_FLAG;
    switch (f.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_YEAR:
        return ftSmallint;
    case MYSQL_TYPE_SHORT:
        return isUnsigned ? ftWord : ftSmallint;
    case MYSQL_TYPE_INT24:
        return ftInteger;
    case MYSQL_TYPE_LONG:
        // An unsigned 32-bit column can exceed int, so it becomes ftLargeint, while a signed one
        // stays ftInteger.
        return isUnsigned ? ftLargeint : ftInteger;
    case MYSQL_TYPE_LONGLONG:
        return ftLargeint;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return ftFloat;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return ftCurrency;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return ftDate;
    case MYSQL_TYPE_TIME:
        return ftTime;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return ftDateTime;
    case MYSQL_TYPE_BIT:
        // A one-bit BIT column reads as a boolean, and wider bit columns read as a 64-bit integer.
        return f.length == 1 ? ftBoolean : ftLargeint;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        // The same blob types serve text and binary columns; charset number 63 gives ftBlob and
        // any other gives ftMemo.
        return f.charsetnr == 63 ? ftBlob : ftMemo;
    default:
        return ftString;
    }
}

// Reads n decimal digits with no checks, so the caller must pass positions that hold digits.
int digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

// "yyyy-mm-dd"; the zero date of the server reads as null.
QDate parseDate(const char* p, unsigned long len) {
    // The zero date "0000-00-00" parses as QDate(0,0,0), which is invalid, and convert then
    // returns null.
    if (len < 10)
        return QDate();
    return QDate(digits(p, 4), digits(p + 5, 2), digits(p + 8, 2));
}

// "hh:mm:ss[.ffffff]"
QTime parseTime(const char* p, unsigned long len) {
    if (len < 8)
        return QTime();
    int ms = 0;
    // The fraction is read to at most three digits as milliseconds: ".5" adds 5*100 = 500 ms, and
    // ".123456" adds 100+20+3 = 123 ms.
    if (len > 9 && p[8] == '.') {
        int scale = 100;
        for (unsigned long i = 9; i < len && i < 12; ++i, scale /= 10)
            ms += (p[i] - '0') * scale;
    }
    return QTime(digits(p, 2), digits(p + 3, 2), digits(p + 6, 2), ms);
}

// Turns one text cell of the server into a QVariant of the field's type; a null cell pointer is
// SQL NULL and gives an invalid QVariant.
QVariant convert(TFieldType type, const char* p, unsigned long len) {
    if (!p)
        return QVariant();
    switch (type) {
    case ftSmallint:
    case ftWord:
    case ftInteger: {
        int v = 0;
        // A failed parse leaves the value at 0 rather than throwing.
        std::from_chars(p, p + len, v);
        return QVariant(v);
    }
    case ftLargeint: {
        qint64 v = 0;
        std::from_chars(p, p + len, v);
        return QVariant(v);
    }
    case ftFloat: {
        double v = 0;
        std::from_chars(p, p + len, v);
        return QVariant(v);
    }
    case ftCurrency: {
        bool ok = false;
        Decimal d = Decimal::fromString(QByteArrayView(p, qsizetype(len)), &ok);
        if (!ok) // beyond the fixed-point range: keep the exact text
            return QVariant(QString::fromLatin1(p, qsizetype(len)));
        return QVariant::fromValue(d);
    }
    case ftDate: {
        QDate d = parseDate(p, len);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ftTime: {
        QTime t = parseTime(p, len);
        return t.isValid() ? QVariant(t) : QVariant(QString::fromLatin1(p, qsizetype(len)));
    }
    case ftDateTime: {
        QDate d = parseDate(p, len);
        if (!d.isValid())
            return QVariant();
        // Text longer than "yyyy-mm-dd " holds the time part at offset 11, and a time that cannot
        // be read falls back to midnight.
        QTime t = len > 11 ? parseTime(p + 11, len - 11) : QTime(0, 0);
        return QVariant(QDateTime(d, t.isValid() ? t : QTime(0, 0)));
    }
    case ftBoolean: {
        quint64 v = 0;
        // BIT values come as raw big-endian bytes, not digits, so they are combined byte by byte
        // and any non-zero bit gives true.
        for (unsigned long i = 0; i < len; ++i)
            v = (v << 8) | quint8(p[i]);
        return QVariant(v != 0);
    }
    case ftBlob:
    case ftBytes:
        return QVariant(QByteArray(p, qsizetype(len)));
    default:
        return QVariant(QString::fromUtf8(p, qsizetype(len)));
    }
}

// Copies a column's name, origin table and column, type, size and key and null flags into the
// dataset's field definition.
TKvFieldDef fieldDefOf(const MYSQL_FIELD& f) {
    TKvFieldDef d;
    d.name = serverText(f.name);
    d.originTable = serverText(f.org_table);
    d.originName = serverText(f.org_name);
    d.type = fieldTypeOf(f);
    d.size = int(f.length);
    d.decimals = int(f.decimals);
    d.primaryKey = f.flags & PRI_KEY_FLAG;
    d.autoIncrement = f.flags & AUTO_INCREMENT_FLAG;
    d.notNull = f.flags & NOT_NULL_FLAG;
    return d;
}

// The value OpenScalar returns when a query gives no row, and scalarConvert returns for NULL:
// empty text, zero, false or a zero Decimal, and an invalid QVariant for other codes.
QVariant scalarDefault(int code) {
    switch (code) {
    case ftString:
        return QVariant(QString());
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime:
        return QVariant(0);
    case ftBoolean:
        return QVariant(false);
    case ftCurrency:
        return QVariant::fromValue(Decimal());
    default:
        return QVariant();
    }
}

// Decimals and dates get fixed formats here, so text and error messages do not depend on
// QVariant's own conversion.
QString textOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    if (v.typeId() == QMetaType::QDateTime)
        return FormatDate(QStringLiteral("yyyy-mm-dd hh:nn:ss"), v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return FormatDateOnly(QStringLiteral("yyyy-mm-dd"), v.toDate().startOfDay());
    return v.toString();
}

// Narrows a fetched value to the requested field code, throwing EConvertError when it cannot be
// represented; ftVariant and unknown codes return the value unchanged.
QVariant scalarConvert(int code, const QVariant& v) {
    // NULL becomes the type's default, except for ftVariant, which keeps it as null.
    if (!v.isValid() || v.isNull())
        return code == ftVariant ? QVariant() : scalarDefault(code);
    switch (code) {
    case ftString:
        return textOf(v);
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint: {
        bool ok = false;
        qint64 n = 0;
        // A Decimal is accepted only if rounding it to 0 places leaves it equal, so 2.5 rounds to
        // 3, compares unequal and is refused.
        if (v.metaType() == QMetaType::fromType<Decimal>())
            n = v.value<Decimal>().round(0).units() / 10000,
            ok = v.value<Decimal>().round(0) == v.value<Decimal>();
        else
            n = v.toLongLong(&ok);
        // Every integer code, ftLargeint included, yields an int, so a value outside the int range
        // throws.
        if (!ok || n < INT_MIN || n > INT_MAX)
            throw EConvertError(QStringLiteral("'%1' bukan bilangan bulat yang sah").arg(textOf(v)));
        return QVariant(int(n));
    }
    case ftBoolean:
        // Text is true when it is "true" in any case or parses to a non-zero number: "TRUE" and
        // "7" give true, "yes" gives false.
        if (v.typeId() == QMetaType::QString)
            return QVariant(v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
                            v.toString().toLongLong() != 0);
        return QVariant(v.toBool());
    case ftCurrency: {
        // Money stays exact: the server's decimal text, never through a double.
        if (v.metaType() == QMetaType::fromType<Decimal>())
            return v;
        bool ok = false;
        Decimal d;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            // Whole numbers go through their decimal text so no precision is lost on the way.
            d = Decimal::fromString(v.toString(), &ok);
            break;
        case QMetaType::Double:
            try {
                // A double beyond what Decimal can hold throws EConvertError; it is caught so the
                // error below names the value instead.
                d = Decimal::fromDouble(v.toDouble());
                ok = true;
            } catch (const EConvertError&) {
            }
            break;
        default:
            d = Decimal::fromString(v.toString().trimmed(), &ok);
            break;
        }
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' bukan bilangan yang sah").arg(textOf(v)));
        return QVariant::fromValue(d);
    }
    case ftFloat: {
        if (v.metaType() == QMetaType::fromType<Decimal>())
            return QVariant(v.value<Decimal>().toDouble());
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' bukan bilangan yang sah").arg(textOf(v)));
        return QVariant(d);
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
        // All three date and time codes return a QDateTime; a bare date starts at midnight and a
        // bare time is placed on a fixed date.
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        if (v.typeId() == QMetaType::QDate)
            return QVariant(v.toDate().startOfDay());
        if (v.typeId() == QMetaType::QTime)
            return QVariant(QDateTime(QDate(1899, 12, 30), v.toTime()));
        const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
        if (!dt.isValid())
            throw EConvertError(QStringLiteral("'%1' bukan tanggal yang sah").arg(textOf(v)));
        return QVariant(dt);
    }
    default:
        return v;
    }
}

} // namespace

// Used by fail, open, RunScript, Rollback, DBErrorMessage and TranslateDBError to tell a dropped
// link from a statement error.
bool IsConnectionLost(int code) {
    // server gone away / lost, lost during a read, killed, closed for inactivity, shutting down
    return code == 2006 || code == 2013 || code == 2055 || code == 1927 || code == 4031 || code == 1053;
}

// ---------------------------------------------------------------------------------------

TKvDB::TKvDB(QObject* parent) : QObject(parent) {
    // Constructing a second TKvDB makes it current, and the destructor restores the previous one
    // only if this one is still current.
    m_previousInstance = s_instance;
    s_instance = this;
    m_settingsFolder = AppDir();
    m_serverTime = QDateTime::currentDateTime();
    m_serverClock.start();
    FTimer.setObjectName(QStringLiteral("FTimer"));
    // Every second, observers get the estimated server time from ServerTime, without asking the
    // server.
    FTimer.setInterval(1000);
    connect(&FTimer, &QTimer::timeout, this, [this] { Q_EMIT serverTimeChanged(ServerTime()); });
    FTimer.start();
}

TKvDB::~TKvDB() {
    Disconnect();
    if (s_instance == this)
        s_instance = m_previousInstance;
}

TKvDB* TKvDB::instance() {
    return s_instance;
}

// The settings file lives in the settings folder, which starts as the application folder.
QString TKvDB::settingsFileName() const {
    return QDir(m_settingsFolder).filePath(QStringLiteral("setting.ini"));
}

bool TKvDB::LoadSettings() {
    // The port is reset first so a missing or unreadable file still leaves the default port.
    Port = KvDefaultPort;
    const QString file = settingsFileName();
    if (!QFileInfo::exists(file))
        return false;
    TKvIniFile ini;
    if (!ini.load(file))
        return false;
    HostName = QString::fromUtf8(ini.value("database", "server"));
    User = QString::fromUtf8(ini.value("database", "username"));
    // The stored password passes through InvertBytes, the same call SaveSettings uses to write it.
    Password = QString::fromUtf8(InvertBytes(ini.value("database", "password")));
    Database = QString::fromUtf8(ini.value("database", "databasename"));
    bool ok = false;
    const int port = ini.value("database", "port").trimmed().toInt(&ok);
    // Only a port from 1 to 65535 is kept; anything else, "0" or text, falls back to the default.
    Port = ok && port > 0 && port < 65536 ? port : KvDefaultPort;
    // Settings count as loaded only when a database name is present.
    return !Database.isEmpty();
}

void TKvDB::SaveSettings(const QString& fileName) {
    const QString file = fileName.isEmpty() ? settingsFileName() : fileName;
    // Checked after InvertBytes, because the stored bytes, not the typed password, must fit on one
    // line.
    const QByteArray password = InvertBytes(Password.toUtf8());
    // A line-based file cannot carry these bytes; refuse rather than store a wrong password.
    if (password.contains('\0') || password.contains('\r') || password.contains('\n') ||
        password.startsWith(' ') || password.startsWith('\t'))
        throw EKvError(QStringLiteral("Password mengandung karakter yang tidak dapat disimpan di %1")
                           .arg(QFileInfo(file).fileName()));
    TKvIniFile ini;
    ini.load(file); // keep the other sections
    ini.setValue("database", "server", HostName.toUtf8());
    ini.setValue("database", "username", User.toUtf8());
    ini.setValue("database", "password", password);
    ini.setValue("database", "databasename", Database.toUtf8());
    ini.setValue("database", "port", QByteArray::number(Port));
    if (!ini.save(file))
        throw EKvError(QStringLiteral("Setting tidak dapat disimpan ke %1").arg(file));
}

// Splits HostName at commas into host and port pairs: with Port 3306, "db1:3307, db2" gives (db1,
// 3307) and (db2, 3306).
QList<QPair<QString, int>> TKvDB::Servers() const {
    QList<QPair<QString, int>> list;
    for (const QString& part : HostName.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QString host = part.trimmed();
        int port = Port;
        const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
        // Only a single colon after the first character marks a port, so "::1" keeps the whole
        // text as the host and the default port.
        if (colon > 0 && host.indexOf(QLatin1Char(':')) == colon) {
            bool ok = false;
            const int p = host.mid(colon + 1).toInt(&ok);
            if (ok && p > 0) {
                port = p;
                host.truncate(colon);
            }
        }
        if (!host.isEmpty())
            list.append({host, port});
    }
    // An empty HostName still yields one entry, so the list is never empty and the modulo below
    // never divides by zero.
    if (list.isEmpty())
        list.append({QStringLiteral("localhost"), Port});
    return list;
}

QString TKvDB::CurrentHost() const {
    const auto list = Servers();
    // m_server is kept modulo the list length because HostName may have changed since it was set.
    return list.at(m_server % list.size()).first;
}

int TKvDB::CurrentPort() const {
    const auto list = Servers();
    return list.at(m_server % list.size()).second;
}

QString TKvDB::CurrentServer() const {
    return CurrentHost() + QLatin1Char(':') + QString::number(CurrentPort());
}

void TKvDB::open() {
    const auto servers = Servers();
    const int count = int(servers.size());
    // Tries servers in a ring starting at the current one: with three servers and m_server 2, the
    // order is 2, 0, 1.
    m_server %= count;
    // One server: its error as it is. Several: each in turn from the one in use, so that a dead
    // node of a cluster costs one short timeout, and the last error when none answers.
    for (int i = 0;; ++i) {
        const int at = (m_server + i) % count;
        try {
            openOn(servers.at(at).first, servers.at(at).second, count > 1);
            m_server = at;
            return;
        } catch (const EDatabaseError& e) {
            // A wrong password or a missing database is the same on every node; a server that
            // cannot be reached (2002/2003), whose name is unknown (2005) or that went away is not.
            const int code = e.errorCode();
            const bool unreachable = code == 2002 || code == 2003 || code == 2005 || IsConnectionLost(code);
            // The last server's error, or the first error that is not about reaching a server,
            // propagates unchanged.
            if (i + 1 >= count || !unreachable)
                throw;
        }
    }
}

// Opens and prepares one connection and only then stores it, so a failure at any step leaves
// m_mysql as it was.
void TKvDB::openOn(const QString& hostName, int port, bool cluster) {
    MYSQL* m = mysql_init(nullptr);
    if (!m)
        throw EDatabaseError(2008, QStringLiteral("MySQL client ran out of memory"));
    // Always TCP: "localhost" must reach the server on its port, not a local socket.
    // CLIENT_FOUND_ROWS (below): an UPDATE reports the rows it matched, so a row deleted by
    // another workstation is noticed instead of being reported as saved.
    unsigned int protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8");
    // With several servers a short connect timeout of 3 seconds keeps a dead node from stalling
    // the switch; a single server waits 10.
    unsigned int timeout = cluster ? 3 : 10;
    mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    const QByteArray host = hostName.toUtf8();
    const QByteArray user = User.toUtf8(), password = Password.toUtf8(), db = Database.toUtf8();
    if (!mysql_real_connect(m, host.constData(), user.constData(), password.constData(),
                            db.isEmpty() ? nullptr : db.constData(), unsigned(port), nullptr,
                            CLIENT_MULTI_RESULTS | CLIENT_FOUND_ROWS)) {
        // The error is copied before mysql_close, which frees the handle holding its text.
        EDatabaseError error(int(mysql_errno(m)), serverText(mysql_error(m)));
        mysql_close(m);
        throw error;
    }
    // Each new session gets the same SQL mode and READ-COMMITTED isolation, and auto-commit is
    // switched on explicitly.
    const QByteArray init =
        QByteArray("SET SESSION sql_mode = '") + KvSqlMode + "', SESSION tx_isolation = 'READ-COMMITTED'";
    if (mysql_real_query(m, init.constData(), init.size()) || mysql_autocommit(m, 1)) {
        EDatabaseError error(int(mysql_errno(m)), serverText(mysql_error(m)), QString::fromUtf8(init));
        mysql_close(m);
        throw error;
    }
    // A joined but unsynchronised cluster node is rejected with a lost-connection code, so open
    // treats it as unreachable and tries the next node.
    if (cluster && !clusterNodeReady(m)) {
        mysql_close(m);
        throw EDatabaseError(KvErr::ServerGone,
                             QStringLiteral("Server %1:%2 belum siap melayani (node cluster belum sinkron)")
                                 .arg(hostName)
                                 .arg(port));
    }
    m_mysql = m;
    m_lost = false;
    m_inTransaction = false;
    Q_EMIT connectedChanged(true);
}

// Always drops the current connection first, then reads the server time, which also runs a first
// query on the new session.
bool TKvDB::Connect() {
    Disconnect();
    open();
    RefreshServerTime();
    return Connected();
}

bool TKvDB::Reconnect(const QString& host, int port, const QString& user, const QString& password,
                      const QString& database) {
    Disconnect();
    // A changed host list restarts at its first server; the same list keeps its current position.
    if (host != HostName)
        m_server = 0;
    HostName = host;
    Port = port;
    User = user;
    Password = password;
    Database = database;
    return Connect();
}

// Clears the lost and transaction flags even when already closed, so a later statement reopens
// without the gone-away check.
void TKvDB::Disconnect() {
    m_lost = false;
    m_inTransaction = false;
    if (!m_mysql)
        return;
    mysql_close(m_mysql);
    m_mysql = nullptr;
    Q_EMIT connectedChanged(false);
}

// Called when a statement finds the link gone; the next statement reopens through ensureOpen.
void TKvDB::markLost() {
    const bool wasOpen = m_mysql != nullptr;
    // The server in use went away: the next connection starts with the next one listed.
    if (wasOpen)
        m_server = (m_server + 1) % int(Servers().size());
    if (m_mysql)
        mysql_close(m_mysql);
    m_mysql = nullptr;
    m_lost = true;
    if (wasOpen)
        Q_EMIT connectedChanged(false);
}

// Lazily reopens a connection that markLost or a failed open left closed.
void TKvDB::ensureOpen() {
    if (m_mysql)
        return;
    // A connection lost in the middle of a transaction must not silently continue the
    // transaction's remaining statements on a new session in auto-commit mode.
    if (m_inTransaction)
        throw EDatabaseError(KvErr::ServerGone, QStringLiteral("MySQL server has gone away"));
    open();
    RefreshServerTime();
}

void TKvDB::fail(const QString& sql) {
    // The code and message are read before markLost, because closing the handle discards them.
    const int code = int(mysql_errno(m_mysql));
    EDatabaseError error(code, serverText(mysql_error(m_mysql)), sql);
    if (IsConnectionLost(code))
        markLost();
    throw error;
}

quint64 TKvDB::connectionId() const {
    return m_mysql ? mysql_thread_id(m_mysql) : 0;
}

QDateTime TKvDB::ServerTime() const {
    // Server time is the last value read from the server plus whole seconds counted locally since
    // then.
    return m_serverTime.addSecs(m_serverClock.elapsed() / 1000);
}

QDateTime TKvDB::RefreshServerTime() {
    // ftVariant keeps the value as fetched, so a non-date answer simply leaves the old time in
    // place.
    const QVariant now = OpenScalar(QStringLiteral("select current_timestamp"), ftVariant);
    if (now.typeId() == QMetaType::QDateTime) {
        m_serverTime = now.toDateTime();
        m_serverClock.restart();
        Q_EMIT serverTimeChanged(m_serverTime);
    }
    return m_serverTime;
}

void TKvDB::runQuery(const QString& sql) {
    ensureOpen();
    const QByteArray q = sql.toUtf8();
    if (mysql_real_query(m_mysql, q.constData(), q.size()))
        fail(sql);
}

// Frees every result set a statement produced, including the extra ones of multi-statement text
// and CALL, so the connection can take the next statement.
void TKvDB::drainResults(const QString& sql) {
    bool first = true;
    for (;;) {
        MYSQL_RES* res = mysql_store_result(m_mysql);
        if (res)
            mysql_free_result(res);
        else if (mysql_field_count(m_mysql) != 0)
            fail(sql);
        if (first) {
            // Affected rows and insert id come from the first result only; later results of a CALL
            // do not overwrite them.
            m_affectedRows = mysql_affected_rows(m_mysql);
            m_lastInsertId = mysql_insert_id(m_mysql);
            first = false;
        }
        // mysql_next_result gives 0 when another result follows, -1 when none remains and a
        // positive value on error.
        const int next = mysql_next_result(m_mysql);
        if (next > 0)
            fail(sql);
        if (next < 0)
            break;
    }
}

void TKvDB::Execute(const QString& sql) {
    runQuery(sql);
    drainResults(sql);
}

// Runs a query and fills column definitions and converted rows; both are cleared first, so they
// are empty if the query fails.
void TKvDB::fetch(const QString& sql, std::vector<TKvFieldDef>& fields, std::deque<TKvRecord>& records) {
    fields.clear();
    records.clear();
    runQuery(sql);
    // Rows are streamed rather than stored, so they must all be read before the connection takes
    // another statement.
    MYSQL_RES* res = mysql_use_result(m_mysql);
    if (!res) {
        // A null result with a non-zero field count means the result was lost, while a zero count
        // means the statement returns no rows.
        if (mysql_field_count(m_mysql) != 0)
            fail(sql);
        drainResults(sql); // a statement without a result set
        return;
    }
    {
        ResultGuard guard{res};
        const unsigned int n = mysql_num_fields(res);
        const MYSQL_FIELD* defs = mysql_fetch_fields(res);
        fields.reserve(n);
        for (unsigned int i = 0; i < n; ++i)
            fields.push_back(fieldDefOf(defs[i]));
        while (MYSQL_ROW row = mysql_fetch_row(res)) {
            const unsigned long* lengths = mysql_fetch_lengths(res);
            TKvRecord& r = records.emplace_back();
            r.values.reserve(n);
            for (unsigned int i = 0; i < n; ++i)
                r.values.push_back(convert(fields[i].type, row[i], lengths[i]));
        }
        // An error during streaming drops the partial rows so callers never see a truncated set.
        if (mysql_errno(m_mysql)) {
            records.clear();
            // The guard is disarmed and the result freed before fail throws, so it is freed
            // exactly once.
            guard.res = nullptr;
            mysql_free_result(res);
            fail(sql);
        }
    }
    // A CALL also answers with a status result; the connection must be left clean.
    if (mysql_more_results(m_mysql)) {
        if (mysql_next_result(m_mysql) > 0)
            fail(sql);
        drainResults(sql);
    }
}

QVariant TKvDB::OpenScalar(const QString& sql, int fieldType) {
    std::vector<TKvFieldDef> fields;
    std::deque<TKvRecord> records;
    fetch(sql, fields, records);
    // No row, or no column, gives the type's default instead of an error.
    if (records.empty() || fields.empty())
        return scalarDefault(fieldType);
    return scalarConvert(fieldType, records.front().values.front());
}

Decimal TKvDB::OpenScalarDecimal(const QString& sql) {
    return OpenScalar(sql, ftCurrency).value<Decimal>();
}

// OUT parameters go into session variables @kv_out1 and so on, then are read back: with inArgs
// ["5"] and outCount 2 it runs "CALL name(5, @kv_out1, @kv_out2)" and then "SELECT @kv_out1,
// @kv_out2".
QVariantList TKvDB::CallProc(const QString& name, const QStringList& inArgs, int outCount) {
    QStringList args = inArgs, outs;
    for (int i = 1; i <= outCount; ++i) {
        outs << QStringLiteral("@kv_out%1").arg(i);
        args << outs.last();
    }
    // The procedure name and input arguments are joined into the statement text as given, without
    // quoting.
    Execute(QStringLiteral("CALL %1(%2)").arg(name, args.join(QStringLiteral(", "))));
    QVariantList result;
    if (outCount == 0)
        return result;
    std::vector<TKvFieldDef> fields;
    std::deque<TKvRecord> records;
    fetch(QStringLiteral("SELECT ") + outs.join(QStringLiteral(", ")), fields, records);
    for (const QVariant& v : records.front().values)
        result << v;
    return result;
}

// Returns how many statements succeeded; with an errors list, failing statements are recorded and
// the script goes on.
int TKvDB::RunScript(const QString& script, const QString& delimiter, QList<TKvScriptError>* errors) {
    int count = 0;
    for (const TKvScriptStatement& st : SplitSqlScript(script, delimiter)) {
        try {
            Execute(st.sql);
            ++count;
        } catch (const EDatabaseError& e) {
            // Without a list, or when the link is gone, the error is rethrown carrying the
            // statement that failed, since later statements could not run anyway.
            if (!errors || IsConnectionLost(e.errorCode()))
                throw EDatabaseError(e.errorCode(), e.message(), st.sql);
            errors->append({st.line, st.sql, e.errorCode(), e.message()});
        }
    }
    return count;
}

void TKvDB::StartTransaction() {
    // Transactions do not nest; a second start is refused while one is open.
    if (m_inTransaction)
        throw EDatabaseError(0, QStringLiteral("Transaksi sudah berjalan"));
    ensureOpen();
    if (mysql_autocommit(m_mysql, 0))
        fail(QStringLiteral("SET autocommit=0"));
    m_inTransaction = true;
}

void TKvDB::Commit() {
    if (!m_inTransaction)
        return;
    // A connection lost during the transaction cannot commit; the flag is cleared so the next
    // statement may reopen.
    if (!m_mysql) {
        m_inTransaction = false; // the server dropped it with the connection
        throw EDatabaseError(KvErr::ServerGone, QStringLiteral("MySQL server has gone away"));
    }
    if (mysql_commit(m_mysql)) {
        const int code = int(mysql_errno(m_mysql));
        EDatabaseError error(code, serverText(mysql_error(m_mysql)), QStringLiteral("COMMIT"));
        // A failed commit rolls back and then throws the commit's error, not any error from the
        // rollback.
        Rollback();
        throw error;
    }
    m_inTransaction = false;
    if (mysql_autocommit(m_mysql, 1))
        fail(QStringLiteral("SET autocommit=1"));
}

void TKvDB::Rollback() {
    // The flag is cleared first, so a second call, such as TKvTransaction's destructor after a
    // failed commit, does nothing.
    const bool was = m_inTransaction;
    m_inTransaction = false;
    if (!was || !m_mysql)
        return;
    // On a broken connection the server has rolled back already.
    if (mysql_rollback(m_mysql) || mysql_autocommit(m_mysql, 1)) {
        if (IsConnectionLost(int(mysql_errno(m_mysql))))
            markLost();
    }
}

// Falls back to the current TKvDB and throws when there is none.
TKvDB* ModuleOr(TKvDB* db) {
    if (!db)
        db = TKvDB::instance();
    if (!db)
        throw EDatabaseError(0, QStringLiteral("Tidak ada koneksi database"));
    return db;
}

// Starts the transaction at once; if that throws, no object exists and no destructor runs.
TKvTransaction::TKvTransaction(TKvDB* db) : m_db(ModuleOr(db)) {
    m_db->StartTransaction();
}

TKvTransaction::~TKvTransaction() {
    // Any exit without a successful commit, including an exception, rolls back.
    if (!m_done)
        m_db->Rollback();
}

void TKvTransaction::commit() {
    // m_done is set only after Commit returns, so a failed commit leaves the rollback to the
    // destructor.
    m_db->Commit();
    m_done = true;
}

// ---------------------------------------------------------------------------------------

std::unique_ptr<TKvDataset> OpenQuery(const QString& sql) {
    // Gives null when no TKvDB exists, and an empty SQL text gives a dataset that is not opened.
    TKvDB* db = TKvDB::instance();
    if (!db)
        return nullptr;
    auto ds = std::make_unique<TKvDataset>(db);
    ds->setSQL(sql);
    if (!sql.isEmpty())
        ds->open();
    return ds;
}

std::unique_ptr<TKvDataset> OpenReadOnlyQuery(const QString& sql) {
    TKvDB* db = TKvDB::instance();
    if (!db)
        return nullptr;
    auto ds = std::make_unique<TKvDataset>(db);
    ds->setReadOnly(true);
    ds->setSQL(sql);
    if (!sql.isEmpty())
        ds->open();
    return ds;
}

// False only when no TKvDB exists; statement errors propagate as exceptions.
bool ExecuteSQL(const QString& sql) {
    TKvDB* db = TKvDB::instance();
    if (!db)
        return false;
    db->Execute(sql);
    return true;
}

// Reloads a dataset and restores the position: mode 0 by bookmark, 1 by the first field's value, 2
// at the first row, any other mode where the reload leaves it.
void RefreshDataset(TKvDataset* ds, int mode) {
    if (!ds)
        return;
    // Re-enables controls on every exit, also when the reload throws.
    struct Controls {
        TKvDataset* ds;
        ~Controls() { ds->enableControls(); }
    } controls{ds};
    ds->disableControls();
    TKvDataset::Bookmark bm;
    QVariant firstValue;
    const bool wasActive = ds->active();
    if (wasActive) {
        if (mode == 0)
            bm = ds->bookmark();
        else if (mode == 1 && ds->fieldCount() > 0)
            firstValue = ds->currentValue(0);
    }
    if (wasActive)
        ds->refresh();
    else
        ds->open();
    if (mode == 0) {
        if (!bm.isNull() && ds->bookmarkValid(bm))
            ds->gotoBookmark(bm);
    } else if (mode == 1) {
        if (ds->fieldCount() > 0)
            ds->locate(ds->fieldDef(0).name, firstValue);
    } else if (mode == 2) {
        ds->first();
    }
}

// Sorting by the field already in use flips its direction; a different field (compared
// case-insensitively) sorts with descending false.
void SortDataset(TKvDataset* ds, const QString& fieldName) {
    if (!ds)
        return;
    if (ds->sortField().compare(fieldName, Qt::CaseInsensitive) != 0)
        ds->sortBy(fieldName, false);
    else
        ds->sortBy(fieldName, !ds->sortDescending());
}

namespace {
// Without a given database the current one is used, and nothing runs when none exists.
void execOn(TKvDB* db, const QString& sql) {
    if (db)
        db->Execute(sql);
    else
        ExecuteSQL(sql);
}
} // namespace

// Builds one INSERT row from paired field and value lists and runs it; quote decides whether the
// values get quoted.
void ExecInsert(const QString& table, const QStringList& fields, const QStringList& values, bool quote,
                TKvDB* db) {
    TKvSQL s;
    s.Reset();
    s.Table = table;
    s.SetFields(fields);
    s.AddRow(values);
    s.QuoteValues = quote;
    s.InsertMode = 0;
    execOn(db, s.InsertSQL());
}

void ExecUpdate(const QString& table, const QStringList& fields, const QStringList& values,
                const QStringList& whereFields, const QStringList& whereValues, bool quote, TKvDB* db) {
    TKvSQL s;
    s.Reset();
    s.Table = table;
    s.SetFields(fields);
    s.AddRow(values);
    s.SetWhereFields(whereFields);
    s.SetWhereValues(whereValues);
    s.QuoteValues = quote;
    execOn(db, s.UpdateSQL());
}

void ExecDelete(const QString& table, const QStringList& whereFields, const QStringList& whereValues,
                bool quote, TKvDB* db) {
    TKvSQL s;
    s.Reset();
    s.Table = table;
    s.SetWhereFields(whereFields);
    s.SetWhereValues(whereValues);
    s.QuoteValues = quote;
    execOn(db, s.DeleteSQL());
}

// Picks the column name out of a server message: "Data too long for column `db`.`t`.`nama` at row
// 1" gives "nama"; no match gives an empty string.
QString DBErrorColumn(const EDatabaseError& e) {
    // "... for column `db`.`table`.`nama` at row 1" (older servers: 'nama').
    static const QRegularExpression column(QStringLiteral("for column\\s+(\\S+)\\s+at row"));
    const QRegularExpressionMatch m = column.match(e.message());
    if (!m.hasMatch())
        return QString();
    // The last dotted part is the column whichever qualifiers come before it, and backticks or
    // single quotes are removed.
    QString name = m.captured(1).split(QLatin1Char('.')).last();
    name.remove(QLatin1Char('`')).remove(QLatin1Char('\''));
    return name;
}

namespace {

// How the user knows the column: the screen's label, else the column's name with a capital.
QString columnLabel(const QString& column, const TKvColumnLabel& labelOf) {
    if (labelOf) {
        const QString label = labelOf(column);
        if (!label.isEmpty())
            return label;
    }
    if (column.isEmpty())
        return column;
    // With no label, "nama" becomes "Nama".
    return column.left(1).toUpper() + column.mid(1);
}

} // namespace

// Builds a two-part warning joined by CRLF; the column-specific cases fall through to the general
// ones when the message names no column.
QString DBErrorMessage(const EDatabaseError& e, const TKvColumnLabel& labelOf) {
    const QString crlf = QStringLiteral("\r\n");
    const QString column = DBErrorColumn(e);
    switch (e.errorCode()) {
    case KvErr::IncorrectString:
        if (column.isEmpty())
            break;
        // An emoji or a rare symbol: the tables keep three-byte UTF-8 only.
        return QStringLiteral("Isian \"%1\" berisi karakter yang tidak dapat disimpan "
                              "(misalnya emoji atau simbol khusus).")
                   .arg(columnLabel(column, labelOf)) +
               crlf + QStringLiteral("Hapus karakter tersebut lalu simpan lagi.");
    case KvErr::DataTooLong:
        if (column.isEmpty())
            break;
        return QStringLiteral("Isian \"%1\" terlalu panjang.").arg(columnLabel(column, labelOf)) + crlf +
               QStringLiteral("Perpendek isian tersebut lalu simpan lagi.");
    case KvErr::OutOfRange:
        if (column.isEmpty())
            break;
        return QStringLiteral("Nilai \"%1\" terlalu besar untuk disimpan.")
                   .arg(columnLabel(column, labelOf)) +
               crlf + QStringLiteral("Perkecil nilai tersebut lalu simpan lagi.");
    default:
        break;
    }
    // Connection failures get one fixed message without server details; all other codes show the
    // server's message and code.
    switch (e.errorCode()) {
    case KvErr::CannotConnect18:
    case 2002: // this client library's "cannot connect" for TCP too
    case KvErr::CannotConnect:
    case 2005: // unknown server host
        return QStringLiteral("Tidak dapat terkonesi dengan database");
    case KvErr::NotNull:
        return QStringLiteral("Data masih kosong") + crlf + QStringLiteral("Pesan : ") + e.message();
    case KvErr::Duplicate:
        return QStringLiteral("Terjadi duplikasi data") + crlf + QStringLiteral("Pesan : ") + e.message();
    case KvErr::RowReferenced:
        return QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses");
    default:
        if (IsConnectionLost(e.errorCode()))
            return QStringLiteral("Database terputus, sedang mencoba koneksi ulang");
        return QStringLiteral("Terjadi kesalahan ") + crlf + QStringLiteral("Pesan : ") + e.message() + crlf +
               QStringLiteral("Kode : ") + QString::number(e.errorCode());
    }
}

// Returns false for exceptions that are not database errors, leaving them to the caller.
bool TranslateDBError(TKvDataset* dataset, const std::exception& e, const TKvColumnLabel& labelOf) {
    const auto* error = dynamic_cast<const EDatabaseError*>(&e);
    if (!error)
        return false;
    // A lost link is marked on the dataset's database, or the current one, so the next statement
    // reconnects instead of using a dead handle.
    if (IsConnectionLost(error->errorCode())) {
        TKvDB* db = dataset && dataset->database() ? dataset->database() : TKvDB::instance();
        if (db && db->Connected())
            db->markLost();
    }
    ShowWarning(DBErrorMessage(*error, [&](const QString& column) {
        QString label = labelOf ? labelOf(column) : QString();
        if (label.isEmpty() && dataset) {
            const int i = dataset->fieldIndex(column);
            // The dataset's label is used only when it differs from the column name, so an
            // unlabelled field still gets the capitalised name.
            if (i >= 0 && dataset->fieldDef(i).displayLabel.compare(column, Qt::CaseInsensitive) != 0)
                label = dataset->fieldDef(i).displayLabel;
        }
        return label;
    }));
    return true;
}

// An EAbort is a silent cancel; database errors get translated text, other EKvError their message,
// and anything else what() as UTF-8.
void ReportException(TKvDataset* dataset, const std::exception& e) {
    if (dynamic_cast<const EAbort*>(&e))
        return;
    if (TranslateDBError(dataset, e))
        return;
    if (const auto* kv = dynamic_cast<const EKvError*>(&e))
        ShowWarning(kv->message());
    else
        ShowWarning(QString::fromUtf8(e.what()));
}
