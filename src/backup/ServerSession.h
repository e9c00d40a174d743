#pragma once

#include "BackupTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

struct st_mysql;

// A connection of the backup tasks' own, apart from the program's one connection: the tasks
// move whole databases and must not disturb what the program's session holds. Over TCP, no
// database selected, quotes doubled as the only escape (Quote()).
class TServerSession {
public:
    // Throws EBackupError with an Indonesian message when the server cannot be reached or refuses.
    explicit TServerSession(const TBackupTarget& target);
    ~TServerSession();
    TServerSession(const TServerSession&) = delete;
    TServerSession& operator=(const TServerSession&) = delete;

    // Throws EDatabaseError.
    void exec(const QString& sql);
    // Every row, NULL as a null QString.
    QList<QStringList> rows(const QString& sql);
    QString scalar(const QString& sql);
    void use(const QString& database);
    bool databaseExists(const QString& database);

private:
    [[noreturn]] void fail(const QString& sql);
    st_mysql* m_mysql = nullptr;
};

// Indonesian words for a failed connection: wrong password, server not answering.
QString ConnectionFailureText(int errorCode, const QString& serverMessage, const TBackupTarget& target);
