// The unit factor read from the goods' units on the real server.
#include "KvExceptions.h"
#include "KvUnits.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <gtest/gtest.h>

namespace {

class KvUnits : public ShopDbTest {
protected:
    // SABUN is counted in pieces; a box holds 12, a pack is written the other way round (2 packs
    // = 12 pieces, so one pack is 2 x 6), a dozen was left without a quantity and a carton has no
    // conversion at all.
    void SetUp() override {
        ShopDbTest::SetUp();
        db()->RunScript(
            "SET FOREIGN_KEY_CHECKS=0;"
            "DELETE FROM barang_satuan; DELETE FROM barang_harga; DELETE FROM barang; DELETE FROM satuan;"
            "SET FOREIGN_KEY_CHECKS=1;"
            "INSERT INTO satuan (idsatuan, kode, satuan) VALUES (1, 'PCS', 'Pcs'), (2, 'BOX', 'Box'),"
            " (3, 'LSN', 'Lusin'), (4, 'PAK', 'Pak'), (5, 'KRT', 'Karton');"
            "INSERT INTO barang (kodebarang, kode, nama, grup, idsatuan) VALUES"
            " ('B0000001', 'SABUN', 'Sabun', 'Barang', 1);"
            "INSERT INTO barang_satuan (kodebarang, jumlahkonv, idsatuan_konv, jumlahasli, idsatuan_asli)"
            " VALUES ('B0000001', 1, 2, 12, 1), ('B0000001', 1, 3, 0, 1), ('B0000001', 2, 4, 6, 1);");
    }
};

TEST_F(KvUnits, FactorOfEachUnit) {
    struct Case {
        QVariant idsatuan;
        int factor;
    };
    const Case cases[] = {
        {QVariant(), 1},                     // a line without a unit
        {QVariant(1), 1},                    // the base unit
        {QVariant(2), 12},                   // box
        {QVariant(4), 12},                   // jumlahkonv x jumlahasli
        {QVariant(QStringLiteral("2")), 12}, // as a dataset may hand it over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.idsatuan.toString().toStdString());
        EXPECT_EQ(UnitFactor(db(), QStringLiteral("B0000001"), c.idsatuan), Decimal(c.factor));
    }
}

TEST_F(KvUnits, UnitWithoutConversionIsRefusedNotTakenAsOne) {
    struct Case {
        int idsatuan;
        const char* message;
    };
    const Case cases[] = {
        {3, "Konversi satuan Lusin untuk barang SABUN belum diisi atau tidak lebih dari 0."},
        {5, "Konversi satuan Karton untuk barang SABUN belum diisi atau tidak lebih dari 0."},
        {99, "Konversi satuan 99 untuk barang SABUN belum diisi atau tidak lebih dari 0."},
    };
    for (const Case& c : cases) {
        try {
            UnitFactor(db(), QStringLiteral("B0000001"), c.idsatuan);
            ADD_FAILURE() << c.idsatuan << " accepted";
        } catch (const EKvError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
    EXPECT_THROW(UnitFactor(db(), QStringLiteral("TIDAKADA"), 2), EKvError);
    // a key that could end the literal is only ever quoted
    EXPECT_THROW(UnitFactor(db(), QStringLiteral("x' or '1'='1"), 2), EKvError);
}

} // namespace
