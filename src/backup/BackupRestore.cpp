/*
 * Loads a backup file's SQL into a new database beside the target and, for a restore, swaps its
 * tables in with one RENAME TABLE while the old tables move to a side database. Every entry point
 * first reads the whole file through TDumpReader in verifyWith; loadInto then pipes the SQL
 * through TDumpFilter into a client process on the staging database, checkStaged compares what
 * arrived with the manifest or the dump's own lists, and RestoreBackup moves tables, triggers and
 * routines, putting back dropped live triggers if the swap fails. Staging, side and scratch
 * databases are named by besideName, which leftoverPattern recognises so leftovers can be listed
 * and dropped.
 */
#include "Backup.h"

#include "ClientTool.h"
#include "DumpText.h"
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvFunctions.h"
#include "KvStockBalance.h"
#include "ProgressSink.h"
#include "ServerSession.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString RestoreFailed = QStringLiteral("Restore gagal");
// loadInto reads more of the file only while the client's unwritten input is below this 1 MiB, so
// memory stays bounded however fast the file reads.
constexpr qint64 WriteAhead = 1024 * 1024;

// Databases a restore or deep verification makes beside database: <name>_<kind>_yyyymmdd_HHmmss,
// the name shortened so that the whole stays within the server's 64 characters.
QString besideName(const QString& database, const QString& kind, const QDateTime& when) {
    const QString suffix =
        QLatin1Char('_') + kind + QLatin1Char('_') + when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    // The suffix is 21 characters for "lama" or "muat" (1 + 4 + 1 + 15), so at most 43 characters
    // of the database name stay; "pos" with "muat" gives "pos_muat_" followed by the time.
    return database.left(64 - suffix.size()) + suffix;
}

const QRegularExpression& leftoverPattern() {
    // Anchored at the end, with 8 and 6 digits, so it matches exactly the suffixes besideName
    // makes for its three kinds.
    static const QRegularExpression p(QStringLiteral("_(lama|muat|uji)_\\d{8}_\\d{6}$"));
    return p;
}

QString qualified(const QString& database, const QString& name) {
    return QuoteIdentifier(database) + QLatin1Char('.') + QuoteIdentifier(name);
}

struct TObjects {
    QStringList tables; // renamable: base tables and sequences
    QStringList views;
    QStringList routines; // "PROCEDURE name"
    QStringList triggers; // in the order they fire per table and event
};

// Routines come as "TYPE name", the form the manifest uses and routineDefinitions splits; triggers
// are ordered by table, timing, event and action order, so recreating them in list order keeps
// their firing order.
TObjects objectsOf(TServerSession& s, const QString& database) {
    TObjects o;
    const QString schema = Quote(database);
    for (const QStringList& r :
         s.rows(QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES "
                               "WHERE TABLE_SCHEMA = %1 ORDER BY TABLE_NAME")
                    .arg(schema))) {
        // Anything not a view, base tables and sequences, goes to tables, the list RENAME TABLE
        // moves.
        if (r.value(1) == QLatin1String("VIEW"))
            o.views.append(r.value(0));
        else
            o.tables.append(r.value(0));
    }
    for (const QStringList& r :
         s.rows(QStringLiteral("SELECT ROUTINE_TYPE, ROUTINE_NAME FROM information_schema.ROUTINES "
                               "WHERE ROUTINE_SCHEMA = %1 ORDER BY ROUTINE_TYPE, ROUTINE_NAME")
                    .arg(schema)))
        o.routines.append(r.value(0) + QLatin1Char(' ') + r.value(1));
    for (const QStringList& r : s.rows(
             QStringLiteral("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = %1 "
                            "ORDER BY EVENT_OBJECT_TABLE, ACTION_TIMING, EVENT_MANIPULATION, ACTION_ORDER")
                 .arg(schema)))
        o.triggers.append(r.value(0));
    return o;
}

struct TRoutineDef {
    QString kind; // PROCEDURE, FUNCTION or TRIGGER
    QString name;
    QString sqlMode;
    QString create;
};

QList<TRoutineDef> routineDefinitions(TServerSession& s, const QString& database,
                                      const QStringList& routines) {
    QList<TRoutineDef> defs;
    for (const QString& r : routines) {
        // Kind is the first word and the name all after the first space, so a name with spaces
        // stays whole.
        const QString kind = r.section(QLatin1Char(' '), 0, 0);
        const QString name = r.section(QLatin1Char(' '), 1);
        const QList<QStringList> rows =
            s.rows(QStringLiteral("SHOW CREATE %1 %2").arg(kind, qualified(database, name)));
        // Column 1 of the row is the sql_mode and column 2 the statement; a missing row or a null
        // statement throws.
        if (rows.isEmpty() || rows.first().value(2).isNull())
            throw EBackupError(RestoreFailed,
                               QStringLiteral("isi %1 %2 tidak dapat dibaca").arg(kind.toLower(), name));
        defs.append({kind, name, rows.first().value(1), rows.first().value(2)});
    }
    return defs;
}

// Triggers by name, in firing order; "SHOW CREATE TRIGGER" names the table without its database,
// so the statement recreates the trigger on the table of that name wherever it runs.
QList<TRoutineDef> triggerDefinitions(TServerSession& s, const QString& database,
                                      const QStringList& triggers) {
    // Prefixes each name with "TRIGGER " so routineDefinitions runs SHOW CREATE TRIGGER for it.
    QStringList entries;
    for (const QString& t : triggers)
        entries.append(QStringLiteral("TRIGGER ") + t);
    return routineDefinitions(s, database, entries);
}

void dropTriggers(TServerSession& s, const QString& database, const QList<TRoutineDef>& defs) {
    // IF EXISTS lets a list that is already partly dropped be dropped again without error.
    for (const TRoutineDef& d : defs)
        s.exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + qualified(database, d.name));
}

// Creates the routines in database as the connected account (their DEFINER dropped).
void createRoutines(TServerSession& s, const QString& database, const QList<TRoutineDef>& defs,
                    QStringList* failures) {
    // Selected first, since the CREATE statements name no database.
    s.use(database);
    for (const TRoutineDef& d : defs) {
        try {
            // Each definition is created under the sql_mode it was defined with; afterwards the
            // session goes back to KvSqlMode.
            s.exec(QStringLiteral("SET SESSION sql_mode = %1").arg(Quote(d.sqlMode)));
            s.exec(QString::fromUtf8(TDumpFilter::WithoutDefiner(d.create.toUtf8())));
        } catch (const EDatabaseError& e) {
            // Without a failures list the first error stops the whole call; with one, each failure
            // is noted and the rest are still created.
            if (!failures)
                throw;
            failures->append(QStringLiteral("%1 %2: %3").arg(d.kind.toLower(), d.name, e.message()));
        }
    }
    s.exec(QStringLiteral("SET SESSION sql_mode = '%1'").arg(QString::fromLatin1(KvSqlMode)));
}

QString characterSetClause(TServerSession& s, const QString& database) {
    const QList<QStringList> r = s.rows(
        QStringLiteral(
            "SELECT DEFAULT_CHARACTER_SET_NAME, DEFAULT_COLLATION_NAME FROM information_schema.SCHEMATA "
            "WHERE SCHEMA_NAME = %1")
            .arg(Quote(database)));
    // An empty clause when the schema is not found, so CREATE DATABASE then takes the server's
    // defaults; otherwise it starts with a space so it can be appended directly.
    if (r.isEmpty())
        return QString();
    return QStringLiteral(" CHARACTER SET %1 COLLATE %2").arg(r.first().value(0), r.first().value(1));
}

struct TLoaded {
    TBackupKind kind;
    std::optional<TBackupManifest> manifest;
    QStringList tables;
    QStringList routines;
};

// Feeds the file's SQL through the filter into the client's standard input, started on database.
// The file is checked again as it is read, so a file changed since its verification stops here.
TLoaded loadInto(const QString& file, const TBackupTarget& server, const QString& database,
                 TProgressSink& sink) {
    TDumpReader reader(file);
    // When the SQL size is known, progress counts SQL bytes from the scanner, otherwise bytes of
    // the file read.
    const bool sized = reader.expectedSqlSize() >= 0;
    sink.phase(TBackupPhase::Memuat, sized ? reader.expectedSqlSize() : reader.fileSize(),
               TProgressUnit::Bytes);

    TClientTool tool(TClientTool::Kind::Client, server);
    QProcess& client = tool.process();
    tool.start({QStringLiteral("--sandbox"), QStringLiteral("--binary-mode"), QStringLiteral("--batch"),
                // Routine bodies keep their comments.
                QStringLiteral("--comments"), QStringLiteral("--default-character-set=utf8mb4"),
                QStringLiteral("--max-allowed-packet=1G"), QStringLiteral("--database=") + database});
    // Whatever the filter passes on goes straight to the client's standard input.
    TDumpFilter filter([&client](const char* data, qint64 size) { client.write(data, size); });
    for (;;) {
        // With more than 1 MiB still unwritten this waits, keeping the reading pace to the
        // client's.
        tool.wait(sink, [&client] { return client.bytesToWrite() < WriteAhead; });
        if (client.state() == QProcess::NotRunning)
            break; // the client stopped at an error; its words follow below
        const QByteArray piece = reader.read();
        if (piece.isEmpty())
            break;
        filter.feed(piece.constData(), piece.size());
        sink.advance(sized ? reader.scanner().size() : reader.filePosition());
    }
    // Input is finished and closed only while the client runs; a client that stopped early goes
    // straight to the check below.
    if (client.state() != QProcess::NotRunning) {
        filter.finish();
        client.closeWriteChannel();
        tool.wait(sink);
    }
    if (!tool.succeeded()) {
        QString why = tool.errorOutput();
        // When the client printed nothing, its exit code is the reason.
        if (why.isEmpty())
            why = QStringLiteral("program mariadb berhenti dengan kode %1").arg(client.exitCode());
        throw EBackupError(QStringLiteral("Isi file tidak dapat dimuat"), why);
    }
    return {reader.kind(), reader.manifest(), reader.scanner().tables(), reader.scanner().routines()};
}

// What the staging database must hold: every table and routine the manifest names (the dump's
// own list for files without one), and no view (a view cannot move between databases).
void checkStaged(const TObjects& staged, const TLoaded& loaded) {
    if (!staged.views.isEmpty())
        throw EBackupError(RestoreFailed,
                           QStringLiteral("file berisi view (%1), yang tidak dapat dipulihkan dengan aman")
                               .arg(staged.views.join(QStringLiteral(", "))));
    // The manifest's lists are preferred; without one, the scanner's lists from the dump are used.
    const QStringList tables = loaded.manifest ? loaded.manifest->tableNames() : loaded.tables;
    const QStringList routines = loaded.manifest ? loaded.manifest->routines : loaded.routines;
    QStringList missing;
    // Names are compared without regard to case.
    for (const QString& t : tables)
        if (!staged.tables.contains(t, Qt::CaseInsensitive))
            missing.append(QStringLiteral("tabel ") + t);
    for (const QString& r : routines)
        if (!staged.routines.contains(r, Qt::CaseInsensitive))
            missing.append(r.toLower());
    // Triggers are checked only against a manifest, since the dump's lists hold none.
    if (loaded.manifest)
        for (const QString& t : loaded.manifest->triggers)
            if (!staged.triggers.contains(t, Qt::CaseInsensitive))
                missing.append(QStringLiteral("trigger ") + t);
    if (!missing.isEmpty())
        throw EBackupError(RestoreFailed,
                           QStringLiteral("hasil muat tidak lengkap: ") + missing.join(QStringLiteral(", ")));
    // Even with nothing listed as expected, an empty staging database is refused.
    if (staged.tables.isEmpty())
        throw EBackupError(RestoreFailed, QStringLiteral("file tidak berisi tabel"));
}

void dropQuietly(TServerSession& s, const QString& database, QStringList* warnings = nullptr) {
    try {
        // Used in cleanup, where a throw would replace the error being handled; a failure only
        // becomes a warning when a list is given.
        s.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + QuoteIdentifier(database));
    } catch (const EDatabaseError& e) {
        if (warnings)
            warnings->append(
                QStringLiteral("database %1 tidak dapat dihapus: %2").arg(database, e.message()));
    }
}

// Other workstations may write the card in the moments its triggers are off around the swap;
// barang_saldo is then counted again from the card, under the triggers that keep it from then on.
// Returns whether it had to be.
bool reconcileStockBalances(TServerSession& s, const QString& database) {
    const int present =
        s.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = %1 "
                                "AND TABLE_NAME IN ('kartu_stok', 'barang_saldo')")
                     .arg(Quote(database)))
            .toInt();
    // Fewer than 2 means one of the two tables is absent, and nothing is counted.
    if (present < 2)
        return false;
    s.use(database);
    if (s.scalar(StockBalanceMismatchSQL()).toInt() == 0)
        return false;
    // The rebuild runs in one transaction; on any failure it is rolled back, a failing rollback is
    // ignored, and the first error is rethrown.
    s.exec(QStringLiteral("START TRANSACTION"));
    try {
        for (const QString& sql : StockBalanceRebuildSQL())
            s.exec(sql);
        s.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            s.exec(QStringLiteral("ROLLBACK"));
        } catch (const EDatabaseError&) {
        }
        throw;
    }
    return true;
}

TVerifyResult verifyWith(const QString& file, TProgressSink& sink, TBackupPhase phase) {
    TDumpReader reader(file);
    sink.phase(phase, reader.fileSize(), TProgressUnit::Bytes);
    // Reading to the end is what checks the file; progress counts file bytes.
    while (!reader.read().isEmpty())
        sink.advance(reader.filePosition());
    TVerifyResult r;
    r.kind = reader.kind();
    r.manifest = reader.manifest();
    r.dumpSize = reader.scanner().size();
    r.tables = reader.scanner().tables();
    r.routines = reader.scanner().routines();
    r.trailer = reader.scanner().trailer();
    return r;
}

std::unique_ptr<TServerSession> connectFor(const QString& failure, const TBackupTarget& target) {
    try {
        return std::make_unique<TServerSession>(target);
    } catch (const EBackupError& e) {
        // Connection errors keep their message under the caller's summary.
        throw EBackupError(failure, e.message());
    }
}

} // namespace

TVerifyResult VerifyBackup(const QString& file, const TBackupProgress& progress) {
    TProgressSink sink(progress);
    // Checks the file alone, without a server.
    TVerifyResult r = verifyWith(file, sink, TBackupPhase::Memeriksa);
    sink.phase(TBackupPhase::Selesai);
    return r;
}

TVerifyResult VerifyBackupDeep(const QString& file, const TBackupTarget& server,
                               const TBackupProgress& progress) {
    const QString failed = QStringLiteral("Pemeriksaan gagal");
    TProgressSink sink(progress);
    TVerifyResult result = verifyWith(file, sink, TBackupPhase::Memeriksa);
    const auto session = connectFor(failed, server);
    // The scratch name is built on the manifest's database, else the target's, else "backup".
    const QString base = result.manifest
                             ? result.manifest->database
                             : (server.database.isEmpty() ? QStringLiteral("backup") : server.database);
    // Named with the "uji" kind so that a scratch database left by a crash is found by
    // LeftoverDatabases.
    const QString scratch = besideName(base, QStringLiteral("uji"), QDateTime::currentDateTime());
    try {
        session->exec(QStringLiteral("CREATE DATABASE ") + QuoteIdentifier(scratch));
        sink.log(QStringLiteral("Memuat ke database uji %1...").arg(scratch));
        const TLoaded loaded = loadInto(file, server, scratch, sink);
        sink.phase(TBackupPhase::MemeriksaHasil);
        const TObjects staged = objectsOf(*session, scratch);
        try {
            checkStaged(staged, loaded);
        } catch (const EBackupError& e) {
            // Only the detail is kept, under this check's own summary.
            throw EBackupError(failed, e.detail());
        }
        // One "table: count" line per staged table; the scratch database is dropped on both paths
        // below.
        for (const QString& t : staged.tables)
            result.loadedRows.append(QStringLiteral("%1: %2").arg(
                t, session->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + qualified(scratch, t))));
    } catch (...) {
        dropQuietly(*session, scratch);
        throw;
    }
    dropQuietly(*session, scratch);
    sink.phase(TBackupPhase::Selesai);
    return result;
}

TRestoreResult RestoreBackup(const QString& file, const TBackupTarget& target,
                             const TBackupProgress& progress) {
    TProgressSink sink(progress);
    // A blank name is refused before the file is read.
    if (target.database.trimmed().isEmpty())
        throw EBackupError(RestoreFailed, QStringLiteral("nama database kosong"));
    try {
        // The whole file is checked first, so a damaged file never touches the server.
        verifyWith(file, sink, TBackupPhase::Memeriksa);
    } catch (const EBackupError& e) {
        throw EBackupError(RestoreFailed, e.message());
    }
    const auto session = connectFor(RestoreFailed, target);
    TServerSession& s = *session;
    const QString live = target.database;
    // One stamp for both names, so staging and side carry the same time.
    const QDateTime stamp = QDateTime::currentDateTime();
    const QString staging = besideName(live, QStringLiteral("muat"), stamp);
    const QString side = besideName(live, QStringLiteral("lama"), stamp);
    TRestoreResult result;
    bool liveExists = false;
    bool sideCreated = false;
    try {
        liveExists = s.databaseExists(live);
        // Either name existing already, with the same second's stamp, is taken as another restore
        // running.
        if (s.databaseExists(staging) || s.databaseExists(side))
            throw EBackupError(RestoreFailed,
                               QStringLiteral("restore lain sedang berjalan; coba lagi sebentar lagi"));
        // Staging takes the live database's character set and collation, so tables without their
        // own match the live ones.
        const QString charset = liveExists ? characterSetClause(s, live) : QString();
        s.exec(QStringLiteral("CREATE DATABASE ") + QuoteIdentifier(staging) + charset);
    } catch (const EDatabaseError& e) {
        throw EBackupError(RestoreFailed, e.message());
    }

    QList<TRoutineDef> newRoutines, newTriggers, oldTriggers;
    TObjects old;
    bool liveTriggersDropped = false;
    try {
        sink.log(QStringLiteral("Memuat ke database sementara %1...").arg(staging));
        TLoaded loaded;
        try {
            loaded = loadInto(file, target, staging, sink);
        } catch (const EBackupError& e) {
            throw EBackupError(RestoreFailed, e.message());
        }

        sink.phase(TBackupPhase::MemeriksaHasil);
        const TObjects staged = objectsOf(s, staging);
        checkStaged(staged, loaded);
        newRoutines = routineDefinitions(s, staging, staged.routines);
        newTriggers = triggerDefinitions(s, staging, staged.triggers);
        // With no live database old stays empty, so the two reads below on live query nothing.
        if (liveExists)
            old = objectsOf(s, live);
        const QList<TRoutineDef> oldRoutines = routineDefinitions(s, live, old.routines);
        oldTriggers = triggerDefinitions(s, live, old.triggers);
        // The last point where cancelling leaves the live database untouched.
        sink.checkCancel();

        // From here on the swap runs to its end.
        sink.setCancellable(false);
        sink.phase(TBackupPhase::Menukar);
        if (!liveExists)
            s.exec(QStringLiteral("CREATE DATABASE ") + QuoteIdentifier(live) +
                   characterSetClause(s, staging));
        // The side database is made only when there is something to keep; the old routines are
        // copied into it, and a failure there stops the restore.
        if (!old.tables.isEmpty() || !oldRoutines.isEmpty()) {
            s.exec(QStringLiteral("CREATE DATABASE ") + QuoteIdentifier(side) + characterSetClause(s, live));
            sideCreated = true;
            createRoutines(s, side, oldRoutines, nullptr);
        }
        QStringList renames;
        for (const QString& t : old.tables)
            renames.append(qualified(live, t) + QStringLiteral(" TO ") + qualified(side, t));
        // Old tables move out before new ones move in, all in one RENAME TABLE statement, so a
        // name is freed before it is taken.
        for (const QString& t : staged.tables)
            renames.append(qualified(staging, t) + QStringLiteral(" TO ") + qualified(live, t));
        // A table with triggers cannot move to another database: they are taken off for the
        // moment of the swap and put on again afterwards.
        dropTriggers(s, staging, newTriggers);
        // Another workstation in the middle of a statement holds the tables; wait a while, not
        // forever. Its next statements wait behind the swap.
        s.exec(QStringLiteral("SET SESSION lock_wait_timeout = 60"));
        // Set before the drops, so a failure half-way through them still leads the handler to put
        // the triggers back.
        liveTriggersDropped = !oldTriggers.isEmpty();
        dropTriggers(s, live, oldTriggers);
        s.exec(QStringLiteral("RENAME TABLE ") + renames.join(QStringLiteral(", ")));
        // After the rename the old tables and their triggers belong to the side database, so live
        // needs nothing put back.
        liveTriggersDropped = false;
        result.tables = int(staged.tables.size());
    } catch (...) {
        QString notRestored;
        // Triggers were off on the live tables; once they are back, balances are counted again,
        // since other writes may have gone in meanwhile.
        if (liveTriggersDropped) {
            QStringList failures;
            try {
                // Only those already gone: the failure may have come half-way through the drops.
                const QStringList present = objectsOf(s, live).triggers;
                QList<TRoutineDef> missing;
                for (const TRoutineDef& d : oldTriggers)
                    if (!present.contains(d.name, Qt::CaseInsensitive))
                        missing.append(d);
                createRoutines(s, live, missing, &failures);
            } catch (const EDatabaseError& e) {
                failures.append(e.message());
            }
            if (!failures.isEmpty()) {
                // The upgrade puts missing triggers back and counts the balances again.
                notRestored = QStringLiteral("; trigger lama tidak dapat dipasang kembali (%1), jalankan "
                                             "lumbara-admin upgrade")
                                  .arg(failures.join(QStringLiteral("; ")));
            } else {
                try {
                    reconcileStockBalances(s, live);
                } catch (const EDatabaseError& e) {
                    notRestored = QStringLiteral("; saldo stok tidak dapat diperiksa (%1)").arg(e.message());
                }
            }
        }
        // Still empty of tables at this point, since the step that failed came no later than the
        // rename.
        if (sideCreated)
            dropQuietly(s, side);
        dropQuietly(s, staging);
        try {
            // Rethrown to sort it by type: database errors are wrapped, and backup errors keep
            // their own summary with the trigger note appended.
            throw;
        } catch (const EDatabaseError& e) {
            throw EBackupError(RestoreFailed, e.message() + notRestored);
        } catch (const EBackupError& e) {
            if (notRestored.isEmpty())
                throw;
            throw EBackupError(e.summary(), e.detail() + notRestored);
        }
    }

    // The data is in place. What follows can only leave warnings: the old routines are kept in
    // the side database, and the program's own come back with the next schema upgrade. The
    // triggers first, so that the card goes without them as briefly as can be.
    result.created = !liveExists;
    result.sideDatabase = sideCreated ? side : QString();
    try {
        // The new triggers come from staging by name only, so on live they land on the tables just
        // moved in.
        createRoutines(s, live, newTriggers, &result.warnings);
        s.use(live);
        // Old routines are dropped before the new ones are created, so routines of the same name
        // do not collide.
        for (const QString& r : old.routines)
            s.exec(
                QStringLiteral("DROP %1 IF EXISTS %2")
                    .arg(r.section(QLatin1Char(' '), 0, 0), QuoteIdentifier(r.section(QLatin1Char(' '), 1))));
        createRoutines(s, live, newRoutines, &result.warnings);
        // The old triggers go back on the old tables, now in the side database.
        if (sideCreated)
            createRoutines(s, side, oldTriggers, &result.warnings);
    } catch (const EDatabaseError& e) {
        // The first database error ends this block, and the remaining steps are skipped; it
        // becomes a warning, since the data is already in place.
        result.warnings.append(QStringLiteral("prosedur: ") + e.message());
    }
    try {
        if (reconcileStockBalances(s, live))
            sink.log(QStringLiteral("Saldo stok dihitung ulang dari kartu stok"));
    } catch (const EDatabaseError& e) {
        result.warnings.append(QStringLiteral("saldo stok tidak dapat diperiksa: %1").arg(e.message()));
    }
    result.routines = int(newRoutines.size());
    // Staging should be empty now; a failure to drop it only adds a warning.
    dropQuietly(s, staging, &result.warnings);
    if (sideCreated)
        sink.log(QStringLiteral("Data lama disimpan di database %1").arg(side));
    sink.phase(TBackupPhase::Selesai);
    return result;
}

int OtherConnections(const TBackupTarget& server, const QString& database, quint64 excludeConnectionId) {
    TServerSession s(server);
    // Counts sessions using the database except excludeConnectionId, usually the caller's own, and
    // except daemon threads.
    return s
        .scalar(
            QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = %1 AND ID <> %2 "
                           "AND COMMAND <> 'Daemon'")
                .arg(Quote(database))
                .arg(excludeConnectionId))
        .toInt();
}

QStringList LeftoverDatabases(const TBackupTarget& server, const QString& database) {
    TServerSession s(server);
    QStringList names;
    for (const QStringList& r :
         s.rows(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA ORDER BY 1"))) {
        const QString name = r.value(0);
        const QRegularExpressionMatch m = leftoverPattern().match(name);
        if (!m.hasMatch())
            continue;
        // The database's name, or its beginning when the whole would have been too long.
        const QString prefix = name.left(m.capturedStart());
        // An empty database lists every leftover on the server.
        if (database.isEmpty() || prefix == database || (name.size() == 64 && database.startsWith(prefix)))
            names.append(name);
    }
    return names;
}

void DropLeftoverDatabase(const TBackupTarget& server, const QString& name) {
    // Only names with a besideName suffix can be dropped here; a missing database gets its own
    // message before the drop.
    if (!leftoverPattern().match(name).hasMatch())
        throw EBackupError(
            QStringLiteral("Database %1 bukan sisa restore").arg(name),
            QStringLiteral("hanya nama berakhiran _lama_, _muat_ atau _uji_ dengan waktunya yang dapat "
                           "dihapus dengan perintah ini"));
    TServerSession s(server);
    if (!s.databaseExists(name))
        throw EBackupError(QStringLiteral("Database %1 tidak ditemukan").arg(name));
    s.exec(QStringLiteral("DROP DATABASE ") + QuoteIdentifier(name));
}
