// The program's last safety net: a failure no screen handled, thrown out of an event, is told
// to the user, logged beside setting.ini, and the program goes on.
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvFailureLog.h"
#include "KvMessages.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Each case throws out of a button's clicked handler, one with the program's own error and one
// with a standard library exception. The user must see the exception's text, and the log's last
// line must end with the window title and that text, separated by tabs.
TEST(SafetyNet, AFailureOutOfAnEventIsToldLoggedAndSurvived) {
    QTemporaryDir folder;
    TKvDB db;
    // Pointing the settings folder at a temporary directory keeps the failure log out of any real
    // settings folder and removes it after the test.
    db.setSettingsFolder(folder.path());
    const struct {
        const char* what;
        std::function<void()> fail;
        QString told;
    } cases[] = {
        {"program error", [] { throw EKvError(QStringLiteral("Stok tidak cukup")); },
         QStringLiteral("Stok tidak cukup")},
        {"library error", [] { throw std::runtime_error("vector::at"); }, QStringLiteral("vector::at")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPushButton button(QStringLiteral("Simpan"));
        button.setWindowTitle(QStringLiteral("Transaksi POS"));
        QObject::connect(&button, &QPushButton::clicked, c.fail);
        button.show();
        TMessageRecorder messages;
        QTest::mouseClick(&button, Qt::LeftButton);
        EXPECT_EQ(messages.last(), c.told);
        QFile log(FailureLogFile());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // Empty parts are skipped so a trailing newline does not make the last entry empty.
        const QString last =
            QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts).last();
        EXPECT_TRUE(last.endsWith(QStringLiteral("\tTransaksi POS\t") + c.told)) << last.toStdString();
    }
}

} // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform so the widget tests run without a display, unless the
    // environment already names one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TKvApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
