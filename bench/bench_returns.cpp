// What returns and exchanges cost a big shop: the lookup of what a large sale still holds for a
// return (target under 50 ms), the save of a 50-line sales return, purchase return and customer
// exchange (each under 300 ms, entry paused), and a month of each of the four registers (under
// 300 ms, offscreen).
//
// Runs against a shop made by lumbara-generate-shop (scripts/bench.sh makes one first), named by
// LUMBARA_BENCH_DATABASE (bench_shop), on the server named by LUMBARA_TEST_HOST,
// LUMBARA_TEST_PORT, LUMBARA_TEST_USER and LUMBARA_TEST_PASSWORD. The generated shop has no
// returns or exchanges: before measuring, one return and one exchange for every 5th sale and
// purchase of the last year is put in (unposted, so the card stays as it is), so that the
// limits and the registers read a realistic history; they are removed again at the end, as is
// every document saved here.

#include "BenchGui.h"
#include "BenchSupport.h"
#include "DataPenukaran.h"
#include "DataRetur.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "ReturDocument.h"
#include "TukarDocument.h"
#include "TypeUnit.h"

#include <QDate>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// The most lines a saved return or exchange takes from its source.
constexpr int kLines = 50;

struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
    QString sale;     // the sale with the most goods
    QString purchase; // the purchase with the most goods
    // These hold the lowest employee and user ids, which are written on every document saved and
    // on the history rows.
    int idkaryawan = 0;
    int iduser = 0;
    // The BS warehouse for exchanges: the highest warehouse id other than the sale's own, or 1
    // when no other exists.
    int bsWarehouse = 0;
    // Thirty days back from the date of the last sale.
    TKvPeriod month;
};
Shop shop;

// Reads the numbering counter for a document table. It is read once before the timed loop so every
// removal can put it back to that value.
int counter(TKvDB& db, const QString& tabel) {
    return db
        .OpenScalar(QStringLiteral("SELECT noakhir FROM tempnomor WHERE tabel = ") + Quote(tabel), ftInteger)
        .toInt();
}

// Takes a saved document off again: its card rows, lines and header, the source's flag and the
// numbering counter as they were.
void removeSaved(TKvDB& db, const QStringList& statements, const QString& tabel, int noakhir) {
    // All deletions and the counter reset run in one transaction. On an EKvError it is rolled back
    // and the error rethrown, so the calling benchmark's catch skips it.
    try {
        db.StartTransaction();
        for (const QString& s : statements)
            db.Execute(s);
        // Resetting noakhir to the value read before the loop means each iteration's save starts
        // from the same counter as the first.
        db.Execute(QStringLiteral("UPDATE tempnomor SET noakhir = %1 WHERE tabel = %2")
                       .arg(noakhir)
                       .arg(Quote(tabel)));
        db.Commit();
    } catch (const EKvError&) {
        db.Rollback();
        throw;
    }
}

// Removal statements for a saved return, in this order: its card rows by document number, its
// lines, its header, and finally the source document's retur column set back to 0.
QStringList returnRemoval(const TReturKind& kind, const QString& no, const QString& source) {
    const QString key = Quote(no);
    return {QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi = %1").arg(key),
            QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(kind.detail, kind.keyField, key),
            QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(kind.header, kind.keyField, key),
            QStringLiteral("UPDATE %1 SET retur = 0 WHERE %2 = %3")
                .arg(kind.source->table, kind.source->keyField, Quote(source))};
}

// A return of one base unit of each goods of the source (as many as kLines), leaving out goods
// whose warehouse cannot give a piece when the return takes goods out.
int enterReturn(TKvDB& db, TReturDocument& doc, const QString& source) {
    // The entry date is today at midnight, while the document's tanggal comes from the server's
    // CURDATE.
    doc.New(QDateTime(QDate::currentDate(), QTime()));
    doc.SetUser(shop.iduser);
    doc.SetSource(source);
    doc.SetTanggal(db.OpenScalar(QStringLiteral("SELECT CURDATE()"), ftDate).toDate());
    doc.SetKaryawan(shop.idkaryawan, QStringLiteral("Karyawan"));
    TKvDataset pick(&db);
    pick.setReadOnly(true);
    pick.setSQL(doc.PickSQL());
    pick.open();
    int lines = 0;
    // Walks the pick list until kLines goods have been taken or the list ends. Fewer lines are
    // returned when the source has fewer goods or some are skipped.
    for (pick.first(); !pick.eof() && lines < kLines; pick.next()) {
        const QString goods = pick.fieldByName(QStringLiteral("kodebarang")).asString();
        // Only kinds marked outgoing are checked. A goods whose locked stock in the document's
        // warehouse is below 1 is skipped.
        if (doc.kind().outgoing && LockedStock(&db, goods, doc.idgudang().toInt()) < Decimal(1))
            continue;
        doc.SetGoods({}, goods);
        // The goods' base unit is read from barang, so the quantity of 1 is one base unit.
        const QVariant base = db.OpenScalar(
            QStringLiteral("SELECT idsatuan FROM barang WHERE kodebarang = ") + Quote(goods), ftInteger);
        doc.SetUnit(goods, base);
        doc.SetQty(goods, Decimal(1));
        ++lines;
    }
    return lines;
}

// The document is pointed at the chosen sale once. Each iteration then opens a fresh dataset of
// its pick query, so the timing covers preparing and reading the lookup. Any EKvError skips the
// benchmark with its message.
void BM_ReturnableLookup(benchmark::State& state) {
    try {
        TReturDocument doc(ReturJualKind(), shop.db.get());
        doc.SetSource(shop.sale);
        int rows = 0;
        for (auto _ : state) {
            TKvDataset pick(shop.db.get());
            pick.setReadOnly(true);
            pick.setSQL(doc.PickSQL());
            pick.open();
            rows = pick.recordCount();
        }
        state.counters["goods"] = rows;
    } catch (const EKvError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
}

// Entry and removal run with timing paused, so only Save is measured. The same document object is
// reused; enterReturn starts it afresh with New on each iteration.
void saveReturn(benchmark::State& state, const TReturKind& kind, const QString& source) {
    TKvDB& db = *shop.db;
    try {
        const int noakhir = counter(db, kind.numbering);
        TReturDocument doc(kind, &db);
        int lines = 0;
        for (auto _ : state) {
            state.PauseTiming();
            lines = enterReturn(db, doc, source);
            state.ResumeTiming();
            const QString no = doc.Save();
            state.PauseTiming();
            // The counter goes back to noakhir and the source's retur flag is cleared, so the next
            // iteration sees the same state as the first.
            removeSaved(db, returnRemoval(kind, no, source), kind.numbering, noakhir);
            state.ResumeTiming();
        }
        state.counters["lines"] = lines;
    } catch (const EKvError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
}

void BM_SaveSalesReturn(benchmark::State& state) {
    // The sales return reads from the chosen sale; the purchase return below reads from the chosen
    // purchase.
    saveReturn(state, ReturJualKind(), shop.sale);
}

void BM_SavePurchaseReturn(benchmark::State& state) {
    saveReturn(state, ReturBeliKind(), shop.purchase);
}

// Only the give-back side of the exchange is filled, one unit per goods, with no stock check. The
// removal deletes card rows, give-back lines and the header, then resets the counter. It does not
// reset a source flag as the returns do.
void BM_SaveCustomerExchange(benchmark::State& state) {
    TKvDB& db = *shop.db;
    const TTukarKind& kind = TukarPelangganKind();
    try {
        const int noakhir = counter(db, kind.numbering);
        TTukarDocument doc(kind, &db);
        int lines = 0;
        for (auto _ : state) {
            state.PauseTiming();
            doc.New(QDateTime(QDate::currentDate(), QTime()));
            doc.SetUser(shop.iduser);
            doc.SetSource(shop.sale);
            doc.SetTglPengembalian(db.OpenScalar(QStringLiteral("SELECT CURDATE()"), ftDate).toDate());
            doc.SetKaryawan(shop.idkaryawan, QStringLiteral("Karyawan"));
            // The BS warehouse chosen in setup, which is never the sale's own warehouse.
            doc.SetGudangBS(shop.bsWarehouse, QStringLiteral("BS"));
            TKvDataset pick(&db);
            pick.setReadOnly(true);
            pick.setSQL(doc.PickSQL(TTukarSide::GiveBack));
            pick.open();
            lines = 0;
            // lines is counted in the loop's increment, so every goods taken is counted.
            for (pick.first(); !pick.eof() && lines < kLines; pick.next(), ++lines) {
                const QString goods = pick.fieldByName(QStringLiteral("kodebarang")).asString();
                doc.SetGoods(TTukarSide::GiveBack, {}, goods);
                doc.SetQty(TTukarSide::GiveBack, goods, Decimal(1));
            }
            state.ResumeTiming();
            const QString no = doc.Save();
            state.PauseTiming();
            const QString key = Quote(no);
            removeSaved(
                db,
                {QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi = %1").arg(key),
                 QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(kind.giveBack, kind.keyField, key),
                 QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(kind.header, kind.keyField, key)},
                kind.numbering, noakhir);
            state.ResumeTiming();
        }
        state.counters["lines"] = lines;
    } catch (const EKvError& e) {
        state.SkipWithError(e.message().toStdString().c_str());
    }
}

// Works for any register form that has SetPeriod, FilterExecute, qryDaftar and qryDtl. The period
// is set once, and each iteration re-runs the list. An empty month is reported as an error rather
// than timed as a result, because the history put in during setup should reach into it.
template <class T> void registerMonth(benchmark::State& state) {
    T form;
    form.SetPeriod(shop.month);
    int rows = 0;
    for (auto _ : state) {
        form.FilterExecute();
        rows = form.qryDaftar->recordCount();
        benchmark::DoNotOptimize(form.qryDtl->recordCount());
    }
    state.counters["documents"] = rows;
    if (rows == 0)
        state.SkipWithError("the month lists nothing");
}

void BM_RegisterMonthReturJual(benchmark::State& state) {
    registerMonth<TfrmDataReturJual>(state);
}
void BM_RegisterMonthReturBeli(benchmark::State& state) {
    registerMonth<TfrmDataReturBeli>(state);
}
void BM_RegisterMonthPenukaranPelanggan(benchmark::State& state) {
    registerMonth<TfrmDataPenukaranBarangPembeli>(state);
}
void BM_RegisterMonthPenukaranSupplier(benchmark::State& state) {
    registerMonth<TfrmDataPenukaranBarangSupplier>(state);
}

// The history the benchmarks read: unposted documents numbered "BRJ", "BRB", "BPP" and "BPS",
// one line each (the source's first line, one unit).
void fillHistory(TKvDB& db) {
    // The history window starts 364 days before the last sale date, which is the same date the
    // month ends on.
    const QString from = QuotedDate(QStringLiteral("yyyy-mm-dd"), shop.month.to.addDays(-364));
    // The chosen sale and purchase are left out, so history lines do not shrink what their lookups
    // and saves find.
    const QString skipSale = Quote(shop.sale), skipPurchase = Quote(shop.purchase);
    // Sales and then purchases of the window are numbered by document order, and only those whose
    // number n is a multiple of 5 are kept. For 1,000 such sales that gives 200 returns and 200
    // exchanges, with n = 5 becoming BRJ00000005. Each gets one line, the source line with the
    // lowest nourut, and posting 0. Arguments: %1 window start, %2 and %3 excluded documents, %4
    // employee, %5 user, %6 BS warehouse.
    db.RunScript(
        QStringLiteral(
            "DROP TEMPORARY TABLE IF EXISTS bench_src;"
            "CREATE TEMPORARY TABLE bench_src AS SELECT nonota kunci, DATE(tanggal) tgl, idgudang, "
            "idpelanggan party,"
            " ROW_NUMBER() OVER (ORDER BY nonota) n FROM jual WHERE tanggal >= %1 AND nonota <> %2;"
            "DELETE FROM bench_src WHERE MOD(n, 5) <> 0;"
            "INSERT INTO returjual (noreturjual, tanggal, nonota, idkaryawan, idgudangretur, iduser, posting)"
            " SELECT CONCAT('BRJ', LPAD(n, 8, '0')), tgl, kunci, %4, idgudang, %5, 0 FROM bench_src;"
            "INSERT INTO returjual_detail (noreturjual, kodebarang, qty, idsatuan)"
            " SELECT CONCAT('BRJ', LPAD(s.n, 8, '0')), d.kodebarang, 1, d.idsatuan FROM bench_src s"
            " JOIN jualdetail d ON d.nonota = s.kunci AND d.nourut = (SELECT MIN(nourut) FROM jualdetail x"
            " WHERE x.nonota = s.kunci);"
            "INSERT INTO penukaran_pelanggan (nopenukaranpelanggan, nopenjualan, idpelanggan, pengembalian,"
            " tglpengembalian, penukaran, idgudangbs, idkaryawan, iduser, posting)"
            " SELECT CONCAT('BPP', LPAD(n, 8, '0')), kunci, party, 1, tgl, 0, %6, %4, %5, 0 FROM bench_src;"
            "INSERT INTO penukaran_pelanggan_bs (nopenukaranpelanggan, kodebarang, nourut, idsatuan, qty, "
            "harga)"
            " SELECT CONCAT('BPP', LPAD(s.n, 8, '0')), d.kodebarang, 1, d.idsatuan, 1, d.hargajual FROM "
            "bench_src s"
            " JOIN jualdetail d ON d.nonota = s.kunci AND d.nourut = (SELECT MIN(nourut) FROM jualdetail x"
            " WHERE x.nonota = s.kunci);"
            "DROP TEMPORARY TABLE bench_src;"
            "CREATE TEMPORARY TABLE bench_src AS SELECT nofaktur kunci, tanggal tgl, idgudang, idsupplier "
            "party,"
            " ROW_NUMBER() OVER (ORDER BY nofaktur) n FROM beli WHERE tanggal >= %1 AND nofaktur <> %3;"
            "DELETE FROM bench_src WHERE MOD(n, 5) <> 0;"
            "INSERT INTO returbeli (noreturbeli, tanggal, nofaktur, idkaryawan, idgudang, iduser, posting)"
            " SELECT CONCAT('BRB', LPAD(n, 8, '0')), tgl, kunci, %4, idgudang, %5, 0 FROM bench_src;"
            "INSERT INTO returbeli_detail (noreturbeli, kodebarang, qty, idsatuan)"
            " SELECT CONCAT('BRB', LPAD(s.n, 8, '0')), d.kodebarang, 1, d.idsatuan FROM bench_src s"
            " JOIN belidetail d ON d.nofaktur = s.kunci AND d.nourut = (SELECT MIN(nourut) FROM belidetail x"
            " WHERE x.nofaktur = s.kunci);"
            "INSERT INTO penukaran_supplier (nopenukaransupplier, nopembelian, idsupplier, pengembalian,"
            " tglpengembalian, penukaran, idgudangbs, idkaryawan, iduser, posting)"
            " SELECT CONCAT('BPS', LPAD(n, 8, '0')), kunci, party, 1, tgl, 0, %6, %4, %5, 0 FROM bench_src;"
            "INSERT INTO penukaran_supplier_bs (nopenukaransupplier, kodebarang, nourut, idsatuan, qty, "
            "harga)"
            " SELECT CONCAT('BPS', LPAD(s.n, 8, '0')), d.kodebarang, 1, d.idsatuan, 1, d.hargabeli FROM "
            "bench_src s"
            " JOIN belidetail d ON d.nofaktur = s.kunci AND d.nourut = (SELECT MIN(nourut) FROM belidetail x"
            " WHERE x.nofaktur = s.kunci);"
            "DROP TEMPORARY TABLE bench_src;")
            .arg(from, skipSale, skipPurchase)
            .arg(shop.idkaryawan)
            .arg(shop.iduser)
            .arg(shop.bsWarehouse));
}

// Deletes the history by its number prefixes BRJ, BRB, BPP and BPS. In each pair, the lines go
// before their header.
void removeHistory(TKvDB& db) {
    db.RunScript(QStringLiteral("DELETE FROM returjual_detail WHERE noreturjual LIKE 'BRJ%';"
                                "DELETE FROM returjual WHERE noreturjual LIKE 'BRJ%';"
                                "DELETE FROM returbeli_detail WHERE noreturbeli LIKE 'BRB%';"
                                "DELETE FROM returbeli WHERE noreturbeli LIKE 'BRB%';"
                                "DELETE FROM penukaran_pelanggan WHERE nopenukaranpelanggan LIKE 'BPP%';"
                                "DELETE FROM penukaran_supplier WHERE nopenukaransupplier LIKE 'BPS%';"));
}

} // namespace

// Fixed iteration counts: 30 for the lookup and 10 for each save and register.
BENCHMARK(BM_ReturnableLookup)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_SaveSalesReturn)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SavePurchaseReturn)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SaveCustomerExchange)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RegisterMonthReturJual)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RegisterMonthReturBeli)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RegisterMonthPenukaranPelanggan)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_RegisterMonthPenukaranSupplier)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
    return RunGuiBenchmarkProgram(argc, argv, [&]() -> int {
        // Menu ids 23 through 26 are set to HakSemua before any form is built.
        for (int menu = 23; menu <= 26; ++menu)
            CurrentUser().hak[menu] = HakSemua;
        // The status is kept so the history is removed before it is returned.
        const int status = RunOnLargeShop("bench_returns", shop.db, shop.database, [](TKvDB& db) {
            // Clears whatever an earlier run left behind before the history is put in again.
            removeHistory(db);
            shop.idkaryawan =
                db.OpenScalar(QStringLiteral("SELECT MIN(idkaryawan) FROM karyawan"), ftInteger).toInt();
            shop.iduser = db.OpenScalar(QStringLiteral("SELECT MIN(iduser) FROM user"), ftInteger).toInt();
            // The sale with the most distinct goods, with ties going to the highest nonota. The
            // purchase below is chosen the same way.
            shop.sale = db.OpenScalar(QStringLiteral(
                                          "SELECT nonota FROM jualdetail GROUP BY nonota"
                                          " ORDER BY COUNT(DISTINCT kodebarang) DESC, nonota DESC LIMIT 1"),
                                      ftString)
                            .toString();
            shop.purchase =
                db.OpenScalar(QStringLiteral("SELECT nofaktur FROM belidetail GROUP BY nofaktur"
                                             " ORDER BY COUNT(DISTINCT kodebarang) DESC, nofaktur DESC"
                                             " LIMIT 1"),
                              ftString)
                    .toString();
            // The sale's warehouse is read only so the BS warehouse can differ from it.
            const int saleWarehouse =
                db.OpenScalar(QStringLiteral("SELECT idgudang FROM jual WHERE nonota = ") + Quote(shop.sale),
                              ftInteger)
                    .toInt();
            shop.bsWarehouse =
                db.OpenScalar(QStringLiteral("SELECT COALESCE(MAX(idgudang), 1) FROM gudang WHERE"
                                             " idgudang <> %1")
                                  .arg(saleWarehouse),
                              ftInteger)
                    .toInt();
            // Setup stops when no sale, purchase or employee was found, before anything is
            // written.
            if (shop.sale.isEmpty() || shop.purchase.isEmpty() || shop.idkaryawan == 0)
                throw EKvError(QStringLiteral("the shop has no sales, purchases or employees"));
            // The chosen sale and purchase are marked posted before the benchmarks use them as
            // sources.
            db.Execute(QStringLiteral("UPDATE jual SET posting = 1 WHERE nonota = ") + Quote(shop.sale));
            db.Execute(QStringLiteral("UPDATE beli SET posting = 1 WHERE nofaktur = ") +
                       Quote(shop.purchase));
            const QDate last =
                db.OpenScalar(QStringLiteral("SELECT DATE(MAX(tanggal)) FROM jual"), ftDate).toDate();
            shop.month = {last.addDays(-30), last};
            // Runs last, because it reads the ids, the chosen documents and the month set above.
            fillHistory(db);
            benchmark::AddCustomContext("database", shop.database.toStdString());
            benchmark::AddCustomContext("sale", shop.sale.toStdString());
            benchmark::AddCustomContext("purchase", shop.purchase.toStdString());
        });
        // The shop's connection is gone with the benchmarks; the history goes on a new one.
        try {
            // A fresh connection to the same database name is built from the same environment
            // values.
            const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            TKvDB db;
            db.Reconnect(env.value(QStringLiteral("LUMBARA_TEST_HOST")),
                         env.value(QStringLiteral("LUMBARA_TEST_PORT")).toInt(),
                         env.value(QStringLiteral("LUMBARA_TEST_USER")),
                         env.value(QStringLiteral("LUMBARA_TEST_PASSWORD")), shop.database);
            removeHistory(db);
        } catch (const EKvError& e) {
            // A failed cleanup is only printed, and the benchmarks' status is still returned.
            std::fprintf(stderr, "bench_returns: the history was not removed: %s\n", qPrintable(e.message()));
        }
        return status;
    });
}
