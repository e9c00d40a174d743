/*
 * Reads numbers that users type, by the process default locale, and switches that default between
 * Indonesian and the system locale. One parser walks the sign, the grouped whole part and the
 * decimals, and builds a plain "-123.45" string that Decimal::fromString converts; it also reports
 * why it refused. The public readers differ only in how they pass on that result: a bool, an
 * exception, a message text or a null QVariant. parse builds a fresh QLocale on each call, so it
 * follows the latest ApplyNumberLocale.
 */
#include "KvNumberText.h"

#include "KvExceptions.h"
#include "KvFunctions.h"

#include <atomic>

namespace {

// Only records the last choice for NumberLocaleFollowsSystem; it is read on its own and orders no
// other memory.
std::atomic<bool> followsSystem{false};

enum class ParseResult { Ok, Empty, Invalid, TooLarge };

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Group separators that are spaces (French, Russian ...) are typed as a plain space.
bool isSpaceLike(QStringView s) {
    // A narrow no-break space (U+202F) counts as well, so a locale that groups with it accepts a
    // typed plain space.
    return s.size() == 1 && (s[0].isSpace() || s[0] == QChar(0x202F));
}

bool startsWithAt(QStringView text, qsizetype i, QStringView what) {
    return !what.isEmpty() && text.sliced(i).startsWith(what);
}

// Fills *out only when the result is Ok; on any other result out is left as it was.
ParseResult parse(QStringView text, Decimal* out) {
    const QLocale locale;
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    const bool spaceGroup = isSpaceLike(group);
    text = text.trimmed();
    if (text.isEmpty())
        return ParseResult::Empty;

    QString plain; // the SQL form: sign, digits, "."
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Accepts both ASCII signs and the locale's own sign strings; i then skips the sign, which is
    // one character for ASCII and the string's length otherwise.
    if (text[0] == u'-' || text[0] == u'+' || startsWithAt(text, 0, locale.negativeSign()) ||
        startsWithAt(text, 0, locale.positiveSign())) {
        const bool minus = text[0] == u'-' || startsWithAt(text, 0, locale.negativeSign());
        if (minus)
            plain.append(u'-');
        i += text[0] == u'-' || text[0] == u'+'
                 ? 1
                 : (minus ? locale.negativeSign() : locale.positiveSign()).size();
    }

    // Whole part: the digits of each group, between separators.
    int groups = 0;
    int groupLength = 0;
    int wholeDigits = 0;
    bool leadingZero = false;
    while (i < n) {
        const QChar c = text[i];
        if (isDigit(c)) {
            // A zero as the very first digit marks a leading zero; this matters only if a group
            // separator follows it.
            if (groups == 0 && groupLength == 0 && c == u'0')
                leadingZero = true;
            plain.append(c);
            ++groupLength;
            ++wholeDigits;
            ++i;
            continue;
        }
        const bool groupHere = startsWithAt(text, i, group) || (spaceGroup && c == u' ');
        if (!groupHere)
            break;
        // The first group holds one to three digits and no leading zero ("0.250" is no
        // thousands); every later group exactly three.
        if (groups == 0 ? (groupLength < 1 || groupLength > 3 || leadingZero) : groupLength != 3)
            return ParseResult::Invalid;
        ++groups;
        groupLength = 0;
        i += spaceGroup && c == u' ' ? 1 : group.size();
    }
    // The last group after a separator must also have three digits. In Indonesian "1.250" reads 1,
    // then a group, then 250, giving plain "1250", while "1.25" is refused.
    if (groups > 0 && groupLength != 3)
        return ParseResult::Invalid;

    // Decimals.
    int fractionDigits = 0;
    // Digits after the decimal separator are optional. A second decimal separator is not consumed,
    // so it fails the end-of-text check below.
    if (i < n && startsWithAt(text, i, decimal)) {
        i += decimal.size();
        plain.append(u'.');
        while (i < n && isDigit(text[i])) {
            plain.append(text[i]);
            ++fractionDigits;
            ++i;
        }
    }
    // Trailing characters, a second separator, or a sign or separator with no digits at all end
    // here as Invalid.
    if (i != n || wholeDigits + fractionDigits == 0)
        return ParseResult::Invalid;

    bool ok = false;
    const Decimal value = Decimal::fromString(QStringView(plain), &ok);
    // Text that is valid in form but that fromString cannot convert is reported as too large to
    // store.
    if (!ok)
        return ParseResult::TooLarge;
    *out = value;
    return ParseResult::Ok;
}

} // namespace

void ApplyNumberLocale(bool followSystem) {
    followsSystem.store(followSystem, std::memory_order_relaxed);
    QLocale::setDefault(followSystem ? QLocale::system() : QLocale(QLocale::Indonesian, QLocale::Indonesia));
    SetIndonesianDateNames();
}

bool NumberLocaleFollowsSystem() {
    return followsSystem.load(std::memory_order_relaxed);
}

QString DecimalSeparator() {
    return QLocale().decimalPoint();
}

QString GroupSeparator() {
    return QLocale().groupSeparator();
}

bool TryParseUserNumber(QStringView text, Decimal* out) {
    Decimal value;
    if (parse(text, &value) != ParseResult::Ok)
        return false;
    if (out)
        *out = value;
    return true;
}

QString InvalidNumberMessage(const QString& text) {
    Decimal value;
    // Parses again only to choose the message; an accepted number gives an empty string.
    switch (parse(text, &value)) {
    case ParseResult::Ok:
        return QString();
    case ParseResult::Empty:
        return QStringLiteral("Bilangan harus diisi");
    case ParseResult::TooLarge:
        return QStringLiteral("'%1' terlalu besar untuk disimpan").arg(text.trimmed());
    case ParseResult::Invalid:
        break;
    }
    // The example shows this workstation's separators, which is what the user got wrong.
    return QStringLiteral("'%1' bukan bilangan yang sah (contoh: %2)")
        .arg(text.trimmed(), FormatFloat(QStringLiteral(",0.00"), Decimal::fromUnits(12507500)));
}

Decimal ParseUserNumber(const QString& text) {
    Decimal value;
    if (parse(text, &value) != ParseResult::Ok)
        throw EConvertError(InvalidNumberMessage(text));
    return value;
}

QVariant ParseUserNumberOrNull(const QString& text) {
    // Blank text counts as null here; ParseUserNumber would refuse it.
    if (text.trimmed().isEmpty())
        return QVariant();
    return QVariant::fromValue(ParseUserNumber(text));
}

QVariant UserNumberValue(const QVariant& typed) {
    if (!typed.isValid() || typed.isNull())
        return QVariant();
    // Decimal is checked before typeId, because otherwise the custom type would fall into the text
    // branch below.
    if (typed.metaType() == QMetaType::fromType<Decimal>())
        return typed;
    switch (typed.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QVariant::fromValue(Decimal(typed.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant::fromValue(Decimal::fromDouble(typed.toDouble()));
    default:
        return ParseUserNumberOrNull(typed.toString());
    }
}
