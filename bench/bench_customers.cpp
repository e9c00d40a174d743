// What the customer list costs a shop with 10,000 customers: opening the screen (the screen
// built and its list read into the grid, then also shown and painted once), and one keystroke of
// its keyword search (the work the search timer does 300 ms after the last key: the list read
// again and filtered). Targets: the list under 300 ms, a keystroke under 50 ms.
//
// The server comes from LUMBARA_TEST_HOST, LUMBARA_TEST_PORT, LUMBARA_TEST_USER and
// LUMBARA_TEST_PASSWORD (scripts/bench.sh starts one). The customers live in a shop database of
// their own, created at start and dropped at the end. LUMBARA_BENCH_CUSTOMERS changes their
// number (10,000, the walk-in customer included).

#include "BenchGui.h"
#include "BenchSupport.h"
#include "DataPelanggan.h"
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvFunctions.h"
#include "TypeUnit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kDefaultCustomers = 10000;

struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
    int customers = 0;
};
Shop shop;

// The screen built and its list read: what the show routine does before the window appears.
void BM_OpenCustomerList(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        auto form = std::make_unique<TfrmDataPelanggan>();
        form->OpenList();
        rows = form->dbgDaftar->model()->rowCount();
        benchmark::DoNotOptimize(rows);
        // Freeing the screen belongs to closing it.
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    BenchCheckRows(state, rows, shop.customers);
}

// The same, then shown at a usual size and painted once, as the user first sees it.
void BM_OpenAndPaintCustomerList(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        auto form = std::make_unique<TfrmDataPelanggan>();
        form->OpenList();
        form->resize(1280, 720);
        form->show();
        benchmark::DoNotOptimize(form->grab());
        rows = form->dbgDaftar->model()->rowCount();
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    BenchCheckRows(state, rows, shop.customers);
}

// Typing a family name and erasing it again, one keystroke per iteration; each runs the work of
// the search timer.
const std::array<QString, 10> kTyping = {QStringLiteral("s"),     QStringLiteral("sa"),
                                         QStringLiteral("san"),   QStringLiteral("sant"),
                                         QStringLiteral("santo"), QStringLiteral("sant"),
                                         QStringLiteral("san"),   QStringLiteral("sa"),
                                         QStringLiteral("s"),     QString()};

void BM_KeywordSearchKeystroke(benchmark::State& state) {
    TfrmDataPelanggan form;
    form.OpenList();
    form.resize(1280, 720);
    form.show();
    QApplication::processEvents();
    size_t next = 0;
    double slowest = 0;
    for (auto _ : state) {
        form.edtKeyword->setText(kTyping[next++ % kTyping.size()]);
        const auto start = std::chrono::steady_clock::now();
        QMetaObject::invokeMethod(form.tmrCari, "timeout", Qt::DirectConnection);
        benchmark::DoNotOptimize(form.dbgDaftar->model()->rowCount());
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took.count());
        // The grid repaints after the keystroke's work, as in the program.
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["slowest_ms"] = slowest;
    form.edtKeyword->setText(QStringLiteral("santo"));
    QMetaObject::invokeMethod(form.tmrCari, "timeout", Qt::DirectConnection);
    state.counters["rows_after_santo"] = form.dbgDaftar->model()->rowCount();
}

} // namespace

BENCHMARK(BM_OpenCustomerList)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenAndPaintCustomerList)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_KeywordSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(5 * int(kTyping.size()));

int main(int argc, char** argv) {
    return RunGuiBenchmarkProgram(argc, argv, [&]() -> int {
        CurrentUser().hak[TfrmDataPelanggan::MenuId] = HakSemua;

        shop.customers = BenchEnvCount("LUMBARA_BENCH_CUSTOMERS", kDefaultCustomers);
        if (shop.customers < 1) {
            std::fprintf(stderr, "bench_customers: LUMBARA_BENCH_CUSTOMERS must be a positive number\n");
            return 1;
        }
        shop.database = QStringLiteral("bench_customers_%1").arg(QCoreApplication::applicationPid());
        // The module's connection: the one every screen reads through.
        return RunOnScratchDatabase(
            "bench_customers", shop.db, shop.database,
            [](TKvDB& db, const QString& name) { CreateDatabase(&db, name); },
            [](TKvDB& db) {
                QElapsedTimer timer;
                timer.start();
                GenerateCustomers(db, shop.customers);
                benchmark::AddCustomContext("customers", std::to_string(shop.customers));
                benchmark::AddCustomContext("customers_generated_in",
                                            std::to_string(timer.elapsed()) + " ms");
            });
    });
}
