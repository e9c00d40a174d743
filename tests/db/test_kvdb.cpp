// The database module against the real server: settings file, scalar queries, error
// translation, quoting, the stored-procedure call, the script runner and transactions.
#include "KvDBModule.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Gives an empty array when the file cannot be opened, so a missing file makes the later contains
// and indexOf checks fail instead of stopping the run.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from the helper: on a failed open the write is skipped
// and the calling test keeps running.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

} // namespace

// --- settings file ---------------------------------------------------------------------

TEST(Settings, PasswordRoundTripAndOtherSectionsKept) {
    // QTemporaryDir removes its directory when destroyed, so each test starts with no setting.ini
    // unless it writes one.
    QTemporaryDir dir;
    // The file is seeded with an unrelated section so that saving is shown to keep it instead of
    // rewriting the whole file.
    writeFile(dir.filePath("setting.ini"), "[backup]\r\ndirectory=/srv/backup\r\n");
    TKvDB db;
    db.setSettingsFolder(dir.path());
    db.HostName = "kasir-01";
    db.User = "root";
    db.Password = " !\"#$%&'()*+,-./0189:;<=>?@AZ[\\]^_`az{|}~"; // printable ASCII, blank first
    db.Database = "data_lumbarapos";
    db.Port = 3307;
    db.SaveSettings();

    const QByteArray raw = readFile(dir.filePath("setting.ini"));
    EXPECT_FALSE(raw.contains(db.Password.toUtf8())) << "the password is stored inverted";
    EXPECT_TRUE(raw.contains("directory=/srv/backup"));
    // These pairwise comparisons pin the key order server, username, password, databasename, port
    // inside the written section.
    EXPECT_LT(raw.indexOf("server="), raw.indexOf("username="));
    EXPECT_LT(raw.indexOf("username="), raw.indexOf("password="));
    EXPECT_LT(raw.indexOf("password="), raw.indexOf("databasename="));
    EXPECT_LT(raw.indexOf("databasename="), raw.indexOf("port="));

    // A fresh instance reads the file back, so the compared values can only come from disk and not
    // from the first object's fields.
    TKvDB other;
    other.setSettingsFolder(dir.path());
    EXPECT_TRUE(other.LoadSettings());
    EXPECT_EQ(other.HostName, "kasir-01");
    EXPECT_EQ(other.User, "root");
    EXPECT_EQ(other.Password, db.Password);
    EXPECT_EQ(other.Database, "data_lumbarapos");
    EXPECT_EQ(other.Port, 3307);
}

TEST(Settings, PortMissingOrNotANumberGives9393) {
    // The empty string leaves the port line out. The others give an empty, a non-numeric, a zero
    // and an out-of-range value, and each falls back to 9393.
    const char* cases[] = {"", "port=\r\n", "port=abc\r\n", "port=0\r\n", "port=99999\r\n"};
    for (const char* portLine : cases) {
        QTemporaryDir dir;
        writeFile(dir.filePath("setting.ini"),
                  QByteArray("[database]\r\nserver=127.0.0.1\r\ndatabasename=toko\r\n") + portLine);
        TKvDB db;
        db.setSettingsFolder(dir.path());
        // Port is preset to another value, so the check proves LoadSettings overwrites it.
        db.Port = 1234;
        EXPECT_TRUE(db.LoadSettings()) << portLine;
        EXPECT_EQ(db.Port, 9393) << portLine;
    }
}

// With no file, LoadSettings returns false and leaves host, user, password and database untouched,
// yet still resets Port to 9393.
TEST(Settings, MissingFileOrDatabaseName) {
    QTemporaryDir dir;
    TKvDB db;
    db.setSettingsFolder(dir.path());
    db.HostName = "h";
    db.User = "u";
    db.Password = "p";
    db.Database = "d";
    db.Port = 3306;
    EXPECT_FALSE(db.LoadSettings());
    EXPECT_EQ(db.HostName, "h");
    EXPECT_EQ(db.User, "u");
    EXPECT_EQ(db.Password, "p");
    EXPECT_EQ(db.Database, "d");
    EXPECT_EQ(db.Port, 9393);

    // A section without databasename still copies server and username into the object, but
    // LoadSettings reports failure.
    writeFile(dir.filePath("setting.ini"), "[database]\r\nserver=srv\r\nusername=kasir\r\n");
    EXPECT_FALSE(db.LoadSettings()) << "an empty database name is not a usable setting";
    EXPECT_EQ(db.HostName, "srv");
    EXPECT_EQ(db.User, "kasir");
}

TEST(Settings, UnstorablePasswordIsRefused) {
    QTemporaryDir dir;
    TKvDB db;
    db.setSettingsFolder(dir.path());
    db.Password = QString::fromUtf8("\xF2\x80\x80\x80"); // its first byte inverts to a carriage return
    // SaveSettings must throw before anything is written, so a refused password leaves no
    // setting.ini behind.
    EXPECT_THROW(db.SaveSettings(), EKvError);
    EXPECT_FALSE(QFile::exists(dir.filePath("setting.ini")));
}

// --- statements ----------------------------------------------------------------------

class KvDB : public DbTest {};

// Each connection is expected to set up its own session. NO_BACKSLASH_ESCAPES makes a backslash an
// ordinary character in string literals. The session also uses READ-COMMITTED isolation,
// autocommit and a utf8mb3 client character set.
TEST_F(KvDB, ConnectionSessionSettings) {
    EXPECT_TRUE(db()->Connected());
    const QString mode = db()->OpenScalar("SELECT @@SESSION.sql_mode", ftString).toString();
    EXPECT_TRUE(mode.contains("NO_BACKSLASH_ESCAPES")) << mode.toStdString();
    EXPECT_EQ(db()->OpenScalar("SELECT @@SESSION.tx_isolation", ftString).toString(), "READ-COMMITTED");
    EXPECT_EQ(db()->OpenScalar("SELECT @@autocommit", ftInteger).toInt(), 1);
    EXPECT_EQ(db()->OpenScalar("SELECT @@character_set_client", ftString).toString(), "utf8mb3");
}

TEST_F(KvDB, OpenScalarDefaultsAndConversions) {
    // This query returns no row, so every read of it falls back to the type code's default.
    const QString none = "SELECT 1 FROM DUAL WHERE FALSE";
    struct Case {
        int code;
        QVariant expected;
    };
    // With no row, each typed code yields a zero, false or empty value that is not null. Only
    // ftVariant gives a null QVariant, as the isNull check below enforces.
    const Case defaults[] = {{ftString, QString()},  {ftInteger, 0}, {ftLargeint, 0},
                             {ftBoolean, false},     {ftFloat, 0},   {ftDateTime, 0},
                             {ftVariant, QVariant()}};
    for (const Case& c : defaults) {
        const QVariant v = db()->OpenScalar(none, c.code);
        EXPECT_EQ(v, c.expected) << "code " << c.code;
        EXPECT_EQ(v.isNull(), c.code == ftVariant) << "code " << c.code;
    }
    EXPECT_EQ(db()->OpenScalar("SELECT 42", ftString).toString(), "42");
    EXPECT_EQ(db()->OpenScalar("SELECT '17'", ftInteger), QVariant(17));
    EXPECT_EQ(db()->OpenScalar("SELECT 2.5", ftFloat).toDouble(), 2.5);
    EXPECT_EQ(db()->OpenScalar("SELECT 1", ftBoolean), QVariant(true));
    EXPECT_EQ(db()->OpenScalar("SELECT '2024-01-07 08:30:00'", ftDateTime).toDateTime(),
              QDateTime(QDate(2024, 1, 7), QTime(8, 30)));
    EXPECT_TRUE(db()->OpenScalar("SELECT NULL", ftVariant).isNull());
    // A SQL NULL read as ftInteger becomes 0. Text that does not parse, such as 'abc', throws
    // EConvertError instead of defaulting.
    EXPECT_EQ(db()->OpenScalar("SELECT NULL", ftInteger), QVariant(0));
    EXPECT_THROW(db()->OpenScalar("SELECT 'abc'", ftInteger), EConvertError);
}

// Amounts come back exact: a sum of decimals that a double would blur, a whole number, text, null.
TEST_F(KvDB, OpenScalarOfMoneyIsADecimal) {
    // Each case is read through OpenScalar with ftCurrency and through OpenScalarDecimal, and both
    // must give the same text. The server's four-place result of 0.1 + 0.2 is expected as "0.3",
    // so trailing zeros are dropped. The second value keeps all four places because none are zero.
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SELECT CAST(0.1 AS DECIMAL(19,4)) + CAST(0.2 AS DECIMAL(19,4))", "0.3"},
        {"SELECT CAST(922337203685477.5807 AS DECIMAL(19,4))", "922337203685477.5807"},
        {"SELECT 1250", "1250"},
        {"SELECT '-3.25'", "-3.25"},
        {"SELECT NULL", "0"},
        {"SELECT 1 FROM DUAL WHERE FALSE", "0"},
    };
    for (const auto& c : cases) {
        const QVariant v = db()->OpenScalar(QString::fromLatin1(c.sql), ftCurrency);
        // The metaType check makes sure the value is held as Decimal and not as a double, which
        // could not hold 0.3 exactly.
        EXPECT_EQ(v.metaType(), QMetaType::fromType<Decimal>()) << c.sql;
        EXPECT_EQ(v.value<Decimal>().toString(), c.expected) << c.sql;
        EXPECT_EQ(db()->OpenScalarDecimal(QString::fromLatin1(c.sql)).toString(), c.expected) << c.sql;
    }
    // Unparseable text throws, and so does 1e30, a well-formed number that the Decimal path is
    // expected to refuse.
    EXPECT_THROW(db()->OpenScalarDecimal("SELECT 'abc'"), EConvertError);
    EXPECT_THROW(db()->OpenScalarDecimal("SELECT 1e30"), EConvertError);
}

// Both clocks must be within two seconds of the server's current_timestamp, which allows for the
// round trips and for rounding to seconds.
TEST_F(KvDB, ServerClockFollowsTheServer) {
    const QDateTime server = db()->OpenScalar("SELECT current_timestamp", ftVariant).toDateTime();
    EXPECT_LE(qAbs(db()->RefreshServerTime().secsTo(server)), 2);
    EXPECT_LE(qAbs(db()->ServerTime().secsTo(server)), 2);
}

TEST_F(KvDB, QuotedTextIsStoredUnchangedAndRunsNoSecondStatement) {
    db()->Execute("CREATE TABLE quoted (id INT PRIMARY KEY, txt VARCHAR(100))");
    db()->Execute("CREATE TABLE victim (id INT)");
    // The text mixes a single quote, a backslash before a quote, a statement separator, a comment
    // marker, double quotes and doubled backslashes. It must come back unchanged, and the victim
    // table must still exist, which shows the whole text stayed inside one literal.
    const QString evil = "O'Brien \\' ; DROP TABLE victim; -- \"x\" \\\\";
    ExecuteSQL("INSERT INTO quoted VALUES (1, " + Quote(evil) + ")");
    EXPECT_EQ(db()->OpenScalar("SELECT txt FROM quoted WHERE id = 1", ftString).toString(), evil);
    EXPECT_EQ(
        db()->OpenScalar("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = DATABASE() "
                         "AND table_name = 'victim'",
                         ftInteger)
            .toInt(),
        1);
    // Several statements in one text are refused as a whole.
    EXPECT_THROW(ExecuteSQL("INSERT INTO quoted VALUES (2, 'a'); DROP TABLE victim"), EDatabaseError);
    // Only row 1 exists, so the refused two-statement text inserted nothing, not even its first
    // part.
    EXPECT_EQ(db()->OpenScalar("SELECT COUNT(*) FROM quoted", ftInteger).toInt(), 1);
}

TEST_F(KvDB, TranslatedErrorsAreProvokedForReal) {
    // The unique key on satuan and the foreign key from barang_t let each case below provoke a
    // real server error instead of a simulated one.
    db()->Execute("CREATE TABLE satuan_t (idsatuan INT AUTO_INCREMENT PRIMARY KEY, "
                  "satuan VARCHAR(20) NOT NULL, UNIQUE KEY satuan (satuan)) ENGINE=InnoDB");
    db()->Execute("CREATE TABLE barang_t (kode INT PRIMARY KEY, idsatuan INT, "
                  "FOREIGN KEY (idsatuan) REFERENCES satuan_t (idsatuan)) ENGINE=InnoDB");
    db()->Execute("INSERT INTO satuan_t (satuan) VALUES ('pcs')");
    db()->Execute("INSERT INTO barang_t VALUES (1, 1)");

    struct Case {
        const char* sql;
        int code;
        QString expectedStart;
        bool withServerMessage;
    };
    // Each case gives a statement, the error number it provokes, the start of the translated
    // warning, and whether the server's own message is appended. 'PCS' collides with 'pcs' under
    // the table's collation, as the expected duplicate error shows. The foreign-key case shows its
    // fixed text alone.
    const Case cases[] = {
        {"INSERT INTO satuan_t (satuan) VALUES (NULL)", 1048, "Data masih kosong\r\nPesan : ", true},
        {"INSERT INTO satuan_t (satuan) VALUES ('PCS')", 1062, "Terjadi duplikasi data\r\nPesan : ", true},
        {"DELETE FROM satuan_t WHERE idsatuan = 1", 1451,
         "Data tidak dapat dihapus karena sudah digunakan dalam proses", false},
        {"SELEC 1", 1064, "Terjadi kesalahan \r\nPesan : ", true},
    };
    for (const Case& c : cases) {
        TMessageRecorder messages;
        try {
            db()->Execute(c.sql);
            ADD_FAILURE() << c.sql << " did not fail";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.errorCode(), c.code) << c.sql;
            EXPECT_TRUE(TranslateDBError(nullptr, e));
            // Exactly one warning must be recorded. Its text is the prefix, then the server
            // message when flagged, and for 1064 only a trailing code line.
            ASSERT_EQ(messages.entries().size(), 1);
            EXPECT_EQ(messages.entries()[0].kind, TMsgKind::Warning);
            QString expected = c.expectedStart;
            if (c.withServerMessage)
                expected += e.message();
            if (c.code == 1064)
                expected += "\r\nKode : 1064";
            EXPECT_EQ(messages.last(), expected) << c.sql;
        }
    }
    // Not a database error: nothing shown by the translation, the handler shows its text.
    TMessageRecorder messages;
    // For an exception that is not a database error, TranslateDBError returns false and records
    // nothing, so the caller must show the message itself.
    EXPECT_FALSE(TranslateDBError(nullptr, EKvError("x")));
    EXPECT_TRUE(messages.entries().isEmpty());
    ReportException(nullptr, EKvError("Stok tidak cukup"));
    // ReportException shows the EKvError text and is silent for EAbort, so only one text is
    // recorded.
    ReportException(nullptr, EAbort());
    EXPECT_EQ(messages.texts(), QStringList{"Stok tidak cukup"});
}

// A value one column refuses names that column: by the screen's label, by the dataset's title,
// or by the column's own name.
TEST_F(KvDB, ARefusedValueNamesItsField) {
    // The utf8 table character set cannot hold the character used in the first two cases, and
    // VARCHAR(10) is too short for the name in the third case.
    db()->Execute("CREATE TABLE karyawan_t (id INT PRIMARY KEY, nama VARCHAR(10), alamat VARCHAR(40)) "
                  "ENGINE=InnoDB DEFAULT CHARSET=utf8");
    const QString emoji = QString::fromUtf8("Budi \xF0\x9F\x98\x80");
    struct Case {
        const char* name;
        QString sql;
        TKvColumnLabel labelOf;
        QString expected;
    };
    const QString labelled = QStringLiteral("Nama Karyawan");
    // The first case passes an empty label function, so the message falls back to the column name
    // capitalised as "Nama". The second function labels only alamat. The third returns the same
    // label for any column.
    const Case cases[] = {
        {"emoji, column name",
         QStringLiteral("INSERT INTO karyawan_t VALUES (1, '%1', null)").arg(emoji),
         {},
         QStringLiteral(
             "Isian \"Nama\" berisi karakter yang tidak dapat disimpan (misalnya emoji atau simbol "
             "khusus).\r\nHapus karakter tersebut lalu simpan lagi.")},
        {"emoji, screen label", QStringLiteral("UPDATE karyawan_t SET alamat = '%1'").arg(emoji),
         [](const QString& column) {
             return column == "alamat" ? QStringLiteral("Alamat Rumah") : QString();
         },
         QStringLiteral(
             "Isian \"Alamat Rumah\" berisi karakter yang tidak dapat disimpan (misalnya emoji atau "
             "simbol khusus).\r\nHapus karakter tersebut lalu simpan lagi.")},
        {"too long", QStringLiteral("INSERT INTO karyawan_t VALUES (2, 'Bambang Pamungkas', null)"),
         [labelled](const QString&) { return labelled; },
         QStringLiteral(
             "Isian \"Nama Karyawan\" terlalu panjang.\r\nPerpendek isian tersebut lalu simpan lagi.")},
    };
    // This row gives the UPDATE something to reject. The final GROUP_CONCAT shows the row
    // unchanged and no refused row added.
    db()->Execute("INSERT INTO karyawan_t VALUES (9, 'Sri', null)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMessageRecorder messages;
        try {
            db()->Execute(c.sql);
            ADD_FAILURE() << "not refused";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(TranslateDBError(nullptr, e, c.labelOf));
            EXPECT_EQ(messages.texts(), QStringList{c.expected});
        }
    }
    // Only row 9 remains, with its null address shown as '-' by IFNULL.
    EXPECT_EQ(db()->OpenScalar("SELECT GROUP_CONCAT(CONCAT(id, nama, IFNULL(alamat, '-'))) FROM karyawan_t",
                               ftString)
                  .toString(),
              QStringLiteral("9Sri-"));
}

TEST_F(KvDB, UnreachableServer) {
    // A separate TKvDB leaves the fixture's connection untouched; both connect error numbers are
    // accepted for the closed port.
    TKvDB other;
    const TestServerAddress a = TestServer();
    try {
        other.Reconnect(a.host, 1, a.user, a.password, QString());
        ADD_FAILURE() << "connected to port 1";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.errorCode() == 2002 || e.errorCode() == 2003) << e.errorCode();
        TMessageRecorder messages;
        ReportException(nullptr, e);
        // The connect failure is reported with a fixed text and without the server's message.
        EXPECT_EQ(messages.last(), "Tidak dapat terkonesi dengan database");
    }
    EXPECT_FALSE(other.Connected());
}

// Several servers of a cluster in setting.ini: a dead one costs a short wait, the connection goes
// to the next that answers, and after losing it the next one is tried first.
TEST_F(KvDB, ServersListedTogetherAreTriedInTurn) {
    const TestServerAddress a = TestServer();
    const QString live = QStringLiteral("%1:%2").arg(a.host).arg(a.port);
    TKvDB cluster;
    // The entries are separated by commas and padded with blanks. Servers() trims them and parses
    // each entry's own port, giving host:1 first and the live address second.
    cluster.HostName = QStringLiteral(" %1:1 , %2").arg(a.host, live);
    EXPECT_EQ(cluster.Servers(), (QList<QPair<QString, int>>{{a.host, 1}, {a.host, a.port}}));
    cluster.Reconnect(cluster.HostName, 3306, a.user, a.password, databaseName());
    // The dead first entry is skipped, so the session lands on the live server.
    EXPECT_EQ(cluster.CurrentServer(), live);
    EXPECT_EQ(cluster.OpenScalar("SELECT DATABASE()", ftString).toString(), databaseName());

    // Lost: the next listed (the dead one) is tried first, then round again to the live one.
    otherWorkstation()->Execute(QString("KILL CONNECTION %1").arg(cluster.connectionId()));
    // The first use after the kill fails instead of reconnecting silently. The next use reconnects
    // and ends on the live server again.
    EXPECT_THROW(cluster.OpenScalar("SELECT 1", ftInteger), EDatabaseError);
    EXPECT_EQ(cluster.OpenScalar("SELECT 7", ftInteger).toInt(), 7);
    EXPECT_EQ(cluster.CurrentServer(), live);

    // None answering: the last error, as for one server.
    TKvDB none;
    try {
        // Neither entry answers, so Reconnect throws and the accepted codes are a lost connection
        // or one of the two connect errors.
        none.Reconnect(QStringLiteral("%1:1,%1:2").arg(a.host), a.port, a.user, a.password, QString());
        ADD_FAILURE() << "connected to a dead port";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(IsConnectionLost(e.errorCode()) || e.errorCode() == 2002 || e.errorCode() == 2003)
            << e.errorCode();
    }
    // A wrong password is the same on every node: told at once.
    TKvDB wrong;
    // The live server is listed twice, but the wrong password makes Reconnect throw instead of
    // succeeding on either entry.
    EXPECT_THROW(
        wrong.Reconnect(QStringLiteral("%1,%1").arg(live), 3306, a.user, QStringLiteral("salah"), QString()),
        EDatabaseError);
}

TEST_F(KvDB, UnknownDatabaseIsReportedWithItsNumber) {
    const TestServerAddress a = TestServer();
    TKvDB other;
    try {
        other.Reconnect(a.host, a.port, a.user, a.password, "tidak_ada_db_ini");
        ADD_FAILURE() << "connected to a missing database";
    } catch (const EDatabaseError& e) {
        // The code is compared by its KvErr name instead of a raw number.
        EXPECT_EQ(e.errorCode(), KvErr::UnknownDatabase);
    }
}

TEST_F(KvDB, KilledConnectionIsReopenedOnNextUse) {
    std::unique_ptr<TKvDB> admin = otherWorkstation();
    QList<bool> connectedSignals;
    // Qt removes the connection when its context object is destroyed, so the lambda, which
    // captures locals by reference, cannot fire after the test's locals are gone.
    QObject receiver; // ends the connection with the test
    QObject::connect(db(), &TKvDB::connectedChanged, &receiver, [&](bool on) { connectedSignals << on; });
    // The old session id is kept to prove later that a new server session was opened.
    const quint64 before = db()->connectionId();
    admin->Execute(QString("KILL CONNECTION %1").arg(before));

    TMessageRecorder messages;
    try {
        // The first query on the killed session fails with a lost-connection code and marks the
        // object disconnected; it does not retry by itself.
        db()->OpenScalar("SELECT 1", ftInteger);
        ADD_FAILURE() << "the killed connection still answered";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(IsConnectionLost(e.errorCode())) << e.errorCode();
        ReportException(nullptr, e);
    }
    EXPECT_EQ(messages.last(), "Database terputus, sedang mencoba koneksi ulang");
    EXPECT_FALSE(db()->Connected()) << "the clock shows the connection as lost";

    // The next use opens a new session with a new id, the same database and the same sql_mode.
    // connectedChanged fires false and then true, exactly once each.
    EXPECT_EQ(db()->OpenScalar("SELECT 7", ftInteger).toInt(), 7);
    EXPECT_TRUE(db()->Connected());
    EXPECT_NE(db()->connectionId(), before);
    EXPECT_EQ(db()->OpenScalar("SELECT DATABASE()", ftString).toString(), databaseName());
    EXPECT_TRUE(
        db()->OpenScalar("SELECT @@SESSION.sql_mode", ftString).toString().contains("NO_BACKSLASH_ESCAPES"));
    EXPECT_EQ(connectedSignals, (QList<bool>{false, true}));
}

TEST_F(KvDB, ConnectionLostInsideATransactionIsNotContinued) {
    db()->Execute("CREATE TABLE lost_tx (id INT PRIMARY KEY) ENGINE=InnoDB");
    std::unique_ptr<TKvDB> admin = otherWorkstation();
    try {
        // Once the connection is lost inside the transaction, each later statement and the commit
        // must throw instead of reconnecting in autocommit. Row 1 goes with the lost session, and
        // rows 2 and 3 never appear.
        TKvTransaction tx(db());
        db()->Execute("INSERT INTO lost_tx VALUES (1)");
        admin->Execute(QString("KILL CONNECTION %1").arg(db()->connectionId()));
        EXPECT_THROW(db()->Execute("INSERT INTO lost_tx VALUES (2)"), EDatabaseError);
        // The rest of the save must not run on a fresh auto-commit session.
        EXPECT_THROW(db()->Execute("INSERT INTO lost_tx VALUES (3)"), EDatabaseError);
        tx.commit();
        ADD_FAILURE() << "commit after a lost connection succeeded";
    } catch (const EDatabaseError&) {
    }
    // Both the other session and the reconnected one count zero rows.
    EXPECT_EQ(admin->OpenScalar("SELECT COUNT(*) FROM lost_tx", ftInteger).toInt(), 0);
    EXPECT_EQ(db()->OpenScalar("SELECT COUNT(*) FROM lost_tx", ftInteger).toInt(), 0);
}

TEST_F(KvDB, TransactionCommitsOrRollsBackAsAWhole) {
    db()->Execute("CREATE TABLE tx_t (id INT PRIMARY KEY) ENGINE=InnoDB");
    try {
        // The duplicate throws before commit, and leaving the block uncommitted ends the
        // transaction. The checks below show it is no longer open, autocommit is back at 1 and no
        // row was kept.
        TKvTransaction tx(db());
        db()->Execute("INSERT INTO tx_t VALUES (1)");
        db()->Execute("INSERT INTO tx_t VALUES (1)"); // duplicate
        tx.commit();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.errorCode(), KvErr::Duplicate);
    }
    EXPECT_FALSE(db()->InTransaction());
    EXPECT_EQ(db()->OpenScalar("SELECT @@autocommit", ftInteger).toInt(), 1);
    // otherWorkstation is a separate session, so its count sees only committed rows.
    EXPECT_EQ(otherWorkstation()->OpenScalar("SELECT COUNT(*) FROM tx_t", ftInteger).toInt(), 0);
    {
        TKvTransaction tx(db());
        db()->Execute("INSERT INTO tx_t VALUES (2)");
        tx.commit();
    }
    EXPECT_EQ(otherWorkstation()->OpenScalar("SELECT COUNT(*) FROM tx_t", ftInteger).toInt(), 1);
}

TEST_F(KvDB, StoredProcedureWithInAndOutParameters) {
    // RunScript follows the DELIMITER directive, so the procedure body with its inner semicolons
    // reaches the server as one statement.
    db()->RunScript(
        "DELIMITER $$\n"
        "CREATE PROCEDURE sp_test(IN a INT, IN b VARCHAR(10), OUT total INT, OUT label VARCHAR(20))\n"
        "BEGIN\n"
        "  SELECT a * 2 INTO total;\n"
        "  SET label = CONCAT(b, ';', a);\n"
        "END$$\n"
        "DELIMITER ;\n");
    // Input arguments are passed as SQL text: the number bare and the string through Quote. The
    // last argument is the count of OUT parameters, whose values come back in order. "x'y;21"
    // shows that the quote survived and that a was joined after b.
    const QVariantList out = db()->CallProc("sp_test", {"21", Quote("x'y")}, 2);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].toInt(), 42);
    EXPECT_EQ(out[1].toString(), "x'y;21");
    // The connection is clean afterwards.
    EXPECT_EQ(db()->OpenScalar("SELECT 5", ftInteger).toInt(), 5);
}

TEST_F(KvDB, ScriptRunnerStopsAtTheFirstFailingStatement) {
    const QString script = "CREATE TABLE s1 (id INT);\n"
                           "INSERT INTO s1 VALUES (1);\n"
                           "INSERT INTO nowhere VALUES (2);\n"
                           "INSERT INTO s1 VALUES (3);\n";
    // With default arguments, RunScript throws at the first failing statement, and the error
    // carries that statement without its delimiter. Earlier statements stay applied, so s1 has one
    // row, and the later insert never runs.
    try {
        db()->RunScript(script);
        ADD_FAILURE() << "script did not fail";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.errorCode(), KvErr::NoSuchTable);
        EXPECT_EQ(e.sql(), "INSERT INTO nowhere VALUES (2)");
    }
    EXPECT_EQ(db()->OpenScalar("SELECT COUNT(*) FROM s1", ftInteger).toInt(), 1);

    QList<TKvScriptError> errors;
    // Given an error list, RunScript goes past failures and records each one with its 1-based line
    // and code. It returns 2, matching the two inserts that succeeded, which leaves s1 with rows
    // 1, 4 and 6.
    EXPECT_EQ(db()->RunScript("INSERT INTO s1 VALUES (4);\nINSERT INTO nowhere VALUES (5);\nINSERT INTO s1 "
                              "VALUES (6);",
                              ";", &errors),
              2);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0].line, 2);
    EXPECT_EQ(errors[0].errorCode, KvErr::NoSuchTable);
    EXPECT_EQ(db()->OpenScalar("SELECT COUNT(*) FROM s1", ftInteger).toInt(), 3);
}

TEST_F(KvDB, ExecutorsBuildAndRun) {
    db()->Execute("CREATE TABLE ex_t (id INT PRIMARY KEY, nama VARCHAR(30), nilai DECIMAL(19,4))");
    // Values go in as plain strings; "Kopi O'ke" gets through with its quote, so the executor
    // builds the literal itself.
    ExecInsert("ex_t", {"id", "nama", "nilai"}, {"1", "Kopi O'ke", "1250.5"}, true);
    ExecUpdate("ex_t", {"nilai"}, {"99.25"}, {"id"}, {"1"}, false);
    // The DECIMAL(19,4) column comes back with four places, hence "99.2500" after the update.
    EXPECT_EQ(db()->OpenScalar("SELECT CONCAT(nama, '=', nilai) FROM ex_t", ftString).toString(),
              "Kopi O'ke=99.2500");
    ExecDelete("ex_t", {"id"}, {"1"}, false);
    EXPECT_EQ(db()->OpenScalar("SELECT COUNT(*) FROM ex_t", ftInteger).toInt(), 0);
    // A builder that cannot build gives an empty text, which the server refuses.
    EXPECT_THROW(ExecDelete("ex_t", {}, {}, false), EDatabaseError);
}
