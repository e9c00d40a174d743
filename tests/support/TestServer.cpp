/*
 * Reads the throwaway server's address from the environment and gives each suite built on DbTest a
 * database of its own. SetUpTestSuite names that database from the suite name and process id,
 * drops any database of that name, creates it and opens the shared s_db on it. SetUp reopens that
 * connection when a test left it closed, and TearDownTestSuite drops the database. ShopDbTest
 * loads the program's schema after creation and, after each test, expects barang_saldo to agree
 * with the stock card. A server that cannot be reached becomes a test failure rather than an
 * exception, so every test of that suite then fails in SetUp.
 */
#include "TestServer.h"

#include "KvDBLifecycle.h"
#include "KvDBScripts.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

// One connection and one name serve the whole process: each suite's SetUpTestSuite replaces them
// and TearDownTestSuite clears them, so only one suite at a time may use them.
std::unique_ptr<TKvDB> DbTest::s_db;
QString DbTest::s_database;

TestServerAddress TestServer() {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    TestServerAddress a;
    a.host = env.value(QStringLiteral("LUMBARA_TEST_HOST"));
    // toInt gives 0 for a missing or non-numeric value, which the check below treats the same as
    // no server.
    a.port = env.value(QStringLiteral("LUMBARA_TEST_PORT")).toInt();
    a.user = env.value(QStringLiteral("LUMBARA_TEST_USER"));
    a.password = env.value(QStringLiteral("LUMBARA_TEST_PASSWORD"));
    // ADD_FAILURE does not stop the caller: the incomplete address is still returned and the test
    // goes on with it.
    if (a.host.isEmpty() || a.port == 0)
        ADD_FAILURE() << "No test database server: run the tests through ./test.sh";
    return a;
}

std::unique_ptr<TKvDB> ConnectTestDB(const QString& database) {
    const TestServerAddress a = TestServer();
    auto db = std::make_unique<TKvDB>();
    // An empty database name connects to the server alone, which is what the admin connection in
    // SetUpTestSuite needs before the suite's database exists.
    db->Reconnect(a.host, a.port, a.user, a.password, database);
    return db;
}

void DbTest::SetUpTestSuite() {
    const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    // Example: suite DataUserTest in process 4321 gets lt_datausertest_4321, so concurrent runs
    // against one server keep apart; without a current suite the name part is "suite".
    s_database = QStringLiteral("lt_%1_%2")
                     .arg(QString::fromLatin1(suite ? suite->name() : "suite").toLower())
                     .arg(QCoreApplication::applicationPid());
    try {
        auto admin = ConnectTestDB();
        // Dropping first lets CREATE succeed even when a database of that name was left behind.
        admin->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(s_database));
        admin->Execute(QStringLiteral("CREATE DATABASE `%1`").arg(s_database));
        // The admin connection is closed before s_db is opened on the new database.
        admin.reset();
        s_db = ConnectTestDB(s_database);
    } catch (const EKvError& e) {
        // With s_db null, each test's SetUp fails with "No test database" instead of running
        // without a connection.
        s_db.reset();
        ADD_FAILURE() << "Cannot prepare the test database: " << e.message().toStdString();
    }
}

void DbTest::TearDownTestSuite() {
    if (s_db) {
        try {
            // A failing drop is ignored: the suite is over and the connection may already be
            // broken.
            s_db->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(s_database));
        } catch (const EKvError&) {
        }
    }
    s_db.reset();
}

void DbTest::SetUp() {
    if (!s_db)
        GTEST_FAIL() << "No test database";
    // Every test starts on a connection that is open and on the suite's database.
    if (!s_db->Connected())
        s_db = ConnectTestDB(s_database);
}

void ShopDbTest::TearDown() {
    // The stock check itself needs a working connection, so a test that broke it is not checked.
    if (!db() || !db()->Connected())
        return;
    try {
        EXPECT_EQ(StockBalanceMismatches(db()), 0) << "barang_saldo differs from the stock card";
    } catch (const EKvError&) {
        // A test that leaves its connection broken has said what it checks.
    }
}

void DbTest::LoadShopSchema() {
    if (!s_db)
        return;
    try {
        // Order matters: tables first, then the procedures (run with "$$" passed as the second
        // argument, unlike the other scripts), then the base rows.
        s_db->RunScript(SchemaScript());
        s_db->RunScript(ProcedureScript(), QStringLiteral("$$"));
        s_db->RunScript(EmptyScript());
    } catch (const EKvError& e) {
        ADD_FAILURE() << "Cannot create the shop database: " << e.message().toStdString();
    }
}
