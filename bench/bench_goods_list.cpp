// What the goods list costs a big shop: the screen built and its list read with the stock column
// (every goods' stock summed over the card), then also shown and painted once; the list read
// again with the stock selector on "stok > 0"; and moving the current row, which reads the
// warehouses of the new goods. Target: the list under 2 s.
//
// Runs against a shop made by lumbara-generate-shop (scripts/bench.sh makes one first), named by
// LUMBARA_BENCH_DATABASE (bench_shop), on the server named by LUMBARA_TEST_HOST,
// LUMBARA_TEST_PORT, LUMBARA_TEST_USER and LUMBARA_TEST_PASSWORD. Nothing is written.
//
// The stock column is one correlated sum per goods over kartu_stok's PRIMARY (kodebarang,
// idgudang, nourut), read by its first column; the tier-1 price and its conversion row come by
// the PRIMARY keys of barang_harga and barang_satuan.

#include "BenchGui.h"
#include "BenchSupport.h"
#include "DataBarang.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvFunctions.h"
#include "TypeUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QProcessEnvironment>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
    int goods = 0;
};
Shop shop;

// The show routine's work before the window appears: the screen built, the list read.
void BM_OpenGoodsList(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        auto form = std::make_unique<TfrmDataBarang>();
        form->OpenList();
        rows = form->dbgDaftar->model()->rowCount();
        benchmark::DoNotOptimize(rows);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    BenchCheckRows(state, rows, shop.goods);
}

void BM_OpenAndPaintGoodsList(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        auto form = std::make_unique<TfrmDataBarang>();
        form->OpenList();
        form->resize(1280, 720);
        form->show();
        benchmark::DoNotOptimize(form->grab());
        rows = form->dbgDaftar->model()->rowCount();
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    BenchCheckRows(state, rows, shop.goods);
}

void BM_StockSelectorInStock(benchmark::State& state) {
    TfrmDataBarang form;
    form.OpenList();
    int rows = 0;
    for (auto _ : state) {
        form.cmbStok->setCurrentIndex(2);
        rows = form.dbgDaftar->model()->rowCount();
        state.PauseTiming();
        form.cmbStok->setCurrentIndex(0);
        state.ResumeTiming();
    }
    state.counters["rows_in_stock"] = rows;
}

// One step down the list: the warehouse grid follows.
void BM_NextRowWarehouses(benchmark::State& state) {
    TfrmDataBarang form;
    form.OpenList();
    for (auto _ : state) {
        if (form.qryDaftar->recNo() + 1 >= form.qryDaftar->recordCount())
            form.qryDaftar->first();
        else
            form.qryDaftar->next();
        benchmark::DoNotOptimize(form.qryGudang->recordCount());
    }
}

} // namespace

BENCHMARK(BM_OpenGoodsList)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenAndPaintGoodsList)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StockSelectorInStock)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_NextRowWarehouses)->Unit(benchmark::kMillisecond)->Iterations(200);

int main(int argc, char** argv) {
    return RunGuiBenchmarkProgram(argc, argv, [&]() -> int {
        CurrentUser().hak[TfrmDataBarang::MenuId] = HakSemua;

        // The module's connection: the one every screen reads through.
        return RunOnLargeShop("bench_goods_list", shop.db, shop.database, [](TKvDB& db) {
            shop.goods = db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM barang"), ftInteger).toInt();
            const QString cardRows =
                db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM kartu_stok"), ftString).toString();
            benchmark::AddCustomContext("database", shop.database.toStdString());
            benchmark::AddCustomContext("goods", std::to_string(shop.goods));
            benchmark::AddCustomContext("card_rows", cardRows.toStdString());
        });
    });
}
