#pragma once

#include <QString>

// The last safety net's record. A failure that no screen handled is appended to
// "lumbara-error.log" in the settings folder (beside setting.ini), one line each: time, user,
// screen and message, so that a shop can tell its support what happened.
QString FailureLogFile();
void LogFailure(const QString& screen, const QString& message);
