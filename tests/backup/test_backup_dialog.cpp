// The backup group of the database settings dialog, as a user drives it: backup, verify and
// restore with their progress window, questions and log lines, and what a restore of the
// database in use does to the program.
#include "BackupFixture.h"
#include "BackupProgress.h"
#include "KvMessages.h"
#include "SettingDB.h"
#include "TypeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Fixture shared by all dialog tests: one shop database created for the whole suite, then for each
// test a fresh TKvDB connection whose settings live in a temporary folder, and a logged-in user
// filled in by hand.
class BackupDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps two runs of the suite on the same server from sharing,
        // or dropping, each other's shop.
        s_shop = QStringLiteral("lt_backupdlg_%1").arg(QCoreApplication::applicationPid());
        try {
            CreateShopDatabase(s_shop);
        } catch (const EKvError& e) {
            // A failed creation is recorded but does not stop the suite; each test then fails on
            // its own when it connects.
            ADD_FAILURE() << "Cannot create the shop: " << e.message().toStdString();
        }
    }
    static void TearDownTestSuite() {
        // The shop is dropped first, then every database LeftoverDatabases reports beside it, such
        // as the one a restore keeps the old data in; without this each run would leave such
        // databases on the server.
        DropDatabase(s_shop);
        for (const QString& name : LeftoverDatabases(TestTarget(), s_shop))
            DropDatabase(name);
    }

    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_db = std::make_unique<TKvDB>();
        // The same temporary folder serves as settings folder here and as backup folder in
        // openDialog, so nothing outside it is read or written and it vanishes with the fixture.
        m_db->setSettingsFolder(m_folder.path());
        const TestServerAddress a = TestServer();
        m_db->Reconnect(a.host, a.port, a.user, a.password, s_shop);
        // Cleared before the fields are set, so no field of a previous test's user stays behind.
        ClearUser();
        // Logged in as the shop's administrator (the base user, empty password): a restore
        // over the shop asks no administrator login.
        CurrentUser().iduser = 1;
        CurrentUser().idlevel = 1;
        CurrentUser().uname = QStringLiteral("admin");
    }
    void TearDown() override {
        // The user is cleared before the connection is released; the dialog, owned by the test
        // body, is already gone at this point.
        ClearUser();
        m_db.reset();
    }

    // The dialog on the shop, its connection tested and the backup folder set.
    std::unique_ptr<TfrmSettingDB> openDialog() {
        // Each call builds a new dialog; the tests keep it in a unique_ptr so it is destroyed
        // before TearDown releases the connection.
        auto dlg = std::make_unique<TfrmSettingDB>();
        dlg->LoadSettings();
        const TestServerAddress a = TestServer();
        // Unchecking the default server makes the dialog take the host and port typed below rather
        // than its own default.
        dlg->chkServerDefault->setChecked(false);
        dlg->edtServer->setText(a.host);
        dlg->edtPort->setText(QString::number(a.port));
        dlg->edtUsername->setText(a.user);
        dlg->edtPassword->setText(a.password);
        dlg->edtDatabase->setText(s_shop);
        dlg->edtDirBackup->setText(m_folder.path());
        // Clicking the connection test last is what enables the backup and restore buttons that
        // every test here then uses.
        dlg->btnTestKoneksi->click();
        return dlg;
    }

    static QStringList logLines(const TfrmSettingDB& dlg) {
        // Split on newlines so a whole log line can be matched with contains, while filter matches
        // part of a line.
        return dlg.mmoStatus->toPlainText().split(QLatin1Char('\n'));
    }

    static QString s_shop;
    QTemporaryDir m_folder;
    std::unique_ptr<TKvDB> m_db;
};

QString BackupDialogTest::s_shop;

// Whether seen appears in all, in the same order (the watch sees only the phases that last
// until the event loop turns).
bool inOrder(const QStringList& seen, const QStringList& all) {
    // Each seen entry is searched from the index of the previous match, so seen must be a
    // subsequence of all; seen {Memeriksa, Selesai} against the backup's four phases finds index
    // 0, then 3, and passes, while {Selesai, Memeriksa} fails. An empty seen passes, which is why
    // callers also check for one phase by name.
    qsizetype at = 0;
    for (const QString& s : seen) {
        at = all.indexOf(s, at);
        if (at < 0)
            return false;
    }
    return true;
}

// Records the progress window's phases while a task runs (it lives only as long as the task).
struct ProgressWatch {
    // Consecutive duplicates are never stored, so a phase seen over many ticks appears once.
    QStringList phases;
    QTimer timer;
    ProgressWatch() {
        // The lambda only runs while the task under test turns the event loop, since the test
        // itself never returns to it; the window is found among the top-level widgets because the
        // dialog creates it for the task's duration.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<TfrmBackupProgress*>(w); p && p->isVisible()) {
                    const QString phase = PhaseText(p->currentPhase());
                    if (phases.isEmpty() || phases.last() != phase)
                        phases.append(phase);
                }
        });
        // A one-millisecond interval gives the best chance to catch short phases; some can still
        // pass between two ticks.
        timer.start(1);
    }
};

// One pass through the whole cycle on the shop: back up, verify the new file, then restore it over
// the database in use while a second connection is open.
TEST_F(BackupDialogTest, BackupVerifyAndRestoreOfTheDatabaseInUse) {
    TMessageRecorder messages;
    auto dlg = openDialog();
    ASSERT_TRUE(dlg->btnBackupData->isEnabled());
    ASSERT_TRUE(dlg->btnRestoreData->isEnabled());
    // Before any backup exists in the temporary backup folder the label says there is none.
    EXPECT_EQ(dlg->lblBackupTerakhir->text(), QStringLiteral("Backup terakhir: belum ada di folder ini"));

    {
        ProgressWatch watch;
        dlg->btnBackupData->click();
        // Compared in order rather than for equality, because quick phases may pass between two
        // ticks of the watch.
        EXPECT_TRUE(inOrder(watch.phases, {QStringLiteral("Memeriksa"), QStringLiteral("Mencadangkan"),
                                           QStringLiteral("Memeriksa hasil"), QStringLiteral("Selesai")}))
            << watch.phases.join(u',').toStdString();
        // Guards against an empty or too short list passing the order check: the dump phase itself
        // must have been seen.
        EXPECT_TRUE(watch.phases.contains(QStringLiteral("Mencadangkan")))
            << watch.phases.join(u',').toStdString();
    }
    QStringList files;
    // Only backups of this shop on the test server's port are listed; exactly one must exist after
    // a single backup.
    for (const TBackupFile& f : BackupsInFolder(m_folder.path(), QString(), TestServer().port, s_shop))
        files.append(f.path);
    ASSERT_EQ(files.size(), 1) << dlg->mmoStatus->toPlainText().toStdString();
    EXPECT_TRUE(logLines(*dlg).contains(QStringLiteral("Mencoba proses backup database.... Selesai")))
        << dlg->mmoStatus->toPlainText().toStdString();
    EXPECT_TRUE(dlg->lblBackupTerakhir->text().startsWith(QStringLiteral("Backup terakhir: ")));
    EXPECT_FALSE(dlg->lblBackupTerakhir->text().contains(QStringLiteral("belum ada")));
    // messages.last() only gives the failure a readable text; the check is that no message box
    // appeared.
    EXPECT_TRUE(messages.entries().isEmpty()) << messages.last().toStdString();
    EXPECT_TRUE(dlg->btnBackupData->isEnabled());

    // The file chooser is replaced by a lambda returning the new backup, so verify and restore
    // pick it without a dialog; files outlives the dialog's use of it.
    dlg->setChooseBackupFile([&files] { return files.first(); });
    dlg->btnPeriksaBackup->click();
    EXPECT_TRUE(logLines(*dlg).filter(QStringLiteral("File backup baik:")).size() == 1)
        << dlg->mmoStatus->toPlainText().toStdString();

    // A change after the backup, which the restore takes back.
    m_db->Execute(QStringLiteral("INSERT INTO merk (merk) VALUES ('Sesudah backup')"));
    // This second connection is what makes the confirmation report one other workstation; it stays
    // open to the end of the test.
    const auto other = ConnectTestDB(s_shop); // another workstation
    int replaced = 0;
    // The previous handler is put back after the restore, so no later code calls into this lambda
    // after replaced goes out of scope.
    const auto previous = SetDatabaseReplacedHandler([&replaced] { ++replaced; });
    // One answer is queued, a yes to the restore's confirmation; the size check below proves no
    // second question was asked.
    messages.setNextAnswer(true);
    {
        ProgressWatch watch;
        dlg->btnRestoreData->click();
        EXPECT_TRUE(inOrder(watch.phases, {QStringLiteral("Memeriksa"), QStringLiteral("Memuat"),
                                           QStringLiteral("Memeriksa hasil"), QStringLiteral("Menukar"),
                                           QStringLiteral("Selesai")}))
            << watch.phases.join(u',').toStdString();
        EXPECT_TRUE(watch.phases.contains(QStringLiteral("Memuat"))) << watch.phases.join(u',').toStdString();
    }
    SetDatabaseReplacedHandler(previous);
    ASSERT_GE(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries().first().kind, TMsgKind::Confirm);
    EXPECT_EQ(
        messages.entries().first().text,
        QStringLiteral("Ada 1 workstation lain yang sedang terhubung ke database %1; transaksi yang belum "
                       "mereka simpan akan gagal.\r\n\r\n")
                .arg(s_shop) +
            QStringLiteral(
                "Proses ini akan mengganti isi database dengan isi file backup.\r\nData yang sudah "
                "ditimpa tidak dapat dikembalikan\r\nSebaiknya lakukan proses backup terlebih "
                "dahulu\r\nAnda yakin melanjutkan proses?"));
    EXPECT_EQ(messages.entries().size(), 1) << messages.last().toStdString();
    // The handler runs exactly once, because the restore replaced the database this program is
    // connected to.
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(logLines(*dlg).contains(QStringLiteral("Mencoba proses restore database.... Selesai")))
        << dlg->mmoStatus->toPlainText().toStdString();
    // Exactly one log line names the database the old data went to, and exactly one leftover
    // database exists, which TearDownTestSuite drops.
    EXPECT_EQ(logLines(*dlg).filter(QStringLiteral("Data lama disimpan di database ")).size(), 1);
    EXPECT_EQ(
        m_db->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM merk WHERE merk = 'Sesudah backup'"), ftInteger)
            .toInt(),
        0);
    EXPECT_EQ(LeftoverDatabases(TestTarget(), s_shop).size(), 1);
}

// Declining at either question must leave every table of the shop as it was.
TEST_F(BackupDialogTest, QuestionsDeclinedChangeNothing) {
    auto dlg = openDialog();
    const QString sqlFile = m_folder.filePath(QStringLiteral("lama.sql"));
    // A plain SQL file without manifest: after a yes to the restore the dialog asks a second
    // question about it.
    WriteAll(sqlFile, "INSERT INTO merk (merk) VALUES ('Dari file lama');\n");
    dlg->setChooseBackupFile([&sqlFile] { return sqlFile; });
    // Checksums taken once before both cases, so the comparison after the loop covers both.
    const auto sums = TableChecksums(s_shop);
    struct Case {
        const char* what;
        QList<bool> answers;
        int questions;
    };
    const Case cases[] = {
        {"no to the restore", {false}, 1},
        {"yes, then no to a file without manifest", {true, false}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder per case, so the message count of each case starts at zero.
        TMessageRecorder messages;
        for (bool a : c.answers)
            messages.setNextAnswer(a);
        dlg->btnRestoreData->click();
        // The first case stops at the first question; the second reaches the manifest question.
        ASSERT_EQ(messages.entries().size(), c.questions);
        if (c.questions == 2) {
            EXPECT_EQ(messages.last(),
                      QStringLiteral("File lama.sql tidak memiliki manifest, sehingga isinya tidak "
                                     "dapat diperiksa sepenuhnya sebelum dimuat.\r\nLanjutkan "
                                     "restore dari file ini?"));
            EXPECT_TRUE(
                logLines(*dlg).contains(QStringLiteral("Mencoba proses restore database.... Dibatalkan")));
        }
    }
    // An empty difference means no table changed in either case.
    EXPECT_EQ(Differences(sums, TableChecksums(s_shop)), "");
}

TEST_F(BackupDialogTest, AFailedBackupIsShownAndLogged) {
    TMessageRecorder messages;
    auto dlg = openDialog();
    // A subfolder that was never created, so the backup cannot start writing.
    dlg->edtDirBackup->setText(m_folder.filePath(QStringLiteral("tidak-ada")));
    dlg->btnBackupData->click();
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries().first().kind, TMsgKind::Error);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Backup gagal: folder backup ")))
        << messages.last().toStdString();
    // The message box text also appears as a whole line in the log.
    EXPECT_TRUE(logLines(*dlg).contains(messages.last()));
    EXPECT_TRUE(dlg->btnBackupData->isEnabled());
}

TEST_F(BackupDialogTest, BatalStopsABackupAndLeavesNoFile) {
    TMessageRecorder messages;
    auto dlg = openDialog();
    // Batal as soon as the dump runs.
    bool clicked = false;
    QTimer user;
    // Runs while the backup's task turns the event loop; the clicked flag makes sure Batal is
    // pressed only once, as soon as the dump phase shows.
    QObject::connect(&user, &QTimer::timeout, [&clicked] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TfrmBackupProgress*>(w);
                p && p->isVisible() && p->currentPhase() == TBackupPhase::Mencadangkan && !clicked) {
                clicked = true;
                p->btnBatal->click();
            }
    });
    user.start(1);
    dlg->btnBackupData->click();
    // Stopped once the backup click returns, so the timer does not fire during the checks.
    user.stop();
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(logLines(*dlg).contains(QStringLiteral("Mencoba proses backup database.... Dibatalkan")))
        << dlg->mmoStatus->toPlainText().toStdString();
    EXPECT_TRUE(messages.entries().isEmpty()) << messages.last().toStdString();
    // No file with xwb or lock in its name may remain in the backup folder after the cancel.
    EXPECT_EQ(FilesIn(m_folder.path()).filter(QRegularExpression(QStringLiteral("xwb|lock"))), QStringList());
    EXPECT_TRUE(dlg->btnBackupData->isEnabled());
}

// A user other than the one SetUp logs in, with only the id set after ClearUser.
TEST_F(BackupDialogTest, RestoreIsOfferedOnceTheConnectionWorks) {
    // Any user may reach it; the command asks for an administrator of the database it replaces.
    ClearUser();
    CurrentUser().iduser = 2;
    auto dlg = openDialog();
    EXPECT_TRUE(dlg->btnBackupData->isEnabled());
    EXPECT_TRUE(dlg->btnRestoreData->isEnabled());
    dlg->edtDatabase->setText(QStringLiteral("lt_backupdlg_belum_ada"));
    // Testing a database name that does not exist on the server must still leave restore and
    // verify enabled.
    dlg->btnTestKoneksi->click();
    EXPECT_TRUE(dlg->btnRestoreData->isEnabled());
    EXPECT_TRUE(dlg->btnPeriksaBackup->isEnabled());
}

} // namespace
