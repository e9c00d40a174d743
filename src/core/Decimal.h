#pragma once

#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>

class QDebug;

// Money, prices and quantities: a fixed-point number with exactly four decimal places, held as
// value * 10000 in 64 bits (the database's decimal(19,4), within +/-922,337,203,685,477.5807).
// Addition, subtraction and comparison are exact; products and quotients are computed exactly and
// rounded half away from zero to four places. Every result outside the range throws EConvertError.
class Decimal {
public:
    static constexpr int Places = 4;
    static constexpr qint64 Scale = 10000;
    // The largest whole number that can be held.
    static constexpr qint64 MaxWhole = std::numeric_limits<qint64>::max() / Scale;

    constexpr Decimal() = default;

    // Implicit, so that "amount * 2" and "total == 0" read naturally. Floating point is refused:
    // a double must go through fromDouble(), where its rounding is explicit.
    template <std::integral T>
    requires(!std::same_as<T, bool>) constexpr Decimal(T whole) {
        if constexpr (sizeof(T) >= sizeof(qint64)) {
            if constexpr (std::is_signed_v<T>) {
                if (whole > MaxWhole || whole < -MaxWhole)
                    throwOverflow();
            } else {
                if (whole > quint64(MaxWhole))
                    throwOverflow();
            }
        }
        m_units = qint64(whole) * Scale;
    }
    template <std::floating_point T> Decimal(T) = delete;

    // The raw value: the number times 10000.
    static constexpr Decimal fromUnits(qint64 units) {
        if (units == std::numeric_limits<qint64>::min())
            throwOverflow();
        Decimal d;
        d.m_units = units;
        return d;
    }
    constexpr qint64 units() const { return m_units; }

    // SQL decimal text: optional sign, digits, optional point and digits ("-123.4567", "12", ".5").
    // More than four decimals are rounded half away from zero. On bad text or a value out of range
    // the result is 0 and *ok is false.
    static Decimal fromString(QStringView text, bool* ok = nullptr);
    static Decimal fromString(QByteArrayView text, bool* ok = nullptr);
    // Rounded half away from zero at four places, taking the double as its shortest decimal text
    // (so 1.00005 becomes 1.0001). NaN, infinities and values out of range throw.
    static Decimal fromDouble(double value);

    // SQL form: "." as separator, no trailing zeros ("1250.5", "-3", "0.0001").
    QString toString() const;
    double toDouble() const { return double(m_units) / double(Scale); }

    // Half away from zero; places may be negative (-2 rounds to hundreds); 4 or more changes nothing.
    Decimal round(int places) const;

    constexpr bool isZero() const { return m_units == 0; }
    constexpr bool isNegative() const { return m_units < 0; }
    constexpr Decimal abs() const { return m_units < 0 ? -*this : *this; }

    constexpr Decimal operator-() const { return fromUnits(-m_units); }
    constexpr Decimal operator+() const { return *this; }

    friend constexpr Decimal operator+(Decimal a, Decimal b) {
        qint64 r;
        if (__builtin_add_overflow(a.m_units, b.m_units, &r))
            throwOverflow();
        return fromUnits(r);
    }
    friend constexpr Decimal operator-(Decimal a, Decimal b) {
        qint64 r;
        if (__builtin_sub_overflow(a.m_units, b.m_units, &r))
            throwOverflow();
        return fromUnits(r);
    }
    friend Decimal operator*(Decimal a, Decimal b);
    // Division by zero throws EConvertError.
    friend Decimal operator/(Decimal a, Decimal b);

    Decimal& operator+=(Decimal b) { return *this = *this + b; }
    Decimal& operator-=(Decimal b) { return *this = *this - b; }
    Decimal& operator*=(Decimal b) { return *this = *this * b; }
    Decimal& operator/=(Decimal b) { return *this = *this / b; }

    friend constexpr bool operator==(const Decimal&, const Decimal&) = default;
    friend constexpr std::strong_ordering operator<=>(const Decimal&, const Decimal&) = default;

private:
    [[noreturn]] static void throwOverflow();

    qint64 m_units = 0;
};

QDebug operator<<(QDebug debug, const Decimal& value);

Q_DECLARE_METATYPE(Decimal)
