// Workstations posting the same goods at the same moment, on the real server: every posting
// commits, running numbers stay consecutive, each sale's value figure follows the stock the
// card really held before it, and documents with the same goods in opposite line orders do
// not deadlock. Each workstation is a connection of its own, driven from a thread of its own.
#include "Decimal.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "KvNumbering.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QSet>
#include <barrier>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

const QString kSabun = QStringLiteral("B0000001");
const QString kSikat = QStringLiteral("B0000002");
constexpr int kOpeningStock = 100;
constexpr int kPrice = 1000;

using Lines = QList<std::pair<QString, int>>; // goods, quantity in pieces

// Header and lines of a sale from warehouse 1 at kPrice a piece, not posted yet.
void writeSale(TKvDB* db, const QString& nonota, const Lines& lines) {
    int subtotal = 0;
    QStringList values;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        subtotal += lines[i].second * kPrice;
        values << QStringLiteral("(%1, %2, %3, %4, 1, %5)")
                      .arg(Quote(nonota))
                      .arg(i + 1)
                      .arg(Quote(lines[i].first))
                      .arg(lines[i].second)
                      .arg(kPrice);
    }
    db->Execute(QStringLiteral("INSERT INTO jual (nonota, tanggal, idgudang, iduser, subtotal, posting)"
                               " VALUES (%1, NOW(), 1, 1, %2, 1)")
                    .arg(Quote(nonota))
                    .arg(subtotal));
    db->Execute(QStringLiteral("INSERT INTO jualdetail (nonota, nourut, kodebarang, qty, idsatuan, hargajual)"
                               " VALUES ") +
                values.join(u", "));
}

void postSale(TKvDB* db, const QString& nonota) {
    db->CallProc(QStringLiteral("sp_kartu_stok_jual"), {Quote(nonota)});
}

// A cashier's save: the goods locked in key order before the lines go in (their foreign keys
// would otherwise hold shared locks that two saves cannot both raise), the number drawn, the
// sale written and posted, one transaction. readFirst: the transaction reads the card before
// anything else, which fixes a REPEATABLE READ snapshot ahead of the locks.
QString saveSale(TKvDB* db, const Lines& lines, bool readFirst = false) {
    QStringList goods;
    for (const auto& line : lines)
        goods << Quote(line.first);
    TKvTransaction save(db);
    if (readFirst)
        db->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM kartu_stok"), ftInteger);
    db->Execute(QStringLiteral("SELECT kodebarang FROM barang WHERE kodebarang IN (%1)"
                               " ORDER BY kodebarang FOR UPDATE")
                    .arg(goods.join(u", ")));
    const QString number = NewDocumentNumber(QStringLiteral("PenjualanPOS"), db);
    if (number.isEmpty())
        throw EKvError(QStringLiteral("no number drawn"));
    writeSale(db, number, lines);
    postSale(db, number);
    save.commit();
    return number;
}

// Runs body(i) for every workstation at once, each on its own thread; returns the failures.
QStringList onEveryWorkstation(const std::vector<std::unique_ptr<TKvDB>>& stations,
                               const std::function<void(int, TKvDB*)>& body) {
    std::mutex mutex;
    QStringList failures;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < stations.size(); ++i)
        threads.emplace_back([&, i] {
            try {
                body(int(i), stations[i].get());
            } catch (const EDatabaseError& e) {
                const std::lock_guard<std::mutex> lock(mutex);
                failures << QStringLiteral("workstation %1: error %2: %3")
                                .arg(i)
                                .arg(e.errorCode())
                                .arg(e.message());
            } catch (const EKvError& e) {
                const std::lock_guard<std::mutex> lock(mutex);
                failures << QStringLiteral("workstation %1: %2").arg(i).arg(e.message());
            }
        });
    for (std::thread& t : threads)
        t.join();
    return failures;
}

} // namespace

class ConcurrentPosting : public ShopDbTest {
protected:
    // Two goods in warehouse 1, each with an opening stock of kOpeningStock pieces (running
    // number 1); no sales.
    void SetUp() override {
        ShopDbTest::SetUp();
        db()->RunScript(
            QStringLiteral(
                "SET FOREIGN_KEY_CHECKS=0;"
                "DELETE FROM kartu_stok; DELETE FROM barang_stok; DELETE FROM jualdetail; DELETE FROM jual;"
                "DELETE FROM barang; DELETE FROM satuan; DELETE FROM gudang;"
                "SET FOREIGN_KEY_CHECKS=1;"
                "UPDATE tempnomor SET noakhir = 0;"
                "INSERT INTO satuan (idsatuan, kode, satuan) VALUES (1, 'PCS', 'Pcs');"
                "INSERT INTO gudang (idgudang, asalgudang) VALUES (1, 'Toko');"
                "INSERT INTO barang (kodebarang, kode, nama, grup, idsatuan) VALUES"
                " ('%1', 'SABUN', 'Sabun', 'Barang', 1), ('%2', 'SIKAT', 'Sikat', 'Barang', 1);"
                "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in,"
                " jenistransaksi) VALUES ('%1', 1, 1, 'ST0', '2024-01-01', %3, 4),"
                " ('%2', 1, 1, 'ST0', '2024-01-01', %3, 4);")
                .arg(kSabun, kSikat)
                .arg(kOpeningStock));
    }

    // Connections made here, on the test's thread; each is then used by one thread only. A
    // lock held too long fails the test instead of stalling it.
    static std::vector<std::unique_ptr<TKvDB>> workstations(int count) {
        std::vector<std::unique_ptr<TKvDB>> stations;
        for (int i = 0; i < count; ++i) {
            stations.push_back(otherWorkstation());
            stations.back()->Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 20"));
        }
        return stations;
    }

    // "nourut kodetransaksi -out" (or "+in") of the goods' card in warehouse 1.
    static QStringList card(const QString& goods) {
        TKvDataset ds(db());
        ds.setReadOnly(true);
        ds.setSQL(QStringLiteral("SELECT nourut, kodetransaksi, stok_in, stok_out FROM kartu_stok"
                                 " WHERE kodebarang = %1 AND idgudang = 1 ORDER BY nourut")
                      .arg(Quote(goods)));
        ds.open();
        QStringList rows;
        for (ds.first(); !ds.eof(); ds.next())
            rows << QStringLiteral("%1 %2 %3")
                        .arg(ds.field(0).asInteger())
                        .arg(ds.field(1).asString(),
                             ds.field(3).asDecimal() != Decimal()
                                 ? QStringLiteral("-") + ds.field(3).asDecimal().toString()
                                 : QStringLiteral("+") + ds.field(2).asDecimal().toString());
        return rows;
    }

    // What is wrong with the goods' card in warehouse 1: running numbers must run 1, 2, 3 ...
    // without a gap, a document's rows must follow one another, and every sale row must carry
    // (stock before the sale - quantity) x price, the stock before the sale being the sum of
    // the rows numbered before the sale's first row.
    static QStringList cardFaults(const QString& goods) {
        TKvDataset ds(db());
        ds.setReadOnly(true);
        ds.setSQL(QStringLiteral("SELECT nourut, kodetransaksi, stok_in, stok_out, harga_out, harga_saldo,"
                                 " jenistransaksi FROM kartu_stok WHERE kodebarang = %1 AND idgudang = 1"
                                 " ORDER BY nourut")
                      .arg(Quote(goods)));
        ds.open();
        QStringList faults;
        Decimal stock, before;
        QString document;
        QSet<QString> finished;
        int expected = 1;
        for (ds.first(); !ds.eof(); ds.next(), ++expected) {
            const int nourut = ds.field(0).asInteger();
            const QString number = ds.field(1).asString();
            if (nourut != expected)
                faults << QStringLiteral("running number %1 where %2 was due").arg(nourut).arg(expected);
            if (number != document) {
                if (finished.contains(number))
                    faults << QStringLiteral("%1 is split by another document").arg(number);
                finished << document;
                document = number;
                before = stock;
            }
            const Decimal out = ds.field(3).asDecimal();
            if (ds.field(6).asInteger() == 1) {
                const Decimal saldo = (before - out) * ds.field(4).asDecimal();
                if (ds.field(5).asDecimal() != saldo)
                    faults << QStringLiteral("%1/%2 carries %3 instead of %4")
                                  .arg(number)
                                  .arg(nourut)
                                  .arg(ds.field(5).asDecimal().toString(), saldo.toString());
            }
            stock += ds.field(2).asDecimal() - out;
        }
        return faults;
    }
};

// A workstation whose transaction read the card before another one posted the same goods
// still sees that posting when it posts its own: the running number follows it and the value
// figure counts its quantity. Under REPEATABLE READ a plain read would see the snapshot of the
// first read and collide with the number the other workstation took.
TEST_F(ConcurrentPosting, PostingAfterAnotherWorkstationCommittedSeesItsRows) {
    for (const char* isolation : {"REPEATABLE READ", "READ COMMITTED"}) {
        SCOPED_TRACE(isolation);
        db()->Execute(QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi <> 'ST0'"));
        db()->Execute(QStringLiteral("DELETE FROM jualdetail"));
        db()->Execute(QStringLiteral("DELETE FROM jual"));
        writeSale(db(), QStringLiteral("JA"), {{kSabun, 3}});
        writeSale(db(), QStringLiteral("JB"), {{kSabun, 2}});

        auto a = otherWorkstation();
        auto b = otherWorkstation();
        a->Execute(
            QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL %1").arg(QLatin1String(isolation)));
        TKvTransaction first(a.get());
        EXPECT_EQ(a->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM kartu_stok"), ftInteger).toInt(), 2);

        TKvTransaction second(b.get());
        postSale(b.get(), QStringLiteral("JB"));
        second.commit();

        EXPECT_NO_THROW({
            postSale(a.get(), QStringLiteral("JA"));
            first.commit();
        });
        EXPECT_EQ(card(kSabun), (QStringList{"1 ST0 +100", "2 JB -2", "3 JA -3"}));
        EXPECT_EQ(cardFaults(kSabun), QStringList());
    }
}

// Two workstations post, again and again at the same instant, a sale of SABUN then SIKAT and
// one of SIKAT then SABUN. Without locks taken in one order each would hold one goods' new
// row and wait for the other's.
TEST_F(ConcurrentPosting, OppositeLineOrdersDoNotDeadlock) {
    constexpr int kRounds = 15;
    for (int r = 0; r < kRounds; ++r) {
        writeSale(db(), QStringLiteral("JX%1").arg(r), {{kSabun, 1}, {kSikat, 1}});
        writeSale(db(), QStringLiteral("JY%1").arg(r), {{kSikat, 1}, {kSabun, 1}});
    }
    const auto stations = workstations(2);
    std::barrier together(2);
    const QStringList failures = onEveryWorkstation(stations, [&](int i, TKvDB* db) {
        try {
            for (int r = 0; r < kRounds; ++r) {
                together.arrive_and_wait();
                TKvTransaction posting(db);
                postSale(db, (i == 0 ? QStringLiteral("JX%1") : QStringLiteral("JY%1")).arg(r));
                posting.commit();
            }
        } catch (...) {
            together.arrive_and_drop(); // the other workstation goes on alone
            throw;
        }
    });
    EXPECT_EQ(failures, QStringList());
    for (const QString& goods : {kSabun, kSikat}) {
        SCOPED_TRACE(goods.toStdString());
        EXPECT_EQ(card(goods).size(), 1 + 2 * kRounds);
        EXPECT_EQ(cardFaults(goods), QStringList());
    }
}

// Eight cashiers sell the same two goods, each a few two-line sales, saved as the program saves
// them. Half of them had read the card earlier in the transaction under REPEATABLE READ.
TEST_F(ConcurrentPosting, EightWorkstationsSellTheSameGoods) {
    constexpr int kStations = 8;
    constexpr int kSales = 4;
    const auto stations = workstations(kStations);
    std::mutex mutex;
    QStringList numbers;
    std::barrier together(kStations);
    const QStringList failures = onEveryWorkstation(stations, [&](int i, TKvDB* db) {
        const bool snapshot = i % 2 == 1;
        if (snapshot)
            db->Execute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ"));
        together.arrive_and_wait();
        for (int s = 0; s < kSales; ++s) {
            const Lines lines =
                i % 2 == 0 ? Lines{{kSabun, 1}, {kSikat, 2}} : Lines{{kSikat, 2}, {kSabun, 1}};
            const QString number = saveSale(db, lines, snapshot);
            const std::lock_guard<std::mutex> lock(mutex);
            numbers << number;
        }
    });
    EXPECT_EQ(failures, QStringList());

    constexpr int kTotal = kStations * kSales;
    EXPECT_EQ(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), kTotal) << "a number drawn twice";
    EXPECT_EQ(db()->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM jual"), ftInteger).toInt(), kTotal);
    for (const QString& goods : {kSabun, kSikat}) {
        SCOPED_TRACE(goods.toStdString());
        EXPECT_EQ(card(goods).size(), 1 + kTotal);
        EXPECT_EQ(cardFaults(goods), QStringList());
    }
    EXPECT_EQ(
        db()->OpenScalar(QStringLiteral("SELECT GROUP_CONCAT(stok ORDER BY kodebarang) FROM"
                                        " (SELECT kodebarang, CAST(SUM(stok_in - stok_out) AS SIGNED) stok"
                                        " FROM kartu_stok GROUP BY kodebarang) s"),
                         ftString)
            .toString(),
        QStringLiteral("%1,%2").arg(kOpeningStock - kTotal).arg(kOpeningStock - 2 * kTotal));
}
