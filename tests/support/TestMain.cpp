#include "KvNumberText.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Every test program gets a Qt application object (timers, event loop) and the program's own
// number and date locale, as the program sets it at start: Indonesian whatever the machine's
// locale. Tests that assert another locale set it themselves and put this one back.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ApplyNumberLocale(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
