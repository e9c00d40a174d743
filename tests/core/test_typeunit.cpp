/*
 * Checks the current user's access rights, the rights set built from a level's flags, and the name
 * and prefix tables for document kinds and menus. The fixture clears the shared current user, then
 * fills in rights for menus 1, 6, 20 and 30. It clears the user again afterwards, so no test sees
 * rights left by another.
 */
#include "PrintQt.h"
#include "TypeUnit.h"

#include <gtest/gtest.h>

namespace {

class HasRightTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearUser();
        TUser& user = CurrentUser();
        user.iduser = 3;
        user.idlevel = 2;
        user.uname = "kasir";
        user.hak[1] = HakSemua;
        // Menu 6 holds the add and change rights without the view right, so HasRight refuses both
        // there.
        user.hak[6] = haTambah | haUbah; // add and change without view
        user.hak[20] = haStatus | haTambah;
        user.hak[30] = HakSemua;
    }
    void TearDown() override { ClearUser(); }
};

// A request is granted only when the menu's set holds every asked right and also the view right.
// An empty request is granted, even for an id outside 1 to 30.
TEST_F(HasRightTest, EveryRightRequiresTheViewRight) {
    struct Case {
        int menuId;
        THakSet rights;
        bool expected;
    };
    const Case cases[] = {
        {20, haStatus, true},
        {20, haTambah, true},
        {20, haStatus | haTambah, true},
        {20, haUbah, false},
        {20, haTambah | haUbah, false},
        {6, haTambah, false},
        {6, haStatus, false},
        {6, 0, true}, // an empty set asks for nothing
        {5, haStatus, false},
        {1, haHapus | haCetak, true},
        {30, HakSemua, true},
        // ids outside the menu table never grant a right and never read past the array
        {0, haStatus, false},
        {31, haStatus, false},
        {-1, haCetak, false},
        {31, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasRight(c.menuId, c.rights), c.expected)
            << "menu " << c.menuId << " rights " << int(c.rights);
}

TEST_F(HasRightTest, ClearUserRemovesEverything) {
    ClearUser();
    const TUser& user = CurrentUser();
    EXPECT_EQ(user.iduser, 0);
    EXPECT_EQ(user.idlevel, 0);
    EXPECT_TRUE(user.uname.isEmpty());
    for (int id = 1; id <= MenuCount; ++id)
        EXPECT_FALSE(HasRight(id, haStatus)) << id;
}

TEST(TypeUnit, RightsFromUserLevelColumns) {
    // The first, third and fifth flags map to haStatus, haUbah and haCetak.
    EXPECT_EQ(HakSetFromFlags(true, false, true, false, true), THakSet(haStatus | haUbah | haCetak));
    EXPECT_EQ(HakSetFromFlags(true, true, true, true, true), HakSemua);
    EXPECT_EQ(HakSetFromFlags(false, false, false, false, false), 0);
}

TEST(TypeUnit, DocumentKindsAndMenuNames) {
    struct Case {
        NDokumen kind;
        const char* name;
        const char* prefix;
    };
    // 0 and 16 lie outside the named kinds and give an empty name and prefix. A named kind can
    // also have no prefix.
    const Case cases[] = {
        {dokJual, "Jual", "JL"},
        {dokPenjualanPOS, "PenjualanPOS", "JP"},
        {dokBarang, "Barang", "B"},
        {dokTukarPelanggan, "TukarPelanggan", "PPL"},
        {dokTukarSupplier, "TukarSupplier", "PPS"},
        {dokRating, "Rating", ""},
        {NDokumen(0), "", ""},
        {NDokumen(16), "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DokumenName(c.kind), c.name) << int(c.kind);
        EXPECT_EQ(DokumenPrefix(c.kind), c.prefix) << int(c.kind);
    }
    EXPECT_EQ(int(dokTukarSupplier), 13);

    EXPECT_EQ(MenuName(1), "Pengguna");
    EXPECT_EQ(MenuName(20), "Penjualan POS");
    EXPECT_EQ(MenuName(30), "Laporan Stok");
    EXPECT_EQ(MenuName(0), "");
    EXPECT_EQ(MenuName(31), "");
}

} // namespace
