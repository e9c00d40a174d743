// The stock procedures against the real server: each document kind posted onto the stock
// card, with unit conversion, prices, value figures and the side effects on the goods.
#include "KvDBModule.h"
#include "KvDBScripts.h"
#include "KvFunctions.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QStringList>

namespace {

// Trailing zeros dropped: "24.0000" reads "24", "722.5000" reads "722.5".
QString num(const QString& column) {
    return QString("IFNULL(TRIM(TRAILING '.' FROM TRIM(TRAILING '0' FROM %1)), 'NULL')").arg(column);
}

} // namespace

class StockCard : public ShopDbTest {
protected:
    // Empty documents and card; three units (a box is 12 pieces of SABUN), three
    // warehouses and three goods, none with a cost price.
    void SetUp() override {
        ShopDbTest::SetUp();
        run("SET FOREIGN_KEY_CHECKS=0;"
            "DELETE FROM kartu_stok; DELETE FROM barang_stok; DELETE FROM barang_harga;"
            "DELETE FROM barang_satuan; DELETE FROM barang; DELETE FROM satuan; DELETE FROM gudang;"
            "DELETE FROM beli; DELETE FROM belidetail; DELETE FROM jual; DELETE FROM jualdetail;"
            "DELETE FROM mutasistok; DELETE FROM mutasistok_detail;"
            "DELETE FROM stoktaking; DELETE FROM stoktaking_detail;"
            "DELETE FROM returbeli; DELETE FROM returbeli_detail;"
            "DELETE FROM returjual; DELETE FROM returjual_detail;"
            "DELETE FROM penukaran_pelanggan; DELETE FROM penukaran_pelanggan_bs;"
            "DELETE FROM penukaran_pelanggan_standart; DELETE FROM penukaran_supplier;"
            "DELETE FROM penukaran_supplier_bs; DELETE FROM penukaran_supplier_standart;"
            "SET FOREIGN_KEY_CHECKS=1;"
            "INSERT INTO satuan (idsatuan, kode, satuan) VALUES (1, 'PCS', 'Pcs'), (2, 'BOX', 'Box'),"
            " (3, 'LSN', 'Lusin');"
            "INSERT INTO gudang (idgudang, asalgudang) VALUES (1, 'Toko'), (2, 'Gudang'), (3, 'BS');"
            "INSERT INTO barang (kodebarang, kode, nama, grup, idsatuan) VALUES"
            " ('B0000001', 'SABUN', 'Sabun', 'Barang', 1), ('B0000002', 'SHAMPO', 'Shampo', 'Barang', 1),"
            " ('B0000003', 'SIKAT', 'Sikat', 'Barang', 1);"
            "INSERT INTO barang_satuan (kodebarang, jumlahkonv, idsatuan_konv, jumlahasli, idsatuan_asli)"
            " VALUES ('B0000001', 1, 2, 12, 1);");
    }

    static void run(const QString& script) { db()->RunScript(script); }

    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }

    // The card rows matching `where`, by warehouse, goods and running number, each as
    // "warehouse/nourut document kKind in qty@price out qty@price saldo value"
    // (without "/nourut" when withNumber is false).
    static QStringList card(const QString& where, bool withNumber = true) {
        const QString row =
            QString("CONCAT(idgudang, %1, ' ', kodetransaksi, ' k', jenistransaksi, ' in ', %2, '@', %3,"
                    " ' out ', %4, '@', %5, ' saldo ', %6)")
                .arg(withNumber ? "'/', nourut" : "''", num("stok_in"), num("harga_in"), num("stok_out"),
                     num("harga_out"), num("harga_saldo"));
        const QString text =
            scalar(QString("SELECT GROUP_CONCAT(%1 ORDER BY idgudang, kodebarang, nourut SEPARATOR '|')"
                           " FROM kartu_stok WHERE %2")
                       .arg(row, where));
        return text.isEmpty() ? QStringList() : text.split('|');
    }

    static QStringList goodsCard(const char* kodebarang) {
        return card(QString("kodebarang = '%1'").arg(kodebarang));
    }

    // "kodebarang/idgudang" pairs of barang_stok.
    static QString kept() {
        return scalar("SELECT GROUP_CONCAT(CONCAT(kodebarang, '/', idgudang) ORDER BY kodebarang, idgudang"
                      " SEPARATOR ' ') FROM barang_stok");
    }

    // "kodebarang:idharga:price:unit" of every price row.
    static QString prices() {
        return scalar(QString("SELECT GROUP_CONCAT(CONCAT(kodebarang, ':', idharga, ':', %1, ':', idsatuan)"
                              " ORDER BY kodebarang, idharga SEPARATOR ' ') FROM barang_harga")
                          .arg(num("hargajual")));
    }
};

TEST_F(StockCard, PurchaseConvertsToBaseUnitsAndSetsCostAndSellingPrice) {
    // SHAMPO already holds 5 pieces and has tier 1 and 2 prices; SABUN has no price at all.
    run("INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in,"
        " jenistransaksi) VALUES ('B0000002', 1, 1, 'ST0', '2024-02-01', 5, 4);"
        "INSERT INTO barang_harga (kodebarang, idharga, hargajual, idsatuan) VALUES"
        " ('B0000002', 1, 8000, 1), ('B0000002', 2, 7500, 1);"
        "INSERT INTO beli (nofaktur, tanggal, idsupplier, idgudang, iduser) VALUES"
        " ('BL01', '2024-03-01', 1, 1, 2);"
        // 2 boxes at a net box price of 150 - 15 - 10 - 5 = 120; 3 pieces at 7000.6.
        "INSERT INTO belidetail (nofaktur, nourut, kodebarang, qty, idsatuan, hargabeli, disknominal,"
        " disknilai, diskabcnominal, hargajual) VALUES"
        " ('BL01', 1, 'B0000001', 2, 2, 150, 15, 10, 5, 15000),"
        " ('BL01', 2, 'B0000002', 3, 1, 7000.6, 0, 0, 0, 9000);");
    db()->CallProc("sp_kartu_stok_beli", {"'BL01'"});

    EXPECT_EQ(goodsCard("B0000001"), QStringList{"1/1 BL01 k2 in 24@10 out 0@0 saldo 240"});
    EXPECT_EQ(goodsCard("B0000002"), (QStringList{"1/1 ST0 k4 in 5@0 out 0@0 saldo 0",
                                                  "1/2 BL01 k2 in 3@7000.6 out 0@0 saldo 56004.8"}));
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(DISTINCT CONCAT(tanggal, ' user ', iduser)) FROM kartu_stok"
                     " WHERE kodetransaksi = 'BL01'"),
              "2024-03-01 00:00:00 user 2");
    // Cost price per base unit, stored as a whole number.
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(IFNULL(hargapokok, 'NULL') ORDER BY kodebarang) FROM barang"),
              "10,7001,NULL");
    EXPECT_EQ(kept(), "B0000001/1 B0000002/1");
    // SABUN gets tier 1 in the line's unit; SHAMPO's tier 1 changes its amount only.
    EXPECT_EQ(prices(), "B0000001:1:15000:2 B0000002:1:9000:1 B0000002:2:7500:1");
}

// Both lines see the stock as it stood before the sale; running numbers follow the highest
// number on the card, gaps included.
TEST_F(StockCard, SaleLinesOfOneGoodsBothSeeTheStockBeforeTheSale) {
    run("INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, stok_out,"
        " jenistransaksi) VALUES ('B0000001', 1, 1, 'ST0', '2024-02-01', 12, 0, 4),"
        " ('B0000001', 1, 7, 'JL0', '2024-02-02', 0, 2, 1);"
        "INSERT INTO jual (nonota, tanggal, idgudang, iduser, subtotal, diskpersen, disknilai) VALUES"
        " ('JL01', '2024-03-02 14:30:15', 1, 2, 8500, 5, 850);"
        // Net: (1000 - 10% - 50) x (1 - 5% - 850/8500) = 850 x 0.85 = 722.5.
        "INSERT INTO jualdetail (nonota, nourut, kodebarang, qty, idsatuan, hargajual, diskpersen, disknilai)"
        " VALUES ('JL01', 1, 'B0000001', 3, 1, 1000, 10, 50), ('JL01', 2, 'B0000001', 2, 1, 1000, 10, 50);");
    db()->CallProc("sp_kartu_stok_jual", {"'JL01'"});

    EXPECT_EQ(card("kodetransaksi = 'JL01'"), (QStringList{"1/8 JL01 k1 in 0@0 out 3@722.5 saldo 5057.5",
                                                           "1/9 JL01 k1 in 0@0 out 2@722.5 saldo 5780"}));
    EXPECT_EQ(scalar("SELECT GROUP_CONCAT(DISTINCT CONCAT(tanggal, ' user ', iduser)) FROM kartu_stok"
                     " WHERE kodetransaksi = 'JL01'"),
              "2024-03-02 14:30:15 user 2");
    EXPECT_EQ(kept(), "B0000001/1");
}

// A box line goes out in pieces at the piece price, rounded to the card's four places.
TEST_F(StockCard, SaleInBoxesPostsPiecesAtThePiecePrice) {
    run("INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in,"
        " jenistransaksi) VALUES ('B0000001', 1, 1, 'ST0', '2024-02-01', 30, 4);"
        "INSERT INTO jual (nonota, tanggal, idgudang, iduser, subtotal) VALUES"
        " ('JB01', '2024-03-02 10:00:00', 1, 1, 11000);"
        "INSERT INTO jualdetail (nonota, nourut, kodebarang, qty, idsatuan, hargajual) VALUES"
        " ('JB01', 1, 'B0000001', 1, 2, 10000), ('JB01', 2, 'B0000001', 1, 1, 1000);");
    db()->CallProc("sp_kartu_stok_jual", {"'JB01'"});

    EXPECT_EQ(card("kodetransaksi = 'JB01'"),
              (QStringList{"1/2 JB01 k1 in 0@0 out 12@833.3333 saldo 14999.9994",
                           "1/3 JB01 k1 in 0@0 out 1@1000 saldo 29000"}));
}

// A sale of free lines only has a subtotal of 0: the header's amount discount then has no
// share to take, and the card gets real prices instead of NULL.
TEST_F(StockCard, SaleWithZeroSubtotalPostsPrices) {
    run("INSERT INTO jual (nonota, tanggal, idgudang, iduser, subtotal, diskpersen, disknilai) VALUES"
        " ('JP01', '2024-03-02 09:00:00', 1, 1, 0, 10, 0);"
        "INSERT INTO jualdetail (nonota, nourut, kodebarang, qty, idsatuan, hargajual, diskpersen, disknilai)"
        " VALUES ('JP01', 1, 'B0000001', 2, 1, 1000, 0, 1000), ('JP01', 2, 'B0000002', 1, 1, 1000, 0, 0);");
    db()->CallProc("sp_kartu_stok_jual", {"'JP01'"});

    EXPECT_EQ(card("kodetransaksi = 'JP01'"),
              (QStringList{"1/1 JP01 k1 in 0@0 out 2@0 saldo 0", "1/1 JP01 k1 in 0@0 out 1@900 saldo -900"}));
}

TEST_F(StockCard, AdjustmentLinesGoInOutOrNowhere) {
    run("INSERT INTO barang_harga (kodebarang, idharga, hargajual, idsatuan) VALUES ('B0000001', 1, 1000, 1);"
        "INSERT INTO stoktaking (nostoktaking, tanggal, iduser) VALUES ('ST01', '2024-03-03', 1);"
        "INSERT INTO stoktaking_detail (nostoktaking, nourut, kodebarang, idgudang, qty, idsatuan, harga)"
        " VALUES ('ST01', 1, 'B0000001', 1, 5, 1, 1500), ('ST01', 2, 'B0000001', 2, -3, 1, 1500),"
        " ('ST01', 3, 'B0000002', 1, 0, 1, 2000);");
    db()->CallProc("sp_kartu_stok_taking", {"'ST01'"});

    EXPECT_EQ(card("kodetransaksi = 'ST01'"),
              (QStringList{"1/1 ST01 k4 in 5@1500 out 0@0 saldo 7500", "1/1 ST01 k4 in 0@0 out 0@0 saldo 0",
                           "2/1 ST01 k4 in 0@0 out 3@1500 saldo 4500"}));
    EXPECT_EQ(kept(), "B0000001/1 B0000001/2 B0000002/1");
    // Tier 1 takes the adjustment price; a goods without tier 1 gets none.
    EXPECT_EQ(prices(), "B0000001:1:1500:1");
}

TEST_F(StockCard, TransferMovesAtTheCurrentCostPrice) {
    run("UPDATE barang SET hargapokok = 10 WHERE kodebarang = 'B0000001';"
        "INSERT INTO barang_stok (kodebarang, idgudang) VALUES ('B0000001', 1);"
        "INSERT INTO mutasistok (nomutasistok, tanggal, idgudang_asal, idgudang_tujuan, iduser) VALUES"
        " ('MT01', '2024-03-04', 1, 2, 1), ('MT02', '2024-03-04', 1, 1, 1);"
        // SHAMPO was never bought: it has no cost price and moves at 0.
        "INSERT INTO mutasistok_detail (nomutasistok, kodebarang, qty, idsatuan) VALUES"
        " ('MT01', 'B0000001', 4, 1), ('MT01', 'B0000002', 1, 1), ('MT02', 'B0000001', 1, 2);");
    db()->CallProc("sp_kartu_stok_mutasi", {"'MT01'"});
    db()->CallProc("sp_kartu_stok_mutasi", {"'MT02'"});

    EXPECT_EQ(goodsCard("B0000001"), (QStringList{"1/1 MT01 k3 in 0@0 out 4@10 saldo -40",
                                                  // the same warehouse: out, then in, of one box
                                                  "1/2 MT02 k3 in 0@0 out 12@10 saldo -120",
                                                  "1/3 MT02 k3 in 12@10 out 0@0 saldo 120",
                                                  "2/1 MT01 k3 in 4@10 out 0@0 saldo 40"}));
    EXPECT_EQ(goodsCard("B0000002"),
              (QStringList{"1/1 MT01 k3 in 0@0 out 1@0 saldo 0", "2/1 MT01 k3 in 1@0 out 0@0 saldo 0"}));
    EXPECT_EQ(kept(), "B0000001/1 B0000001/2 B0000002/2") << "the destination keeps the goods";
}

// Both exchange procedures, whose directions are mirror images: posting the give-back and
// the replacement one after the other gives the rows of posting both at once.
TEST_F(StockCard, ExchangePostedInPartsEqualsPostedAtOnce) {
    const struct {
        const char* procedure;
        const char* table; // header; lines in table_bs and table_standart
        const char* key;
        const char* number;
        int backKind;
        QStringList both; // warehouse 1 holds standard goods, warehouse 3 the BS goods
    } cases[] = {
        {"sp_kartu_stok_penukaran_pelanggan",
         "penukaran_pelanggan",
         "nopenukaranpelanggan",
         "PBB01",
         9,
         {"1 PBB01 k10 in 0@0 out 12@100 saldo -1200", "3 PBB01 k9 in 12@100 out 0@0 saldo 1200"}},
        {"sp_kartu_stok_penukaran_supplier",
         "penukaran_supplier",
         "nopenukaransupplier",
         "PBS01",
         7,
         {"1 PBS01 k8 in 12@100 out 0@0 saldo 1200", "3 PBS01 k7 in 0@0 out 12@100 saldo -1200"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        const QString table = c.table, key = c.key, number = c.number;
        // One box given back at the box price, twelve pieces in return: the card holds both per
        // piece.
        run(QString("INSERT INTO %1 (%2, pengembalian, tglpengembalian, penukaran, tglpenukaran,"
                    " idgudangstandart, idgudangbs, iduser)"
                    " VALUES ('%3', 1, '2024-03-05', 1, '2024-03-06', 1, 3, 1);"
                    "INSERT INTO %1_bs (%2, kodebarang, nourut, idsatuan, qty, harga)"
                    " VALUES ('%3', 'B0000001', 1, 2, 1, 1200);"
                    "INSERT INTO %1_standart (%2, kodebarang, nourut, idsatuan, qty, harga)"
                    " VALUES ('%3', 'B0000001', 1, 1, 12, 100);")
                .arg(table, key, number));
        const QString where = QString("kodetransaksi = '%1'").arg(number);
        const auto post = [&](const char* part) {
            db()->CallProc(c.procedure, {Quote(number), Quote(part)});
        };

        post("pengembalian");
        post("penukaran");
        EXPECT_EQ(card(where, false), c.both);
        // Give-back rows carry the give-back date, replacement rows the replacement date.
        EXPECT_EQ(scalar(QString("SELECT GROUP_CONCAT(CONCAT(idgudang, ':', DATE(tanggal)) ORDER BY idgudang)"
                                 " FROM kartu_stok WHERE %1")
                             .arg(where)),
                  "1:2024-03-06,3:2024-03-05");

        // Un-posting the give-back removes its kind's rows only; posting it again restores them.
        db()->Execute(
            QString("DELETE FROM kartu_stok WHERE %1 AND jenistransaksi = %2").arg(where).arg(c.backKind));
        EXPECT_EQ(card(where, false), QStringList{c.both[0]});
        post("pengembalian");
        EXPECT_EQ(card(where, false), c.both);

        db()->Execute("DELETE FROM kartu_stok");
        db()->Execute("DELETE FROM barang_stok");
        post("semua");
        EXPECT_EQ(card(where, false), c.both);

        // Any other part posts nothing but still registers both warehouses.
        db()->Execute("DELETE FROM kartu_stok");
        db()->Execute("DELETE FROM barang_stok");
        post("lainnya");
        EXPECT_EQ(card(where), QStringList());
        EXPECT_EQ(kept(), "B0000001/1 B0000001/3");
        db()->Execute("DELETE FROM barang_stok");
    }
}

// A return is priced from the returned document, converted by the unit of that document's
// line: six pieces returned from a purchase of boxes at 120 go out at 10 a piece.
TEST_F(StockCard, ReturnsArePricedPerBaseUnitFromTheReturnedDocument) {
    run("INSERT INTO beli (nofaktur, tanggal, idsupplier, idgudang, iduser) VALUES"
        " ('BL01', '2024-03-01', 1, 1, 1);"
        "INSERT INTO belidetail (nofaktur, nourut, kodebarang, qty, idsatuan, hargabeli) VALUES"
        " ('BL01', 1, 'B0000001', 2, 2, 120), ('BL01', 2, 'B0000002', 3, 1, 7000);"
        "INSERT INTO returbeli (noreturbeli, tanggal, nofaktur, idgudang, iduser) VALUES"
        " ('RB01', '2024-03-07', 'BL01', 1, 1);"
        "INSERT INTO returbeli_detail (noreturbeli, kodebarang, qty, idsatuan) VALUES"
        " ('RB01', 'B0000001', 6, 1), ('RB01', 'B0000002', 1, 1);"
        // SABUN is on the sale twice, a box first and a single piece after it.
        "INSERT INTO jual (nonota, tanggal, idgudang, iduser, subtotal) VALUES"
        " ('JL01', '2024-03-02', 1, 1, 13100);"
        "INSERT INTO jualdetail (nonota, nourut, kodebarang, qty, idsatuan, hargajual) VALUES"
        " ('JL01', 1, 'B0000001', 1, 2, 12000), ('JL01', 2, 'B0000001', 1, 1, 1100);"
        "INSERT INTO returjual (noreturjual, tanggal, nonota, idgudangretur, iduser) VALUES"
        " ('RJ01', '2024-03-08', 'JL01', 2, 1);"
        "INSERT INTO returjual_detail (noreturjual, kodebarang, qty, idsatuan) VALUES"
        " ('RJ01', 'B0000001', 3, 1);");
    db()->CallProc("sp_kartu_stok_returbeli", {"'RB01'"});
    db()->CallProc("sp_kartu_stok_returjual", {"'RJ01'"});

    EXPECT_EQ(card("jenistransaksi IN (5, 6)"),
              (QStringList{"1/1 RB01 k5 in 0@0 out 6@10 saldo 60", "1/1 RB01 k5 in 0@0 out 1@7000 saldo 7000",
                           "2/1 RJ01 k6 in 3@1000 out 0@0 saldo 3000"}));
    EXPECT_EQ(kept(), "") << "returns register no warehouse";
}

// Decided behaviour: a return without lines has no movement and posts nothing.
TEST_F(StockCard, ReturnWithoutLinesPostsNothing) {
    run("INSERT INTO beli (nofaktur, tanggal, idsupplier, idgudang) VALUES ('BL01', '2024-03-01', 1, 1);"
        "INSERT INTO returbeli (noreturbeli, tanggal, nofaktur, idgudang) VALUES"
        " ('RB01', '2024-03-07', 'BL01', 1);"
        "INSERT INTO jual (nonota, tanggal, idgudang) VALUES ('JL01', '2024-03-02', 1);"
        "INSERT INTO returjual (noreturjual, tanggal, nonota, idgudangretur) VALUES"
        " ('RJ01', '2024-03-08', 'JL01', 1);");
    EXPECT_NO_THROW(db()->CallProc("sp_kartu_stok_returbeli", {"'RB01'"}));
    EXPECT_NO_THROW(db()->CallProc("sp_kartu_stok_returjual", {"'RJ01'"}));
    EXPECT_EQ(card("1"), QStringList());
}

// Decided behaviour: a line whose unit has no usable conversion row (none at all, or the
// factor 0 that a new conversion row holds by default) is posted as if its unit were the
// base unit, and the lines after it are posted too.
TEST_F(StockCard, LineWithoutConversionIsPostedAsItStands) {
    run("INSERT INTO barang_satuan (kodebarang, idsatuan_konv, idsatuan_asli) VALUES ('B0000002', 2, 1);"
        "INSERT INTO beli (nofaktur, tanggal, idsupplier, idgudang, iduser) VALUES"
        " ('BL03', '2024-03-01', 1, 1, 1);"
        "INSERT INTO belidetail (nofaktur, nourut, kodebarang, qty, idsatuan, hargabeli) VALUES"
        " ('BL03', 1, 'B0000001', 2, 3, 60), ('BL03', 2, 'B0000002', 1, 2, 5000),"
        " ('BL03', 3, 'B0000003', 4, 1, 2500);");
    db()->CallProc("sp_kartu_stok_beli", {"'BL03'"});

    EXPECT_EQ(card("kodetransaksi = 'BL03'"), (QStringList{"1/1 BL03 k2 in 2@60 out 0@0 saldo 120",
                                                           "1/1 BL03 k2 in 1@5000 out 0@0 saldo 5000",
                                                           "1/1 BL03 k2 in 4@2500 out 0@0 saldo 10000"}));
}
