/*
 * Works out the dates of the period buttons, the date they count from and the variables a period
 * report receives. The moves are pure functions of the current period and a given today, so
 * PeriodToday is read only by callers.
 */
#include "KvPeriod.h"

#include "KvDBModule.h"
#include "TypeUnit.h"

TKvPeriod MonthPeriod(const QDate& day) {
    const QDate first(day.year(), day.month(), 1);
    // Ends on the day before the next month's first, so a leap February ends on the 29th and every
    // month gets its own last day.
    return {first, first.addMonths(1).addDays(-1)};
}

TKvPeriod MovePeriod(TKvPeriodMove move, const TKvPeriod& current, const QDate& today) {
    // Month moves use only the from date's month. The to date plays no part, so a one-day period
    // also steps to a whole month.
    const QDate monthStart(current.from.year(), current.from.month(), 1);
    switch (move) {
    case TKvPeriodMove::ThisMonth:
        return MonthPeriod(today);
    case TKvPeriodMove::PrevMonth:
        return MonthPeriod(monthStart.addMonths(-1));
    case TKvPeriodMove::NextMonth:
        return MonthPeriod(monthStart.addMonths(1));
    case TKvPeriodMove::Today:
        return {today, today};
    case TKvPeriodMove::PrevDay: {
        const QDate d = current.from.addDays(-1);
        return {d, d};
    }
    case TKvPeriodMove::NextDay: {
        const QDate d = current.from.addDays(1);
        return {d, d};
    }
    }
    // Reached only by a value outside the enum; the period stays as it is.
    return current;
}

QDate PeriodToday() {
    // Without a database module the workstation's clock is used instead.
    if (const TKvDB* db = TKvDB::instance())
        return db->ServerTime().date();
    return QDate::currentDate();
}

QVariantMap PeriodReportVariables(const QString& caption, const TKvPeriod& period) {
    return {
        {QStringLiteral("Judul"), caption},      {QStringLiteral("Tgl1"), period.from},
        {QStringLiteral("Tgl2"), period.to},     {QStringLiteral("Tanggal1"), period.from},
        {QStringLiteral("Tanggal2"), period.to}, {QStringLiteral("NamaUser"), CurrentUser().nama},
    };
}
