// The list frames driven through the positions list, as a user would: keys, clicks and the
// messages the screen shows.
#include "DataJabatan.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvFieldLinks.h"
#include "KvMessages.h"
#include "ListScreenDriver.h"
#include "PrintQt.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every right the list checks, joined into one set; SetUp grants it, and tests that need fewer
// rights call grant again with a smaller set before they open the form.
constexpr THakSet AllRights = haStatus | haTambah | haUbah | haHapus | haCetak;

// Each test starts from the same four positions with fixed ids (2 is Kepala Gudang, 4 is Sopir),
// with no employees, and with every right granted. Forms opened during the test are destroyed in
// TearDown.
class DataJabatanTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        // Employees go first, so no test inherits an employee who holds a position; such an
        // employee makes the delete tests report a refusal.
        db()->Execute(QStringLiteral("delete from karyawan"));
        db()->Execute(QStringLiteral("delete from jabatan"));
        // The ids are given explicitly because later checks compare against them, for example the
        // picker expecting id 2 and the change test reading id 4 back.
        db()->Execute(
            QStringLiteral("insert into jabatan (id, nama) values (1, 'Kasir'), (2, 'Kepala Gudang'), "
                           "(3, 'Admin Penjualan'), (4, 'Sopir')"));
        grant(AllRights);
    }

    void TearDown() override {
        // The list opened through openList is destroyed first. Then any other TfrmBase form still
        // open, such as one shown by the menu command or the picker, is deleted so the next test
        // finds none.
        m_form.reset();
        for (QWidget* w : OpenForms())
            if (qobject_cast<TfrmBase*>(w))
                delete w;
        ClearUser();
    }

    // Replaces, rather than adds to, the current user's rights under the list's menu id. Tests
    // call it before opening a form whose buttons or commands they check.
    static void grant(THakSet rights) { CurrentUser().hak[TfrmDataJabatan::MenuId] = rights; }

    // The list as its show routine leaves it, active with the focus in it.
    TfrmDataJabatan* openList() {
        // Assigning a new form destroys the one opened earlier in the same test; the rights test
        // relies on this to get a fresh list for each case.
        m_form = std::make_unique<TfrmDataJabatan>();
        m_form->OpenList();
        m_form->show();
        m_form->activateWindow();
        // Keys sent before the window is active could go elsewhere. EXPECT rather than ASSERT is
        // used so the form pointer is still returned when activation times out.
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
        // The grid gets the focus because several tests send Insert, F2, Return or Escape to it
        // directly.
        m_form->dbgDaftar->setFocus();
        return m_form.get();
    }

    // Reads the names through the view model in display order, so the result reflects the current
    // keyword filter and sort, not the table contents.
    static QStringList names(TfrmData* f) {
        QStringList result;
        // The model column is taken from the dataset's field index, so this relies on the model
        // columns following the dataset fields one to one.
        const int col = f->qryDaftar->fieldIndex(QStringLiteral("nama"));
        for (int row = 0; row < f->dsDaftar->rowCount(); ++row)
            result << f->dsDaftar->index(row, col).data().toString();
        return result;
    }

    // Counts straight from the database, bypassing the form. The condition is pasted into the SQL
    // as is; the default "true" counts every row.
    static qint64 countJabatan(const QString& where = QStringLiteral("true")) {
        return db()
            ->OpenScalar(QStringLiteral("select count(*) from jabatan where ") + where, ftLargeint)
            .toLongLong();
    }

    // Statements the server has run on this connection so far.
    static qint64 selectsRun() {
        // The SHOW STATUS result has the variable name in column 0 and its value in column 1,
        // hence value(0, 1) on the single row.
        auto q = OpenReadOnlyQuery(QStringLiteral("show session status like 'Com_select'"));
        return q->value(0, 1).toLongLong();
    }

    static QWidget* focused() { return QApplication::focusWidget(); }

    // Records every message the screen shows, in order. setNextAnswer scripts the reply to the
    // next question, and clear empties the record.
    TMessageRecorder messages;
    // Only the list opened through openList is owned here; forms opened by the menu command or the
    // picker are left to TearDown's sweep.
    std::unique_ptr<TfrmDataJabatan> m_form;
};

// A modal pick, its dialog driven by steps once it shows.
TJabatanPick pickWith(const QString& keyword, const std::function<void(TfrmDataJabatan*)>& steps) {
    // The steps must be registered before PickJabatan runs, because PickJabatan blocks in the
    // modal dialog until the steps close it, and then returns what was picked.
    whenModalShows<TfrmDataJabatan>(steps);
    return PickJabatan(keyword);
}

TEST_F(DataJabatanTest, TypingRereadsTheListOnceAfterTheLastKey) {
    TfrmDataJabatan* f = openList();
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("4 data"));
    // The baseline is taken after the list is open, so the initial read is not counted.
    const qint64 before = selectsRun();

    // Three keystrokes, each restarting the search timer. The timer stays active, and no read
    // happens until it fires.
    QTest::keyClicks(f->edtKeyword, QStringLiteral("sop"));
    EXPECT_TRUE(f->tmrCari->isActive());
    EXPECT_EQ(selectsRun(), before) << "no re-read while typing";

    // Once the timer has stopped, exactly one select must have run, filtering on the full text
    // "sop".
    ASSERT_TRUE(waitUntil([f] { return !f->tmrCari->isActive(); }));
    EXPECT_EQ(selectsRun(), before + 1);
    EXPECT_EQ(names(f), QStringList{QStringLiteral("Sopir")});
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("1 data"));
}

TEST_F(DataJabatanTest, KeywordFilterMatchesTheRowTextAsTyped) {
    struct Case {
        const char* keyword;
        QStringList expected;
    };
    const QStringList all{"Kasir", "Kepala Gudang", "Admin Penjualan", "Sopir"};
    // The search matches the text as typed, case-insensitively. "gudang " finds nothing because
    // "Kepala Gudang" ends right after "Gudang", while "kepala " matches the blank inside the
    // name.
    const Case cases[] = {
        {"kepala", {"Kepala Gudang"}},
        {"KASIR", {"Kasir"}},
        {"kepala ", {"Kepala Gudang"}}, // the blank inside the name
        {"gudang ", {}},                // a trailing blank is searched for, not trimmed
        {"   ", all},                   // blanks only: no filter
        {"1|kas", {"Kasir"}},           // "|" joins the id and the name
        {"kasir|", {"Kasir"}},
    };
    TfrmDataJabatan* f = openList();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        // The edit is cleared before each case so the keyword is the case's text alone; the wait
        // after typing covers any timer the clearing started.
        f->edtKeyword->clear();
        QTest::keyClicks(f->edtKeyword, QString::fromUtf8(c.keyword));
        ASSERT_TRUE(waitUntil([f] { return !f->tmrCari->isActive(); }));
        EXPECT_EQ(names(f), c.expected);
        // The footer count follows the filtered rows; for the all-blanks case it shows 4 data.
        EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("%1 data").arg(c.expected.size()));
    }
}

TEST_F(DataJabatanTest, TitleClickSortsAndASecondClickReverses) {
    TfrmDataJabatan* f = openList();
    QHeaderView* header = f->dbgDaftar->horizontalHeader();
    const int section = f->qryDaftar->fieldIndex(QStringLiteral("nama"));
    ASSERT_FALSE(header->isSectionHidden(section));
    EXPECT_EQ(header->model()->headerData(section, Qt::Horizontal).toString(),
              QStringLiteral("Nama Jabatan"));
    // The click point is the middle of the Nama Jabatan title, in viewport coordinates, which is
    // what mouseClick on the header viewport expects.
    const QPoint title(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                       header->height() / 2);

    // The first click sorts ascending by name and the second reverses it; names reads the model,
    // so this checks the order the user sees.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(names(f), (QStringList{"Admin Penjualan", "Kasir", "Kepala Gudang", "Sopir"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    EXPECT_EQ(names(f), (QStringList{"Sopir", "Kepala Gudang", "Kasir", "Admin Penjualan"}));
    // A re-read keeps the order, and the columns as the user left them.
    f->SetColumns({{QStringLiteral("nama"), QStringLiteral("Nama Jabatan")},
                   {QStringLiteral("id"), QStringLiteral("Id")}});
    // The width is set after SetColumns so the refresh is what must preserve it.
    header->resizeSection(section, 250);
    f->_Refresh->trigger();
    EXPECT_EQ(header->sectionSize(section), 250);
    EXPECT_EQ(names(f).first(), QStringLiteral("Sopir"));
    EXPECT_FALSE(header->isSectionHidden(section));
    // tgledit is not among the columns passed to SetColumns, and it is expected to stay hidden
    // after the re-read.
    EXPECT_TRUE(header->isSectionHidden(f->qryDaftar->fieldIndex(QStringLiteral("tgledit"))));
}

TEST_F(DataJabatanTest, AddChangeCancelAndCloseWithTheKeyboard) {
    TfrmDataJabatan* f = openList();
    QLineEdit* edtNama = f->findChild<QLineEdit*>(QStringLiteral("edtNama"));
    ASSERT_NE(edtNama, nullptr);
    EXPECT_TRUE(edtNama->isReadOnly());

    // A new row: the edit writable in the editing colour, with the focus.
    QTest::keyClick(f->dbgDaftar, Qt::Key_Insert);
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
    EXPECT_TRUE(f->pnlDetail->isVisible());
    EXPECT_FALSE(edtNama->isReadOnly());
    EXPECT_EQ(edtNama->palette().color(QPalette::Base), QColor(0xFF, 0xFB, 0xF0));
    EXPECT_EQ(focused(), edtNama);
    // Picking is disabled while a row is being inserted.
    EXPECT_FALSE(f->_Pilih->isEnabled());

    // Saving it empty: the warning, the focus back on the edit, nothing written.
    QTest::keyClick(edtNama, Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S on an empty name gives the required-field warning. The dataset stays in insert, the
    // focus returns to the edit, and the table still holds four rows.
    EXPECT_EQ(messages.last(), QStringLiteral("Nama Jabatan harus diisi"));
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
    EXPECT_EQ(focused(), edtNama);
    EXPECT_EQ(countJabatan(), 4);

    // Enter in the last detail edit moves to Simpan and does not save; Enter there saves.
    QTest::keyClicks(edtNama, QStringLiteral("Pramuniaga"));
    // Enter only moves the focus from the last detail edit to the save button; the state is still
    // insert, so nothing has been posted yet.
    QTest::keyClick(edtNama, Qt::Key_Return);
    EXPECT_EQ(focused(), f->btnPost);
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);

    // Enter on the save button posts the row. The list is re-read to show five rows with the new
    // row current, and the edit returns to read-only with its normal colour.
    QTest::keyClick(f->btnPost, Qt::Key_Return);
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
    EXPECT_EQ(countJabatan(QStringLiteral("nama = 'Pramuniaga'")), 1);
    EXPECT_EQ(f->qryDaftar->fieldByName(QStringLiteral("nama")).asString(), QStringLiteral("Pramuniaga"));
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("5 data"));
    EXPECT_TRUE(edtNama->isReadOnly());
    EXPECT_NE(edtNama->palette().color(QPalette::Base), QColor(0xFF, 0xFB, 0xF0));

    // A change given up with Esc: the old name is back and the screen stays; Esc again closes.
    f->dbgDaftar->setFocus();
    QTest::keyClick(f->dbgDaftar, Qt::Key_F2);
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsEdit);
    edtNama->selectAll();
    QTest::keyClicks(edtNama, QStringLiteral("Pramuniaga Senior"));
    // The save question that Escape raises during an edit is answered No, which discards the
    // change instead of posting it.
    messages.setNextAnswer(TAnswer::No);
    QTest::keyClick(edtNama, Qt::Key_Escape);
    EXPECT_EQ(messages.last(), QStringLiteral("Simpan perubahan?"));
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
    EXPECT_EQ(edtNama->text(), QStringLiteral("Pramuniaga"));
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(countJabatan(QStringLiteral("nama = 'Pramuniaga Senior'")), 0);
    // With the dataset back in browse, Escape in the grid closes the screen instead of cancelling
    // anything.
    QTest::keyClick(f->dbgDaftar, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    // Exactly two messages are expected over the whole test: the empty-name warning and the save
    // question. The joined texts are printed when the count is wrong.
    EXPECT_TRUE(messages.texts().size() == 2) << messages.texts().join(QLatin1Char('/')).toStdString();
}

// Return in the grid while browsing neither starts an edit nor moves the focus.
TEST_F(DataJabatanTest, EnterInTheGridKeepsTheFocusThere) {
    TfrmDataJabatan* f = openList();
    f->dbgDaftar->setFocus();
    QTest::keyClick(f->dbgDaftar, Qt::Key_Return);
    EXPECT_EQ(focused(), f->dbgDaftar);
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
}

TEST_F(DataJabatanTest, ChangingARowWritesIt) {
    TfrmDataJabatan* f = openList();
    // locate makes Sopir the current row, so the edit command changes that row.
    ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("nama"), QStringLiteral("Sopir")));
    f->_Edit->trigger();
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsEdit);
    f->edtNama->selectAll();
    QTest::keyClicks(f->edtNama, QStringLiteral("Sopir Ekspedisi"));
    f->btnPost->click();
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
    EXPECT_EQ(db()->OpenScalar(QStringLiteral("select nama from jabatan where id = 4"), ftString).toString(),
              QStringLiteral("Sopir Ekspedisi"));
    // The id after posting is still 4, which shows the row was updated in place and not inserted
    // as a new one.
    EXPECT_EQ(f->qryDaftar->fieldByName(QStringLiteral("id")).asInteger(), 4);
}

// Posting while a keyword filters the list empties the keyword and re-reads the full list, so the
// new row is visible: the footer goes from 1 data to 5 data.
TEST_F(DataJabatanTest, PostingUnderAKeywordClearsIt) {
    TfrmDataJabatan* f = openList();
    QTest::keyClicks(f->edtKeyword, QStringLiteral("sopir"));
    ASSERT_TRUE(waitUntil([f] { return !f->tmrCari->isActive(); }));
    ASSERT_EQ(f->ftrDaftar->text(), QStringLiteral("1 data"));

    f->_Insert->trigger();
    QTest::keyClicks(f->edtNama, QStringLiteral("Satpam"));
    f->btnPost->click();
    EXPECT_TRUE(f->edtKeyword->text().isEmpty());
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("5 data"));
    EXPECT_EQ(f->qryDaftar->fieldByName(QStringLiteral("nama")).asString(), QStringLiteral("Satpam"));
}

TEST_F(DataJabatanTest, DeletingAsksFirst) {
    TfrmDataJabatan* f = openList();
    ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("nama"), QStringLiteral("Sopir")));

    // Declining the confirmation leaves the table untouched. The bool overload is used here, while
    // the edit test answers with TAnswer::No.
    messages.setNextAnswer(false);
    f->_Delete->trigger();
    EXPECT_EQ(messages.last(), QStringLiteral("Yakin ingin menghapus data?"));
    EXPECT_EQ(countJabatan(), 4);

    // A yes answer deletes Sopir from both the table and the list, and the footer drops to 3 data.
    messages.setNextAnswer(true);
    f->_Delete->trigger();
    EXPECT_EQ(countJabatan(), 3);
    EXPECT_FALSE(names(f).contains(QStringLiteral("Sopir")));
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("3 data"));
}

TEST_F(DataJabatanTest, APositionAnEmployeeHoldsIsNotDeleted) {
    db()->Execute(QStringLiteral("insert into karyawan (nik, nama, idjabatan) values ('K001', 'Budi', 1)"));
    TfrmDataJabatan* f = openList();
    ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("nama"), QStringLiteral("Kasir")));
    messages.setNextAnswer(true);
    f->_Delete->trigger();
    // The confirmation comes first and the refusal second. Afterwards the row is still in the
    // table and in the list, and it remains the current row.
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("Yakin ingin menghapus data?"),
                           QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses")}));
    EXPECT_EQ(countJabatan(QStringLiteral("id = 1")), 1);
    EXPECT_TRUE(names(f).contains(QStringLiteral("Kasir")));
    EXPECT_EQ(f->qryDaftar->fieldByName(QStringLiteral("nama")).asString(), QStringLiteral("Kasir"));
}

// Database refusals on post and delete reach the user translated, and the row stays as it was
// for correction (here the server refuses through a unique key and a foreign key on positions).
TEST_F(DataJabatanTest, DatabaseRefusalsAreTranslatedAndTheRowStays) {
    // The unique key makes the server refuse a second Kasir. The tugas row points at position 2,
    // so deleting Kepala Gudang is refused through the foreign key; no employee holds it, since
    // SetUp emptied karyawan.
    db()->Execute(QStringLiteral("alter table jabatan add unique key nama_unik (nama)"));
    db()->Execute(QStringLiteral("create table tugas (id int primary key, idjabatan int, "
                                 "foreign key (idjabatan) references jabatan (id)) engine=InnoDB"));
    db()->Execute(QStringLiteral("insert into tugas values (1, 2)"));
    // The destructor runs on every exit from the test, including an ASSERT returning early, so the
    // extra key and table never reach later tests.
    struct Undo {
        ~Undo() {
            db()->Execute(QStringLiteral("drop table if exists tugas"));
            db()->Execute(QStringLiteral("alter table jabatan drop key nama_unik"));
        }
    } undo;

    TfrmDataJabatan* f = openList();
    f->_Insert->trigger();
    QTest::keyClicks(f->edtNama, QStringLiteral("Kasir"));
    f->btnPost->click();
    // The translated heading is followed by the server's own text, which carries the duplicate-key
    // detail.
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Terjadi duplikasi data\r\nPesan : ")));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("Duplicate entry")));
    // After the refusal the row stays in insert with the typed name, so the user can correct it
    // and post again.
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
    EXPECT_EQ(f->edtNama->text(), QStringLiteral("Kasir"));
    f->edtNama->clear();
    QTest::keyClicks(f->edtNama, QStringLiteral("Kasir Senior"));
    f->btnPost->click();
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
    // The corrected name posts, giving five rows.
    EXPECT_EQ(countJabatan(), 5);

    ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("nama"), QStringLiteral("Kepala Gudang")));
    messages.setNextAnswer(true);
    f->_Delete->trigger();
    EXPECT_EQ(messages.last(),
              QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses"));
    EXPECT_TRUE(names(f).contains(QStringLiteral("Kepala Gudang")));
    EXPECT_EQ(countJabatan(QStringLiteral("id = 2")), 1);
}

// Each case lacks either the command's own right or the status right. Opening a fresh list per
// case lets each one start from its own rights.
TEST_F(DataJabatanTest, CommandsNeedTheirRightAndTheStatusRight) {
    struct Case {
        const char* name;
        THakSet rights;
        const char* action;
    };
    const Case cases[] = {
        {"add without the add right", haStatus | haUbah | haHapus, "_Insert"},
        {"add without the status right", haTambah, "_Insert"},
        {"change without the change right", haStatus | haTambah, "_Edit"},
        {"delete without the delete right", haStatus | haTambah, "_Delete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rights are set before openList so the new form's buttons follow them; openList also
        // destroys the previous case's form.
        grant(c.rights);
        TfrmDataJabatan* f = openList();
        // Cleared after opening, so only messages caused by the command are compared.
        messages.clear();
        auto* action = f->findChild<QAction*>(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->isEnabled());
        // Even when reached past the disabled button, the command refuses.
        RunCommand([&] {
            // The case's action is matched by pointer against the form's own action members to
            // choose which Execute method to call.
            if (action == f->_Insert)
                f->InsertExecute();
            else if (action == f->_Edit)
                f->EditExecute();
            else
                f->DeleteExecute();
        });
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("Anda tidak diperkenankan mengakses perintah ini")});
        EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
        EXPECT_EQ(countJabatan(), 4);
    }
}

TEST_F(DataJabatanTest, TheMenuOpensOneListAndOnlyWithTheStatusRight) {
    // Every right except status, so the menu command refuses to open the list.
    grant(haTambah | haUbah | haHapus | haCetak);
    RunCommand(ShowDataJabatan);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Anda tidak diperkenankan mengakses menu ini")});
    EXPECT_FALSE(IsFormOpen(QStringLiteral("TfrmDataJabatan"), qApp, true));

    grant(AllRights);
    // Running the command twice must reuse the first list: only one TfrmDataJabatan is counted
    // among the open forms.
    RunCommand(ShowDataJabatan);
    RunCommand(ShowDataJabatan);
    int open = 0;
    for (QWidget* w : OpenForms())
        open += qobject_cast<TfrmDataJabatan*>(w) != nullptr;
    EXPECT_EQ(open, 1);
    auto* f = qobject_cast<TfrmDataJabatan*>(FindForm(QStringLiteral("TfrmDataJabatan"), qApp, true));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("4 data"));

    // Closing frees it.
    f->close();
    // The form is freed through a deferred delete; sending the posted DeferredDelete events now
    // lets IsFormOpen see it gone without waiting for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(IsFormOpen(QStringLiteral("TfrmDataJabatan"), qApp, true));
}

// In the program the list lives in a sub-window of the main window's MDI area, where it is no
// window of its own; its keys must work there too.
TEST_F(DataJabatanTest, KeysWorkInAChildWindowOfTheMainWindow) {
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // The hook decides where forms from the show routine go. This one makes them close-deleting
    // MDI sub-windows. The previous hook is restored right after the single command, before any
    // ASSERT can return early.
    const TChildFormHost previous = SetChildFormHost([area](TfrmBase* form) {
        form->setAttribute(Qt::WA_DeleteOnClose);
        area->addSubWindow(form)->show();
    });
    RunCommand(ShowDataJabatan);
    SetChildFormHost(previous);
    // QPointer turns null when the form is deleted, which is how the end of the test sees that
    // Escape closed and freed it.
    QPointer<TfrmDataJabatan> f =
        qobject_cast<TfrmDataJabatan*>(FindForm(QStringLiteral("TfrmDataJabatan"), qApp, true));
    ASSERT_TRUE(f);
    // Inside the sub-window the list is no window of its own, which is the case the keys must work
    // in.
    ASSERT_FALSE(f->isWindow());
    f->dbgDaftar->setFocus();

    QTest::keyClick(f->dbgDaftar, Qt::Key_F2);
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsEdit);
    EXPECT_EQ(focused(), f->edtNama);
    // Enter moves the focus off the name edit while the edit stays in progress; the following
    // Escape then cancels it back to browse.
    QTest::keyClick(f->edtNama, Qt::Key_Return);
    EXPECT_NE(focused(), f->edtNama);
    QTest::keyClick(f->edtNama, Qt::Key_Escape);
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
    QTest::keyClick(f->dbgDaftar, Qt::Key_Escape);
    // WA_DeleteOnClose, set by the hook, queues the deletion; flushing DeferredDelete events makes
    // it happen before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f.isNull());
}

TEST_F(DataJabatanTest, PickerReturnsTheChosenRow) {
    struct Case {
        const char* name;
        std::function<void(TfrmDataJabatan*)> choose;
    };
    // Three ways of choosing the current row; each must return the same row.
    const Case cases[] = {
        {"Enter in the keyword box, then Enter on Pilih",
         [](TfrmDataJabatan* dlg) {
             QTest::keyClick(dlg->edtKeyword, Qt::Key_Return);
             EXPECT_EQ(focused(), dlg->btnPilih);
             QTest::keyClick(dlg->btnPilih, Qt::Key_Return);
         }},
        {"Down into the grid, then Enter",
         [](TfrmDataJabatan* dlg) {
             QTest::keyClick(dlg->edtKeyword, Qt::Key_Down);
             EXPECT_EQ(focused(), dlg->dbgDaftar);
             QTest::keyClick(dlg->dbgDaftar, Qt::Key_Return);
         }},
        {"Ctrl+Enter",
         [](TfrmDataJabatan* dlg) { QTest::keyClick(dlg->edtKeyword, Qt::Key_Return, Qt::ControlModifier); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The keyword kepala leaves one row, Kepala Gudang with id 2. Before choosing, each case
        // checks that the dialog is in pick mode with the keyword filled in and the focus in the
        // keyword box.
        const TJabatanPick pick = pickWith(QStringLiteral("kepala"), [&](TfrmDataJabatan* dlg) {
            EXPECT_TRUE(dlg->pickMode());
            EXPECT_TRUE(dlg->btnPilih->isVisible());
            EXPECT_FALSE(dlg->btnRefresh->isVisible());
            EXPECT_EQ(dlg->edtKeyword->text(), QStringLiteral("kepala"));
            EXPECT_EQ(dlg->ftrDaftar->text(), QStringLiteral("1 data"));
            EXPECT_EQ(focused(), dlg->edtKeyword);
            c.choose(dlg);
        });
        EXPECT_EQ(pick.id.toInt(), 2);
        EXPECT_EQ(pick.nama, QStringLiteral("Kepala Gudang"));
    }

    // Escape in the keyword box closes without a choice, giving a null pick and no message.
    const TJabatanPick none = pickWith(QStringLiteral("kepala"), [](TfrmDataJabatan* dlg) {
        QTest::keyClick(dlg->edtKeyword, Qt::Key_Escape);
    });
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(DataJabatanTest, NewDataPickStartsOnANewRow) {
    // PickNewData opens the dialog with an empty keyword and a new row already being inserted,
    // with the focus in the name edit.
    const TJabatanPick pick = pickWith(QString::fromLatin1(PickNewData), [](TfrmDataJabatan* dlg) {
        EXPECT_TRUE(dlg->edtKeyword->text().isEmpty());
        EXPECT_EQ(dlg->qryDaftar->state(), TKvDataset::dsInsert);
        EXPECT_EQ(focused(), dlg->edtNama);
        QTest::keyClicks(dlg->edtNama, QStringLiteral("Satpam"));
        // Ctrl+S posts the new row, which becomes current, so Return in the grid then picks it.
        QTest::keyClick(dlg->edtNama, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(dlg->qryDaftar->state(), TKvDataset::dsBrowse);
        QTest::keyClick(dlg->dbgDaftar, Qt::Key_Return);
    });
    EXPECT_EQ(pick.nama, QStringLiteral("Satpam"));
    // The returned id is compared with the one the database assigned to the new name.
    EXPECT_EQ(pick.id.toLongLong(),
              db()->OpenScalar(QStringLiteral("select id from jabatan where nama = 'Satpam'"), ftLargeint)
                  .toLongLong());
}

TEST_F(DataJabatanTest, PickerFollowsTheUsersRights) {
    // Without the add right "NewData" opens the list without a new row.
    grant(haStatus);
    // With only the status right, no new row is started, but the command buttons stay visible.
    pickWith(QString::fromLatin1(PickNewData), [](TfrmDataJabatan* dlg) {
        EXPECT_EQ(dlg->qryDaftar->state(), TKvDataset::dsBrowse);
        EXPECT_TRUE(dlg->pnlButton->isVisible());
    });
    // Without the status right the command buttons are gone; picking still works.
    grant(0);
    // With no rights at all, the command panel is hidden and adding is disabled. Ctrl+Enter still
    // picks the filtered row without showing any message.
    const TJabatanPick pick = pickWith(QStringLiteral("sopir"), [](TfrmDataJabatan* dlg) {
        EXPECT_FALSE(dlg->pnlButton->isVisible());
        EXPECT_FALSE(dlg->_Insert->isEnabled());
        QTest::keyClick(dlg->edtKeyword, Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_EQ(pick.nama, QStringLiteral("Sopir"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

} // namespace
