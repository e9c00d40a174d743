// The level screen and its rights grid, driven as a user would, with the rights read back
// through the login.
#include "DataUserLevel.h"
#include "KvComponents.h"
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "Login.h"
#include "PrintQt.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DataUserLevelTest : public ShopDbTest {
protected:
    // Runs on the suite's shared database, so every test starts from the same rights.
    void SetUp() override {
        ShopDbTest::SetUp();
        // The base levels and users with the rights a new database gives them; nothing else.
        db()->Execute(QStringLiteral("delete from user where iduser > 2"));
        db()->Execute(QStringLiteral("delete from user_level where idlevel > 2"));
        // After all rights are deleted, EnsureLevelRights gives level 1 its rows again, and level
        // 2 gets a single row, for menu 20, with all five flags set.
        db()->Execute(QStringLiteral("delete from user_hakakses"));
        EnsureLevelRights(1, db());
        db()->Execute(QStringLiteral("INSERT INTO `user_hakakses` VALUES(2,20,1,1,1,1,1)"));
        ASSERT_TRUE(login(QStringLiteral("admin"), QString()));
    }

    void TearDown() override {
        m_form.reset();
        ClearUser();
    }

    static bool login(const QString& uname, const QString& password) {
        // A local recorder keeps the login's own messages out of the fixture's messages; the
        // return says whether the login was accepted.
        TMessageRecorder quiet;
        TfrmLogin dlg;
        dlg.edtUsername->setText(uname);
        dlg.edtPassword->setText(password);
        dlg.btnOK->click();
        return dlg.result() == QDialog::Accepted;
    }

    // A level of our own with its rights rows, and a user of it with an empty password.
    static int addLevel(const QString& name, const QString& uname = QString()) {
        db()->Execute(QStringLiteral("insert into user_level (namalevel) values (") + Quote(name) +
                      QLatin1Char(')'));
        const int level = int(db()->lastInsertId());
        // EnsureLevelRights gives the level its MenuCount rights rows, each unchecked, as the
        // deletion test counts them.
        EnsureLevelRights(level, db());
        if (!uname.isEmpty())
            db()->Execute(QStringLiteral("insert into user (uname, nama, pwd, idlevel, aktif) values (") +
                          Quote(uname) + QStringLiteral(", ") + Quote(uname) +
                          QStringLiteral(", md5(''), %1, 1)").arg(level));
        return level;
    }

    static qint64 count(const QString& sql) { return db()->OpenScalar(sql, ftLargeint).toLongLong(); }

    // The stored rights of a level's menu as the login builds them.
    static THakSet stored(int level, int menu) {
        // stored reads the five flags into a THakSet through HakSetFromFlags. A missing row gives
        // 0: for example, level 1's menu 30 after it was deleted and before the screen restores
        // it.
        auto q = OpenReadOnlyQuery(
            QStringLiteral("select status, tambah, ubah, hapus, cetak from user_hakakses where idlevel=%1 "
                           "and idmenu=%2")
                .arg(level)
                .arg(menu));
        if (!q || q->isEmpty())
            return 0;
        return HakSetFromFlags(q->value(0, 0).toInt() == 1, q->value(0, 1).toInt() == 1,
                               q->value(0, 2).toInt() == 1, q->value(0, 3).toInt() == 1,
                               q->value(0, 4).toInt() == 1);
    }

    TfrmDataUserLevel* openList() {
        m_form = std::make_unique<TfrmDataUserLevel>();
        m_form->resize(1200, 900);
        m_form->OpenList();
        m_form->show();
        m_form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
        return m_form.get();
    }

    static void selectLevel(TfrmDataUserLevel* f, int level) {
        ASSERT_TRUE(f->qryDaftar->locate(QStringLiteral("idlevel"), level));
    }

    // The grid cell of a menu's right ("Status" ... "Cetak", or the menu name).
    static QModelIndex cell(TfrmDataUserLevel* f, int menu, const QString& field) {
        // Rows are found by idmenu rather than by position, because sorting by menu name reorders
        // them; an unknown menu gives an invalid index, which click and doubleClick assert
        // against.
        const int menuCol = f->qryHakAkses->fieldIndex(QStringLiteral("idmenu"));
        for (int row = 0; row < f->dsHakAkses->rowCount(); ++row)
            if (f->qryHakAkses->value(row, menuCol).toInt() == menu)
                return f->dsHakAkses->index(row, f->qryHakAkses->fieldIndex(field));
        return {};
    }

    static QPoint centre(TfrmDataUserLevel* f, const QModelIndex& index) {
        // The row is scrolled into view first, so the centre point falls inside the viewport.
        f->dbgHakAkses->scrollTo(index);
        return f->dbgHakAkses->visualRect(index).center();
    }

    static void click(TfrmDataUserLevel* f, int menu, const QString& field) {
        const QModelIndex index = cell(f, menu, field);
        ASSERT_TRUE(index.isValid());
        QTest::mouseClick(f->dbgHakAkses->viewport(), Qt::LeftButton, {}, centre(f, index));
    }

    // A double click as the window system delivers it: a click, then the double click.
    static void doubleClick(TfrmDataUserLevel* f, int menu, const QString& field) {
        const QModelIndex index = cell(f, menu, field);
        ASSERT_TRUE(index.isValid());
        const QPoint at = centre(f, index);
        QTest::mouseClick(f->dbgHakAkses->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f->dbgHakAkses->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(f->dbgHakAkses->viewport(), Qt::LeftButton, {}, at);
    }

    static void clickTitle(TfrmDataUserLevel* f, const QString& field) {
        QHeaderView* header = f->dbgHakAkses->horizontalHeader();
        const int section = f->qryHakAkses->fieldIndex(field);
        ASSERT_GE(section, 0);
        // The click goes to the middle of the section, in the header viewport's coordinates.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                                 header->height() / 2));
    }

    static QStringList menuNames(TfrmDataUserLevel* f) {
        QStringList names;
        const int col = f->qryHakAkses->fieldIndex(QStringLiteral("menuname"));
        // Reads the names through the model in display order, so the list reflects any sorting.
        for (int row = 0; row < f->dsHakAkses->rowCount(); ++row)
            names << f->dsHakAkses->index(row, col).data().toString();
        return names;
    }

    TMessageRecorder messages;
    std::unique_ptr<TfrmDataUserLevel> m_form;
};

TEST_F(DataUserLevelTest, ANewLevelGetsItsRightsAndTheGridGrantsThemToItsUsers) {
    TfrmDataUserLevel* f = openList();
    f->_Insert->trigger();
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
    // A level that is not saved yet has no id, and the grid shows no rows for it.
    EXPECT_EQ(f->dsHakAkses->rowCount(), 0) << "a level not yet saved has no rights";
    QTest::keyClicks(f->edtNama, QStringLiteral("Gudang"));
    f->btnPost->click();
    ASSERT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
    const int level = int(count(QStringLiteral("select idlevel from user_level where namalevel='Gudang'")));
    // After the post, the list's current row is the new level.
    EXPECT_EQ(f->qryDaftar->fieldByName(QStringLiteral("idlevel")).asInteger(), level);

    // 30 rows, one per menu in menu order, all unchecked.
    EXPECT_EQ(count(QStringLiteral("select count(*) from user_hakakses where idlevel=%1").arg(level)),
              MenuCount);
    // Saving created one rights row per menu, and the grid shows all of them in idmenu order.
    ASSERT_EQ(f->dsHakAkses->rowCount(), MenuCount);
    QStringList expectedNames;
    for (int m = 1; m <= MenuCount; ++m)
        expectedNames << MenuName(m);
    EXPECT_EQ(menuNames(f), expectedNames);
    for (int m = 1; m <= MenuCount; ++m)
        EXPECT_EQ(stored(level, m), 0) << "menu " << m;
    QHeaderView* header = f->dbgHakAkses->horizontalHeader();
    // The menu column is titled "Nama Menu", and each right is titled with its own field name.
    EXPECT_EQ(
        f->dsHakAkses->headerData(f->qryHakAkses->fieldIndex(QStringLiteral("menuname")), Qt::Horizontal)
            .toString(),
        QStringLiteral("Nama Menu"));
    for (const QString& right : TfrmDataUserLevel::RightFields())
        EXPECT_EQ(f->dsHakAkses->headerData(f->qryHakAkses->fieldIndex(right), Qt::Horizontal).toString(),
                  right);
    EXPECT_TRUE(header->isSectionHidden(f->qryHakAkses->fieldIndex(QStringLiteral("idlevel"))));
    EXPECT_TRUE(header->isSectionHidden(f->qryHakAkses->fieldIndex(QStringLiteral("idmenu"))));

    // Browsing, a click changes nothing.
    click(f, 21, QStringLiteral("Status"));
    EXPECT_EQ(stored(level, 21), 0);

    // The button toggles a setting mode; only in that mode do clicks in the grid change rights.
    f->btnSettingHak->click();
    ASSERT_TRUE(f->settingHak());
    EXPECT_EQ(f->btnSettingHak->text(), QStringLiteral("Selesai Setting"));
    click(f, 21, QStringLiteral("Status"));
    click(f, 21, QStringLiteral("Tambah"));
    click(f, 6, QStringLiteral("Cetak"));
    click(f, 6, QStringLiteral("Cetak")); // and off again
    // A double click on the menu name also sets every right of that row.
    doubleClick(f, 4, QStringLiteral("menuname"));
    doubleClick(f, 5, QStringLiteral("Hapus")); // the whole row, the clicked cell included
    f->btnSettingHak->click();
    EXPECT_FALSE(f->settingHak());
    EXPECT_EQ(f->btnSettingHak->text(), QStringLiteral("Setting Hak Akses"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();

    // What the grid shows is what is stored, and what a user of the level gets at login.
    EXPECT_EQ(f->dsHakAkses->data(cell(f, 21, QStringLiteral("Tambah")), Qt::EditRole).toInt(), 1);
    db()->Execute(QStringLiteral("insert into user (uname, nama, pwd, idlevel, aktif) values "
                                 "('gudang', 'Gudang', md5('g'), %1, 1)")
                      .arg(level));
    ASSERT_TRUE(login(QStringLiteral("gudang"), QStringLiteral("g")));
    for (int m = 1; m <= MenuCount; ++m) {
        // Expected after login: menu 21 has Status and Tambah; menus 4 and 5 have everything; menu
        // 6 is off after its two clicks; every other menu has nothing.
        const THakSet expected = m == 21              ? THakSet(haStatus | haTambah)
                                 : (m == 4 || m == 5) ? HakSemua
                                                      : THakSet(0);
        EXPECT_EQ(CurrentUser().hak[size_t(m)], expected) << "menu " << m;
    }
    // After the login, HasRight answers from the rights it loaded.
    EXPECT_TRUE(HasRight(21, haTambah));
    EXPECT_FALSE(HasRight(6, haCetak));
}

TEST_F(DataUserLevelTest, ColumnTitlesSetAWholeRightAndTheMenuTitleSorts) {
    const int level = addLevel(QStringLiteral("Gudang"));
    TfrmDataUserLevel* f = openList();
    selectLevel(f, level);
    const QString tambahOf =
        QStringLiteral("select sum(tambah) from user_hakakses where idlevel=%1").arg(level);

    clickTitle(f, QStringLiteral("Tambah")); // not while browsing
    EXPECT_EQ(count(tambahOf), 0);

    f->btnSettingHak->click();
    ASSERT_TRUE(f->settingHak());
    // In setting mode, a click on a right's title sets that right on every menu of the level, and
    // a second click clears it again.
    clickTitle(f, QStringLiteral("Tambah"));
    EXPECT_EQ(count(tambahOf), MenuCount);
    EXPECT_EQ(f->dsHakAkses->data(cell(f, 17, QStringLiteral("Tambah")), Qt::EditRole).toInt(), 1);
    clickTitle(f, QStringLiteral("Tambah"));
    EXPECT_EQ(count(tambahOf), 0);
    // Only the Tambah column changed; the other four rights stayed at 0.
    EXPECT_EQ(count(QStringLiteral("select sum(status+ubah+hapus+cetak) from user_hakakses where idlevel=%1")
                        .arg(level)),
              0);
    // Other levels are untouched.
    EXPECT_EQ(count(QStringLiteral("select sum(tambah) from user_hakakses where idlevel=1")), MenuCount);

    // The menu name title sorts in either mode; again reverses.
    clickTitle(f, QStringLiteral("menuname"));
    QStringList sorted = menuNames(f);
    // The first click sorts by menu name ascending, and the second reverses the order.
    EXPECT_EQ(sorted.first(), QStringLiteral("Aktifitas Barang"));
    clickTitle(f, QStringLiteral("menuname"));
    EXPECT_EQ(menuNames(f).first(), QStringLiteral("Tipe"));
    // Sorting does not leave setting mode.
    EXPECT_TRUE(f->settingHak());
}

TEST_F(DataUserLevelTest, AdministratorAndOwnLevelRightsAreOnlyShown) {
    // Whatever was stored for level 1, showing its rights restores all of them.
    db()->Execute(QStringLiteral("update user_hakakses set status=0, cetak=0 where idlevel=1 and idmenu<10"));
    db()->Execute(QStringLiteral("delete from user_hakakses where idlevel=1 and idmenu=30"));
    TfrmDataUserLevel* f = openList();
    // Only showing level 1 writes back every menu with all rights, including the deleted menu 30.
    selectLevel(f, 1);
    f->btnSettingHak->click();
    // Setting mode is refused for level 1, and without a message, as the final check confirms.
    EXPECT_FALSE(f->settingHak());
    EXPECT_EQ(f->btnSettingHak->text(), QStringLiteral("Setting Hak Akses"));
    for (int m = 1; m <= MenuCount; ++m)
        EXPECT_EQ(stored(1, m), HakSemua) << "menu " << m;
    EXPECT_EQ(f->dsHakAkses->data(cell(f, 30, QStringLiteral("Status")), Qt::EditRole).toInt(), 1);

    // A user of level 3 allowed to manage levels cannot change the rights of level 3.
    const int level = addLevel(QStringLiteral("Gudang"), QStringLiteral("gudang"));
    // The gudang level gets all rights on menu 2, the level list, except printing.
    db()->Execute(QStringLiteral("update user_hakakses set status=1, tambah=1, ubah=1, hapus=1 where "
                                 "idlevel=%1 and idmenu=2")
                      .arg(level));
    // The form is closed before the user changes, so the new form opens with gudang's rights.
    m_form.reset();
    ASSERT_TRUE(login(QStringLiteral("gudang"), QString()));
    f = openList();
    selectLevel(f, level);
    // The detail panel is disabled on the logged-in user's own level.
    EXPECT_FALSE(f->pnlDtl->isEnabled()) << "the name of one's own level stays as it is";
    f->btnSettingHak->click();
    EXPECT_FALSE(f->settingHak());
    // Setting mode is refused for one's own level, so a click in the grid stores nothing.
    click(f, 3, QStringLiteral("Status"));
    EXPECT_EQ(stored(level, 3), 0);
    // Another level is his to set.
    selectLevel(f, 2);
    EXPECT_TRUE(f->pnlDtl->isEnabled());
    f->btnSettingHak->click();
    EXPECT_TRUE(f->settingHak());
    // Moving to another level leaves editing mode.
    selectLevel(f, 1);
    EXPECT_FALSE(f->settingHak());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}

TEST_F(DataUserLevelTest, RightsAreSetOnlyWithTheChangeRight) {
    const int level = addLevel(QStringLiteral("Gudang"));
    // The logged-in admin keeps Status and Tambah on the level menu, but without haUbah.
    CurrentUser().hak[TfrmDataUserLevel::MenuId] = haStatus | haTambah;
    TfrmDataUserLevel* f = openList();
    selectLevel(f, level);
    // Without haUbah the action is disabled.
    EXPECT_FALSE(f->_SettingHak->isEnabled());
    // RunCommand calls the handler directly, bypassing the disabled action, and the handler
    // refuses with a message.
    RunCommand([f] { f->SettingHakExecute(); });
    EXPECT_FALSE(f->settingHak());
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("Anda tidak diperkenankan mengakses perintah ini")});
}

TEST_F(DataUserLevelTest, FixedLevelsCannotBeChangedOrDeleted) {
    struct Case {
        int level;
        const char* action;
        QStringList messages;
    };
    // Editing either fixed level is refused outright. Deleting level 1 is refused before any
    // question, while level 2 is refused only after the confirmation is answered.
    const Case cases[] = {
        {1, "_Edit", {QStringLiteral("User Level Administrator tidak bisa diedit")}},
        {2, "_Edit", {QStringLiteral("User Level Kasir tidak bisa diedit")}},
        {1, "_Delete", {QStringLiteral("Administrator tidak dapat dihapus")}},
        {2,
         "_Delete",
         {QStringLiteral("Yakin ingin menghapus data?"),
          QStringLiteral("User Level Kasir tidak bisa dihapus")}},
    };
    TfrmDataUserLevel* f = openList();
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.action).arg(c.level).toStdString());
        messages.clear();
        messages.setNextAnswer(true);
        selectLevel(f, c.level);
        // The action is looked up by its object name, as given in the case.
        f->findChild<QAction*>(QString::fromLatin1(c.action))->trigger();
        EXPECT_EQ(messages.texts(), c.messages);
        EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsBrowse);
        // Both fixed levels remain, and the footer still counts 2 rows after each case.
        EXPECT_EQ(count(QStringLiteral("select count(*) from user_level where idlevel in (1, 2)")), 2);
        EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("2 data"));
    }
    // The refusals left level 1's rights rows intact.
    EXPECT_EQ(count(QStringLiteral("select count(*) from user_hakakses where idlevel=1")), MenuCount);
}

TEST_F(DataUserLevelTest, DeletingALevelDeletesItsRightsUnlessUsersHoldIt) {
    const int used = addLevel(QStringLiteral("Gudang"), QStringLiteral("gudang"));
    const int unused = addLevel(QStringLiteral("Sales"));
    const QString rightsOf = QStringLiteral("select count(*) from user_hakakses where idlevel=%1");
    TfrmDataUserLevel* f = openList();

    selectLevel(f, used);
    messages.setNextAnswer(true);
    f->_Delete->trigger();
    // A level held by a user is refused after the confirmation, and its rights rows stay.
    EXPECT_EQ(messages.last(),
              QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses"));
    EXPECT_EQ(count(rightsOf.arg(used)), MenuCount);

    selectLevel(f, unused);
    messages.setNextAnswer(true);
    f->_Delete->trigger();
    // An unused level is deleted together with its rights rows.
    EXPECT_EQ(count(QStringLiteral("select count(*) from user_level where idlevel=%1").arg(unused)), 0);
    EXPECT_EQ(count(rightsOf.arg(unused)), 0);
    // The footer counts the remaining levels: 1, 2 and the used one.
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("3 data"));
    // The grid follows the row the list moved to.
    EXPECT_EQ(f->dsHakAkses->rowCount(),
              count(rightsOf.arg(f->qryDaftar->fieldByName(QStringLiteral("idlevel")).asInteger())));
}

TEST_F(DataUserLevelTest, ALevelNeedsItsName) {
    TfrmDataUserLevel* f = openList();
    f->_Insert->trigger();
    f->btnPost->click();
    // An empty name gives this single message; the row stays in insert with the focus on the name
    // field.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Nama Level harus diisi")});
    EXPECT_EQ(f->qryDaftar->state(), TKvDataset::dsInsert);
    EXPECT_EQ(QApplication::focusWidget(), f->edtNama);
    // No level was added: only the two base levels remain.
    EXPECT_EQ(count(QStringLiteral("select count(*) from user_level")), 2);
}

} // namespace
