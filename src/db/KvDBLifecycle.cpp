/*
 * Creates, empties, seeds and upgrades the program's MySQL database. Upgrades come from a dated
 * list of steps. UpgradeSchema reads the version row's last update time from applog and queues the
 * statements of every later step. It then compares the database's own indexes, triggers and
 * procedures with the script definitions, and adds or reruns whatever differs. The queued
 * statements run one by one under a lenient sql_mode; their errors are collected rather than
 * thrown, except a lost connection. The version row is stamped only when something was queued. The
 * table and procedure text used for upgrades is taken from the same scripts that a new database
 * uses.
 */
#include "KvDBLifecycle.h"

#include "KvDBModule.h"
#include "KvDBScripts.h"
#include "KvDataset.h"
#include "KvDocument.h"
#include "KvFunctions.h"
#include "KvScript.h"
#include "KvStockBalance.h"
#include "TypeUnit.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// simplified folds every run of whitespace into one space, so "CREATE  TABLE\n`x`" and "create
// table `x`" compare equal.
QString normalized(const QString& s) {
    return s.simplified().toLower();
}

// The statement of a script that starts with `head` (compared without regard to case and
// spacing), so that an upgrade creates a table or procedure exactly as a new database has it.
QString scriptStatement(const QString& script, const QString& delimiter, const QString& head) {
    // Returns the first matching statement. A head that is not in the script throws EKvError, so
    // building the UpgradeSteps list fails if a definition is renamed.
    const QString wanted = normalized(head);
    for (const TKvScriptStatement& st : SplitSqlScript(script, delimiter))
        if (normalized(st.sql).startsWith(wanted))
            return st.sql;
    throw EKvError(QStringLiteral("Definisi \"%1\" tidak ada dalam script").arg(head));
}

QString createTableIfNotExists(const QString& table) {
    const QString head = QStringLiteral("CREATE TABLE `%1`").arg(table);
    QString sql = scriptStatement(SchemaScript(), QStringLiteral(";"), head);
    // Keeps everything from the first backtick, which starts the table name. "CREATE TABLE `bank`
    // (...)" becomes "CREATE TABLE IF NOT EXISTS `bank` (...)", so running the step over an
    // existing table does not fail.
    const qsizetype at = sql.indexOf(QLatin1Char('`'));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + sql.mid(at);
}

// Drops and then creates, so the pair works whether or not the procedure already exists; the
// create text comes from the $$-delimited procedure script.
QStringList recreateProcedure(const QString& name) {
    const QString script = ProcedureScript();
    return {QStringLiteral("DROP PROCEDURE IF EXISTS `%1`").arg(name),
            scriptStatement(script, QStringLiteral("$$"), QStringLiteral("CREATE PROCEDURE `%1`").arg(name))};
}

// rule is appended as it stands after the reference, for example " ON UPDATE CASCADE"; an empty
// rule adds nothing.
QString addForeignKey(const QString& table, const QString& name, const QString& column,
                      const QString& refTable, const QString& refColumn, const QString& rule = QString()) {
    return QStringLiteral(
               " ALTER TABLE `%1` ADD CONSTRAINT `%2` FOREIGN KEY (`%3`) REFERENCES `%4` (`%5`)%6;")
        .arg(table, name, column, refTable, refColumn, rule);
}

// The column name also serves as the index name: ("beli", "idgudang") gives ADD INDEX `idgudang`
// (`idgudang`).
QString addBtreeIndex(const QString& table, const QString& column) {
    return QStringLiteral(" ALTER TABLE `%1` ADD INDEX `%2` (`%2`) USING BTREE COMMENT '';")
        .arg(table, column);
}

// Statements written for a server that turned bad values into defaults ("" into an
// auto-increment key); the upgrade runs them the same way. Stored procedures keep the
// program's strict mode, which they capture when created.
const char* LenientSqlMode = "NO_BACKSLASH_ESCAPES,NO_ENGINE_SUBSTITUTION";

// Tracks the session's sql_mode so that set sends SET only when the mode changes, and restores
// KvSqlMode when the scope ends. The comparison is by pointer, which holds because only the two
// named constants are ever passed. The destructor swallows errors during the restore so that it
// never throws, even while a lost-connection exception is unwinding.
class SqlModeScope {
public:
    explicit SqlModeScope(TKvDB* db) : m_db(db) {}
    ~SqlModeScope() {
        try {
            set(KvSqlMode);
        } catch (const std::exception&) {
        }
    }
    void set(const char* mode) {
        if (m_mode == mode)
            return;
        m_db->Execute(QStringLiteral("SET SESSION sql_mode = '%1'").arg(QString::fromLatin1(mode)));
        m_mode = mode;
    }

private:
    TKvDB* m_db;
    // Assumes the session is already in KvSqlMode on entry, so a first set(KvSqlMode) sends
    // nothing.
    const char* m_mode = KvSqlMode;
};

} // namespace

// Doubles every backtick inside the name, so a`b becomes `a``b` and the result is always one
// quoted identifier.
QString QuoteIdentifier(const QString& name) {
    QString n = name;
    n.replace(QLatin1Char('`'), QStringLiteral("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

// Creates the version row with id 1 and the build's version. On an existing row only aupdate and h
// change, and adate is kept.
QString VersionRowCreateSQL() {
    return QStringLiteral(" INSERT INTO `applog` (aid,aname,aver,adate,aupdate,h) VALUES ") + CRLF +
           QStringLiteral("    (1,'LumbaraPOSv1',") + Quote(QString::fromLatin1(KvAppVersion)) +
           QStringLiteral(",current_timestamp,current_timestamp,") + CRLF +
           QStringLiteral(
               "    md5(concat_ws('|',aname,aver,(cast(time_to_sec(current_timestamp)as char) ) ) ) )") +
           CRLF + QStringLiteral(" ON DUPLICATE KEY UPDATE aupdate=values(aupdate), h=values(h);");
}

// Unlike the create form, it leaves adate out of the insert and always sets aupdate to now on an
// existing row. UpgradeSchema compares the step dates with this aupdate on its next run.
QString VersionRowUpgradeSQL() {
    return QStringLiteral(
               " INSERT INTO `applog` (aid, aname, aver, aupdate, h) VALUES     (1,'LumbaraPOSv1',") +
           Quote(QString::fromLatin1(KvAppVersion)) + QStringLiteral(",current_timestamp,") +
           QStringLiteral(
               "   md5(concat_ws('|',aname,aver,(cast(time_to_sec(current_timestamp)as char) ) ) ) ) ") +
           QStringLiteral(" ON DUPLICATE KEY UPDATE aupdate=current_timestamp, h=values(h);");
}

// Foreign key checks are off while the empty script runs, so the tables can be cleared in any
// order.
void EmptyDatabase(TKvDB* db) {
    db = ModuleOr(db);
    db->RunScript(QStringLiteral("SET FOREIGN_KEY_CHECKS=0;\r\n") + EmptyScript() +
                  QStringLiteral("\r\nSET FOREIGN_KEY_CHECKS=1;"));
}

// Empties the database first, so the sample rows go into empty tables.
void FillSampleData(TKvDB* db) {
    db = ModuleOr(db);
    EmptyDatabase(db);
    db->RunScript(QStringLiteral("SET FOREIGN_KEY_CHECKS=0;\r\n") + SampleScript() +
                  QStringLiteral("\r\nSET FOREIGN_KEY_CHECKS=1;"));
}

// Level 1 gets every right on every menu, and on duplicate key update overwrites any rows it
// already had. Any other level gets one row per menu with only idlevel and idmenu given, and
// insert ignore leaves existing rows as they are.
void EnsureLevelRights(int level, TKvDB* db) {
    db = ModuleOr(db);
    QStringList rows;
    if (level == 1) {
        const QStringList rights = {QStringLiteral("status"), QStringLiteral("tambah"),
                                    QStringLiteral("ubah"), QStringLiteral("hapus"), QStringLiteral("cetak")};
        QString sql = QStringLiteral(" insert into user_hakakses (idlevel, idmenu");
        for (const QString& r : rights)
            sql += QStringLiteral(", ") + r;
        sql += QStringLiteral(") values ");
        // With MenuCount at 30 this builds thirty rows, from (1,1, 1, 1, 1, 1, 1) to (1,30, 1, 1,
        // 1, 1, 1).
        for (int m = 1; m <= MenuCount; ++m)
            rows << QStringLiteral("(1,%1, 1, 1, 1, 1, 1)").arg(m);
        sql += rows.join(QLatin1Char(','));
        QStringList updates;
        for (const QString& r : rights)
            updates << r + QStringLiteral("=values(") + r + QLatin1Char(')');
        sql += QStringLiteral(" on duplicate key update ") + updates.join(QLatin1Char(','));
        db->Execute(sql);
        return;
    }
    for (int m = 1; m <= MenuCount; ++m)
        rows << QStringLiteral("(%1,%2)").arg(level).arg(m);
    db->Execute(QStringLiteral("insert ignore into user_hakakses (idlevel, idmenu) values ") +
                rows.join(QLatin1Char(',')));
}

// The order matters. The schema script runs after USE, so its tables land in the new database.
// Database is set before the procedure script runs. The rights rows are written after
// EmptyDatabase.
void CreateDatabase(TKvDB* db, const QString& name) {
    db = ModuleOr(db);
    if (name.trimmed().isEmpty())
        throw EKvError(QStringLiteral("Nama database harus diisi"));
    // Quoted once and used for both CREATE DATABASE and USE, so a name containing backticks stays
    // a single identifier.
    const QString ident = QuoteIdentifier(name);
    db->RunScript(QStringLiteral("CREATE DATABASE IF NOT EXISTS ") + ident +
                  QStringLiteral(" CHARACTER SET 'utf8' COLLATE 'utf8_general_ci'; ") + CRLF +
                  QStringLiteral("USE ") + ident + QStringLiteral(" ;") + CRLF + SchemaScript());
    // A reopened connection must come back to the new database, not the one it started on.
    db->Database = name;
    db->RunScript(ProcedureScript(), QStringLiteral("$$"));
    db->Execute(VersionRowCreateSQL());
    EmptyDatabase(db);
    EnsureLevelRights(1, db);
    // Adds the row for level 2 on menu 20, which MenuNames lists as Penjualan POS, with 1 in every
    // remaining column.
    db->Execute(QStringLiteral("INSERT INTO `user_hakakses` VALUES(2,20,1,1,1,1,1)"));
}

// Steps are applied in list order, so each step must come after those it depends on. A step runs
// only when the start of its date is later than the version row's aupdate. The third field marks a
// step that reruns the whole procedure script instead of running statements.
QList<TUpgradeStep> UpgradeSteps() {
    QList<TUpgradeStep> steps;
    auto step = [&](int y, int m, int d, QStringList statements) {
        steps.append({QDate(y, m, d), std::move(statements), false});
    };

    step(2015, 6, 1,
         {QStringLiteral(" ALTER TABLE `jualdetail` DROP INDEX `PRIMARY`;"),
          QStringLiteral(" ALTER TABLE `jualdetail` ADD PRIMARY KEY (`nonota`, `nourut`);")});

    step(2015, 6, 23,
         {QStringLiteral(
              " CREATE TABLE `merk` ( `idmerk` int(11) NOT NULL AUTO_INCREMENT, `merk` varchar(30) DEFAULT "
              "NULL, PRIMARY KEY (`idmerk`) ) ENGINE=InnoDB DEFAULT CHARSET=utf8;"),
          QStringLiteral(
              " CREATE TABLE `tipe` ( `idtipe` int(11) NOT NULL AUTO_INCREMENT, `tipe` varchar(30) DEFAULT "
              "NULL, PRIMARY KEY (`idtipe`) ) ENGINE=InnoDB DEFAULT CHARSET=utf8;"),
          QStringLiteral(
              " ALTER TABLE `barang` CHANGE COLUMN `tipe` `grup` ENUM(\"Barang\",\"Jasa\") DEFAULT NULL;"),
          QStringLiteral(
              " ALTER TABLE `barang` ADD COLUMN `idtipe` INTEGER(11) DEFAULT NULL AFTER `idkategori`;"),
          QStringLiteral(" ALTER TABLE `barang` ADD INDEX  (`idmerk`);"),
          addForeignKey(QStringLiteral("barang"), QStringLiteral("barang_fk"), QStringLiteral("idtipe"),
                        QStringLiteral("tipe"), QStringLiteral("idtipe")),
          addForeignKey(QStringLiteral("barang"), QStringLiteral("barang_fk1"), QStringLiteral("idkategori"),
                        QStringLiteral("kategori"), QStringLiteral("idkategori")),
          addForeignKey(QStringLiteral("barang"), QStringLiteral("barang_fk2"), QStringLiteral("idsatuan"),
                        QStringLiteral("satuan"), QStringLiteral("idsatuan")),
          addForeignKey(QStringLiteral("barang"), QStringLiteral("barang_fk3"), QStringLiteral("idmerk"),
                        QStringLiteral("merk"), QStringLiteral("idmerk")),
          QStringLiteral(" ALTER TABLE `barang_stok` DROP FOREIGN KEY `barang_stok_fk1_new_new_new`;"),
          QStringLiteral(
              " ALTER TABLE `jual` ADD COLUMN `disknominal` DECIMAL(19,4) DEFAULT \"0\" AFTER `diskpersen`;"),
          QStringLiteral(
              " ALTER TABLE `jual` ADD COLUMN `diskabc` VARCHAR(20) DEFAULT \"0\" AFTER `disknilai`;"),
          QStringLiteral(
              " ALTER TABLE `jual` ADD COLUMN `diskabcnominal` DECIMAL(19,4) DEFAULT \"0\" AFTER `diskabc`;"),
          QStringLiteral(
              " ALTER TABLE `jual` ADD COLUMN `pajakpersen` DECIMAL(19,4) DEFAULT \"0\" AFTER `disknilai`;"),
          QStringLiteral(" ALTER TABLE `jual` ADD COLUMN `pajaknominal` DECIMAL(19,4) DEFAULT \"0\" AFTER "
                         "`pajakpersen`;"),
          QStringLiteral(
              " ALTER TABLE `jualdetail` ADD COLUMN `disknominal` DECIMAL(19,4) DEFAULT \"0\" AFTER "
              "`diskpersen`;"),
          QStringLiteral(
              " ALTER TABLE `jualdetail` ADD COLUMN `diskabc` VARCHAR(20) DEFAULT \"0\" AFTER `disknilai`;"),
          QStringLiteral(
              " ALTER TABLE `jualdetail` ADD COLUMN `diskabcnominal` DECIMAL(19,4) DEFAULT \"0\" AFTER "
              "`diskabc`;"),
          addForeignKey(QStringLiteral("jual"), QStringLiteral("jual_fk"), QStringLiteral("idkaryawan"),
                        QStringLiteral("karyawan"), QStringLiteral("idkaryawan")),
          addForeignKey(QStringLiteral("jual"), QStringLiteral("jual_fk1"), QStringLiteral("idtermin"),
                        QStringLiteral("termin"), QStringLiteral("idtermin"))});

    {
        // The first value is a quoted empty string for the key column; these statements run later
        // under LenientSqlMode.
        QStringList s = {
            QStringLiteral(" INSERT INTO `tempnomor` VALUE (\"\",\"PembayaranHutang\",0,\"PH\");"),
            QStringLiteral(" INSERT INTO `tempnomor` VALUE (\"\",\"PembayaranPiutang\",0,\"PP\");"),
        };
        // The tables are created from the schema script with IF NOT EXISTS, so a database that
        // already holds them passes this step.
        for (const char* t : {"bank", "pembayaran", "pembayaran_penyelesaian", "pembayaran_terbayar",
                              "penerimaan", "penerimaan_penyelesaian", "penerimaan_terbayar"})
            s << createTableIfNotExists(QString::fromLatin1(t));
        step(2015, 8, 14, s);
    }

    step(2015, 8, 15,
         {QStringLiteral(" ALTER TABLE `supplier` DROP COLUMN `saldopiutang`;"),
          QStringLiteral(
              " ALTER TABLE `supplier` CHANGE COLUMN `maxpiutang` `maxhutang` DECIMAL(19,4) DEFAULT NULL;"),
          QStringLiteral(
              " ALTER TABLE `pelanggan` ADD COLUMN `maxpiutang` DECIMAL(19,4) DEFAULT \"0.0000\" AFTER "
              "`idharga`;")});

    // Adds the column first and then redefines it with a unique key.
    step(2015, 8, 24,
         {QStringLiteral(" ALTER TABLE `jual` ADD COLUMN `nofaktur` varchar(20) AFTER `nonota`;"),
          QStringLiteral(" ALTER TABLE `jual` CHANGE `nofaktur` `nofaktur` VARCHAR(20) UNIQUE KEY;")});

    step(2015, 9, 8,
         {addForeignKey(QStringLiteral("returjual"), QStringLiteral("returjual_fk"), QStringLiteral("nonota"),
                        QStringLiteral("jual"), QStringLiteral("nonota")),
          addForeignKey(QStringLiteral("returbeli"), QStringLiteral("returbeli_fk"),
                        QStringLiteral("nofaktur"), QStringLiteral("beli"), QStringLiteral("nofaktur")),
          addForeignKey(QStringLiteral("penerimaan_penyelesaian"),
                        QStringLiteral("penerimaan_penyelesaian_fk"), QStringLiteral("nonota"),
                        QStringLiteral("jual"), QStringLiteral("nonota")),
          addForeignKey(QStringLiteral("pembayaran_penyelesaian"),
                        QStringLiteral("pembayaran_penyelesaian_fk"), QStringLiteral("nofaktur"),
                        QStringLiteral("beli"), QStringLiteral("nofaktur"))});

    step(2015, 9, 14,
         {QStringLiteral(
             " ALTER TABLE `jual`  ADD COLUMN `bayar` DECIMAL(19,4) DEFAULT 0.0000  NULL AFTER `retur`;")});

    step(
        2015, 10, 18,
        {QStringLiteral(
            " INSERT INTO `stoktaking_tipe` (`id`, `tipe`) VALUES (6,\"Retur Beli\"), (7,\"Retur Jual\");")});

    // This step has no statements and is flagged to run the procedure script. UpgradeSchema runs
    // that script at once, before any of the queued statements.
    steps.append({QDate(2015, 10, 28), {}, true});

    // Adds kode as nullable, copies kodebarang into it, and only then makes it NOT NULL, so
    // existing rows have a value before the constraint applies.
    step(2015, 11, 2,
         {QStringLiteral(
              " ALTER TABLE `barang` ADD COLUMN `kode` VARCHAR(20) DEFAULT NULL UNIQUE AFTER `kodebarang`;"),
          QStringLiteral(" update `barang` set kode=kodebarang;"),
          QStringLiteral(
              " ALTER TABLE `barang` MODIFY COLUMN `kode` VARCHAR(20) COLLATE utf8_general_ci NOT NULL "
              "UNIQUE;"),
          QStringLiteral(" insert into `tempnomor` values(11,\"Barang\",0,\"B\");")});

    {
        QStringList s;
        for (const char* t : {"penukaran_pelanggan", "penukaran_pelanggan_bs", "penukaran_pelanggan_standart",
                              "penukaran_supplier", "penukaran_supplier_bs", "penukaran_supplier_standart"})
            s << createTableIfNotExists(QString::fromLatin1(t));
        // Each procedure is recreated within the queued list, dropped before it is created. Its
        // create statement starts with CREATE PROCEDURE, so it runs under KvSqlMode.
        s << recreateProcedure(QStringLiteral("sp_kartu_stok_penukaran_pelanggan"));
        s << recreateProcedure(QStringLiteral("sp_kartu_stok_penukaran_supplier"));
        s << QStringLiteral(" INSERT INTO `tempnomor` VALUE (\"\",\"TukarPelanggan\",0,\"PBB\");")
          << QStringLiteral(" INSERT INTO `tempnomor` VALUE (\"\",\"TukarSupplier\",0,\"PBS\");")
          << QStringLiteral(" INSERT INTO `jenistransaksi` VALUE (\"7\",\"Pengembalian ke Supplier\");")
          << QStringLiteral(" INSERT INTO `jenistransaksi` VALUE (\"8\",\"Penukaran dari Supplier\");")
          << QStringLiteral(" INSERT INTO `jenistransaksi` VALUE (\"9\",\"Pengembalian dari Pelanggan\");")
          << QStringLiteral(" INSERT INTO `jenistransaksi` VALUE (\"10\",\"Penukaran ke Pelanggan\");");
        step(2015, 12, 1, s);
    }

    step(
        2015, 12, 8,
        {QStringLiteral(" UPDATE jenistransaksi SET jenistransaksi=\"Pengembalian ke Supplier\" WHERE id=7 "),
         QStringLiteral(" UPDATE jenistransaksi SET jenistransaksi=\"Penukaran dari Supplier\" WHERE id=8 "),
         QStringLiteral(
             " UPDATE jenistransaksi SET jenistransaksi=\"Pengembalian dari Pelanggan\" WHERE id=9 "),
         QStringLiteral(
             " UPDATE jenistransaksi SET jenistransaksi=\"Penukaran ke Pelanggan\" WHERE id=10 ")});

    {
        const QString gudang = QStringLiteral("gudang"), idgudang = QStringLiteral("idgudang");
        step(2015, 12, 13,
             {addBtreeIndex(QStringLiteral("beli"), idgudang),
              addBtreeIndex(QStringLiteral("mutasistok"), QStringLiteral("idgudang_asal")),
              addBtreeIndex(QStringLiteral("mutasistok"), QStringLiteral("idgudang_tujuan")),
              addBtreeIndex(QStringLiteral("mutasistok_detail"), QStringLiteral("nomutasistok")),
              addBtreeIndex(QStringLiteral("returbeli"), idgudang),
              addBtreeIndex(QStringLiteral("returbeli_detail"), QStringLiteral("noreturbeli")),
              addBtreeIndex(QStringLiteral("returjual"), QStringLiteral("idgudangretur")),
              addBtreeIndex(QStringLiteral("returjual_detail"), QStringLiteral("noreturjual")),
              addBtreeIndex(QStringLiteral("stoktaking_detail"), idgudang),
              addBtreeIndex(QStringLiteral("stoktaking_detail"), QStringLiteral("nostoktaking")),
              addForeignKey(QStringLiteral("beli"), QStringLiteral("beli_idgudang"), idgudang, gudang,
                            idgudang),
              addForeignKey(QStringLiteral("mutasistok"), QStringLiteral("mutasistok_idgudangtujuan"),
                            QStringLiteral("idgudang_tujuan"), gudang, idgudang),
              addForeignKey(QStringLiteral("mutasistok"), QStringLiteral("mutasistok_idgudangasal"),
                            QStringLiteral("idgudang_asal"), gudang, idgudang),
              addForeignKey(QStringLiteral("mutasistok_detail"),
                            QStringLiteral("mutasistok_detail_nomutasistok"), QStringLiteral("nomutasistok"),
                            QStringLiteral("mutasistok"), QStringLiteral("nomutasistok")),
              addForeignKey(QStringLiteral("returbeli"), QStringLiteral("returbeli_idgudang"), idgudang,
                            gudang, idgudang),
              addForeignKey(QStringLiteral("returbeli_detail"),
                            QStringLiteral("returbeli_detail_noreturbeli"), QStringLiteral("noreturbeli"),
                            QStringLiteral("returbeli"), QStringLiteral("noreturbeli")),
              addForeignKey(QStringLiteral("returjual"), QStringLiteral("returjual_idgudang"),
                            QStringLiteral("idgudangretur"), gudang, idgudang),
              addForeignKey(QStringLiteral("returjual_detail"),
                            QStringLiteral("returjual_detail_noreturjual"), QStringLiteral("noreturjual"),
                            QStringLiteral("returjual"), QStringLiteral("noreturjual")),
              addForeignKey(QStringLiteral("stoktaking_detail"),
                            QStringLiteral("stoktaking_detail_nostoktaking"), QStringLiteral("nostoktaking"),
                            QStringLiteral("stoktaking"), QStringLiteral("nostoktaking")),
              addForeignKey(QStringLiteral("stoktaking_detail"), QStringLiteral("stoktaking_detail_idgudang"),
                            idgudang, gudang, idgudang)});
    }

    step(
        2015, 12, 15,
        {QStringLiteral("ALTER TABLE `barang_stok` ADD CONSTRAINT `barang_stok_fk1` FOREIGN KEY (`idgudang`) "
                        "REFERENCES `gudang`(`idgudang`) ON UPDATE CASCADE;")});

    // These rows are matched by idnomor, the NDokumen values 12 and 13.
    step(2016, 1, 12,
         {QStringLiteral("UPDATE tempnomor SET tabel = \"TukarPelanggan\" WHERE idnomor = 12 ;"),
          QStringLiteral("UPDATE tempnomor SET tabel = \"TukarSupplier\" WHERE idnomor = 13 ;")});

    step(2016, 1, 13, recreateProcedure(QStringLiteral("sp_kartu_stok_taking")));

    step(2018, 2, 20,
         {QStringLiteral(" ALTER TABLE `jual` CHANGE `tanggal` `tanggal` datetime   NULL after `nofaktur`"),
          QStringLiteral(
              " create table `lapkasir` ( `id` int(11) NOT NULL AUTO_INCREMENT, `iduser` int(11) NULL, "
              "`tanggal` datetime NULL, `saldosebelum` decimal(19,4) NULL DEFAULT 0.0000, "
              "`saldopenjualan` decimal(19,4) NULL DEFAULT 0.0000, `saldosebenarnya` decimal(19,4) NULL "
              "DEFAULT 0.0000, `userdiberi` int(11) NULL, PRIMARY KEY (`id`) ) ENGINE=InnoDB DEFAULT "
              "CHARSET=utf8")});

    // The till looks every scanned bar code up; without the index each scan reads every goods.
    step(2026, 12, 12, {addBtreeIndex(QStringLiteral("barang"), QStringLiteral("Barcode"))});
    // Stock on hand is read from barang_saldo now; the card's sums index gave way to one that
    // also holds the date.
    // Its date index gave way to one that holds what a period's readers need.
    step(2026, 12, 13,
         {QStringLiteral("ALTER TABLE `kartu_stok` DROP INDEX IF EXISTS `stok_barang`"),
          QStringLiteral("ALTER TABLE `kartu_stok` DROP INDEX IF EXISTS `tanggal`")});
    return steps;
}

// The indexes the program relies on, checked by name on every upgrade whatever the version date.
// Each entry is the table, the index name and the column list as written into ADD INDEX.
QList<TOwnIndex> OwnIndexes() {
    QList<TOwnIndex> indexes = {
        {QStringLiteral("barang"), QStringLiteral("Barcode"), QStringLiteral("`Barcode`")},
        {QStringLiteral("kartu_stok"), QStringLiteral("stok_tanggal"),
         QStringLiteral("`kodebarang`, `idgudang`, `tanggal`, `stok_in`, `stok_out`")},
        {QStringLiteral("kartu_stok"), QStringLiteral("kodetransaksi"),
         QStringLiteral("`kodetransaksi`, `jenistransaksi`")},
        {QStringLiteral("kartu_stok"), QStringLiteral("periode"),
         QStringLiteral("`tanggal`, `jenistransaksi`, `kodetransaksi`, `stok_in`, `stok_out`, `harga_in`,"
                        " `harga_out`, `harga_saldo`")},
    };
    // Each of these tables gets an index named `tanggal` on its date column.
    for (const char* table : {"beli", "jual", "lapkasir", "mutasistok", "pembayaran", "penerimaan",
                              "returbeli", "returjual", "stoktaking"})
        indexes.append({QString::fromLatin1(table), QStringLiteral("tanggal"), QStringLiteral("`tanggal`")});
    for (const char* table : {"penukaran_pelanggan", "penukaran_supplier"})
        indexes.append({QString::fromLatin1(table), QStringLiteral("tglpengembalian"),
                        QStringLiteral("`tglpengembalian`")});
    return indexes;
}

// Maps each procedure name, in lower case, to its text from the first BEGIN after the name.
// UpgradeSchema compares that text with the stored ROUTINE_DEFINITION. A statement with no BEGIN
// is left out.
QMap<QString, QString> ProcedureBodies(const QString& script) {
    static const QRegularExpression create(QStringLiteral("^\\s*CREATE\\s+PROCEDURE\\s+`([^`]+)`"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression begin(QStringLiteral("\\bBEGIN\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    QMap<QString, QString> bodies;
    for (const TKvScriptStatement& st : SplitSqlScript(script, QStringLiteral("$$"))) {
        const QRegularExpressionMatch name = create.match(st.sql);
        if (!name.hasMatch())
            continue;
        const QRegularExpressionMatch body = begin.match(st.sql, name.capturedEnd());
        if (body.hasMatch())
            bodies.insert(name.captured(1).toLower(), st.sql.mid(body.capturedStart()));
    }
    return bodies;
}

// Maps each trigger name, in lower case, to its trimmed text after FOR EACH ROW; this is compared
// with the stored ACTION_STATEMENT.
QMap<QString, QString> TriggerBodies(const QString& script) {
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+TRIGGER\\s+`([^`]+)`.*?\\bFOR\\s+EACH\\s+ROW\\s+"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QMap<QString, QString> bodies;
    for (const TKvScriptStatement& st : SplitSqlScript(script, QStringLiteral("$$"))) {
        const QRegularExpressionMatch m = create.match(st.sql);
        if (m.hasMatch())
            bodies.insert(m.captured(1).toLower(), st.sql.mid(m.capturedEnd()).trimmed());
    }
    return bodies;
}

// Gives one number. The first part counts goods and warehouse pairs whose card sum differs from
// barang_saldo, where a missing balance row counts as 0. The second adds balance rows with nonzero
// stock and no card rows at all. For example, card entries of +5 and -2 against a balance of 3 add
// nothing, while a balance of 4 adds one.
QString StockBalanceMismatchSQL() {
    return QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM (SELECT kodebarang, idgudang,"
        "  SUM(COALESCE(stok_in, 0) - COALESCE(stok_out, 0)) s FROM kartu_stok"
        "  GROUP BY kodebarang, idgudang) c"
        "  LEFT JOIN barang_saldo sd ON sd.kodebarang = c.kodebarang AND sd.idgudang = c.idgudang"
        "  WHERE NOT (COALESCE(sd.stok, 0) = c.s))"
        " + (SELECT COUNT(*) FROM barang_saldo sd WHERE sd.stok <> 0 AND NOT EXISTS"
        "  (SELECT 1 FROM kartu_stok k WHERE k.kodebarang = sd.kodebarang"
        "   AND k.idgudang = sd.idgudang))");
}

// The delete comes first, so balance rows for pairs that no longer have card rows do not survive
// the rebuild.
QStringList StockBalanceRebuildSQL() {
    return {QStringLiteral("DELETE FROM barang_saldo"),
            QStringLiteral("INSERT INTO barang_saldo (kodebarang, idgudang, stok)"
                           " SELECT kodebarang, idgudang, SUM(COALESCE(stok_in, 0) - COALESCE(stok_out, 0))"
                           " FROM kartu_stok GROUP BY kodebarang, idgudang")};
}

// Both statements run in one transaction.
void RebuildStockBalances(TKvDB* db) {
    db = ModuleOr(db);
    RunInTransaction(db, [&] {
        for (const QString& sql : StockBalanceRebuildSQL())
            db->Execute(sql);
    });
}

// 0 means every balance matches the card.
int StockBalanceMismatches(TKvDB* db) {
    return ModuleOr(db)->OpenScalar(StockBalanceMismatchSQL(), ftInteger).toInt();
}

TUpgradeResult UpgradeSchema(TKvDB* db) {
    db = ModuleOr(db);
    TUpgradeResult result;
    QDateTime last; // invalid: older than every step
    try {
        // The aver read only checks that the column can be read. A missing table queues the
        // creation of applog, and a lost connection aborts the upgrade. Any other database error
        // leaves last invalid, so every step is queued. A conversion failure queues the version
        // row's creation.
        const QVariant v =
            db->OpenScalar(QStringLiteral("select aupdate from applog where aid=1"), ftDateTime);
        db->OpenScalar(QStringLiteral("select aver from applog where aid=1"), ftString);
        // A null aupdate does not come back as a date-time, so last stays invalid and all steps
        // run.
        if (v.typeId() == QMetaType::QDateTime)
            last = v.toDateTime();
    } catch (const EDatabaseError& e) {
        if (e.errorCode() == KvErr::NoSuchTable)
            result.queued << QStringLiteral(
                "CREATE TABLE `applog` ( `aid` int(10) unsigned NOT NULL AUTO_INCREMENT, `aname` varchar(20) "
                "NOT NULL "
                "DEFAULT '', `aver` varchar(10) NOT NULL DEFAULT '', `adate` timestamp NOT NULL DEFAULT "
                "current_timestamp(), `alog` text DEFAULT NULL, `aupdate` timestamp NULL DEFAULT NULL, `h` "
                "char(32) "
                "DEFAULT NULL, PRIMARY KEY (`aid`), KEY `adate` (`adate`) ) ENGINE=InnoDB DEFAULT "
                "CHARSET=utf8");
        else if (IsConnectionLost(e.errorCode()))
            throw;
    } catch (const EConvertError&) {
        result.queued << VersionRowCreateSQL();
    }

    for (const TUpgradeStep& s : UpgradeSteps()) {
        // With aupdate at 2015-12-10 14:00, the 2015-12-08 step is skipped and the 2015-12-13 step
        // is queued. A step dated on the same day as aupdate is skipped, because its midnight is
        // not later.
        if (last.isValid() && s.date.startOfDay() <= last)
            continue;
        if (s.procedureScript) {
            // Runs at once rather than being queued, so the procedure script executes before any
            // statement that earlier steps queued.
            db->RunScript(ProcedureScript(), QStringLiteral("$$"));
            result.procedureScriptRun = true;
        } else {
            result.queued << s.statements;
        }
    }

    // Our own indexes and stored procedures: checked on every upgrade, whatever the version row's
    // date, because a database made by an older build on the same day skips the steps.
    {
        // One query at start: which of those tables exist (every one has a primary key, so an
        // existing table has statistics rows), which indexes they have, and the procedures' bodies.
        const QList<TOwnIndex> ownIndexes = OwnIndexes();
        // Collects the table names as quoted literals for the IN list, each name once.
        QStringList tables;
        for (const TOwnIndex& index : ownIndexes)
            if (!tables.contains(Quote(index.table)))
                tables << Quote(index.table);
        TKvDataset present(db);
        present.setReadOnly(true);
        // One result set holding three kinds of row, tagged 'i' for index, 'p' for procedure and
        // 't' for trigger. Field 1 holds the name and field 2 the index name or the body.
        present.setSQL(
            QStringLiteral("SELECT DISTINCT 'i', TABLE_NAME, INDEX_NAME FROM information_schema.STATISTICS "
                           "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME IN (%1) "
                           "UNION ALL "
                           "SELECT 'p', ROUTINE_NAME, ROUTINE_DEFINITION FROM information_schema.ROUTINES "
                           "WHERE ROUTINE_SCHEMA = DATABASE() AND ROUTINE_TYPE = 'PROCEDURE' "
                           "UNION ALL "
                           "SELECT 't', TRIGGER_NAME, ACTION_STATEMENT FROM information_schema.TRIGGERS "
                           "WHERE TRIGGER_SCHEMA = DATABASE()")
                .arg(tables.join(u", ")));
        present.open();
        QSet<QString> existingTables, existingIndexes;
        QMap<QString, QString> storedBodies; // a body the server does not show us stays out
        QSet<QString> storedProcedures;
        QMap<QString, QString> storedTriggers;
        for (present.first(); !present.eof(); present.next()) {
            const QString name = present.field(1).asString().toLower();
            if (present.field(0).asString() == QLatin1String("t")) {
                storedTriggers.insert(name, present.field(2).asString());
                continue;
            }
            if (present.field(0).asString() == QLatin1String("p")) {
                storedProcedures << name;
                // A null definition still marks the procedure as present, but its body is not
                // compared.
                if (!present.field(2).isNull())
                    storedBodies.insert(name, present.field(2).asString());
                continue;
            }
            existingTables << name;
            // Keys take the form "table.index" in lower case and are matched the same way below.
            existingIndexes << name + u'.' + present.field(2).asString().toLower();
        }
        // A table that this run's steps create gets its index after them.
        const bool creating = !result.queued.isEmpty();
        // When anything is queued, every missing index is queued as well, even for tables not
        // seen, since ADD INDEX IF NOT EXISTS then runs after the steps that create them. When
        // nothing is queued, only tables that already exist are considered.
        for (const TOwnIndex& index : ownIndexes)
            if ((creating || existingTables.contains(index.table.toLower())) &&
                !existingIndexes.contains(index.table.toLower() + u'.' + index.name.toLower()))
                result.queued << QStringLiteral("ALTER TABLE `%1` ADD INDEX IF NOT EXISTS `%2` (%3)")
                                     .arg(index.table, index.name, index.columns);

        // The stock balances are only as true as the triggers that keep them: a database without
        // them, or with other ones, gets ours and balances counted again from the card.
        {
            const QMap<QString, QString> ours = TriggerBodies(ProcedureScript());
            bool stale = false;
            // The triggers are stale when any of ours is missing or differs in text after
            // whitespace folding; extra triggers on the server do not count.
            for (auto t = ours.cbegin(); t != ours.cend() && !stale; ++t) {
                const auto stored = storedTriggers.constFind(t.key());
                stale = stored == storedTriggers.cend() || stored->simplified() != t->simplified();
            }
            // Runs at once rather than being queued. It creates barang_saldo if needed and
            // reinstalls the procedures and triggers, and only then recounts the balances, so the
            // triggers are in place before the recount.
            if (stale) {
                db->Execute(createTableIfNotExists(QStringLiteral("barang_saldo")));
                db->RunScript(ProcedureScript(), QStringLiteral("$$"));
                result.procedureScriptRun = true;
                RebuildStockBalances(db);
                result.balancesRebuilt = true;
            }
        }

        // The posting procedures of an older build wrote the card without locking the goods; any
        // procedure missing or different from ours has the whole script run again.
        if (!result.procedureScriptRun) {
            const QString script = ProcedureScript();
            const QMap<QString, QString> ours = ProcedureBodies(script);
            bool outdated = false;
            for (auto p = ours.cbegin(); p != ours.cend() && !outdated; ++p) {
                // A procedure counts as outdated when it is missing or its visible body differs;
                // for one whose body is hidden, only its presence is checked.
                if (!storedProcedures.contains(p.key()))
                    outdated = true;
                else if (auto stored = storedBodies.constFind(p.key()); stored != storedBodies.cend())
                    outdated = stored->simplified() != p->simplified();
            }
            if (outdated) {
                db->RunScript(script, QStringLiteral("$$"));
                result.procedureScriptRun = true;
            }
        }
    }

    // An early upgrade named the receipts' numbering row "PembayaranPiutang", so receipts found no
    // number. Checked on every upgrade: that row is renamed (its counter and prefix kept), or the
    // row is added counting on from the receipts already stored.
    try {
        // When no row is named PenerimaanPiutang, both statements are queued in order. The update
        // renames one old PembayaranPiutang row. The insert then adds a row only if no row has
        // that name or the prefix PP, and sets its counter to the highest number after "PP" among
        // stored receipts; for example, PP0042 gives 42.
        if (db->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM tempnomor WHERE tabel = 'PenerimaanPiutang'"),
                           ftInteger)
                .toInt() == 0)
            result.queued
                << QStringLiteral(
                       "UPDATE tempnomor SET tabel = 'PenerimaanPiutang' WHERE tabel = 'PembayaranPiutang'"
                       " LIMIT 1")
                << QStringLiteral(
                       "INSERT INTO tempnomor (tabel, noakhir, prefix) SELECT 'PenerimaanPiutang',"
                       " COALESCE((SELECT MAX(CAST(SUBSTRING(idpenerimaan, 3) AS UNSIGNED)) FROM penerimaan"
                       " WHERE idpenerimaan LIKE 'PP%'), 0), 'PP' FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM"
                       " tempnomor WHERE tabel = 'PenerimaanPiutang' OR prefix = 'PP')");
    } catch (const EDatabaseError& e) {
        // Any other database error skips this check without stopping the upgrade.
        if (IsConnectionLost(e.errorCode()))
            throw;
    }

    {
        // Sets sql_mode per statement: CREATE PROCEDURE runs under KvSqlMode and everything else
        // under the lenient mode. The scope restores KvSqlMode afterwards, even when a lost
        // connection is rethrown.
        SqlModeScope mode(db);
        for (const QString& sql : result.queued) {
            const bool procedure = normalized(sql).startsWith(QStringLiteral("create procedure"));
            mode.set(procedure ? KvSqlMode : LenientSqlMode);
            try {
                db->Execute(sql);
            } catch (const EDatabaseError& e) {
                if (IsConnectionLost(e.errorCode()))
                    throw;
                // A failing statement is recorded and the later ones still run, so a step whose
                // change the database already holds does not stop the rest.
                result.errors << e.message();
            }
        }
    }
    // Stamped only when something was queued, so a run with nothing to do keeps aupdate.
    // Statements that failed still count, so the stamp is written even when there are errors.
    if (!result.queued.isEmpty())
        db->Execute(VersionRowUpgradeSQL());
    return result;
}
