// What a list screen costs on a big shop: fetching the goods table into a dataset with its grid
// model, filtering while the user types, sorting by a header click and painting one page.
//
// The server comes from LUMBARA_TEST_HOST, LUMBARA_TEST_PORT, LUMBARA_TEST_USER and
// LUMBARA_TEST_PASSWORD (scripts/bench.sh starts one). The goods live in a database of their own,
// generated at start and dropped at the end. LUMBARA_BENCH_ROWS changes the row count (100,000),
// e.g. for a profiler run on fewer rows.

#include "BenchSupport.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvDatasetModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr int kDefaultRows = 100000;
constexpr int kPageRows = 40; // what a grid shows at once

struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
    int rows = 0;
};
Shop shop;

const QString& selectGoods() {
    static const QString sql = QStringLiteral("SELECT * FROM barang");
    return sql;
}

// 15 columns of the kinds a goods list mixes. Names are built from Indonesian goods, brands and
// sizes picked by a hash of the row number, so that the fetch order is not the name order and a
// keyword such as "kopi" hits a realistic share of the rows.
void generateGoods(TKvDB& db, int rows) {
    db.Execute(QStringLiteral(R"(
CREATE TABLE barang (
  id INT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  kode VARCHAR(20) NOT NULL,
  barcode VARCHAR(20) NOT NULL,
  nama VARCHAR(80) NOT NULL,
  satuan VARCHAR(10) NOT NULL,
  golongan VARCHAR(30) NOT NULL,
  id_supplier INT NOT NULL,
  stok INT NOT NULL,
  harga_beli DECIMAL(19,4) NOT NULL,
  harga_jual DECIMAL(19,4) NOT NULL,
  jumlah DECIMAL(19,4) NOT NULL,
  tgl_masuk DATE NOT NULL,
  tgl_ubah DATETIME NOT NULL,
  keterangan VARCHAR(100) NULL,
  aktif TINYINT(1) NOT NULL
))"));
    // One INSERT ... SELECT over the server's number sequence: no row travels over the wire.
    QString insert = QStringLiteral(R"(
INSERT INTO barang (kode, barcode, nama, satuan, golongan, id_supplier, stok, harga_beli, harga_jual,
                    jumlah, tgl_masuk, tgl_ubah, keterangan, aktif)
SELECT CONCAT('BRG', LPAD(seq, 6, '0')),
       CONCAT('899', LPAD(MOD(h * 7919, 10000000000), 10, '0')),
       CONCAT(ELT(1 + MOD(h, 24), 'KOPI BUBUK', 'TEH CELUP', 'GULA PASIR', 'BERAS', 'MINYAK GORENG',
                  'SABUN MANDI', 'SUSU KENTAL MANIS', 'MIE INSTAN', 'KECAP MANIS', 'SAMBAL',
                  'ROTI TAWAR', 'TELUR AYAM', 'GARAM', 'TEPUNG TERIGU', 'SIRUP', 'AIR MINERAL',
                  'BISKUIT', 'DETERJEN', 'SAMPO', 'PASTA GIGI', 'KOPI SUSU', 'KACANG TANAH',
                  'SARDEN', 'KERUPUK'),
              ' ',
              ELT(1 + MOD(h DIV 24, 16), 'CAP BADAK', 'SINAR JAYA', 'MAKMUR', 'SEDAP', 'KOKO',
                  'ABADI', 'SARI MURNI', 'TIGA RODA', 'MAWAR', 'CAP KAPAL', 'BINTANG', 'NUSANTARA',
                  'SEGAR', 'LESTARI', 'PUTRA', 'KENCANA'),
              ' ',
              ELT(1 + MOD(h DIV 384, 10), '100 GR', '250 GR', '500 GR', '1 KG', '5 KG', '200 ML',
                  '600 ML', '1 LTR', '2 LTR', '12 PCS')),
       ELT(1 + MOD(seq, 5), 'PCS', 'BOX', 'KG', 'LTR', 'PAK'),
       ELT(1 + MOD(h DIV 3840, 6), 'MAKANAN', 'MINUMAN', 'SEMBAKO', 'KEBERSIHAN', 'KOSMETIK',
           'LAIN-LAIN'),
       1 + MOD(h DIV 7, 250),
       CAST(MOD(h DIV 11, 520) AS SIGNED) - 20,
       price,
       CAST(price * 1.1275 AS DECIMAL(19,4)),
       MOD(h, 100000) / 1000,
       DATE '2020-01-01' + INTERVAL MOD(h, 2190) DAY,
       TIMESTAMP '2023-01-01 08:00:00' + INTERVAL MOD(h, 63072000) SECOND,
       IF(MOD(seq, 3) = 0, NULL,
          CONCAT('Rak ', 1 + MOD(h, 40), ' - ',
                 ELT(1 + MOD(seq, 4), 'stok gudang', 'promo minggu ini', 'titipan', 'barang baru'))),
       MOD(h DIV 17, 10) <> 0
FROM (SELECT seq, CRC32(CONCAT('barang', seq)) AS h,
             100 * (5 + MOD(CRC32(CONCAT('harga', seq)), 2000)) AS price
      FROM seq_1_to_{rows}) numbers
)");
    db.Execute(insert.replace(QStringLiteral("{rows}"), QString::number(rows)));
}

// An open goods list with its grid model, as a list screen holds it.
struct GoodsList {
    TKvDataset ds{shop.db.get()};
    TKvDatasetModel model;
    GoodsList() {
        ds.setSearchTextOnFetch(true);
        ds.setSQL(selectGoods());
        ds.open();
        model.setDataset(&ds);
    }
};

bool checkRows(benchmark::State& state, int rows) {
    if (rows == shop.rows)
        return true;
    state.SkipWithError(
        QStringLiteral("%1 rows shown instead of %2").arg(rows).arg(shop.rows).toStdString().c_str());
    return false;
}

// range(0) = 1: as a list screen fetches, with the keyword search texts built.
void BM_FetchIntoDatasetAndModel(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        auto ds = std::make_unique<TKvDataset>(shop.db.get());
        ds->setSearchTextOnFetch(state.range(0) == 1);
        ds->setSQL(selectGoods());
        ds->open();
        auto model = std::make_unique<TKvDatasetModel>(ds.get());
        rows = model->rowCount();
        benchmark::DoNotOptimize(rows);
        // Freeing the records belongs to closing the screen, not to the list appearing.
        state.PauseTiming();
        model.reset();
        ds.reset();
        state.ResumeTiming();
    }
    if (checkRows(state, rows))
        state.counters["rows"] = rows;
}

// Typing a word and erasing it again, one keystroke per iteration.
const std::array<QString, 8> kTyping = {
    QStringLiteral("k"),   QStringLiteral("ko"), QStringLiteral("kop"), QStringLiteral("kopi"),
    QStringLiteral("kop"), QStringLiteral("ko"), QStringLiteral("k"),   QString()};

void BM_KeywordFilterKeystroke(benchmark::State& state) {
    GoodsList list;
    size_t next = 0;
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        list.ds.setKeywordFilter(kTyping[next++ % kTyping.size()]);
        benchmark::DoNotOptimize(list.model.rowCount());
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took.count());
    }
    state.counters["slowest_ms"] = slowest;
}

void BM_KeywordFilterFirstKeystrokeAfterFetch(benchmark::State& state) {
    GoodsList list;
    for (auto _ : state) {
        state.PauseTiming();
        list.ds.setKeywordFilter(QString());
        list.ds.refresh(); // new records, their search texts built by the fetch
        state.ResumeTiming();
        list.ds.setKeywordFilter(kTyping.front());
        benchmark::DoNotOptimize(list.model.rowCount());
    }
}

// A header click on a column already sorted by: every iteration flips the direction.
void BM_SortByColumn(benchmark::State& state, const char* field) {
    GoodsList list;
    const QString name = QString::fromLatin1(field);
    if (list.ds.fieldIndex(name) < 0) {
        state.SkipWithError("no such column");
        return;
    }
    bool descending = false;
    list.ds.sortBy(name, descending);
    for (auto _ : state) {
        descending = !descending;
        list.ds.sortBy(name, descending);
        benchmark::DoNotOptimize(list.model.rowCount());
    }
    checkRows(state, list.model.rowCount());
}

// The display texts a grid asks for when it paints one page in the middle of the list.
void BM_ModelDataPage(benchmark::State& state) {
    GoodsList list;
    const int columns = list.model.columnCount();
    const int first = std::max(0, std::min(list.model.rowCount() / 2, list.model.rowCount() - kPageRows));
    const int last = std::min(first + kPageRows, list.model.rowCount());
    for (auto _ : state) {
        for (int row = first; row < last; ++row)
            for (int col = 0; col < columns; ++col)
                benchmark::DoNotOptimize(list.model.data(list.model.index(row, col), Qt::DisplayRole));
    }
    state.counters["cells"] = double((last - first) * columns);
}

} // namespace

BENCHMARK(BM_FetchIntoDatasetAndModel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KeywordFilterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(5 * int(kTyping.size()));
BENCHMARK(BM_KeywordFilterFirstKeystrokeAfterFetch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_SortByColumn, text_nama, "nama")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(BM_SortByColumn, decimal_harga_jual, "harga_jual")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
// Far below a millisecond: shown in microseconds.
BENCHMARK(BM_ModelDataPage)->Unit(benchmark::kMicrosecond)->Iterations(2000);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    // Display texts depend on the locale; pin the shops' one so that runs compare.
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));

    shop.rows = BenchEnvCount("LUMBARA_BENCH_ROWS", kDefaultRows);
    if (shop.rows < 1) {
        std::fprintf(stderr, "bench_dataset: LUMBARA_BENCH_ROWS must be a positive number\n");
        return 1;
    }
    shop.database = QStringLiteral("bench_lumbara_%1").arg(QCoreApplication::applicationPid());
    return RunOnScratchDatabase(
        "bench_dataset", shop.db, shop.database,
        [](TKvDB& db, const QString& name) {
            db.Execute(QStringLiteral("CREATE DATABASE `%1`").arg(name));
            db.Reconnect(db.HostName, db.Port, db.User, db.Password, name);
        },
        [](TKvDB& db) {
            QElapsedTimer timer;
            timer.start();
            generateGoods(db, shop.rows);
            benchmark::AddCustomContext("goods_rows", std::to_string(shop.rows));
            benchmark::AddCustomContext("goods_generated_in", std::to_string(timer.elapsed()) + " ms");
        });
}
