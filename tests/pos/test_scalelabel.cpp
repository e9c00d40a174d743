// Scale labels: reading the EAN-13 a label-printing scale prints, and the quantity it sells.
#include "ScaleLabel.h"

#include <gtest/gtest.h>

namespace {

// Parses an expected value and records a failure if the text is not a number.
Decimal dec(const char* text) {
    bool ok = false;
    const Decimal d = Decimal::fromString(QByteArrayView(text), &ok);
    EXPECT_TRUE(ok) << text;
    return d;
}

// The default layout, except that the value is a price instead of a weight.
TScaleLabelSettings priceLabels() {
    TScaleLabelSettings s;
    s.weight = false;
    return s;
}

// Prefix 2, code 4 digits, price 4 digits, two digits between them that the scale uses itself.
TScaleLabelSettings gappedLayout() {
    TScaleLabelSettings s;
    // 2 + 4 + 4 use 10 of the 12 digits, leaving two digits between the code and the value, which
    // are skipped.
    s.prefixFrom = s.prefixTo = QStringLiteral("22");
    s.codeDigits = 4;
    s.valueDigits = 4;
    s.weight = false;
    return s;
}

TScaleLabelSettings oneDigitPrefix() {
    TScaleLabelSettings s;
    // 1 + 6 + 5 fill all 12 digits.
    s.prefixFrom = s.prefixTo = QStringLiteral("2");
    s.codeDigits = 6;
    s.valueDigits = 5;
    return s;
}

TScaleLabelSettings switchedOff() {
    TScaleLabelSettings s;
    s.enabled = false;
    return s;
}

TScaleLabelSettings unusable() {
    TScaleLabelSettings s;
    s.codeDigits = 6;
    s.valueDigits = 6; // 2 + 6 + 6 digits do not fit before the check digit
    return s;
}

// One code to read: whether it is accepted and, if so, the short code, value and weight flag it
// must give.
struct LabelCase {
    const char* name;
    QString code;
    TScaleLabelSettings settings;
    bool read;
    QString shortCode;
    const char* value;
    bool weight;
};

} // namespace

TEST(ScaleLabel, ReadsOnlyValidLabelsInTheRange) {
    const TScaleLabelSettings weight;
    // "2001234012508" splits into prefix 20, code 01234 and value 01250, which is read as 1.25
    // because weight is in grams; a price such as 15000 is kept as it is. The gapped code reads
    // 22, 1234, skips 56, then 0999 as 999, with check digit 4.
    const LabelCase cases[] = {
        {"weight in grams", "2001234012508", weight, true, "01234", "1.25", true},
        {"top of the range, 5 g", "2900001000055", weight, true, "00001", "0.005", true},
        {"price label", "2100042150003", priceLabels(), true, "00042", "15000", false},
        {"digits between code and value skipped", "2212345609994", gappedLayout(), true, "1234", "999",
         false},
        {"one-digit prefix", "2123456007503", oneDigitPrefix(), true, "123456", "0.75", true},
        {"bad check digit", "2001234012509", weight, false, "", "0", true},
        {"below the range", "1901234012502", weight, false, "", "0", true},
        {"above the range", "3001234012507", weight, false, "", "0", true},
        {"ordinary product code", "8991234567891", weight, false, "", "0", true},
        {"outside a one-value range", "2001234012508", gappedLayout(), false, "", "0", true},
        {"zero weight", "2001234000000", weight, false, "", "0", true},
        {"twelve digits", "200123401250", weight, false, "", "0", true},
        {"fourteen digits", "20012340125080", weight, false, "", "0", true},
        {"not digits", "20O1234012508", weight, false, "", "0", true},
        {"blank", "", weight, false, "", "0", true},
        {"label reading switched off", "2001234012508", switchedOff(), false, "", "0", true},
        {"unusable layout", "2001234012508", unusable(), false, "", "0", true},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A rejected code gives no label, and the fields are only checked when a label was read.
        const std::optional<TScaleLabel> label = ReadScaleLabel(c.code, c.settings);
        ASSERT_EQ(label.has_value(), c.read);
        if (!label)
            continue;
        EXPECT_EQ(label->shortCode, c.shortCode);
        EXPECT_EQ(label->value, dec(c.value));
        EXPECT_EQ(label->weight, c.weight);
    }
}

TEST(ScaleLabel, CheckDigitOfKnownCodes) {
    // Known check digits; text that is not twelve digits gives -1.
    EXPECT_EQ(Ean13CheckDigit(u"400638133393"), 1);
    EXPECT_EQ(Ean13CheckDigit(u"590123412345"), 7);
    EXPECT_EQ(Ean13CheckDigit(u"000000000000"), 0);
    EXPECT_EQ(Ean13CheckDigit(u"40063813339"), -1);
    EXPECT_EQ(Ean13CheckDigit(u"40063813339x"), -1);
}

// A price label's quantity is its price over the price per kg, rounded to four places: 15000 /
// 12000 = 1.25, 10000 / 30000 = 0.3333 and 5 / 30000 = 0.0002. 1 / 100000 rounds to 0 and gives no
// quantity, as does a price per kg of zero or less.
TEST(ScaleLabel, QuantityInTheBaseUnit) {
    struct Case {
        const char* name;
        const char* value;
        bool weight;
        const char* unitPrice;
        std::optional<const char*> quantity;
    } cases[] = {
        {"weight is the quantity whatever the price", "1.25", true, "0", "1.25"},
        {"price over the price per kg", "15000", false, "12000", "1.25"},
        {"rounded to four places", "10000", false, "30000", "0.3333"},
        {"a small piece to the nearest 0.0001", "5", false, "30000", "0.0002"},
        {"no price per kg", "15000", false, "0", std::nullopt},
        {"negative price per kg", "15000", false, "-12000", std::nullopt},
        {"rounds to nothing", "1", false, "100000", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TScaleLabel label{QStringLiteral("00042"), dec(c.value), c.weight};
        const std::optional<Decimal> quantity = ScaleQuantity(label, dec(c.unitPrice));
        // A case expecting no quantity must get none; otherwise the quantity must equal the
        // rounded value exactly.
        ASSERT_EQ(quantity.has_value(), c.quantity.has_value());
        if (quantity) {
            EXPECT_EQ(*quantity, dec(*c.quantity));
        }
    }
}
