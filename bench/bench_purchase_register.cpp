// What the purchase register costs a big shop: its list read for the last month of purchases
// (target under 300 ms) and for the last year (under 2 s), each with the lines of the first
// purchase, and the year narrowed to the purchases holding the most-bought goods ("Per Barang").
//
// Runs against a shop made by lumbara-generate-shop (scripts/bench.sh makes one first), named by
// LUMBARA_BENCH_DATABASE (bench_shop), on the server named by LUMBARA_TEST_HOST,
// LUMBARA_TEST_PORT, LUMBARA_TEST_USER and LUMBARA_TEST_PASSWORD. Nothing is written.
//
// Before measuring it prints the server's plan of the list query: the period must be read
// through beli's `tanggal` index.

#include "BeliRegisterSQL.h"
#include "BenchGui.h"
#include "BenchSupport.h"
#include "DataBeli.h"
#include "KvDBModule.h"
#include "KvFunctions.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QDate>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// Setup fills this once before any benchmark runs. The month and year periods both end at the
// shop's last purchase date. The three counts are the list sizes that runPeriod hands on as each
// benchmark's expected rows.
struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
    TKvPeriod month;
    TKvPeriod year;
    int monthPurchases = 0;
    int yearPurchases = 0;
    QString topGoods;
    int topGoodsPurchases = 0;
};
// Filled inside RunOnLargeShop's setup callback. The benchmarks only read it afterwards.
Shop shop;

// Counts the rows of the same list SQL the register builds, wrapped as a derived table named t, so
// the figure matches what the form's list should hold for that period and filter. With the
// default-constructed filter, only the period narrows it.
int purchasesIn(TKvDB& db, const TKvPeriod& p, const TBeliCategoryFilter& filter = {}) {
    return db
        .OpenScalar(QStringLiteral("SELECT COUNT(*) FROM (") + BeliListBaseSQL() +
                        BeliListTail(p.from, p.to, filter) + QStringLiteral(") t"),
                    ftInteger)
        .toInt();
}

// Prints the server's plan for a query as one line per plan row. Each column is looked up by name,
// so a column the server does not return prints as empty instead of failing.
void printPlan(TKvDB& db, const QString& what, const QString& sql) {
    TKvDataset plan(&db);
    plan.setReadOnly(true);
    plan.setSQL(QStringLiteral("EXPLAIN ") + sql);
    plan.open();
    std::printf("plan of %s:\n", qPrintable(what));
    for (int row = 0; row < plan.recordCount(); ++row) {
        auto text = [&](const char* field) {
            const int i = plan.fieldIndex(QString::fromLatin1(field));
            return i < 0 ? QString() : plan.value(row, i).toString();
        };
        // Fixed-width columns keep the plan rows aligned under each other in the run's output.
        std::printf("  %-10s %-18s table=%-4s type=%-7s key=%-10s rows=%s %s\n", qPrintable(text("id")),
                    qPrintable(text("select_type")), qPrintable(text("table")), qPrintable(text("type")),
                    qPrintable(text("key")), qPrintable(text("rows")), qPrintable(text("Extra")));
    }
    // Flushed so the plan is out before the benchmark library writes its own report.
    std::fflush(stdout);
}

// The form is built and its period set once, outside the timed loop. Each iteration re-runs only
// the list. For byGoods the check box is ticked beforehand, and every iteration applies the top
// goods as the category. Otherwise FilterExecute re-reads the plain period.
void runPeriod(benchmark::State& state, const TKvPeriod& period, int expected, bool byGoods) {
    TfrmDataBeli form;
    form.SetPeriod(period);
    if (byGoods)
        form.chkBarang->setChecked(true);
    int rows = 0;
    for (auto _ : state) {
        if (byGoods)
            form.SetCategory(form.chkBarang, shop.topGoods, QStringLiteral("barang"));
        else
            form.FilterExecute();
        // Only the last iteration's count is kept for the check after the loop.
        rows = form.qryDaftar->recordCount();
        // The detail dataset's count is read inside the timed loop, and DoNotOptimize keeps that
        // call from being dropped.
        benchmark::DoNotOptimize(form.qryDtl->recordCount());
    }
    // The row count from the last run is handed to BenchCheckRows together with the figure
    // purchasesIn worked out during setup.
    BenchCheckRows(state, rows, expected);
    state.counters["purchases"] = rows;
}

void BM_RegisterMonth(benchmark::State& state) {
    runPeriod(state, shop.month, shop.monthPurchases, false);
}

void BM_RegisterYear(benchmark::State& state) {
    runPeriod(state, shop.year, shop.yearPurchases, false);
}

// Its expected count comes from purchasesIn with the same kodebarang filter, over the year.
void BM_RegisterYearPerBarang(benchmark::State& state) {
    runPeriod(state, shop.year, shop.topGoodsPurchases, true);
}

} // namespace

// Fixed iteration counts: 10 for the month, and 3 for each year run.
BENCHMARK(BM_RegisterMonth)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RegisterYear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RegisterYearPerBarang)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    return RunGuiBenchmarkProgram(argc, argv, [&]() -> int {
        // The register menu's right is set to HakSemua before any form is built.
        CurrentUser().hak[TfrmDataBeli::MenuId] = HakSemua;
        return RunOnLargeShop("bench_purchase_register", shop.db, shop.database, [](TKvDB& db) {
            // The latest purchase date anchors both periods. With no purchases, MAX gives NULL and
            // the date is invalid.
            const QDate last =
                db.OpenScalar(QStringLiteral("SELECT MAX(tanggal) FROM beli"), ftDate).toDate();
            if (!last.isValid())
                throw EKvError(QStringLiteral("the shop has no purchases"));
            // With D the last date, the month runs from D−30 to D and the year from D−364 to D.
            shop.month = {last.addDays(-30), last};
            shop.year = {last.addDays(-364), last};
            shop.monthPurchases = purchasesIn(db, shop.month);
            shop.yearPurchases = purchasesIn(db, shop.year);
            // Picks the goods with the most purchase lines over all time, not just the year. Ties
            // have no second ordering.
            shop.topGoods =
                db.OpenScalar(QStringLiteral("SELECT kodebarang FROM belidetail GROUP BY kodebarang "
                                             "ORDER BY COUNT(*) DESC LIMIT 1"),
                              ftString)
                    .toString();
            TBeliCategoryFilter goods;
            goods.kodebarang = shop.topGoods;
            shop.topGoodsPurchases = purchasesIn(db, shop.year, goods);

            // Plans are printed only for the month's list and the year per goods, not for the
            // plain year list.
            printPlan(db, QStringLiteral("the month's list"),
                      BeliListBaseSQL() + BeliListTail(shop.month.from, shop.month.to));
            printPlan(db, QStringLiteral("the year's list per goods"),
                      BeliListBaseSQL() + BeliListTail(shop.year.from, shop.year.to, goods));

            benchmark::AddCustomContext("database", shop.database.toStdString());
            benchmark::AddCustomContext(
                "month", QStringLiteral("%1 .. %2, %3 purchases")
                             .arg(shop.month.from.toString(Qt::ISODate), shop.month.to.toString(Qt::ISODate))
                             .arg(shop.monthPurchases)
                             .toStdString());
            benchmark::AddCustomContext("year",
                                        QStringLiteral("%1 purchases").arg(shop.yearPurchases).toStdString());
            benchmark::AddCustomContext("per_barang", QStringLiteral("%1 in %2 purchases")
                                                          .arg(shop.topGoods)
                                                          .arg(shop.topGoodsPurchases)
                                                          .toStdString());
        });
    });
}
