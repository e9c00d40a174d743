// What printing costs: the customer list of 1,000 customers previewed from its screen (the
// Pratinjau command: the list re-read, the report filled, laid out and its first page shown
// inside the screen; target under 1 s), and a 20-line POS receipt read, rendered and handed to
// the default printer without a dialog (target under 200 ms). Without a printer (CUPS_SERVER
// not set up, see scripts/throwaway-printer.sh) the receipt is painted into a PDF instead and
// the run says so.
//
// The server comes from LUMBARA_TEST_HOST, LUMBARA_TEST_PORT, LUMBARA_TEST_USER and
// LUMBARA_TEST_PASSWORD (scripts/bench.sh starts one and the test printer).
#include "BenchGui.h"
#include "BenchSupport.h"
#include "DataPelanggan.h"
#include "KvDBLifecycle.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "KvNotaSQL.h"
#include "KvReportExport.h"
#include "KvReportPreview.h"
#include "KvReports.h"
#include "TypeUnit.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
};
Shop shop;

QString templatePath(const char* name) {
    return QStringLiteral(LUMBARA_SOURCE_REPORT_DIR "/") + QLatin1String(name);
}

// A POS sale of 20 lines: the goods, the sale and its lines.
void writePosSale(TKvDB& db) {
    db.Execute(QStringLiteral("INSERT IGNORE INTO satuan (idsatuan, kode, satuan) VALUES (1, 'PCS', 'Pcs')"));
    db.Execute(QStringLiteral("INSERT INTO barang (kodebarang, kode, nama, grup, idsatuan) "
                              "SELECT CONCAT('B', LPAD(seq, 7, '0')), CONCAT('899', LPAD(seq, 10, '0')), "
                              "CONCAT('Barang kebutuhan harian nomor ', seq), 'barang', 1 FROM seq_1_to_20"));
    db.Execute(
        QStringLiteral("INSERT INTO jual (nonota, tanggal, idpelanggan, idtermin, iduser, subtotal, bayar) "
                       "VALUES ('PPL0000001', NOW(), 1, 1, 1, 210000, 250000)"));
    db.Execute(QStringLiteral(
        "INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual) "
        "SELECT 'PPL0000001', seq, CONCAT('B', LPAD(seq, 7, '0')), CONCAT('Barang kebutuhan harian nomor ', "
        "seq), "
        "1 + MOD(seq, 3), 1, 1000 * seq FROM seq_1_to_20"));
}

void BM_CustomerListPreview(benchmark::State& state) {
    TfrmDataPelanggan form;
    form.OpenList();
    form.resize(1280, 720);
    form.show();
    QApplication::processEvents();
    form.report()->FileName = templatePath("DataPelanggan.fr3");
    int pages = 0;
    for (auto _ : state) {
        form.CetakExecute();
        TKvReportPreview* preview = form.report()->preview();
        if (!preview) {
            state.SkipWithError("no preview was shown");
            return;
        }
        // The first page on the screen.
        benchmark::DoNotOptimize(preview->grab());
        pages = preview->pageCount();
        state.PauseTiming();
        form.report()->ClosePreview();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = form.qryDaftar->recordCount();
    state.counters["pages"] = pages;
}

// The part of the preview that fills and lays out the template.
void BM_CustomerListRenderOnly(benchmark::State& state) {
    TfrmDataPelanggan form;
    form.OpenList();
    form.report()->FileName = templatePath("DataPelanggan.fr3");
    int pages = 0;
    for (auto _ : state)
        pages = form.report()->Render()->pageCount();
    state.counters["pages"] = pages;
}

void BM_PosReceiptToPrinter(benchmark::State& state) {
    const bool printer = !QPrinterInfo::defaultPrinter().isNull();
    QTemporaryDir dir;
    for (auto _ : state) {
        TKvDataset query(shop.db.get());
        query.setReadOnly(true);
        query.setSQL(NotaQuerySQL(dokPenjualanPOS, QStringLiteral("PPL0000001"), QDate::currentDate()));
        query.open();
        TKvReport report;
        report.FileName = templatePath("NotaPenjualanPOS.fr3");
        report.Dataset = &query;
        report.Alias = QStringLiteral("Nota");
        report.SetVariables(CompanyVariableNames(), CompanyVariableValues());
        const auto rendered = report.Render();
        if (printer)
            PrintDirect(*rendered, QStringLiteral("Struk PPL0000001"));
        else
            ExportPdf(*rendered, dir.filePath(QStringLiteral("struk.pdf")));
    }
    state.SetLabel(printer ? "sent to the default printer" : "NO PRINTER: painted into a PDF instead");
}

} // namespace

BENCHMARK(BM_CustomerListPreview)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CustomerListRenderOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PosReceiptToPrinter)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
    return RunGuiBenchmarkProgram(argc, argv, [&]() -> int {
        CurrentUser().hak[TfrmDataPelanggan::MenuId] = HakSemua;
        shop.database = QStringLiteral("bench_report_%1").arg(QCoreApplication::applicationPid());
        return RunOnScratchDatabase(
            "bench_report", shop.db, shop.database,
            [](TKvDB& db, const QString& name) { CreateDatabase(&db, name); },
            [](TKvDB& db) {
                GenerateCustomers(db, 1000);
                writePosSale(db);
            });
    });
}
