// Backup and restore of the large shop, as the shop's owner waits for them: a backup with its
// verification (target: under 30 s), and a restore with verification, swap and schema upgrade
// (target: under 2.5 min). Also the program's memory while the dump streams through it (target:
// under 64 MB above its size before), from the kernel's peak resident size.
//
// The server comes from LUMBARA_TEST_* (scripts/bench.sh); the shop is LUMBARA_BENCH_DATABASE.
// The restore goes into a database of its own, dropped afterwards; the shop is only read.
#include "Backup.h"
#include "BenchSupport.h"
#include "KvDBLifecycle.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

std::unique_ptr<TKvDB> g_db;
QString g_database;
QString g_file;
std::unique_ptr<QTemporaryDir> g_folder;

TBackupTarget target(const QString& database) {
    return {g_db->HostName, g_db->Port, g_db->User, g_db->Password, database};
}

// Resident size now and its peak since the last reset, in kB.
qint64 statusField(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Makes the peak resident size start again from the current size.
void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void BM_BackupWithVerify(benchmark::State& state) {
    qint64 growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_folder = std::make_unique<QTemporaryDir>();
        const qint64 before = statusField("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        g_file = CreateBackup(target(g_database), g_folder->path()).file;
        state.PauseTiming();
        growth = qMax(growth, statusField("VmHWM:") - before);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(QFile(g_file).size()) / (1024.0 * 1024.0);
    state.counters["memory_growth_MB"] = double(growth) / 1024.0;
}

void BM_RestoreWithVerifySwapAndUpgrade(benchmark::State& state) {
    const QString copy = g_database + QStringLiteral("_bench_restore");
    qint64 growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 before = statusField("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        RestoreBackup(g_file, target(copy));
        TKvDB restored;
        restored.Reconnect(g_db->HostName, g_db->Port, g_db->User, g_db->Password, copy);
        UpgradeSchema(&restored);
        state.PauseTiming();
        growth = qMax(growth, statusField("VmHWM:") - before);
        state.ResumeTiming();
    }
    state.counters["memory_growth_MB"] = double(growth) / 1024.0;
    g_db->Execute(QStringLiteral("DROP DATABASE IF EXISTS ") + QuoteIdentifier(copy));
    for (const QString& side : LeftoverDatabases(target(QString()), copy))
        DropLeftoverDatabase(target(QString()), side);
}

BENCHMARK(BM_BackupWithVerify)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_RestoreWithVerifySwapAndUpgrade)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    return RunOnLargeShop("bench_backup", g_db, g_database, [](TKvDB&) {});
}
