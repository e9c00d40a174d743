// What the stock card costs on a big shop: saving a 20-line sale with its stock posting, drawing a
// document number, and reading the stock on hand of one goods in one warehouse.
//
// Runs against a shop made by lumbara-generate-shop (scripts/bench.sh makes one first), named by
// LUMBARA_BENCH_DATABASE (bench_shop), on the server named by LUMBARA_TEST_HOST,
// LUMBARA_TEST_PORT, LUMBARA_TEST_USER and LUMBARA_TEST_PASSWORD. Every save is rolled back, so
// the shop stays as it was and runs compare.
//
// Indexes the measured statements rely on (EXPLAIN on a generated shop of 2,000,000 card rows):
//  - Stock on hand: kartu_stok PRIMARY (kodebarang, idgudang, nourut), a ref lookup on its first
//    two columns; the cost follows the card rows of that one pair, not the size of the card.
//  - The sale's posting: the procedure's cursor reads jualdetail by PRIMARY (nonota, nourut) and
//    jual by PRIMARY; per line the stock before the sale is the same PRIMARY range of
//    kartu_stok, the running number MAX(nourut) is read from the end of that range alone
//    ("Select tables optimized away"), the unit factor comes from barang and barang_satuan by
//    PRIMARY, and the INSERT IGNORE into barang_stok meets its PRIMARY.
//  - sp_kode: tempnomor is scanned for the kind's name (a dozen rows, no index needed), then its
//    row is read for update and raised by PRIMARY (idnomor).
// BM_UnpostSale adds what a register's un-posting pays to find a sale's card rows: the delete by
// document number and kind goes through KEY kodetransaksi (kodetransaksi, jenistransaksi); without
// it the delete scans the whole card (about 5 s at 2,000,000 rows).

#include "BenchSupport.h"
#include "GoodsSQL.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "KvNumbering.h"
#include "TypeUnit.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kSaleLines = 20;

// One goods in one warehouse, with the number of its card rows.
struct CardPair {
    QString goods;
    int warehouse = 0;
    int rows = 0;
};

struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
    CardPair busiest; // the pair with the most card rows
    CardPair typical; // the median pair
    QString saleHeader;
    QString lastSale;
};
Shop shop;

// The stock on hand as the goods screens read it.
QString stockOnHandSQL(const CardPair& p) {
    return QStringLiteral("SELECT ") + StockOnHandSQL(QStringLiteral("b"), QString::number(p.warehouse)) +
           QStringLiteral(" FROM barang b WHERE b.kodebarang=") + Quote(p.goods);
}

QString withNumber(const QString& sql, const QString& number) {
    return QString(sql).replace(QStringLiteral("{nomor}"), Quote(number));
}

// The save of the cashier screen: number, header, lines copied from the working table, stock
// posting. Returns the sale's number; the caller ends the transaction.
QString saveSale(TKvDB& db) {
    const QString number = NewDocumentNumber(DokumenName(dokPenjualanPOS), &db);
    db.Execute(withNumber(shop.saleHeader, number));
    db.Execute(QStringLiteral("INSERT INTO jualdetail SELECT ") + Quote(number) +
               QStringLiteral(
                   ", nourut, kodebarang, namabarang, qty, idsatuan, hargajual, diskpersen, disknominal, "
                   "disknilai, diskabc, diskabcnominal, memo FROM jualdetailtempPOS WHERE kodebarang <> ''"));
    db.CallProc(QStringLiteral("sp_kartu_stok_jual"), {Quote(number)});
    return number;
}

void BM_PostSale20Lines(benchmark::State& state) {
    TKvDB& db = *shop.db;
    try {
        for (auto _ : state) {
            db.StartTransaction();
            benchmark::DoNotOptimize(saveSale(db));
            // Undoing the sale is not part of saving it; the commit it replaces is cheap here.
            state.PauseTiming();
            db.Rollback();
            state.ResumeTiming();
        }
    } catch (const EKvError& e) {
        db.Rollback();
        state.SkipWithError(e.message().toStdString().c_str());
    }
}

void BM_DrawDocumentNumber(benchmark::State& state) {
    TKvDB& db = *shop.db;
    try {
        for (auto _ : state) {
            state.PauseTiming();
            db.StartTransaction();
            state.ResumeTiming();
            benchmark::DoNotOptimize(NewDocumentNumber(DokumenName(dokPenjualanPOS), &db));
            state.PauseTiming();
            db.Rollback();
            state.ResumeTiming();
        }
    } catch (const EKvError& e) {
        db.Rollback();
        state.SkipWithError(e.message().toStdString().c_str());
    }
}

void BM_StockOnHand(benchmark::State& state, const CardPair* pair) {
    const QString sql = stockOnHandSQL(*pair);
    try {
        for (auto _ : state)
            benchmark::DoNotOptimize(shop.db->OpenScalar(sql, ftCurrency));
    } catch (const EKvError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
    state.counters["card_rows"] = pair->rows;
}

// A register's un-posting of a sale: its card rows deleted by number and kind (an edit or a
// delete of the document does the same).
void BM_UnpostSale(benchmark::State& state) {
    TKvDB& db = *shop.db;
    try {
        for (auto _ : state) {
            db.StartTransaction();
            db.Execute(QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi=") + Quote(shop.lastSale) +
                       QStringLiteral(" AND jenistransaksi=1"));
            state.PauseTiming();
            db.Rollback();
            state.ResumeTiming();
        }
    } catch (const EKvError& e) {
        db.Rollback();
        state.SkipWithError(e.message().toStdString().c_str());
    }
}

BENCHMARK(BM_PostSale20Lines)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_DrawDocumentNumber)->Unit(benchmark::kMicrosecond)->Iterations(2000);
BENCHMARK_CAPTURE(BM_StockOnHand, busiest_goods, &shop.busiest)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);
BENCHMARK_CAPTURE(BM_StockOnHand, typical_goods, &shop.typical)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(2000);
BENCHMARK(BM_UnpostSale)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<CardPair> cardPairs(TKvDB& db) {
    TKvDataset ds(&db);
    ds.setReadOnly(true);
    ds.setSQL(QStringLiteral(
        "SELECT kodebarang, idgudang, COUNT(*) FROM kartu_stok GROUP BY kodebarang, idgudang"));
    ds.open();
    std::vector<CardPair> pairs;
    pairs.reserve(size_t(ds.recordCount()));
    for (ds.first(); !ds.eof(); ds.next())
        pairs.push_back({ds.field(0).asString(), ds.field(1).asInteger(), ds.field(2).asInteger()});
    std::sort(pairs.begin(), pairs.end(),
              [](const CardPair& a, const CardPair& b) { return a.rows > b.rows; });
    return pairs;
}

// A basket from the cashier's warehouse: goods from the best seller down to slow movers, each
// line one base unit at the retail price, in the working table the cashier screen saves from.
void prepareSale(TKvDB& db, const std::vector<CardPair>& pairs) {
    std::vector<const CardPair*> shelf;
    for (const CardPair& p : pairs)
        if (p.warehouse == 1)
            shelf.push_back(&p);
    if (int(shelf.size()) < kSaleLines)
        throw EKvError(QStringLiteral("fewer than %1 goods on the card of warehouse 1").arg(kSaleLines));
    QStringList goods;
    for (int i = 0; i < kSaleLines; ++i)
        goods << Quote(shelf[size_t(i) * (shelf.size() - 1) / (kSaleLines - 1)]->goods);

    db.Execute(QStringLiteral(
        "CREATE TEMPORARY TABLE jualdetailtempPOS (nourut INT NOT NULL, kodebarang VARCHAR(20), "
        "namabarang VARCHAR(50), qty DECIMAL(19,4), idsatuan INT, hargajual DECIMAL(19,4), "
        "diskpersen DECIMAL(19,4), disknominal DECIMAL(19,4), disknilai DECIMAL(19,4), "
        "diskabc VARCHAR(20), diskabcnominal DECIMAL(19,4), memo VARCHAR(50))"));
    db.Execute(QStringLiteral(
                   "INSERT INTO jualdetailtempPOS SELECT ROW_NUMBER() OVER (ORDER BY b.kodebarang), "
                   "b.kodebarang, b.nama, 1, b.idsatuan, COALESCE(h.hargajual, 0), 0, 0, 0, '0+0+0', 0, NULL "
                   "FROM barang b LEFT JOIN barang_harga h ON h.kodebarang = b.kodebarang AND h.idharga = 1 "
                   "WHERE b.kodebarang IN (") +
               goods.join(QStringLiteral(", ")) + QLatin1Char(')'));
    const QString subtotal =
        db.OpenScalar(QStringLiteral("SELECT SUM(qty * hargajual) FROM jualdetailtempPOS"), ftString)
            .toString();
    TKvDataset cashier(&db);
    cashier.setReadOnly(true);
    cashier.setSQL(
        QStringLiteral("SELECT iduser, idkaryawan FROM user WHERE idlevel = 2 AND idkaryawan IS NOT NULL "
                       "ORDER BY iduser LIMIT 1"));
    cashier.open();
    if (cashier.isEmpty())
        throw EKvError(QStringLiteral("no cashier with an employee"));
    shop.saleHeader =
        QStringLiteral(
            "INSERT INTO jual (nonota, tanggal, idkaryawan, idpelanggan, idtermin, jatuhtempo, subtotal, "
            "diskpersen, disknominal, disknilai, diskabc, diskabcnominal, pajakpersen, pajaknominal, "
            "pembulatan, iduser, idgudang, posting, bayar) VALUES ({nomor}, %1, %2, 1, 1, %3, %4, 0, 0, "
            "0, '0+0+0', 0, 0, 0, 0, %5, 1, 1, %4)")
            .arg(QuotedDateTime(db.RefreshServerTime()), cashier.field(1).asString(),
                 QuotedDate(QStringLiteral("yyyy-mm-dd"), db.ServerTime()), subtotal,
                 cashier.field(0).asString());

    // One save up front: it must post a card row per line, or the figures measure nothing.
    db.StartTransaction();
    const QString number = saveSale(db);
    const int posted = db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM kartu_stok WHERE idgudang = 1 AND "
                                                    "kodebarang IN (") +
                                         goods.join(QStringLiteral(", ")) +
                                         QStringLiteral(") AND kodetransaksi = ") + Quote(number),
                                     ftInteger)
                           .toInt();
    db.Rollback();
    if (posted != kSaleLines)
        throw EKvError(
            QStringLiteral("the sale posted %1 card rows instead of %2").arg(posted).arg(kSaleLines));
}

// The index the plan reads the card with.
QString indexUsed(TKvDB& db, const QString& sql) {
    TKvDataset ds(&db);
    ds.setReadOnly(true);
    ds.setSQL(QStringLiteral("EXPLAIN ") + sql);
    ds.open();
    for (ds.first(); !ds.eof(); ds.next())
        if (ds.fieldByName(QStringLiteral("table")).asString() == QLatin1String("ks"))
            return ds.fieldByName(QStringLiteral("key")).asString();
    return QString();
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);

    return RunOnLargeShop("bench_stock", shop.db, shop.database, [](TKvDB& db) {
        const std::vector<CardPair> pairs = cardPairs(db);
        if (pairs.empty())
            throw EKvError(QStringLiteral("the stock card of %1 is empty").arg(shop.database));
        shop.busiest = pairs.front();
        shop.typical = pairs[pairs.size() / 2];
        shop.lastSale =
            db.OpenScalar(QStringLiteral("SELECT MAX(nonota) FROM jual WHERE nonota LIKE 'JP%'"), ftString)
                .toString();
        prepareSale(db, pairs);

        qint64 cardRows = 0;
        for (const CardPair& p : pairs)
            cardRows += p.rows;
        benchmark::AddCustomContext("database", shop.database.toStdString());
        benchmark::AddCustomContext("card_rows", std::to_string(cardRows));
        benchmark::AddCustomContext("stock_on_hand_index",
                                    indexUsed(db, stockOnHandSQL(shop.busiest)).toStdString());
    });
}
