#include "KvComponents.h"

#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvMessages.h"

#include <QAction>
#include <QMessageBox>
#include <QPushButton>

namespace {

bool showBox(TMsgKind kind, const QString& msg) {
    QWidget* parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("Lumbara POS")
                                                                        : QApplication::applicationDisplayName());
    // Messages carry Windows line breaks; a label shows \r as a stray glyph on some fonts.
    QString text = msg;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(text);
    switch (kind) {
    case TMsgKind::Confirm: {
        box.setIcon(QMessageBox::Question);
        QPushButton* yes = box.addButton(QStringLiteral("&Ya"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("&Tidak"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    }
    case TMsgKind::Info:
        box.setIcon(QMessageBox::Information);
        break;
    case TMsgKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMsgKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return true;
}

} // namespace

void InstallMessageBoxes() { SetMessageHandler(showBox); }

void RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ReportException(nullptr, e);
    }
}

void ConnectCommand(QAction* action, QObject* context, std::function<void()> command) {
    QObject::connect(action, &QAction::triggered, context, [command = std::move(command)] { RunCommand(command); });
}

TKvApplication::TKvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TKvApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ReportException(nullptr, e);
    } catch (...) {
        ShowWarning(QStringLiteral("Terjadi kesalahan yang tidak dikenal"));
    }
    return false;
}
