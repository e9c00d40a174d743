#pragma once

#include "Decimal.h"

#include <QLocale>
#include <QString>
#include <QStringView>
#include <QVariant>

// How numbers and dates are shown and read. The program speaks Indonesian ("11.200", "15.000,00",
// "12 Maret 1985") whatever the machine's locale: many shop machines run an English system, where
// "11,200" reads to a cashier as eleven point two. The program setting "Ikuti format angka
// sistem" chooses the system locale instead.

// Makes the program's number and date locale the default of the whole process (QLocale::setDefault):
// Indonesian, or the system's when followSystem. FormatFloat, FormatDate, the lists and Qt's own
// date and number widgets then all agree. The Indonesian long day and month names ("Ahad",
// "Maret") are installed either way, as the interface is Indonesian. Called at start and again
// when the setting is loaded or changed; screens opened afterwards follow it.
void ApplyNumberLocale(bool followSystem);
// Whether the last ApplyNumberLocale followed the system locale.
bool NumberLocaleFollowsSystem();

// The separators of the current locale, as a user types them ("," and "." in Indonesian).
QString DecimalSeparator();
QString GroupSeparator();

// The one reader of every number a user types, by the current locale: spaces around are ignored,
// then an optional sign, digits with group separators only in their right places (one to three
// leading digits, not starting with 0, then groups of exactly three), at most one decimal
// separator with the decimals after it. Decimals beyond four are rounded half away from zero.
// With the Indonesian locale "2,5" is 2.5, "1.250" is 1250 and "1.250,75" is 1250.75, while
// "2.5", "1.25.0" and "0.250" are refused rather than read as 25, 1250 or 250.
//
// Empty text (or spaces only) is refused too: whether a blank input means 0, null or "required"
// is the caller's decision (ParseUserNumberOrNull, TKvNumberEdit), made before it asks.
//
// ParseUserNumber throws EConvertError with one Indonesian message (InvalidNumberMessage).
Decimal ParseUserNumber(const QString& text);
bool TryParseUserNumber(QStringView text, Decimal* out);
// Blank text gives a null QVariant; anything else ParseUserNumber's value as a Decimal QVariant.
QVariant ParseUserNumberOrNull(const QString& text);
// A value a user put in a grid cell or edit, as a number: a Decimal or a whole number as it is,
// null or blank as null, a double through Decimal::fromDouble, text through ParseUserNumber.
QVariant UserNumberValue(const QVariant& typed);
// Why text is refused, or an empty text when ParseUserNumber accepts it:
// "'2.5' bukan bilangan yang sah (contoh: 1.250,75)".
QString InvalidNumberMessage(const QString& text);
