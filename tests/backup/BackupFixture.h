#pragma once

// What the backup tests share: a small dump text, a backup file written from any SQL text, and
// on the server a shop database with awkward values, its per-table checksums and procedure
// bodies.
#include "Backup.h"
#include "BackupWriter.h"
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvFunctions.h"
#include "ServerSession.h"
#include "TestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

// The dump tool's shape: header, a table with a row, a procedure in its DELIMITER block, trailer.
inline QByteArray SmallDump(bool withTrailer = true) {
    QByteArray sql = "-- MariaDB dump 10.19  Distrib 10.11.19-MariaDB, for debian-linux-gnu (x86_64)\n"
                     "--\n"
                     "-- Host: 127.0.0.1    Database: toko\n"
                     "CREATE TABLE `merk` (\n"
                     "  `idmerk` int(11) NOT NULL,\n"
                     "  `merk` varchar(30) DEFAULT NULL,\n"
                     "  PRIMARY KEY (`idmerk`)\n"
                     ") ENGINE=InnoDB DEFAULT CHARSET=utf8;\n"
                     "INSERT INTO `merk` VALUES (1,'Indomie'),(2,'O''Brien');\n"
                     "DELIMITER ;;\n"
                     "CREATE DEFINER=`root`@`%` PROCEDURE `sp_hitung`()\n"
                     "BEGIN\n"
                     "  SELECT COUNT(*) FROM merk;\n"
                     "END ;;\n"
                     "DELIMITER ;\n";
    if (withTrailer)
        sql += "\n-- Dump completed on 2026-12-13  9:06:28\n";
    return sql;
}

inline TBackupManifest SmallManifest(const QString& database = QStringLiteral("toko")) {
    TBackupManifest m;
    m.program = QStringLiteral("Lumbara POS");
    m.programVersion = QString::fromLatin1(KvAppVersion);
    m.host = QStringLiteral("localhost");
    m.port = 9393;
    m.database = database;
    m.created = QDateTime(QDate(2026, 12, 13), QTime(9, 6), Qt::UTC);
    m.dumpEntry = QStringLiteral("dump.sql.gz");
    m.tables = {{QStringLiteral("merk"), QStringLiteral("BASE TABLE"), 2}};
    m.routines = {QStringLiteral("PROCEDURE sp_hitung")};
    return m;
}

// A backup file at path holding sql, described by manifest (its sizes and checksums filled in).
inline TBackupManifest WriteBackupFile(const QString& path, const QByteArray& sql,
                                       const TBackupManifest& manifest = SmallManifest()) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw EKvError(QStringLiteral("cannot write ") + path);
    TBackupWriter writer(&file, manifest, QDateTime::currentDateTime());
    writer.write(sql.constData(), sql.size());
    return writer.finish();
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString& path, const QByteArray& data) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw EKvError(QStringLiteral("cannot write ") + path);
}

// The test server as a backup target.
inline TBackupTarget TestTarget(const QString& database = QString()) {
    const TestServerAddress a = TestServer();
    return {a.host, a.port, a.user, a.password, database};
}

// Every file in folder, hidden ones included.
inline QStringList FilesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    return names;
}

// A shop database: tables, procedures, the sample mini-market, and values that trip up careless
// dumps and loaders (quotes, backslashes, line breaks, non-Latin text, every byte value).
inline void CreateShopDatabase(const QString& name) {
    auto admin = ConnectTestDB();
    admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + QuoteIdentifier(name));
    CreateDatabase(admin.get(), name);
    auto db = ConnectTestDB(name);
    FillSampleData(db.get());
    db->Execute(QStringLiteral("INSERT INTO merk (merk) VALUES (%1)")
                    .arg(Quote(QStringLiteral("O'Brien \\ \"k\"\nbaru \u65E5\u672C"))));
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    db->Execute(QStringLiteral("REPLACE INTO setting (nama, nilai) VALUES ('uji_biner', X'%1')")
                    .arg(QString::fromLatin1(bytes.toHex())));
}

inline void DropDatabase(const QString& name) {
    try {
        ConnectTestDB()->Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + QuoteIdentifier(name));
    } catch (const EKvError&) {
    }
}

// CHECKSUM TABLE of every base table, by name.
inline QMap<QString, QString> TableChecksums(const QString& database) {
    TServerSession s(TestTarget());
    QMap<QString, QString> sums;
    for (const QStringList& t :
         s.rows(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                               "TABLE_SCHEMA = %1 AND TABLE_TYPE = 'BASE TABLE'")
                    .arg(Quote(database))))
        sums.insert(t.value(0), s.rows(QStringLiteral("CHECKSUM TABLE %1.%2")
                                           .arg(QuoteIdentifier(database), QuoteIdentifier(t.value(0))))
                                    .value(0)
                                    .value(1));
    return sums;
}

// The body of every stored routine and trigger, by "TYPE name".
inline QMap<QString, QString> RoutineBodies(const QString& database) {
    TServerSession s(TestTarget());
    QMap<QString, QString> bodies;
    for (const QStringList& r :
         s.rows(QStringLiteral("SELECT ROUTINE_TYPE, ROUTINE_NAME, ROUTINE_DEFINITION FROM "
                               "information_schema.ROUTINES WHERE ROUTINE_SCHEMA = %1")
                    .arg(Quote(database))))
        bodies.insert(r.value(0) + QLatin1Char(' ') + r.value(1), r.value(2));
    for (const QStringList& r :
         s.rows(QStringLiteral("SELECT TRIGGER_NAME, EVENT_OBJECT_TABLE, ACTION_STATEMENT FROM "
                               "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = %1")
                    .arg(Quote(database))))
        bodies.insert(QStringLiteral("TRIGGER ") + r.value(0), r.value(1) + QLatin1Char(':') + r.value(2));
    return bodies;
}

// The keys whose values differ between two snapshots, for a readable failure ("" when equal).
inline std::string Differences(const QMap<QString, QString>& expected, const QMap<QString, QString>& actual) {
    QStringList keys = expected.keys() + actual.keys();
    keys.removeDuplicates();
    QStringList differing;
    for (const QString& k : keys)
        if (expected.value(k, QStringLiteral("(tidak ada)")) !=
            actual.value(k, QStringLiteral("(tidak ada)")))
            differing.append(
                k + QStringLiteral(": ") + expected.value(k, QStringLiteral("(tidak ada)")).left(300) +
                QStringLiteral(" | ") + actual.value(k, QStringLiteral("(tidak ada)")).left(300));
    return differing.join(QLatin1Char('\n')).toStdString();
}
