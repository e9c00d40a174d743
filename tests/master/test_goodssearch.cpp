// The goods search's statement with the suffixes its callers append, the document-line
// statement, the records read from their rows and the direct lookup the till scans through.
#include "BarangRecord.h"
#include "GoodsSearch.h"
#include "GoodsSearchFixture.h"
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "TestServer.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Shares one filled shop across the suite; the suffix cases below rely on the three working tables
// created here, each holding a single goods key.
class GoodsSearchTest : public ShopDbTest {
protected:
    // Runs once per suite: the base set-up first, then the goods fill, and only then the working
    // tables, so every test reads the same rows.
    static void SetUpTestSuite() {
        ShopDbTest::SetUpTestSuite();
        FillGoodsSearchShop(db());
        // The entry screens' working tables, as a caller's suffix meets them.
        db()->Execute("CREATE TEMPORARY TABLE belidetailtemp (kodebarang varchar(20) NOT NULL PRIMARY KEY)");
        // B001 on the purchase working lines is what the "not in belidetailtemp" suffixes and the
        // till case drop.
        db()->Execute("INSERT INTO belidetailtemp VALUES ('B001')");
        db()->Execute("CREATE TEMPORARY TABLE GudangBSTemp (kodebarang varchar(20) NOT NULL PRIMARY KEY)");
        // B005 here is what the "NOT IN GudangBSTemp" suffixes drop, both in the goods search and
        // in the purchase's document lines.
        db()->Execute("INSERT INTO GudangBSTemp VALUES ('B005')");
        db()->Execute(
            "CREATE TEMPORARY TABLE returbeli_detailtemp (kodebarang varchar(20) NOT NULL PRIMARY KEY)");
        // B004 here is taken out of the purchase-return union, which leaves only B001 from
        // purchase BL0000001.
        db()->Execute("INSERT INTO returbeli_detailtemp VALUES ('B004')");
    }

    // Every row of sql as records, in the order the statement gives (sorted by the caller).
    static QList<TBarangRecord> goodsRows(const QString& sql) {
        // Each row is read by moving the cursor with setRecNo and copying every field named by
        // BarangRecordFields into a map, which BarangRecordFromRow turns into a record.
        QList<TBarangRecord> rows;
        auto q = OpenReadOnlyQuery(sql);
        for (int r = 0; r < q->recordCount(); ++r) {
            q->setRecNo(r);
            QVariantMap row;
            for (const QString& f : BarangRecordFields())
                row.insert(f, q->fieldByName(f).value());
            rows << BarangRecordFromRow(row);
        }
        return rows;
    }

    // Sorting makes the comparison independent of the statement's order, while duplicates stay so
    // the row count per key is checked too.
    static QStringList sortedKeys(const QList<TBarangRecord>& rows) {
        QStringList keys;
        for (const TBarangRecord& r : rows)
            keys << r.kodebarang;
        keys.sort();
        return keys;
    }

    // Returns the first record matching key, warehouse and tier, or nullptr; the pointer points
    // into rows and is only valid while that list lives.
    static const TBarangRecord* find(const QList<TBarangRecord>& rows, const char* key, int gudang,
                                     int harga) {
        for (const TBarangRecord& r : rows)
            if (r.kodebarang == QLatin1String(key) && r.idgudang == gudang && r.idharga == harga)
                return &r;
        return nullptr;
    }
};

// With no suffix the statement yields one row per goods, warehouse and price tier, so a goods with
// two warehouses and three tiers gives six rows.
TEST_F(GoodsSearchTest, WithoutASuffixEveryGoodsWarehouseAndTierIsARow) {
    const QList<TBarangRecord> rows = goodsRows(CariBarangSQL(QString()));
    // Three tiers in two warehouses: six rows. A goods without warehouse or tier still shows once.
    EXPECT_EQ(sortedKeys(rows), QStringList({"B001", "B001", "B001", "B001", "B001", "B001", "B002", "B003",
                                             "B004", "B005", "B005", "B006"}));
    // Checks that every warehouse and tier pairing of B001 is its own row, not just that six rows
    // came back.
    for (int gudang : {1, 2})
        for (int harga : {1, 2, 3})
            EXPECT_NE(find(rows, "B001", gudang, harga), nullptr) << gudang << "/" << harga;
}

TEST_F(GoodsSearchTest, PriceIsPerBaseUnitAndStockIsTheRowsWarehouses) {
    const QList<TBarangRecord> rows = goodsRows(CariBarangSQL(QString()));
    struct Case {
        const char* key;
        int gudang, harga;
        const char* hargajual;
        const char* totalstok;
    };
    // The price is shown per base unit and the stock is the row's warehouse total, the same for
    // every tier: B001 tier 2 is 34000 / 12 = 2833.3333 with warehouse 1's 7, and B002 is 120 / 12
    // = 10.
    const Case cases[] = {
        {"B001", 1, 1, "3000", "7"},      {"B001", 2, 1, "3000", "5"},
        {"B001", 1, 2, "2833.3333", "7"}, // 34000 a dozen
        {"B002", 1, 1, "10", "0"},        // 120 a box of 12
        {"B003", 1, 1, "5000", "0"},      // a service has no stock, card rows or not
        {"B005", 3, 1, "1600", "2"},      {"B006", 0, 0, "0", "0"}, // no tier, no warehouse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.gudang) + "/" + std::to_string(c.harga));
        const TBarangRecord* r = find(rows, c.key, c.gudang, c.harga);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->hargajual.toString(), QString::fromLatin1(c.hargajual));
        EXPECT_EQ(r->totalstok.toString(), QString::fromLatin1(c.totalstok));
    }

    // The warehouse 2, tier 3 row carries the goods' own columns unchanged; only hargajual
    // reflects the tier, 3500 here against a cost of 2500.
    const TBarangRecord* mie = find(rows, "B001", 2, 3);
    ASSERT_NE(mie, nullptr);
    EXPECT_EQ(mie->kode, "MIE-01");
    EXPECT_EQ(mie->barcode, "8990001");
    EXPECT_EQ(mie->nama, "Mie Goreng");
    EXPECT_EQ(mie->memo, "pedas");
    EXPECT_EQ(mie->grup, "Barang");
    EXPECT_EQ(mie->satuan, "Pcs");
    EXPECT_EQ(mie->asalgudang, "Gudang Belakang");
    EXPECT_EQ(mie->merk, "Indofood");
    EXPECT_EQ(mie->tipe, "Reguler");
    EXPECT_EQ(mie->kategori, "Makanan");
    EXPECT_EQ(mie->idkategori, 1);
    EXPECT_EQ(mie->idsatuan, 1);
    EXPECT_EQ(mie->idmerk, 1);
    EXPECT_EQ(mie->idtipe, 1);
    EXPECT_TRUE(mie->berpajak);
    EXPECT_TRUE(mie->multisatuan);
    EXPECT_FALSE(mie->konsinyasi);
    EXPECT_FALSE(mie->tutup);
    EXPECT_EQ(mie->hargapokok, Decimal(2500));
    EXPECT_EQ(mie->hargajual, Decimal(3500));
}

// The suffixes as the entry screens, registers and reports write them.
TEST_F(GoodsSearchTest, EverySuffixFormTheCallersUse) {
    // A complete base statement limited to services in warehouse 1, tier 1, used as the second
    // half of the till's union.
    const QString jasa = CariBarangBaseSQL() + " and b.grup='Jasa' and bs.idgudang=1 and idharga=1";
    struct Case {
        const char* what;
        QString suffix;
        QStringList keys;
    };
    // Suffixes begin with no space, one or two spaces, and the double-quoted "barang" still
    // matches group 'Barang', so the base statement must end where any of these can follow;
    // "having totalstok>0" keeps B001's three tier rows and drops the zero-stock goods.
    const Case cases[] = {
        {"one warehouse and one tier",
         " and bs.idgudang=1 and idharga=1",
         {"B001", "B002", "B003", "B004", "B005"}},
        {"group Barang, written with double quotes",
         "and bs.idgudang=1 and b.grup=\"barang\" and idharga=1",
         {"B001", "B002", "B004", "B005"}},
        {"not on the working lines, one row per goods",
         "  and b.kodebarang not in (select kodebarang from belidetailtemp) group by kodebarang",
         {"B002", "B003", "B004", "B005", "B006"}},
        {"stock above 0 in the warehouse",
         "and bs.idgudang=1 and b.grup=\"barang\" AND b.kodebarang NOT IN (select x.kodebarang from "
         "GudangBSTemp x)"
         " having totalstok>0 ",
         {"B001", "B001", "B001", "B004"}},
        {"the till's: in stock, then the services by union",
         " and bs.idgudang=1 and idharga=1 and b.kodebarang not in (select kodebarang from belidetailtemp)"
         " having totalstok>0 union " +
             jasa,
         {"B003", "B004"}},
        {"one row per goods", " group by kodebarang ", {"B001", "B002", "B003", "B004", "B005", "B006"}},
    };
    // Each suffix is appended to the same base statement and only the sorted keys are compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sortedKeys(goodsRows(CariBarangSQL(c.suffix))), c.keys);
    }
}

// A purchase return puts the purchase's lines in place of the list: the goods with the line's
// unit, price and the quantity still returnable in the price and stock columns.
TEST_F(GoodsSearchTest, AUnionReplacesTheListWithTheCallersOwnRows) {
    // "b.kodebarang=null" is never true, so the base half gives no rows and the union's own SELECT
    // supplies them; its columns line up by position, putting the purchase price where the sale
    // price goes, 0 where the tier goes, and bought minus already returned quantity where the
    // stock goes.
    const QString suffix =
        " and b.kodebarang=null union SELECT "
        "b.kodebarang,b.kode,b.Barcode,b.nama,b.memo,b.grup,b.idkategori,  "
        "b.idtipe,b.idmerk,bd.idsatuan,b.hargapokok,b.berpajak,b.multisatuan,b.konsinyasi,  b.tutup,b.iduser,"
        "b.tgledit,  m.merk, t.tipe,  s.satuan, k.kategori, b1.idgudang, 0, g.asalgudang,  bd.hargabeli,  "
        "bd.qty-COALESCE((SELECT rbd.qty  FROM returbeli_detail rbd  LEFT JOIN returbeli rb ON "
        "rb.noreturbeli=rbd.noreturbeli  WHERE rb.nofaktur=bd.nofaktur  AND rbd.kodebarang=bd.kodebarang  "
        "),0)stok  "
        "FROM belidetail bd  LEFT JOIN barang b ON b.kodebarang=bd.kodebarang  LEFT JOIN beli b1 ON "
        "b1.nofaktur=bd.nofaktur  LEFT JOIN gudang g ON g.idgudang=b1.idgudang  LEFT JOIN satuan s ON "
        "s.idsatuan=bd.idsatuan  LEFT JOIN kategori k ON k.idkategori=b.idkategori  LEFT JOIN merk m ON "
        "m.idmerk=b.idmerk  LEFT JOIN tipe t ON t.idtipe=b.idtipe  WHERE bd.nofaktur='BL0000001' and "
        "b.kodebarang "
        "not in (select kodebarang from returbeli_detailtemp)";
    const QList<TBarangRecord> rows = goodsRows(CariBarangSQL(suffix));
    // One row is left because B004 is excluded through returbeli_detailtemp.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].kodebarang, "B001");
    EXPECT_EQ(rows[0].asalgudang, "Gudang Belakang");
    EXPECT_EQ(rows[0].hargajual, Decimal(2500));
    EXPECT_EQ(rows[0].totalstok.toString(), "1.5");
}

// The lookup trims the text, prefers a match on the key over a match on the bar code, and for a
// bar code two goods share takes the lower key; a found goods comes back as its warehouse 1, tier
// 1 row, or 0/0 when it has neither.
TEST_F(GoodsSearchTest, DirectLookupByKeyOrBarCode) {
    struct Case {
        const char* text;
        const char* key; // "" nothing found
        bool matchedKey;
        int gudang, harga;
        const char* hargajual;
        const char* totalstok;
    };
    // The texts with a quote or "%1" must come back empty like any unknown text, as must the empty
    // text.
    const Case cases[] = {
        {"8990001", "B001", false, 1, 1, "3000", "7"},
        {"B001", "B001", true, 1, 1, "3000", "7"},
        {" 8990002 ", "B002", false, 1, 1, "10", "0"},
        // A bar code two goods share: the lower key.
        {"SHARED1", "B004", false, 1, 1, "1500", "4"},
        // B003's bar code is "B006": the key wins over the lower key.
        {"B006", "B006", true, 0, 0, "0", "0"},
        {"SRV-01", "", false, 0, 0, "0", "0"}, // the code the user sees is not looked up
        {"TIDAKADA", "", false, 0, 0, "0", "0"},
        {"", "", false, 0, 0, "0", "0"},
        {"x' or '1'='1", "", false, 0, 0, "0", "0"},
        {"%1", "", false, 0, 0, "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TBarangRecord r = LookupBarang(QString::fromLatin1(c.text));
        EXPECT_EQ(r.kodebarang, QString::fromLatin1(c.key));
        // isNull holds exactly when no key was found, which the case marks with an empty key.
        EXPECT_EQ(r.isNull(), *c.key == 0);
        EXPECT_EQ(r.matchedKey, c.matchedKey);
        EXPECT_EQ(r.idgudang, c.gudang);
        EXPECT_EQ(r.idharga, c.harga);
        EXPECT_EQ(r.hargajual.toString(), QString::fromLatin1(c.hargajual));
        EXPECT_EQ(r.totalstok.toString(), QString::fromLatin1(c.totalstok));
    }
    // The lookup fills the goods' descriptive columns as well, not only key, price and stock.
    EXPECT_EQ(LookupBarang("8990001").nama, "Mie Goreng");
}

TEST_F(GoodsSearchTest, DocumentLinesOfASaleAndOfAPurchase) {
    // Rows are kept by goods key in a QMap, so a second line with the same key would replace the
    // first; the size checks therefore count distinct goods.
    auto lines = [](const QString& sql) {
        QMap<QString, TBarangTransaksiRecord> byKey;
        auto q = OpenReadOnlyQuery(sql);
        for (int r = 0; r < q->recordCount(); ++r) {
            q->setRecNo(r);
            QVariantMap row;
            for (const QString& f : BarangTransaksiRecordFields())
                row.insert(f, q->fieldByName(f).value());
            const TBarangTransaksiRecord rec = BarangTransaksiRecordFromRow(row);
            byKey.insert(rec.kodebarang, rec);
        }
        return byKey;
    };
    // The first argument picks the document's table and the second is the join to its header plus
    // the filter; the header is joined as j and the line table is referred to as jd.
    const auto sale = lines(CariBarangTransaksiSQL("jual", " LEFT JOIN jual j ON j.nonota=jd.nonota  WHERE "
                                                           "jd.nonota='JL0000001'"));
    ASSERT_EQ(sale.size(), 3);
    // Line quantities arrive as whole numbers rounded half to even: 2.5 gives 2, 3.5 gives 4, and
    // 2.6 gives 3.
    EXPECT_EQ(sale["B001"].qty, 2); // 2.5: a half goes to the even number
    EXPECT_EQ(sale["B002"].qty, 4); // 3.5
    EXPECT_EQ(sale["B004"].qty, 3); // 2.6
    EXPECT_EQ(sale["B001"].harganota, Decimal(2550));
    EXPECT_EQ(sale["B001"].kode, "MIE-01");
    EXPECT_EQ(sale["B001"].nama, "Mie Goreng");
    EXPECT_EQ(sale["B001"].satuan, "Pcs");
    EXPECT_EQ(sale["B001"].idsatuan, 1);

    // The purchase's lines go through the same group filter and GudangBSTemp exclusion as the
    // goods search, so B005 is left out and two goods remain.
    const auto purchase = lines(CariBarangTransaksiSQL(
        "beli",
        " LEFT JOIN beli j ON j.nofaktur=jd.nofaktur  WHERE jd.nofaktur='BL0000001' and b.grup=\"barang\" "
        "AND b.kodebarang NOT IN (select x.kodebarang from GudangBSTemp x)"));
    ASSERT_EQ(purchase.size(), 2);
    EXPECT_EQ(purchase["B001"].harganota, Decimal(2500));
    EXPECT_EQ(purchase["B004"].qty, 6);
}

// Halves round to the even neighbour on both sides of zero, -2.5 to -2 and -3.5 to -4; anything
// short of a half, like 2.4999, rounds down.
TEST(RoundHalfEven, HalvesGoToTheEvenNumber) {
    const std::pair<const char*, qint64> cases[] = {
        {"2.5", 2}, {"3.5", 4},   {"2.6", 3},   {"2.4999", 2}, {"0.5", 0},
        {"1.5", 2}, {"-2.5", -2}, {"-3.5", -4}, {"-2.6", -3},  {"0", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(RoundHalfEven(Decimal::fromString(QString::fromLatin1(text))), expected) << text;
}

// The till's lookup reads through this index; a shop from before it gets it with the upgrades.
TEST_F(GoodsSearchTest, TheBarCodeIndexIsInNewAndUpgradedShops) {
    // Counts the entries for an index named Barcode on barang in the current database's
    // information_schema.
    auto hasIndex = [] {
        return db()->OpenScalar(
                       "SELECT COUNT(*) FROM information_schema.statistics WHERE table_schema = DATABASE() "
                       "AND table_name = 'barang' AND index_name = 'Barcode'",
                       ftInteger)
                   .toInt() > 0;
    };
    EXPECT_TRUE(hasIndex());
    // Dropping the index and setting the application log row back to an old update makes this shop
    // look like one that predates it.
    db()->Execute("ALTER TABLE barang DROP INDEX Barcode");
    // ON DUPLICATE KEY makes this work whether or not the log row already exists.
    db()->Execute(
        "INSERT INTO applog (aid, aname, aver, aupdate) VALUES (1, 'LumbaraPOSv1', '1', '2018-03-01') "
        "ON DUPLICATE KEY UPDATE aupdate = '2018-03-01'");
    // The upgrade has to add the index back, which the second check confirms.
    UpgradeSchema(db());
    EXPECT_TRUE(hasIndex());
}

} // namespace
