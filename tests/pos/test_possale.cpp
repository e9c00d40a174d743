// The till's sale without a window: what a sale stores in jual, jualdetail and on the stock card,
// the payment figures, the input it refuses, a commit whose answer is lost, and two tills
// selling the last pieces of one goods.
#include "GoodsSearch.h"
#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "PosFixture.h"
#include "PosSale.h"
#include "TestServer.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// gtest looks `PrintTo` up by argument-dependent lookup, so defining it in Qt's namespace makes a
// failed QString comparison print the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Builds a Decimal from literal text, so expected money and quantities such as D("1234.5") are
// exact and never pass through a double.
Decimal D(const char* s) {
    return Decimal::fromString(QByteArrayView(s));
}

class PosSaleTest : public ShopDbTest {
protected:
    // The shop is seeded after the base fixture has prepared the database, so every test starts
    // from the same goods, prices, tiers and shelf stock.
    void SetUp() override {
        ShopDbTest::SetUp();
        FillPosShop(db());
    }

    // Single-value reads used by the checks: as text, as an exact Decimal, and as an integer
    // count.
    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }
    static Decimal amount(const QString& sql) { return db()->OpenScalarDecimal(sql); }
    static int count(const QString& sql) { return db()->OpenScalar(sql, ftInteger).toInt(); }

    // Every till here runs as user 2 and employee 1; the save test checks that the stored header
    // carries exactly these ids.
    static std::unique_ptr<TPosSale> till(TKvDB* on) {
        auto s = std::make_unique<TPosSale>(on);
        s->SetUser(2);
        s->SetKaryawan(1);
        return s;
    }

    // Looks the goods up without ringing it. A miss is recorded as a failure naming the key, but
    // the null goods is still returned to the caller.
    static TPosGoods goods(TPosSale& s, const char* code) {
        const TPosGoods g = s.Lookup(QString::fromLatin1(code));
        EXPECT_FALSE(g.isNull()) << code;
        return g;
    }

    // The stored sale agrees with itself: the header's subtotal is the sum of its lines, and the
    // card takes exactly the lines' base quantities.
    static void expectConsistent(const QString& nonota) {
        const QString n = Quote(nonota);
        // Each line's net price is hargajual less the three discount amounts. For example, 2
        // pieces at 1000 with 150 off give 1700, which must equal the header's subtotal.
        EXPECT_EQ(
            amount("SELECT subtotal FROM jual WHERE nonota = " + n),
            amount("SELECT COALESCE(SUM(qty * (hargajual - disknominal - disknilai - diskabcnominal)), 0)"
                   " FROM jualdetail WHERE nonota = " +
                   n));
        // A line in the base unit takes 1 per piece from the card. A line in another unit takes
        // jumlahkonv × jumlahasli base pieces per unit, so a box of 12 takes 12.
        EXPECT_EQ(amount("SELECT COALESCE(SUM(stok_out), 0) FROM kartu_stok WHERE jenistransaksi = 1 AND"
                         " kodetransaksi = " +
                         n),
                  amount("SELECT COALESCE(SUM(jd.qty * IF(jd.idsatuan = b.idsatuan, 1,"
                         " bs.jumlahkonv * bs.jumlahasli)), 0) FROM jualdetail jd"
                         " JOIN barang b ON b.kodebarang = jd.kodebarang"
                         " LEFT JOIN barang_satuan bs ON bs.kodebarang = jd.kodebarang"
                         " AND bs.idsatuan_konv = jd.idsatuan WHERE jd.nonota = " +
                         n));
        // Whichever way the save ended, no header may be left whose number starts with a tilde.
        EXPECT_EQ(0, count("SELECT COUNT(*) FROM jual WHERE nonota LIKE '~%'"));
    }
};

// One ringing and payment, with the figures PaymentTotals must give and Save must store. The
// figures are text so that they compare as exact Decimals.
struct TillCase {
    const char* name;
    // Puts the lines on a fresh till after the shop has been refilled.
    std::function<void(TPosSale&)> ring;
    TPosPayment pay;
    // Expected: S, tax, rounding, due, change, lines
    const char *subtotal, *pajak, *pembulatan, *due, *kembali;
    // The number of jualdetail rows stored; a bonus adds a row of its own.
    int lines;
};

TEST_F(PosSaleTest, TillCasesStoreTheSaleAsPaid) {
    // Each scan must add a line at once. An ASSERT inside the lambda only leaves that lambda, so
    // the case still runs its checks.
    auto scan = [](const char* code) {
        return [code](TPosSale& s) { ASSERT_EQ(TPosScan::Added, s.Scan(QString::fromLatin1(code)).kind); };
    };
    // Unless given, a payment has no document percent or amount discount, an empty three-step
    // cascade and no tax.
    auto pay = [](const char* bayar, const char* persen = "0", const char* nilai = "0",
                  const char* abc = "0+0+0", const char* pajak = "0") {
        TPosPayment p;
        p.bayar = D(bayar);
        p.diskpersen = D(persen);
        p.disknilai = D(nilai);
        p.diskabc = QString::fromLatin1(abc);
        p.pajakpersen = D(pajak);
        return p;
    };
    // The amount due is S less the document discounts plus tax, rounded to a hundred. 2 × 1234.5 =
    // 2469 goes up 31 to 2500. 10000 less 10% and less 500 is 8500; adding 10% tax (850) gives
    // 9350, which goes up 50 to 9400. A 10+10 cascade takes 10000 to 9000, then to 8100.
    const QList<TillCase> cases = {
        {"two scans in cash, rounded down",
         [&](TPosSale& s) {
             // At tier 1 the first code costs 1000 and the tea 1234.5, so S = 2234.5. That rounds
             // down by 34.5 to 2200, and 5000 pays 2800 back.
             scan("8991001")(s);
             scan("8991002")(s);
         },
         pay("5000"), "2234.5", "0", "-34.5", "2200", "2800", 2},
        {"rounded up", [&](TPosSale& s) { s.AddLine(goods(s, "TEH"), 1, D("2"), D("1234.5")); }, pay("2500"),
         "2469", "0", "31", "2500", "0", 1},
        {"document discounts and tax",
         [&](TPosSale& s) { s.AddLine(goods(s, "SBN"), 1, D("10"), D("1000")); },
         pay("9400", "10", "500", "0+0+0", "10"), "10000", "850", "50", "9400", "0", 1},
        {"document cascade", [&](TPosSale& s) { s.AddLine(goods(s, "SBN"), 1, D("10"), D("1000")); },
         pay("8100", "0", "0", "10+10"), "10000", "0", "0", "8100", "0", 1},
        {"a service is never short of stock",
         [&](TPosSale& s) { s.AddLine(goods(s, "ONGKIR"), 1, D("3"), D("5000")); }, pay("15000"), "15000",
         "0", "0", "15000", "0", 1},
        {"line percent and amount",
         [&](TPosSale& s) {
             // 10% of 1000 is 100, and another 50 comes off, so each piece sells at 850 and two
             // make 1700.
             s.AddLine(goods(s, "SBN"), 1, D("2"), D("1000"),
                       TPosItemDiscount::On(D("1000"), D("10"), D("50"), {}));
         },
         pay("1700"), "1700", "0", "0", "1700", "0", 1},
        {"cascaded line discount",
         [&](TPosSale& s) {
             // Each cascade step applies to what the previous one left: 1000 → 900 → 810, and the
             // empty third step takes nothing. 810 rounds down to 800, so 1000 pays 200 back.
             s.AddLine(goods(s, "SBN"), 1, D("1"), D("1000"),
                       TPosItemDiscount::On(D("1000"), {}, {}, QStringLiteral("10+10+0")));
         },
         pay("1000"), "810", "0", "-10", "800", "200", 1},
        {"a bonus is a free line",
         [&](TPosSale& s) { s.AddLine(goods(s, "SBN"), 1, D("2"), D("1000"), {}, D("1")); }, pay("2000"),
         "2000", "0", "0", "2000", "0", 2},
        {"a box priced per piece at tier 1",
         [&](TPosSale& s) { s.AddLine(goods(s, "SBN"), 2, D("1"), s.Unit(QStringLiteral("B01"), 2).price); },
         pay("12000"), "12000", "0", "0", "12000", "0", 1},
        {"a box priced on its own at tier 3",
         [&](TPosSale& s) {
             // At tier 1 a box costs twelve pieces at 1000, or 12000; customer tier 3 gives the
             // box its own price of 11000.
             s.SetPelanggan(3, QStringLiteral("Toko Tiga"), 3);
             s.AddLine(goods(s, "SBN"), 2, D("1"), s.Unit(QStringLiteral("B01"), 2).price);
         },
         pay("11000"), "11000", "0", "0", "11000", "0", 1},
        {"the customer's tier prices a scan",
         [&](TPosSale& s) {
             // At tier 2 the first code costs 950, so S = 950 + 1234.5 = 2184.5, which rounds up
             // by 15.5 to 2200.
             s.SetPelanggan(2, QStringLiteral("Toko Dua"), 2);
             scan("8991001")(s);
             scan("8991002")(s); // tier 2 has no tea price: tier 1's
         },
         pay("2200"), "2184.5", "0", "15.5", "2200", "0", 2},
    };
    // Each case refills the shop, so every save draws JP0000001 and finds the full shelf.
    for (const TillCase& c : cases) {
        SCOPED_TRACE(c.name);
        FillPosShop(db());
        auto s = till(db());
        c.ring(*s);
        // The figures are read before the save, because the save empties the till.
        const TPosPaymentTotals t = s->PaymentTotals(c.pay);
        EXPECT_EQ(D(c.subtotal), t.doc.subtotal);
        EXPECT_EQ(D(c.pajak), t.doc.pajaknominal);
        EXPECT_EQ(D(c.pembulatan), t.pembulatan);
        EXPECT_EQ(D(c.due), t.due);
        EXPECT_EQ(D(c.kembali), t.kembali);
        const QString nonota = s->Save(c.pay);
        EXPECT_EQ(QStringLiteral("JP0000001"), nonota);
        EXPECT_TRUE(s->isEmpty());
        const QString n = Quote(nonota);
        // The header must be posted and carry the till's user, its employee and warehouse 1.
        EXPECT_EQ(1, count("SELECT COUNT(*) FROM jual WHERE posting = 1 AND iduser = 2 AND idkaryawan = 1"
                           " AND idgudang = 1 AND nonota = " +
                           n));
        EXPECT_EQ(D(c.pajak), amount("SELECT pajaknominal FROM jual WHERE nonota = " + n));
        EXPECT_EQ(D(c.pembulatan), amount("SELECT pembulatan FROM jual WHERE nonota = " + n));
        // What is stored is the amount handed over, not the amount due.
        EXPECT_EQ(c.pay.bayar, amount("SELECT bayar FROM jual WHERE nonota = " + n));
        EXPECT_EQ(c.lines, count("SELECT COUNT(*) FROM jualdetail WHERE nonota = " + n));
        expectConsistent(nonota);
    }
}

TEST_F(PosSaleTest, BonusLineStaysFreeAndKeepsItsNameWithinTheColumn) {
    // A 50-character name leaves no room for the bonus prefix, so the bonus line's name must be
    // cut back to 50 characters.
    db()->Execute(QStringLiteral("UPDATE barang SET nama = REPEAT('N', 50) WHERE kodebarang = 'B01'"));
    auto s = till(db());
    // The last argument is a bonus of 1: it makes a second line whose discount equals its price.
    const int first = s->AddLine(goods(*s, "SBN"), 1, D("2"), D("1000"), {}, D("1"));
    const TPosLine bonus = s->Lines().last();
    EXPECT_TRUE(bonus.bonus);
    EXPECT_EQ(50, bonus.namabarang.size());
    EXPECT_TRUE(bonus.namabarang.startsWith(QStringLiteral("(Bonus) ")));
    EXPECT_EQ(D("1000"), bonus.disc.disktotal);
    // A new price or unit on the bonus line keeps it free; the paid line is untouched by both.
    s->SetLinePrice(bonus.nourut, D("1200"));
    s->SetLineUnit(bonus.nourut, 2);
    // The bonus still nets to zero after the unit change, because its discount follows whatever
    // price the line now has.
    EXPECT_EQ(Decimal(), s->Line(bonus.nourut).subtotal);
    EXPECT_EQ(s->Line(bonus.nourut).hargajual, s->Line(bonus.nourut).disc.disktotal);
    EXPECT_EQ(D("2000"), s->Line(first).subtotal);
    // A bonus line refuses a discount of its own.
    EXPECT_THROW(s->SetLineDiscount(bonus.nourut, D("10"), {}, {}), EKvError);
    // The line goes back to the base unit before saving, so the card takes one piece for the
    // bonus.
    s->SetLineUnit(bonus.nourut, 1);
    TPosPayment p;
    p.bayar = D("2000");
    expectConsistent(s->Save(p));
    EXPECT_EQ(50, count("SELECT MAX(CHAR_LENGTH(namabarang)) FROM jualdetail"));
}

TEST_F(PosSaleTest, ScanAddsBarcodesAtOnceAndWaitsOnKeysAndCodes) {
    auto s = till(db());
    // The scanner's own suffix (carriage return, tab) never becomes part of the code.
    EXPECT_EQ(TPosScan::Added, s->Scan(QStringLiteral("\x02"
                                                      "8991001\r\t"))
                                   .kind);
    EXPECT_EQ(TPosScan::Added, s->Scan(QStringLiteral("8991001")).kind);
    EXPECT_EQ(2, s->LineCount()); // the same goods twice: two lines
    // Item codes and keys, in either case and with blanks, find the goods but add no line; the
    // till waits for the quantity, unit and price.
    for (const char* key : {"B01", "SBN", " sbn "}) {
        const TPosScan r = s->Scan(QString::fromLatin1(key));
        EXPECT_EQ(TPosScan::Entry, r.kind) << key;
        EXPECT_EQ(QStringLiteral("B01"), r.goods.kodebarang);
        EXPECT_EQ(D("20"), r.goods.stock); // on the shelf, as committed
    }
    EXPECT_EQ(2, s->LineCount());
    // An unknown code finds nothing, and so does a lone suffix with no code before it.
    EXPECT_EQ(TPosScan::NotFound, s->Scan(QStringLiteral("999")).kind);
    EXPECT_EQ(TPosScan::NotFound, s->Scan(QStringLiteral("\r")).kind);
}

// F1 at the till: goods with stock in its warehouse, services (no stock, kept nowhere), and
// nothing already on a line.
TEST_F(PosSaleTest, GoodsSearchOffersStockedGoodsAndServices) {
    // This card row takes the tea's 3 pieces out of warehouse 1, leaving B02 nothing to offer.
    db()->Execute("INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_out,"
                  " jenistransaksi) VALUES ('B02', 1, 2, 'JL-X', '2026-01-02', 3, 1)");
    auto s = till(db());
    // Code 00042 is already on a line, so the search leaves its goods out even though it has
    // stock.
    s->AddLine(s->Lookup(QStringLiteral("00042")), 3, D("1"), D("12000"));
    // The search query built with the till's suffix is wrapped, and the codes it returns are
    // joined in order into one string to compare.
    const auto found =
        db()->OpenScalar(QStringLiteral("SELECT GROUP_CONCAT(kodebarang ORDER BY kodebarang) FROM (%1) x")
                             .arg(CariBarangSQL(s->GoodsSearchSuffix())),
                         ftString);
    EXPECT_EQ(found.toString(), QStringLiteral("B01,B03"));
}

TEST_F(PosSaleTest, ScaleLabelsSellByWeightOnlyWhenNoGoodsHasTheCode) {
    auto s = till(db());
    // 20 00042 01250 check digit: 1.25 kg of rice.
    const TPosScan r = s->Scan(QStringLiteral("2000042012502"));
    ASSERT_EQ(TPosScan::Added, r.kind);
    EXPECT_EQ(QStringLiteral("B04"), r.goods.kodebarang);
    // The weight becomes the quantity; the 15000 subtotal is 1.25 times a price of 12000.
    EXPECT_EQ(D("1.25"), s->Line(r.nourut).qty);
    EXPECT_EQ(D("15000"), s->Line(r.nourut).subtotal);
    EXPECT_EQ(TPosScan::NotFound, s->Scan(QStringLiteral("2000042012507")).kind); // bad check digit
    // A bar code that happens to look like a label is that goods.
    db()->Execute(QStringLiteral("UPDATE barang SET Barcode = '2000042012502' WHERE kodebarang = 'B02'"));
    // Goods whose own bar code matches wins over reading the code as a label.
    EXPECT_EQ(QStringLiteral("B02"), s->Scan(QStringLiteral("2000042012502")).goods.kodebarang);
}

TEST_F(PosSaleTest, StockCheckCountsWhatTheSaleHoldsInBaseUnits) {
    auto s = till(db());
    // Tea: 3 on the shelf.
    s->Scan(QStringLiteral("8991002"));
    s->Scan(QStringLiteral("8991002"));
    // The third tea fills the shelf of 3; its number is kept so the line can be removed later.
    const int third = s->Scan(QStringLiteral("8991002")).nourut;
    // A fourth tea must be refused with the shortage text and add no line.
    try {
        s->Scan(QStringLiteral("8991002"));
        FAIL() << "a fourth tea was sold";
    } catch (const EKvError& e) {
        EXPECT_EQ(QStringLiteral("Jumlah Barang melebihi dari jumlah barang yang tersedia!"), e.message());
    }
    EXPECT_EQ(3, s->LineCount());
    // Removing the third line leaves two teas held, so one paid tea plus one bonus tea would need
    // 4 of the 3.
    s->RemoveLine(third);
    // The bonus takes from the shelf too.
    EXPECT_THROW(s->AddLine(goods(*s, "TEH"), 1, D("1"), D("1234.5"), {}, D("1")), EKvError);
    EXPECT_EQ(2, s->LineCount());

    // Soap: 20 pieces. One box of 12 fits beside 5 pieces; a quantity or unit change that would
    // pass the shelf is refused and keeps the line.
    const int pieces = s->AddLine(goods(*s, "SBN"), 1, D("5"), D("1000"));
    // 5 pieces plus a box of 12 hold 17 of the 20. 9 pieces would need 21, two boxes 29, and the 5
    // pieces as boxes 72.
    const int box = s->AddLine(goods(*s, "SBN"), 2, D("1"), D("12000"));
    for (const std::function<void()>& change : {std::function<void()>([&] { s->SetLineQty(pieces, D("9")); }),
                                                std::function<void()>([&] { s->SetLineQty(box, D("2")); }),
                                                std::function<void()>([&] { s->SetLineUnit(pieces, 2); })}) {
        try {
            change();
            ADD_FAILURE() << "stock passed";
        } catch (const EKvError& e) {
            EXPECT_EQ(QStringLiteral("Stok barang tidak mencukupi"), e.message());
        }
    }
    // The refused changes left the line's quantity and unit as they were.
    EXPECT_EQ(D("5"), s->Line(pieces).qty);
    EXPECT_EQ(1, s->Line(pieces).idsatuan);
    // 8 pieces plus the box make exactly 20, which fits, priced at 8 × 1000.
    s->SetLineQty(pieces, D("8"));
    EXPECT_EQ(D("8000"), s->Line(pieces).subtotal);
}

TEST_F(PosSaleTest, BadInputIsRefusedAndChangesNothing) {
    auto s = till(db());
    const TPosGoods sbn = goods(*s, "SBN");
    struct Bad {
        const char* name;
        std::function<void()> act;
        const char* message;
    };
    // One valid line of 2 × 1000. Every refusal below must leave this one line and a total of
    // 2000.
    const int line = s->AddLine(sbn, 1, D("2"), D("1000"));
    // On the grid, 60% of 1000 is 600; adding 500 makes 1100, which is more than the price.
    const QList<Bad> bad = {
        {"zero quantity", [&] { s->AddLine(sbn, 1, Decimal(), D("1000")); }, "Jumlah Barang harus diisi"},
        {"negative quantity", [&] { s->AddLine(sbn, 1, D("-1"), D("1000")); },
         "Jumlah Barang harus lebih dari 0"},
        {"zero price", [&] { s->AddLine(sbn, 1, D("1"), Decimal()); }, "Harga Barang harus diisi"},
        {"negative price", [&] { s->AddLine(sbn, 1, D("1"), D("-5")); }, "Harga Barang tidak boleh minus"},
        {"no goods", [&] { s->AddLine(TPosGoods(), 1, D("1"), D("1000")); }, "Kode Barang harus diisi"},
        {"negative bonus", [&] { s->AddLine(sbn, 1, D("1"), D("1000"), {}, D("-1")); },
         "Bonus tidak boleh minus"},
        {"discount above price",
         [&] { s->AddLine(sbn, 1, D("1"), D("1000"), TPosItemDiscount::On(D("1000"), {}, D("1500"), {})); },
         "Diskon Nilai tidak boleh melebihi Harga"},
        {"percent above 100",
         [&] { s->AddLine(sbn, 1, D("1"), D("1000"), TPosItemDiscount::On(D("1000"), D("150"), {}, {})); },
         "Diskon (%) harus antara 0 dan 100"},
        {"grid discount above price", [&] { s->SetLineDiscount(line, D("60"), D("500"), {}); },
         "Diskon tidak boleh melebihi Harga"},
        {"grid quantity zero", [&] { s->SetLineQty(line, Decimal()); }, "Jumlah Barang harus diisi"},
        {"grid price negative", [&] { s->SetLinePrice(line, D("-1")); }, "Harga Barang tidak boleh minus"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        try {
            b.act();
            ADD_FAILURE() << "accepted";
        } catch (const EKvError& e) {
            EXPECT_EQ(QString::fromUtf8(b.message), e.message());
        }
        EXPECT_EQ(1, s->LineCount());
        EXPECT_EQ(D("2000"), s->Total());
    }

    // Payments refused before anything is written.
    auto payment = [](const char* bayar, const char* persen, const char* nilai, const char* pajak) {
        TPosPayment p;
        p.bayar = D(bayar);
        p.diskpersen = D(persen);
        p.disknilai = D(nilai);
        p.pajakpersen = D(pajak);
        return p;
    };
    // Against the 2000 subtotal: 1900 is short, 2500 off is more than 2000, and 60% (1200) plus
    // 900 makes 2100.
    const QList<std::pair<TPosPayment, const char*>> payments = {
        {payment("1900", "0", "0", "0"), "Jumlah pembayaran masih kurang, silakan inputkan dengan benar"},
        {payment("5000", "0", "2500", "0"), "Diskon Nilai tidak boleh melebihi SubTotal"},
        {payment("5000", "101", "0", "0"), "Diskon (%) harus antara 0 dan 100"},
        {payment("5000", "60", "900", "0"), "Total Diskon tidak boleh melebihi SubTotal"},
        {payment("5000", "0", "0", "-1"), "Pajak (%) harus antara 0 dan 100"},
    };
    for (const auto& [p, message] : payments) {
        try {
            s->Save(p);
            ADD_FAILURE() << message;
        } catch (const EKvError& e) {
            EXPECT_EQ(QString::fromUtf8(message), e.message());
        }
    }
    // No refused payment wrote a header, and the line is still on the till.
    EXPECT_EQ(0, count(QStringLiteral("SELECT COUNT(*) FROM jual")));
    EXPECT_EQ(1, s->LineCount());

    // Even with nothing to pay, a till with no lines is refused.
    auto empty = till(db());
    try {
        empty->Save(payment("0", "0", "0", "0"));
        ADD_FAILURE() << "an empty sale was saved";
    } catch (const EKvError& e) {
        EXPECT_EQ(QStringLiteral("Detail barang yang dijual harus diisi"), e.message());
    }
}

TEST_F(PosSaleTest, ParkedLinesComeBackWithTheirDiscountsAndBonus) {
    auto s = till(db());
    // The piece line carries a percent, an amount and a two-step cascade, plus a bonus of 1, so
    // parking takes two lines.
    s->AddLine(goods(*s, "SBN"), 1, D("2"), D("1000"),
               TPosItemDiscount::On(D("1000"), D("10"), D("50"), "5+5"), D("1"));
    // TakeLines hands the lines out and leaves the till empty for another sale.
    const QList<TPosLine> parked = s->TakeLines();
    EXPECT_TRUE(s->isEmpty());
    // A tea rung in the meantime stays first; the parked lines come back after it.
    s->Scan(QStringLiteral("8991002"));
    s->PutLines(parked);
    ASSERT_EQ(3, s->LineCount());
    const TPosLine paid = s->Lines().at(1);
    // The two-step cascade comes back written with three steps.
    EXPECT_EQ(QStringLiteral("5+5+0"), paid.disc.diskabc);
    EXPECT_EQ(D("10"), paid.disc.diskpersen);
    EXPECT_EQ(D("50"), paid.disc.disknilai);
    EXPECT_EQ(parked.first().subtotal, paid.subtotal);
    EXPECT_TRUE(s->Lines().at(2).bonus);
    // Numbers stay unique after the put-back.
    EXPECT_NE(s->Lines().at(0).nourut, s->Lines().at(1).nourut);
    EXPECT_NE(s->Lines().at(1).nourut, s->Lines().at(2).nourut);
}

// The connection dies at the commit. Either the commit reached the server (the till finds the
// drawn number and counts the sale as saved) or it did not (the sale is still there to pay
// again); never two stored sales.
TEST_F(PosSaleTest, CommitLostMidSaveIsResolvedWithoutADoubleSale) {
    // The sale runs on its own connection, so killing that connection leaves the fixture's
    // connection usable; the kill is sent from another workstation's connection.
    auto own = ConnectTestDB(databaseName());
    auto killer = otherWorkstation();
    auto s = till(own.get());
    TPosPayment p;
    p.bayar = D("5000");

    // Not committed: the lines stay, the next try stores the sale once.
    s->Scan(QStringLiteral("8991001"));
    s->Scan(QStringLiteral("8991002"));
    // beforeCommit runs just before the commit, so a kill here means the commit never reaches the
    // server.
    s->beforeCommit = [&] { killer->Execute(QStringLiteral("KILL %1").arg(own->connectionId())); };
    try {
        s->Save(p);
        FAIL() << "a killed commit counted as saved";
    } catch (const EKvError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("belum tersimpan"))) << e.message().toStdString();
    }
    EXPECT_EQ(2, s->LineCount());
    EXPECT_EQ(0, count(QStringLiteral("SELECT COUNT(*) FROM jual")));
    // Without the hook, the same lines save once.
    s->beforeCommit = nullptr;
    const QString first = s->Save(p);
    EXPECT_EQ(1, count(QStringLiteral("SELECT COUNT(*) FROM jual")));
    expectConsistent(first);

    // Committed, but the answer never came back: saved once, the sale leaves the screen.
    s->Scan(QStringLiteral("8991001"));
    // This time the hook commits first and then kills the connection, so the sale is stored but
    // Save never hears back.
    s->beforeCommit = [&] {
        own->Execute(QStringLiteral("COMMIT"));
        killer->Execute(QStringLiteral("KILL %1").arg(own->connectionId()));
    };
    // Save must still return a new number and clear the till instead of throwing.
    const QString second = s->Save(p);
    EXPECT_NE(first, second);
    EXPECT_TRUE(s->isEmpty());
    EXPECT_EQ(2, count(QStringLiteral("SELECT COUNT(*) FROM jual")));
    expectConsistent(second);
}

// Both tills saw 3 teas on the shelf; the second to pay is refused under the lock and keeps its
// lines, and the shelf never goes below zero.
TEST_F(PosSaleTest, TwoTillsSellingTheLastPieces) {
    // Two connections, so b holds its tea before a has sold anything.
    auto other = otherWorkstation();
    auto a = till(db());
    auto b = till(other.get());
    // a holds all 3 teas and b holds 2; each fits the shelf on its own.
    a->AddLine(goods(*a, "TEH"), 1, D("3"), D("1234.5"));
    b->AddLine(goods(*b, "TEH"), 1, D("2"), D("1234.5"));
    TPosPayment p;
    p.bayar = D("10000");
    // a pays first and takes the shelf to zero.
    a->Save(p);
    try {
        // b's save must check the stock again under the lock and fail, naming the goods.
        b->Save(p);
        FAIL() << "the shelf was sold twice";
    } catch (const EKvError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Stok Teh Melati tidak mencukupi")))
            << e.message().toStdString();
    }
    EXPECT_EQ(1, b->LineCount());
    // The card for B02 nets to exactly zero.
    EXPECT_EQ(Decimal(), amount(QStringLiteral(
                             "SELECT SUM(stok_in - stok_out) FROM kartu_stok WHERE kodebarang = 'B02'")));
    EXPECT_EQ(1, count(QStringLiteral("SELECT COUNT(*) FROM jual")));
}

} // namespace
