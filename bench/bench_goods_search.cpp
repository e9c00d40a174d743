// What finding goods costs on a big shop: the till's direct lookup of a scanned bar code (target
// under 5 ms) or a typed goods key, and the goods search dialog restricted to one warehouse and
// one price tier as the sales entry opens it (target: first rows shown under 1.5 s), plus the
// search grouped by goods that the registers' "Per Barang" filters open, for reference.
//
// Runs against a shop made by lumbara-generate-shop (scripts/bench.sh makes one first), named by
// LUMBARA_BENCH_DATABASE (bench_shop), on the server named by LUMBARA_TEST_HOST,
// LUMBARA_TEST_PORT, LUMBARA_TEST_USER and LUMBARA_TEST_PASSWORD. Nothing is written.
//
// Indexes the measured statements rely on (EXPLAIN on a generated shop of 50,000 goods):
//  - Lookup: barang PRIMARY (kodebarang) and KEY Barcode, merged as an index_merge union of the
//    two equality tests; the joins follow the goods' keys. Without the bar code index the lookup
//    reads every goods (the "lookup_index" context then shows only PRIMARY).
//  - Search: barang is read whole (the list is every goods of the warehouse); barang_stok and
//    barang_harga by PRIMARY (kodebarang, idgudang / idharga); the stock per row through
//    kartu_stok PRIMARY (kodebarang, idgudang, ...).

#include "BenchGui.h"
#include "BenchSupport.h"
#include "CariBarang.h"
#include "GoodsSearch.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "TypeUnit.h"

#include <QApplication>
#include <QLocale>
#include <QProcessEnvironment>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
    std::vector<QString> barcodes; // spread over the goods
    std::vector<QString> keys;
    int warehouse = 1;
};
Shop shop;

void lookUp(benchmark::State& state, const std::vector<QString>& texts) {
    size_t next = 0;
    int found = 0;
    try {
        for (auto _ : state) {
            const TBarangRecord r = LookupBarang(texts[next++ % texts.size()]);
            found += r.isNull() ? 0 : 1;
        }
    } catch (const EKvError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
        return;
    }
    if (found != int(state.iterations()))
        state.SkipWithError("a goods was not found");
}

void BM_LookupBarcode(benchmark::State& state) {
    lookUp(state, shop.barcodes);
}

void BM_LookupKey(benchmark::State& state) {
    lookUp(state, shop.keys);
}

// The dialog built, its list read into the grid, shown at its size and painted once: what the
// user waits for between the key and the first rows.
void search(benchmark::State& state, const QString& suffix) {
    int rows = 0;
    try {
        for (auto _ : state) {
            auto form = std::make_unique<TfrmCariBarang>(suffix);
            form->StartSearch(QString());
            form->show();
            benchmark::DoNotOptimize(form->grab());
            rows = form->dbgDaftar->model()->rowCount();
            // Freeing the dialog belongs to closing it.
            state.PauseTiming();
            form.reset();
            state.ResumeTiming();
        }
    } catch (const EKvError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
        return;
    }
    state.counters["rows"] = rows;
    if (rows == 0)
        state.SkipWithError("the search listed nothing");
}

void BM_SearchOneWarehouseOneTier(benchmark::State& state) {
    search(state, QStringLiteral(" and bs.idgudang=%1 and idharga=1").arg(shop.warehouse));
}

void BM_SearchGroupedByGoods(benchmark::State& state) {
    search(state, QStringLiteral(" group by kodebarang "));
}

QString indexUsed(TKvDB& db, const QString& sql, const QString& table) {
    TKvDataset ds(&db);
    ds.setReadOnly(true);
    ds.setSQL(QStringLiteral("EXPLAIN ") + sql);
    ds.open();
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.fieldByName(QStringLiteral("table")).asString() == table)
            return ds.fieldByName(QStringLiteral("type")).asString() + QStringLiteral(" ") +
                   ds.fieldByName(QStringLiteral("key")).asString();
    return QString();
}

std::vector<QString> everyNth(TKvDB& db, const QString& column, int step) {
    TKvDataset ds(&db);
    ds.setReadOnly(true);
    ds.setSQL(QStringLiteral("SELECT %1 FROM barang WHERE %1 <> '' ORDER BY kodebarang").arg(column));
    ds.open();
    std::vector<QString> values;
    for (int r = 0; r < ds.recordCount(); r += step)
        values.push_back(ds.value(r, 0).toString());
    return values;
}

} // namespace

BENCHMARK(BM_LookupBarcode)->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_LookupKey)->Unit(benchmark::kMillisecond)->Iterations(2000);
BENCHMARK(BM_SearchOneWarehouseOneTier)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchGroupedByGoods)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
    return RunGuiBenchmarkProgram(argc, argv, [&]() -> int {
        return RunOnLargeShop("bench_goods_search", shop.db, shop.database, [](TKvDB& db) {
            // About a thousand goods from across the list, so that no one goods' pages stay hot.
            const int goods = db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM barang"), ftInteger).toInt();
            const int step = std::max(1, goods / 1000);
            shop.barcodes = everyNth(db, QStringLiteral("Barcode"), step);
            shop.keys = everyNth(db, QStringLiteral("kodebarang"), step);
            if (shop.barcodes.empty() || shop.keys.empty())
                throw EKvError(QStringLiteral("%1 has no goods with a bar code").arg(shop.database));
            // The warehouse that keeps the most goods: the largest list a sale opens.
            shop.warehouse =
                db.OpenScalar(QStringLiteral("SELECT idgudang FROM barang_stok GROUP BY idgudang "
                                             "ORDER BY COUNT(*) DESC LIMIT 1"),
                              ftInteger)
                    .toInt();

            benchmark::AddCustomContext("database", shop.database.toStdString());
            benchmark::AddCustomContext("goods", std::to_string(goods));
            benchmark::AddCustomContext("search_warehouse", std::to_string(shop.warehouse));
            benchmark::AddCustomContext(
                "lookup_index",
                indexUsed(db, LookupBarangSQL(shop.barcodes.front()), QStringLiteral("b")).toStdString());
        });
    });
}
