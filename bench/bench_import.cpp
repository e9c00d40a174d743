// What reading a supplier worksheet costs: 10,000 suppliers in an .xlsx (columns A to H from
// row 4, as the supplier list imports them) read into the working table, and the worksheet
// parse alone. Target: the whole read under 3 s.
//
// The server comes from LUMBARA_TEST_HOST, LUMBARA_TEST_PORT, LUMBARA_TEST_USER and
// LUMBARA_TEST_PASSWORD (scripts/bench.sh starts one); the shop database is created at start and
// dropped at the end. LUMBARA_BENCH_SUPPLIERS changes the number of rows.

#include "BenchSupport.h"
#include "DataSupplier.h"
#include "ImportDocument.h"
#include "ImportExcel.h"
#include "KvDBLifecycle.h"
#include "SpreadsheetReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <xlsxwriter.h>

namespace {

constexpr int kDefaultSuppliers = 10000;

struct Bench {
    std::unique_ptr<TKvDB> db;
    QString database;
    int suppliers = 0;
    QTemporaryDir dir;
    QString sheet;
};
Bench bench;

// A shop's supplier sheet: titles in rows 1 to 3, then ids, names and addresses as texts, the
// telephone sometimes typed as a number, the maximum payable as a number or as "1.250.000,50".
bool writeSheet(const QString& path, int rows) {
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Supplier");
    worksheet_write_string(ws, 0, 0, "Daftar Supplier", nullptr);
    worksheet_write_string(ws, 1, 0, "Toko Lumbara", nullptr);
    const char* titles[] = {"ID", "Nama", "Alamat", "Penanggung Jawab", "HP", "Telp", "Fax", "Max Hutang"};
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(ws, 2, lxw_col_t(c), titles[c], nullptr);
    for (int i = 0; i < rows; ++i) {
        const auto r = lxw_row_t(3 + i);
        const QByteArray n = QByteArray::number(i + 1);
        worksheet_write_number(ws, r, 0, i + 1, nullptr);
        worksheet_write_string(ws, r, 1, ("CV Sumber Rejeki " + n).constData(), nullptr);
        worksheet_write_string(ws, r, 2, ("Jl. Kaliurang Km " + n + ", Sleman").constData(), nullptr);
        worksheet_write_string(ws, r, 3, (i % 2 ? "Budi Santoso" : "Siti Rahayu"), nullptr);
        worksheet_write_string(ws, r, 4, ("0812" + n.rightJustified(8, '0')).constData(), nullptr);
        if (i % 3 == 0)
            worksheet_write_number(ws, r, 5, 274000000 + i, nullptr);
        else
            worksheet_write_string(ws, r, 5, ("0274" + n.rightJustified(6, '0')).constData(), nullptr);
        if (i % 4 == 0)
            worksheet_write_string(ws, r, 6, "Null", nullptr);
        if (i % 2 == 0)
            worksheet_write_number(ws, r, 7, 1000000 + i * 0.5, nullptr);
        else
            worksheet_write_string(ws, r, 7, "1.250.000,50", nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

void BM_ParseSupplierSheet(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        const std::unique_ptr<TSpreadsheetReader> sheet = OpenSpreadsheet(bench.sheet);
        rows = sheet->rowCount();
        benchmark::DoNotOptimize(rows);
    }
    if (rows != bench.suppliers + 3)
        state.SkipWithError("the sheet was not read whole");
}

// From the file to the working table: parse, conventions, the batched inserts.
void BM_ReadSupplierSheetIntoWorkTable(benchmark::State& state) {
    std::unique_ptr<TImportDocument> document = NewImportDocument(SupplierImportParams({}));
    document->ReadPrimaryKey();
    document->CreateWorkTable();
    int rows = 0;
    for (auto _ : state) {
        rows = document->ReadFile(bench.sheet);
        benchmark::DoNotOptimize(rows);
    }
    if (rows != bench.suppliers)
        state.SkipWithError(QStringLiteral("%1 working rows instead of %2")
                                .arg(rows)
                                .arg(bench.suppliers)
                                .toStdString()
                                .c_str());
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(BM_ParseSupplierSheet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadSupplierSheetIntoWorkTable)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    bench.suppliers = BenchEnvCount("LUMBARA_BENCH_SUPPLIERS", kDefaultSuppliers);
    if (bench.suppliers < 1) {
        std::fprintf(stderr, "bench_import: LUMBARA_BENCH_SUPPLIERS must be a positive number\n");
        return 1;
    }
    bench.sheet = bench.dir.filePath(QStringLiteral("supplier.xlsx"));
    bench.database = QStringLiteral("bench_import_%1").arg(QCoreApplication::applicationPid());
    return RunOnScratchDatabase(
        "bench_import", bench.db, bench.database,
        [](TKvDB& db, const QString& name) { CreateDatabase(&db, name); },
        [](TKvDB&) {
            QElapsedTimer timer;
            timer.start();
            if (!writeSheet(bench.sheet, bench.suppliers))
                throw EKvError(QStringLiteral("the supplier sheet could not be written"));
            benchmark::AddCustomContext("suppliers", std::to_string(bench.suppliers));
            benchmark::AddCustomContext("sheet_written_in", std::to_string(timer.elapsed()) + " ms");
        });
}
