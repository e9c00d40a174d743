// What a large sales invoice costs a big shop: the save of a 50-line invoice through the sales
// document (target under 300 ms), the same invoice entered line by line and saved, and a stored
// 50-line invoice loaded for change (target under 300 ms).
//
// Runs against a shop made by lumbara-generate-shop (scripts/bench.sh makes one first), named by
// LUMBARA_BENCH_DATABASE (bench_shop), on the server named by LUMBARA_TEST_HOST,
// LUMBARA_TEST_PORT, LUMBARA_TEST_USER and LUMBARA_TEST_PASSWORD. The document's save commits
// its own transaction, so every invoice saved here is removed again afterwards with its card
// rows, and the sales invoices' counter is put back, so the shop stays as it was.
//
// The 50 goods are kept in warehouse 1 with stock for the quantity, priced at the customer's
// tier, and spread from the busiest goods of the card (longest history to sum for the stock) to
// the slow movers.

#include "BarangRecord.h"
#include "BenchSupport.h"
#include "Decimal.h"
#include "JualDocument.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "TypeUnit.h"

#include <QCoreApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kLines = 50;
constexpr int kWarehouse = 1;
constexpr int kQty = 2; // per line, in the goods' base unit

struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
    QString asalgudang;
    int idpelanggan = 0;
    QString pelanggan;
    QString alamat;
    int idharga = 1;
    int idkaryawan = 0;
    QString karyawan;
    int iduser = 0;
    std::vector<TBarangRecord> goods; // as the goods lookup offers them to this invoice
};
Shop shop;

int invoiceCounter(TKvDB& db) {
    return db
        .OpenScalar(QStringLiteral("SELECT noakhir FROM tempnomor WHERE idnomor = %1").arg(int(dokJual)),
                    ftInteger)
        .toInt();
}

QDateTime serverNow(TKvDB& db) {
    return db.OpenScalar(QStringLiteral("SELECT NOW()"), ftDateTime).toDateTime();
}

// Takes a saved invoice out again, card rows included, and sets the counter back to counter.
void removeInvoice(TKvDB& db, const QString& number, int counter) {
    const QString key = Quote(number);
    try {
        db.StartTransaction();
        db.Execute(QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi = %1 AND jenistransaksi = 1")
                       .arg(key));
        db.Execute(QStringLiteral("DELETE FROM jualdetail WHERE nonota = %1").arg(key));
        db.Execute(QStringLiteral("DELETE FROM jual WHERE nonota = %1").arg(key));
        db.Execute(QStringLiteral("UPDATE tempnomor SET noakhir = %1 WHERE idnomor = %2")
                       .arg(counter)
                       .arg(int(dokJual)));
        db.Commit();
    } catch (const EKvError&) {
        db.Rollback();
        throw;
    }
}

// The same removal where a failure must not hide the benchmark's own error.
void removeInvoiceReporting(TKvDB& db, const QString& number, int counter) {
    try {
        removeInvoice(db, number, counter);
    } catch (const EKvError& e) {
        std::fprintf(stderr, "bench_sales_invoice: invoice %s was not removed again: %s\n",
                     qPrintable(number), qPrintable(e.message()));
    }
}

// The invoice as the sales screen enters it: header, then each goods with its quantity.
void enterInvoice(TJualDocument& doc, const QDateTime& now) {
    doc.New(now);
    doc.SetNoFaktur(false, QString());
    doc.SetPelanggan(shop.idpelanggan, shop.pelanggan, shop.alamat, shop.idharga);
    doc.SetKaryawan(shop.idkaryawan, shop.karyawan);
    doc.SetGudang(kWarehouse, shop.asalgudang);
    doc.SetUser(shop.iduser);
    for (const TBarangRecord& g : shop.goods) {
        const int line = doc.SetGoods(0, g);
        if (doc.SetQty(line, kQty))
            throw EKvError(QStringLiteral("the stock of %1 did not hold the quantity").arg(g.kode));
    }
}

// A save that wrote fewer lines or card rows than entered measured something else.
void checkSaved(TKvDB& db, const QString& number) {
    const QString key = Quote(number);
    const int lines =
        db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM jualdetail WHERE nonota = ") + key, ftInteger)
            .toInt();
    const int cards = db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM kartu_stok WHERE kodetransaksi = %1 "
                                                   "AND jenistransaksi = 1")
                                        .arg(key),
                                    ftInteger)
                          .toInt();
    if (lines != kLines || cards != kLines)
        throw EKvError(QStringLiteral("invoice %1 saved %2 lines and %3 card rows instead of %4")
                           .arg(number)
                           .arg(lines)
                           .arg(cards)
                           .arg(kLines));
}

// Save alone (entry paused) or entry and save together.
void runSave(benchmark::State& state, bool withEntry) {
    TKvDB& db = *shop.db;
    QString number;
    int counter = 0;
    try {
        counter = invoiceCounter(db);
        TJualDocument doc(&db);
        const QDateTime now = serverNow(db);
        for (auto _ : state) {
            if (!withEntry)
                state.PauseTiming();
            enterInvoice(doc, now);
            if (!withEntry)
                state.ResumeTiming();
            number = doc.Save();
            state.PauseTiming();
            checkSaved(db, number);
            removeInvoice(db, number, counter);
            number.clear();
            state.ResumeTiming();
        }
    } catch (const EKvError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
    if (!number.isEmpty())
        removeInvoiceReporting(db, number, counter);
    state.counters["lines"] = kLines;
}

void BM_SaveInvoice50Lines(benchmark::State& state) {
    runSave(state, false);
}

void BM_EnterAndSaveInvoice50Lines(benchmark::State& state) {
    runSave(state, true);
}

void BM_LoadInvoice50Lines(benchmark::State& state) {
    TKvDB& db = *shop.db;
    QString number;
    int counter = 0;
    try {
        counter = invoiceCounter(db);
        {
            TJualDocument entry(&db);
            enterInvoice(entry, serverNow(db));
            number = entry.Save();
        }
        checkSaved(db, number);
        TJualDocument doc(&db);
        for (auto _ : state)
            doc.Load(number);
        const int lines = doc.LineCount();
        if (lines != kLines)
            throw EKvError(
                QStringLiteral("the invoice loaded with %1 lines instead of %2").arg(lines).arg(kLines));
        // Every goods was chosen with stock, so a line loaded without any read the wrong warehouse.
        for (const TJualLine& l : doc.Lines())
            if (l.qtyada <= Decimal())
                throw EKvError(
                    QStringLiteral("line %1 (%2) loaded without its stock").arg(l.nourut).arg(l.kode));
    } catch (const EKvError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
    if (!number.isEmpty())
        removeInvoiceReporting(db, number, counter);
    state.counters["lines"] = kLines;
}

} // namespace

BENCHMARK(BM_SaveInvoice50Lines)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_EnterAndSaveInvoice50Lines)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LoadInvoice50Lines)->Unit(benchmark::kMillisecond)->Iterations(30);

namespace {

// A trader on the second tier when the shop has one (a 50-line invoice is a shop's order),
// with the first employee and user for the header.
void chooseHeader(TKvDB& db) {
    TKvDataset customer(&db);
    customer.setReadOnly(true);
    customer.setSQL(QStringLiteral("SELECT idpelanggan, nama, alamat, idharga FROM pelanggan "
                                   "ORDER BY idharga = 2 DESC, idpelanggan LIMIT 1"));
    customer.open();
    if (customer.isEmpty())
        throw EKvError(QStringLiteral("the shop has no customers"));
    shop.idpelanggan = customer.field(0).asInteger();
    shop.pelanggan = customer.field(1).asString();
    shop.alamat = customer.field(2).asString();
    shop.idharga = customer.field(3).isNull() ? 1 : customer.field(3).asInteger();

    TKvDataset employee(&db);
    employee.setReadOnly(true);
    employee.setSQL(QStringLiteral("SELECT idkaryawan, nama FROM karyawan ORDER BY idkaryawan LIMIT 1"));
    employee.open();
    if (employee.isEmpty())
        throw EKvError(QStringLiteral("the shop has no employees"));
    shop.idkaryawan = employee.field(0).asInteger();
    shop.karyawan = employee.field(1).asString();

    shop.iduser = db.OpenScalar(QStringLiteral("SELECT MIN(iduser) FROM user"), ftInteger).toInt();
    shop.asalgudang =
        db.OpenScalar(QStringLiteral("SELECT asalgudang FROM gudang WHERE idgudang = %1").arg(kWarehouse),
                      ftString)
            .toString();
}

// kLines goods of the warehouse with stock for kQty and a price at the customer's tier, spread
// over the card from the busiest down, each as the goods lookup offers it to the invoice.
void chooseGoods(TKvDB& db) {
    TKvDataset ds(&db);
    ds.setReadOnly(true);
    ds.setSQL(
        QStringLiteral("SELECT b.kode, COUNT(*) n FROM kartu_stok k "
                       "JOIN barang b ON b.kodebarang = k.kodebarang "
                       "JOIN barang_stok bs ON bs.kodebarang = k.kodebarang AND bs.idgudang = k.idgudang "
                       "WHERE k.idgudang = %1 AND b.grup = 'Barang' AND b.idsatuan IS NOT NULL "
                       "AND EXISTS (SELECT 1 FROM barang_harga h WHERE h.kodebarang = b.kodebarang "
                       "AND h.idharga = %2) "
                       "GROUP BY k.kodebarang, b.kode HAVING SUM(k.stok_in - k.stok_out) >= %3 "
                       "ORDER BY n DESC, k.kodebarang")
            .arg(kWarehouse)
            .arg(shop.idharga)
            .arg(kQty));
    ds.open();
    QStringList codes;
    for (ds.first(); !ds.eof(); ds.next())
        codes << ds.field(0).asString();
    if (codes.size() < kLines)
        throw EKvError(QStringLiteral("only %1 goods of warehouse %2 have stock for the invoice")
                           .arg(codes.size())
                           .arg(kWarehouse));

    TJualDocument doc(&db);
    doc.New(serverNow(db));
    doc.SetNoFaktur(false, QString());
    doc.SetPelanggan(shop.idpelanggan, shop.pelanggan, shop.alamat, shop.idharga);
    doc.SetGudang(kWarehouse, shop.asalgudang);
    // Slot s starts at its share of the list; a goods the lookup does not offer (an ambiguous
    // code) gives way to the next one.
    for (int slot = 0; slot < kLines; ++slot) {
        qsizetype i = qsizetype(slot) * codes.size() / kLines;
        const qsizetype end = qsizetype(slot + 1) * codes.size() / kLines;
        TBarangRecord offered;
        for (; i < end && offered.isNull(); ++i)
            offered = doc.OfferedGoods(codes[i]);
        if (offered.isNull())
            throw EKvError(QStringLiteral("the goods lookup offers none of the goods of slot %1").arg(slot));
        shop.goods.push_back(offered);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);

    return RunOnLargeShop("bench_sales_invoice", shop.db, shop.database, [](TKvDB& db) {
        chooseHeader(db);
        chooseGoods(db);
        const qint64 cardRows =
            db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM kartu_stok"), ftLargeint).toLongLong();
        benchmark::AddCustomContext("database", shop.database.toStdString());
        benchmark::AddCustomContext("card_rows", std::to_string(cardRows));
        benchmark::AddCustomContext(
            "customer", QStringLiteral("%1 (tier %2)").arg(shop.pelanggan).arg(shop.idharga).toStdString());
    });
}
