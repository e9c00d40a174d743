// How long a user waits for the program: from the start of the process to the login dialog on
// screen, with the server up and the database current (the schema check runs as on every
// start). Runs the real lumbarapos on the offscreen platform; the program ends itself as soon as
// the login dialog shows (LUMBARA_EXIT_AT_LOGIN). Target: well under a second.
//
// The server comes from LUMBARA_TEST_HOST, LUMBARA_TEST_PORT, LUMBARA_TEST_USER and
// LUMBARA_TEST_PASSWORD (scripts/bench.sh starts one). The program is copied into a temporary
// folder with a setting.ini of its own, pointing at a database created for the run and dropped
// at the end.

#include "KvDBLifecycle.h"
#include "KvDBModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

struct Installation {
    std::unique_ptr<QTemporaryDir> folder;
    QString program;
    QString database;
    std::unique_ptr<TKvDB> admin;
};
Installation installation;

bool install() {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    auto admin = std::make_unique<TKvDB>();
    admin->HostName = env.value(QStringLiteral("LUMBARA_TEST_HOST"), QStringLiteral("127.0.0.1"));
    admin->Port = env.value(QStringLiteral("LUMBARA_TEST_PORT"), QStringLiteral("9393")).toInt();
    admin->User = env.value(QStringLiteral("LUMBARA_TEST_USER"), QStringLiteral("root"));
    admin->Password = env.value(QStringLiteral("LUMBARA_TEST_PASSWORD"));
    installation.database = QStringLiteral("bench_startup_%1").arg(QCoreApplication::applicationPid());
    try {
        admin->Reconnect(admin->HostName, admin->Port, admin->User, admin->Password, QStringLiteral("mysql"));
        CreateDatabase(admin.get(), installation.database);
    } catch (const EKvError& e) {
        std::fprintf(stderr, "bench_startup: cannot create the database: %s\n", qPrintable(e.message()));
        return false;
    }

    installation.folder = std::make_unique<QTemporaryDir>();
    installation.program = installation.folder->filePath(QStringLiteral("lumbarapos"));
    if (!QFile::copy(QStringLiteral(LUMBARAPOS_PATH), installation.program)) {
        std::fprintf(stderr, "bench_startup: cannot copy %s\n", LUMBARAPOS_PATH);
        return false;
    }
    TKvDB settings;
    settings.HostName = admin->HostName;
    settings.Port = admin->Port;
    settings.User = admin->User;
    settings.Password = admin->Password;
    settings.Database = installation.database;
    settings.SaveSettings(installation.folder->filePath(QStringLiteral("setting.ini")));
    installation.admin = std::move(admin);
    return true;
}

void uninstall() {
    if (installation.admin) {
        try {
            installation.admin->Execute(
                QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(installation.database));
        } catch (const EKvError&) {
        }
    }
    installation = {};
}

void BM_StartToLoginDialog(benchmark::State& state) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LUMBARA_EXIT_AT_LOGIN"), QStringLiteral("1"));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        QElapsedTimer clock;
        clock.start();
        process.start(installation.program, {});
        bool shown = false;
        while (!shown && process.waitForReadyRead(10000))
            shown = process.readAllStandardOutput().contains("login-shown");
        const double seconds = clock.nsecsElapsed() / 1e9;
        process.waitForFinished(10000);
        if (!shown) {
            state.SkipWithError("the login dialog never showed");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_StartToLoginDialog)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!install()) {
        uninstall();
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    uninstall();
    return 0;
}
