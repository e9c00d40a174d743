#pragma once

#include <QObject>
#include <QString>
#include <functional>

// A register opens another subsystem's entry screen on its current document (the sales
// register's "&Retur" opens the sales return on the selected sale) without linking that
// subsystem: the application registers, per menu id, how that menu's entry screen is opened for a
// source document.
using TDocumentOpener =
    std::function<void(const QString& sourceKey, QObject* owner, std::function<void()> onSaved)>;

// Replaces what was registered for menuId; an empty opener removes it.
void SetDocumentOpener(int menuId, TDocumentOpener opener);
// Opens menuId's entry screen on sourceKey; false when nothing is registered for it.
bool OpenDocumentFor(int menuId, const QString& sourceKey, QObject* owner = nullptr,
                     std::function<void()> onSaved = {});
