// The goods document without a window: numbering, what a save writes from the working tables,
// the list's price and stock columns, the warehouse guard, a refused save, and deleting goods.
#include "GoodsDocument.h"
#include "GoodsFixture.h"
#include "GoodsListSQL.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvMessages.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <gtest/gtest.h>

namespace {

// Passed to every Save; it is stored in barang.iduser and shows as the trailing "|7" in the first
// test's row check.
constexpr int UserId = 7;

// Drives TGoodsDocument directly against the test database. The helpers below render query results
// as '|'-joined text, so that whole rows compare as strings.
class GoodsDocumentTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        // Every test builds on the masters this fills; fill() and the AddStorage calls refer to
        // their ids.
        FillGoodsMasters(db());
    }

    // One value of sql as text; the tests read counts and concat results this way.
    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }
    // Rows of sql as "a|b|c" lines.
    static QStringList rows(const QString& sql) {
        // Cells are read by position. A null becomes "NULL", and any other value goes through
        // SqlLiteral with every single quote removed, so the row (2, 11.5, 1) reads "2|11.5|1".
        TKvDataset ds(db());
        ds.setSQL(sql);
        ds.open();
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < ds.fieldCount(); ++c)
                cells << (ds.value(r, c).isNull() ? QStringLiteral("NULL")
                                                  : SqlLiteral(ds.value(r, c)).remove(u'\''));
            out << cells.join(u'|');
        }
        return out;
    }
    // The named columns of sql's rows as "a|b|c" lines, null as "-".
    static QStringList columns(const QString& sql, const QList<const char*>& fields) {
        TKvDataset ds(db());
        ds.setSQL(sql);
        ds.open();
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r) {
            QStringList cells;
            for (const char* f : fields) {
                // Fields are looked up by name, so `select *` queries work and the field order
                // comes from the list. A null becomes "-" here, not "NULL".
                const QVariant v = ds.value(r, ds.fieldIndex(QString::fromLatin1(f)));
                cells << (v.isNull() ? QStringLiteral("-") : SqlLiteral(v).remove(u'\''));
            }
            out << cells.join(u'|');
        }
        return out;
    }
    // The list's row of the goods with that kode: "hargajual|totalstok".
    static QString listed(const QString& kode, TGoodsStockFilter filter = TGoodsStockFilter::All) {
        // GoodsListSQL(filter) is wrapped as a derived table and searched by kode, so a goods that
        // the filter drops yields no row.
        const QStringList r =
            rows(QStringLiteral("select hargajual + 0, totalstok + 0 from (%1) l where l.kode = '%2'")
                     .arg(GoodsListSQL(filter), kode));
        // An empty string means the goods is absent from the list; the stock selector checks rely
        // on this.
        return r.isEmpty() ? QString() : r.first();
    }

    // A goods of group "Barang" counted in pieces with everything required.
    static void fill(TGoodsDocument& doc, const QString& kode, const QString& nama) {
        // Sets everything MissingField asks of a group "Barang": kode, name, group, and category,
        // brand, type and base unit, each with id 1. The base unit is Pcs.
        doc.SetValue(QStringLiteral("Kode"), kode);
        doc.SetValue(QStringLiteral("nama"), nama);
        doc.SetValue(QStringLiteral("grup"), QStringLiteral("Barang"));
        doc.SetKategori(1, QStringLiteral("Makanan"));
        doc.SetMerk(1, QStringLiteral("Indofood"));
        doc.SetTipe(1, QStringLiteral("Reguler"));
        doc.SetSatuan(1, QStringLiteral("Pcs"));
    }

    // It records what the code under test shows the user; DeletingAGoods expects it to stay empty.
    TMessageRecorder messages;
};

// A goods in three tiers (one in a box of 12), one further unit and two warehouses, saved as
// the first goods; tiers lacking a unit or a price stay behind.
TEST_F(GoodsDocumentTest, ANewGoodsIsNumberedAndWrittenFromItsWorkingTables) {
    TGoodsDocument doc(db());
    doc.New();
    fill(doc, QStringLiteral("MIE-01"), QStringLiteral("Mie Goreng"));
    // multisatuan is ticked before the Box unit is added.
    doc.SetValue(QStringLiteral("multisatuan"), 1);
    doc.SetValue(QStringLiteral("hargapokok"), QVariant::fromValue(Decimal(8)));
    // Unit 2 is set to 12 base pieces; it is stored as barang_satuan "1|2|12|1", meaning 1 of unit
    // 2 equals 12 of unit 1.
    doc.AddUnit(2, QStringLiteral("Box"));
    doc.SetUnitQuantity(2, Decimal(12));
    // The 16 tier rows of the working price table exist before any tier is set.
    doc.EnsureTiers();
    ASSERT_EQ(doc.qryHarga->recordCount(), 16);
    doc.SetTierUnit(1, 2, QStringLiteral("Box"));
    // Tier 1 is priced 120 a box. Tiers 3, 4 and 6 end up without a price, so only tiers 1, 2 and
    // 5 reach barang_harga.
    doc.SetTierPrice(1, QVariant::fromValue(Decimal(120)));
    // A price given as text is parsed: "11.5" is stored as 11.5.
    doc.SetTierPrice(2, QStringLiteral("11.5"));
    doc.SetTierUnit(2, 1, QStringLiteral("Pcs"));
    doc.SetTierUnit(4, 1, QStringLiteral("Pcs"));   // price 0 with the unit ...
    doc.SetTierPrice(4, QVariant());                // ... then erased
    doc.SetTierUnit(5, 3, QStringLiteral("Lusin")); // a unit alone is priced 0
    doc.SetTierUnit(6, 1, QStringLiteral("Pcs"));
    doc.ClearTier(6);
    // Warehouses are added out of order; barang_stok is read back sorted as 1 and 2.
    doc.AddStorage(2, QStringLiteral("Gudang Belakang"));
    doc.AddStorage(1, QStringLiteral("Toko"));

    // The first goods draws B0000001, which is both returned and kept by the document as
    // kodebarang().
    EXPECT_EQ(doc.Save(UserId), QStringLiteral("B0000001"));
    EXPECT_EQ(doc.kodebarang(), QStringLiteral("B0000001"));
    EXPECT_EQ(
        rows(QStringLiteral("select kodebarang, kode, nama, grup, idkategori, idmerk, idtipe, idsatuan,"
                            " hargapokok, berpajak, multisatuan, konsinyasi, tutup, iduser from barang")),
        QStringList{QStringLiteral("B0000001|MIE-01|Mie Goreng|Barang|1|1|1|1|8|0|1|0|0|7")});
    EXPECT_EQ(rows(QStringLiteral("select idharga, hargajual, idsatuan from barang_harga order by idharga")),
              (QStringList{QStringLiteral("1|120|2"), QStringLiteral("2|11.5|1"), QStringLiteral("5|0|3")}));
    EXPECT_EQ(rows(QStringLiteral(
                  "select jumlahkonv, idsatuan_konv, jumlahasli, idsatuan_asli from barang_satuan")),
              QStringList{QStringLiteral("1|2|12|1")});
    EXPECT_EQ(rows(QStringLiteral("select idgudang from barang_stok order by idgudang")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Tier 1 is 120 a box of 12: 10 a piece.
    EXPECT_EQ(listed(QStringLiteral("MIE-01")), QStringLiteral("10|0"));

    // The next goods draws the next number.
    TGoodsDocument next(db());
    next.New();
    fill(next, QStringLiteral("MIE-02"), QStringLiteral("Mie Kuah"));
    EXPECT_EQ(next.Save(UserId), QStringLiteral("B0000002"));
}

// The list's "Harga Jual": tier 1 per base unit, 0 whenever tier 1 is not stored or its unit
// has no conversion.
TEST_F(GoodsDocumentTest, TheListPricesTierOnePerBaseUnit) {
    // Unit 1 is the base unit, unit 2 is a Box of 12, and unit 3 has no conversion entered. For
    // example, BOX lists 120 / 12 = 10, while NOCONV's 600 on unit 3 lists 0.
    struct Case {
        const char* kode;
        int unit;           // 0: none
        const char* price;  // nullptr: none
        const char* listed; // nullptr: the save refuses it
    };
    const Case cases[] = {
        {"BASE", 1, "2500", "2500|0"},  {"BOX", 2, "120", "10|0"},   {"NOUNIT", 0, "5000", nullptr},
        {"NOPRICE", 1, nullptr, "0|0"}, {"NOCONV", 3, "600", "0|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kode);
        TGoodsDocument doc(db());
        doc.New();
        fill(doc, QString::fromLatin1(c.kode), QStringLiteral("Barang ") + QString::fromLatin1(c.kode));
        doc.SetValue(QStringLiteral("multisatuan"), 1);
        doc.AddUnit(2, QStringLiteral("Box"));
        doc.SetUnitQuantity(2, Decimal(12));
        doc.EnsureTiers();
        if (c.unit)
            doc.SetTierUnit(1, c.unit, QStringLiteral("x"));
        // A null QVariant leaves tier 1 without a price.
        doc.SetTierPrice(1, c.price ? QVariant(QString::fromLatin1(c.price)) : QVariant());
        if (!c.listed) {
            // A price without a unit is refused and nothing is written, so there is no row to
            // list.
            EXPECT_THROW(doc.Save(UserId), EKvError);
            continue;
        }
        doc.Save(UserId);
        EXPECT_EQ(listed(QString::fromLatin1(c.kode)), QString::fromLatin1(c.listed));
    }
}

TEST_F(GoodsDocumentTest, ChangingAGoodsLoadsItAndUntickingMultiSatuanKeepsItsUnits) {
    TGoodsDocument doc(db());
    doc.New();
    fill(doc, QStringLiteral("GULA"), QStringLiteral("Gula Pasir"));
    doc.SetValue(QStringLiteral("multisatuan"), 1);
    doc.AddUnit(2, QStringLiteral("Box"));
    doc.SetUnitQuantity(2, Decimal(12));
    doc.EnsureTiers();
    doc.SetTierUnit(3, 2, QStringLiteral("Box"));
    doc.SetTierPrice(3, QStringLiteral("130000"));
    doc.AddStorage(1, QStringLiteral("Toko"));
    const QString k = doc.Save(UserId);
    // Warehouse 1 gets card rows of 30 and -5, which the loaded document must show as a total
    // stock of 25.
    AddCardRow(db(), k, 1, 1, 30);
    AddCardRow(db(), k, 1, 2, -5);

    TGoodsDocument change(db());
    // Load fills the working tables barang_hargatemp, barang_satuantemp and barang_stoktemp from
    // the stored goods, and the checks below read them there.
    change.Load(k);
    EXPECT_EQ(change.Value(QStringLiteral("nama")).toString(), QStringLiteral("Gula Pasir"));
    EXPECT_EQ(change.Value(QStringLiteral("satuan")).toString(), QStringLiteral("Pcs"));
    EXPECT_EQ(change.Value(QStringLiteral("totalstok")).value<Decimal>(), Decimal(25));
    EXPECT_EQ(change.qryHarga->recordCount(), 16);
    // All 16 tier rows are loaded, but only tier 3 has a price.
    EXPECT_EQ(rows(QStringLiteral(
                  "select idharga, hargajual, satuan from barang_hargatemp where hargajual is not null")),
              QStringList{QStringLiteral("3|130000|Box")});
    EXPECT_EQ(rows(QStringLiteral("select satuan_konv, jumlahasli, satuan_asli from barang_satuantemp")),
              QStringList{QStringLiteral("Box|12|Pcs")});
    EXPECT_EQ(rows(QStringLiteral("select idgudang, asalgudang, stok from barang_stoktemp")),
              QStringList{QStringLiteral("1|Toko|25")});

    // Even after multisatuan is unticked and unit 2 removed from the working table, the save keeps
    // the stored Box conversion, as the check below shows.
    change.SetValue(QStringLiteral("multisatuan"), 0);
    change.RemoveUnit(2);
    change.SetValue(QStringLiteral("nama"), QStringLiteral("Gula Pasir Lokal"));
    // Saving a loaded goods returns its own key and draws no number, so tempnomor stays at 1.
    EXPECT_EQ(change.Save(UserId), k);
    EXPECT_EQ(scalar(QStringLiteral("select concat(nama, '|', multisatuan) from barang")),
              QStringLiteral("Gula Pasir Lokal|0"));
    EXPECT_EQ(rows(QStringLiteral("select idsatuan_konv, jumlahasli from barang_satuan")),
              QStringList{QStringLiteral("2|12")});
    EXPECT_EQ(scalar(QStringLiteral("select noakhir from tempnomor where tabel = 'Barang'")),
              QStringLiteral("1"));
}

// A service needs neither category, brand nor type, and never shows stock, not even with card
// rows; the stock selector goes by the stock shown.
TEST_F(GoodsDocumentTest, AServiceShowsNoStockAndTheSelectorFiltersByStock) {
    TGoodsDocument service(db());
    service.New();
    service.SetValue(QStringLiteral("Kode"), QStringLiteral("SRV-1"));
    service.SetValue(QStringLiteral("nama"), QStringLiteral("Pasang Gas"));
    service.SetValue(QStringLiteral("grup"), QStringLiteral("Jasa"));
    service.SetSatuan(1, QStringLiteral("Pcs"));
    service.AddStorage(1, QStringLiteral("Toko"));
    // Group "Jasa" needs no category, brand or type, so nothing is reported missing.
    EXPECT_EQ(service.MissingField(), QString());
    const QString s = service.Save(UserId);
    // The service gets a card row of 4, which the list must still show as 0.
    AddCardRow(db(), s, 1, 1, 4);

    TGoodsDocument goods(db());
    goods.New();
    fill(goods, QStringLiteral("KOPI"), QStringLiteral("Kopi"));
    const QString g = goods.Save(UserId);
    // KOPI holds 7 in warehouse 1 and 3 in warehouse 2, a total of 10.
    AddCardRow(db(), g, 1, 1, 7);
    AddCardRow(db(), g, 2, 1, 3);

    // concat_ws skips nulls, so an empty result means that all three ids are null.
    EXPECT_EQ(scalar(QStringLiteral(
                  "select concat_ws('|', idkategori, idmerk, idtipe) from barang where kode = 'SRV-1'")),
              QString());
    // KOPI lists price 0 because no tier 1 price was set.
    EXPECT_EQ(listed(QStringLiteral("SRV-1")), QStringLiteral("0|0"));
    EXPECT_EQ(listed(QStringLiteral("KOPI")), QStringLiteral("0|10"));
    // GoodsWarehousesSQL takes keys already quoted; for the service it shows warehouse 1 with
    // stock 0.
    EXPECT_EQ(rows(QStringLiteral("select idgudang, stok + 0 from (%1) w")
                       .arg(GoodsWarehousesSQL(QStringLiteral("'%1'").arg(s)))),
              QStringList{QStringLiteral("1|0")});
    // The selector follows the shown stock: the service, showing 0, counts as having none, and
    // KOPI, showing 10, counts as in stock.
    EXPECT_EQ(listed(QStringLiteral("SRV-1"), TGoodsStockFilter::NoStock), QStringLiteral("0|0"));
    EXPECT_EQ(listed(QStringLiteral("KOPI"), TGoodsStockFilter::NoStock), QString());
    EXPECT_EQ(listed(QStringLiteral("SRV-1"), TGoodsStockFilter::InStock), QString());
    EXPECT_EQ(listed(QStringLiteral("KOPI"), TGoodsStockFilter::InStock), QStringLiteral("0|10"));
}

// The printed list: a row per goods and warehouse, one without a warehouse for goods kept
// nowhere, closed goods left out.
TEST_F(GoodsDocumentTest, ThePrintQueryListsGoodsByWarehouse) {
    // A is kept in two warehouses, B in none, and C is closed.
    const struct {
        const char* kode;
        int tutup;
        QList<int> warehouses;
    } goods[] = {{"A", 0, {1, 2}}, {"B", 0, {}}, {"C", 1, {1}}};
    for (const auto& g : goods) {
        TGoodsDocument doc(db());
        doc.New();
        fill(doc, QString::fromLatin1(g.kode), QString::fromLatin1(g.kode));
        doc.SetValue(QStringLiteral("tutup"), g.tutup);
        for (int w : g.warehouses)
            doc.AddStorage(w, QStringLiteral("w"));
        doc.Save(UserId);
    }
    // A was saved first, so B0000001 is A; this puts 6 into its warehouse 2.
    AddCardRow(db(), QStringLiteral("B0000001"), 2, 1, 6);
    // The statement itself, unwrapped: a derived table would not keep its order.
    EXPECT_EQ(columns(GoodsPrintSQL(), {"kode", "asalgudang", "totalstok", "stokgudang"}),
              (QStringList{QStringLiteral("B|-|0|0"), QStringLiteral("A|Gudang Belakang|6|6"),
                           QStringLiteral("A|Toko|6|0")}));
    // Only B has no stock: A holds 6, and C, being closed, is left out entirely.
    EXPECT_EQ(columns(GoodsPrintSQL(TGoodsStockFilter::NoStock), {"kode"}), QStringList{QStringLiteral("B")});
}

// The cost is rounded to a whole number, with .50 going up and .49 going down. An empty entry is
// stored as NULL.
TEST_F(GoodsDocumentTest, TheCostPriceIsStoredAsAWholeNumber) {
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {{"999.50", "1000"}, {"999.49", "999"}, {"1234.56", "1235"}, {"", "NULL"}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TGoodsDocument doc(db());
        doc.New();
        // Each case gets its own kode, since the server refuses a duplicate kode.
        const QString kode = QStringLiteral("HPP%1").arg(++n);
        fill(doc, kode, kode);
        doc.SetValue(QStringLiteral("hargapokok"), QString::fromLatin1(c.typed));
        doc.Save(UserId);
        EXPECT_EQ(
            scalar(
                QStringLiteral("select ifnull(hargapokok, 'NULL') from barang where kode = '%1'").arg(kode)),
            QString::fromLatin1(c.stored));
    }
}

// Stock on either side of 0 keeps a warehouse in place: it can be neither removed nor replaced.
TEST_F(GoodsDocumentTest, AWarehouseHoldingStockStays) {
    TGoodsDocument doc(db());
    doc.New();
    fill(doc, QStringLiteral("TEH"), QStringLiteral("Teh"));
    doc.AddStorage(1, QStringLiteral("Toko"));
    doc.AddStorage(2, QStringLiteral("Gudang Belakang"));
    doc.AddStorage(3, QStringLiteral("Cabang"));
    const QString k = doc.Save(UserId);
    // Warehouse 1 holds 2, warehouse 2 holds -2, and warehouse 3 nets 4 - 4 = 0.
    AddCardRow(db(), k, 1, 1, 2);
    AddCardRow(db(), k, 2, 1, -2);
    AddCardRow(db(), k, 3, 1, 4);
    AddCardRow(db(), k, 3, 2, -4);

    TGoodsDocument change(db());
    change.Load(k);
    for (int w : {1, 2}) {
        SCOPED_TRACE(w);
        // Both calls return false and leave the warehouse in place.
        EXPECT_FALSE(change.RemoveStorage(w));
        EXPECT_FALSE(change.ChangeStorage(w, 3, QStringLiteral("Cabang")));
    }
    messages.clear();
    // Warehouse 3 nets to zero, so it is removed without any message.
    EXPECT_TRUE(change.RemoveStorage(3));
    EXPECT_TRUE(messages.texts().isEmpty());
    change.Save(UserId);
    EXPECT_EQ(rows(QStringLiteral("select idgudang from barang_stok order by idgudang")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST_F(GoodsDocumentTest, RequiredFieldsAreCheckedInOrder) {
    TGoodsDocument doc(db());
    doc.New();
    // Each step names the field expected missing at that point and then supplies it. The blank "
    // " still leaves Kode missing. After the switch to "Jasa", clearing the category leaves
    // nothing missing.
    const struct {
        const char* missing;
        std::function<void()> give;
    } steps[] = {
        {"Kode", [&] { doc.SetValue(QStringLiteral("Kode"), QStringLiteral("  ")); }},
        {"Kode", [&] { doc.SetValue(QStringLiteral("Kode"), QStringLiteral("X1")); }},
        {"Nama", [&] { doc.SetValue(QStringLiteral("nama"), QStringLiteral("Barang X")); }},
        {"Grup", [&] { doc.SetValue(QStringLiteral("grup"), QStringLiteral("Barang")); }},
        {"Kategori", [&] { doc.SetKategori(1, QStringLiteral("Makanan")); }},
        {"Merk", [&] { doc.SetMerk(1, QStringLiteral("Indofood")); }},
        {"Tipe", [&] { doc.SetTipe(1, QStringLiteral("Reguler")); }},
        {"Satuan", [&] { doc.SetSatuan(1, QStringLiteral("Pcs")); }},
        {"", [&] { doc.SetValue(QStringLiteral("grup"), QStringLiteral("Jasa")); }},
        {"", [&] { doc.SetKategori(QVariant(), QString()); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.missing);
        EXPECT_EQ(doc.MissingField(), QString::fromLatin1(step.missing));
        // Steps with nothing missing skip the save, because a save there would write the row that
        // the final count expects not to exist.
        if (*step.missing) {
            try {
                doc.Save(UserId);
                ADD_FAILURE() << "saved without " << step.missing;
            } catch (const EKvError& e) {
                // The refusal is the field name followed by " harus diisi".
                EXPECT_EQ(e.message(), QString::fromLatin1(step.missing) + QStringLiteral(" harus diisi"));
            }
        }
        step.give();
    }
    EXPECT_EQ(doc.MissingField(), QString());
    // None of the refused saves wrote a row or drew a number: noakhir is still 0.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from barang")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select noakhir from tempnomor where tabel = 'Barang'")),
              QStringLiteral("0"));
}

// Prices below 0, a price without its unit and further units worth 0 or less are refused where
// they are entered and again by the save (a working table or a cost price filled some other way),
// writing nothing.
TEST_F(GoodsDocumentTest, PricesBelowZeroAndEmptyUnitsAreRefused) {
    TGoodsDocument doc(db());
    doc.New();
    fill(doc, QStringLiteral("KOPI"), QStringLiteral("Kopi"));
    doc.SetValue(QStringLiteral("multisatuan"), 1);
    doc.EnsureTiers();
    // Tier 1 gets a unit, so its price row holds 0. The refused entries below must leave that 0
    // untouched.
    doc.SetTierUnit(1, 1, QStringLiteral("Pcs"));
    // The Box unit starts at a quantity of 1, as read back after the refusals.
    doc.AddUnit(2, QStringLiteral("Box"));
    const struct {
        const char* name;
        std::function<void()> enter;
        QString refusal;
    } entered[] = {
        {"tier price -1", [&] { doc.SetTierPrice(1, QVariant::fromValue(Decimal(-1))); },
         TGoodsDocument::NegativePriceMessage()},
        {"tier price typed -0.5", [&] { doc.SetTierPrice(1, QStringLiteral("-0.5")); },
         TGoodsDocument::NegativePriceMessage()},
        {"unit of 0", [&] { doc.SetUnitQuantity(2, Decimal()); }, TGoodsDocument::UnitQuantityMessage()},
        {"unit of -12", [&] { doc.SetUnitQuantity(2, Decimal(-12)); }, TGoodsDocument::UnitQuantityMessage()},
    };
    for (const auto& c : entered) {
        SCOPED_TRACE(c.name);
        try {
            c.enter();
            ADD_FAILURE() << "accepted";
        } catch (const EKvError& e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
    }
    // The refused setters changed nothing: the price is still 0 and the unit still 1.
    EXPECT_EQ(columns(QStringLiteral("select * from barang_hargatemp where idharga = 1"), {"hargajual"}),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(columns(QStringLiteral("select * from barang_satuantemp"), {"jumlahasli"}),
              QStringList{QStringLiteral("1")});

    // Each case puts a bad value where entry checks don't reach it, either straight into a working
    // table or as a typed cost, so only Save can refuse it.
    const struct {
        const char* name;
        const char* sql; // what slipped past the entry
        const char* cost;
        QString refusal;
    } saved[] = {
        {"cost price -1", "", "-1", TGoodsDocument::NegativeCostMessage()},
        {"tier price -5", "UPDATE barang_hargatemp SET hargajual = -5 WHERE idharga = 2", "",
         TGoodsDocument::NegativePriceMessage()},
        {"unit of 0", "UPDATE barang_satuantemp SET jumlahasli = 0", "",
         TGoodsDocument::UnitQuantityMessage()},
        // Stored without its unit it would vanish, and the till would sell at 0.
        {"tier price without a unit", "UPDATE barang_hargatemp SET hargajual = 9000 WHERE idharga = 2", "",
         TGoodsDocument::PriceWithoutUnitMessage(2)},
    };
    for (const auto& c : saved) {
        SCOPED_TRACE(c.name);
        // An empty cost resets the -1 from the first case for the later ones.
        doc.SetValue(QStringLiteral("hargapokok"), QString::fromLatin1(c.cost));
        if (*c.sql)
            db()->Execute(QString::fromLatin1(c.sql));
        try {
            doc.Save(UserId);
            ADD_FAILURE() << "saved";
        } catch (const EKvError& e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
        // Tier 2 goes back to no price and Box to 12, so each case fails only for its own reason.
        db()->Execute(QStringLiteral("UPDATE barang_hargatemp SET hargajual = NULL WHERE idharga = 2"));
        db()->Execute(QStringLiteral("UPDATE barang_satuantemp SET jumlahasli = 12"));
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from barang")), QStringLiteral("0"));
    doc.SetValue(QStringLiteral("hargapokok"), QStringLiteral("0"));
    // The document still saves, drawing B0000001, which shows that none of the refused saves used
    // up a number.
    EXPECT_EQ(doc.Save(UserId), QStringLiteral("B0000001"));
}

// A duplicate code is refused by the server: nothing is written, the number is not used up,
// and the input is still there to be corrected and saved.
TEST_F(GoodsDocumentTest, ARefusedSaveWritesNothingAndKeepsTheInput) {
    TGoodsDocument first(db());
    first.New();
    fill(first, QStringLiteral("SAMA"), QStringLiteral("Pertama"));
    first.Save(UserId);

    TGoodsDocument doc(db());
    doc.New();
    fill(doc, QStringLiteral("SAMA"), QStringLiteral("Kedua"));
    doc.EnsureTiers();
    doc.SetTierUnit(1, 1, QStringLiteral("Pcs"));
    doc.AddStorage(1, QStringLiteral("Toko"));
    try {
        doc.Save(UserId);
        FAIL() << "a duplicate kode was saved";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.errorCode(), KvErr::Duplicate);
    }
    // The transaction was closed, nothing of the second goods is in any table, and noakhir still
    // counts only the first goods.
    EXPECT_FALSE(db()->InTransaction());
    EXPECT_TRUE(doc.isNew());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from barang")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from barang_harga")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from barang_stok")), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("select noakhir from tempnomor where tabel = 'Barang'")),
              QStringLiteral("1"));
    // The input survives the refusal: the name and the one storage row are still there.
    EXPECT_EQ(doc.Value(QStringLiteral("nama")).toString(), QStringLiteral("Kedua"));
    EXPECT_EQ(doc.qryStok->recordCount(), 1);

    // The same document, with only its kode changed, saves under the next number with its tier
    // row.
    doc.SetValue(QStringLiteral("Kode"), QStringLiteral("LAIN"));
    EXPECT_EQ(doc.Save(UserId), QStringLiteral("B0000002"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from barang_harga where kodebarang = 'B0000002'")),
              QStringLiteral("1"));
}

TEST_F(GoodsDocumentTest, DeletingAGoods) {
    const QStringList keys = {QStringLiteral("B0000001"), QStringLiteral("B0000002"),
                              QStringLiteral("B0000003")};
    // Each goods gets a Box unit, a tier 1 in Pcs and warehouse 1, so every table in count() holds
    // one row of it: "1|1|1|1".
    for (const QString& k : keys) {
        TGoodsDocument doc(db());
        doc.New();
        fill(doc, k, k);
        doc.SetValue(QStringLiteral("multisatuan"), 1);
        doc.AddUnit(2, QStringLiteral("Box"));
        doc.EnsureTiers();
        doc.SetTierUnit(1, 1, QStringLiteral("Pcs"));
        doc.AddStorage(1, QStringLiteral("Toko"));
        ASSERT_EQ(doc.Save(UserId), k);
    }
    // keys[0] goes on the stock card, and keys[1] into a purchase line; keys[2] stays unused.
    AddCardRow(db(), keys[0], 1, 1, 1);
    db()->Execute(
        QStringLiteral("insert into belidetail (nofaktur, nourut, kodebarang) values ('BL0000001', 1, '%1')")
            .arg(keys[1]));
    auto count = [](const QString& k) {
        return scalar(
            QStringLiteral("select concat_ws('|', (select count(*) from barang where kodebarang = '%1'),"
                           " (select count(*) from barang_harga where kodebarang = '%1'),"
                           " (select count(*) from barang_satuan where kodebarang = '%1'),"
                           " (select count(*) from barang_stok where kodebarang = '%1'))")
                .arg(k));
    };

    // Returns the EKvError message, or an empty string when the delete went through.
    auto refusal = [](const QString& k) {
        try {
            TGoodsDocument::DeleteGoods(k, db());
        } catch (const EKvError& e) {
            return e.message();
        }
        return QString();
    };

    // On the stock card: refused before any question, and again by the delete itself.
    EXPECT_EQ(TGoodsDocument::DeleteRefusal(keys[0], db()),
              QStringLiteral("Barang tidak bisa dihapus karena telah dipakai di transaksi"));
    // DeleteGoods refuses on its own as well, even when DeleteRefusal was never asked.
    EXPECT_EQ(refusal(keys[0]),
              QStringLiteral("Barang tidak bisa dihapus karena telah dipakai di transaksi"));
    EXPECT_EQ(count(keys[0]), QStringLiteral("1|1|1|1"));

    // In a purchase line: the server refuses and the whole delete is rolled back.
    EXPECT_TRUE(TGoodsDocument::DeleteRefusal(keys[1], db()).isEmpty());
    // The server's refusal comes back as this message, and all four tables keep their rows.
    EXPECT_EQ(refusal(keys[1]), QStringLiteral("Data sudah digunakan, jadi tidak bisa dihapus"));
    EXPECT_EQ(count(keys[1]), QStringLiteral("1|1|1|1"));

    // The unused goods is removed from all four tables.
    EXPECT_TRUE(refusal(keys[2]).isEmpty());
    EXPECT_EQ(count(keys[2]), QStringLiteral("0|0|0|0"));
    EXPECT_TRUE(messages.texts().isEmpty()); // the document never talks to the user
}

} // namespace
