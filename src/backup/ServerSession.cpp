/*
 * Opens a MySQL connection through the C API and runs statements on it. The constructor connects
 * and sets the session's sql_mode. After that, exec() runs statements and discards their results,
 * while rows() collects the first result set. Both read every remaining result set, because the
 * connection takes no new query while one is pending. fail() turns the handle's current error into
 * EDatabaseError.
 */
#include "ServerSession.h"

#include "KvDBModule.h"
#include "KvFunctions.h"

#include <mysql.h>

// Codes with their own message get their own words; any other code shows the server's text and the
// number.
QString ConnectionFailureText(int errorCode, const QString& serverMessage, const TBackupTarget& target) {
    switch (errorCode) {
    case 1045:
        return QStringLiteral("Username atau password database salah (%1)").arg(serverMessage);
    case 1049:
        return QStringLiteral("Database %1 tidak ditemukan di server").arg(target.database);
    case 2002:
    case 2003:
    case 2005:
        return QStringLiteral("Server database %1:%2 tidak dapat dihubungi (%3)")
            .arg(target.host)
            .arg(target.port)
            .arg(serverMessage);
    default:
        return QStringLiteral("Tidak dapat terhubung ke server database: %1 (kode %2)")
            .arg(serverMessage)
            .arg(errorCode);
    }
}

TServerSession::TServerSession(const TBackupTarget& target) {
    MYSQL* m = mysql_init(nullptr);
    if (!m)
        throw EBackupError(QStringLiteral("Memori tidak cukup untuk koneksi database"));
    // TCP is forced, so even "localhost" is reached over the network stack. The session uses
    // utf8mb4 and gives up connecting after 10 seconds.
    unsigned int protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(m, MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(m, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    unsigned int timeout = 10;
    mysql_optionsv(m, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    const QByteArray host =
        target.host.trimmed().isEmpty() ? QByteArray("localhost") : target.host.trimmed().toUtf8();
    const QByteArray user = target.user.toUtf8(), password = target.password.toUtf8();
    if (!mysql_real_connect(m, host.constData(), user.constData(), password.constData(), nullptr,
                            unsigned(target.port), nullptr, CLIENT_MULTI_RESULTS)) {
        // Code and text are read before mysql_close() frees the handle that holds them.
        const int code = int(mysql_errno(m));
        const QString message = QString::fromUtf8(mysql_error(m));
        mysql_close(m);
        throw EBackupError(ConnectionFailureText(code, message, target));
    }
    m_mysql = m;
    exec(QStringLiteral("SET SESSION sql_mode = '%1'").arg(QString::fromLatin1(KvSqlMode)));
}

TServerSession::~TServerSession() {
    if (m_mysql)
        mysql_close(m_mysql);
}

void TServerSession::fail(const QString& sql) {
    throw EDatabaseError(int(mysql_errno(m_mysql)), QString::fromUtf8(mysql_error(m_mysql)), sql);
}

void TServerSession::exec(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m_mysql, text.constData(), text.size()))
        fail(sql);
    // mysql_next_result() returns 0 while another result follows. The errno check afterwards
    // catches a statement that failed after the first one.
    do {
        if (MYSQL_RES* res = mysql_store_result(m_mysql))
            mysql_free_result(res);
    } while (mysql_next_result(m_mysql) == 0);
    if (mysql_errno(m_mysql))
        fail(sql);
}

QList<QStringList> TServerSession::rows(const QString& sql) {
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(m_mysql, text.constData(), text.size()))
        fail(sql);
    QList<QStringList> result;
    MYSQL_RES* res = mysql_store_result(m_mysql);
    // No result set and no error means the statement yields no rows, so the result is an empty
    // list.
    if (!res) {
        if (mysql_errno(m_mysql))
            fail(sql);
        return result;
    }
    const unsigned int columns = mysql_num_fields(res);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long* lengths = mysql_fetch_lengths(res);
        QStringList values;
        for (unsigned int i = 0; i < columns; ++i)
            values.append(row[i] ? QString::fromUtf8(row[i], qsizetype(lengths[i])) : QString());
        result.append(values);
    }
    mysql_free_result(res);
    while (mysql_next_result(m_mysql) == 0) {
        if (MYSQL_RES* more = mysql_store_result(m_mysql))
            mysql_free_result(more);
    }
    return result;
}

// Gives the first column of the first row, or a null string when there is none.
QString TServerSession::scalar(const QString& sql) {
    const QList<QStringList> r = rows(sql);
    return r.isEmpty() || r.first().isEmpty() ? QString() : r.first().first();
}

void TServerSession::use(const QString& database) {
    const QByteArray name = database.toUtf8();
    if (mysql_select_db(m_mysql, name.constData()))
        fail(QStringLiteral("USE ") + database);
}

// A missing database counts 0, and an empty scalar also converts to 0.
bool TServerSession::databaseExists(const QString& database) {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ") +
                  Quote(database))
               .toInt() > 0;
}
