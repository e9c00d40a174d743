/*
 * Checks MovePeriod against a table of moves and MonthPeriod against whole months. Each row gives
 * a move, the period it starts from and a fixed today, so no result depends on the clock. The rows
 * cover leap and common Februaries, year boundaries, 30-day months and moves that start from a
 * one-day period. The expected values show month moves giving the whole target month whatever days
 * the current period held, and day moves and Today giving a one-day period.
 */
#include "KvPeriod.h"

#include <gtest/gtest.h>

namespace {

// The period is passed in whole and today separately, so a row can show a move either using or
// ignoring the current period.
struct MoveCase {
    const char* name;
    TKvPeriodMove move;
    TKvPeriod current;
    QDate today;
    TKvPeriod expected;
};

QDate d(int y, int m, int day) {
    return QDate(y, m, day);
}

// Today is the same date in every row, so the Today and ThisMonth rows show it replacing the
// current period, while the other rows' results follow from the current period alone.
const MoveCase kCases[] = {
    {"this month from mid-month",
     TKvPeriodMove::ThisMonth,
     {d(2023, 7, 1), d(2023, 7, 31)},
     d(2024, 3, 15),
     {d(2024, 3, 1), d(2024, 3, 31)}},
    {"previous day of a month start",
     TKvPeriodMove::PrevDay,
     {d(2024, 3, 1), d(2024, 3, 31)},
     d(2024, 3, 15),
     {d(2024, 2, 29), d(2024, 2, 29)}},
    {"previous day in a common year",
     TKvPeriodMove::PrevDay,
     {d(2023, 3, 1), d(2023, 3, 31)},
     d(2024, 3, 15),
     {d(2023, 2, 28), d(2023, 2, 28)}},
    {"next month from February",
     TKvPeriodMove::NextMonth,
     {d(2024, 2, 1), d(2024, 2, 29)},
     d(2024, 3, 15),
     {d(2024, 3, 1), d(2024, 3, 31)}},
    {"next month from 31 January, leap year",
     TKvPeriodMove::NextMonth,
     {d(2024, 1, 31), d(2024, 1, 31)},
     d(2024, 3, 15),
     {d(2024, 2, 1), d(2024, 2, 29)}},
    {"next month from 31 January, common year",
     TKvPeriodMove::NextMonth,
     {d(2023, 1, 31), d(2023, 1, 31)},
     d(2024, 3, 15),
     {d(2023, 2, 1), d(2023, 2, 28)}},
    {"previous month across the year",
     TKvPeriodMove::PrevMonth,
     {d(2024, 1, 20), d(2024, 1, 25)},
     d(2024, 3, 15),
     {d(2023, 12, 1), d(2023, 12, 31)}},
    {"next month across the year",
     TKvPeriodMove::NextMonth,
     {d(2023, 12, 31), d(2023, 12, 31)},
     d(2024, 3, 15),
     {d(2024, 1, 1), d(2024, 1, 31)}},
    {"previous month to a 30-day month",
     TKvPeriodMove::PrevMonth,
     {d(2024, 5, 1), d(2024, 5, 31)},
     d(2024, 3, 15),
     {d(2024, 4, 1), d(2024, 4, 30)}},
    {"today",
     TKvPeriodMove::Today,
     {d(2023, 7, 1), d(2023, 7, 31)},
     d(2024, 3, 15),
     {d(2024, 3, 15), d(2024, 3, 15)}},
    // Day moves step from the first date; the second date follows it.
    {"next day of a month period",
     TKvPeriodMove::NextDay,
     {d(2024, 2, 1), d(2024, 2, 29)},
     d(2024, 3, 15),
     {d(2024, 2, 2), d(2024, 2, 2)}},
    {"next day across the year",
     TKvPeriodMove::NextDay,
     {d(2023, 12, 31), d(2023, 12, 31)},
     d(2024, 3, 15),
     {d(2024, 1, 1), d(2024, 1, 1)}},
};

// SCOPED_TRACE adds the row name to any failure, and the ISO date streamed after each check shows
// the date actually returned.
TEST(PeriodMoves, EachMoveGivesItsPeriod) {
    for (const MoveCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const TKvPeriod got = MovePeriod(c.move, c.current, c.today);
        EXPECT_EQ(got.from, c.expected.from) << got.from.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(got.to, c.expected.to) << got.to.toString(Qt::ISODate).toStdString();
    }
}

TEST(PeriodMoves, MonthPeriodHoldsTheWholeMonth) {
    EXPECT_EQ(MonthPeriod(d(2024, 3, 15)), (TKvPeriod{d(2024, 3, 1), d(2024, 3, 31)}));
    EXPECT_EQ(MonthPeriod(d(2024, 2, 29)), (TKvPeriod{d(2024, 2, 1), d(2024, 2, 29)}));
    // 2100 is divisible by 100 but not by 400, so it is a common year and its February ends on the
    // 28th.
    EXPECT_EQ(MonthPeriod(d(2100, 2, 10)), (TKvPeriod{d(2100, 2, 1), d(2100, 2, 28)}));
}

} // namespace
