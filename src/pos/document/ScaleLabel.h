#pragma once

#include "Decimal.h"
#include "KvPosSettings.h"

#include <QString>
#include <optional>

// What a scale label says: the goods' short code as printed (leading zeros kept) and either the
// weight in kilograms or the price of the weighed piece.
struct TScaleLabel {
    QString shortCode;
    Decimal value;
    bool weight = true;
};

// Reads a scanned code as a scale label. nullopt unless it is 13 digits with a valid EAN-13 check
// digit, its prefix lies in the settings' range, and its value is above zero; also nullopt when
// the settings are off or unusable. The caller looks the code up as a goods key and bar code
// first: a code that names goods exactly is those goods, never a label.
std::optional<TScaleLabel> ReadScaleLabel(const QString& code, const TScaleLabelSettings& settings);

// The quantity to sell in the goods' base unit: the weight itself, or for a price label the
// price divided by the price of one base unit (rounded to four places). nullopt when the unit
// price is not above zero or the quantity would be zero.
std::optional<Decimal> ScaleQuantity(const TScaleLabel& label, const Decimal& unitPrice);

// The EAN-13 check digit of twelve digits; -1 when the text is not twelve digits.
int Ean13CheckDigit(QStringView twelveDigits);
