#pragma once

#include "Decimal.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// General routines: dates, SQL literals, number texts and a few system helpers.

// Installs the Indonesian long day and month names ("dddd", "mmmm") for the whole process
// (ApplyNumberLocale does, at start). Until then long names come from QLocale(); short names
// always do. Every number and date text here follows QLocale(), the program's locale once
// ApplyNumberLocale (KvNumberText.h) has run: Indonesian unless the setting says otherwise.
void SetIndonesianDateNames();

QDateTime FirstDayOfMonth(const QDateTime& d); // time of day kept
QDateTime LastDayOfMonth(const QDateTime& d);  // time of day kept
// The same day and month n years later; 29 February into a non-leap year throws EConvertError.
QDateTime AddYears(int n, const QDateTime& d);
QDateTime IncSecond(int n, const QDateTime& d);

// Date formats use the letters of the original program, in any case: d dd ddd dddd, m mm mmm mmmm,
// yy yyyy, h hh, n nn (minutes), s ss, z zzz, am/pm a/p ampm (12-hour clock), text in '...' or
// "..." copied as it is. "m" or "mm" right after an hour means minutes ("hh:mm"). Any other
// character, "/" and ":" included, is copied. An invalid date or time gives an empty text.
QString FormatDateOnly(const QString& format, const QDateTime& d); // time taken as 00:00:00
QString FormatDateOnly(const QString& format, const QDate& d);
QString FormatDate(const QString& format, const QDateTime& d);
QString FormatDate(const QString& format, const QDate& d);
QString FormatDate(const QString& format, const QTime& t);

// SQL literals. Connections run with NO_BACKSLASH_ESCAPES, so doubling quotes is a full escape.
QString Quote(const QString& s); // 'O''Brien'
QString QuotedDate(const QString& format, const QDateTime& d);
QString QuotedDate(const QString& format, const QDate& d);
QString QuotedDateTime(const QDateTime& d); // 'yyyy-mm-dd hh:nn:ss'
// Shortest text that reads back as the same double, always with "." ("1234.5"); exponent form
// below 1e-5 and from 1e15 on.
QString FloatToSQL(double x);
// As FloatToSQL with the decimal point of QLocale() (no grouping).
QString FloatText(double x);

QVariant IfNull(const QVariant& value, const QVariant& def); // def when value is null or invalid
int BoolToInt(bool b);
QByteArray InvertBytes(const QByteArray& s); // each byte b becomes 255 - b
QString MD5Hex(const QString& s);            // MD5 of the UTF-8 bytes, 32 upper-case hex digits
// Empty when unset; "TEMP" falls back to the system's temporary folder, "COMPUTERNAME" to the host name.
QString GetEnvVar(const QString& name);
QString GetComputerName();

// Number formats of the original program: "0" a digit always shown, "#" a digit shown when
// significant, the first "." the decimal point (left out when no decimal digit follows), ","
// anywhere thousands grouping, text in quotes and other characters copied; up to three sections
// "positive;negative;zero". Rounded half away from zero; a negative number that does not round to
// zero gets a leading "-". Separators come from QLocale(). An empty format gives FloatText.
// Examples: ",0." 1234567.89 -> "1,234,568"; ",0.00" -> "1,234,567.89"; "0.####" 1.5 -> "1.5".
QString FormatFloat(const QString& format, double value);
QString FormatFloat(const QString& format, const Decimal& value);

// The executable's folder and the template and picture folders beside it, each ending in "/".
QString AppDir();
QString ReportDir();
QString ImageDir();
