// What a large purchase costs a big shop: the save of a 50-line purchase through the purchase
// document (target under 300 ms), entry paused.
//
// Runs against a shop made by lumbara-generate-shop (scripts/bench.sh makes one first), named by
// LUMBARA_BENCH_DATABASE (bench_shop), on the server named by LUMBARA_TEST_HOST,
// LUMBARA_TEST_PORT, LUMBARA_TEST_USER and LUMBARA_TEST_PASSWORD. The save commits its own
// transaction, so every purchase saved here is removed again with its card rows and the counter
// is put back. The lines are bought at the goods' own cost and tier-1 prices, of goods already
// kept in the warehouse, so the goods' prices and pairs stay as they were.
//
// The 50 goods are spread from the busiest goods of the card (longest history for the later
// purchase check and the stock sums) to the slow movers.

#include "BarangRecord.h"
#include "BeliDocument.h"
#include "BenchSupport.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "TypeUnit.h"

#include <QCoreApplication>
#include <QDate>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kLines = 50;
constexpr int kWarehouse = 1;

struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
    int idsupplier = 0;
    int idkaryawan = 0;
    int iduser = 0;
    std::vector<TBarangRecord> goods;
};
Shop shop;

int purchaseCounter(TKvDB& db) {
    return db
        .OpenScalar(QStringLiteral("SELECT noakhir FROM tempnomor WHERE idnomor = %1").arg(int(dokBeli)),
                    ftInteger)
        .toInt();
}

void removePurchase(TKvDB& db, const QString& number, int counter) {
    const QString key = Quote(number);
    try {
        db.StartTransaction();
        db.Execute(QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi = %1 AND jenistransaksi = 2")
                       .arg(key));
        db.Execute(QStringLiteral("DELETE FROM belidetail WHERE nofaktur = %1").arg(key));
        db.Execute(QStringLiteral("DELETE FROM beli WHERE nofaktur = %1").arg(key));
        db.Execute(QStringLiteral("UPDATE tempnomor SET noakhir = %1 WHERE idnomor = %2")
                       .arg(counter)
                       .arg(int(dokBeli)));
        db.Commit();
    } catch (const EKvError&) {
        db.Rollback();
        throw;
    }
}

void enterPurchase(TBeliDocument& doc, const QDate& today) {
    doc.New(today);
    doc.SetNoNota(false, QString());
    doc.SetSupplier(shop.idsupplier, QStringLiteral("Supplier"), QString(), QString());
    doc.SetKaryawan(shop.idkaryawan, QStringLiteral("Karyawan"));
    doc.SetGudang(kWarehouse, QStringLiteral("Gudang"));
    doc.SetUser(shop.iduser);
    for (const TBarangRecord& g : shop.goods)
        doc.SetQty(doc.SetGoods(0, g), 12);
}

void checkSaved(TKvDB& db, const QString& number) {
    const QString key = Quote(number);
    const int lines =
        db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM belidetail WHERE nofaktur = ") + key, ftInteger)
            .toInt();
    const int cards =
        db.OpenScalar(QStringLiteral(
                          "SELECT COUNT(*) FROM kartu_stok WHERE kodetransaksi = %1 AND jenistransaksi = 2")
                          .arg(key),
                      ftInteger)
            .toInt();
    if (lines != kLines || cards != kLines)
        throw EKvError(QStringLiteral("purchase %1 saved %2 lines and %3 card rows instead of %4")
                           .arg(number)
                           .arg(lines)
                           .arg(cards)
                           .arg(kLines));
}

void BM_SavePurchase50Lines(benchmark::State& state) {
    TKvDB& db = *shop.db;
    QString number;
    int counter = 0;
    try {
        counter = purchaseCounter(db);
        TBeliDocument doc(&db);
        const QDate today = db.OpenScalar(QStringLiteral("SELECT CURDATE()"), ftDate).toDate();
        for (auto _ : state) {
            state.PauseTiming();
            enterPurchase(doc, today);
            state.ResumeTiming();
            number = doc.Save();
            state.PauseTiming();
            checkSaved(db, number);
            removePurchase(db, number, counter);
            number.clear();
            state.ResumeTiming();
        }
    } catch (const EKvError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
    if (!number.isEmpty()) {
        try {
            removePurchase(db, number, counter);
        } catch (const EKvError& e) {
            std::fprintf(stderr, "bench_purchase: purchase %s was not removed again: %s\n",
                         qPrintable(number), qPrintable(e.message()));
        }
    }
    state.counters["lines"] = kLines;
}

} // namespace

BENCHMARK(BM_SavePurchase50Lines)->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    return RunOnLargeShop("bench_purchase", shop.db, shop.database, [](TKvDB& db) {
        shop.idsupplier =
            db.OpenScalar(QStringLiteral("SELECT MIN(idsupplier) FROM supplier"), ftInteger).toInt();
        shop.idkaryawan =
            db.OpenScalar(QStringLiteral("SELECT MIN(idkaryawan) FROM karyawan"), ftInteger).toInt();
        shop.iduser = db.OpenScalar(QStringLiteral("SELECT MIN(iduser) FROM user"), ftInteger).toInt();
        if (shop.idsupplier == 0 || shop.idkaryawan == 0)
            throw EKvError(QStringLiteral("the shop has no supplier or no employee"));
        // Goods kept in the warehouse with a tier-1 price, busiest first, spread down the list.
        TKvDataset ds(&db);
        ds.setReadOnly(true);
        ds.setSQL(QStringLiteral(
                      "SELECT b.kode, COUNT(*) n FROM kartu_stok k JOIN barang b ON b.kodebarang = "
                      "k.kodebarang JOIN barang_stok bs ON bs.kodebarang = k.kodebarang AND "
                      "bs.idgudang = %1 WHERE b.grup = 'Barang' AND b.idsatuan IS NOT NULL AND EXISTS "
                      "(SELECT 1 FROM barang_harga h WHERE h.kodebarang = b.kodebarang AND h.idharga = 1) "
                      "GROUP BY k.kodebarang, b.kode ORDER BY n DESC, k.kodebarang")
                      .arg(kWarehouse));
        ds.open();
        QStringList codes;
        for (ds.first(); !ds.eof(); ds.next())
            codes << ds.field(0).asString();
        if (codes.size() < kLines)
            throw EKvError(
                QStringLiteral("only %1 goods are kept in warehouse %2").arg(codes.size()).arg(kWarehouse));
        TBeliDocument probe(&db);
        for (int i = 0; i < kLines; ++i) {
            const QString& kode = codes[i * (codes.size() - 1) / (kLines - 1)];
            const TBarangRecord g = probe.OfferedGoods(kode);
            if (g.isNull())
                throw EKvError(QStringLiteral("the purchase's search does not offer goods %1").arg(kode));
            shop.goods.push_back(g);
        }
        benchmark::AddCustomContext("database", shop.database.toStdString());
    });
}
