#pragma once

#include "KvDBModule.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

// The throwaway server that test.sh starts; its address comes from LUMBARA_TEST_HOST,
// LUMBARA_TEST_PORT, LUMBARA_TEST_USER and LUMBARA_TEST_PASSWORD.
struct TestServerAddress {
    QString host;
    int port = 0;
    QString user;
    QString password;
};
// Fails the calling test when the variables are missing (run through ./test.sh).
TestServerAddress TestServer();

// A module connected to the test server, to database (none when empty).
std::unique_ptr<TKvDB> ConnectTestDB(const QString& database = QString());

// Base of suites that need a database: the suite creates its own database on first use
// and drops it at the end; db() is connected to it.
class DbTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    static TKvDB* db() { return s_db.get(); }
    static const QString& databaseName() { return s_database; }
    // A second, independent workstation on the same database.
    static std::unique_ptr<TKvDB> otherWorkstation() { return ConnectTestDB(s_database); }

    // Tables, stored procedures and base rows of a new database, in the suite's database.
    static void LoadShopSchema();

private:
    static std::unique_ptr<TKvDB> s_db;
    static QString s_database;
};

// A suite on a database with the program's tables, procedures and base rows.
// After every test the stock balances must still equal the card, whatever the test posted,
// un-posted or deleted.
class ShopDbTest : public DbTest {
protected:
    static void SetUpTestSuite() {
        DbTest::SetUpTestSuite();
        LoadShopSchema();
    }
    void TearDown() override;
};
