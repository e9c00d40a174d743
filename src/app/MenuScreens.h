#pragma once

#include <functional>

// A screen's show routine: checks the view right of its menu id, creates the screen once (a
// second call brings the open one to the front) and loads it; modal screens run to the end.
using TShowRoutine = std::function<void()>;

// The show routine of a menu id (1..MenuCount); empty while its screen is not in the program.
TShowRoutine MenuShowRoutine(int menuId);

// The due-date reminder as opened right after login: a plain window that closes itself when
// nothing is due. Empty while the reminder is not in the program.
TShowRoutine ReminderAtLogin();
