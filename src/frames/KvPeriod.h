#pragma once

#include <QDate>
#include <QVariantMap>

// The period of the registers and report screens: two dates, both included.
struct TKvPeriod {
    QDate from;
    QDate to;
    bool operator==(const TKvPeriod&) const = default;
};

// The six period buttons.
enum class TKvPeriodMove { ThisMonth, PrevMonth, NextMonth, Today, PrevDay, NextDay };

// The calendar month holding day.
TKvPeriod MonthPeriod(const QDate& day);

// The period after a move. Month and day moves step from the current period's first date (the
// second one follows from it); ThisMonth and Today start from today.
TKvPeriod MovePeriod(TKvPeriodMove move, const TKvPeriod& current, const QDate& today);

// Today's date as the server sees it when a database module exists, else the workstation's:
// a workstation with a wrong clock must not open registers on the wrong month.
QDate PeriodToday();

// The variables a period report hands its template: Judul (the screen's caption), Tgl1, Tgl2,
// Tanggal1 and Tanggal2 (the period's dates, each pair the same) and NamaUser.
QVariantMap PeriodReportVariables(const QString& caption, const TKvPeriod& period);
