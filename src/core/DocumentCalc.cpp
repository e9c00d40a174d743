/*
 * Implements the document calculations on Decimal unit counts. Percentages and cascades are
 * multiplied out in __int128 with mul, which throws EConvertError on overflow, and each result is
 * divided once with divRound and narrowed by fromWide. ParseDiskonABC turns a notation into a
 * TDiskonABC for CascadeDiscount, whose amount LineDiscount and DocumentTotals add to the percent
 * and plain discounts. The unit checks and input checks throw EKvError with texts built from the
 * caller's labels.
 */
#include "DocumentCalc.h"

#include "KvExceptions.h"

#include <QStringList>
#include <limits>

namespace {

using Wide = __int128;

// 100 percent in Decimal units.
constexpr qint64 Hundred = 100 * Decimal::Scale;

[[noreturn]] void throwOutOfRange() {
    throw EConvertError(QStringLiteral("Nilai di luar jangkauan"));
}

Wide mul(Wide a, Wide b) {
    Wide r;
    // The builtin detects overflow of the __int128 product, so it throws instead of wrapping.
    if (__builtin_mul_overflow(a, b, &r))
        throwOutOfRange();
    return r;
}

// n / d rounded half away from zero; d > 0.
Wide divRound(Wide n, Wide d) {
    // This is the same half-away-from-zero rule as Decimal's: -7 / 2 gives -4, and 7 / 2 gives 4.
    Wide q = n / d;
    Wide r = n % d;
    if (r < 0)
        r = -r;
    if (2 * r >= d)
        q += n < 0 ? -1 : 1;
    return q;
}

Decimal fromWide(Wide units) {
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    if (units > max || units < -max)
        throwOutOfRange();
    return Decimal::fromUnits(qint64(units));
}

// The share left after a discount of percent, in units of 100 % (1 - percent / 100).
Wide remainderOf(const Decimal& percent) {
    // Both terms are in Decimal units, so 10 percent gives 1000000 - 100000 = 900000, that is 90
    // percent of Hundred.
    return Wide(Hundred) - percent.units();
}

// One part of a notation; ok false when it cannot be read.
Decimal readPart(QString part, bool* ok) {
    part = part.trimmed();
    *ok = true;
    // An empty part reads as 0 and still counts as read; only text that fromString rejects sets
    // *ok false.
    if (part.isEmpty())
        return Decimal();
    part.replace(QLatin1Char(','), QLatin1Char('.'));
    return Decimal::fromString(QStringView(part), ok);
}

} // namespace

QString TDiskonABC::toString() const {
    return a.toString() + QLatin1Char('+') + b.toString() + QLatin1Char('+') + c.toString();
}

TDiskonABC ParseDiskonABC(QStringView notation, bool* ok) {
    bool allRead = true;
    // An empty notation splits into one empty part, so all three values stay 0 and ok stays true.
    const QStringList parts = notation.toString().split(QLatin1Char('+'));
    Decimal values[3];
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool partOk = false;
        const Decimal value = readPart(parts[i], &partOk);
        allRead = allRead && partOk;
        if (i < 3) {
            values[i] = value;
            continue;
        }
        // (1 - c'/100) = (1 - c/100) x (1 - d/100): the cascade's amount stays as written.
        allRead = false;
        // Both remainders are in Hundred units, so their product is divided by Hundred once. For
        // "10+5+2+1": 980000 x 990000 / 1000000 = 970200, and c becomes 1000000 - 970200 = 29800,
        // that is 2.98.
        const Wide rest = divRound(mul(remainderOf(values[2]), remainderOf(value)), Hundred);
        values[2] = fromWide(Wide(Hundred) - rest);
    }
    if (ok)
        *ok = allRead;
    return TDiskonABC{values[0], values[1], values[2]};
}

TCascade CascadeDiscount(const Decimal& base, const TDiskonABC& abc) {
    const Wide ra = remainderOf(abc.a);
    // The remainders are multiplied without rounding between steps, so rab carries the scale
    // Hundred^2 and rabc Hundred^3; each step's divisor below matches its scale.
    const Wide rab = mul(ra, remainderOf(abc.b));
    const Wide rabc = mul(rab, remainderOf(abc.c));
    const Wide b = base.units();
    TCascade result;
    // Example: base 1000 and a = 10 give A = 10000000 x 900000 / 1000000 = 9000000 units, that is
    // 900.
    result.A = fromWide(divRound(mul(b, ra), Hundred));
    result.B = fromWide(divRound(mul(b, rab), mul(Hundred, Hundred)));
    result.C = fromWide(divRound(mul(b, rabc), mul(mul(Hundred, Hundred), Hundred)));
    result.amount = base - result.C;
    return result;
}

Decimal CascadeAmount(const Decimal& base, QStringView notation) {
    return CascadeDiscount(base, ParseDiskonABC(notation)).amount;
}

Decimal PercentAmount(const Decimal& base, const Decimal& percent) {
    // The units product has scale 10^8, and the percent carries a further factor of 100, so
    // dividing by Hundred (10^6) leaves Decimal units. 10 percent of 200 is 2000000 x 100000 /
    // 1000000 = 200000, that is 20.
    return fromWide(divRound(mul(base.units(), percent.units()), Hundred));
}

TLineDiscount LineDiscount(const Decimal& price, const Decimal& diskpersen, const Decimal& disknilai,
                           const TDiskonABC& diskabc) {
    TLineDiscount d;
    d.disknominal = PercentAmount(price, diskpersen);
    d.disknilai = disknilai;
    d.diskabcnominal = CascadeDiscount(price, diskabc).amount;
    // The total is added through LineDiscountTotal, the same sum used for lines whose amounts are
    // already stored.
    d.disktotal = LineDiscountTotal(d.disknominal, d.disknilai, d.diskabcnominal);
    return d;
}

Decimal LineDiscountTotal(const Decimal& disknominal, const Decimal& disknilai,
                          const Decimal& diskabcnominal) {
    return disknominal + disknilai + diskabcnominal;
}

Decimal LineSubtotal(const Decimal& qty, const Decimal& price, const Decimal& disktotal) {
    return qty * (price - disktotal);
}

TDocumentTotals DocumentTotals(const Decimal& subtotal, const Decimal& diskpersen, const Decimal& disknilai,
                               const TDiskonABC& diskabc, const Decimal& pajakpersen) {
    TDocumentTotals t;
    t.subtotal = subtotal;
    t.disknominal = PercentAmount(subtotal, diskpersen);
    t.disknilai = disknilai;
    t.diskabcnominal = CascadeDiscount(subtotal, diskabc).amount;
    t.disktotal = t.disknominal + t.disknilai + t.diskabcnominal;
    // The tax base is the subtotal less disktotal, so disktotal must be set before this line.
    t.pajaknominal = PercentAmount(subtotal - t.disktotal, pajakpersen);
    t.total = subtotal - t.disktotal + t.pajaknominal;
    return t;
}

Decimal RoundTo100(const Decimal& amount) {
    constexpr qint64 step = 100 * Decimal::Scale;
    const qint64 units = amount.units();
    // step is 100 in units. / and % truncate toward zero, so r carries the sign of units, and away
    // is the direction in which rounding up grows the magnitude.
    qint64 q = units / step;
    const qint64 r = units % step;
    const qint64 twice = 2 * (r < 0 ? -r : r);
    const qint64 away = units < 0 ? -1 : 1;
    // An exact half rounds up only when q is odd. For 12,350, q is 123, r is 500000 and twice
    // equals step, so q becomes 124; 12,250 has the even q 122 and stays 12,200.
    if (twice > step || (twice == step && q % 2 != 0))
        q += away;
    return fromWide(Wide(q) * step);
}

Decimal PosRounding(const Decimal& amount) {
    // The result is negative when the amount rounded down and positive when it rounded up.
    return RoundTo100(amount) - amount;
}

QString UnitConversionMessage(const QString& satuan, const QString& barang) {
    QString text = QStringLiteral("Konversi satuan ") + satuan;
    if (!barang.isEmpty())
        text += QStringLiteral(" untuk barang ") + barang;
    return text + QStringLiteral(" belum diisi atau tidak lebih dari 0.");
}

Decimal ConversionFactor(const Decimal& jumlahkonv, const Decimal& jumlahasli, const QString& satuan,
                         const QString& barang) {
    // An overflowing product throws EConvertError from Decimal before the sign test.
    const Decimal factor = jumlahkonv * jumlahasli;
    // Zero also covers a NULL column passed in as 0, so a conversion that was never filled in is
    // refused here.
    if (factor <= Decimal(0))
        throw EKvError(UnitConversionMessage(satuan, barang));
    return factor;
}

Decimal ToBaseQty(const Decimal& qty, const Decimal& factor) {
    return qty * factor;
}

Decimal FromBaseQty(const Decimal& baseQty, const Decimal& factor) {
    return baseQty / factor;
}

Decimal ToBasePrice(const Decimal& price, const Decimal& factor) {
    return price / factor;
}

Decimal FromBasePrice(const Decimal& basePrice, const Decimal& factor) {
    return basePrice * factor;
}

void CheckPercent(const Decimal& percent, const QString& label) {
    // Both bounds are inclusive: 0 and 100 pass.
    if (percent < Decimal(0) || percent > Decimal(100))
        throw EKvError(label + QStringLiteral(" harus antara 0 dan 100"));
}

void CheckDiscountWithinBase(const Decimal& discount, const Decimal& base, const QString& label,
                             const QString& baseLabel) {
    if (discount.isNegative())
        throw EKvError(label + QStringLiteral(" tidak boleh minus"));
    // A discount equal to its base passes, leaving an amount of zero.
    if (discount > base)
        throw EKvError(label + QStringLiteral(" tidak boleh melebihi ") + baseLabel);
}
