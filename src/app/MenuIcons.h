#pragma once

#include <QIcon>
#include <QString>

// The main menu's pictures, drawn by the program: a white pictogram on a tile in the colour of
// the action's ribbon page. Unknown names give an empty icon.
QIcon MenuIcon(const QString& actionName);
// The status bar's small pictures by panel (0 connection, 1 date, 2 time, 4 user).
QIcon StatusIcon(int panel);
// The program's own icon (window, About box).
QIcon AppIcon();
