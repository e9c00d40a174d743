// What the stock adjustment costs a big shop: the save of a 100-line adjustment through its
// document (target under 1.5 s; a shop's opening stock runs to hundreds of lines), and the
// adjustment's goods pick read whole, one row per goods and warehouse with the stock as at the
// day (target under 1 s).
//
// Runs against a shop made by lumbara-generate-shop (scripts/bench.sh makes one first), named by
// LUMBARA_BENCH_DATABASE (bench_shop), on the server named by LUMBARA_TEST_HOST,
// LUMBARA_TEST_PORT, LUMBARA_TEST_USER and LUMBARA_TEST_PASSWORD. Every adjustment saved here is
// removed again with its card rows and the counter is put back; the counts equal the stock and
// the prices are the goods' own, so nothing else changes.

#include "BenchSupport.h"
#include "GoodsSearch.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "PenyesuaianDocument.h"
#include "TypeUnit.h"

#include <QDateTime>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int kLines = 100;
constexpr int kWarehouse = 1;

struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
    QStringList goods; // kept in warehouse 1, from the busiest to the quiet
    int idkaryawan = 0;
    int iduser = 0;
};
Shop shop;

int counter(TKvDB& db) {
    return db
        .OpenScalar(
            QStringLiteral("SELECT noakhir FROM tempnomor WHERE idnomor = %1").arg(int(dokPenyesuaian)),
            ftInteger)
        .toInt();
}

void removeAdjustment(TKvDB& db, const QString& number, int noakhir) {
    const QString key = Quote(number);
    try {
        db.StartTransaction();
        db.Execute(QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi = %1 AND jenistransaksi = 4")
                       .arg(key));
        db.Execute(QStringLiteral("DELETE FROM stoktaking_detail WHERE nostoktaking = ") + key);
        db.Execute(QStringLiteral("DELETE FROM stoktaking WHERE nostoktaking = ") + key);
        db.Execute(QStringLiteral("UPDATE tempnomor SET noakhir = %1 WHERE idnomor = %2")
                       .arg(noakhir)
                       .arg(int(dokPenyesuaian)));
        db.Commit();
    } catch (const EKvError&) {
        db.Rollback();
        throw;
    }
}

// The count as a user enters it: each goods in warehouse 1 counted at what the card shows.
void enterCount(TPenyesuaianDocument& doc, const QDateTime& now) {
    doc.New(now);
    doc.SetUser(shop.iduser);
    doc.SetTipe(5, QStringLiteral("Stok Opname"));
    doc.SetKaryawan(shop.idkaryawan, QStringLiteral("bench"));
    for (const QString& kodebarang : shop.goods) {
        const int line = doc.SetGoods(0, kodebarang, kWarehouse);
        const Decimal before = doc.Line(line).qtyada;
        doc.SetQty(line, before < Decimal() ? Decimal() : before);
    }
}

void BM_AdjustmentSave100(benchmark::State& state) {
    TKvDB& db = *shop.db;
    try {
        const int noakhir = counter(db);
        TPenyesuaianDocument doc(&db);
        const QDateTime now = db.OpenScalar(QStringLiteral("SELECT NOW()"), ftDateTime).toDateTime();
        for (auto _ : state) {
            state.PauseTiming();
            enterCount(doc, now);
            state.ResumeTiming();
            const QString number = doc.Save();
            state.PauseTiming();
            const int lines =
                db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM stoktaking_detail WHERE nostoktaking"
                                             " = ") +
                                  Quote(number),
                              ftInteger)
                    .toInt();
            removeAdjustment(db, number, noakhir);
            if (lines != kLines)
                throw EKvError(QStringLiteral("%1 lines saved instead of %2").arg(lines).arg(kLines));
            state.ResumeTiming();
        }
    } catch (const EKvError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
    state.counters["lines"] = kLines;
}

void BM_AdjustmentPick(benchmark::State& state) {
    TKvDB& db = *shop.db;
    TPenyesuaianDocument doc(&db);
    doc.New(db.OpenScalar(QStringLiteral("SELECT NOW()"), ftDateTime).toDateTime());
    int rows = 0;
    for (auto _ : state) {
        auto ds = std::make_unique<TKvDataset>(&db);
        ds->setReadOnly(true);
        ds->setSQL(CariBarangSQL(doc.GoodsPickSQL()));
        ds->open();
        rows = ds->recordCount();
        // Freeing the list belongs to closing the pick, not to the wait for it.
        state.PauseTiming();
        ds.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

} // namespace

BENCHMARK(BM_AdjustmentSave100)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AdjustmentPick)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    return RunOnLargeShop("bench_inventory", shop.db, shop.database, [](TKvDB& db) {
        // Goods kept in warehouse 1, spread from the longest card histories to the shortest.
        TKvDataset ds(&db);
        ds.setReadOnly(true);
        ds.setSQL(QStringLiteral(
                      "SELECT bs.kodebarang, COUNT(k.nourut) n FROM barang_stok bs"
                      " JOIN barang b ON b.kodebarang = bs.kodebarang AND b.grup = 'Barang'"
                      " LEFT JOIN kartu_stok k ON k.kodebarang = bs.kodebarang AND k.idgudang = bs.idgudang"
                      " WHERE bs.idgudang = %1 GROUP BY bs.kodebarang ORDER BY n DESC")
                      .arg(kWarehouse));
        ds.open();
        const int all = ds.recordCount();
        if (all < kLines)
            throw EKvError(QStringLiteral("the shop keeps fewer than %1 goods in warehouse %2")
                               .arg(kLines)
                               .arg(kWarehouse));
        for (int i = 0; i < kLines; ++i)
            shop.goods << ds.value(i * (all - 1) / (kLines - 1), 0).toString();
        shop.idkaryawan =
            db.OpenScalar(QStringLiteral("SELECT COALESCE(MIN(idkaryawan), 0) FROM karyawan"), ftInteger)
                .toInt();
        shop.iduser =
            db.OpenScalar(QStringLiteral("SELECT COALESCE(MIN(iduser), 0) FROM `user`"), ftInteger).toInt();
    });
}
