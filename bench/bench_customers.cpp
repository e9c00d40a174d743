// What the customer list costs a shop with 10,000 customers: opening the screen (the screen
// built and its list read into the grid, then also shown and painted once), and one keystroke of
// its keyword search (the work the search timer does 300 ms after the last key: the list read
// again and filtered). Targets: the list under 300 ms, a keystroke under 50 ms.
//
// The server comes from LUMBARA_TEST_HOST, LUMBARA_TEST_PORT, LUMBARA_TEST_USER and
// LUMBARA_TEST_PASSWORD (scripts/bench.sh starts one). The customers live in a shop database of
// their own, created at start and dropped at the end. LUMBARA_BENCH_CUSTOMERS changes their
// number (10,000, the walk-in customer included).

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

// One of the words, chosen by the SQL expression hash.
QString pickWord(const QString& hash, const char* words) {
    const QStringList list = QString::fromLatin1(words).split(QLatin1Char('|'));
    QStringList quoted;
    for (const QString& w : list)
        quoted << Quote(w);
    return QStringLiteral("ELT(1 + MOD(%1, %2), %3)").arg(hash).arg(list.size()).arg(quoted.join(u", "));
}

// Customers after the walk-in one, made inside the server: people and a few shops, with the
// addresses, telephones and occupations a town's customers have.
void generateCustomers(TKvDB& db, int count) {
    const QString person =
        QStringLiteral("CONCAT(%1, ' ', %2)")
            .arg(pickWord(QStringLiteral("x.h"),
                          "Budi|Agus|Joko|Slamet|Bambang|Rudi|Eko|Hendra|Wahyu|Yusuf|Siti|"
                          "Dewi|Rina|Sri|Endang|Lina|Fitri|Yuni|Ratna|Wulan|Ani|Tini"),
                 pickWord(QStringLiteral("x.h DIV 23"),
                          "Santoso|Wibowo|Susanto|Pratama|Hidayat|Setiawan|Purnomo|Saputra|"
                          "Nugroho|Kurniawan|Wulandari|Handayani|Rahayu|Lestari|Permana|"
                          "Hartono|Prasetyo|Utami|Maulana|Siregar|Lubis|Wijaya|Gunawan"));
    const QString business = QStringLiteral("CONCAT(%1, ' ', %2)")
                                 .arg(pickWord(QStringLiteral("x.h DIV 7"), "Toko|Warung|Kios|UD|Kantin"),
                                      pickWord(QStringLiteral("x.h DIV 101"),
                                               "Sumber Rejeki|Makmur|Cahaya|Sinar|Mitra|Prima|Sentosa|"
                                               "Abadi|Jaya|Karya|Mandiri|Sejahtera"));
    const QString insert =
        QStringLiteral(
            "INSERT INTO pelanggan (noktp, nama, jeniskelamin, alamat, telp, pekerjaan, idharga, maxpiutang) "
            "SELECT CONCAT('3471', LPAD(MOD(x.h, 1000000), 6, '0'), LPAD(x.seq, 6, '0')), "
            "IF(x.usaha, %1, %2), IF(MOD(x.h DIV 3, 2) = 1, 'Perempuan', 'Laki-laki'), "
            "CONCAT('Jl. ', %3, ' No. ', 1 + MOD(x.h DIV 13, 150), ', ', %4), "
            "CONCAT('0812', LPAD(MOD(x.h * 7, 100000000), 8, '0')), IF(x.usaha, 'Pedagang', %5), "
            "IF(x.usaha, 2 + MOD(x.h DIV 29, 3), 1), IF(x.usaha, 2500000, 0) "
            "FROM (SELECT seq, CRC32(CONCAT('pelanggan', seq)) AS h, "
            "             MOD(CRC32(CONCAT('pelanggan', seq)), 10) < 2 AS usaha "
            "      FROM seq_1_to_%6) x")
            .arg(business, person,
                 pickWord(
                     QStringLiteral("x.h DIV 11"),
                     "Kaliurang|Magelang|Palagan|Monjali|Godean|Wonosari|Parangtritis|Solo|Gejayan|Seturan"),
                 pickWord(QStringLiteral("x.h DIV 19"),
                          "Sleman|Ngaglik|Depok|Mlati|Kalasan|Banguntapan|Bantul|Yogyakarta|Gamping"),
                 pickWord(QStringLiteral("x.h DIV 31"),
                          "Wiraswasta|Pegawai Negeri|Karyawan Swasta|Ibu Rumah Tangga|Guru|Mahasiswa|Petani"))
            .arg(count - 1);
    if (count > 1)
        db.Execute(insert);
}

bool checkRows(benchmark::State& state, int rows) {
    if (rows == shop.customers)
        return true;
    state.SkipWithError(
        QStringLiteral("%1 rows shown instead of %2").arg(rows).arg(shop.customers).toStdString().c_str());
    return false;
}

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
    checkRows(state, rows);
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
    checkRows(state, rows);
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Display texts depend on the locale; pin the shops' one so that runs compare.
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    SetIndonesianDateNames();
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
            generateCustomers(db, shop.customers);
            benchmark::AddCustomContext("customers", std::to_string(shop.customers));
            benchmark::AddCustomContext("customers_generated_in", std::to_string(timer.elapsed()) + " ms");
        });
}
