// The soak in small, with the database server killed (SIGKILL) twice while tills and the back
// office save: its own durable server in a temporary folder, a small generated shop, then the
// soak's checks (nothing stored twice or lost, every document whole, the stock card and its
// balances consistent, what is owed never below zero, the flags as the rows say).
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <iostream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString Password = QStringLiteral("tulip27");
const QString Database = QStringLiteral("lumbara_soak");

struct Outcome {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

class SoakFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_port = freePort();
        ASSERT_NE(m_port, 0) << "no free port";
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("LUMBARA_DATA"), m_dir.path());
        m_env.insert(QStringLiteral("LUMBARA_PORT"), QString::number(m_port));
        // The durable server a shop runs: a commit is on disk before the till hears of it.
        m_env.remove(QStringLiteral("LUMBARA_SERVER_FAST"));
        // Its temporary files in its own folder, where nothing else cleans up.
        m_env.insert(QStringLiteral("TMPDIR"), m_dir.path());
        m_env.insert(QStringLiteral("LUMBARA_TEST_HOST"), QStringLiteral("127.0.0.1"));
        m_env.insert(QStringLiteral("LUMBARA_TEST_PORT"), QString::number(m_port));
        m_env.insert(QStringLiteral("LUMBARA_TEST_USER"), QStringLiteral("root"));
        m_env.insert(QStringLiteral("LUMBARA_TEST_PASSWORD"), Password);
        const Outcome start = run(QStringLiteral(DBSERVER_SCRIPT), {QStringLiteral("start")}, 180);
        m_started = start.finished && start.exitCode == 0;
        ASSERT_TRUE(m_started) << start.output.toStdString();
    }
    void TearDown() override {
        if (m_started)
            run(QStringLiteral(DBSERVER_SCRIPT), {QStringLiteral("stop")}, 120);
    }

    static int freePort() {
        for (int i = 0; i < 50; ++i) {
            const int port = 20000 + int(QRandomGenerator::global()->bounded(20000));
            // Free when nothing answers on it.
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(quint16(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool taken = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(fd);
            if (!taken)
                return port;
        }
        return 0;
    }

    Outcome run(const QString& program, const QStringList& args, int seconds) {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        Outcome r;
        r.finished = p.waitForFinished(seconds * 1000);
        if (!r.finished) {
            p.kill();
            p.waitForFinished(10000);
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.output = QString::fromUtf8(p.readAll());
        return r;
    }

    QTemporaryDir m_dir;
    int m_port = 0;
    bool m_started = false;
    QProcessEnvironment m_env;
};

TEST_F(SoakFaults, KilledTwiceDuringSavesEverythingStillAddsUp) {
    const Outcome shop = run(QStringLiteral(GENERATE_SHOP),
                             {QStringLiteral("--database"), Database, QStringLiteral("--rows-target"),
                              QStringLiteral("15000"), QStringLiteral("--goods"), QStringLiteral("2000"),
                              QStringLiteral("--customers"), QStringLiteral("200")},
                             180);
    ASSERT_TRUE(shop.finished && shop.exitCode == 0) << shop.output.toStdString();

    const Outcome soak =
        run(QStringLiteral(SOAK_PROGRAM),
            // A kill every 3 to 9 seconds: two of them fit well within the half minute.
            {QStringLiteral("--database"), Database, QStringLiteral("--seconds"), QStringLiteral("32"),
             QStringLiteral("--tills"), QStringLiteral("4"), QStringLiteral("--office"), QStringLiteral("2"),
             QStringLiteral("--kill-every"), QStringLiteral("6"), QStringLiteral("--kills"),
             QStringLiteral("2"), QStringLiteral("--server-data"), m_dir.path()},
            240);
    const std::string report = soak.output.toStdString();
    std::cout << report; // its figures, for the log
    ASSERT_TRUE(soak.finished) << report;
    EXPECT_EQ(soak.exitCode, 0) << report;
    EXPECT_TRUE(soak.output.contains(QStringLiteral("invariants: all hold"))) << report;

    const QRegularExpressionMatch killed =
        QRegularExpression(QStringLiteral("server killed (\\d+) times")).match(soak.output);
    ASSERT_TRUE(killed.hasMatch()) << report;
    EXPECT_EQ(killed.captured(1).toInt(), 2) << report;
    // The tills went on selling after the kills: they reconnected.
    const QRegularExpressionMatch tills =
        QRegularExpression(QStringLiteral("sales parked and taken back, (\\d+) reconnects"))
            .match(soak.output);
    ASSERT_TRUE(tills.hasMatch()) << report;
    EXPECT_GT(tills.captured(1).toInt(), 0) << report;
}

} // namespace
