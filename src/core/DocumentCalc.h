#pragma once

#include "Decimal.h"

#include <QString>
#include <QStringView>

// The amounts every document entry screen computes: line discounts, document discounts and tax,
// the cashier's rounding, and unit conversion. Everything is exact Decimal; where a product or a
// quotient has to be rounded it is rounded once, from the exact value, half away from zero to four
// places (as the database stores decimal(19,4)).
//
// The discounts of one line are all taken from the line's unit price and added (amounts per unit
// of the line's unit); those of a document are all taken from its subtotal S, the sum of the line
// subtotals, and added. Only the three steps of a cascade work on one another.

// --- The cascaded discount "a+b+c" ---------------------------------------------------------

// The three percentages of a cascaded discount, applied one after the other.
struct TDiskonABC {
    Decimal a, b, c;

    bool isZero() const { return a.isZero() && b.isZero() && c.isZero(); }
    // The stored notation: each part in its shortest plain form with "." ("10+12.5+0");
    // "0+0+0" for none.
    QString toString() const;
    friend bool operator==(const TDiskonABC&, const TDiskonABC&) = default;
};

// The longest notation the documents' diskabc column holds.
inline constexpr int DiskonABCMaxLength = 20;

// Reads a stored notation as leniently as documents need: parts split at "+", each with "." or ","
// as decimal separator; a missing, empty or unreadable part counts 0 ("10+5" is 10+5+0, "10+x+2"
// is 10+0+2, "" and "0" are no discount). A fourth and later part is folded into c so that the
// cascade keeps its amount ("10+5+2+1" reads 10+5+2.98). ok, when given, is set false when a part
// was unreadable or there were more than three.
TDiskonABC ParseDiskonABC(QStringView notation, bool* ok = nullptr);

// The steps of a cascade on base: A = base x (1 - a/100), B = A x (1 - b/100),
// C = B x (1 - c/100), and the discount amount = base - C. Each step is computed from base
// exactly and rounded once, so the order of a, b and c never changes the amount.
struct TCascade {
    Decimal A, B, C;
    Decimal amount;
};
TCascade CascadeDiscount(const Decimal& base, const TDiskonABC& abc);
// The amount alone, from a stored notation read as ParseDiskonABC reads it.
Decimal CascadeAmount(const Decimal& base, QStringView notation);

// base x percent / 100.
Decimal PercentAmount(const Decimal& base, const Decimal& percent);

// --- Lines --------------------------------------------------------------------------------

// The discount of one line, per unit of the line's unit.
struct TLineDiscount {
    Decimal disknominal;    // the percent discount as an amount: price x diskpersen / 100
    Decimal disknilai;      // the plain amount, as given
    Decimal diskabcnominal; // the cascade on the price
    Decimal disktotal;      // the three added
};
TLineDiscount LineDiscount(const Decimal& price, const Decimal& diskpersen, const Decimal& disknilai,
                           const TDiskonABC& diskabc);
// disknominal + disknilai + diskabcnominal, for lines whose amounts are already known.
Decimal LineDiscountTotal(const Decimal& disknominal, const Decimal& disknilai,
                          const Decimal& diskabcnominal);
// qty x (price - disktotal).
Decimal LineSubtotal(const Decimal& qty, const Decimal& price, const Decimal& disktotal);

// --- Documents ------------------------------------------------------------------------------

// The document's discounts and tax on its subtotal S. The cascade follows S (the notation is what
// the user chose), and the tax is always on S less every discount, whatever was entered first.
struct TDocumentTotals {
    Decimal subtotal;       // S
    Decimal disknominal;    // S x diskpersen / 100
    Decimal disknilai;      // the plain amount, as given
    Decimal diskabcnominal; // the cascade on S
    Decimal disktotal;      // the three discounts added
    Decimal pajaknominal;   // (S - disktotal) x pajakpersen / 100
    Decimal total;          // S - disktotal + pajaknominal
};
TDocumentTotals DocumentTotals(const Decimal& subtotal, const Decimal& diskpersen, const Decimal& disknilai,
                               const TDiskonABC& diskabc, const Decimal& pajakpersen);

// --- Cashier's rounding -------------------------------------------------------------------

// What the cashier adds to an amount due to reach the nearest multiple of 100:
// round(amount / 100) x 100 - amount, an exact half going to the even hundred
// (12,345 gives -45, 12,350 gives +50, 12,250 gives -50). Computed on the exact amount.
Decimal PosRounding(const Decimal& amount);
// amount + PosRounding(amount): 12,345 -> 12,300, 12,350 -> 12,400.
Decimal RoundTo100(const Decimal& amount);

// --- Units --------------------------------------------------------------------------------
//
// A line's quantity and price are in the line's unit; stock is held in base units. The unit
// factor F is the number of base units in one unit of the line: 1 for the base unit, else
// jumlahkonv x jumlahasli of the goods' barang_satuan row for that unit (UnitFactor in KvUnits.h
// reads it). Every check of a quantity against stock compares base units.

// F of a barang_satuan row (give 0 for a NULL column). A factor not above 0 would put nothing or
// a negative amount on the stock card: refused with EKvError (UnitConversionMessage).
Decimal ConversionFactor(const Decimal& jumlahkonv, const Decimal& jumlahasli, const QString& satuan,
                         const QString& barang = QString());
// "Konversi satuan Box untuk barang SABUN belum diisi atau tidak lebih dari 0."
QString UnitConversionMessage(const QString& satuan, const QString& barang = QString());

Decimal ToBaseQty(const Decimal& qty, const Decimal& factor);           // qty x F
Decimal FromBaseQty(const Decimal& baseQty, const Decimal& factor);     // baseQty / F
Decimal ToBasePrice(const Decimal& price, const Decimal& factor);       // price / F
Decimal FromBasePrice(const Decimal& basePrice, const Decimal& factor); // basePrice x F

// --- Input limits ---------------------------------------------------------------------------

// A percentage from 0 to 100; otherwise EKvError: label + " harus antara 0 dan 100".
void CheckPercent(const Decimal& percent, const QString& label);
// A discount from 0 up to its base; otherwise EKvError: label + " tidak boleh minus" or
// label + " tidak boleh melebihi " + baseLabel.
void CheckDiscountWithinBase(const Decimal& discount, const Decimal& base, const QString& label,
                             const QString& baseLabel);
