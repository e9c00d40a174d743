#pragma once

// What every benchmark program against a scratch database does around its measurements:
// find the server (LUMBARA_TEST_* as scripts/bench.sh exports them), create a database of
// its own, fill it, run the benchmarks, and drop the database again whatever happened.
#include "KvDBModule.h"
#include "KvFunctions.h"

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

// Connects db to the large shop that lumbara-generate-shop made (LUMBARA_BENCH_DATABASE,
// "bench_shop" unless set) on the server named by LUMBARA_TEST_*, runs prepare, then the
// benchmarks. Says how to make the shop when it is missing. Returns the program's exit status.
inline int RunOnLargeShop(const char* program, std::unique_ptr<TKvDB>& db, QString& database,
                          const std::function<void(TKvDB&)>& prepare) {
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
    database = env.value(QStringLiteral("LUMBARA_BENCH_DATABASE"), QStringLiteral("bench_shop"));
    int status = 0;
    try {
        db = std::make_unique<TKvDB>();
        db->Reconnect(host, port, env.value(QStringLiteral("LUMBARA_TEST_USER")),
                      env.value(QStringLiteral("LUMBARA_TEST_PASSWORD")), QString());
        const int found =
            db->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE "
                                          "SCHEMA_NAME = ") +
                               Quote(database),
                           ftInteger)
                .toInt();
        if (!found) {
            std::fprintf(stderr,
                         "%s: there is no database %s on %s:%d. Make the shop first:\n"
                         "  lumbara-generate-shop --database %s [--rows-target 2000000]\n"
                         "(from the build's bench folder, with the same LUMBARA_TEST_* settings), or run "
                         "scripts/bench.sh, which makes one.\n",
                         program, qPrintable(database), qPrintable(host), port, qPrintable(database));
            db.reset();
            return 1;
        }
        db->Reconnect(db->HostName, db->Port, db->User, db->Password, database);
        prepare(*db);
        benchmark::RunSpecifiedBenchmarks();
    } catch (const EKvError& e) {
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(e.message()));
        status = 1;
    }
    db.reset();
    benchmark::Shutdown();
    return status;
}

// One of the words, chosen by the SQL expression hash.
inline QString BenchPickWord(const QString& hash, const char* words) {
    const QStringList list = QString::fromLatin1(words).split(QLatin1Char('|'));
    QStringList quoted;
    for (const QString& w : list)
        quoted << Quote(w);
    return QStringLiteral("ELT(1 + MOD(%1, %2), %3)").arg(hash).arg(list.size()).arg(quoted.join(u", "));
}

// `count` customers in all: after the walk-in one of a new database, made inside the server: people and a few
// shops, with the addresses, telephones and occupations a town's customers have.
inline void GenerateCustomers(TKvDB& db, int count) {
    const QString person =
        QStringLiteral("CONCAT(%1, ' ', %2)")
            .arg(BenchPickWord(QStringLiteral("x.h"),
                               "Budi|Agus|Joko|Slamet|Bambang|Rudi|Eko|Hendra|Wahyu|Yusuf|Siti|"
                               "Dewi|Rina|Sri|Endang|Lina|Fitri|Yuni|Ratna|Wulan|Ani|Tini"),
                 BenchPickWord(QStringLiteral("x.h DIV 23"),
                               "Santoso|Wibowo|Susanto|Pratama|Hidayat|Setiawan|Purnomo|Saputra|"
                               "Nugroho|Kurniawan|Wulandari|Handayani|Rahayu|Lestari|Permana|"
                               "Hartono|Prasetyo|Utami|Maulana|Siregar|Lubis|Wijaya|Gunawan"));
    const QString business =
        QStringLiteral("CONCAT(%1, ' ', %2)")
            .arg(BenchPickWord(QStringLiteral("x.h DIV 7"), "Toko|Warung|Kios|UD|Kantin"),
                 BenchPickWord(QStringLiteral("x.h DIV 101"),
                               "Sumber Rejeki|Makmur|Cahaya|Sinar|Mitra|Prima|Sentosa|"
                               "Abadi|Jaya|Karya|Mandiri|Sejahtera"));
    const QString insert =
        QStringLiteral(
            "INSERT INTO pelanggan (noktp, nama, jeniskelamin, alamat, telp, pekerjaan, idharga, maxpiutang) "
            "SELECT CONCAT('3471', LPAD(MOD(x.h, 1000000), 6, '0'), LPAD(x.seq, 6, '0')), "
            "IF(x.usaha, %1, %2), IF(MOD(x.h DIV 3, 2) = 1, 'Perempuan', 'Laki-laki'), "
            "CONCAT('Jl. ', %3, ' No. ', 1 + MOD(x.h DIV 13, 150), ', ', %4), "
            "CONCAT('0812', LPAD(MOD(x.h * 7, 100000000), 8, '0')), IF(x.usaha, 'Pedagang', %5), "
            "IF(x.usaha, 2 + MOD(x.h DIV 29, 3), 1), IF(x.usaha, 2500000, 0) "
            "FROM (SELECT seq, CRC32(CONCAT('pelanggan', seq)) AS h, "
            "             MOD(CRC32(CONCAT('pelanggan', seq)), 10) < 2 AS usaha "
            "      FROM seq_1_to_%6) x")
            .arg(business, person,
                 BenchPickWord(
                     QStringLiteral("x.h DIV 11"),
                     "Kaliurang|Magelang|Palagan|Monjali|Godean|Wonosari|Parangtritis|Solo|Gejayan|Seturan"),
                 BenchPickWord(QStringLiteral("x.h DIV 19"),
                               "Sleman|Ngaglik|Depok|Mlati|Kalasan|Banguntapan|Bantul|Yogyakarta|Gamping"),
                 BenchPickWord(
                     QStringLiteral("x.h DIV 31"),
                     "Wiraswasta|Pegawai Negeri|Karyawan Swasta|Ibu Rumah Tangga|Guru|Mahasiswa|Petani"))
            .arg(count - 1);
    if (count > 1)
        db.Execute(insert);
}
