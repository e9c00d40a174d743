#pragma once

#include <QApplication>
#include <QString>
#include <functional>

class QAction;
class QObject;
class QWidget;

// Installs the program's message boxes (modal, Indonesian buttons) as the handler of
// Confirm, ShowInfo, ShowWarning and ShowError. Called once at start; tests keep their recorder.
void InstallMessageBoxes();

// Runs one user command: EAbort ends it silently, any other exception is reported through
// ReportException, so that no exception ever unwinds through Qt's event loop.
void RunCommand(const std::function<void()>& command);

// Connects an action's trigger to a command run through RunCommand.
void ConnectCommand(QAction* action, QObject* context, std::function<void()> command);

// The last safety net: an exception that escapes an event handler is reported, not fatal.
class TKvApplication : public QApplication {
public:
    TKvApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
