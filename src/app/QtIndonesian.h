#pragma once

#include <QTranslator>

// Indonesian for the texts of Qt's own dialogs the program opens: the file dialog (backup
// folder, restore, import, export) and the print, page setup and print preview dialogs, with
// their standard buttons. No system package carries an Indonesian translation of Qt, so the few
// texts these dialogs show are kept here. Texts it does not know stay as Qt has them.
class TQtIndonesian : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Installs one translator of the program's life on the application.
void InstallQtIndonesian();
