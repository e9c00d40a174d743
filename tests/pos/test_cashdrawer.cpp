// The cash drawer kick: the raw job handed to the print system, and what the cashier is told when
// it fails. A stand-in "lp" on PATH records what it was given, so no printer is needed.
#include "CashDrawer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CashDrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(m_dir.path()));
    }
    void TearDown() override { qputenv("PATH", m_path); }

    // An "lp" that saves its arguments and input beside itself, then runs body.
    void fakeLp(const QString& body) {
        QFile script(m_dir.filePath(QStringLiteral("lp")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nPATH=/usr/bin:/bin\n"
                                    "printf '%s\\n' \"$@\" > '%1/args'\n"
                                    "cat > '%1/data'\n%2\n")
                         .arg(m_dir.path(), body)
                         .toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    QByteArray saved(const char* name) {
        QFile f(m_dir.filePath(QLatin1String(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool ran() { return QFile::exists(m_dir.filePath(QStringLiteral("args"))); }

    static TCashDrawerSettings drawer(const QString& printer) {
        TCashDrawerSettings s;
        s.printer = printer;
        return s;
    }

    QTemporaryDir m_dir;
    QByteArray m_path;
};

} // namespace

TEST_F(CashDrawerTest, NoQueueNoJob) {
    fakeLp(QStringLiteral("exit 0"));
    EXPECT_EQ(OpenCashDrawer(drawer(QString())), QString());
    EXPECT_FALSE(ran());
    // A name the print system would not take is no drawer either, never a job to another queue.
    EXPECT_FALSE(CashDrawerJob(drawer(QStringLiteral("Laci Kasir"))).has_value());
}

TEST_F(CashDrawerTest, KickBytesGoRawAndWhole) {
    fakeLp(QStringLiteral("exit 0"));
    EXPECT_EQ(OpenCashDrawer(drawer(QStringLiteral("Epson-TM"))), QString());
    EXPECT_EQ(saved("args"), QByteArray("-s\n-d\nEpson-TM\n-o\nraw\n-t\nLaci kas\n"));
    // The NUL in ESC p 0 25 250 must reach the printer.
    EXPECT_EQ(saved("data"), QByteArray("\x1b\x70\x00\x19\xfa", 5));
}

TEST_F(CashDrawerTest, FailuresAreWarningsWithTheReason) {
    struct Case {
        const char* name;
        QString lp; // empty: there is no lp at all
        QString reason;
    } cases[] = {
        {"queue unknown", QStringLiteral("echo 'lp: The printer or class does not exist.' >&2; exit 1"),
         QStringLiteral("lp: The printer or class does not exist.")},
        {"silent failure", QStringLiteral("exit 3"), QStringLiteral("kode keluar 3")},
        {"no print system", QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_dir.filePath(QStringLiteral("lp")));
        if (!c.lp.isEmpty())
            fakeLp(c.lp);
        const QString warning = OpenCashDrawer(drawer(QStringLiteral("Laci")));
        const QString head = QStringLiteral("Laci kas tidak dapat dibuka\r\nPesan kesalahan : ");
        EXPECT_TRUE(warning.startsWith(head)) << warning.toStdString();
        EXPECT_TRUE(warning.endsWith(c.reason)) << warning.toStdString();
        EXPECT_GT(warning.size(), head.size()) << "no reason given";
    }
}

TEST_F(CashDrawerTest, HangingPrintSystemDoesNotHoldTheTill) {
    fakeLp(QStringLiteral("exec sleep 30"));
    const QString warning = OpenCashDrawer(drawer(QStringLiteral("Laci")), 300);
    EXPECT_TRUE(warning.contains(QStringLiteral("tidak menjawab"))) << warning.toStdString();
}
