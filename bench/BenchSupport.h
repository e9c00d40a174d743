#pragma once

// What every benchmark program against a scratch database does around its measurements:
// find the server (LUMBARA_TEST_* as scripts/bench.sh exports them), create a database of
// its own, fill it, run the benchmarks, and drop the database again whatever happened.
#include "KvDBModule.h"

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

// A positive number from an environment variable, or def; 0 when the variable is not a
// positive number (the caller reports it).
inline int BenchEnvCount(const char* name, int def) {
    const QString text = QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(name));
    if (text.isEmpty())
        return def;
    const int n = text.toInt();
    return n > 0 ? n : 0;
}

// Connects db to the server, creates `database` with create(db, name), runs fill and the
// benchmarks, and drops the database. Returns the program's exit status.
inline int RunOnScratchDatabase(const char* program, std::unique_ptr<TKvDB>& db, const QString& database,
                                const std::function<void(TKvDB&, const QString&)>& create,
                                const std::function<void(TKvDB&)>& fill) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString host = env.value(QStringLiteral("LUMBARA_TEST_HOST"));
    const int port = env.value(QStringLiteral("LUMBARA_TEST_PORT")).toInt();
    if (host.isEmpty() || port == 0) {
        std::fprintf(stderr,
                     "%s: no database server. Run it through scripts/bench.sh, or set LUMBARA_TEST_HOST, "
                     "LUMBARA_TEST_PORT, LUMBARA_TEST_USER and LUMBARA_TEST_PASSWORD.\n",
                     program);
        return 1;
    }
    int status = 0;
    bool created = false;
    try {
        db = std::make_unique<TKvDB>();
        db->Reconnect(host, port, env.value(QStringLiteral("LUMBARA_TEST_USER")),
                      env.value(QStringLiteral("LUMBARA_TEST_PASSWORD")), QString());
        create(*db, database);
        created = true;
        fill(*db);
        benchmark::RunSpecifiedBenchmarks();
    } catch (const EKvError& e) {
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(e.message()));
        status = 1;
    }
    if (created) {
        try {
            db->Execute(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(database));
        } catch (const EKvError& e) {
            std::fprintf(stderr, "%s: database %s not dropped: %s\n", program, qPrintable(database),
                         qPrintable(e.message()));
            status = 1;
        }
    }
    db.reset();
    benchmark::Shutdown();
    return status;
}
