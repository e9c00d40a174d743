#include "KvFunctions.h"

#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

// GUI test programs: a widget application on the offscreen platform (set by CTest), the
// Indonesian date names as the program installs them, and a fixed locale.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SetIndonesianDateNames();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
