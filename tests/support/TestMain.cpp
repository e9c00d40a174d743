#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>

// Every test program gets a Qt application object (timers, event loop) and a fixed
// locale, so that results do not depend on the machine; tests that need the
// Indonesian separators set that locale themselves.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
