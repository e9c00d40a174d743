// The shop's database on a three-node Galera cluster started for this test: made on one node,
// sold on through the till's sale object on another, read on the third; and tills on every node
// selling the same goods at once, where a write that conflicts on another node fails at commit
// and the save runs again.
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvDBScripts.h"
#include "KvFunctions.h"
#include "PosFixture.h"
#include "PosSale.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QString Password = QStringLiteral("tulip27");
const QString Database = QStringLiteral("lumbara_galera");

class GaleraCluster : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<QTemporaryDir>();
        // Client ports base+1..3, group ports gbase+1..3 and the transfer ports above them: below
        // the range handed out for outgoing connections (32768 and up) and the other test
        // servers' ports (20000 and up), where a transfer's port could already be taken.
        const int offset = int(QRandomGenerator::global()->bounded(200)) * 10;
        s_portBase = 10000 + offset;
        s_groupBase = 12100 + offset;
        s_started = galera(QStringLiteral("start"));
        if (s_started) {
            // Made on the first node; the others receive it.
            auto server = node(1, QString());
            CreateDatabase(server.get(), Database);
        }
    }
    static void TearDownTestSuite() {
        galera(QStringLiteral("stop"));
        s_dir.reset();
    }
    void SetUp() override { ASSERT_TRUE(s_started) << "the local cluster did not start"; }

    static bool galera(const QString& command, const QString& node = QString()) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMBARA_GALERA_DATA"), s_dir->path());
        env.insert(QStringLiteral("LUMBARA_GALERA_PORT"), QString::number(s_portBase));
        env.insert(QStringLiteral("LUMBARA_GALERA_GROUP"), QString::number(s_groupBase));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{command};
        if (!node.isEmpty())
            args << node;
        p.start(QStringLiteral(GALERA_SCRIPT), args);
        const bool done = p.waitForFinished(180000);
        if (!done || p.exitCode() != 0)
            ADD_FAILURE() << "galera.sh " << command.toStdString() << ":\n" << p.readAll().toStdString();
        return done && p.exitCode() == 0;
    }

    static std::unique_ptr<TKvDB> node(int n, const QString& database = Database) {
        auto db = std::make_unique<TKvDB>();
        db->Reconnect(QStringLiteral("127.0.0.1"), s_portBase + n, QStringLiteral("root"), Password,
                      database);
        return db;
    }

    static std::unique_ptr<QTemporaryDir> s_dir;
    static int s_portBase, s_groupBase;
    static bool s_started;
};

std::unique_ptr<QTemporaryDir> GaleraCluster::s_dir;
int GaleraCluster::s_portBase = 0;
int GaleraCluster::s_groupBase = 0;
bool GaleraCluster::s_started = false;

TEST_F(GaleraCluster, MadeOnOneNodeSoldOnAnotherReadOnTheThird) {
    auto first = node(1);
    FillPosShop(first.get());
    auto second = node(2);
    auto third = node(3);
    // Schema, procedures and base rows reached the other nodes.
    EXPECT_EQ(third
                  ->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.ROUTINES"
                                              " WHERE ROUTINE_SCHEMA = DATABASE()"),
                               ftInteger)
                  .toInt(),
              ProcedureBodies(ProcedureScript()).size());
    EXPECT_EQ(StockBalanceMismatches(third.get()), 0);

    TPosSale sale(second.get());
    sale.SetUser(2);
    sale.SetKaryawan(1);
    ASSERT_EQ(sale.Scan(QStringLiteral("8991001")).kind, TPosScan::Added);
    ASSERT_EQ(sale.Scan(QStringLiteral("8991001")).kind, TPosScan::Added);
    TPosPayment cash;
    cash.bayar = Decimal(5000);
    const QString number = sale.Save(cash);
    // Galera commits on every node before the commit returns; a read on the third may still be
    // applying it, so it waits for the cluster to catch up first.
    third->Execute(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    EXPECT_EQ(
        third
            ->OpenScalar(QStringLiteral("SELECT SUM(qty) FROM jualdetail WHERE nonota = ") + Quote(number),
                         ftString)
            .toString()
            .toDouble(),
        2.0);
    EXPECT_EQ(third->OpenScalarDecimal(QStringLiteral("SELECT stok FROM barang_saldo WHERE kodebarang = 'B01'"
                                                      " AND idgudang = 1")),
              Decimal(18));
}

// Six tills, two on each node, each selling the same two goods twenty times at once: every sale
// is stored once, with its own number, and the card adds up.
TEST_F(GaleraCluster, TillsOnEveryNodeSellingTheSameGoods) {
    auto first = node(1);
    FillPosShop(first.get());
    first->Execute(
        QStringLiteral("INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal,"
                       " stok_in, jenistransaksi) VALUES ('B01', 1, 2, 'ST-TAMBAH', '2026-01-02', 500, 4),"
                       " ('B02', 1, 2, 'ST-TAMBAH', '2026-01-02', 500, 4)"));
    constexpr int Tills = 6, Sales = 20;
    std::atomic<int> failures{0};
    std::vector<QStringList> numbers(Tills);
    std::vector<std::thread> threads;
    for (int t = 0; t < Tills; ++t)
        threads.emplace_back([&, t] {
            auto db = node(1 + t % 3);
            db->Execute(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
            TPosSale sale(db.get());
            sale.SetUser(2);
            sale.SetKaryawan(1);
            TPosPayment cash;
            cash.bayar = Decimal(100000);
            for (int i = 0; i < Sales; ++i) {
                try {
                    sale.Scan(QStringLiteral("8991001"));
                    sale.Scan(QStringLiteral("8991002"));
                    numbers[size_t(t)] << sale.Save(cash);
                } catch (const EKvError& e) {
                    if (failures++ < 3)
                        ADD_FAILURE() << e.message().toStdString();
                    sale.Clear();
                }
            }
        });
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    QStringList all;
    for (const QStringList& n : numbers)
        all << n;
    const qsizetype stored = all.size();
    all.removeDuplicates();
    EXPECT_EQ(all.size(), stored) << "a number was given twice";
    auto third = node(3);
    third->Execute(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    EXPECT_EQ(third->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM jual"), ftInteger).toInt(), stored);
    // Running numbers per goods stay 1..n, and the balances equal the card.
    EXPECT_EQ(
        third
            ->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT kodebarang, idgudang, MAX(nourut) m,"
                                        " COUNT(*) c FROM kartu_stok GROUP BY kodebarang, idgudang) x"
                                        " WHERE m <> c"),
                         ftInteger)
            .toInt(),
        0);
    EXPECT_EQ(StockBalanceMismatches(third.get()), 0);
    EXPECT_EQ(third->OpenScalarDecimal(
                  QStringLiteral("SELECT SUM(stok_out) FROM kartu_stok WHERE jenistransaksi = 1"
                                 " AND kodebarang = 'B01'")),
              Decimal(int(stored)));
}

// A till whose setting.ini lists the three nodes: its node dies with a sale open; the sale is kept
// and saved on the next node, and the node brought back catches up. Runs last: it stops a node.
TEST_F(GaleraCluster, ATillGoesOnOnTheNextNodeWhenItsNodeDies) {
    auto first = node(1);
    FillPosShop(first.get());
    TKvDB till;
    till.Reconnect(QStringLiteral("127.0.0.1:%1, 127.0.0.1:%2, 127.0.0.1:%3")
                       .arg(s_portBase + 1)
                       .arg(s_portBase + 2)
                       .arg(s_portBase + 3),
                   3306, QStringLiteral("root"), Password, Database);
    ASSERT_EQ(till.CurrentPort(), s_portBase + 1);
    TPosSale sale(&till);
    sale.SetUser(2);
    sale.SetKaryawan(1);
    ASSERT_EQ(sale.Scan(QStringLiteral("8991001")).kind, TPosScan::Added);
    ASSERT_EQ(sale.Scan(QStringLiteral("8991002")).kind, TPosScan::Added);
    TPosPayment cash;
    cash.bayar = Decimal(100000);

    QElapsedTimer sinceDeath;
    ASSERT_TRUE(galera(QStringLiteral("kill-node"), QStringLiteral("1")));
    sinceDeath.start();
    // The first try may tell the cashier the connection dropped; the sale stays and is paid again.
    QString number;
    for (int attempt = 0; attempt < 3 && number.isEmpty(); ++attempt) {
        try {
            number = sale.Save(cash);
        } catch (const EKvError& e) {
            EXPECT_EQ(sale.Lines().size(), 2) << e.message().toStdString();
        }
    }
    ASSERT_FALSE(number.isEmpty());
    RecordProperty("failover_ms", int(sinceDeath.elapsed()));
    EXPECT_NE(till.CurrentPort(), s_portBase + 1);

    ASSERT_TRUE(galera(QStringLiteral("start-node"), QStringLiteral("1")));
    auto back = node(1);
    back->Execute(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    EXPECT_EQ(
        back->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM jualdetail WHERE nonota = ") + Quote(number),
                         ftInteger)
            .toInt(),
        2);
    EXPECT_EQ(StockBalanceMismatches(back.get()), 0);
}

} // namespace
