// The shared document amounts: cascaded notation, line and document discounts, tax, the
// cashier's rounding and unit conversion.
#include "DocumentCalc.h"
#include "KvExceptions.h"
#include "PrintQt.h"

#include <algorithm>
#include <array>
#include <functional>
#include <gtest/gtest.h>

// Lets gtest print a Decimal in a failure message as its text, so a mismatched amount shows as a
// readable number.
void PrintTo(const Decimal& d, std::ostream* os) {
    *os << d.toString().toStdString();
}

namespace {

// Fails the current test on a literal that does not read, so a typo in a table shows as a failure
// rather than as a wrong expected amount.
Decimal D(const char* text) {
    bool ok = false;
    const Decimal d = Decimal::fromString(QByteArrayView(text), &ok);
    EXPECT_TRUE(ok) << text;
    return d;
}

// Each row parses the notation, writes it back and cascades the base. A, B and C are the price
// after the first, second and third step, and amount is base minus C. In the first row, 100000 x
// 0.90 = 90000, then x 0.95 = 85500, then x 0.98 = 83790, so the amount is 16210.
TEST(DocumentCalc, CascadeFromNotation) {
    struct Case {
        const char* base;
        const char* notation;
        const char* A;
        const char* B;
        const char* C;
        const char* amount;
        const char* written; // the notation as the program writes it back
        bool ok;
    };
    // In the four-part row, 0.98 x 0.99 = 0.9702, so the last two steps together take 2.98
    // percent. That is how c is written, and ok comes back false.
    const Case cases[] = {
        {"100000", "10+5+2", "90000", "85500", "83790", "16210", "10+5+2", true},
        // the order of the steps keeps the amount, the notation keeps the order
        {"100000", "2+5+10", "98000", "93100", "83790", "16210", "2+5+10", true},
        {"20000", "10+10+0", "18000", "16200", "16200", "3800", "10+10+0", true},
        {"100000", "0+0+0", "100000", "100000", "100000", "0", "0+0+0", true},
        {"100000", "0", "100000", "100000", "100000", "0", "0+0+0", true},
        {"100000", "", "100000", "100000", "100000", "0", "0+0+0", true},
        // missing parts are 0
        {"100000", "10+5", "90000", "85500", "85500", "14500", "10+5+0", true},
        {"100000", "10++2", "90000", "90000", "88200", "11800", "10+0+2", true},
        // a part that cannot be read is 0, and said so
        {"100000", "10+x+2", "90000", "90000", "88200", "11800", "10+0+2", false},
        {"100000", "1.2.3+5+0", "100000", "95000", "95000", "5000", "0+5+0", false},
        // either decimal separator reads; "." is written
        {"100000", "12,5+0+0", "87500", "87500", "87500", "12500", "12.5+0+0", true},
        {"100000", " 12.5 + 0 + 0 ", "87500", "87500", "87500", "12500", "12.5+0+0", true},
        // a fourth part folds into c and keeps the four-step amount (83790 x 0.99 = 82952.1)
        {"100000", "10+5+2+1", "90000", "85500", "82952.1", "17047.9", "10+5+2.98", false},
        // each step is rounded once, from the base: 999.99 x 0.875 = 874.99125
        {"999.99", "12.5+0+0", "874.9913", "874.9913", "874.9913", "124.9987", "12.5+0+0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notation);
        // Starts from the opposite of the expected flag, so the check proves that ParseDiskonABC
        // sets ok itself in both directions.
        bool ok = !c.ok;
        const TDiskonABC abc = ParseDiskonABC(QString::fromUtf8(c.notation), &ok);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(abc.toString(), QString::fromUtf8(c.written));
        // Cascades on the parsed value, whose unreadable parts are already 0, so rows with ok
        // false still have definite amounts.
        const TCascade steps = CascadeDiscount(D(c.base), abc);
        EXPECT_EQ(steps.A, D(c.A));
        EXPECT_EQ(steps.B, D(c.B));
        EXPECT_EQ(steps.C, D(c.C));
        EXPECT_EQ(steps.amount, D(c.amount));
        // CascadeAmount reads the raw notation itself and must agree with parsing then cascading,
        // including for the rows that fail to read.
        EXPECT_EQ(CascadeAmount(D(c.base), QString::fromUtf8(c.notation)), D(c.amount));
    }
}

// Rounding each step on the previous rounded one would make the amount depend on the order.
TEST(DocumentCalc, OrderOfTheStepsNeverChangesTheAmount) {
    std::array<Decimal, 3> parts{D("7.77"), D("12.5"), D("33.3333")};
    // next_permutation stops after the last order in ascending sequence, so sorting first is what
    // makes the loop visit all six orders.
    std::sort(parts.begin(), parts.end());
    const Decimal base = D("999.99");
    // The sorted order gives the reference amount that every permutation must match exactly.
    const Decimal first = CascadeDiscount(base, TDiskonABC{parts[0], parts[1], parts[2]}).amount;
    do {
        EXPECT_EQ(CascadeDiscount(base, TDiskonABC{parts[0], parts[1], parts[2]}).amount, first);
    } while (std::next_permutation(parts.begin(), parts.end()));
}

TEST(DocumentCalc, NotationIsWrittenInShortestPlainForm) {
    EXPECT_EQ(TDiskonABC{}.toString(), QStringLiteral("0+0+0"));
    EXPECT_TRUE(TDiskonABC{}.isZero());
    // The extra parentheses keep the braced initializer's commas from splitting the macro
    // arguments.
    EXPECT_EQ((TDiskonABC{10, 5, 2}.toString()), QStringLiteral("10+5+2"));
    EXPECT_EQ((TDiskonABC{D("12.5"), D("0.25"), 100}.toString()), QStringLiteral("12.5+0.25+100"));
    EXPECT_EQ(ParseDiskonABC(u"12,5+0.25+100"), (TDiskonABC{D("12.5"), D("0.25"), 100}));
}

// Each discount kind is taken per unit from the full price, not from the price after the other
// kinds. In the third row, 10 percent of 100000 is 10000, plus 500, plus the cascade's 16210 gives
// 26710. The subtotal is then qty times price less that: 2 x 73290 = 146580.
TEST(DocumentCalc, LineDiscountAndSubtotal) {
    struct Case {
        const char* name;
        const char* qty;
        const char* price;
        const char* diskpersen;
        const char* disknilai;
        const char* diskabc;
        const char* disknominal;
        const char* diskabcnominal;
        const char* disktotal;
        const char* subtotal;
    };
    // In the fractions row, 1234.5 x 0.125 = 154.3125 comes off each unit, and 2 x 1080.1875 =
    // 2160.375. Its cascade is written as a single 0, which reads as 0+0+0.
    const Case cases[] = {
        {"percent and amount", "1", "20000", "10", "1000", "0+0+0", "2000", "0", "3000", "17000"},
        {"cascade", "3", "100000", "0", "0", "10+5+2", "0", "16210", "16210", "251370"},
        {"all three from the price", "2", "100000", "10", "500", "10+5+2", "10000", "16210", "26710",
         "146580"},
        // a free bonus line: the whole price off
        {"bonus", "2", "5000", "0", "5000", "0+0+0", "0", "0", "5000", "0"},
        {"fractions", "2", "1234.5", "12.5", "0", "0", "154.3125", "0", "154.3125", "2160.375"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TLineDiscount d =
            LineDiscount(D(c.price), D(c.diskpersen), D(c.disknilai), ParseDiskonABC(QString(c.diskabc)));
        EXPECT_EQ(d.disknominal, D(c.disknominal));
        EXPECT_EQ(d.disknilai, D(c.disknilai));
        EXPECT_EQ(d.diskabcnominal, D(c.diskabcnominal));
        EXPECT_EQ(d.disktotal, D(c.disktotal));
        // LineDiscountTotal sums the three parts on its own, so it must reproduce the total that
        // LineDiscount stored.
        EXPECT_EQ(LineDiscountTotal(d.disknominal, d.disknilai, d.diskabcnominal), d.disktotal);
        EXPECT_EQ(LineSubtotal(D(c.qty), D(c.price), d.disktotal), D(c.subtotal));
    }
}

// All three discounts are taken from the subtotal, and tax from the subtotal less their sum. In
// the row named all, 2.5 percent of 250000 is 6250. The 10+5 cascade leaves 213750, so it takes
// 36250, and with 1000 the discounts come to 43500. Then 11 percent of 206500 is 22715, and the
// total is 229215.
TEST(DocumentCalc, DocumentDiscountsAndTax) {
    struct Case {
        const char* name;
        const char* subtotal;
        const char* diskpersen;
        const char* disknilai;
        const char* diskabc;
        const char* pajakpersen;
        const char* disknominal;
        const char* diskabcnominal;
        const char* disktotal;
        const char* pajaknominal;
        const char* total;
    };
    // With a zero subtotal every amount is 0, even with a percent, a cascade and tax set.
    const Case cases[] = {
        {"percent, amount and tax", "100000", "10", "5000", "0+0+0", "10", "10000", "0", "15000", "8500",
         "93500"},
        {"cascade on S", "100000", "0", "0", "10+5+2", "10", "0", "16210", "16210", "8379", "92169"},
        {"all", "250000", "2.5", "1000", "10+5", "11", "6250", "36250", "43500", "22715", "229215"},
        {"no lines", "0", "10", "0", "10+5+2", "10", "0", "0", "0", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TDocumentTotals t = DocumentTotals(D(c.subtotal), D(c.diskpersen), D(c.disknilai),
                                                 ParseDiskonABC(QString(c.diskabc)), D(c.pajakpersen));
        EXPECT_EQ(t.subtotal, D(c.subtotal));
        EXPECT_EQ(t.disknominal, D(c.disknominal));
        EXPECT_EQ(t.disknilai, D(c.disknilai));
        EXPECT_EQ(t.diskabcnominal, D(c.diskabcnominal));
        EXPECT_EQ(t.disktotal, D(c.disktotal));
        EXPECT_EQ(t.pajaknominal, D(c.pajaknominal));
        EXPECT_EQ(t.total, D(c.total));
    }
}

// A screen recomputes after every input; the tax must not keep a figure from before a discount.
TEST(DocumentCalc, TaxIsOnSubtotalLessDiscountsWhateverIsTypedFirst) {
    struct Input {
        Decimal diskpersen, disknilai, pajakpersen;
        TDiskonABC abc;
    };
    using Step = std::function<void(Input&)>;
    const Step tax = [](Input& in) { in.pajakpersen = 10; };
    const Step percent = [](Input& in) { in.diskpersen = 10; };
    const Step amount = [](Input& in) { in.disknilai = 5000; };
    const Step cascade = [](Input& in) { in.abc = ParseDiskonABC(u"10+5+2"); };
    const std::vector<Step> orders[] = {
        {tax, percent, amount, cascade}, {percent, amount, cascade, tax}, {cascade, tax, amount, percent}};
    // Each order recomputes after every step, and only the final totals are checked. 10000 + 5000
    // + 16210 = 31210 comes off, tax is 10 percent of 68790 = 6879, and the total is 75669.
    for (const auto& order : orders) {
        Input in;
        TDocumentTotals t;
        for (const Step& step : order) {
            step(in);
            // Recomputed from the accumulated inputs alone, never from the previous t, so no
            // figure from an earlier step can carry into the tax.
            t = DocumentTotals(100000, in.diskpersen, in.disknilai, in.abc, in.pajakpersen);
        }
        EXPECT_EQ(t.disktotal, D("31210"));
        EXPECT_EQ(t.pajaknominal, D("6879"));
        EXPECT_EQ(t.total, D("75669"));
    }
}

// PosRounding gives the signed change and RoundTo100 the result, so in every row the amount plus
// the change equals the rounded value: 12345 - 45 = 12300.
TEST(DocumentCalc, CashierRoundsToTheNearestHundred) {
    struct Case {
        const char* amount;
        const char* rounding;
        const char* rounded;
    };
    // 12350 goes up to 12400 but 12450 goes down to 12400. 12349.9999 is 123.499999 hundreds, just
    // under a half, so it goes down even though four places would read 123.5000.
    const Case cases[] = {
        {"12345", "-45", "12300"},
        {"12350", "50", "12400"},
        // an exact half goes to the even hundred
        {"12250", "-50", "12200"},
        {"12450", "-50", "12400"},
        {"150", "50", "200"},
        {"50", "-50", "0"},
        // decided on the exact amount: a 4-place quotient would make both of these a half
        {"12349.9999", "-49.9999", "12300"},
        {"12250.0001", "49.9999", "12300"},
        {"93500", "0", "93500"},
        {"0", "0", "0"},
        {"-12345", "45", "-12300"},
        {"-12350", "-50", "-12400"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(PosRounding(D(c.amount)), D(c.rounding));
        EXPECT_EQ(RoundTo100(D(c.amount)), D(c.rounded));
    }
}

TEST(DocumentCalc, UnitFactorAndConversion) {
    // In these cases the factor is the product of the two quantities: 2 x 6 = 12.
    EXPECT_EQ(ConversionFactor(1, 12, QStringLiteral("Box")), Decimal(12));
    EXPECT_EQ(ConversionFactor(2, 6, QStringLiteral("Box")), Decimal(12));
    EXPECT_EQ(ConversionFactor(1, D("0.5"), QStringLiteral("Setengah")), D("0.5"));

    struct Refused {
        const char* jumlahkonv;
        const char* jumlahasli;
    };
    // A zero or negative quantity on either side is refused, with a message naming the unit and
    // the item.
    for (const Refused& r : {Refused{"1", "0"}, Refused{"0", "12"}, Refused{"1", "-12"}}) {
        SCOPED_TRACE(r.jumlahasli);
        try {
            ConversionFactor(D(r.jumlahkonv), D(r.jumlahasli), QStringLiteral("Box"),
                             QStringLiteral("SABUN"));
            // Reached only if no exception was thrown, so a missing refusal fails the test while
            // the catch checks the wording.
            ADD_FAILURE() << "accepted";
        } catch (const EKvError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral(
                          "Konversi satuan Box untuk barang SABUN belum diisi atau tidak lebih dari 0."));
        }
    }

    // One box of 12 against 96 pieces in stock: 12 base units, not 1.
    const Decimal box = 12;
    const Decimal stock = 96;
    // 8 boxes are 96 base units, within the stock, and 9 are 108, over it. Dividing back gives 96
    // / 12 = 8.
    EXPECT_EQ(ToBaseQty(1, box), Decimal(12));
    EXPECT_LE(ToBaseQty(8, box), stock);
    EXPECT_GT(ToBaseQty(9, box), stock);
    EXPECT_EQ(FromBaseQty(stock, box), Decimal(8));
    EXPECT_EQ(ToBaseQty(D("1.5"), box), Decimal(18));

    EXPECT_EQ(ToBasePrice(60000, box), Decimal(5000));
    EXPECT_EQ(FromBasePrice(5000, box), Decimal(60000));
    // A quotient that does not end is kept to four places: 10000 / 3 ends in 3333, and 20000 / 3
    // rounds up to end in 6667.
    EXPECT_EQ(ToBasePrice(10000, 3), D("3333.3333"));
    EXPECT_EQ(ToBasePrice(20000, 3), D("6666.6667"));
}

TEST(DocumentCalc, InputLimits) {
    // Both bounds are inclusive. The smallest four-place step past either bound is refused.
    for (const char* ok : {"0", "12.5", "100"})
        EXPECT_NO_THROW(CheckPercent(D(ok), QStringLiteral("Diskon a"))) << ok;
    for (const char* bad : {"-0.0001", "100.0001", "150"}) {
        try {
            CheckPercent(D(bad), QStringLiteral("Diskon a"));
            ADD_FAILURE() << bad << " accepted";
        } catch (const EKvError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Diskon a harus antara 0 dan 100"));
        }
    }

    EXPECT_NO_THROW(
        CheckDiscountWithinBase(0, 20000, QStringLiteral("Total diskon"), QStringLiteral("harga")));
    // A discount equal to the whole base is allowed, as the free bonus line above needs.
    EXPECT_NO_THROW(
        CheckDiscountWithinBase(20000, 20000, QStringLiteral("Total diskon"), QStringLiteral("harga")));
    struct Refused {
        const char* discount;
        const char* message;
    };
    // Going over the base and going below zero give different messages, each built from the two
    // labels passed in.
    for (const Refused& r : {Refused{"20000.0001", "Total diskon tidak boleh melebihi harga"},
                             Refused{"-1", "Total diskon tidak boleh minus"}}) {
        try {
            CheckDiscountWithinBase(D(r.discount), 20000, QStringLiteral("Total diskon"),
                                    QStringLiteral("harga"));
            ADD_FAILURE() << r.discount << " accepted";
        } catch (const EKvError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.message));
        }
    }
}

} // namespace
