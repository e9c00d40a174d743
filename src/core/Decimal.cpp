/*
 * Implements the Decimal arithmetic and text conversion declared in the header. Parsing and
 * formatting work digit by digit on the 64-bit unit count. Products, quotients and rounding widen
 * to __int128, divide once with divRound, and narrow back through fromWide, which throws
 * EConvertError outside +/-Max. fromDouble goes through fixed-notation text, so it shares the
 * parser's rounding.
 */
#include "Decimal.h"

#include "KvExceptions.h"

#include <QDebug>
#include <charconv>
#include <cmath>

namespace {

constexpr qint64 Max = std::numeric_limits<qint64>::max();

[[noreturn]] void throwDivisionByZero() {
    throw EConvertError(QStringLiteral("Pembagian dengan nol"));
}

// Quotient of n / d rounded half away from zero; d > 0.
__int128 divRound(__int128 n, __int128 d) {
    // Truncating division leaves q rounded toward zero; comparing twice the remainder's magnitude
    // with d decides whether to step one further away from zero. For n = -7, d = 2: q = -3, r = 1,
    // 2 >= 2, so q becomes -4.
    __int128 q = n / d;
    __int128 r = n % d;
    if (r < 0)
        r = -r;
    if (2 * r >= d)
        q += n < 0 ? -1 : 1;
    return q;
}

Decimal fromWide(__int128 units) {
    // The range is symmetric, so the qint64 minimum, which fromUnits also refuses, never passes.
    if (units > Max || units < -Max)
        throw EConvertError(QStringLiteral("Nilai di luar jangkauan"));
    return Decimal::fromUnits(qint64(units));
}

template <typename View, typename CodeOf> Decimal parse(View text, CodeOf codeOf, bool* ok) {
    if (ok)
        *ok = false;
    qsizetype i = 0;
    qsizetype n = text.size();
    // Reading past the end yields a NUL, so every test below can look at at(i) without first
    // checking i against n.
    auto at = [&](qsizetype k) -> char16_t { return k < n ? codeOf(text[k]) : u'\0'; };
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    while (i < n && at(i) == u' ')
        ++i;
    while (n > i && at(n - 1) == u' ')
        --n;

    bool negative = false;
    if (at(i) == u'-' || at(i) == u'+') {
        negative = at(i) == u'-';
        ++i;
    }
    bool anyDigit = false;
    qint64 whole = 0;
    for (; isDigit(at(i)); ++i) {
        anyDigit = true;
        whole = whole * 10 + (at(i) - u'0');
        // Checking after each digit keeps whole at most MaxWhole times ten plus nine, well inside
        // qint64.
        if (whole > Decimal::MaxWhole)
            return Decimal();
    }
    qint64 fraction = 0;
    if (at(i) == u'.') {
        ++i;
        int places = 0;
        for (; isDigit(at(i)); ++i, ++places) {
            anyDigit = true;
            if (places < Decimal::Places)
                fraction = fraction * 10 + (at(i) - u'0');
            else if (places == Decimal::Places && at(i) >= u'5')
                ++fraction; // the fifth decimal alone decides a half-away-from-zero rounding
        }
        for (; places < Decimal::Places; ++places)
            fraction *= 10;
    }
    if (!anyDigit || i != n)
        return Decimal();
    // whole <= MaxWhole, so this cannot overflow; the carry of the rounding can still leave the range
    const qint64 units = whole * Decimal::Scale;
    // Example: "1.99995" gives fraction 9999 + 1 = 10000, so the result is 10000 + 10000 = 20000
    // units, that is 2.
    if (fraction > Max - units)
        return Decimal();
    if (ok)
        *ok = true;
    return Decimal::fromUnits(negative ? -(units + fraction) : units + fraction);
}

} // namespace

void Decimal::throwOverflow() {
    throw EConvertError(QStringLiteral("Nilai di luar jangkauan"));
}

Decimal Decimal::fromString(QStringView text, bool* ok) {
    return parse(
        text, [](QChar c) { return char16_t(c.unicode()); }, ok);
}

Decimal Decimal::fromString(QByteArrayView text, bool* ok) {
    return parse(
        text, [](char c) { return char16_t(uchar(c)); }, ok);
}

Decimal Decimal::fromDouble(double value) {
    // Anything this small rounds to zero; it also keeps the fixed notation below short.
    if (std::fabs(value) < 1e-5)
        return Decimal();
    if (!std::isfinite(value) || std::fabs(value) >= double(MaxWhole) + 1)
        throwOverflow();
    char buffer[64];
    // Fixed notation without a precision gives the shortest text that reads back as the same
    // double; the range check above keeps the whole part within 15 digits.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    bool ok = false;
    const Decimal d = fromString(QByteArrayView(buffer, result.ptr - buffer), &ok);
    if (!ok)
        throwOverflow();
    return d;
}

QString Decimal::toString() const {
    const bool negative = m_units < 0;
    // Negating in unsigned arithmetic avoids signed overflow.
    quint64 magnitude = negative ? 0 - quint64(m_units) : quint64(m_units);
    quint64 fraction = magnitude % Scale;
    quint64 whole = magnitude / Scale;

    char16_t buffer[32];
    char16_t* end = buffer + 32;
    char16_t* p = end;
    if (fraction != 0) {
        int places = Places;
        // Trailing zeros are dropped before writing: for -12500 units the fraction 2500 becomes 25
        // with two places, and the text is "-1.25".
        while (fraction % 10 == 0) {
            fraction /= 10;
            --places;
        }
        for (; places > 0; --places) {
            *--p = char16_t(u'0' + fraction % 10);
            fraction /= 10;
        }
        *--p = u'.';
    }
    // The do-while always writes at least one digit, so zero prints as "0" and half as "0.5".
    do {
        *--p = char16_t(u'0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative)
        *--p = u'-';
    return QString(reinterpret_cast<const QChar*>(p), end - p);
}

Decimal Decimal::round(int places) const {
    if (places >= Places)
        return *this;
    // Beyond 10^38 nothing in range survives the rounding.
    if (places < Places - 38)
        return Decimal();
    // factor is 10^(Places - places); for places = 2 it is 100, so 12345678 units (1234.5678)
    // become 123457 x 100, that is 1234.57.
    __int128 factor = 1;
    for (int k = places; k < Places; ++k)
        factor *= 10;
    return fromWide(divRound(m_units, factor) * factor);
}

Decimal operator*(Decimal a, Decimal b) {
    // The product of two unit counts carries the scale twice, so one division by Scale restores
    // it, with a single rounding.
    return fromWide(divRound(__int128(a.m_units) * b.m_units, Decimal::Scale));
}

Decimal operator/(Decimal a, Decimal b) {
    if (b.m_units == 0)
        throwDivisionByZero();
    // Scaling the dividend first keeps four places in the quotient, and the divisor's sign moves
    // to n because divRound needs d > 0. For 1 / 3: 100000000 / 30000 gives 3333, that is 0.3333.
    __int128 n = __int128(a.m_units) * Decimal::Scale;
    __int128 d = b.m_units;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return fromWide(divRound(n, d));
}

QDebug operator<<(QDebug debug, const Decimal& value) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "Decimal(" << value.toString() << ')';
    return debug;
}

// QVariant::toString() and toDouble() of a DECIMAL column then work like those of other types.
static void registerDecimalConverters() {
    QMetaType::registerConverter<Decimal, QString>(&Decimal::toString);
    QMetaType::registerConverter<Decimal, double>(&Decimal::toDouble);
}
// Q_CONSTRUCTOR_FUNCTION runs the registration during static initialization, before main.
Q_CONSTRUCTOR_FUNCTION(registerDecimalConverters)
