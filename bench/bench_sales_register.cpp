// What the sales register costs a big shop: its list read for a month of about 3,000 invoices
// (target under 300 ms) and for a year (under 2 s), each with the lines of the first invoice,
// and the year narrowed to the invoices holding the best-selling goods ("Per Barang", under 1 s).
// The month is the newest stretch of days that holds 3,000 invoices, so that the figure does not
// depend on how busy the generated shop's calendar months came out.
//
// Runs against a shop made by lumbara-generate-shop (scripts/bench.sh makes one first), named by
// LUMBARA_BENCH_DATABASE (bench_shop), on the server named by LUMBARA_TEST_HOST,
// LUMBARA_TEST_PORT, LUMBARA_TEST_USER and LUMBARA_TEST_PASSWORD. Nothing is written.
//
// Before measuring it prints the server's plan of the list query: the period must be read
// through jual's `tanggal` index, the lines' sum through jualdetail's PRIMARY key.

#include "BenchGui.h"
#include "BenchSupport.h"
#include "DataJual.h"
#include "JualRegisterSQL.h"
#include "KvDBModule.h"
#include "KvFunctions.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QDate>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
    TKvPeriod month;
    TKvPeriod year;
    int monthInvoices = 0;
    int yearInvoices = 0;
    QString topGoods;
    int topGoodsInvoices = 0;
};
Shop shop;

int invoicesIn(TKvDB& db, const TKvPeriod& p, const TJualCategoryFilter& filter = {}) {
    return db
        .OpenScalar(QStringLiteral("SELECT COUNT(*) FROM (") + JualListBaseSQL() +
                        JualListTail(p.from, p.to, filter) + QStringLiteral(") t"),
                    ftInteger)
        .toInt();
}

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
        std::printf("  %-10s %-18s table=%-4s type=%-7s key=%-10s rows=%s %s\n", qPrintable(text("id")),
                    qPrintable(text("select_type")), qPrintable(text("table")), qPrintable(text("type")),
                    qPrintable(text("key")), qPrintable(text("rows")), qPrintable(text("Extra")));
    }
    std::fflush(stdout);
}

void runPeriod(benchmark::State& state, const TKvPeriod& period, int expected, bool byGoods) {
    TfrmDataJual form;
    form.SetPeriod(period);
    if (byGoods)
        form.chkBarang->setChecked(true);
    int rows = 0;
    for (auto _ : state) {
        if (byGoods)
            form.SetCategory(form.chkBarang, shop.topGoods, QStringLiteral("barang"));
        else
            form.FilterExecute();
        rows = form.qryDaftar->recordCount();
        benchmark::DoNotOptimize(form.qryDtl->recordCount());
    }
    BenchCheckRows(state, rows, expected);
    state.counters["invoices"] = rows;
}

void BM_RegisterMonth(benchmark::State& state) {
    runPeriod(state, shop.month, shop.monthInvoices, false);
}

void BM_RegisterYear(benchmark::State& state) {
    runPeriod(state, shop.year, shop.yearInvoices, false);
}

void BM_RegisterYearPerBarang(benchmark::State& state) {
    runPeriod(state, shop.year, shop.topGoodsInvoices, true);
}

} // namespace

BENCHMARK(BM_RegisterMonth)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RegisterYear)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RegisterYearPerBarang)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    return RunGuiBenchmarkProgram(argc, argv, [&]() -> int {
        CurrentUser().hak[TfrmDataJual::MenuId] = HakSemua;
        return RunOnLargeShop("bench_sales_register", shop.db, shop.database, [](TKvDB& db) {
            const QDate last =
                db.OpenScalar(QStringLiteral("SELECT DATE(MAX(tanggal)) FROM jual"), ftDate).toDate();
            if (!last.isValid())
                throw EKvError(QStringLiteral("the shop has no sales"));
            // The newest days that hold 3,000 invoices (all of them in a smaller shop).
            const QDate from = db.OpenScalar(QStringLiteral("SELECT DATE(tanggal) FROM jual ORDER BY tanggal "
                                                            "DESC LIMIT 1 OFFSET 2999"),
                                             ftDate)
                                   .toDate();
            shop.month = {from.isValid() ? from : last.addDays(-30), last};
            shop.year = {last.addDays(-364), last};
            shop.monthInvoices = invoicesIn(db, shop.month);
            shop.yearInvoices = invoicesIn(db, shop.year);
            shop.topGoods =
                db.OpenScalar(QStringLiteral("SELECT kodebarang FROM jualdetail GROUP BY kodebarang "
                                             "ORDER BY COUNT(*) DESC LIMIT 1"),
                              ftString)
                    .toString();
            TJualCategoryFilter goods;
            goods.kodebarang = shop.topGoods;
            shop.topGoodsInvoices = invoicesIn(db, shop.year, goods);

            printPlan(db, QStringLiteral("the last 30 days' list"),
                      JualListBaseSQL() + JualListTail(last.addDays(-29), last));
            printPlan(db, QStringLiteral("the 3,000 invoices' list"),
                      JualListBaseSQL() + JualListTail(shop.month.from, shop.month.to));
            printPlan(db, QStringLiteral("the year's list per goods"),
                      JualListBaseSQL() + JualListTail(shop.year.from, shop.year.to, goods));

            benchmark::AddCustomContext("database", shop.database.toStdString());
            benchmark::AddCustomContext(
                "month", QStringLiteral("%1 .. %2, %3 invoices")
                             .arg(shop.month.from.toString(Qt::ISODate), shop.month.to.toString(Qt::ISODate))
                             .arg(shop.monthInvoices)
                             .toStdString());
            benchmark::AddCustomContext("year",
                                        QStringLiteral("%1 invoices").arg(shop.yearInvoices).toStdString());
            benchmark::AddCustomContext("per_barang", QStringLiteral("%1 in %2 invoices")
                                                          .arg(shop.topGoods)
                                                          .arg(shop.topGoodsInvoices)
                                                          .toStdString());
        });
    });
}
