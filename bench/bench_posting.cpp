// What posting costs now that the stock procedures lock the goods they move: a cashier's save of
// a 20-line sale on a big shop (target under 10 ms), the posting procedure alone, and eight
// workstations selling overlapping goods at once for a while (every save must succeed).
//
// Runs against a shop made by lumbara-generate-shop (scripts/bench.sh makes one first), named by
// LUMBARA_BENCH_DATABASE (bench_shop), on the server named by LUMBARA_TEST_HOST,
// LUMBARA_TEST_PORT, LUMBARA_TEST_USER and LUMBARA_TEST_PASSWORD. The single saves are rolled
// back; the sales of the eight workstations are committed (a commit is what lets the next
// workstation go on) and removed again afterwards, so the shop stays as it was.
// LUMBARA_BENCH_POSTING_SECONDS sets how long the eight workstations sell (30 s).
//
// What the save locks, in this order: the goods' barang rows in key order (the save, then again
// in the procedure, which then only re-reads its own locks), the numbering row of the kind (held
// to the commit, so saves of one kind follow one another from there on), the card rows of each
// goods in the warehouse (shared, by the running-number and stock reads).

#include "BenchSupport.h"
#include "Decimal.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "KvNumbering.h"
#include "TypeUnit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kSaleLines = 20;
constexpr int kStations = 8;
constexpr int kSharedGoods = 20; // the goods the eight workstations all sell
constexpr int kLinesPerSale = 5; // of those, per sale, in a random order

struct Goods {
    QString key;
    int unit = 0;
    QString price;
};

struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
    std::vector<Goods> basket; // kSaleLines goods of warehouse 1, best seller down to slow movers
    std::vector<Goods> shared; // the kSharedGoods best sellers of warehouse 1
};
Shop shop;

// A sale from warehouse 1 written as the cashier's save writes it: the goods locked in key order
// (lockGoods), the number drawn, header and lines; the caller posts it and ends the transaction.
QString writeSale(TKvDB& db, const std::vector<const Goods*>& lines, bool lockGoods = true) {
    QStringList keys, values;
    Decimal subtotal;
    for (const Goods* g : lines) {
        keys << Quote(g->key);
        subtotal += Decimal::fromString(g->price);
    }
    if (lockGoods)
        db.Execute(
            QStringLiteral("SELECT kodebarang FROM barang WHERE kodebarang IN (%1) ORDER BY kodebarang "
                           "FOR UPDATE")
                .arg(keys.join(u", ")));
    const QString number = NewDocumentNumber(DokumenName(dokPenjualanPOS), &db);
    if (number.isEmpty())
        throw EKvError(QStringLiteral("no number drawn"));
    for (size_t i = 0; i < lines.size(); ++i)
        values << QStringLiteral("(%1, %2, %3, 1, %4, %5)")
                      .arg(Quote(number))
                      .arg(i + 1)
                      .arg(Quote(lines[i]->key))
                      .arg(lines[i]->unit)
                      .arg(lines[i]->price);
    db.Execute(QStringLiteral("INSERT INTO jual (nonota, tanggal, idpelanggan, idgudang, iduser, subtotal, "
                              "posting, bayar) VALUES (%1, NOW(), 1, 1, 1, %2, 1, %2)")
                   .arg(Quote(number), subtotal.toString()));
    db.Execute(QStringLiteral("INSERT INTO jualdetail (nonota, nourut, kodebarang, qty, idsatuan, hargajual) "
                              "VALUES ") +
               values.join(u", "));
    return number;
}

void postSale(TKvDB& db, const QString& number) {
    db.CallProc(QStringLiteral("sp_kartu_stok_jual"), {Quote(number)});
}

QString saveSale(TKvDB& db, const std::vector<const Goods*>& lines) {
    const QString number = writeSale(db, lines);
    postSale(db, number);
    return number;
}

std::vector<const Goods*> basket() {
    std::vector<const Goods*> lines;
    for (const Goods& g : shop.basket)
        lines.push_back(&g);
    return lines;
}

void BM_SaveSale20Lines(benchmark::State& state) {
    TKvDB& db = *shop.db;
    const std::vector<const Goods*> lines = basket();
    try {
        for (auto _ : state) {
            db.StartTransaction();
            benchmark::DoNotOptimize(saveSale(db, lines));
            state.PauseTiming();
            db.Rollback();
            state.ResumeTiming();
        }
    } catch (const EKvError& e) {
        db.Rollback();
        state.SkipWithError(e.message().toStdString().c_str());
    }
}

// The procedure's share of the save: its goods locks (not taken before here), locking reads and
// card rows.
void BM_PostingProcedure20Lines(benchmark::State& state) {
    TKvDB& db = *shop.db;
    const std::vector<const Goods*> lines = basket();
    try {
        for (auto _ : state) {
            state.PauseTiming();
            db.StartTransaction();
            const QString number = writeSale(db, lines, false);
            state.ResumeTiming();
            postSale(db, number);
            state.PauseTiming();
            db.Rollback();
            state.ResumeTiming();
        }
    } catch (const EKvError& e) {
        db.Rollback();
        state.SkipWithError(e.message().toStdString().c_str());
    }
}

// Eight workstations, each on its own connection and thread, save sales of kLinesPerSale of the
// same kSharedGoods goods in random line orders, committing each, for the set time. A failure
// (deadlock, lock wait timeout, duplicate running number ...) is counted, not retried.
void BM_EightWorkstationsSelling(benchmark::State& state) {
    const int seconds = BenchEnvCount("LUMBARA_BENCH_POSTING_SECONDS", 30);
    if (seconds == 0) {
        state.SkipWithError("LUMBARA_BENCH_POSTING_SECONDS is not a positive number");
        return;
    }
    TKvDB& main = *shop.db;
    std::vector<std::unique_ptr<TKvDB>> stations;
    const int counterBefore =
        main.OpenScalar(
                QStringLiteral("SELECT noakhir FROM tempnomor WHERE idnomor = %1").arg(int(dokPenjualanPOS)),
                ftInteger)
            .toInt();
    std::mutex mutex;
    QStringList numbers, failures;
    std::atomic<long> sales{0};
    double elapsed = 0;
    try {
        for (int i = 0; i < kStations; ++i) {
            stations.push_back(std::make_unique<TKvDB>());
            stations.back()->Reconnect(main.HostName, main.Port, main.User, main.Password, main.Database);
        }
        for (auto _ : state) {
            QElapsedTimer clock;
            clock.start();
            std::vector<std::thread> threads;
            for (int i = 0; i < kStations; ++i)
                threads.emplace_back([&, i] {
                    TKvDB& db = *stations[size_t(i)];
                    std::mt19937 random(unsigned(1000 + i));
                    std::vector<const Goods*> pool;
                    for (const Goods& g : shop.shared)
                        pool.push_back(&g);
                    while (clock.elapsed() < seconds * 1000LL) {
                        std::shuffle(pool.begin(), pool.end(), random);
                        const std::vector<const Goods*> lines(pool.begin(), pool.begin() + kLinesPerSale);
                        try {
                            db.StartTransaction();
                            const QString number = saveSale(db, lines);
                            db.Commit();
                            ++sales;
                            const std::lock_guard<std::mutex> lock(mutex);
                            numbers << number;
                        } catch (const EDatabaseError& e) {
                            db.Rollback();
                            const std::lock_guard<std::mutex> lock(mutex);
                            failures << QStringLiteral("error %1: %2").arg(e.errorCode()).arg(e.message());
                        } catch (const EKvError& e) {
                            db.Rollback();
                            const std::lock_guard<std::mutex> lock(mutex);
                            failures << e.message();
                        }
                    }
                });
            for (std::thread& t : threads)
                t.join();
            elapsed = double(clock.elapsed()) / 1000.0;
        }
    } catch (const EKvError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
    stations.clear();

    state.counters["workstations"] = kStations;
    state.counters["sales"] = double(sales.load());
    state.counters["failures"] = double(failures.size());
    state.counters["sales_per_s"] = elapsed > 0 ? double(sales.load()) / elapsed : 0;
    for (qsizetype i = 0; i < failures.size() && i < 5; ++i)
        std::fprintf(stderr, "bench_posting: a save failed: %s\n", qPrintable(failures[i]));

    // Take the sales out again, with their numbers.
    try {
        for (qsizetype from = 0; from < numbers.size(); from += 500) {
            QStringList quoted;
            for (qsizetype i = from; i < numbers.size() && i < from + 500; ++i)
                quoted << Quote(numbers[i]);
            const QString list = quoted.join(u", ");
            main.StartTransaction();
            main.Execute(
                QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi IN (%1) AND jenistransaksi = 1")
                    .arg(list));
            main.Execute(QStringLiteral("DELETE FROM jualdetail WHERE nonota IN (%1)").arg(list));
            main.Execute(QStringLiteral("DELETE FROM jual WHERE nonota IN (%1)").arg(list));
            main.Commit();
        }
        main.Execute(QStringLiteral("UPDATE tempnomor SET noakhir = %1 WHERE idnomor = %2")
                         .arg(counterBefore)
                         .arg(int(dokPenjualanPOS)));
    } catch (const EKvError& e) {
        main.Rollback();
        std::fprintf(stderr, "bench_posting: the sales were not removed again: %s\n",
                     qPrintable(e.message()));
    }
}

BENCHMARK(BM_SaveSale20Lines)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_PostingProcedure20Lines)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_EightWorkstationsSelling)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Goods of warehouse 1 with their card rows, busiest first, with unit and general price.
std::vector<Goods> shelf(TKvDB& db) {
    TKvDataset ds(&db);
    ds.setReadOnly(true);
    ds.setSQL(QStringLiteral("SELECT k.kodebarang, b.idsatuan, COALESCE(h.hargajual, 0), COUNT(*) n "
                             "FROM kartu_stok k JOIN barang b ON b.kodebarang = k.kodebarang "
                             "LEFT JOIN barang_harga h ON h.kodebarang = k.kodebarang AND h.idharga = 1 "
                             "WHERE k.idgudang = 1 AND b.idsatuan IS NOT NULL "
                             "GROUP BY k.kodebarang, b.idsatuan, h.hargajual ORDER BY n DESC, k.kodebarang"));
    ds.open();
    std::vector<Goods> goods;
    for (ds.first(); !ds.eof(); ds.next())
        goods.push_back(
            {ds.field(0).asString(), ds.field(1).asInteger(), ds.field(2).asDecimal().toString()});
    return goods;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);

    return RunOnLargeShop("bench_posting", shop.db, shop.database, [](TKvDB& db) {
        const std::vector<Goods> goods = shelf(db);
        if (int(goods.size()) < std::max(kSaleLines, kSharedGoods))
            throw EKvError(QStringLiteral("fewer than %1 goods on the card of warehouse 1").arg(kSaleLines));
        for (int i = 0; i < kSaleLines; ++i)
            shop.basket.push_back(goods[size_t(i) * (goods.size() - 1) / (kSaleLines - 1)]);
        shop.shared.assign(goods.begin(), goods.begin() + kSharedGoods);

        // One save up front: it must post a card row per line, or the figures measure nothing.
        db.StartTransaction();
        const QString number = saveSale(db, basket());
        const int posted =
            db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM kartu_stok WHERE kodetransaksi = ") +
                              Quote(number),
                          ftInteger)
                .toInt();
        db.Rollback();
        if (posted != kSaleLines)
            throw EKvError(
                QStringLiteral("the sale posted %1 card rows instead of %2").arg(posted).arg(kSaleLines));

        qint64 cardRows =
            db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM kartu_stok"), ftLargeint).toLongLong();
        benchmark::AddCustomContext("database", shop.database.toStdString());
        benchmark::AddCustomContext("card_rows", std::to_string(cardRows));
    });
}
