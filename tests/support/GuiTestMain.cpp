#include "KvNumberText.h"

#include <QApplication>
#include <gtest/gtest.h>

// GUI test programs: a widget application on the offscreen platform (set by CTest) and the
// program's own number and date locale with the Indonesian date names, as the program sets
// them at start.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ApplyNumberLocale(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
