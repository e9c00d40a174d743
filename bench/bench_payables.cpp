// What supplier payments and the due-date reminder cost:
//  - the open-invoice picker of a supplier with 10,000 credit purchases, filled (target under 1 s);
//  - a 50-row payment saved: locks, checks per document, number, rows, flags (under 300 ms);
//  - the reminder as it opens at login, over every credit purchase and sale of the large shop
//    (under 1 s), and over 10,050 overdue purchases.
//
// The reminder reads the shop made by lumbara-generate-shop (LUMBARA_BENCH_DATABASE, bench_shop)
// without writing to it; the picker and the save run in a scratch database of their own on the
// same server (LUMBARA_TEST_*), dropped afterwards.

#include "BenchGui.h"
#include "BenchSupport.h"
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvDocument.h"
#include "KvFunctions.h"
#include "PaymentDocument.h"
#include "PaymentSQL.h"
#include "PilihTagihan.h"
#include "ReminderHutangPiutang.h"
#include "TypeUnit.h"

#include <QSpinBox>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// Matches the 10,000 rows of seq_1_to_10000 that fillScratch gives supplier 1; the picker
// benchmark expects exactly this many rows.
constexpr int PickerPurchases = 10000;
// Matches the 50 purchases of seq_1_to_50 that supplier 2 gets; the save benchmark expects one
// settled row per purchase.
constexpr int PaymentRows = 50;
const QString Scratch = QStringLiteral("bench_payables_scratch");

// One connection serves both databases: use() switches it between the large shop and the scratch
// database. The two counts are set in main's setup before any benchmark runs.
struct Shop {
    std::unique_ptr<TKvDB> db;
    QString database;
    int creditDocuments = 0;
    // Raised in setup so the window reaches the shop's latest due date; it never goes below the
    // default.
    int reminderDays = ReminderDefaultDays;
};
Shop shop;

// Switches both the server session and the connection's recorded Database name, so the two stay in
// step.
void use(const QString& database) {
    shop.db->Execute(QStringLiteral("USE `%1`").arg(database));
    shop.db->Database = database;
}

// Supplier 1 with PickerPurchases credit purchases, supplier 2 with PaymentRows of them.
void fillScratch(TKvDB& db) {
    CreateDatabase(&db, Scratch);
    // seq_1_to_N are MariaDB sequence tables giving rows 1 to N. For example, seq 7 becomes
    // purchase 'BX0000007' with note 'INV-7'. Every purchase uses idtermin 2, the one-month credit
    // term, and is posted.
    db.RunScript(QStringLiteral(
        "SET FOREIGN_KEY_CHECKS=0;"
        "DELETE FROM termin; INSERT INTO termin (idtermin, termin, hari, bulan, tahun) VALUES"
        " (1, 'Tunai', 0, 0, 0), (2, 'Kredit 1 Bulan', 0, 1, 0);"
        "INSERT INTO supplier (idsupplier, nama) VALUES (1, 'Pemasok Besar'), (2, 'Pemasok Kecil');"
        "INSERT INTO beli (nofaktur, nonota, tanggal, idsupplier, idgudang, idtermin, jatuhtempo, subtotal,"
        " posting) SELECT CONCAT('BX', LPAD(seq, 7, '0')), CONCAT('INV-', seq),"
        " '2025-01-01' + INTERVAL (seq MOD 700) DAY, 1, 1, 2, '2025-02-01' + INTERVAL (seq MOD 600) DAY,"
        " 100000 + seq, 1 FROM seq_1_to_10000;"
        "INSERT INTO beli (nofaktur, nonota, tanggal, idsupplier, idgudang, idtermin, jatuhtempo, subtotal,"
        " posting) SELECT CONCAT('BY', LPAD(seq, 7, '0')), CONCAT('INV-Y', seq), '2026-01-01', 2, 1, 2,"
        " '2026-02-01', 500000, 1 FROM seq_1_to_50;"
        "SET FOREIGN_KEY_CHECKS=1;"));
}

void BM_OpenInvoicePicker(benchmark::State& state) {
    use(Scratch);
    int rows = 0;
    for (auto _ : state) {
        // A fresh picker each round, for supplier 1 on the payable side, so every round fills the
        // list from the start.
        TfrmPilihTagihan form(TPaymentSide::Hutang(), 1, QString());
        form.OpenList();
        rows = form.qryDaftar->recordCount();
    }
    BenchCheckRows(state, rows, PickerPurchases);
    state.counters["purchases"] = rows;
}

void BM_SavePayment50Rows(benchmark::State& state) {
    use(Scratch);
    // One document is reused across rounds; New resets it at the start of each round.
    TPaymentDocument doc(TPaymentSide::Hutang(), shop.db.get());
    int saved = 0;
    for (auto _ : state) {
        // Entering the document is left out of the timing, so only Save is measured.
        state.PauseTiming();
        doc.New(QDate(2026, 3, 1));
        doc.SetParty(2, QStringLiteral("Pemasok Kecil"));
        for (int i = 1; i <= PaymentRows; ++i)
            doc.SetSaldo(doc.SetDokumen(0, QStringLiteral("BY%1").arg(i, 7, 10, QLatin1Char('0'))),
                         Decimal(1000));
        // 50 × 1,000 = 50,000, the sum of the rows, so the means balance the settlements.
        doc.SetMeansSaldo(0, Decimal(PaymentRows * 1000));
        state.ResumeTiming();

        const QString number = doc.Save();

        state.PauseTiming();
        // The rows are counted before the payment is deleted, and the count is not timed.
        saved = shop.db
                    ->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM pembayaran_penyelesaian WHERE "
                                                "idpembayaran = ") +
                                     Quote(number),
                                 ftInteger)
                    .toInt();
        const TPaymentSide& side = TPaymentSide::Hutang();
        // The payment is removed in a transaction, so every round starts from the same 50 open
        // purchases.
        RunInTransaction(shop.db.get(),
                         [&] { TPaymentDocument::DeleteStatements(shop.db.get(), side, number); });
        state.ResumeTiming();
    }
    BenchCheckRows(state, saved, PaymentRows);
    state.counters["rows"] = saved;
}

void BM_ReminderAtLogin(benchmark::State& state) {
    use(shop.database);
    int rows = 0;
    for (auto _ : state) {
        TfrmReminderHutangPiutang form;
        form.SetOrigin(QStringLiteral("MenuUtama"));
        // Uses the days worked out in setup, so every credit purchase and sale of the shop falls
        // inside the window.
        form.edtLama->setValue(shop.reminderDays);
        form.Cari();
        rows = form.qryHutang->recordCount() + form.qryPiutang->recordCount();
    }
    // The expected count comes from setup, with the same ReminderSQL and days for both sides.
    BenchCheckRows(state, rows, shop.creditDocuments);
    state.counters["documents"] = rows;
}

// The same window over the scratch database, where every one of its 10,050 credit purchases is
// overdue and listed: the reminder of a shop far larger than the generated one.
void BM_ReminderTenThousandDue(benchmark::State& state) {
    use(Scratch);
    int rows = 0;
    for (auto _ : state) {
        TfrmReminderHutangPiutang form;
        form.SetOrigin(QStringLiteral("MenuUtama"));
        // The form's own day setting is kept here, unlike at login.
        form.Cari();
        rows = form.qryHutang->recordCount() + form.qryPiutang->recordCount();
    }
    // The expected count is taken after the loop and covers only the payable side, at the default
    // days.
    const QString count = QStringLiteral("SELECT COUNT(*) FROM (%1) t");
    const int due =
        shop.db->OpenScalar(count.arg(ReminderSQL(TPaymentSide::Hutang(), ReminderDefaultDays)), ftInteger)
            .toInt();
    BenchCheckRows(state, rows, due);
    state.counters["documents"] = rows;
}

} // namespace

BENCHMARK(BM_OpenInvoicePicker)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SavePayment50Rows)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReminderAtLogin)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReminderTenThousandDue)->Unit(benchmark::kMillisecond)->Iterations(3);

// The scratch database goes whatever happened.
void dropScratch() {
    // A failure is printed instead of thrown, so main still returns the benchmarks' status.
    try {
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        TKvDB admin;
        // A connection of its own with no database selected, built from the same LUMBARA_TEST_*
        // variables.
        admin.Reconnect(env.value(QStringLiteral("LUMBARA_TEST_HOST")),
                        env.value(QStringLiteral("LUMBARA_TEST_PORT")).toInt(),
                        env.value(QStringLiteral("LUMBARA_TEST_USER")),
                        env.value(QStringLiteral("LUMBARA_TEST_PASSWORD")), QString());
        admin.Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Scratch));
    } catch (const EKvError& e) {
        std::fprintf(stderr, "bench_payables: %s not dropped: %s\n", qPrintable(Scratch),
                     qPrintable(e.message()));
    }
}

int main(int argc, char** argv) {
    return RunGuiBenchmarkProgram(argc, argv, [&]() -> int {
        // Full rights on the payment menu and the reminder menu are granted before any form is
        // built.
        CurrentUser().hak[TPaymentSide::Hutang().menuId] = HakSemua;
        CurrentUser().hak[TfrmReminderHutangPiutang::MenuId] = HakSemua;
        const int status = RunOnLargeShop("bench_payables", shop.db, shop.database, [](TKvDB& db) {
            // Every credit document of the shop falls within the reminder's days.
            const int ahead =
                db.OpenScalar(
                      QStringLiteral("SELECT GREATEST(COALESCE(MAX(DATEDIFF(d, CURRENT_DATE())), 0), 0) + 1"
                                     " FROM (SELECT jatuhtempo d FROM beli UNION ALL"
                                     " SELECT jatuhtempo FROM jual) t"),
                      ftInteger)
                    .toInt();
            // Kept between the default and 3650, so a due date 5,000 days ahead still yields
            // 3,650.
            shop.reminderDays = std::max(ReminderDefaultDays, std::min(ahead, 3650));
            const QString count = QStringLiteral("SELECT COUNT(*) FROM (%1) t");
            shop.creditDocuments =
                db.OpenScalar(count.arg(ReminderSQL(TPaymentSide::Hutang(), shop.reminderDays)), ftInteger)
                    .toInt() +
                db.OpenScalar(count.arg(ReminderSQL(TPaymentSide::Piutang(), shop.reminderDays)), ftInteger)
                    .toInt();
            benchmark::AddCustomContext("database", shop.database.toStdString());
            benchmark::AddCustomContext("reminder", QStringLiteral("%1 credit documents, %2 days ahead")
                                                        .arg(shop.creditDocuments)
                                                        .arg(shop.reminderDays)
                                                        .toStdString());
            // The scratch database is filled only after the shop's counts are taken; the
            // connection is then switched back to the shop.
            fillScratch(db);
            use(shop.database);
        });
        // Runs whatever RunOnLargeShop returned, so the scratch database is dropped after failures
        // too.
        dropScratch();
        return status;
    });
}
