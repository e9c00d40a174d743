#pragma once

#include "KvPosSettings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The raw print job that opens the cash drawer: the kick bytes handed to the print system
// untouched (no filter may turn them into a page).
struct TDrawerJob {
    QString program;
    QStringList arguments;
    QByteArray data;
};

// The job for the settings; nullopt when no queue is named, or the settings are unusable.
std::optional<TDrawerJob> CashDrawerJob(const TCashDrawerSettings& settings);

// Opens the drawer after a cash sale has been committed. Returns the warning to show ("" when
// the job was handed over or there is no drawer); never throws, so that a drawer that does not
// open can never undo or repeat the sale. Waits at most timeoutMs for the print system.
QString OpenCashDrawer(const TCashDrawerSettings& settings, int timeoutMs = 5000);
