// The cashier's hand-over report at the end of a busy day: 2,000 till sales by two cashiers who
// hand over to each other every two hours, on top of the large shop's own sales. Measures
// opening a new report (the shift's start, its sales and the balance taken over), target under
// 100 ms, and saving it.
//
// Runs against a shop made by lumbara-generate-shop (scripts/bench.sh makes one first), named by
// LUMBARA_BENCH_DATABASE (bench_shop), on the server named by LUMBARA_TEST_*. The day's rows are
// added on a day after the shop's last sale and removed again afterwards.

#include "BenchSupport.h"
#include "KvDBModule.h"
#include "KvFunctions.h"
#include "LapKasirDocument.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int DaySales = 2000;
constexpr int Cashier = 2;
constexpr int Relief = 1;
const QString Prefix = QStringLiteral("BLK");

struct Day {
    std::unique_ptr<TKvDB> db;
    QString database;
    QDate date;
    QDateTime reportAt;
    QDateTime shiftStart;
    Decimal expected;
};
Day day;

void addDay(TKvDB& db) {
    const QVariant last = db.OpenScalar(QStringLiteral("SELECT MAX(tanggal) FROM jual"), ftDateTime);
    day.date = (last.toDateTime().isValid() ? last.toDateTime().date() : QDate::currentDate()).addDays(1);
    const QDateTime open(day.date, QTime(7, 0));
    day.reportAt = QDateTime(day.date, QTime(21, 30));
    // The cashier's own last hand-over is at 17:00 (at 19:00 the relief hands the drawer to him).
    day.shiftStart = QDateTime(day.date, QTime(17, 0));
    day.expected = Decimal();
    db.Execute(QStringLiteral("DELETE FROM jual WHERE nonota LIKE 'BLK%'"));
    db.Execute(QStringLiteral("DELETE FROM lapkasir WHERE tanggal >= %1")
                   .arg(QuotedDate(QStringLiteral("yyyy-mm-dd"), day.date)));

    // Sales every 25 seconds from 07:00, the cashiers taking turns every two hours.
    QStringList rows;
    for (int i = 0; i < DaySales; ++i) {
        const QDateTime at = open.addSecs(qint64(i) * 25);
        const int user = ((at.time().hour() - 7) / 2) % 2 == 0 ? Cashier : Relief;
        const Decimal total = Decimal(1000 + (i % 97) * 350);
        if (user == Cashier && at > day.shiftStart)
            day.expected += total; // tendered 500 more: the change left the drawer
        rows << QStringLiteral("('%1%2', %3, %4, 1, 1, %5, 0, %6)")
                    .arg(Prefix)
                    .arg(i, 7, 10, QLatin1Char('0'))
                    .arg(QuotedDateTime(at))
                    .arg(user)
                    .arg(total.toString(), (total + Decimal(500)).toString());
        if (rows.size() == 500) {
            db.Execute(
                QStringLiteral("INSERT INTO jual (nonota, tanggal, iduser, idpelanggan, idgudang, subtotal,"
                               " pembulatan, bayar) VALUES ") +
                rows.join(QLatin1Char(',')));
            rows.clear();
        }
    }
    // The hand-overs of the day so far, every two hours.
    for (int h = 9; h <= 19; h += 2) {
        const int from = ((h - 2 - 7) / 2) % 2 == 0 ? Cashier : Relief;
        TLapKasir r(&db);
        r.NewAt(from, QDateTime(day.date, QTime(h, 0)));
        r.SetUserDiberi(from == Cashier ? Relief : Cashier, QString());
        r.Save();
    }
}

void removeDay(TKvDB& db) {
    db.Execute(QStringLiteral("DELETE FROM jual WHERE nonota LIKE 'BLK%'"));
    db.Execute(QStringLiteral("DELETE FROM lapkasir WHERE tanggal >= %1")
                   .arg(QuotedDate(QStringLiteral("yyyy-mm-dd"), day.date)));
}

void BM_LapKasirNew(benchmark::State& state) {
    TLapKasir r(day.db.get());
    for (auto _ : state)
        r.NewAt(Cashier, day.reportAt);
    if (r.saldopenjualan() != day.expected || r.shiftStart() != day.shiftStart)
        state.SkipWithError("the report counted other sales than the shift's");
    state.counters["sales_cash"] = benchmark::Counter(double(r.saldopenjualan().toString().toDouble()));
}

void BM_LapKasirSave(benchmark::State& state) {
    TLapKasir r(day.db.get());
    r.NewAt(Cashier, day.reportAt);
    r.SetUserDiberi(Relief, QString());
    for (auto _ : state)
        r.Save();
}

} // namespace

BENCHMARK(BM_LapKasirNew)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_LapKasirSave)->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // A connection of its own takes the day's rows away again once the benchmarks are done.
    std::unique_ptr<TKvDB> cleanup;
    const int status = RunOnLargeShop("bench_lapkasir", day.db, day.database, [&](TKvDB& db) {
        cleanup = std::make_unique<TKvDB>();
        cleanup->Reconnect(db.HostName, db.Port, db.User, db.Password, db.Database);
        addDay(db);
        std::printf("day %s: %d till sales, report at %s\n", qPrintable(day.date.toString(Qt::ISODate)),
                    DaySales, qPrintable(day.reportAt.toString(Qt::ISODate)));
    });
    if (cleanup && day.date.isValid())
        removeDay(*cleanup);
    return status;
}
