// The till on the large shop, through its sale object: a scan to the line on screen (target under
// 10 ms), a 20-line sale from the payment key to the receipt handed to the default printer
// (target under 150 ms), and eight tills on eight connections selling 20-line sales of
// overlapping goods at once (target at least 100 sales per second together, no failure, no
// number twice, the stock card equal to the lines). The eight tills report sales per second, the
// 50th and 99th percentile of a save and how long a save held the numbering row.
//
// Runs against a shop made by lumbara-generate-shop (scripts/bench.sh makes one first), named by
// LUMBARA_BENCH_DATABASE (bench_shop), on the server named by LUMBARA_TEST_*.
// LUMBARA_BENCH_POS_SECONDS sets how long the eight tills sell (60 s). Every sale made here is
// taken out again afterwards, with the stock it was given, so the shop stays as it was.

#include "BenchGui.h"
#include "BenchSupport.h"
#include "KvDataset.h"
#include "KvDocument.h"
#include "KvFunctions.h"
#include "KvNotaSQL.h"
#include "KvReportExport.h"
#include "KvReports.h"
#include "PosSale.h"
#include "TypeUnit.h"

#include <QElapsedTimer>
#include <QPrinterInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kSaleLines = 20;
constexpr int kTills = 8;
constexpr int kSharedGoods = 60; // the goods the eight tills all sell, 20 of them per sale
const char* const kStockKey = "BENCH-POS";

struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
    QStringList codes;  // bar codes of goods kept in warehouse 1, busiest first
    QStringList shared; // the kSharedGoods busiest of them
    QStringList numbers;
};
Shop shop;

QString templatePath(const char* name) {
    return QStringLiteral(LUMBARA_SOURCE_REPORT_DIR "/") + QLatin1String(name);
}

std::unique_ptr<TPosSale> till(TKvDB* db) {
    auto sale = std::make_unique<TPosSale>(db);
    sale->SetUser(1);
    sale->SetKaryawan(1);
    return sale;
}

TPosPayment cash(const TPosSale& sale) {
    TPosPayment p;
    p.bayar = sale.PaymentTotals(p).due + Decimal(50000);
    return p;
}

void BM_ScanToLine(benchmark::State& state) {
    auto sale = till(shop.db.get());
    int i = 0;
    try {
        for (auto _ : state) {
            const TPosScan r = sale->Scan(shop.codes[i++ % kSaleLines]);
            if (r.kind != TPosScan::Added)
                throw EKvError(QStringLiteral("a scan added no line"));
            if (sale->LineCount() >= kSaleLines) {
                state.PauseTiming();
                sale->Clear();
                state.ResumeTiming();
            }
        }
    } catch (const EKvError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
}

void BM_Sale20LinesToPrinter(benchmark::State& state) {
    const bool printer = !QPrinterInfo::defaultPrinter().isNull();
    QTemporaryDir dir;
    auto sale = till(shop.db.get());
    try {
        for (auto _ : state) {
            state.PauseTiming();
            for (int i = 0; i < kSaleLines; ++i)
                sale->Scan(shop.codes[i]);
            const TPosPayment payment = cash(*sale);
            state.ResumeTiming();

            const QString number = sale->Save(payment);
            TKvDataset query(shop.db.get());
            query.setReadOnly(true);
            query.setSQL(NotaQuerySQL(dokPenjualanPOS, number, QDate::currentDate()));
            query.open();
            TKvReport report;
            report.FileName = templatePath("NotaPenjualanPOS.fr3");
            report.Dataset = &query;
            report.Alias = QStringLiteral("Nota");
            report.SetVariables(CompanyVariableNames(), CompanyVariableValues());
            const auto rendered = report.Render();
            if (printer)
                PrintDirect(*rendered, QStringLiteral("Struk ") + number);
            else
                ExportPdf(*rendered, dir.filePath(QStringLiteral("struk.pdf")));

            state.PauseTiming();
            shop.numbers << number;
            state.ResumeTiming();
        }
    } catch (const EKvError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
    state.SetLabel(printer ? "sent to the default printer" : "NO PRINTER: painted into a PDF instead");
}

qint64 percentile(std::vector<qint64> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void BM_EightTills(benchmark::State& state) {
    const int seconds = BenchEnvCount("LUMBARA_BENCH_POS_SECONDS", 60);
    TKvDB& main = *shop.db;
    std::vector<std::unique_ptr<TKvDB>> connections;
    std::mutex mutex;
    QStringList numbers, failures;
    std::vector<qint64> saveMicros, heldMicros;
    std::atomic<long> sales{0};
    double elapsed = 0;
    const TKvLockRetries retriesBefore = KvLockRetriesSoFar();
    const QStringList servers =
        qEnvironmentVariable("LUMBARA_BENCH_TILL_SERVERS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    try {
        // LUMBARA_BENCH_TILL_SERVERS ("host:port,host:port,..."): the tills spread over the nodes of
        // a cluster, till i on server i mod n; otherwise all on the shop's server.
        for (int i = 0; i < kTills; ++i) {
            connections.push_back(std::make_unique<TKvDB>());
            const QString host = servers.isEmpty() ? main.HostName : servers[i % servers.size()].trimmed();
            connections.back()->Reconnect(host, main.Port, main.User, main.Password, main.Database);
        }
        for (auto _ : state) {
            QElapsedTimer clock;
            clock.start();
            std::vector<std::thread> threads;
            for (int t = 0; t < kTills; ++t)
                threads.emplace_back([&, t] {
                    auto sale = till(connections[size_t(t)].get());
                    std::mt19937 random(unsigned(4000 + t));
                    QStringList pool = shop.shared;
                    std::vector<qint64> mySaves, myHeld;
                    QStringList myNumbers, myFailures;
                    while (clock.elapsed() < seconds * 1000LL) {
                        std::shuffle(pool.begin(), pool.end(), random);
                        try {
                            sale->Clear();
                            for (int i = 0; i < kSaleLines; ++i)
                                sale->Scan(pool[i]);
                            const TPosPayment payment = cash(*sale);
                            QElapsedTimer save;
                            save.start();
                            myNumbers << sale->Save(payment);
                            mySaves.push_back(save.nsecsElapsed() / 1000);
                            myHeld.push_back(sale->numberingHeldMicros());
                            ++sales;
                        } catch (const EKvError& e) {
                            myFailures << e.message();
                        }
                    }
                    const std::lock_guard<std::mutex> lock(mutex);
                    numbers << myNumbers;
                    failures << myFailures;
                    saveMicros.insert(saveMicros.end(), mySaves.begin(), mySaves.end());
                    heldMicros.insert(heldMicros.end(), myHeld.begin(), myHeld.end());
                });
            for (std::thread& th : threads)
                th.join();
            elapsed = double(clock.elapsed()) / 1000.0;
        }
    } catch (const EKvError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
    connections.clear();
    shop.numbers << numbers;

    QStringList unique = numbers;
    unique.removeDuplicates();
    Decimal cardOut, lineQty;
    if (!servers.isEmpty()) {
        // Read what the other nodes committed too, not only what this node has applied yet.
        main.Execute(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    }
    if (!numbers.isEmpty()) {
        // Sales of whole pieces in the goods' base unit: the card takes exactly the lines.
        QStringList quoted;
        for (const QString& n : numbers)
            quoted << Quote(n);
        const QString list = quoted.join(u", ");
        cardOut = main.OpenScalarDecimal(
            QStringLiteral("SELECT COALESCE(SUM(stok_out), 0) FROM kartu_stok WHERE jenistransaksi = 1 AND "
                           "kodetransaksi IN (%1)")
                .arg(list));
        lineQty = main.OpenScalarDecimal(
            QStringLiteral("SELECT COALESCE(SUM(qty), 0) FROM jualdetail WHERE nonota IN (%1)").arg(list));
    }
    state.counters["tills"] = kTills;
    state.counters["retried_1213"] = double(KvLockRetriesSoFar().deadlocks - retriesBefore.deadlocks);
    state.counters["retried_1205"] = double(KvLockRetriesSoFar().timeouts - retriesBefore.timeouts);
    state.counters["sales"] = double(sales.load());
    state.counters["sales_per_s"] = elapsed > 0 ? double(sales.load()) / elapsed : 0;
    state.counters["failures"] = double(failures.size());
    state.counters["duplicate_numbers"] = double(numbers.size() - unique.size());
    state.counters["card_equals_lines"] = cardOut == lineQty ? 1 : 0;
    state.counters["save_p50_ms"] = double(percentile(saveMicros, 0.50)) / 1000.0;
    state.counters["save_p99_ms"] = double(percentile(saveMicros, 0.99)) / 1000.0;
    state.counters["numbering_held_p50_ms"] = double(percentile(heldMicros, 0.50)) / 1000.0;
    state.counters["numbering_held_p99_ms"] = double(percentile(heldMicros, 0.99)) / 1000.0;
    for (qsizetype i = 0; i < failures.size() && i < 5; ++i)
        std::fprintf(stderr, "bench_pos: a sale failed: %s\n", qPrintable(failures[i]));
}

BENCHMARK(BM_ScanToLine)->Unit(benchmark::kMillisecond)->Iterations(400);
BENCHMARK(BM_Sale20LinesToPrinter)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_EightTills)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// Takes the bench's sales and the stock it gave out again.
void cleanUp(TKvDB& db) {
    for (qsizetype from = 0; from < shop.numbers.size(); from += 500) {
        QStringList quoted;
        for (qsizetype i = from; i < shop.numbers.size() && i < from + 500; ++i)
            quoted << Quote(shop.numbers[i]);
        const QString list = quoted.join(u", ");
        db.StartTransaction();
        db.Execute(QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi IN (%1) AND jenistransaksi = 1")
                       .arg(list));
        db.Execute(QStringLiteral("DELETE FROM jualdetail WHERE nonota IN (%1)").arg(list));
        db.Execute(QStringLiteral("DELETE FROM jual WHERE nonota IN (%1)").arg(list));
        db.Commit();
    }
    db.Execute(
        QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi = '%1'").arg(QLatin1String(kStockKey)));
}

} // namespace

int main(int argc, char** argv) {
    return RunGuiBenchmarkProgram(argc, argv, [&]() -> int {
        int counter = 0;
        const int status = RunOnLargeShop("bench_pos", shop.db, shop.database, [&](TKvDB& db) {
            TKvDataset ds(&db);
            ds.setReadOnly(true);
            ds.setSQL(QStringLiteral(
                          "SELECT b.Barcode FROM kartu_stok k JOIN barang b ON b.kodebarang = k.kodebarang"
                          " JOIN barang_harga h ON h.kodebarang = b.kodebarang AND h.idharga = 1 AND "
                          "h.hargajual > 0"
                          " WHERE k.idgudang = 1 AND b.grup = 'Barang' AND b.Barcode <> ''"
                          " GROUP BY b.kodebarang, b.Barcode ORDER BY COUNT(*) DESC, b.kodebarang LIMIT %1")
                          .arg(kSharedGoods));
            ds.open();
            for (ds.first(); !ds.eof(); ds.next())
                shop.codes << ds.field(0).asString();
            if (shop.codes.size() < kSharedGoods)
                throw EKvError(QStringLiteral("fewer than %1 priced goods in warehouse 1").arg(kSharedGoods));
            shop.shared = shop.codes;
            counter =
                db.OpenScalar(QStringLiteral("SELECT noakhir FROM tempnomor WHERE tabel = 'PenjualanPOS'"),
                              ftInteger)
                    .toInt();
            // Enough on the shelf that the tills never run short: what is measured is the save.
            QStringList quoted;
            for (const QString& c : shop.codes)
                quoted << Quote(c);
            db.Execute(
                QStringLiteral(
                    "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in,"
                    " stok_out, jenistransaksi) SELECT b.kodebarang, 1, (SELECT COALESCE(MAX(k.nourut), 0)"
                    " + 1 FROM kartu_stok k WHERE k.kodebarang = b.kodebarang AND k.idgudang = 1), '%1',"
                    " NOW() - INTERVAL 1 DAY, 1000000, 0, 4 FROM barang b WHERE b.Barcode IN (%2)")
                    .arg(QLatin1String(kStockKey), quoted.join(u", ")));
            benchmark::AddCustomContext("database", shop.database.toStdString());
        });
        // The shop's connection ends with the benchmarks: a new one takes the sales out again.
        if (!shop.database.isEmpty()) {
            try {
                const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                shop.db = std::make_unique<TKvDB>();
                shop.db->Reconnect(env.value(QStringLiteral("LUMBARA_TEST_HOST")),
                                   env.value(QStringLiteral("LUMBARA_TEST_PORT")).toInt(),
                                   env.value(QStringLiteral("LUMBARA_TEST_USER")),
                                   env.value(QStringLiteral("LUMBARA_TEST_PASSWORD")), shop.database);
                cleanUp(*shop.db);
                shop.db->Execute(
                    QStringLiteral("UPDATE tempnomor SET noakhir = %1 WHERE tabel = 'PenjualanPOS'")
                        .arg(counter));
            } catch (const EKvError& e) {
                std::fprintf(stderr, "bench_pos: the sales were not removed again: %s\n",
                             qPrintable(e.message()));
            }
            shop.db.reset();
        }
        return status;
    });
}
