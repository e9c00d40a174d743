/*
 * Turns dates, times and numbers into text by format strings, builds SQL literals, and wraps a few
 * environment and path lookups. A date or number format is parsed once into tokens or sections,
 * which are kept in a small per-thread cache and then applied to each value. Day and month names,
 * am/pm texts and separators come from a second per-thread cache, which refills when QLocale() or
 * the Indonesian-names flag changes. Number formatting first turns the value into decimal digit
 * strings (Digits), then rounds them, picks a section and lays the digits onto its placeholders.
 */
#include "KvFunctions.h"

#include "KvExceptions.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QList>
#include <QLocale>
#include <QSysInfo>
#include <array>
#include <atomic>
#include <charconv>
#include <cmath>

namespace {

// Read by localeTexts on every call, so setting it makes each thread rebuild its cached texts on
// its next call; relaxed order suffices because no other data is published through it.
std::atomic<bool> indonesianDateNames{false};

// Indexed by QDate::dayOfWeek() modulo 7: Sunday (7) lands on index 0 and Monday (1) on index 1.
const char* const IndonesianDays[7] = {"Ahad", "Senin", "Selasa", "Rabu", "Kamis", "Jumat", "Sabtu"};
const char* const IndonesianMonths[12] = {"Januari",   "Februari", "Maret",    "April",
                                          "Mei",       "Juni",     "Juli",     "Agustus",
                                          "September", "Oktober",  "November", "Desember"};

// Texts of the default locale, looked up again only when the default locale changes: lists format
// the same few columns for every row.
struct LocaleTexts {
    QLocale locale;
    // The flag value these texts were built with; it is compared on each call to decide whether to
    // refill.
    bool indonesian = false;
    // Index 0 of the day and month arrays stays empty, so the 1-based Qt numbers index directly.
    QString shortDay[8]; // by QDate::dayOfWeek(), 1 = Monday
    QString longDay[8];
    QString shortMonth[13];
    QString longMonth[13];
    QString am;
    QString pm;
    QString decimalPoint;
    QString groupSeparator;
};

// Returns a per-thread copy, so no locking is needed; the reference stays valid, but its contents
// change when a later call on the same thread sees a different default locale or flag.
const LocaleTexts& localeTexts() {
    thread_local LocaleTexts texts;
    thread_local bool filled = false;
    // QLocale() gives the current default, which QLocale::setDefault may change at any time, so it
    // is compared on every call.
    const QLocale current;
    const bool indonesian = indonesianDateNames.load(std::memory_order_relaxed);
    if (filled && texts.locale == current && texts.indonesian == indonesian)
        return texts;
    texts.locale = current;
    texts.indonesian = indonesian;
    for (int day = 1; day <= 7; ++day) {
        texts.shortDay[day] = current.dayName(day, QLocale::ShortFormat);
        // Only long names switch to Indonesian; short names always keep the locale's own.
        texts.longDay[day] = indonesian ? QString::fromLatin1(IndonesianDays[day % 7])
                                        : current.dayName(day, QLocale::LongFormat);
    }
    for (int month = 1; month <= 12; ++month) {
        texts.shortMonth[month] = current.monthName(month, QLocale::ShortFormat);
        texts.longMonth[month] = indonesian ? QString::fromLatin1(IndonesianMonths[month - 1])
                                            : current.monthName(month, QLocale::LongFormat);
    }
    texts.am = current.amText();
    texts.pm = current.pmText();
    texts.decimalPoint = current.decimalPoint();
    texts.groupSeparator = current.groupSeparator();
    filled = true;
    return texts;
}

// Parsed formats of the last few format strings, so that a list column parses its format once.
template <typename Parsed, Parsed (*parse)(QStringView)> const Parsed& cachedFormat(const QString& format) {
    struct Entry {
        QString format;
        Parsed parsed;
    };
    constexpr int Size = 8;
    thread_local std::array<Entry, Size> entries;
    thread_local int used = 0;
    thread_local int next = 0;
    for (int i = 0; i < used; ++i) {
        if (entries[i].format == format)
            return entries[i].parsed;
    }
    Entry& entry = entries[next];
    next = (next + 1) % Size;
    // used grows with next until the ring wraps: after the first miss next=1 and used=1; after the
    // eighth, next wraps to 0 and used becomes 8, and from then on every slot is searched.
    used = qMax(used, next == 0 ? Size : next);
    entry.format = format;
    entry.parsed = parse(format);
    return entry.parsed;
}

// Upper-cases only ASCII a-z, so format letters match in either case and every other character
// passes through unchanged.
char16_t upperAscii(QChar c) {
    const char16_t u = c.unicode();
    return u >= u'a' && u <= u'z' ? char16_t(u - 32) : u;
}

// Writes a non-negative value in decimal, left-padded with zeros to width. Longer numbers are not
// cut: 12345 at width 4 stays "12345", and 7 at width 2 becomes "07".
void appendNumber(QString& out, int value, int width) {
    // Twelve slots hold the ten digits of any non-negative int.
    char16_t digits[12];
    int n = 0;
    // A do-while, so zero still yields one digit.
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i)
        out.append(u'0');
    while (n > 0)
        out.append(QChar(digits[--n]));
}

// ---- dates ----

enum class DateItem : quint8 {
    Literal,
    Day,
    DayShort,
    DayLong,
    Month,
    MonthShort,
    MonthLong,
    Year2,
    Year4,
    Hour,
    Minute,
    Second,
    Millisecond,
    AmPmText, // "am/pm" or "a/p", printed in the letter case of the format
    AmPmLocale,
};

struct DateToken {
    DateItem item;
    // Minimum digit count for numeric items; name and year items ignore it.
    quint8 width = 0;
    QString text;  // literal text, or the am text of AmPmText
    QString text2; // the pm text of AmPmText
};

struct DateFormat {
    QList<DateToken> tokens;
    // Set by an am/pm token anywhere in the format, and then applied to every hour token,
    // including ones that come before it.
    bool twelveHour = false;
};

// Scans once from left to right and merges adjacent literal text into one token. Letters group
// into runs of one letter in either case, and the run length picks the item: "d" and "dd" print
// the number, "ddd" the short name, and "dddd" or longer the long name.
DateFormat parseDateFormat(QStringView f) {
    DateFormat result;
    auto literal = [&](QStringView text) {
        if (!result.tokens.isEmpty() && result.tokens.last().item == DateItem::Literal)
            result.tokens.last().text.append(text);
        else
            result.tokens.append({DateItem::Literal, 0, text.toString(), {}});
    };
    // Records only letter tokens and skips literal characters, so in "hh:mm" the colon does not
    // stop "mm" from being read as minutes.
    char16_t lastLetter = 0;
    qsizetype i = 0;
    const qsizetype n = f.size();
    while (i < n) {
        const QChar c = f[i];
        if (c == u'\'' || c == u'"') {
            // An unclosed quote turns the rest of the format into literal text.
            qsizetype close = f.indexOf(c, i + 1);
            if (close < 0)
                close = n;
            literal(f.mid(i + 1, close - i - 1));
            // close + 1 steps past the closing quote; for an unclosed quote it passes n and ends
            // the loop.
            i = close + 1;
            continue;
        }
        const char16_t u = upperAscii(c);
        if (u < u'A' || u > u'Z') {
            literal(f.mid(i, 1));
            ++i;
            continue;
        }
        if (u == u'A') {
            lastLetter = u;
            // The am and pm texts are cut from the format itself, so "AM/PM" prints "AM" or "PM"
            // and "a/p" prints "a" or "p".
            if (f.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
                result.tokens.append(
                    {DateItem::AmPmText, 0, f.mid(i, 2).toString(), f.mid(i + 3, 2).toString()});
                result.twelveHour = true;
                i += 5;
            } else if (f.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
                result.tokens.append(
                    {DateItem::AmPmText, 0, f.mid(i, 1).toString(), f.mid(i + 2, 1).toString()});
                result.twelveHour = true;
                i += 3;
            } else if (f.mid(i, 4).compare(u"ampm", Qt::CaseInsensitive) == 0) {
                result.tokens.append({DateItem::AmPmLocale, 0, {}, {}});
                result.twelveHour = true;
                i += 4;
            } else {
                literal(f.mid(i, 1));
                ++i;
            }
            continue;
        }
        qsizetype count = 1;
        while (i + count < n && upperAscii(f[i + count]) == u)
            ++count;
        char16_t letter = u;
        switch (u) {
        case u'D':
            result.tokens.append({count <= 2   ? DateItem::Day
                                  : count == 3 ? DateItem::DayShort
                                               : DateItem::DayLong,
                                  quint8(count),
                                  {},
                                  {}});
            break;
        case u'M':
            // In "hh:mm dd/mm" the first "mm" follows the hour and means minutes; the second
            // follows "dd" and means the month.
            if (count <= 2 && lastLetter == u'H') {
                result.tokens.append({DateItem::Minute, quint8(count), {}, {}});
                // Recorded as N, so another "mm" right after these minutes reads as a month.
                letter = u'N';
            } else {
                result.tokens.append({count <= 2   ? DateItem::Month
                                      : count == 3 ? DateItem::MonthShort
                                                   : DateItem::MonthLong,
                                      quint8(count),
                                      {},
                                      {}});
            }
            break;
        case u'Y':
            // "yyy" and longer runs print four digits, like "yyyy".
            result.tokens.append({count <= 2 ? DateItem::Year2 : DateItem::Year4, 0, {}, {}});
            break;
        case u'H':
            // Widths above two are capped, so "hhh" prints like "hh".
            result.tokens.append({DateItem::Hour, quint8(qMin<qsizetype>(count, 2)), {}, {}});
            break;
        case u'N':
            result.tokens.append({DateItem::Minute, quint8(qMin<qsizetype>(count, 2)), {}, {}});
            break;
        case u'S':
            result.tokens.append({DateItem::Second, quint8(qMin<qsizetype>(count, 2)), {}, {}});
            break;
        case u'Z':
            // "zz" prints like "z" with no padding; three or more z pad to three digits.
            result.tokens.append({DateItem::Millisecond, quint8(count >= 3 ? 3 : 1), {}, {}});
            break;
        default:
            // Letters without a meaning, such as "x", are copied as the whole run.
            literal(f.mid(i, count));
            break;
        }
        lastLetter = letter;
        i += count;
    }
    return result;
}

// Returns empty unless both parts are valid. Each token from the cached format appends its piece
// in order, with names taken from localeTexts.
QString formatDateTime(const QString& format, QDate date, QTime time) {
    if (!date.isValid() || !time.isValid())
        return QString();
    const DateFormat& f = cachedFormat<DateFormat, parseDateFormat>(format);
    const LocaleTexts& texts = localeTexts();
    int year, month, day;
    date.getDate(&year, &month, &day);
    const int hour = time.hour();
    QString out;
    out.reserve(format.size() + 16);
    for (const DateToken& t : f.tokens) {
        switch (t.item) {
        case DateItem::Literal:
            out.append(t.text);
            break;
        case DateItem::Day:
            appendNumber(out, day, t.width);
            break;
        case DateItem::DayShort:
            out.append(texts.shortDay[date.dayOfWeek()]);
            break;
        case DateItem::DayLong:
            out.append(texts.longDay[date.dayOfWeek()]);
            break;
        case DateItem::Month:
            appendNumber(out, month, t.width);
            break;
        case DateItem::MonthShort:
            out.append(texts.shortMonth[month]);
            break;
        case DateItem::MonthLong:
            out.append(texts.longMonth[month]);
            break;
        case DateItem::Year2:
            // The sign of years before year 1 is dropped; 2005 gives "05".
            appendNumber(out, qAbs(year) % 100, 2);
            break;
        case DateItem::Year4:
            // Years below 1000 are padded, so 987 gives "0987".
            appendNumber(out, qAbs(year), 4);
            break;
        case DateItem::Hour:
            // The 12-hour clock maps 0 to 12 and 13 to 1: 00:30 prints "12" and 13:05 prints "1".
            appendNumber(out, f.twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour, t.width);
            break;
        case DateItem::Minute:
            appendNumber(out, time.minute(), t.width);
            break;
        case DateItem::Second:
            appendNumber(out, time.second(), t.width);
            break;
        case DateItem::Millisecond:
            appendNumber(out, time.msec(), t.width);
            break;
        case DateItem::AmPmText:
            // text holds the am part and text2 the pm part, as cut from the format.
            out.append(hour < 12 ? t.text : t.text2);
            break;
        case DateItem::AmPmLocale:
            out.append(hour < 12 ? texts.am : texts.pm);
            break;
        }
    }
    return out;
}

// ---- numbers ----

struct NumberSection {
    enum class Kind : quint8 { Zero, Hash, Point, Literal };
    struct Item {
        Kind kind;
        QString text;
    };
    QList<Item> items;
    // Set by a "," anywhere in the section; the comma itself is never printed.
    bool thousands = false;
    // Count of "0" and "#" before the point.
    int intPlaceholders = 0;
    int minInt = 0; // placeholders from the first integer "0" on
    // Count of decimal placeholders; digits are rounded to this many places.
    int maxDec = 0;
    int minDec = 0; // up to the last decimal "0"
};

struct NumberFormat {
    QList<NumberSection> sections;
};

// Turns placeholders into items, merges literal text and fills the counts that applySection uses.
// For "#,##0.0#": intPlaceholders 4, first integer zero at index 3 so minInt 1, maxDec 2, minDec
// 1, thousands set.
NumberSection parseSection(QStringView f) {
    NumberSection s;
    auto literal = [&](QStringView text) {
        if (!s.items.isEmpty() && s.items.last().kind == NumberSection::Kind::Literal)
            s.items.last().text.append(text);
        else
            s.items.append({NumberSection::Kind::Literal, text.toString()});
    };
    bool seenPoint = false;
    int firstZero = -1;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'0' || c == u'#') {
            const bool zero = c == u'0';
            s.items.append({zero ? NumberSection::Kind::Zero : NumberSection::Kind::Hash, {}});
            if (seenPoint) {
                ++s.maxDec;
                if (zero)
                    s.minDec = s.maxDec;
            } else {
                if (zero && firstZero < 0)
                    firstZero = s.intPlaceholders;
                ++s.intPlaceholders;
            }
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            s.items.append({NumberSection::Kind::Point, {}});
        } else if (c == u',') {
            s.thousands = true;
        } else if (c == u'\'' || c == u'"') {
            qsizetype close = f.indexOf(c, i + 1);
            if (close < 0)
                close = f.size();
            literal(f.mid(i + 1, close - i - 1));
            // Leaves i on the closing quote, so the loop's increment steps past it.
            i = close;
        } else {
            literal(f.mid(i, 1));
        }
    }
    // For "#00" the first zero is at index 1, so minInt is 2 and 5 prints "05".
    s.minInt = firstZero < 0 ? 0 : s.intPlaceholders - firstZero;
    return s;
}

// Splits at ";" outside quotes. The final index closes the last section, so there is always at
// least one section; "0;" yields an empty second section, which formatDigits treats as absent.
NumberFormat parseNumberFormat(QStringView f) {
    NumberFormat result;
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i <= f.size(); ++i) {
        // Inside a quote only the matching closing quote matters, so a ";" in quoted text does not
        // split.
        if (i < f.size() && !quote.isNull()) {
            if (f[i] == quote)
                quote = QChar();
        } else if (i < f.size() && (f[i] == u'\'' || f[i] == u'"')) {
            quote = f[i];
        } else if (i == f.size() || f[i] == u';') {
            result.sections.append(parseSection(f.mid(start, i - start)));
            start = i + 1;
        }
    }
    return result;
}

// The magnitude of a number as decimal digits: whole part without leading zeros (empty for
// zero), fraction as many digits as known.
struct Digits {
    bool negative = false;
    QByteArray whole;
    QByteArray fraction;
};

// Half away from zero, as we work on the magnitude.
void roundDigits(Digits& d, int places) {
    if (d.fraction.size() <= places)
        return;
    const bool up = d.fraction[places] >= '5';
    d.fraction.truncate(places);
    if (!up)
        return;
    for (qsizetype i = d.fraction.size() - 1; i >= 0; --i) {
        if (d.fraction[i] != '9') {
            ++d.fraction[i];
            return;
        }
        d.fraction[i] = '0';
    }
    for (qsizetype i = d.whole.size() - 1; i >= 0; --i) {
        if (d.whole[i] != '9') {
            ++d.whole[i];
            return;
        }
        d.whole[i] = '0';
    }
    // Reached when every digit was 9 or the whole part was empty.
    d.whole.prepend('1');
}

// Empty strings count as zero.
bool isZeroDigits(const Digits& d) {
    for (char c : d.whole) {
        if (c != '0')
            return false;
    }
    for (char c : d.fraction) {
        if (c != '0')
            return false;
    }
    return true;
}

// Rounds to this section's maxDec, strips leading zeros, pads the whole part to minInt, and trims
// trailing fraction zeros down to minDec before walking the items. Traced for ",0.00" and
// 1234567.891: the fraction rounds to "89"; the single integer placeholder takes all seven digits,
// with separators before k=1 and k=4; the point prints; the two decimal zeros take "8" and "9",
// giving "1,234,567.89".
QString applySection(const NumberSection& s, Digits d, bool minus, const LocaleTexts& texts) {
    roundDigits(d, s.maxDec);
    QByteArray whole = d.whole;
    qsizetype lead = 0;
    // With leading zeros gone, "#.#" prints 0.5 as ".5", while "0.0" shows "0.5" through minInt.
    while (lead < whole.size() && whole[lead] == '0')
        ++lead;
    whole.remove(0, lead);
    if (whole.size() < s.minInt)
        whole.prepend(QByteArray(s.minInt - whole.size(), '0'));
    QByteArray fraction = d.fraction;
    while (fraction.size() > s.minDec && fraction.endsWith('0'))
        fraction.chop(1);
    if (fraction.size() < s.minDec)
        fraction.append(QByteArray(s.minDec - fraction.size(), '0'));

    QString out;
    out.reserve(whole.size() + whole.size() / 3 * texts.groupSeparator.size() + fraction.size() + 8);
    if (minus)
        out.append(u'-');
    const qsizetype length = whole.size();
    auto appendWholeDigit = [&](qsizetype k) {
        // A separator goes before each digit that has a nonzero multiple of three digits to its
        // right.
        if (s.thousands && k > 0 && (length - k) % 3 == 0)
            out.append(texts.groupSeparator);
        out.append(QLatin1Char(whole[k]));
    };
    int intIndex = 0;
    int decIndex = 0;
    for (const NumberSection::Item& item : s.items) {
        switch (item.kind) {
        case NumberSection::Kind::Zero:
        case NumberSection::Kind::Hash:
            if (intIndex < s.intPlaceholders) {
                // Placeholders line up with the digits from the right; the first one also takes
                // every digit that has no placeholder of its own.
                const qsizetype k = length - s.intPlaceholders + intIndex;
                if (intIndex == 0) {
                    for (qsizetype j = 0; j <= k; ++j)
                        appendWholeDigit(j);
                } else if (k >= 0) {
                    appendWholeDigit(k);
                }
                ++intIndex;
            } else {
                // A decimal placeholder beyond the kept fraction prints nothing, which is how "#"
                // hides trailing zeros.
                if (decIndex < fraction.size())
                    out.append(QLatin1Char(fraction[decIndex]));
                ++decIndex;
            }
            break;
        case NumberSection::Kind::Point:
            // The point is left out when no decimal digit survives, so "0.##" prints 2.0 as "2".
            if (!fraction.isEmpty())
                out.append(texts.decimalPoint);
            break;
        case NumberSection::Kind::Literal:
            out.append(item.text);
            break;
        }
    }
    return out;
}

QString formatDigits(const QString& format, const Digits& d) {
    const NumberFormat& f = cachedFormat<NumberFormat, parseNumberFormat>(format);
    const LocaleTexts& texts = localeTexts();
    const NumberSection& first = f.sections.first();
    Digits rounded = d;
    roundDigits(rounded, first.maxDec);
    // The zero test rounds with the first section's places, so with "0;-0;'zero'" 0.004 counts as
    // zero and prints "zero"; a negative zero also loses its sign here.
    if (isZeroDigits(rounded)) {
        if (f.sections.size() >= 3 && !f.sections[2].items.isEmpty())
            return applySection(f.sections[2], d, false, texts);
        return applySection(first, d, false, texts);
    }
    // The negative section gets minus=false, so its own text supplies any sign: "0;(0)" prints -5
    // as "(5)".
    if (d.negative && f.sections.size() >= 2 && !f.sections[1].items.isEmpty())
        return applySection(f.sections[1], d, false, texts);
    return applySection(first, d, d.negative, texts);
}

// Shortest round-trip text of a double in the C locale.
QByteArray shortestText(double x) {
    // Checked first because to_chars would give "-0" for negative zero.
    if (x == 0)
        return QByteArrayLiteral("0"); // also for -0
    // Fixed notation of anything between 1e-5 and 1e15 is at most 17 digits plus 21 characters;
    // a full double range in fixed notation needs about 330.
    char buffer[400];
    const double magnitude = std::fabs(x);
    // NaN and infinities take the scientific branch.
    const auto format = std::isfinite(x) && magnitude >= 1e-5 && magnitude < 1e15
                            ? std::chars_format::fixed
                            : std::chars_format::scientific;
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, format);
    return QByteArray(buffer, result.ptr - buffer);
}

} // namespace

// Only ever switches the names on; nothing here turns them off.
void SetIndonesianDateNames() {
    indonesianDateNames.store(true, std::memory_order_relaxed);
}

QDateTime FirstDayOfMonth(const QDateTime& d) {
    QDateTime result = d;
    // Only the date is replaced, so the time of day is kept.
    result.setDate(QDate(d.date().year(), d.date().month(), 1));
    return result;
}

QDateTime LastDayOfMonth(const QDateTime& d) {
    QDateTime result = d;
    const QDate date = d.date();
    // daysInMonth of the source date gives 28 to 31, leap Februaries included.
    result.setDate(QDate(date.year(), date.month(), date.daysInMonth()));
    return result;
}

QDateTime AddYears(int n, const QDateTime& d) {
    // An invalid input returns an invalid result rather than throwing.
    if (!d.isValid())
        return QDateTime();
    const QDate date = d.date();
    // Fails for 29 February moved into a non-leap year, and for a target year of 0, which QDate
    // does not have.
    const QDate moved(date.year() + n, date.month(), date.day());
    if (!moved.isValid()) {
        throw EConvertError(QStringLiteral("'%1-%2-%3' bukan tanggal yang valid")
                                .arg(date.year() + n, 4, 10, QLatin1Char('0'))
                                .arg(date.month(), 2, 10, QLatin1Char('0'))
                                .arg(date.day(), 2, 10, QLatin1Char('0')));
    }
    QDateTime result = d;
    result.setDate(moved);
    return result;
}

QDateTime IncSecond(int n, const QDateTime& d) {
    // A negative n moves back in time.
    return d.addSecs(n);
}

QString FormatDateOnly(const QString& format, const QDateTime& d) {
    // Midnight, so hour tokens print 00, or 12 with am/pm.
    return formatDateTime(format, d.date(), QTime(0, 0));
}

QString FormatDateOnly(const QString& format, const QDate& d) {
    return formatDateTime(format, d, QTime(0, 0));
}

QString FormatDate(const QString& format, const QDateTime& d) {
    return formatDateTime(format, d.date(), d.time());
}

QString FormatDate(const QString& format, const QDate& d) {
    return formatDateTime(format, d, QTime(0, 0));
}

QString FormatDate(const QString& format, const QTime& t) {
    // A time alone sits on day zero of the original program's calendar.
    return formatDateTime(format, QDate(1899, 12, 30), t);
}

// Each single quote is doubled; all other characters are copied, so "it's" becomes "'it''s'".
QString Quote(const QString& s) {
    QString result;
    result.reserve(s.size() + 2);
    result.append(u'\'');
    for (QChar c : s) {
        if (c == u'\'')
            result.append(u'\'');
        result.append(c);
    }
    result.append(u'\'');
    return result;
}

QString QuotedDate(const QString& format, const QDateTime& d) {
    return Quote(FormatDateOnly(format, d));
}

QString QuotedDate(const QString& format, const QDate& d) {
    return Quote(FormatDateOnly(format, d));
}

QString QuotedDateTime(const QDateTime& d) {
    // This "mm" is the month, because the letter before it is y; "nn" gives the minutes.
    return Quote(FormatDate(QStringLiteral("yyyy-mm-dd hh:nn:ss"), d));
}

QString FloatToSQL(double x) {
    return QString::fromLatin1(shortestText(x));
}

QString FloatText(double x) {
    QString text = QString::fromLatin1(shortestText(x));
    // shortestText produces at most one point; exponent forms such as "1e-07" have none and come
    // back unchanged.
    const qsizetype point = text.indexOf(u'.');
    if (point >= 0)
        text.replace(point, 1, localeTexts().decimalPoint);
    return text;
}

QVariant IfNull(const QVariant& value, const QVariant& def) {
    // Both an invalid QVariant and a null one of a real type give def.
    return !value.isValid() || value.isNull() ? def : value;
}

int BoolToInt(bool b) {
    return b ? 1 : 0;
}

QByteArray InvertBytes(const QByteArray& s) {
    QByteArray result(s.size(), Qt::Uninitialized);
    // Applying it twice gives back the input.
    for (qsizetype i = 0; i < s.size(); ++i)
        result[i] = char(255 - uchar(s[i]));
    return result;
}

QString MD5Hex(const QString& s) {
    // toHex gives lower-case hex, hence the toUpper.
    return QString::fromLatin1(
        QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QString GetEnvVar(const QString& name) {
    // qEnvironmentVariable returns empty both for an unset variable and for one set to empty, so
    // both cases go on to the fallbacks.
    const QString value = qEnvironmentVariable(name.toLocal8Bit().constData());
    if (!value.isEmpty())
        return value;
    // Comparisons ignore case, so "temp" falls back as well.
    if (name.compare(u"TEMP", Qt::CaseInsensitive) == 0)
        return QDir::tempPath();
    if (name.compare(u"COMPUTERNAME", Qt::CaseInsensitive) == 0)
        return QSysInfo::machineHostName();
    return QString();
}

QString GetComputerName() {
    return GetEnvVar(QStringLiteral("COMPUTERNAME"));
}

QString FormatFloat(const QString& format, double value) {
    // An empty format skips rounding and sections entirely.
    if (format.isEmpty())
        return FloatText(value);
    // NaN and infinities have no digits to place, so fixed texts are returned.
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // The digits the double stands for, not its binary expansion: 1.005 with "0.00" is "1.01".
    char buffer[400];
    // Fixed notation without a precision gives the shortest round-trip digits in plain form, up to
    // about 330 characters for the largest doubles, within the buffer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QByteArrayView text(buffer, result.ptr - buffer);
    Digits d;
    // -0.0 yields "-0", so negative is set; formatDigits then sends it through the zero branch,
    // which prints no minus.
    if (text.startsWith('-')) {
        d.negative = true;
        text = text.sliced(1);
    }
    const qsizetype point = text.indexOf('.');
    d.whole = (point < 0 ? text : text.first(point)).toByteArray();
    if (point >= 0)
        d.fraction = text.sliced(point + 1).toByteArray();
    return formatDigits(format, d);
}

QString FormatFloat(const QString& format, const Decimal& value) {
    if (format.isEmpty()) {
        // The decimal point is localised, but the text is otherwise as toString gives it.
        QString text = value.toString();
        const qsizetype point = text.indexOf(u'.');
        if (point >= 0)
            text.replace(point, 1, localeTexts().decimalPoint);
        return text;
    }
    const qint64 units = value.units();
    // Casting before negating avoids overflow for the most negative qint64; unsigned wrap-around
    // yields its magnitude.
    const quint64 magnitude = units < 0 ? 0 - quint64(units) : quint64(units);
    Digits d;
    d.negative = units < 0;
    d.whole = QByteArray::number(magnitude / Decimal::Scale);
    // Adding Scale before converting keeps the fraction's leading zeros: if Scale is 10000, 5
    // units become "10005" and then "0005".
    d.fraction = QByteArray::number(magnitude % Decimal::Scale + Decimal::Scale).sliced(1);
    return formatDigits(format, d);
}

QString AppDir() {
    // Without a QCoreApplication instance the result is empty, so ReportDir and ImageDir become
    // the relative "report/" and "images/".
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() + QLatin1Char('/')
                                        : QString();
}

QString ReportDir() {
    return AppDir() + QStringLiteral("report/");
}

QString ImageDir() {
    return AppDir() + QStringLiteral("images/");
}
