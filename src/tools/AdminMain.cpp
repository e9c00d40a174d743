// lumbara-admin: the database commands of the settings dialog for the command line.
#include "Backup.h"
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvFunctions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdio>

namespace {

// Writes one line to standard output in the local 8-bit encoding, so the terminal shows the
// Indonesian text as it expects. err does the same on standard error, where every failure and
// warning goes so that scripts can keep the two apart.
void out(const QString& s) {
    std::fprintf(stdout, "%s\n", s.toLocal8Bit().constData());
}
void err(const QString& s) {
    std::fprintf(stderr, "%s\n", s.toLocal8Bit().constData());
}

// Turns a caught exception into a message on standard error and an exit status. A reachable server
// without the named database gives 3; every other failure gives 1. Database errors are tried first
// because only they carry an error code and the statement that failed.
int fail(const std::exception& e) {
    if (const auto* db = dynamic_cast<const EDatabaseError*>(&e)) {
        if (db->errorCode() == KvErr::UnknownDatabase) {
            err(QStringLiteral("Server terhubung tetapi database tidak ditemukan (%1)").arg(db->message()));
            return 3; // scripts create the database on this answer
        }
        // Server messages may carry CRLF line ends; they become plain newlines so the terminal
        // prints no stray carriage returns.
        err(DBErrorMessage(*db).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // The statement is cut to its first 500 characters, so one long dump line cannot flood the
        // console.
        if (!db->sql().isEmpty())
            err(QStringLiteral("Perintah SQL: %1").arg(db->sql().left(500)));
    } else if (const auto* kv = dynamic_cast<const EKvError*>(&e)) {
        err(kv->message());
    } else {
        err(QString::fromUtf8(e.what()));
    }
    return 1;
}

// Ctrl+C, or systemd stopping the timer's job: the running task stops and cleans up after itself
// (no half-written file, no option file with the password left behind).
volatile std::sig_atomic_t s_stopRequested = 0;
// Only sets the flag. s_stopRequested lives in this file's anonymous namespace, so only tasks
// handed consoleProgress() can see it, through its cancelled callback. Other commands run on to
// their end after Ctrl+C.
extern "C" void requestStop(int) {
    s_stopRequested = 1;
}

// A MariaDB option file: host, port, user, password and database of the [client] and
// [lumbara-admin] groups; values may be quoted, with backslash escapes.
bool readOptionFile(const QString& fileName, TKvDB& db, QString* error) {
    QFile file(fileName);
    // An unreadable file returns false with the reason in *error; main then prints it and exits
    // with 2.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("File %1 tidak dapat dibaca: %2").arg(fileName, file.errorString());
        return false;
    }
    // A file readable by group or others is still read; the program only warns.
    if (file.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup))
        err(QStringLiteral("Peringatan: %1 dapat dibaca pengguna lain; sebaiknya chmod 600.").arg(fileName));
    // inGroup starts false, so keys before the first group header are ignored.
    bool inGroup = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith(';'))
            continue;
        if (line.startsWith('[')) {
            // The group name sits between the brackets, trimmed and lowered: "[ Client ]" gives
            // "client". Any other group turns reading off until the next header.
            const QByteArray group = line.mid(1, line.indexOf(']') - 1).trimmed().toLower();
            inGroup = group == "client" || group == "lumbara-admin";
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Lines outside the two groups are skipped, and so are bare flags without '=' (skip-ssl,
        // for example).
        if (!inGroup || eq < 0)
            continue;
        // Keys are lowered and '_' becomes '-', so "Host", "HOST" and "host" all match. Keys other
        // than the five below are read and then dropped.
        const QByteArray key = line.left(eq).trimmed().toLower().replace('_', '-');
        QByteArray raw = line.mid(eq + 1).trimmed();
        QByteArray value;
        // A value is unquoted only when it is at least two bytes long and starts and ends with the
        // same quote character. For example, 'a\sb' gives "a b", while "abc' keeps its quotes as
        // written.
        if (raw.size() >= 2 && (raw.startsWith('"') || raw.startsWith('\'')) && raw.endsWith(raw.at(0))) {
            raw = raw.mid(1, raw.size() - 2);
            for (qsizetype i = 0; i < raw.size(); ++i) {
                if (raw[i] == '\\' && i + 1 < raw.size()) {
                    const char c = raw[++i];
                    value += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == 's' ? ' ' : c;
                } else {
                    value += raw[i];
                }
            }
        } else {
            // An unquoted value is taken as written, including any text after it on the line.
            value = raw;
        }
        const QString text = QString::fromUtf8(value);
        if (key == "host")
            db.HostName = text;
        else if (key == "port")
            db.Port = text.toInt();
        else if (key == "user")
            db.User = text;
        else if (key == "password")
            db.Password = text;
        else if (key == "database")
            db.Database = text;
    }
    // Returns true even when no key matched; the connection then keeps what setting.ini or the
    // defaults gave it.
    return true;
}

TBackupProgress consoleProgress() {
    TBackupProgress p;
    // One line per phase, with its size rounded up to whole KB. For example, a total of 1500 bytes
    // gives (1500+1023)/1024 = 2 KB, so a non-empty dump never shows 0 KB.
    p.phase = [](TBackupPhase phase, qint64 total, TProgressUnit unit) {
        QString line = PhaseText(phase);
        if (unit == TProgressUnit::Tables && total > 0)
            line += QStringLiteral(" (%1 tabel)").arg(total);
        else if (unit == TProgressUnit::Bytes && total > 0)
            line += QStringLiteral(" (%1 KB)").arg((total + 1023) / 1024);
        out(line + QStringLiteral("..."));
    };
    p.log = [](const QString& line) { out(line); };
    // Polled by the backup tasks; it turns true once SIGINT or SIGTERM has reached requestStop.
    p.cancelled = [] { return s_stopRequested != 0; };
    return p;
}

TBackupTarget targetOf(const TKvDB& db) {
    // One server of a cluster's list: the one connected to, else the first.
    return {db.CurrentHost(), db.CurrentPort(), db.User, db.Password, db.Database};
}

bool databaseExists(TKvDB& db, const QString& name) {
    // Counts the schemata with this name, which goes in through Quote as a string literal. Any
    // count above zero means the database exists. It needs an open connection; the create command
    // provides one through the mysql database.
    return db.OpenScalar(
                 QStringLiteral("SELECT COUNT(*) FROM information_schema.schemata WHERE schema_name = ") +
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
        "  upgrade   memperbarui skema database lama\n"
        "  backup    membuat file backup di folder backup (--folder, --keep N)\n"
        "  verify FILE   memeriksa file backup (--deep: dimuat ke database uji)\n"
        "  restore FILE  mengganti isi database dengan isi file (butuh --yes; file tanpa\n"
        "                manifest seperti .sql, .sql.gz dan backup lama juga butuh --legacy)\n"
        "  drop-side-db [NAMA]  tanpa NAMA: daftar database sisa restore; dengan NAMA: hapus (butuh --yes)\n"
        "  unpack FILE   membongkar dump SQL dari file .xwb di sebelahnya\n\n"
        "Koneksi: setting.ini di sebelah program (atau --settings), lalu --defaults-file (file opsi\n"
        "MariaDB, grup [client]: host, port, user, password, database), lalu opsi di bawah. Password\n"
        "sebaiknya lewat file, bukan --password (baris perintah terlihat oleh pengguna lain).\n\n"
        "--write-settings FILE menulis setting koneksi (server, port, user, password, database) ke FILE\n"
        "tanpa perintah lain; password disimpan seperti program menyimpannya.\n\n"
        "Status keluar: 0 berhasil, 1 gagal, 2 perintah salah atau butuh --yes, 3 database tidak "
        "ditemukan."));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("perintah"),
        QStringLiteral("check | create | empty | sample | upgrade | backup | verify | restore | "
                       "drop-side-db | unpack"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Nama server."),
                                  QStringLiteral("host"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port server."),
                                  QStringLiteral("port"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Username."),
                                  QStringLiteral("user"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password."),
                                      QStringLiteral("password"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("Nama database."),
                                      QStringLiteral("nama"));
    const QCommandLineOption sample(QStringLiteral("sample"),
                                    QStringLiteral("create: isi juga data contoh master."));
    const QCommandLineOption force(
        QStringLiteral("force"),
        QStringLiteral("create: buat ulang walaupun database sudah ada (data hilang)."));
    const QCommandLineOption yes(QStringLiteral("yes"),
                                 QStringLiteral("Setuju data dihapus (empty, sample)."));
    const QCommandLineOption writeSettings(QStringLiteral("write-settings"),
                                           QStringLiteral("Tulis setting koneksi ke file setting.ini ini."),
                                           QStringLiteral("file"));
    const QCommandLineOption settings(
        QStringLiteral("settings"),
        QStringLiteral("setting.ini (atau foldernya) yang dibaca, bukan yang di sebelah program."),
        QStringLiteral("file"));
    const QCommandLineOption defaultsFile(QStringLiteral("defaults-file"),
                                          QStringLiteral("File opsi MariaDB dengan koneksi dan password."),
                                          QStringLiteral("file"));
    const QCommandLineOption folder(
        QStringLiteral("folder"),
        QStringLiteral("backup: folder tujuan (bawaan: [backup] directory di setting.ini)."),
        QStringLiteral("folder"));
    const QCommandLineOption keep(
        QStringLiteral("keep"),
        QStringLiteral("backup: simpan N backup terbaru (ditambah yang pertama tiap bulan, "
                       "12 bulan terakhir); yang lain dihapus setelah backup berhasil."),
        QStringLiteral("N"));
    const QCommandLineOption deep(QStringLiteral("deep"),
                                  QStringLiteral("verify: muat ke database uji dan bandingkan."));
    const QCommandLineOption legacy(
        QStringLiteral("legacy"),
        QStringLiteral("restore: terima file tanpa manifest (.sql, .sql.gz, backup lama)."));
    parser.addOptions({host, port, user, password, database, sample, force, yes, writeSettings, settings,
                       defaultsFile, folder, keep, deep, legacy});
    // process() handles --help and unknown options itself and ends the program there.
    parser.process(app);

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    // known lists the commands that take no further argument; withFile lists those that need
    // exactly one file.
    const bool known =
        QStringList{"check", "create", "empty", "sample", "upgrade", "backup"}.contains(command);
    const bool withFile = QStringList{"verify", "restore", "unpack"}.contains(command);
    // Writing the settings is a task of its own, without a command.
    const bool valid = parser.isSet(writeSettings)                ? args.isEmpty()
                       : command == QLatin1String("drop-side-db") ? args.size() <= 2
                       : withFile                                 ? args.size() == 2
                                                                  : args.size() == 1 && known;
    if (!valid) {
        // Wrong usage exits with 2, apart from the 1 of a failure, so scripts can tell the two
        // apart.
        err(QStringLiteral("Perintah tidak dikenal. Lihat: lumbara-admin --help"));
        return 2;
    }

    // The handlers go in only once the arguments are valid. From here on, Ctrl+C sets the flag
    // instead of ending the process at once.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    // Unpacking needs no server.
    if (command == QLatin1String("unpack")) {
        try {
            out(QStringLiteral("Dump dibongkar ke %1").arg(UnpackBackup(args.value(1))));
            return 0;
        } catch (const std::exception& e) {
            return fail(e);
        }
    }

    TKvDB db;
    if (parser.isSet(settings)) {
        const QFileInfo info(parser.value(settings));
        if (!info.isDir() && info.fileName() != QLatin1String("setting.ini")) {
            err(QStringLiteral("--settings: berikan setting.ini atau foldernya"));
            return 2;
        }
        db.setSettingsFolder(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    }
    // setting.ini beside the program, else the bundled server.
    if (!db.LoadSettings()) {
        // Used when no settings could be loaded: the local bundled server and the root user, with
        // a fixed password given only to root when none is set. The database name is always reset
        // to the default.
        db.HostName = db.HostName.isEmpty() ? QStringLiteral("127.0.0.1") : db.HostName;
        db.User = db.User.isEmpty() ? QStringLiteral("root") : db.User;
        db.Password = db.Password.isEmpty() && db.User == QLatin1String("root") ? QStringLiteral("tulip27")
                                                                                : db.Password;
        db.Database = QStringLiteral("data_lumbarapos");
    }
    // Later sources override earlier ones: setting.ini, then the option file, then each
    // command-line option that is set.
    if (parser.isSet(defaultsFile)) {
        QString error;
        if (!readOptionFile(parser.value(defaultsFile), db, &error)) {
            err(error);
            return 2;
        }
    }
    if (parser.isSet(host))
        db.HostName = parser.value(host);
    if (parser.isSet(port)) {
        bool ok = false;
        db.Port = parser.value(port).toInt(&ok);
        // The port must be a number from 1 to 65535; "abc" or 70000 exits with 2.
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
    // The final database name after all overrides; every message and every command below acts on
    // it.
    const QString name = db.Database;

    // Saves the merged connection without contacting the server; a failure to write ends with
    // fail's status 1.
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
        if (command == QLatin1String("backup")) {
            // keepCount 0 means no retention: old backups are all kept.
            int keepCount = 0;
            if (parser.isSet(keep)) {
                bool ok = false;
                keepCount = parser.value(keep).toInt(&ok);
                if (!ok || keepCount < 1) {
                    err(QStringLiteral("--keep harus bilangan 1 atau lebih"));
                    return 2;
                }
            }
            const QString target =
                parser.isSet(folder) ? parser.value(folder) : BackupFolderSetting(db.settingsFileName());
            // CreateBackup throws on failure; the outer catch then ends with status 1, so
            // retention never runs after a failed backup.
            const TBackupResult r = CreateBackup(targetOf(db), target, consoleProgress());
            out(QStringLiteral("Backup selesai: %1").arg(r.file));
            // Retention works in the folder the new file actually landed in, which is not always
            // the --folder text, since the path is taken absolute.
            if (keepCount > 0)
                for (const QString& gone :
                     ApplyRetention(QFileInfo(r.file).absolutePath(), targetOf(db), keepCount))
                    out(QStringLiteral("Backup lama dihapus: %1").arg(gone));
            return 0;
        }
        if (command == QLatin1String("verify")) {
            const QString file = args.value(1);
            // --deep loads the dump into a test database on the server; a plain verify reads only
            // the file and needs no connection.
            const TVerifyResult r = parser.isSet(deep)
                                        ? VerifyBackupDeep(file, targetOf(db), consoleProgress())
                                        : VerifyBackup(file, consoleProgress());
            if (r.manifest)
                out(QStringLiteral("Backup database %1 dari %2:%3, dibuat %4, program %5, skema %6")
                        .arg(r.manifest->database, r.manifest->host)
                        .arg(r.manifest->port)
                        .arg(r.manifest->created.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                             r.manifest->programVersion,
                             r.manifest->schemaVersion.isEmpty() ? QStringLiteral("-")
                                                                 : r.manifest->schemaVersion));
            else
                out(QStringLiteral("File tanpa manifest (%1)")
                        .arg(r.kind == TBackupKind::OldContainer ? QStringLiteral("backup format lama")
                                                                 : QStringLiteral("dump SQL")));
            // ", lengkap" is added only when the file has its trailer.
            out(QStringLiteral("%1 tabel, %2 prosedur, dump %3 KB%4")
                    .arg(r.tables.size())
                    .arg(r.routines.size())
                    .arg((r.dumpSize + 1023) / 1024)
                    .arg(r.trailer ? QStringLiteral(", lengkap") : QString()));
            for (const QString& line : r.loadedRows)
                out(QStringLiteral("  ") + line);
            // Reaching this line means neither verify call threw; failures leave through the outer
            // catch.
            out(QStringLiteral("File backup baik."));
            return 0;
        }
        if (command == QLatin1String("restore")) {
            const QString file = args.value(1);
            // The kind is read before any question, so the --legacy check below can follow the
            // --yes check.
            const TBackupKind kind = BackupKindOf(file);
            // Other connections are counted before the --yes check, so the refusal already shows
            // how many sessions the restore would disturb.
            const int others = OtherConnections(targetOf(db), name, 0);
            // Without --yes nothing is touched and the exit status is 2.
            if (!parser.isSet(yes)) {
                err(QStringLiteral(
                        "Isi database %1 akan diganti dengan isi %2 (%3 koneksi lain sedang terhubung). "
                        "Tabel lama disimpan di database samping. Ulangi dengan --yes untuk melanjutkan.")
                        .arg(name, file)
                        .arg(others));
                return 2;
            }
            // Files without a manifest (old containers, plain dumps) need --legacy on top of
            // --yes.
            if (NeedsExtraConfirmation(kind) && !parser.isSet(legacy)) {
                err(QStringLiteral(
                        "%1 tidak memiliki manifest, sehingga isinya tidak dapat diperiksa sepenuhnya. "
                        "Ulangi dengan --legacy bila yakin.")
                        .arg(file));
                return 2;
            }
            if (others > 0)
                out(QStringLiteral("Peringatan: %1 koneksi lain sedang terhubung ke database %2.")
                        .arg(others)
                        .arg(name));
            const TRestoreResult r = RestoreBackup(file, targetOf(db), consoleProgress());
            // Restore warnings go to standard error but do not change the exit status.
            for (const QString& w : r.warnings)
                err(QStringLiteral("Peringatan: ") + w);
            // After the restore the tool connects and upgrades the schema, so a dump of an older
            // schema is brought up to date before the program opens it.
            db.Connect();
            UpgradeSchema(&db);
            out(QStringLiteral("Restore selesai: %1 tabel, %2 prosedur.").arg(r.tables).arg(r.routines));
            if (!r.sideDatabase.isEmpty())
                out(QStringLiteral("Data lama disimpan di database %1; hapus bila tidak diperlukan lagi:\n"
                                   "  lumbara-admin drop-side-db %1 --yes")
                        .arg(r.sideDatabase));
            return 0;
        }
        if (command == QLatin1String("drop-side-db")) {
            // With no name given, this only lists the leftover databases; it exits with 0 even
            // when there are none.
            if (args.size() == 1) {
                const QStringList names = LeftoverDatabases(targetOf(db), name);
                if (names.isEmpty())
                    out(QStringLiteral("Tidak ada database sisa restore untuk %1.").arg(name));
                for (const QString& n : names)
                    out(n);
                return 0;
            }
            if (!parser.isSet(yes)) {
                err(QStringLiteral("Database %1 akan dihapus. Ulangi dengan --yes untuk melanjutkan.")
                        .arg(args.value(1)));
                return 2;
            }
            // Dropping needs both a name and --yes; the name is passed exactly as typed.
            DropLeftoverDatabase(targetOf(db), args.value(1));
            out(QStringLiteral("Database %1 dihapus.").arg(args.value(1)));
            return 0;
        }
        if (command == QLatin1String("create")) {
            // Connects to the mysql system database, because the target database may not exist yet
            // and connecting to it would fail.
            db.Reconnect(db.HostName, db.Port, db.User, db.Password, QStringLiteral("mysql"));
            // An existing database without --force is refused with status 1, not 2, because the
            // command itself was well formed.
            if (databaseExists(db, name) && !parser.isSet(force)) {
                err(QStringLiteral(
                        "Database %1 sudah ada; tidak dibuat ulang (pakai --force untuk membuat ulang, "
                        "semua datanya akan hilang).")
                        .arg(name));
                return 1;
            }
            out(QStringLiteral("Mencoba membuat database %1...").arg(name));
            CreateDatabase(&db, name);
            out(QStringLiteral("Database berhasil dibuat."));
            if (parser.isSet(sample)) {
                // The sample data must go into the new database, so the connection moves there
                // first.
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

        // The remaining commands work inside the target database. If it is missing, Connect
        // throws, and fail turns UnknownDatabase into status 3.
        db.Connect();
        if (command == QLatin1String("check")) {
            out(QStringLiteral("Server   : %1:%2 (%3)")
                    .arg(db.HostName)
                    .arg(db.Port)
                    .arg(db.OpenScalar(QStringLiteral("SELECT VERSION()"), ftString).toString()));
            out(QStringLiteral("Database : %1").arg(name));
            // The schema version is read in its own try block: a missing applog table only means
            // the database was never upgraded. Any other database error is rethrown to the outer
            // catch.
            try {
                const QString aver =
                    db.OpenScalar(QStringLiteral("select aver from applog where aid=1"), ftString).toString();
                const QVariant aupdate =
                    db.OpenScalar(QStringLiteral("select aupdate from applog where aid=1"), ftVariant);
                out(QStringLiteral("Skema    : versi %1, diperbarui %2")
                        .arg(aver.isEmpty() ? QStringLiteral("-") : aver,
                             aupdate.isNull()
                                 ? QStringLiteral("-")
                                 : FormatDate(QStringLiteral("yyyy-mm-dd hh:nn:ss"), aupdate.toDateTime())));
            } catch (const EDatabaseError& e) {
                if (e.errorCode() != KvErr::NoSuchTable)
                    throw;
                out(QStringLiteral("Skema    : tanpa catatan versi (jalankan: lumbara-admin upgrade)"));
            }
        } else if (command == QLatin1String("empty") || command == QLatin1String("sample")) {
            // empty and sample both wipe goods, transactions and users, so each needs --yes.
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
            // The level-1 rights are restored after either wipe, as create --sample does, so the
            // administrator can still log in.
            EnsureLevelRights(1, &db);
            out(QStringLiteral("Selesai."));
        } else if (command == QLatin1String("upgrade")) {
            const TUpgradeResult r = UpgradeSchema(&db);
            // An empty queue with no procedure script run means nothing was due. Failed statements
            // are only counted; they do not change the exit status.
            if (r.queued.isEmpty() && !r.procedureScriptRun)
                out(QStringLiteral("Skema sudah terbaru."));
            else
                out(QStringLiteral("Skema diperbarui: %1 perintah, %2 dilewati karena sudah ada atau gagal.")
                        .arg(r.queued.size())
                        .arg(r.errors.size()));
        }
        // Every command that gets this far succeeded and exits with 0.
        return 0;
    } catch (const std::exception& e) {
        // Any exception from the commands ends here as status 1, or 3 for a missing database.
        return fail(e);
    }
}
