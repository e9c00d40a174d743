/*
 * Exercises TfrmTransaksi's save flow through a small stock adjustment screen whose nested
 * TDocument writes a header, one line and the stock posting inside SaveDocument. The database
 * tests check that the commit comes before the "saved" message and the OnSaved callback, that a
 * failing statement or a dropped connection leaves no rows, no used number and the input intact,
 * that a print failure after the commit only warns, and that an after-saved hook closes the screen
 * instead of clearing it. The key tests need no database: Esc with and without typed input, Ctrl+S
 * only while Simpan can be pressed, and ShowEntry loading or clearing the document before the
 * screen shows.
 */
#include "KvDBModule.h"
#include "KvDocument.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvNumbering.h"
#include "TestServer.h"
#include "TransaksiForm.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A stock adjustment in its smallest form: header, one line, the stock posting.
class TfrmUjiPenyesuaian : public TfrmTransaksi {
public:
    // The memo edit is the screen's only input; btnSimpan stores Simpan's result in saved, which
    // the tests read afterwards.
    explicit TfrmUjiPenyesuaian(QWidget* parent = nullptr) : TfrmTransaksi(parent) {
        SetTitle(QStringLiteral("Penyesuaian Uji"));
        auto* layout = new QVBoxLayout(pnlTrans);
        edtMemo = new QLineEdit(pnlTrans);
        edtMemo->setObjectName(QStringLiteral("edtMemo"));
        layout->addWidget(edtMemo);
        layout->addStretch();
        connect(btnSimpan, &QPushButton::clicked, this, [this] { saved = Simpan(); });
    }

    // The adjustment as a document: a new number of "penyesuaian", header, one line, posting.
    class TDocument : public TKvDocument {
    public:
        // Keeps a pointer to the screen, which outlives the document: the document is created on
        // the stack inside Simpan.
        explicit TDocument(TfrmUjiPenyesuaian* screen) : m_screen(screen) {}
        TKvDocumentHeader Header() const override {
            return {QStringLiteral("stoktaking"), QStringLiteral("nostoktaking")};
        }
        // The numbering kind is the tempnomor row that counter() reads, so a failed save can be
        // checked for a number left used.
        QString NumberingKind() const override { return QStringLiteral("penyesuaian"); }
        QStringList GoodsToLock() const override { return {QStringLiteral("UJI-B1")}; }
        // The number is stored on the screen before any write, so a test can look for rows under
        // it even when the save fails. A lastStatement set by a test replaces the stock posting
        // call as the final statement.
        void Write(TKvDB* db, const QString& number) override {
            m_screen->number = number;
            db->Execute(
                QStringLiteral("insert into stoktaking (nostoktaking, tanggal, idtipe, memo, total, posting) "
                               "values (%1, '2024-03-15', 2, %2, 5000, 1)")
                    .arg(Quote(number), Quote(m_screen->edtMemo->text())));
            db->Execute(
                QStringLiteral("insert into stoktaking_detail (nostoktaking, nourut, kodebarang, idgudang, "
                               "namabarang, qty, harga) values (%1, 1, 'UJI-B1', 901, 'Barang Uji', 1, 5000)")
                    .arg(Quote(number)));
            if (m_screen->lastStatement)
                m_screen->lastStatement();
            else
                db->Execute(QStringLiteral("call sp_kartu_stok_taking(%1)").arg(Quote(number)));
        }
        void Saved(const QString& number) override { m_screen->savedNumber = number; }

    private:
        TfrmUjiPenyesuaian* m_screen;
    };

    // The callback passed to SaveDocument runs the print hook;
    // PrintFailureAfterTheCommitWarnsAndKeepsTheDocument throws from it to show a print failure
    // only warns.
    bool Simpan() {
        TDocument document(this);
        return SaveDocument(document, [this](const QString&) {
            if (print)
                print();
        });
    }

    // Counts clears, so tests can tell a screen cleared after a save from one closed or left as it
    // was.
    void OnClearForm() override {
        edtMemo->clear();
        ++cleared;
    }
    // "TIDAKADA" makes the load fail, as ShowEntryPreparesTheDocumentBeforeShowingIt needs; any
    // other key is put in the memo so the test can see it was loaded.
    void OnLoad(const QString& key) override {
        if (key == QLatin1String("TIDAKADA"))
            RaiseError(QStringLiteral("Data tidak ditemukan"));
        edtMemo->setText(key);
    }
    // Set by a test: the screen closes after a save and runs it.
    bool ClosesAfterSave() const override { return bool(afterSaved); }
    void OnAfterSaved() override { afterSaved(); }

    QLineEdit* edtMemo = nullptr;
    std::function<void()> afterSaved;
    std::function<void()> lastStatement; // the stock posting unless a test replaces it
    std::function<void()> print;
    QString number;
    QString savedNumber; // what the document was told after the commit
    bool saved = false;
    int cleared = 0;
};

class TransaksiFormTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        db()->Execute(
            QStringLiteral("insert ignore into gudang (idgudang, asalgudang) values (901, 'Gudang Uji')"));
        db()->Execute(QStringLiteral("insert ignore into barang (kodebarang, kode, nama, grup) "
                                     "values ('UJI-B1', 'UJI1', 'Barang Uji', 'Barang')"));
        // The form's statements go through TKvDB::instance(); it must be the fixture's connection,
        // or the counts below would read a different session.
        ASSERT_EQ(TKvDB::instance(), db());
    }

    static int counter() {
        return db()
            ->OpenScalar(QStringLiteral("select noakhir from tempnomor where tabel = 'penyesuaian'"),
                         ftInteger)
            .toInt();
    }
    // kartu_stok keys its rows by kodetransaksi, the other two tables by nostoktaking.
    static int count(const QString& table, const QString& number) {
        return db()
            ->OpenScalar(QStringLiteral("select count(*) from %1 where %2 = %3")
                             .arg(table,
                                  table == QLatin1String("kartu_stok") ? QStringLiteral("kodetransaksi")
                                                                       : QStringLiteral("nostoktaking"),
                                  Quote(number)),
                         ftInteger)
            .toInt();
    }
    // Whether another workstation sees the document: only a committed one is visible there.
    static bool committed(const QString& number) {
        // A separate connection cannot see uncommitted rows, so a count of 1 there means the
        // commit has already happened.
        auto other = otherWorkstation();
        return other
                   ->OpenScalar(QStringLiteral("select count(*) from stoktaking where nostoktaking = %1")
                                    .arg(Quote(number)),
                                ftInteger)
                   .toInt() == 1;
    }
};

TEST_F(TransaksiFormTest, SaveCommitsBeforeItSaysSavedThenClearsForTheNext) {
    TfrmUjiPenyesuaian screen;
    screen.show();
    int callbacks = 0;
    bool committedAtCallback = false;
    QObject registerScreen;
    // The callback checks the commit from inside itself, so it fails if OnSaved is called before
    // the document is committed.
    screen.SetOnSaved(&registerScreen, [&] {
        ++callbacks;
        committedAtCallback = committed(screen.number);
    });
    screen.edtMemo->setText(QStringLiteral("hitung ulang"));

    QStringList shown;
    bool committedAtMessage = false;
    // The replacement handler records every message and checks the commit at the moment the
    // message is shown; returning true answers any question with yes. The previous handler is
    // restored right after the click.
    const TMessageHandler previous = SetMessageHandler([&](TMsgKind, const QString& text) {
        shown << text;
        committedAtMessage = committed(screen.number);
        return true;
    });
    screen.btnSimpan->click();
    SetMessageHandler(previous);

    EXPECT_TRUE(screen.saved);
    EXPECT_EQ(screen.savedNumber, screen.number);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Data telah disimpan.")});
    EXPECT_TRUE(committedAtMessage);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(committedAtCallback);
    EXPECT_EQ(count(QStringLiteral("stoktaking_detail"), screen.number), 1);
    EXPECT_EQ(count(QStringLiteral("kartu_stok"), screen.number), 1);
    EXPECT_EQ(screen.cleared, 1);
    EXPECT_TRUE(screen.edtMemo->text().isEmpty());
    EXPECT_FALSE(screen.IsEdited()); // Esc on the cleared screen closes it without a question
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(screen.btnSimpan->isEnabled());
    EXPECT_FALSE(db()->InTransaction());
}

// Each case swaps the final statement of Write: one calls a stored procedure that does not exist,
// the other kills the form's own connection from a second connection so the commit cannot succeed.
TEST_F(TransaksiFormTest, FailedSaveLeavesNothingBehindAndKeepsTheInput) {
    struct Case {
        const char* name;
        std::function<void(TfrmUjiPenyesuaian&)> lastStatement;
    };
    const Case cases[] = {
        {"the stock posting fails",
         [](TfrmUjiPenyesuaian& s) {
             ExecuteSQL(QStringLiteral("call sp_kartu_stok_tidak_ada(%1)").arg(Quote(s.number)));
         }},
        // The server drops the connection before the commit: nothing was committed, so the
        // user must not be told it was saved, nor get a receipt.
        {"the commit fails",
         [](TfrmUjiPenyesuaian&) {
             // The id of the form's connection, so the second connection kills exactly that one.
             const quint64 id = db()->connectionId();
             auto other = otherWorkstation();
             other->Execute(QStringLiteral("KILL CONNECTION %1").arg(id));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int counterBefore = counter();
        TfrmUjiPenyesuaian screen;
        screen.show();
        int callbacks = 0;
        int prints = 0;
        screen.SetOnSaved(nullptr, [&] { ++callbacks; });
        screen.print = [&] { ++prints; };
        // The lambda captures the screen and the case by reference; both live until the end of
        // this iteration, after the save has run.
        screen.lastStatement = [&screen, &c] { c.lastStatement(screen); };
        screen.edtMemo->setText(QStringLiteral("selisih gudang"));

        TMessageRecorder messages;
        screen.btnSimpan->click();

        EXPECT_FALSE(screen.saved);
        // Exactly one message, a warning: neither the "saved" message nor a print runs after a
        // failed commit.
        ASSERT_EQ(messages.entries().size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(messages.entries().first().kind, TMsgKind::Warning);
        EXPECT_NE(messages.last(), QStringLiteral("Data telah disimpan."));
        EXPECT_EQ(prints, 0);
        EXPECT_EQ(callbacks, 0);
        EXPECT_EQ(screen.edtMemo->text(), QStringLiteral("selisih gudang"));
        EXPECT_EQ(screen.cleared, 0);
        EXPECT_TRUE(screen.isVisible());
        EXPECT_TRUE(screen.btnSimpan->isEnabled());
        EXPECT_FALSE(db()->InTransaction());

        // The next statement reconnects a dropped connection.
        EXPECT_EQ(counter(), counterBefore);
        ASSERT_FALSE(screen.number.isEmpty());
        EXPECT_EQ(count(QStringLiteral("stoktaking"), screen.number), 0);
        EXPECT_EQ(count(QStringLiteral("stoktaking_detail"), screen.number), 0);
        EXPECT_EQ(count(QStringLiteral("kartu_stok"), screen.number), 0);
    }
}

// The print hook throws only after the commit, so the document stays, the callback and the clear
// still run, and the failure is a second message of the Warning kind.
TEST_F(TransaksiFormTest, PrintFailureAfterTheCommitWarnsAndKeepsTheDocument) {
    TfrmUjiPenyesuaian screen;
    screen.show();
    int callbacks = 0;
    screen.SetOnSaved(nullptr, [&] { ++callbacks; });
    screen.print = [] { throw EKvError(QStringLiteral("Printer tidak siap")); };
    screen.edtMemo->setText(QStringLiteral("stok awal"));

    TMessageRecorder messages;
    screen.btnSimpan->click();

    EXPECT_TRUE(screen.saved);
    EXPECT_EQ(
        messages.texts(),
        (QStringList{QStringLiteral("Data telah disimpan."),
                     QStringLiteral("Tidak bisa mencetak nota\r\nPesan kesalahan : Printer tidak siap")}));
    ASSERT_EQ(messages.entries().size(), 2);
    EXPECT_EQ(messages.entries()[1].kind, TMsgKind::Warning);
    EXPECT_TRUE(committed(screen.number));
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(screen.cleared, 1);
}

// Setting afterSaved makes ClosesAfterSave true, so after the save the screen runs the hook and
// closes as Accepted instead of clearing.
TEST_F(TransaksiFormTest, AfterSavedHookClosesTheScreenInsteadOfClearingIt) {
    TfrmUjiPenyesuaian screen;
    screen.show();
    int afterSaved = 0;
    screen.afterSaved = [&] { ++afterSaved; };

    TMessageRecorder messages;
    screen.btnSimpan->click();

    EXPECT_TRUE(screen.saved);
    EXPECT_EQ(afterSaved, 1);
    EXPECT_EQ(screen.cleared, 0);
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(screen.result(), QDialog::Accepted);
}

// --- keys (no database needed) -------------------------------------------------------------

TEST(TransaksiFormKeys, EscInAnUntouchedScreenClosesWithoutAQuestion) {
    TfrmUjiPenyesuaian screen;
    // With AskThenClose, Esc asks only when the screen was edited; an untouched screen closes as
    // Rejected with no message.
    screen.SetBatalStep(TfrmTransaksi::TBatalStep::AskThenClose);
    screen.show();
    screen.edtMemo->setFocus(); // where the screen puts the focus when it opens
    TMessageRecorder messages;

    QTest::keyClick(screen.edtMemo, Qt::Key_Escape);

    EXPECT_TRUE(messages.entries().isEmpty());
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(screen.result(), QDialog::Rejected);
}

TEST(TransaksiFormKeys, EscAfterTypingAsksBeforeClosing) {
    TfrmUjiPenyesuaian screen;
    screen.SetBatalStep(TfrmTransaksi::TBatalStep::AskThenClose);
    screen.show();
    screen.edtMemo->setFocus();
    QTest::keyClicks(screen.edtMemo, QStringLiteral("x"));
    EXPECT_TRUE(screen.IsEdited());

    TMessageRecorder messages;
    // The first answer is no, so the screen stays open; the second answer is yes and Esc closes
    // it.
    messages.setNextAnswer(false);
    QTest::keyClick(screen.edtMemo, Qt::Key_Escape);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Anda yakin ingin membatalkan transaksi?")});
    EXPECT_TRUE(screen.isVisible());

    messages.setNextAnswer(true);
    QTest::keyClick(screen.edtMemo, Qt::Key_Escape);
    EXPECT_FALSE(screen.isVisible());
}

// Ctrl+S clicks btnSimpan only when the button is shown and enabled: view-only hides it and a
// disabled button takes no click, as while a save runs.
TEST(TransaksiFormKeys, CtrlSSavesOnlyWhileSimpanIsShownAndEnabled) {
    struct Case {
        const char* name;
        bool viewOnly;
        bool disabled;
        int clicks;
    };
    const Case cases[] = {
        {"entry", false, false, 1},
        {"view-only", true, false, 0},
        {"saving", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmTransaksi screen;
        auto* edit = new QLineEdit(screen.pnlTrans);
        screen.SetViewOnly(c.viewOnly);
        if (c.disabled)
            screen.btnSimpan->setEnabled(false);
        screen.show();
        // The shortcut only reaches a window that is active, so the screen is activated before the
        // key is sent.
        QApplication::setActiveWindow(&screen);
        edit->setFocus();
        QSignalSpy clicked(screen.btnSimpan, &QPushButton::clicked);

        QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);

        EXPECT_EQ(clicked.count(), c.clicks);
        EXPECT_EQ(screen.btnSimpan->isVisibleTo(&screen), !c.viewOnly);
    }
}

TEST(TransaksiFormShow, ShowEntryPreparesTheDocumentBeforeShowingIt) {
    // What the screen holds when it shows, then Batal.
    struct Seen {
        QString memo;
        int cleared = -1;
    } seen;
    // ShowEntry runs the screen modally, so the inspection is queued with singleShot before each
    // call and runs inside the modal loop; it records the memo and the clear count, then clicks
    // Batal so the call returns Rejected.
    auto look = [&seen] {
        QTimer::singleShot(0, [&seen] {
            auto* screen = dynamic_cast<TfrmUjiPenyesuaian*>(QApplication::activeModalWidget());
            if (!screen) {
                ADD_FAILURE() << "no entry screen shown";
                return;
            }
            seen = {screen->edtMemo->text(), screen->cleared};
            screen->btnBatal->click();
        });
    };

    look();
    // With a key the screen loads the document into the memo and is not cleared before it shows.
    EXPECT_EQ(ShowEntry<TfrmUjiPenyesuaian>(QStringLiteral("ST0000007")), QDialog::Rejected);
    EXPECT_EQ(seen.memo, QStringLiteral("ST0000007"));
    EXPECT_EQ(seen.cleared, 0);

    look();
    // With no key the screen is cleared once instead, for a new document.
    EXPECT_EQ(ShowEntry<TfrmUjiPenyesuaian>(QString()), QDialog::Rejected);
    EXPECT_EQ(seen.cleared, 1);

    // A document that cannot be loaded is reported and no screen is shown.
    TMessageRecorder messages;
    EXPECT_EQ(ShowEntry<TfrmUjiPenyesuaian>(QStringLiteral("TIDAKADA")), QDialog::Rejected);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Data tidak ditemukan")});
}

} // namespace
