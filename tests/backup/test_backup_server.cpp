// Backup, verification and restore against the test server with the real mariadb-dump and
// mariadb: nothing of the shop's data may be lost, whatever goes wrong.
#include "BackupFixture.h"
#include "DumpReader.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

namespace {

// Every test shares one shop database and one backup of it, made once for the suite. Each test
// also gets its own folder and its own scratch databases, which TearDown drops whether the test
// passed or not.
class BackupServerTest : public ::testing::Test {
protected:
    // The process id in the name keeps two test runs on the same server apart. A failure here is
    // only recorded and leaves s_file empty, so SetUp stops every test at its first assertion
    // instead of running it against a missing shop.
    static void SetUpTestSuite() {
        s_shop = QStringLiteral("lt_backup_%1").arg(QCoreApplication::applicationPid());
        try {
            CreateShopDatabase(s_shop);
            s_backup = std::make_unique<QTemporaryDir>();
            s_file = CreateBackup(TestTarget(s_shop), s_backup->path()).file;
            // Taken right after the backup, these checksums and routine bodies are the reference
            // each restored copy is compared with through Differences.
            s_sums = TableChecksums(s_shop);
            s_bodies = RoutineBodies(s_shop);
        } catch (const EKvError& e) {
            ADD_FAILURE() << "Cannot prepare the shop and its backup: " << e.message().toStdString();
        }
    }
    // Dropping the shop and resetting s_backup remove both the database and the temporary folder
    // that holds the backup file.
    static void TearDownTestSuite() {
        DropDatabase(s_shop);
        s_backup.reset();
    }
    void SetUp() override {
        // An empty s_file means the suite setup failed, and the assertion ends the test before it
        // touches the server.
        ASSERT_FALSE(s_file.isEmpty());
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override {
        // Scratch databases go first, then any leftover database whose name carries the suite's
        // prefix, so side databases left by restores in a failing test do not stay on the server.
        for (const QString& name : m_drop)
            DropDatabase(name);
        for (const QString& name : LeftoverDatabases(TestTarget()))
            if (name.startsWith(QStringLiteral("lt_backup_")))
                DropDatabase(name);
    }

    // A database of the test's own, dropped at its end.
    QString scratch(const QString& name) {
        // For example, scratch("hidup") in process 4242 gives lt_backup_hidup_4242, which also
        // starts with the prefix TearDown sweeps.
        const QString full =
            QStringLiteral("lt_backup_%1_%2").arg(name).arg(QCoreApplication::applicationPid());
        // The name is recorded before the database exists, so TearDown drops it even when the test
        // stops while creating or filling it.
        m_drop.append(full);
        return full;
    }

    // A shop database in the state of the backup, as the live database of a restore.
    QString liveShop(const QString& name) {
        const QString live = scratch(name);
        // Restoring the suite's backup makes the database equal to s_sums and s_bodies. Dropping
        // what that restore left beside it means the test's own LeftoverDatabases checks see only
        // what its next restore leaves.
        RestoreBackup(s_file, TestTarget(live));
        for (const QString& side : LeftoverDatabases(TestTarget(), live))
            DropDatabase(side);
        return live;
    }

    static QString s_shop;
    // Owns the temporary folder that holds s_file until TearDownTestSuite.
    static std::unique_ptr<QTemporaryDir> s_backup;
    static QString s_file;
    // Has one entry per table of the shop, so its size is the table count the manifest is checked
    // against.
    static QMap<QString, QString> s_sums;
    static QMap<QString, QString> s_bodies;
    // A fresh folder per test for the backups that test writes.
    QTemporaryDir m_dir;
    // Names of the scratch databases TearDown drops.
    QStringList m_drop;
};

// Out-of-class definitions, which the static members need because they are not declared inline.
QString BackupServerTest::s_shop;
std::unique_ptr<QTemporaryDir> BackupServerTest::s_backup;
QString BackupServerTest::s_file;
QMap<QString, QString> BackupServerTest::s_sums;
QMap<QString, QString> BackupServerTest::s_bodies;

// The stock card's triggers of a database, and whether barang_saldo agrees with the card.
QStringList CardTriggers(const QString& database) {
    // The query runs on a session with no database and filters information_schema by the name as a
    // quoted string. ORDER BY 1 sorts by trigger name, so the result compares with OurCardTriggers
    // as a list.
    TServerSession s(TestTarget());
    QStringList names;
    for (const QStringList& r : s.rows(QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS "
                                                      "WHERE TRIGGER_SCHEMA = %1 AND EVENT_OBJECT_TABLE = "
                                                      "'kartu_stok' ORDER BY 1")
                                           .arg(Quote(database))))
        names.append(r.value(0));
    return names;
}

int BalanceMismatches(const QString& database) {
    // Counts on a connection of its own to the database; zero means every balance agrees with the
    // card.
    auto db = ConnectTestDB(database);
    return StockBalanceMismatches(db.get());
}

// Kept in alphabetical order to match the sorted result of CardTriggers.
const QStringList OurCardTriggers{QStringLiteral("kartu_stok_saldo_del"),
                                  QStringLiteral("kartu_stok_saldo_ins"),
                                  QStringLiteral("kartu_stok_saldo_upd")};

// The phases a task went through, in order.
struct PhaseLog {
    QList<TBackupPhase> phases;
    // The returned progress reports only phases and ignores counts and units. Its callback
    // captures this, so the PhaseLog must outlive the task it is passed to.
    TBackupProgress progress() {
        TBackupProgress p;
        p.phase = [this](TBackupPhase phase, qint64, TProgressUnit) { phases.append(phase); };
        return p;
    }
};

TEST_F(BackupServerTest, RoundTripIntoANewNameKeepsEveryTableAndProcedure) {
    // Lower bounds on tables and routines keep the comparisons below from passing on a shop that
    // is nearly empty.
    ASSERT_GT(s_sums.size(), 40);
    ASSERT_GT(s_bodies.size(), 5);
    // The shop has a stock card kept in balance by triggers: what a restore must move with care.
    ASSERT_EQ(CardTriggers(s_shop), OurCardTriggers);
    // A non-empty barang_saldo makes the later BalanceMismatches checks count real rows.
    ASSERT_GT(ConnectTestDB(s_shop)
                  ->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM barang_saldo"), ftInteger)
                  .toInt(),
              0);
    // The manifest must name the source database and list as many tables as were checksummed.
    const TVerifyResult verified = VerifyBackup(s_file);
    ASSERT_TRUE(verified.manifest.has_value());
    EXPECT_EQ(verified.manifest->database, s_shop);
    EXPECT_EQ(verified.manifest->tables.size(), s_sums.size());
    // The backup file must carry no read permission for group or others.
    EXPECT_EQ(QFile::permissions(s_file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    // Into a name that needs quoting as an identifier and as a string.
    const QString copy = scratch(QStringLiteral("salin'an"));
    PhaseLog log;
    // A name that does not exist yet is created, and no side database is needed.
    const TRestoreResult r = RestoreBackup(s_file, TestTarget(copy), log.progress());
    EXPECT_TRUE(r.created);
    EXPECT_TRUE(r.sideDatabase.isEmpty());
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QLatin1Char('\n')).toStdString();
    // Even into a new name, the restore runs through Menukar after MemeriksaHasil.
    EXPECT_EQ(log.phases, (QList<TBackupPhase>{TBackupPhase::Memeriksa, TBackupPhase::Memuat,
                                               TBackupPhase::MemeriksaHasil, TBackupPhase::Menukar,
                                               TBackupPhase::Selesai}));
    // Differences gives an empty string when the two maps agree.
    EXPECT_EQ(Differences(s_sums, TableChecksums(copy)), "");
    EXPECT_EQ(Differences(s_bodies, RoutineBodies(copy)), "");
    EXPECT_EQ(CardTriggers(copy), OurCardTriggers);
    EXPECT_EQ(BalanceMismatches(copy), 0);
    EXPECT_TRUE(LeftoverDatabases(TestTarget(), copy).isEmpty());

    // And back up again from there: the database with a quote in its name.
    const TBackupResult again = CreateBackup(TestTarget(copy), m_dir.path());
    EXPECT_TRUE(QFileInfo(again.file).fileName().contains(copy));
    // VerifyBackupDeep loads the file on the server, and having one loaded entry per table shows
    // every table of the shop came through.
    const TVerifyResult deep = VerifyBackupDeep(again.file, TestTarget());
    EXPECT_EQ(deep.loadedRows.size(), s_sums.size());
    // Neither the second backup nor its deep check may leave a database beside copy.
    EXPECT_TRUE(LeftoverDatabases(TestTarget(), copy).isEmpty());
}

TEST_F(BackupServerTest, RestoreOverTheLiveDatabaseKeepsItsOldTablesAside) {
    // After the live shop is restored, a row is added, a procedure dropped and a table created:
    // changes the backup does not have.
    const QString live = liveShop(QStringLiteral("hidup"));
    auto db = ConnectTestDB(live);
    db->Execute(QStringLiteral("INSERT INTO merk (merk) VALUES ('Baru sesudah backup')"));
    db->Execute(QStringLiteral("DROP PROCEDURE sp_kode"));
    db->Execute(QStringLiteral("CREATE TABLE catatan_sendiri (id int primary key)"));
    db.reset();

    // The name exists, so nothing is created and the old tables are moved to a side database.
    const TRestoreResult r = RestoreBackup(s_file, TestTarget(live));
    EXPECT_FALSE(r.created);
    ASSERT_FALSE(r.sideDatabase.isEmpty());
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QLatin1Char('\n')).toStdString();
    // Live must equal the backup again in its tables and routines.
    EXPECT_EQ(Differences(s_sums, TableChecksums(live)), "");
    EXPECT_EQ(Differences(s_bodies, RoutineBodies(live)), "");
    EXPECT_EQ(CardTriggers(live), OurCardTriggers);
    EXPECT_EQ(BalanceMismatches(live), 0);
    // The old tables keep their triggers where they went.
    EXPECT_EQ(CardTriggers(r.sideDatabase), OurCardTriggers);
    // The old state is whole in the side database, own table included, until it is dropped.
    auto side = ConnectTestDB(r.sideDatabase);
    // The row added after the backup is found only in the side database, and the table the backup
    // never had is there too, with no rows.
    EXPECT_EQ(side->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM merk WHERE merk = 'Baru sesudah backup'"),
                               ftInteger)
                  .toInt(),
              1);
    EXPECT_EQ(side->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM catatan_sendiri"), ftInteger).toInt(), 0);
    side.reset();
    // The side database is the only leftover of live.
    EXPECT_EQ(LeftoverDatabases(TestTarget(), live), QStringList{r.sideDatabase});
    // DropLeftoverDatabase refuses the live database itself with EBackupError, and live must still
    // be intact after the side database is dropped.
    EXPECT_THROW(DropLeftoverDatabase(TestTarget(), live), EBackupError);
    DropLeftoverDatabase(TestTarget(), r.sideDatabase);
    EXPECT_TRUE(LeftoverDatabases(TestTarget(), live).isEmpty());
    EXPECT_EQ(Differences(s_sums, TableChecksums(live)), "");
}

TEST_F(BackupServerTest, AFileThatFailsLeavesTheLiveDatabaseUntouched) {
    const QString live = liveShop(QStringLiteral("tetap"));
    // The dump as it is, and the same dump failing at its last statement: it verifies, but
    // cannot be loaded.
    QByteArray sql;
    {
        // The reader yields the dump in pieces, and an empty piece marks the end.
        TDumpReader reader(s_file);
        for (QByteArray piece = reader.read(); !piece.isEmpty(); piece = reader.read())
            sql += piece;
    }
    // lastIndexOf gives -1 when the trailer is missing, so the assertion also proves the marker
    // was found.
    const qsizetype trailer = sql.lastIndexOf("-- Dump completed");
    ASSERT_GT(trailer, 0);
    QByteArray failingAtTheEnd = sql;
    // The statement goes just before the trailer, so everything else in the dump loads and the
    // failure comes at the very end.
    failingAtTheEnd.insert(trailer, "INSERT INTO tabel_yang_tidak_ada VALUES (1);\n");

    struct Case {
        const char* what;
        std::function<void(const QString& file)> make;
        bool loads; // whether the restore gets as far as loading
    };
    // Builds a maker that reads the good backup, applies one change to its bytes and writes the
    // result to the case's file.
    const auto copyWith = [](const std::function<void(QByteArray&)>& change) {
        return [change](const QString& file) {
            QByteArray data = ReadAll(s_file);
            change(data);
            WriteAll(file, data);
        };
    };
    // The first three cases must fail before Memuat: one bit flipped 3000 bytes before the end,
    // half the file cut off, and bytes of no dump at all. The fourth is written with the good
    // manifest and must reach Memuat and fail there.
    const Case cases[] = {
        {"a flipped byte",
         copyWith([](QByteArray& a) { a[a.size() - 3000] = char(a[a.size() - 3000] ^ 0x01); }), false},
        {"a cut-off end", copyWith([](QByteArray& a) { a.chop(a.size() / 2); }), false},
        {"a file of another kind", [](const QString& file) { WriteAll(file, QByteArray(2048, '\x07')); },
         false},
        {"a dump failing at its last statement",
         [&](const QString& file) {
             // The dump with the failing statement is written under the manifest of the good
             // backup, and verifying it must not throw.
             WriteBackupFile(file, failingAtTheEnd, *VerifyBackup(s_file).manifest);
             VerifyBackup(file); // a sound file
         },
         true},
    };
    // Every case writes the same file name in m_dir, overwriting the one before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = m_dir.filePath(QStringLiteral("uji.sql.xwb"));
        c.make(file);
        PhaseLog log;
        try {
            // Each case must throw; returning normally counts as a failure.
            RestoreBackup(file, TestTarget(live), log.progress());
            ADD_FAILURE() << "restored";
        } catch (const EBackupError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Restore gagal"))) << e.message().toStdString();
            // Only the loading case gets far enough for the server's error, which names the
            // missing table.
            if (c.loads) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("tabel_yang_tidak_ada")))
                    << e.message().toStdString();
            }
        }
        // Damage is found before a single statement reaches the server.
        EXPECT_EQ(log.phases.contains(TBackupPhase::Memuat), c.loads);
        // No case reaches Menukar, so the live tables are never replaced. The checks below confirm
        // live still equals the backup and has no side database.
        EXPECT_FALSE(log.phases.contains(TBackupPhase::Menukar));
        EXPECT_EQ(Differences(s_sums, TableChecksums(live)), "");
        EXPECT_EQ(Differences(s_bodies, RoutineBodies(live)), "");
        EXPECT_TRUE(LeftoverDatabases(TestTarget(), live).isEmpty());
    }
}

// The swap itself fails (a view in the live database has the name of a table of the file) after
// the live card's triggers were taken off for it: they are back, and nothing else changed.
TEST_F(BackupServerTest, AFailedSwapPutsTheLiveTriggersBack) {
    // A view named merk now stands where the backup has a table, and the table itself is renamed
    // to merk_asli.
    const QString live = liveShop(QStringLiteral("tukar"));
    auto db = ConnectTestDB(live);
    db->Execute(QStringLiteral("RENAME TABLE merk TO merk_asli"));
    db->Execute(QStringLiteral("CREATE VIEW merk AS SELECT * FROM merk_asli"));
    db.reset();
    // Live no longer matches s_sums, so its own checksums, taken now, are what must survive the
    // failed swap.
    const auto sums = TableChecksums(live);
    PhaseLog log;
    try {
        RestoreBackup(s_file, TestTarget(live), log.progress());
        ADD_FAILURE() << "restored";
    } catch (const EBackupError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Restore gagal"))) << e.message().toStdString();
    }
    // Reaching Menukar shows the failure came during the swap and not before it.
    EXPECT_TRUE(log.phases.contains(TBackupPhase::Menukar));
    // The card's triggers, taken off for the swap, are back, and the balances still agree.
    EXPECT_EQ(CardTriggers(live), OurCardTriggers);
    EXPECT_EQ(Differences(sums, TableChecksums(live)), "");
    EXPECT_EQ(BalanceMismatches(live), 0);
    EXPECT_TRUE(LeftoverDatabases(TestTarget(), live).isEmpty());
}

TEST_F(BackupServerTest, CancellingABackupMidwayLeavesNoFile) {
    // Batal once the dump has done a few tables.
    qint64 tablesDone = 0;
    TBackupProgress p;
    // Each new phase resets the count, so cancelled turns true only after three units of advance
    // within one phase.
    p.phase = [&tablesDone](TBackupPhase, qint64, TProgressUnit) { tablesDone = 0; };
    p.advance = [&tablesDone](qint64 done) { tablesDone = done; };
    p.cancelled = [&tablesDone] { return tablesDone >= 3; };
    // The cancel surfaces as EBackupCancelled.
    EXPECT_THROW(CreateBackup(TestTarget(s_shop), m_dir.path(), p), EBackupCancelled);
    EXPECT_GE(tablesDone, 3);
    // No finished or partial backup file stays in the folder.
    EXPECT_EQ(FilesIn(m_dir.path()), QStringList());
}

TEST_F(BackupServerTest, CancellingARestoreMidwayLeavesTheLiveDatabaseUntouched) {
    const QString live = liveShop(QStringLiteral("batal"));
    bool loading = false;
    TBackupProgress p;
    // loading is true only while the latest reported phase is Memuat, so cancelled asks to stop
    // from the start of loading and stops asking at any later phase.
    p.phase = [&loading](TBackupPhase phase, qint64, TProgressUnit) {
        loading = phase == TBackupPhase::Memuat;
    };
    // Batal once some of the dump has gone to the server.
    p.cancelled = [&loading] { return loading; };
    EXPECT_THROW(RestoreBackup(s_file, TestTarget(live), p), EBackupCancelled);
    // Cancelling during the load leaves live equal to the backup, with no side database.
    EXPECT_EQ(Differences(s_sums, TableChecksums(live)), "");
    EXPECT_TRUE(LeftoverDatabases(TestTarget(), live).isEmpty());
}

// Balances that disagree with the card, as writes of other workstations in the moment the
// triggers are off around the swap would leave them, are counted again from the card.
TEST_F(BackupServerTest, BalancesAgreeWithTheCardAfterARestore) {
    const QString source = liveShop(QStringLiteral("saldo"));
    auto db = ConnectTestDB(source);
    // Adding 7 to every balance and deleting one balance row makes barang_saldo disagree with the
    // card, which the assertion confirms.
    db->Execute(QStringLiteral("UPDATE barang_saldo SET stok = stok + 7"));
    db->Execute(QStringLiteral("DELETE FROM barang_saldo ORDER BY kodebarang LIMIT 1"));
    ASSERT_GT(StockBalanceMismatches(db.get()), 0);
    db.reset();
    // The backup holds that disagreement, so the restore below must recount to reach zero
    // mismatches.
    const QString file = CreateBackup(TestTarget(source), m_dir.path()).file;

    const QString copy = scratch(QStringLiteral("saldo_salin"));
    QStringList log;
    TBackupProgress p;
    // Only the log callback is set, and the recount must announce itself through it.
    p.log = [&log](const QString& line) { log.append(line); };
    const TRestoreResult r = RestoreBackup(file, TestTarget(copy), p);
    EXPECT_TRUE(r.warnings.isEmpty()) << r.warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(BalanceMismatches(copy), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Saldo stok dihitung ulang dari kartu stok")))
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(CardTriggers(copy), OurCardTriggers);
}

// The command lines of this process's children, read while they run.
QStringList childCommandLines() {
    QStringList lines;
    const QString self = QString::number(QCoreApplication::applicationPid());
    // Scans /proc, so this works only on Linux; process ids are read as directory names.
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        // In stat, the command name sits in parentheses and may contain spaces or ')', so fields
        // are split after the last ')' and the space that follows it. There, fields[0] is the
        // state and fields[1] the parent pid.
        const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
        // Only direct children of this process count. /proc/self never matches, and directories
        // that are not processes fail to open.
        if (fields.value(1) != self.toLatin1())
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        // cmdline separates arguments with NUL bytes, and turning them into spaces gives one
        // searchable line.
        if (cmdline.open(QIODevice::ReadOnly))
            lines.append(QString::fromUtf8(cmdline.readAll().replace('\0', ' ')));
    }
    return lines;
}

TEST_F(BackupServerTest, PasswordsNeverReachACommandLineAndTheirFileGoes) {
    // An account of its own whose password needs every escape an option file has.
    const QString user = QStringLiteral("lt_bk_%1").arg(QCoreApplication::applicationPid());
    // The password holds double quotes, a backslash, '#', ';', an apostrophe and a space.
    const QString password = QStringLiteral("R4hasia \"kutip\" \\miring# ;titik'");
    auto admin = ConnectTestDB();
    // The user gets all privileges so the tools can dump and load under it.
    admin->Execute(
        QStringLiteral("CREATE OR REPLACE USER %1@'%' IDENTIFIED BY %2").arg(Quote(user), Quote(password)));
    admin->Execute(QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO %1@'%'").arg(Quote(user)));
    TBackupTarget target = TestTarget(s_shop);
    target.user = user;
    target.password = password;

    // Looked at all the time the tools run (the tasks keep the event loop going).
    QStringList seen;
    QTimer watch;
    // The timer fires every millisecond, but only while the event loop runs, and each firing adds
    // the command lines of the children alive at that moment.
    QObject::connect(&watch, &QTimer::timeout, [&seen] { seen += childCommandLines(); });
    watch.start(1);
    const TBackupResult backup = CreateBackup(target, m_dir.path());
    const QString live = scratch(QStringLiteral("rahasia"));
    target.database = live;
    RestoreBackup(backup.file, target);
    watch.stop();
    admin->Execute(QStringLiteral("DROP USER %1@'%'").arg(Quote(user)));

    // Only lines naming a dump or client tool count. The space after mariadb and mysql makes those
    // two alternatives need the bare client name followed by its arguments.
    const QStringList tools =
        seen.filter(QRegularExpression(QStringLiteral("mariadb-dump|mysqldump|mariadb |mysql ")));
    // Without this, a timer that never saw a tool would let the loop below pass on nothing.
    ASSERT_FALSE(tools.isEmpty()) << "no tool seen running";
    QStringList optionFiles;
    for (const QString& line : tools) {
        EXPECT_FALSE(line.contains(password)) << line.toStdString();
        // A fragment of the password is checked too, which catches the password written in an
        // escaped form.
        EXPECT_FALSE(line.contains(QStringLiteral("R4hasia"))) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("--protocol=TCP"))) << line.toStdString();
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("--defaults-file=(\\S+)")).match(line);
        // Each tool run must take its credentials from a --defaults-file, whose path is kept for
        // the check below.
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        optionFiles.append(m.captured(1));
    }
    // Once the tasks are done, every option file and the folder it sat in must be gone.
    for (const QString& file : optionFiles) {
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath())) << file.toStdString();
    }
    EXPECT_EQ(Differences(s_sums, TableChecksums(live)), "");
}

TEST_F(BackupServerTest, AFailedBackupLeavesNoFileExitsNonZeroAndDeletesNothing) {
    const TestServerAddress a = TestServer();
    // Backups of earlier years that a successful run with --keep 1 would delete.
    const QStringList old{
        QStringLiteral("%1_%2_%3_20200101_0000.sql.xwb").arg(a.host).arg(a.port).arg(s_shop),
        QStringLiteral("%1_%2_%3_20200102_0000.sql.xwb").arg(a.host).arg(a.port).arg(s_shop)};
    // folderExists chooses between the real backup folder and a name that is never created, and
    // succeeds selects which checks apply.
    struct Case {
        const char* what;
        QString password;
        int port;
        QString database;
        bool folderExists;
        bool succeeds;
    };
    // Each case changes one thing from the working setup, which the last case uses unchanged.
    const Case cases[] = {
        {"wrong password", QStringLiteral("salah"), a.port, s_shop, true, false},
        {"server not answering", a.password, 1, s_shop, true, false},
        {"missing database", a.password, a.port, QStringLiteral("lt_tidak_ada_sama_sekali"), true, false},
        {"missing folder", a.password, a.port, s_shop, false, false},
        {"all well", a.password, a.port, s_shop, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString folder = c.folderExists ? dir.filePath(QStringLiteral("backup"))
                                              : dir.filePath(QStringLiteral("tidak-ada"));
        // The backup folder and its two old files exist in every case, even when the run is
        // pointed at the missing folder, so the old files show whether anything was deleted.
        QDir().mkpath(dir.filePath(QStringLiteral("backup")));
        for (const QString& name : old)
            WriteAll(dir.filePath(QStringLiteral("backup/") + name), "lama");
        // The password comes from an option file, as a scheduled backup gives it.
        const QString options = dir.filePath(QStringLiteral("admin.cnf"));
        // The password is written in double quotes inside the option file; host and user come from
        // the test server, and the port from the case.
        WriteAll(options, QStringLiteral("[client]\nhost=%1\nport=%2\nuser=%3\npassword=\"%4\"\n")
                              .arg(a.host)
                              .arg(c.port)
                              .arg(a.user, c.password)
                              .toUtf8());
        QFile::setPermissions(options, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QProcess admin;
        // The command runs as a separate process, so only its exit code, its output and the files
        // it leaves are checked.
        admin.start(QStringLiteral(LUMBARA_ADMIN_PATH),
                    {QStringLiteral("backup"), QStringLiteral("--settings"), dir.path(),
                     QStringLiteral("--defaults-file"), options, QStringLiteral("--database"), c.database,
                     QStringLiteral("--folder"), folder, QStringLiteral("--keep"), QStringLiteral("1")});
        // A run longer than 120 seconds fails the whole test at once.
        ASSERT_TRUE(admin.waitForFinished(120000)) << admin.errorString().toStdString();
        const QString output =
            QString::fromUtf8(admin.readAllStandardOutput() + admin.readAllStandardError());
        const QStringList files = FilesIn(dir.filePath(QStringLiteral("backup")));
        if (c.succeeds) {
            EXPECT_EQ(admin.exitCode(), 0) << output.toStdString();
            // One file means both old backups were removed by --keep 1, and the new one, which
            // VerifyBackup must accept, is the only file left.
            ASSERT_EQ(files.size(), 1) << files.join(QLatin1Char(' ')).toStdString();
            EXPECT_FALSE(old.contains(files.first()));
            VerifyBackup(dir.filePath(QStringLiteral("backup/") + files.first()));
        } else {
            EXPECT_NE(admin.exitCode(), 0) << output.toStdString();
            EXPECT_TRUE(output.contains(QStringLiteral("Backup gagal"))) << output.toStdString();
            // Every failure must leave exactly the two old files, with no new or partial file, and
            // must not create the missing folder.
            EXPECT_EQ(files, old);
            EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("tidak-ada"))));
        }
    }
}

// A backup folder on a file system of its own that is full, or mounted read-only (permissions
// alone do not stop root): the backup fails with the reason and leaves nothing there.
TEST_F(BackupServerTest, AFullOrReadOnlyFolderFailsAndLeavesNothing) {
    struct Case {
        const char* what;
        const char* options;
        const char* reason;
    };
    // A 16k tmpfs has too little room for the dump, the second is a read-only tmpfs, and reason is
    // the text the error must contain.
    const Case cases[] = {{"full", "size=16k", "disk penuh"},
                          {"read-only", "ro,size=1m", "tidak dapat ditulisi"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir mountPoint;
        QProcess mount;
        mount.start(QStringLiteral("mount"),
                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                     QString::fromLatin1(c.options), QStringLiteral("tmpfs"), mountPoint.path()});
        // Mounting needs root; without it the test is skipped, which also ends the remaining
        // cases.
        if (!mount.waitForFinished(10000) || mount.exitStatus() != QProcess::NormalExit ||
            mount.exitCode() != 0)
            GTEST_SKIP() << "cannot mount a small file system here (needs root)";
        // The guard unmounts when the iteration ends, including after an assertion failure or an
        // exception.
        const auto unmount =
            qScopeGuard([&mountPoint] { QProcess::execute(QStringLiteral("umount"), {mountPoint.path()}); });
        try {
            CreateBackup(TestTarget(s_shop), mountPoint.path());
            ADD_FAILURE() << "backed up";
        } catch (const EBackupError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Backup gagal: ")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason))) << e.message().toStdString();
        }
        // Nothing, not even a partial file, may remain on the small file system.
        EXPECT_EQ(FilesIn(mountPoint.path()), QStringList())
            << FilesIn(mountPoint.path()).join(u' ').toStdString();
    }
}

TEST_F(BackupServerTest, TwoBackupsInOneMinuteGetTheirOwnNames) {
    // The second backup comes 20 seconds after the first, still within the same minute. File names
    // carry the time only to the minute, so the second one gets the suffix _2.
    const QDateTime minute(QDate(2026, 12, 13), QTime(9, 30, 5));
    const QString first = CreateBackup(TestTarget(s_shop), m_dir.path(), {}, minute).file;
    const QString second = CreateBackup(TestTarget(s_shop), m_dir.path(), {}, minute.addSecs(20)).file;
    EXPECT_TRUE(first.endsWith(QStringLiteral("_20261213_0930.sql.xwb"))) << first.toStdString();
    EXPECT_TRUE(second.endsWith(QStringLiteral("_20261213_0930_2.sql.xwb"))) << second.toStdString();
    // Both files exist side by side, so the second did not overwrite the first.
    EXPECT_EQ(FilesIn(m_dir.path()).size(), 2);
}

} // namespace
