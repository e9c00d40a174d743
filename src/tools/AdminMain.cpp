// lumbara-admin: the database commands of the settings dialog for the command line.
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvFunctions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

void out(const QString& s) { std::fprintf(stdout, "%s\n", s.toLocal8Bit().constData()); }
void err(const QString& s) { std::fprintf(stderr, "%s\n", s.toLocal8Bit().constData()); }

int fail(const std::exception& e) {
    if (const auto* db = dynamic_cast<const EDatabaseError*>(&e)) {
        if (db->errorCode() == KvErr::UnknownDatabase) {
            err(QStringLiteral("Server terhubung tetapi database tidak ditemukan (%1)").arg(db->message()));
            return 3; // scripts create the database on this answer
        }
        err(DBErrorMessage(*db).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        if (!db->sql().isEmpty())
            err(QStringLiteral("Perintah SQL: %1").arg(db->sql().left(500)));
    } else if (const auto* kv = dynamic_cast<const EKvError*>(&e)) {
        err(kv->message());
    } else {
        err(QString::fromUtf8(e.what()));
    }
    return 1;
}

bool databaseExists(TKvDB& db, const QString& name) {
    return db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = ") +
                             Quote(name),
                         ftInteger)
               .toInt() > 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lumbara-admin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Mengelola database Lumbara POS.\n\n"
        "Perintah:\n"
        "  check     koneksi, versi server dan versi skema\n"
        "  create    membuat database baru (--sample: sekaligus data contoh)\n"
        "  empty     mengosongkan database ke data dasar (butuh --yes)\n"
        "  sample    mengosongkan lalu mengisi data contoh master (butuh --yes)\n"
        "  upgrade   memperbarui skema database lama\n\n"
        "--write-settings FILE menulis setting koneksi (server, port, user, password, database) ke FILE\n"
        "tanpa perintah lain; password disimpan seperti program menyimpannya.\n\n"
        "Status keluar: 0 berhasil, 1 gagal, 2 perintah salah atau butuh --yes, 3 database tidak ditemukan."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("perintah"), QStringLiteral("check | create | empty | sample | upgrade"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Nama server."), QStringLiteral("host"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port server."), QStringLiteral("port"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Username."), QStringLiteral("user"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password."),
                                      QStringLiteral("password"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Nama database."),
                                      QStringLiteral("nama"));
    const QCommandLineOption sample(QStringLiteral("sample"), QStringLiteral("create: isi juga data contoh master."));
    const QCommandLineOption force(QStringLiteral("force"),
                                   QStringLiteral("create: buat ulang walaupun database sudah ada (data hilang)."));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("Setuju data dihapus (empty, sample)."));
    const QCommandLineOption writeSettings(QStringLiteral("write-settings"),
                                           QStringLiteral("Tulis setting koneksi ke file setting.ini ini."),
                                           QStringLiteral("file"));
    parser.addOptions({host, port, user, password, database, sample, force, yes, writeSettings});
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    const bool known = QStringList{"check", "create", "empty", "sample", "upgrade"}.contains(command);
    // Writing the settings is a task of its own, without a command.
    const bool valid = parser.isSet(writeSettings) ? args.isEmpty() : args.size() == 1 && known;
    if (!valid) {
        err(QStringLiteral("Perintah tidak dikenal. Lihat: lumbara-admin --help"));
        return 2;
    }

    TKvDB db;
    // setting.ini beside the program, else the bundled server.
    if (!db.LoadSettings()) {
        db.HostName = db.HostName.isEmpty() ? QStringLiteral("127.0.0.1") : db.HostName;
        db.User = db.User.isEmpty() ? QStringLiteral("root") : db.User;
        db.Password = db.Password.isEmpty() && db.User == QLatin1String("root") ? QStringLiteral("tulip27")
                                                                                 : db.Password;
        db.Database = QStringLiteral("data_lumbarapos");
    }
    if (parser.isSet(host))
        db.HostName = parser.value(host);
    if (parser.isSet(port)) {
        bool ok = false;
        db.Port = parser.value(port).toInt(&ok);
        if (!ok || db.Port <= 0 || db.Port > 65535) {
            err(QStringLiteral("Port tidak valid: %1").arg(parser.value(port)));
            return 2;
        }
    }
    if (parser.isSet(user))
        db.User = parser.value(user);
    if (parser.isSet(password))
        db.Password = parser.value(password);
    if (parser.isSet(database))
        db.Database = parser.value(database);
    const QString name = db.Database;

    if (parser.isSet(writeSettings)) {
        try {
            db.SaveSettings(parser.value(writeSettings));
        } catch (const std::exception& e) {
            return fail(e);
        }
        out(QStringLiteral("Setting koneksi ditulis ke %1").arg(parser.value(writeSettings)));
        return 0;
    }

    try {
        if (command == QLatin1String("create")) {
            db.Reconnect(db.HostName, db.Port, db.User, db.Password, QStringLiteral("mysql"));
            if (databaseExists(db, name) && !parser.isSet(force)) {
                err(QStringLiteral("Database %1 sudah ada; tidak dibuat ulang (pakai --force untuk membuat ulang, "
                                   "semua datanya akan hilang).")
                        .arg(name));
                return 1;
            }
            out(QStringLiteral("Mencoba membuat database %1...").arg(name));
            CreateDatabase(&db, name);
            out(QStringLiteral("Database berhasil dibuat."));
            if (parser.isSet(sample)) {
                db.Reconnect(db.HostName, db.Port, db.User, db.Password, name);
                out(QStringLiteral("Mengisi contoh data master..."));
                FillSampleData(&db);
                // Emptying takes the level rights with it; the settings dialog gives the
                // administrator his back when it is saved, and this is the command line's save.
                EnsureLevelRights(1, &db);
                out(QStringLiteral("Pengisian contoh data master selesai."));
            }
            return 0;
        }

        db.Connect();
        if (command == QLatin1String("check")) {
            out(QStringLiteral("Server   : %1:%2 (%3)")
                    .arg(db.HostName)
                    .arg(db.Port)
                    .arg(db.OpenScalar(QStringLiteral("SELECT VERSION()"), ftString).toString()));
            out(QStringLiteral("Database : %1").arg(name));
            try {
                const QString aver = db.OpenScalar(QStringLiteral("select aver from applog where aid=1"), ftString).toString();
                const QVariant aupdate = db.OpenScalar(QStringLiteral("select aupdate from applog where aid=1"), ftVariant);
                out(QStringLiteral("Skema    : versi %1, diperbarui %2")
                        .arg(aver.isEmpty() ? QStringLiteral("-") : aver,
                             aupdate.isNull() ? QStringLiteral("-")
                                              : FormatDate(QStringLiteral("yyyy-mm-dd hh:nn:ss"), aupdate.toDateTime())));
            } catch (const EDatabaseError& e) {
                if (e.errorCode() != KvErr::NoSuchTable)
                    throw;
                out(QStringLiteral("Skema    : tanpa catatan versi (jalankan: lumbara-admin upgrade)"));
            }
        } else if (command == QLatin1String("empty") || command == QLatin1String("sample")) {
            if (!parser.isSet(yes)) {
                err(QStringLiteral("Semua data barang, transaksi dan pengguna di database %1 akan dihapus. "
                                   "Ulangi dengan --yes untuk melanjutkan.")
                        .arg(name));
                return 2;
            }
            out(QStringLiteral("Mengosongkan data...."));
            if (command == QLatin1String("empty")) {
                EmptyDatabase(&db);
            } else {
                out(QStringLiteral("Mengisi contoh data master..."));
                FillSampleData(&db);
            }
            EnsureLevelRights(1, &db);
            out(QStringLiteral("Selesai."));
        } else if (command == QLatin1String("upgrade")) {
            const TUpgradeResult r = UpgradeSchema(&db);
            if (r.queued.isEmpty() && !r.procedureScriptRun)
                out(QStringLiteral("Skema sudah terbaru."));
            else
                out(QStringLiteral("Skema diperbarui: %1 perintah, %2 dilewati karena sudah ada atau gagal.")
                        .arg(r.queued.size())
                        .arg(r.errors.size()));
        }
        return 0;
    } catch (const std::exception& e) {
        return fail(e);
    }
}
