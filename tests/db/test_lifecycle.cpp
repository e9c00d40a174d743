// Database creation, emptying, level rights, dated upgrades and the admin tool.
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvDBScripts.h"
#include "KvFunctions.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QProcess>
#include <QTemporaryDir>
#include <map>

namespace {

// Tables and their columns ("type null default") of a database, for comparing two schemas.
std::map<QString, std::map<QString, QString>> columnsOf(TKvDB* db, const QString& database) {
    std::map<QString, std::map<QString, QString>> tables;
    // Reads information_schema filtered by the quoted schema name, so one connection can describe
    // any database on the server.
    auto ds = OpenReadOnlyQuery("SELECT table_name, column_name, column_type, is_nullable, column_default "
                                "FROM information_schema.columns "
                                "WHERE table_schema = " +
                                Quote(database));
    // Lower-casing both keys makes the comparison ignore differences in letter case between the
    // two schemas.
    for (ds->first(); !ds->eof(); ds->next())
        tables[ds->field(0).asString().toLower()][ds->field(1).asString().toLower()] =
            ds->field(2).asString() + " " + ds->field(3).asString() + " " +
            (ds->field(4).isNull() ? QString("<none>") : ds->field(4).asString());
    Q_UNUSED(db);
    return tables;
}

// Returns every difference as readable text: tables or columns in expected but not in actual,
// column definitions that differ, and then columns and tables found only in actual. An empty list
// means the schemas match.
QStringList differences(const std::map<QString, std::map<QString, QString>>& expected,
                        const std::map<QString, std::map<QString, QString>>& actual) {
    QStringList diffs;
    for (const auto& [table, columns] : expected) {
        auto t = actual.find(table);
        if (t == actual.end()) {
            diffs << "missing table " + table;
            continue;
        }
        for (const auto& [column, def] : columns) {
            auto c = t->second.find(column);
            if (c == t->second.end())
                diffs << "missing column " + table + "." + column;
            else if (c->second != def)
                diffs << table + "." + column + ": expected " + def + ", got " + c->second;
        }
        // Columns present only in actual are reported as well, so a step that adds too much also
        // shows up.
        for (const auto& [column, def] : t->second)
            if (!columns.count(column))
                diffs << "extra column " + table + "." + column + " " + def;
    }
    for (const auto& [table, columns] : actual)
        if (!expected.count(table))
            diffs << "extra table " + table;
    return diffs;
}

// Collects, in UpgradeSteps order, the statements of every step whose date is in the list. This
// gives the queue an upgrade is expected to produce when it starts from a given date.
QStringList statementsOf(const QList<QDate>& dates) {
    QStringList all;
    for (const TUpgradeStep& s : UpgradeSteps())
        if (dates.contains(s.date))
            all << s.statements;
    return all;
}

} // namespace

// The tests share one database made by CreateDatabase and modify it in place. Changes one test
// makes are therefore seen by the tests that run after it, which is why several tests repair or
// empty what they touched.
class Lifecycle : public DbTest {
protected:
    // A database made by the creation sequence, dropped at the end of the suite.
    static QString createdDatabase() {
        // Function-local static: the drop-and-create runs only on the first call in the process,
        // and later calls return the same name.
        static QString name;
        if (name.isEmpty()) {
            name = databaseName() + "_baru";
            auto server = ConnectTestDB();
            // Dropping first removes a copy left behind by an earlier run that ended before
            // TearDownTestSuite.
            server->Execute("DROP DATABASE IF EXISTS " + QuoteIdentifier(name));
            CreateDatabase(server.get(), name);
        }
        return name;
    }
    // Drops, by suffix, each database that tests in this suite may create, then runs the base
    // teardown.
    static void TearDownTestSuite() {
        auto server = ConnectTestDB();
        for (const char* suffix : {"_baru", "_lama", "_cli"})
            server->Execute("DROP DATABASE IF EXISTS " + QuoteIdentifier(databaseName() + QString(suffix)));
        DbTest::TearDownTestSuite();
    }
};

// A fresh database must hold a single version row with the current name and version, stamped
// within 60 seconds of now. It must also give level 1 all five rights on 30 menus, give level 2
// full rights on menu 20, and have 13 numbering rows and at least one stored routine.
TEST_F(Lifecycle, CreationLeavesVersionRowBaseRowsAndRights) {
    auto db = ConnectTestDB(createdDatabase());
    EXPECT_EQ(db->OpenScalar("SELECT CONCAT(aid, '/', aname, '/', aver) FROM applog", ftString).toString(),
              "1/LumbaraPOSv1/2.1");
    EXPECT_EQ(db->OpenScalar("SELECT COUNT(*) FROM applog", ftInteger).toInt(), 1);
    EXPECT_LE(
        qAbs(db->OpenScalar("SELECT TIMESTAMPDIFF(SECOND, aupdate, NOW()) FROM applog", ftInteger).toInt()),
        60);
    EXPECT_EQ(db->OpenScalar(
                    "SELECT COUNT(*) FROM user_hakakses WHERE idlevel = 1 AND status = 1 AND tambah = 1 AND "
                    "ubah = 1 AND hapus = 1 AND cetak = 1",
                    ftInteger)
                  .toInt(),
              30);
    EXPECT_EQ(
        db->OpenScalar("SELECT CONCAT_WS(',', status, tambah, ubah, hapus, cetak) FROM user_hakakses WHERE "
                       "idlevel = 2 AND idmenu = 20",
                       ftString)
            .toString(),
        "1,1,1,1,1");
    EXPECT_EQ(db->OpenScalar("SELECT COUNT(*) FROM tempnomor", ftInteger).toInt(), 13);
    EXPECT_EQ(db->OpenScalar("SELECT pwd FROM `user` WHERE uname = 'admin'", ftString).toString(),
              MD5Hex("").toLower());
    EXPECT_GT(
        db->OpenScalar("SELECT COUNT(*) FROM information_schema.routines WHERE routine_schema = DATABASE()",
                       ftInteger)
            .toInt(),
        0);
    // A database made today needs no upgrade and its version row stays as it is.
    const QString before = db->OpenScalar("SELECT CONCAT(aupdate, h) FROM applog", ftString).toString();
    // A database made today needs no upgrade. The update time and the h column are compared as one
    // concatenated string, so a change to either one fails the test.
    const TUpgradeResult r = UpgradeSchema(db.get());
    EXPECT_TRUE(r.queued.isEmpty()) << r.queued.join("\n").toStdString();
    EXPECT_FALSE(r.procedureScriptRun);
    EXPECT_EQ(db->OpenScalar("SELECT CONCAT(aupdate, h) FROM applog", ftString).toString(), before);
}

TEST_F(Lifecycle, DatabaseNamesAreQuotedAsIdentifiers) {
    // QuoteIdentifier wraps the name in backticks and doubles any backtick inside it, so a name
    // that contains statement text stays a single identifier.
    EXPECT_EQ(QuoteIdentifier("toko"), "`toko`");
    EXPECT_EQ(QuoteIdentifier("a`; DROP DATABASE x; --"), "`a``; DROP DATABASE x; --`");
}

TEST_F(Lifecycle, EnsureLevelRights) {
    auto db = ConnectTestDB(createdDatabase());
    // Level 1 loses one right on menu 5 and the whole row for menu 7. EnsureLevelRights must
    // restore all five flags on each of the 30 menus: 30 x 5 = 150.
    db->Execute("UPDATE user_hakakses SET hapus = 0 WHERE idlevel = 1 AND idmenu = 5");
    db->Execute("DELETE FROM user_hakakses WHERE idlevel = 1 AND idmenu = 7");
    EnsureLevelRights(1, db.get());
    EXPECT_EQ(db->OpenScalar(
                    "SELECT SUM(status + tambah + ubah + hapus + cetak) FROM user_hakakses WHERE idlevel = 1",
                    ftInteger)
                  .toInt(),
              150);
    // A new level 3 starts with one row. EnsureLevelRights fills it up to 30 rows, and the status
    // sum stays 1, so the added rows carry status 0 and the existing row keeps its value.
    db->Execute("INSERT INTO user_level (idlevel, namalevel) VALUES (3, 'Gudang')");
    db->Execute("INSERT INTO user_hakakses (idlevel, idmenu, status) VALUES (3, 4, 1)");
    EnsureLevelRights(3, db.get());
    EXPECT_EQ(db->OpenScalar("SELECT COUNT(*) FROM user_hakakses WHERE idlevel = 3", ftInteger).toInt(), 30);
    EXPECT_EQ(db->OpenScalar("SELECT status FROM user_hakakses WHERE idlevel = 3 AND idmenu = 4", ftInteger)
                  .toInt(),
              1)
        << "existing rights are kept";
    EXPECT_EQ(db->OpenScalar("SELECT SUM(status) FROM user_hakakses WHERE idlevel = 3", ftInteger).toInt(),
              1);
}

// Emptying keeps the merk and tipe rows added here. It resets the numbering counter to 0, removes
// every rights row, and puts back 10 jenistransaksi and 8 termin rows.
TEST_F(Lifecycle, EmptyingKeepsBrandsAndTypesAndRestoresBaseRows) {
    auto db = ConnectTestDB(createdDatabase());
    db->Execute("INSERT INTO merk (merk) VALUES ('Indofood')");
    db->Execute("INSERT INTO tipe (tipe) VALUES ('Makanan')");
    db->Execute("UPDATE tempnomor SET noakhir = 41 WHERE idnomor = 1");
    EmptyDatabase(db.get());
    EXPECT_EQ(db->OpenScalar("SELECT COUNT(*) FROM merk", ftInteger).toInt(), 1);
    EXPECT_EQ(db->OpenScalar("SELECT COUNT(*) FROM tipe", ftInteger).toInt(), 1);
    EXPECT_EQ(db->OpenScalar("SELECT noakhir FROM tempnomor WHERE idnomor = 1", ftInteger).toInt(), 0);
    EXPECT_EQ(db->OpenScalar("SELECT COUNT(*) FROM user_hakakses", ftInteger).toInt(), 0);
    EXPECT_EQ(db->OpenScalar("SELECT COUNT(*) FROM jenistransaksi", ftInteger).toInt(), 10);
    EXPECT_EQ(db->OpenScalar("SELECT COUNT(*) FROM termin", ftInteger).toInt(), 8);
    // Level 1 rights are put back for the tests that run later on this shared database.
    EnsureLevelRights(1, db.get());
}

TEST_F(Lifecycle, StepsApplyAfterTheVersionRowsDateInOrder) {
    auto db = ConnectTestDB(createdDatabase());
    // Backdating the version row makes every step dated after it be queued, in UpgradeSteps order,
    // and afterwards the row's time must be close to now.
    db->Execute("UPDATE applog SET aupdate = '2015-12-10 09:00:00'");
    const TUpgradeResult r = UpgradeSchema(db.get());
    EXPECT_FALSE(r.procedureScriptRun);
    EXPECT_EQ(r.queued,
              statementsOf({QDate(2015, 12, 13), QDate(2015, 12, 15), QDate(2016, 1, 12), QDate(2016, 1, 13),
                            QDate(2018, 2, 20), QDate(2026, 12, 12), QDate(2026, 12, 13)}));
    EXPECT_LE(
        qAbs(db->OpenScalar("SELECT TIMESTAMPDIFF(SECOND, aupdate, NOW()) FROM applog", ftInteger).toInt()),
        60);
    // After the first run the version date is current, so the second run queues nothing.
    EXPECT_TRUE(UpgradeSchema(db.get()).queued.isEmpty()) << "a second run queues nothing";
    // Everything those steps add exists already in a new database: their failures are ignored,
    // and the program's strict session mode is back afterwards.
    EXPECT_TRUE(
        db->OpenScalar("SELECT @@SESSION.sql_mode", ftString).toString().contains("STRICT_TRANS_TABLES"));
}

// A database made today by an older build has a current version row but lacks the indexes the
// goods' queries force: the upgrade adds them anyway.
TEST_F(Lifecycle, MissingOwnIndexesAreAddedWhateverTheDate) {
    // Indexes are checked by name on each run, whatever the version date. Exactly two statements
    // are queued, one per dropped index, and both apply without errors.
    auto db = ConnectTestDB(createdDatabase());
    db->Execute("ALTER TABLE kartu_stok DROP INDEX stok_tanggal");
    db->Execute("ALTER TABLE barang DROP INDEX Barcode");
    const TUpgradeResult r = UpgradeSchema(db.get());
    EXPECT_EQ(r.queued.size(), 2) << r.queued.join("\n").toStdString();
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join("\n").toStdString();
    for (const char* index : {"stok_tanggal", "Barcode"})
        EXPECT_EQ(db->OpenScalar(
                        QStringLiteral("SELECT COUNT(DISTINCT INDEX_NAME) FROM information_schema.STATISTICS "
                                       "WHERE TABLE_SCHEMA = DATABASE() AND INDEX_NAME = '%1'")
                            .arg(QLatin1String(index)),
                        ftInteger)
                      .toInt(),
                  1)
            << index;
    // Once both indexes exist, the check finds them and queues nothing more.
    EXPECT_TRUE(UpgradeSchema(db.get()).queued.isEmpty());
}

// An early upgrade named the receipts' numbering row "PembayaranPiutang", and receipts then drew
// no number: the upgrade renames that row, or adds one counting on from the stored receipts.
TEST_F(Lifecycle, ReceiptsNumberingRowIsRepairedWhateverTheDate) {
    // Each case damages the PP numbering row in its own way and gives the expected tabel, noakhir
    // and prefix of that row after the upgrade.
    const struct {
        const char* name;
        QStringList damage;
        const char* row;
    } cases[] = {
        {"misnamed",
         {"UPDATE tempnomor SET tabel = 'PembayaranPiutang', noakhir = 5 WHERE prefix = 'PP'"},
         "PenerimaanPiutang 5 PP"},
        {"missing",
         {"DELETE FROM tempnomor WHERE prefix = 'PP'",
          "INSERT INTO penerimaan (idpenerimaan, tanggal) VALUES ('PP0000007', '2026-01-02')"},
         "PenerimaanPiutang 7 PP"},
    };
    // In the misnamed case the counter 5 survives the rename. In the missing case the new row's
    // counter is 7, taken from the stored receipt PP0000007.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = ConnectTestDB(createdDatabase());
        // Starts without receipts, so the only stored receipt number is the one a case inserts.
        db->Execute("DELETE FROM penerimaan");
        for (const QString& sql : c.damage)
            db->Execute(sql);
        const TUpgradeResult r = UpgradeSchema(db.get());
        EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join("\n").toStdString();
        EXPECT_EQ(db->OpenScalar("SELECT GROUP_CONCAT(CONCAT_WS(' ', tabel, noakhir, prefix)) FROM tempnomor"
                                 " WHERE prefix = 'PP' OR tabel LIKE '%Piutang'",
                                 ftString)
                      .toString(),
                  QString::fromLatin1(c.row));
        EXPECT_TRUE(UpgradeSchema(db.get()).queued.isEmpty());
        // Clears the receipt and the PP counter, so the next case and later tests start from no
        // receipts and a zero counter.
        db->Execute("DELETE FROM penerimaan");
        db->Execute("UPDATE tempnomor SET noakhir = 0 WHERE prefix = 'PP'");
    }
}

// A database of an older build whose version row is current still posts with the procedures it
// was made with, which read the running number without locking the goods, and lacks the
// indexes added since: the upgrade puts ours in and adds them, and then has nothing left to do.
TEST_F(Lifecycle, OlderProceduresAndMissingIndexesAreReplacedWhateverTheDate) {
    // Puts in an older body for sp_kartu_stok_jual, drops sp_kode and drops three indexes. The
    // upgrade is expected to run the procedure script and to queue one statement per missing
    // index, even though the version row is current.
    auto db = ConnectTestDB(createdDatabase());
    db->Execute("DROP PROCEDURE sp_kartu_stok_jual");
    db->Execute(
        "CREATE PROCEDURE `sp_kartu_stok_jual`(IN `nonota_in` VARCHAR(20))\n"
        "BEGIN\n"
        "    DECLARE v_selesai INT DEFAULT 0;\n"
        "    DECLARE v_kodebarang VARCHAR(20);\n"
        "    DECLARE v_idgudang INT;\n"
        "    DECLARE v_qty DECIMAL(19,4);\n"
        "    DECLARE c_baris CURSOR FOR SELECT jd.kodebarang, j.idgudang, jd.qty FROM jualdetail jd\n"
        "        LEFT JOIN jual j ON j.nonota = jd.nonota WHERE jd.nonota = nonota_in;\n"
        "    DECLARE CONTINUE HANDLER FOR NOT FOUND SET v_selesai = 1;\n"
        "    OPEN c_baris;\n"
        "    baris: LOOP\n"
        "        FETCH c_baris INTO v_kodebarang, v_idgudang, v_qty;\n"
        "        IF v_selesai = 1 THEN LEAVE baris; END IF;\n"
        "        INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_out,\n"
        "                                jenistransaksi)\n"
        "        SELECT v_kodebarang, v_idgudang, COALESCE(MAX(nourut), 0) + 1, nonota_in, NOW(), v_qty, 1\n"
        "          FROM kartu_stok WHERE kodebarang = v_kodebarang AND idgudang = v_idgudang;\n"
        "    END LOOP;\n"
        "    CLOSE c_baris;\n"
        "END");
    db->Execute("DROP PROCEDURE sp_kode");
    const struct {
        const char* table;
        const char* index;
        const char* columns;
    } dropped[] = {{"kartu_stok", "kodetransaksi", "kodetransaksi,jenistransaksi"},
                   {"jual", "tanggal", "tanggal"},
                   {"penukaran_supplier", "tglpengembalian", "tglpengembalian"}};
    for (const auto& d : dropped)
        db->Execute(QString("ALTER TABLE %1 DROP INDEX %2").arg(d.table, d.index));

    const TUpgradeResult r = UpgradeSchema(db.get());
    EXPECT_TRUE(r.procedureScriptRun);
    EXPECT_EQ(r.queued.size(), 3) << r.queued.join("\n").toStdString();
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join("\n").toStdString();
    // Each index must come back under its old name with the same columns, in index order.
    for (const auto& d : dropped)
        EXPECT_EQ(db->OpenScalar(QString("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                                         "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() "
                                         "AND TABLE_NAME = '%1' AND INDEX_NAME = '%2'")
                                     .arg(d.table, d.index),
                                 ftString)
                      .toString(),
                  d.columns)
            << d.table << "." << d.index;
    // ProcedureBodies splits the script into name-to-body entries, and the test expects nine of
    // them. Each replaced routine's stored definition is compared with its body after simplified
    // collapses the whitespace in both.
    const QMap<QString, QString> ours = ProcedureBodies(ProcedureScript());
    EXPECT_EQ(ours.size(), 9);
    for (const char* name : {"sp_kartu_stok_jual", "sp_kode"})
        EXPECT_EQ(db->OpenScalar(QString("SELECT ROUTINE_DEFINITION FROM information_schema.ROUTINES "
                                         "WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_NAME = '%1'")
                                     .arg(name),
                                 ftString)
                      .toString()
                      .simplified(),
                  ours.value(name).simplified())
            << name;

    // With those bodies in place and the indexes back, a second upgrade neither queues statements
    // nor reruns the script.
    const TUpgradeResult again = UpgradeSchema(db.get());
    EXPECT_TRUE(again.queued.isEmpty()) << again.queued.join("\n").toStdString();
    EXPECT_FALSE(again.procedureScriptRun);
}

// A database from before the balances: the upgrade adds the table and its triggers and counts
// the balances from the card, once.
TEST_F(Lifecycle, StockBalancesAreAddedAndCountedFromTheCard) {
    // Removes the balance table and its three triggers to imitate a database from before them,
    // then writes card rows: warehouse 1 gets 10 in and 3.5 out, and warehouse 2 gets 2 in.
    auto db = ConnectTestDB(createdDatabase());
    db->Execute("DELETE FROM kartu_stok");
    // ON DUPLICATE KEY UPDATE makes the insert harmless when SB01 already exists in the shared
    // database.
    db->Execute("INSERT INTO barang (kodebarang, kode, nama, grup) VALUES ('SB01', 'SB01', 'Sabun', 'Barang')"
                " ON DUPLICATE KEY UPDATE nama = nama");
    for (const char* t : {"kartu_stok_saldo_ins", "kartu_stok_saldo_upd", "kartu_stok_saldo_del"})
        db->Execute(QString("DROP TRIGGER IF EXISTS %1").arg(t));
    db->Execute("DROP TABLE barang_saldo");
    db->Execute(
        "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, stok_out,"
        " jenistransaksi) VALUES ('SB01', 1, 1, 'A', '2024-01-01', 10, 0, 4),"
        " ('SB01', 1, 2, 'B', '2024-01-02', 0, 3.5, 1), ('SB01', 2, 1, 'C', '2024-01-02', 2, 0, 4)");

    const TUpgradeResult r = UpgradeSchema(db.get());
    EXPECT_TRUE(r.balancesRebuilt);
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join("\n").toStdString();
    // Each balance is stok_in minus stok_out per warehouse: 10 - 3.5 = 6.5 for warehouse 1 and 2
    // for warehouse 2, shown with four decimals.
    EXPECT_EQ(db->OpenScalar("SELECT GROUP_CONCAT(CONCAT(idgudang, ':', stok) ORDER BY idgudang)"
                             " FROM barang_saldo WHERE kodebarang = 'SB01'",
                             ftString)
                  .toString(),
              "1:6.5000,2:2.0000");
    // From now on the triggers keep them.
    db->Execute("DELETE FROM kartu_stok WHERE kodetransaksi = 'B'");
    // Moving row C to warehouse 1 exercises the update trigger across warehouses.
    // StockBalanceMismatches returning 0 shows that the delete and update triggers kept
    // barang_saldo equal to the card.
    db->Execute("UPDATE kartu_stok SET idgudang = 1, nourut = 3 WHERE kodetransaksi = 'C'");
    EXPECT_EQ(StockBalanceMismatches(db.get()), 0);
    // The table is present now, so the balances are not rebuilt a second time.
    EXPECT_FALSE(UpgradeSchema(db.get()).balancesRebuilt);
    // Empties the card so the shared database keeps none of this test's rows.
    db->Execute("DELETE FROM kartu_stok");
}

// Makes a second database with the creation sequence, strips it back with the downgrade list,
// upgrades it, and then requires its columns to match those of the fresh database exactly.
TEST_F(Lifecycle, AnOldDatabaseIsBroughtToTheCurrentSchema) {
    const QString oldName = databaseName() + "_lama";
    auto server = ConnectTestDB();
    server->Execute("DROP DATABASE IF EXISTS " + QuoteIdentifier(oldName));
    CreateDatabase(server.get(), oldName);
    auto db = ConnectTestDB(oldName);

    // Take the new database back to what a release from before the first dated step had.
    const char* downgrade[] = {
        "SET FOREIGN_KEY_CHECKS=0",
        "DROP TABLE applog, merk, tipe, bank, pembayaran, pembayaran_penyelesaian, pembayaran_terbayar, "
        "penerimaan, "
        "penerimaan_penyelesaian, penerimaan_terbayar, penukaran_pelanggan, penukaran_pelanggan_bs, "
        "penukaran_pelanggan_standart, penukaran_supplier, penukaran_supplier_bs, "
        "penukaran_supplier_standart, "
        "lapkasir",
        "ALTER TABLE barang DROP FOREIGN KEY barang_fk, DROP FOREIGN KEY barang_fk1, DROP FOREIGN KEY "
        "barang_fk3",
        "ALTER TABLE barang DROP INDEX idmerk, DROP COLUMN idtipe, DROP COLUMN kode",
        "ALTER TABLE barang CHANGE COLUMN grup tipe ENUM('Barang','Jasa') DEFAULT NULL",
        "ALTER TABLE barang_stok DROP FOREIGN KEY barang_stok_fk1",
        "ALTER TABLE barang_stok ADD CONSTRAINT barang_stok_fk1_new_new_new FOREIGN KEY (idgudang) "
        "REFERENCES gudang "
        "(idgudang)",
        "ALTER TABLE jual DROP FOREIGN KEY jual_fk, DROP FOREIGN KEY jual_fk1",
        "ALTER TABLE jual DROP COLUMN disknominal, DROP COLUMN diskabc, DROP COLUMN diskabcnominal, DROP "
        "COLUMN "
        "pajakpersen, DROP COLUMN pajaknominal, DROP COLUMN nofaktur, DROP COLUMN bayar, MODIFY tanggal DATE "
        "NULL",
        "ALTER TABLE jualdetail DROP COLUMN disknominal, DROP COLUMN diskabc, DROP COLUMN diskabcnominal",
        "ALTER TABLE supplier ADD COLUMN saldopiutang DECIMAL(19,4) DEFAULT NULL, CHANGE COLUMN maxhutang "
        "maxpiutang "
        "DECIMAL(19,4) DEFAULT NULL",
        "ALTER TABLE pelanggan DROP COLUMN maxpiutang",
        "ALTER TABLE returjual DROP FOREIGN KEY returjual_fk, DROP FOREIGN KEY returjual_idgudang",
        "ALTER TABLE returbeli DROP FOREIGN KEY returbeli_fk, DROP FOREIGN KEY returbeli_idgudang",
        "ALTER TABLE beli DROP FOREIGN KEY beli_idgudang",
        "ALTER TABLE mutasistok DROP FOREIGN KEY mutasistok_idgudangtujuan, DROP FOREIGN KEY "
        "mutasistok_idgudangasal",
        "ALTER TABLE mutasistok_detail DROP FOREIGN KEY mutasistok_detail_nomutasistok",
        "ALTER TABLE returbeli_detail DROP FOREIGN KEY returbeli_detail_noreturbeli",
        "ALTER TABLE returjual_detail DROP FOREIGN KEY returjual_detail_noreturjual",
        "ALTER TABLE stoktaking_detail DROP FOREIGN KEY stoktaking_detail_nostoktaking, DROP FOREIGN KEY "
        "stoktaking_detail_idgudang",
        "DELETE FROM tempnomor WHERE idnomor >= 9",
        "DELETE FROM jenistransaksi WHERE id >= 7",
        "DELETE FROM stoktaking_tipe WHERE id >= 6",
        "SET FOREIGN_KEY_CHECKS=1",
    };
    // Each downgrade statement must succeed. A failure is recorded, but the remaining statements
    // still run, so every broken one is reported in the same run.
    for (const char* sql : downgrade) {
        try {
            db->Execute(sql);
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << sql << ": " << e.message().toStdString();
        }
    }
    // With these procedures gone, the upgrade has to run the procedure script, which the test
    // checks through procedureScriptRun.
    for (const char* p : {"sp_kode", "sp_kartu_stok_jual", "sp_kartu_stok_taking"})
        db->Execute("DROP PROCEDURE IF EXISTS " + QString(p));

    const TUpgradeResult r = UpgradeSchema(db.get());
    EXPECT_TRUE(r.procedureScriptRun);
    EXPECT_EQ(
        db->OpenScalar("SELECT COUNT(*) FROM applog WHERE aid = 1 AND aname = 'LumbaraPOSv1'", ftInteger)
            .toInt(),
        1);
    EXPECT_LE(
        qAbs(db->OpenScalar("SELECT TIMESTAMPDIFF(SECOND, aupdate, NOW()) FROM applog", ftInteger).toInt()),
        60);
    // After the upgrade the version is current, so a second run queues nothing.
    EXPECT_TRUE(UpgradeSchema(db.get()).queued.isEmpty());

    // Both column maps are read through the same connection. The upgraded database must show no
    // missing, extra or changed column compared with the fresh one.
    QStringList diffs = differences(columnsOf(db.get(), createdDatabase()), columnsOf(db.get(), oldName));
    EXPECT_TRUE(diffs.isEmpty()) << diffs.join("\n").toStdString();
    // The rows the steps add, with the names they give them.
    EXPECT_EQ(db->OpenScalar("SELECT COUNT(*) FROM jenistransaksi", ftInteger).toInt(), 10);
    EXPECT_EQ(db->OpenScalar("SELECT COUNT(*) FROM stoktaking_tipe", ftInteger).toInt(), 7);
    // The numbering rows above 8, deleted by the downgrade, come back under the tabel names the
    // steps give them, listed in sorted order.
    EXPECT_EQ(
        db->OpenScalar("SELECT GROUP_CONCAT(tabel ORDER BY tabel) FROM tempnomor WHERE idnomor > 8", ftString)
            .toString(),
        "Barang,PembayaranHutang,PenerimaanPiutang,TukarPelanggan,TukarSupplier");
    EXPECT_EQ(
        db->OpenScalar("SELECT COUNT(*) FROM information_schema.routines WHERE routine_schema = DATABASE()",
                       ftInteger)
            .toInt(),
        9);
}

// Runs the admin tool as a separate process against the test server, with the connection options
// on its command line. Exit codes are checked in order: 3 while the database is missing, 0 for
// create with samples, nonzero for a second create, 0 for check with the version text, 2 for empty
// without --yes, and 0 for an upgrade that reports nothing to do.
TEST_F(Lifecycle, AdminToolCreatesWithSampleDataEndToEnd) {
    const TestServerAddress a = TestServer();
    const QString name = databaseName() + "_cli";
    QTemporaryDir dir; // no setting.ini beside the tool's working folder matters: options win
    auto run = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(LUMBARA_ADMIN, QStringList{"--host", a.host, "--port", QString::number(a.port), "--user",
                                           a.user, "--password", a.password, "--database", name} +
                                   args);
        // Waits up to two minutes per command. Both output streams are joined, so a message is
        // found whichever stream it is written to.
        p.waitForFinished(120000);
        return std::make_pair(p.exitCode(),
                              QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()));
    };
    auto [code, output] = run({"check"});
    EXPECT_EQ(code, 3);
    EXPECT_TRUE(output.contains("database tidak ditemukan")) << output.toStdString();

    std::tie(code, output) = run({"create", "--sample"});
    ASSERT_EQ(code, 0) << output.toStdString();
    std::tie(code, output) = run({"create"});
    EXPECT_NE(code, 0) << "an existing database is not overwritten";
    std::tie(code, output) = run({"check"});
    EXPECT_EQ(code, 0) << output.toStdString();
    EXPECT_TRUE(output.contains("versi 2.1")) << output.toStdString();
    std::tie(code, output) = run({"empty"});
    EXPECT_EQ(code, 2) << "emptying asks for --yes";
    std::tie(code, output) = run({"upgrade"});
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(output.contains("sudah terbaru")) << output.toStdString();

    auto db = ConnectTestDB(name);
    // The sample data must give at least 150 goods rows, and emptying with --yes must then remove
    // all of them.
    EXPECT_GE(db->OpenScalar("SELECT COUNT(*) FROM barang", ftInteger).toInt(), 150);
    std::tie(code, output) = run({"empty", "--yes"});
    EXPECT_EQ(code, 0) << output.toStdString();
    EXPECT_EQ(db->OpenScalar("SELECT COUNT(*) FROM barang", ftInteger).toInt(), 0);
}
