// The emptying script with its base rows, and the sample mini-market loaded after it: opening
// stock on the card, scannable codes, prices for every customer tier, numbering, repeatability.
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvDBScripts.h"
#include "KvFunctions.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Every row of a query as "a|b|c", NULL spelled out.
QStringList rowsOf(const QString& sql) {
    // Reads every row from first to eof and joins the cells with "|"; NULL is spelled out so it
    // differs from an empty string.
    auto ds = OpenReadOnlyQuery(sql);
    QStringList rows;
    for (ds->first(); !ds->eof(); ds->next()) {
        QStringList cells;
        for (int i = 0; i < ds->fieldCount(); ++i)
            cells << (ds->field(i).isNull() ? QStringLiteral("NULL") : ds->field(i).asString());
        rows << cells.join('|');
    }
    return rows;
}

int countOf(const QString& table) {
    // The table name is wrapped in backticks, so reserved names such as `user` can be counted too.
    return OpenReadOnlyQuery("SELECT COUNT(*) FROM `" + table + "`")->field(0).asInteger();
}

// Weights 1 and 3 from the left over all thirteen digits give a multiple of ten.
bool IsEan13(const QString& code) {
    // Compiled once and reused on every call.
    static const QRegularExpression digits13(QStringLiteral("^[0-9]{13}$"));
    if (!digits13.match(code).hasMatch())
        return false;
    int sum = 0;
    // Even positions weigh 1 and odd positions 3: for 4006381333931 the sum is 90, a multiple of
    // ten, while a final 2 makes it 91.
    for (int i = 0; i < 13; ++i)
        sum += (code[i].unicode() - '0') * (i % 2 ? 3 : 1);
    return sum % 10 == 0;
}

// Per goods and warehouse: the opening stock the adjustment lines meant, in base units, beside
// what the card sums to. A line in a unit without a conversion row yields NULL and shows up.
const char* const IntendedVersusCard =
    "SELECT kodebarang, idgudang, SUM(dimaksud) AS dimaksud, SUM(dikartu) AS dikartu FROM ("
    "  SELECT d.kodebarang, d.idgudang,"
    "         d.qty * IF(d.idsatuan = b.idsatuan, 1, s.jumlahkonv * s.jumlahasli) AS dimaksud, 0 AS dikartu"
    "    FROM stoktaking_detail d"
    "    JOIN barang b ON b.kodebarang = d.kodebarang"
    "    LEFT JOIN barang_satuan s ON s.kodebarang = d.kodebarang AND s.idsatuan_konv = d.idsatuan"
    "  UNION ALL"
    "  SELECT kodebarang, idgudang, 0, stok_in - stok_out FROM kartu_stok"
    ") x GROUP BY kodebarang, idgudang";

// A goods' tier price for one base unit, as the goods list and the searches compute it.
const char* const PricePerBaseUnit = "IF(h.idsatuan = b.idsatuan, h.hargajual, h.hargajual / s.jumlahasli)";

} // namespace

// Tests fill the shop themselves, each starting from whatever the previous test left behind.
class SampleData : public ShopDbTest {
protected:
    // What "Isi data contoh Master" runs.
    static void emptyShop() { EmptyDatabase(db()); }
    static void fillShop() { FillSampleData(db()); }
};

TEST(SampleDataHelpers, Ean13CheckDigit) {
    EXPECT_TRUE(IsEan13("4006381333931"));
    EXPECT_FALSE(IsEan13("4006381333932"));
    // Twelve digits and a non-digit both fail the thirteen-digit pattern before any sum is taken.
    EXPECT_FALSE(IsEan13("400638133393"));
    EXPECT_FALSE(IsEan13("400638133393X"));
}

TEST_F(SampleData, EmptyingLeavesOnlyTheBaseRows) {
    // Filled first, so the tables to be emptied hold sample rows; the script below adds rows, with
    // foreign-key checks off, to tables the sample leaves empty.
    fillShop();
    // Rows in the emptied tables that the sample leaves empty, and in tables that must survive.
    db()->RunScript(
        "SET FOREIGN_KEY_CHECKS=0;"
        "INSERT INTO beli (nofaktur, idsupplier) VALUES ('BL0000001', 1);"
        "INSERT INTO belidetail (nofaktur, nourut, kodebarang) VALUES ('BL0000001', 1, 'B0000001');"
        "INSERT INTO jual (nonota) VALUES ('JP0000001');"
        "INSERT INTO jualdetail (nonota, nourut, kodebarang) VALUES ('JP0000001', 1, 'B0000001');"
        "INSERT INTO mutasistok (nomutasistok) VALUES ('MT0000001');"
        "INSERT INTO mutasistok_detail (nomutasistok, kodebarang) VALUES ('MT0000001', 'B0000001');"
        "INSERT INTO setting (nama, nilai) VALUES ('logo', 'x');"
        "INSERT INTO pembayaran (idpembayaran) VALUES ('PH0000001');"
        "INSERT INTO pembayaran_penyelesaian (idpembayaran, nourut) VALUES ('PH0000001', 1);"
        "INSERT INTO pembayaran_terbayar (idpembayaran, nourut) VALUES ('PH0000001', 1);"
        "INSERT INTO penerimaan (idpenerimaan) VALUES ('PP0000001');"
        "INSERT INTO penerimaan_penyelesaian (idpenerimaan, nourut) VALUES ('PP0000001', 1);"
        "INSERT INTO penerimaan_terbayar (idpenerimaan, nourut) VALUES ('PP0000001', 1);"
        "INSERT IGNORE INTO user_hakakses (idlevel, idmenu) VALUES (1, 1);"
        "INSERT INTO returjual (noreturjual) VALUES ('RJ0000001');"
        "INSERT INTO lapkasir (iduser) VALUES (2);"
        "SET FOREIGN_KEY_CHECKS=1;");
    // Tables the emptying must leave alone; their counts must be positive so that "unchanged"
    // means something.
    const QStringList survivors = {"merk", "tipe", "returjual", "lapkasir"};
    QList<int> before;
    for (const QString& t : survivors) {
        before << countOf(t);
        EXPECT_GT(before.last(), 0) << t.toStdString();
    }

    emptyShop();

    // The emptied tables other than those holding base rows.
    const QStringList emptied =
        QStringLiteral(
            "barang barang_harga barang_satuan gudang barang_stok beli belidetail jabatan jual satuan "
            "jualdetail kartu_stok karyawan kategori mutasistok mutasistok_detail setting stoktaking "
            "stoktaking_detail supplier bank pembayaran pembayaran_penyelesaian pembayaran_terbayar "
            "penerimaan penerimaan_penyelesaian penerimaan_terbayar user_hakakses")
            .split(' ');
    // Each of these must be empty afterwards, including those that held rows only through the
    // inserts above.
    for (const QString& t : emptied)
        EXPECT_EQ(countOf(t), 0) << t.toStdString();
    // Compared with the counts taken before emptying, table by table in the same order.
    for (int i = 0; i < survivors.size(); ++i)
        EXPECT_EQ(countOf(survivors[i]), before[i]) << survivors[i].toStdString();

    // A query and the exact rows it must return after emptying, in the query's order.
    struct BaseRows {
        const char* sql;
        QStringList rows;
    };
    // The numbering base rows spell some kinds in lower case and have no Rating row; the wanted
    // rows must match them exactly.
    const BaseRows cases[] = {
        {"SELECT id, jenistransaksi FROM jenistransaksi ORDER BY id",
         {"1|Penjualan", "2|Pembelian", "3|Mutasi Barang", "4|Penyesuaian", "5|Retur Beli", "6|Retur Jual",
          "7|Pengembalian ke Supplier", "8|Penukaran dari Supplier", "9|Pengembalian dari Pelanggan",
          "10|Penukaran ke Pelanggan"}},
        {"SELECT idlevel, namalevel FROM user_level ORDER BY idlevel", {"1|Administrator", "2|Kasir"}},
        // An empty password; the edit time is the moment of emptying.
        {"SELECT iduser, uname, nama, idkaryawan, pwd, idlevel, aktif,"
         "       tgledit BETWEEN NOW() - INTERVAL 1 MINUTE AND NOW() FROM `user` ORDER BY iduser",
         {"1|admin|Administrator|NULL|d41d8cd98f00b204e9800998ecf8427e|1|1|1",
          "2|kasir|Kasir|NULL|d41d8cd98f00b204e9800998ecf8427e|2|1|1"}},
        {"SELECT idpelanggan, noktp, nama, jeniskelamin, alamat, telp, pekerjaan, idharga, tgledit"
         "  FROM pelanggan ORDER BY idpelanggan",
         {"1|Umum|Pelanggan Umum|Laki-laki|Umum|0|Umum|1|NULL"}},
        {"SELECT id, tipe FROM stoktaking_tipe ORDER BY id",
         {"1|Stok Awal", "2|Adjusment", "3|Hilang", "4|Ralat", "5|Stok Opname", "6|Retur Beli",
          "7|Retur Jual"}},
        {"SELECT idnomor, tabel, noakhir, prefix FROM tempnomor ORDER BY idnomor",
         {"1|jual|0|JL", "2|beli|0|BL", "3|penyesuaian|0|ST", "4|mutasi|0|MT", "5|returjual|0|RJ",
          "6|returbeli|0|RB", "7|PenjualanPOS|0|JP", "8|SuratJalan|0|SJ", "9|PembayaranHutang|0|PH",
          "10|PenerimaanPiutang|0|PP", "11|Barang|0|B", "12|TukarPelanggan|0|PBB", "13|TukarSupplier|0|PBS"}},
        {"SELECT idtermin, termin, hari, bulan, tahun FROM termin ORDER BY idtermin",
         {"1|Tunai|0|0|0", "2|Kredit 3 Hari|3|0|0", "3|Kredit 7 Hari|7|0|0", "4|Kredit 14 Hari|14|0|0",
          "5|Kredit 1 Bulan|0|1|0", "6|Kredit 3 Bulan|0|3|0", "7|Kredit 6 Bulan|0|6|0",
          "8|Kredit 1 Tahun|0|0|1"}},
    };
    // Compared as whole lists, so a missing, extra or reordered row fails.
    for (const BaseRows& c : cases)
        EXPECT_EQ(rowsOf(c.sql), c.rows) << c.sql;

    // Foreign-key checks are back on for the session that ran the script.
    EXPECT_EQ(db()->OpenScalar("SELECT @@SESSION.foreign_key_checks", ftInteger).toInt(), 1);
}

TEST_F(SampleData, OpeningStockIsOnTheCard) {
    fillShop();

    // One posted "Stok Awal" document, numbered from the adjustment counter.
    EXPECT_EQ(rowsOf("SELECT nostoktaking, idtipe, posting, tanggal = CURDATE() FROM stoktaking"),
              QStringList{"ST0000001|1|1|1"});
    // The opening stock used the adjustment counter, which therefore stands at 1.
    EXPECT_EQ(rowsOf("SELECT noakhir FROM tempnomor WHERE tabel = 'penyesuaian'"), QStringList{"1"});
    // Every card row comes from that one document, with transaction kind 4.
    EXPECT_EQ(rowsOf("SELECT DISTINCT kodetransaksi, jenistransaksi FROM kartu_stok"),
              QStringList{"ST0000001|4"});

    // The null-safe <=> also lists a NULL intended amount, so every goods and warehouse pair must
    // agree. A line of 2 in a unit whose jumlahkonv × jumlahasli is 12 must put 24 base units on
    // the card.
    EXPECT_EQ(
        rowsOf(QString("SELECT * FROM (%1) t WHERE NOT (dimaksud <=> dikartu)").arg(IntendedVersusCard)),
        QStringList());
    // Lists and searches reach goods through their warehouse pairs.
    EXPECT_EQ(rowsOf("SELECT DISTINCT k.kodebarang, k.idgudang FROM kartu_stok k"
                     "  LEFT JOIN barang_stok p ON p.kodebarang = k.kodebarang AND p.idgudang = k.idgudang"
                     " WHERE p.kodebarang IS NULL"),
              QStringList());
    // Services carry no stock, so none may appear on the card.
    EXPECT_EQ(rowsOf("SELECT k.kodebarang FROM kartu_stok k JOIN barang b ON b.kodebarang = k.kodebarang"
                     " WHERE b.grup = 'Jasa'"),
              QStringList());

    // The cashier screen sells from warehouse 1; damaged goods wait in the BS warehouse.
    EXPECT_EQ(rowsOf("SELECT idgudang, asalgudang FROM gudang ORDER BY idgudang"),
              (QStringList{"1|Gudang Utama", "2|Gudang BS"}));
    // Warehouse 1 must hold at least 150 goods with positive stock.
    EXPECT_GE(db()->OpenScalar("SELECT COUNT(*) FROM (SELECT kodebarang FROM kartu_stok WHERE idgudang = 1"
                               " GROUP BY kodebarang HAVING SUM(stok_in - stok_out) > 0) t",
                               ftInteger)
                  .toInt(),
              150);
    // Warehouse 2 must hold some stock in total.
    EXPECT_GT(db()->OpenScalar("SELECT SUM(stok_in - stok_out) FROM kartu_stok WHERE idgudang = 2", ftInteger)
                  .toInt(),
              0);
}

TEST_F(SampleData, GoodsCodesAreUniqueScannableEan13) {
    fillShop();
    // At least 150 goods and at least one service.
    EXPECT_GE(db()->OpenScalar("SELECT COUNT(*) FROM barang WHERE grup = 'Barang'", ftInteger).toInt(), 150);
    EXPECT_GT(db()->OpenScalar("SELECT COUNT(*) FROM barang WHERE grup = 'Jasa'", ftInteger).toInt(), 0);

    // Every code must pass the EAN-13 check, start with 899, be unique among all goods and equal
    // the Barcode column.
    auto ds = OpenReadOnlyQuery("SELECT kodebarang, kode, Barcode FROM barang");
    QSet<QString> seen;
    for (ds->first(); !ds->eof(); ds->next()) {
        const QString key = ds->field(0).asString(), code = ds->field(1).asString();
        EXPECT_TRUE(IsEan13(code)) << key.toStdString() << " " << code.toStdString();
        EXPECT_TRUE(code.startsWith("899")) << code.toStdString();
        EXPECT_FALSE(seen.contains(code)) << code.toStdString();
        seen.insert(code);
        // The cashier's scanner looks goods up by bar code.
        EXPECT_EQ(ds->field(2).asString(), code) << key.toStdString();
    }
}

TEST_F(SampleData, NumberingContinuesAfterTheSample) {
    fillShop();
    // Every goods key is "B" followed by seven digits, so the numeric part below can be cast.
    EXPECT_EQ(rowsOf("SELECT kodebarang FROM barang WHERE kodebarang NOT REGEXP '^B[0-9]{7}$'"),
              QStringList());

    // The next free key: the largest numeric part plus one, padded back to seven digits, e.g.
    // B0000180 gives B0000181.
    const QString expectedKey =
        db()->OpenScalar(
                "SELECT CONCAT('B', LPAD(MAX(CAST(SUBSTRING(kodebarang, 2) AS UNSIGNED)) + 1, 7, '0'))"
                "  FROM barang",
                ftString)
            .toString();
    // sp_kode takes the kind name as a quoted literal and returns the number in its first column.
    const QString key = db()->CallProc("sp_kode", {Quote("Barang")}, 1).value(0).toString();
    EXPECT_EQ(key, expectedKey);
    // The number it hands out must not already belong to any goods.
    EXPECT_EQ(
        db()->OpenScalar("SELECT COUNT(*) FROM barang WHERE kodebarang = " + Quote(key), ftInteger).toInt(),
        0);

    // The opening stock took ST0000001, so the next adjustment number is ST0000002.
    EXPECT_EQ(db()->CallProc("sp_kode", {Quote("Penyesuaian")}, 1).value(0).toString(), "ST0000002");
}

TEST_F(SampleData, EveryGoodsIsPricedForEveryCustomerTier) {
    fillShop();
    // Every goods needs a tier-1 price in its own base unit.
    EXPECT_EQ(rowsOf("SELECT b.nama FROM barang b"
                     "  LEFT JOIN barang_harga h ON h.kodebarang = b.kodebarang AND h.idharga = 1"
                     "       AND h.idsatuan = b.idsatuan"
                     " WHERE h.kodebarang IS NULL"),
              QStringList());

    // Customers use tiers 1 to 3; a goods missing a customer's tier is hidden from his searches.
    EXPECT_EQ(rowsOf("SELECT DISTINCT idharga FROM pelanggan ORDER BY idharga"),
              (QStringList{"1", "2", "3"}));
    // A join without a condition pairs every goods with every tier customers use; any pair without
    // a price is listed.
    EXPECT_EQ(rowsOf("SELECT b.nama, t.idharga FROM barang b"
                     "  JOIN (SELECT DISTINCT idharga FROM pelanggan) t"
                     "  LEFT JOIN barang_harga h ON h.kodebarang = b.kodebarang AND h.idharga = t.idharga"
                     " WHERE h.kodebarang IS NULL"),
              QStringList());

    // A price in a unit without a conversion row would show as 0.
    EXPECT_EQ(
        rowsOf("SELECT h.kodebarang, h.idharga FROM barang_harga h"
               "  JOIN barang b ON b.kodebarang = h.kodebarang"
               "  LEFT JOIN barang_satuan s ON s.kodebarang = h.kodebarang AND s.idsatuan_konv = h.idsatuan"
               " WHERE h.idsatuan <> b.idsatuan AND NOT COALESCE(s.jumlahasli > 0, FALSE)"),
        QStringList());

    // Per base unit: retail above reseller above wholesale above cost, after the opening stock
    // was posted (posting writes the tier-1 price).
    EXPECT_EQ(
        rowsOf(
            QString("SELECT b.nama,"
                    "       GROUP_CONCAT(ROUND(%1) ORDER BY h.idharga) AS harga, b.hargapokok"
                    "  FROM barang b"
                    "  JOIN barang_harga h ON h.kodebarang = b.kodebarang"
                    "  LEFT JOIN barang_satuan s ON s.kodebarang = h.kodebarang"
                    "       AND s.idsatuan_konv = h.idsatuan"
                    " WHERE b.grup = 'Barang'"
                    " GROUP BY b.kodebarang"
                    " HAVING NOT COALESCE(MAX(IF(h.idharga = 1, %1, NULL)) > MAX(IF(h.idharga = 2, %1, NULL))"
                    "         AND MAX(IF(h.idharga = 2, %1, NULL)) > MAX(IF(h.idharga = 3, %1, NULL))"
                    "         AND MAX(IF(h.idharga = 3, %1, NULL)) > b.hargapokok, FALSE)")
                .arg(PricePerBaseUnit)),
        QStringList());
    // COALESCE(..., FALSE) makes a NULL price count as a failure, just as a zero or negative one
    // does.
    EXPECT_EQ(rowsOf("SELECT b.nama FROM barang b JOIN barang_harga h ON h.kodebarang = b.kodebarang"
                     " WHERE NOT COALESCE(h.hargajual > 0, FALSE)"),
              QStringList());
}

TEST_F(SampleData, BaseUsersCanOpenTheCashierScreen) {
    fillShop();
    // The cashier screen refuses a user without an employee.
    EXPECT_EQ(rowsOf("SELECT u.uname FROM `user` u LEFT JOIN karyawan k ON k.idkaryawan = u.idkaryawan"
                     " WHERE k.idkaryawan IS NULL"),
              QStringList());
    // Emptying drops every right; the filled shop must not leave the till to nobody.
    EXPECT_EQ(
        rowsOf("SELECT u.uname FROM `user` u JOIN user_hakakses h ON h.idlevel = u.idlevel AND h.idmenu = 20"
               " WHERE h.status = 1 AND h.tambah = 1 AND h.ubah = 1 AND h.hapus = 1 AND h.cetak = 1"
               " ORDER BY u.iduser"),
        QStringList({"admin", "kasir"}));
}

TEST_F(SampleData, FillingAgainGivesTheSameShop) {
    // Table counts, stock per goods and warehouse, prices, brands, types and counters, each in a
    // fixed order so that two snapshots compare position by position.
    const auto snapshot = [] {
        QStringList s;
        for (const char* t : {"barang", "barang_harga", "barang_satuan", "barang_stok", "gudang", "satuan",
                              "kategori", "merk", "tipe", "jabatan", "karyawan", "user", "pelanggan",
                              "supplier", "bank", "stoktaking", "stoktaking_detail", "kartu_stok"})
            s << QString("%1: %2").arg(t).arg(countOf(t));
        s << rowsOf("SELECT kodebarang, idgudang, SUM(stok_in - stok_out) FROM kartu_stok"
                    " GROUP BY kodebarang, idgudang ORDER BY kodebarang, idgudang");
        s << rowsOf(
            "SELECT kodebarang, idharga, hargajual, idsatuan FROM barang_harga ORDER BY kodebarang, idharga");
        s << rowsOf("SELECT idmerk, merk FROM merk ORDER BY idmerk");
        s << rowsOf("SELECT idtipe, tipe FROM tipe ORDER BY idtipe");
        s << rowsOf("SELECT idnomor, noakhir FROM tempnomor ORDER BY idnomor");
        return s;
    };
    fillShop();
    const QStringList first = snapshot();
    // Filling a filled shop must give the same snapshot, so the counters, e.g. the adjustment one
    // at 1, must end where the first fill left them rather than move on.
    fillShop();
    EXPECT_EQ(snapshot(), first);
}
