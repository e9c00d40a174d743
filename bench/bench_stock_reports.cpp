// What the stock screens cost a big shop (targets in brackets):
//  - the stock report for every goods as at the last day of business: its data [3 s], and the
//    screen's Pratinjau up to the first page shown, progress window included [5 s];
//  - the goods activity of the best-selling goods over the last month [0.5 s];
//  - the stock card viewer over the last month, unfiltered [2 s], and narrowed to the goods with
//    the most card rows ("Per Barang") [0.5 s].
//
// Runs against a shop made by lumbara-generate-shop (scripts/bench.sh makes one first), named by
// LUMBARA_BENCH_DATABASE (bench_shop), on the server named by LUMBARA_TEST_HOST,
// LUMBARA_TEST_PORT, LUMBARA_TEST_USER and LUMBARA_TEST_PASSWORD. Nothing is written.
//
// Stock as at a day is the stock on hand (barang_saldo), less what
// moved after the day, read through the card's date index; the viewer's period uses that index
// too. The plans are printed before measuring.

#include "AktifitasBarang.h"
#include "BenchGui.h"
#include "BenchSupport.h"
#include "KartuStok.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "KvReportPreview.h"
#include "KvReports.h"
#include "KvSQL.h"
#include "LapStok.h"
#include "StockCategoryPanel.h"
#include "StockReportSQL.h"
#include "TypeUnit.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QThread>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
    QDate lastDay;
    TKvPeriod month;
    QString busyGoods;  // the most card rows
    QString soldGoods;  // the most sales lines
    int reportRows = 0; // of the stock report
    int monthCardRows = 0;
    int busyMonthRows = 0;
};
Shop shop;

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
        std::printf("  %-12s %-10s key=%-14s rows=%-9s %s\n", qPrintable(text("table")),
                    qPrintable(text("type")), qPrintable(text("key")), qPrintable(text("rows")),
                    qPrintable(text("Extra")));
    }
}

int count(TKvDB& db, const QString& sql) {
    return db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(") t"), ftInteger)
        .toInt();
}

void BM_StockReportData(benchmark::State& state) {
    for (auto _ : state) {
        TKvDataset ds(shop.db.get());
        ds.setReadOnly(true);
        ds.setSQL(LapStokPertanggalSQL(shop.lastDay));
        ds.open();
        if (!BenchCheckRows(state, ds.recordCount(), shop.reportRows))
            return;
    }
    state.counters["rows"] = shop.reportRows;
}

void BM_StockReportFirstPage(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto frm = std::make_unique<TfrmLaporanStok>();
        frm->resize(1280, 720);
        frm->show();
        frm->dtpTanggal->setDate(shop.lastDay);
        QApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer whole;
        whole.start();
        frm->_Cetak->trigger();
        QApplication::processEvents();
        state.PauseTiming();
        if (!frm->report()->IsShowing()) {
            state.SkipWithError("the preview did not show");
            return;
        }
        // The rest is laid out behind the first pages; measured apart, and never left running
        // into the next round.
        TKvReportPreview* preview = frm->report()->preview();
        while (preview && !preview->pbLayout->isHidden()) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(5);
        }
        state.counters["whole_s"] = double(whole.elapsed()) / 1000;
        if (preview)
            state.counters["pages"] = preview->pageCount();
        frm.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_ActivityOneGoodsMonth(benchmark::State& state) {
    auto frm = std::make_unique<TfrmAktifitasBarang>();
    frm->show();
    frm->SetPeriod(shop.month);
    for (auto _ : state) {
        frm->SetBarang(shop.soldGoods);
        QApplication::processEvents();
    }
    state.counters["rows"] = frm->qryDaftar->recordCount();
}

void BM_ViewerMonth(benchmark::State& state, const QString* goods, const int* expected) {
    auto frm = std::make_unique<TfrmKartuStok>();
    frm->show();
    frm->SetPeriod(shop.month);
    if (!goods->isEmpty()) {
        // As the goods search would leave it (the code stands for the name).
        frm->pnlKategori->SetCategory(frm->pnlKategori->chkBarang, *goods, *goods);
    }
    for (auto _ : state) {
        frm->FilterExecute();
        QApplication::processEvents();
        if (!BenchCheckRows(state, frm->qryDaftar->recordCount(), *expected))
            return;
    }
    state.counters["rows"] = *expected;
}

const QString NoGoods;

BENCHMARK(BM_StockReportData)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StockReportFirstPage)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ActivityOneGoodsMonth)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_ViewerMonth, unfiltered, &NoGoods, &shop.monthCardRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_ViewerMonth, busy_goods, &shop.busyGoods, &shop.busyMonthRows)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    return RunGuiBenchmarkProgram(argc, argv, [&]() -> int {
        CurrentUser().hak[TfrmKartuStok::MenuId] = HakSemua;
        CurrentUser().hak[TfrmAktifitasBarang::MenuId] = HakSemua;
        return RunOnLargeShop("bench_stock_reports", shop.db, shop.database, [](TKvDB& db) {
            // The newest stretch of the shop's history: the day 5,000 card rows before its end,
            // so that a few rows of today's sample data do not make an empty month.
            shop.lastDay =
                db.OpenScalar(QStringLiteral("SELECT DATE(tanggal) FROM kartu_stok ORDER BY tanggal DESC "
                                             "LIMIT 1 OFFSET 5000"),
                              ftDate)
                    .toDate();
            if (!shop.lastDay.isValid())
                throw EKvError(QStringLiteral("the shop has no stock card"));
            // Without it the preview would be an empty page, quickly laid out.
            if (!QFile::exists(ReportDir() + QStringLiteral("LapStokPertanggal.fr3")))
                throw EKvError(QStringLiteral("no stock report template in ") + ReportDir());
            shop.month = {shop.lastDay.addDays(-30), shop.lastDay};
            const QString inMonth =
                PeriodCondition(QStringLiteral("tanggal"), shop.month.from, shop.month.to);
            shop.busyGoods =
                db.OpenScalar(QStringLiteral("SELECT kodebarang FROM kartu_stok WHERE ") + inMonth +
                                  QStringLiteral(" GROUP BY kodebarang ORDER BY COUNT(*) DESC LIMIT 1"),
                              ftString)
                    .toString();
            shop.soldGoods =
                db.OpenScalar(
                      QStringLiteral(
                          "SELECT d.kodebarang FROM jualdetail d JOIN jual j ON j.nonota = d.nonota "
                          "WHERE ") +
                          PeriodCondition(QStringLiteral("j.tanggal"), shop.month.from, shop.month.to) +
                          QStringLiteral(" GROUP BY d.kodebarang ORDER BY COUNT(*) DESC LIMIT 1"),
                      ftString)
                    .toString();
            TStockFilter busy;
            busy.kodebarang = shop.busyGoods;
            shop.reportRows = count(db, LapStokPertanggalSQL(shop.lastDay));
            shop.monthCardRows = count(db, KartuStokListSQL(shop.month.from, shop.month.to));
            shop.busyMonthRows = count(db, KartuStokListSQL(shop.month.from, shop.month.to, busy));
            std::printf("shop: %d card rows, stock report %d rows, last month %d card rows (%d of %s)\n",
                        db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM kartu_stok"), ftInteger).toInt(),
                        shop.reportRows, shop.monthCardRows, shop.busyMonthRows, qPrintable(shop.busyGoods));
            printPlan(db, QStringLiteral("the stock report"), LapStokPertanggalSQL(shop.lastDay));
            printPlan(db, QStringLiteral("the viewer's month"),
                      KartuStokListSQL(shop.month.from, shop.month.to));
            printPlan(db, QStringLiteral("the viewer's busy goods"),
                      KartuStokListSQL(shop.month.from, shop.month.to, busy));
            printPlan(db, QStringLiteral("the goods activity"),
                      AktifitasBarangSQL(shop.soldGoods, shop.month.from, shop.month.to));
            std::fflush(stdout);
        });
    });
}
