/*
 * Turns a scanned 13-digit code into a scale label and then into a sale quantity. ReadScaleLabel
 * checks, in order, the settings, the length, the EAN-13 check digit from Ean13CheckDigit and the
 * prefix range. It then cuts out the short code and the value, and ScaleQuantity turns that value
 * into base units.
 */
#include "ScaleLabel.h"

int Ean13CheckDigit(QStringView twelveDigits) {
    if (twelveDigits.size() != 12)
        return -1;
    int sum = 0;
    for (qsizetype i = 0; i < 12; ++i) {
        const QChar c = twelveDigits.at(i);
        if (c < u'0' || c > u'9')
            return -1;
        // Weights 1, 3, 1, 3 ... from the left.
        sum += (c.unicode() - u'0') * (i % 2 ? 3 : 1);
    }
    // Example: a weighted sum of 47 gives (10 - 7) % 10 = 3, and a sum of 50 gives 0, not 10.
    return (10 - sum % 10) % 10;
}

std::optional<TScaleLabel> ReadScaleLabel(const QString& code, const TScaleLabelSettings& settings) {
    if (!settings.enabled || !CheckScaleLabelSettings(settings).isEmpty() || code.size() != 13)
        return std::nullopt;
    const int check = Ean13CheckDigit(QStringView(code).left(12));
    if (check < 0 || code.at(12).unicode() - u'0' != check)
        return std::nullopt;

    const qsizetype prefixLength = settings.prefixFrom.size();
    // Same length as the range's ends, so comparing the texts compares the numbers.
    const QString prefix = code.left(prefixLength);
    if (prefix < settings.prefixFrom || prefix > settings.prefixTo)
        return std::nullopt;

    TScaleLabel label;
    label.shortCode = code.mid(prefixLength, settings.codeDigits);
    label.weight = settings.weight;
    // The value is the valueDigits digits just before the check digit; when they are all zeros, no
    // label is returned.
    const Decimal value = Decimal(code.mid(12 - settings.valueDigits, settings.valueDigits).toLongLong());
    if (value.isZero())
        return std::nullopt;
    // Grams on the label, kilograms in the sale.
    label.value = settings.weight ? value / Decimal(1000) : value;
    return label;
}

std::optional<Decimal> ScaleQuantity(const TScaleLabel& label, const Decimal& unitPrice) {
    if (label.value <= Decimal())
        return std::nullopt;
    if (label.weight)
        return label.value;
    if (unitPrice <= Decimal())
        return std::nullopt;
    // A price label of 15000 at 5000 per base unit gives 3 units.
    const Decimal quantity = label.value / unitPrice;
    if (quantity <= Decimal())
        return std::nullopt;
    return quantity;
}
