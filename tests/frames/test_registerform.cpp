/*
 * Drives a stock adjustment register against a test database through a minimal TfrmDataDtlOpt
 * subclass that sets the list query, its columns, a detail query linked by document number, and
 * the register settings. The fixture wipes the stock tables and seeds three documents in late
 * February and March 2024, their lines, and one stock card row for UJ03. The tests read the list
 * by period with the lines following the selected row, check the opening month, the posting lock
 * and the stale-row check, the reprint right, and a delete that must run as one transaction.
 * Messages are captured with TMessageRecorder, and a second connection stands in for another
 * workstation.
 */
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvPeriodPanel.h"
#include "RegisterForm.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// The stock adjustment register in its smallest form.
class TfrmUjiDataPenyesuaian : public TfrmDataDtlOpt {
public:
    // The detail is linked from sd.nostoktaking to the list's nostoktaking column and ordered by
    // sd.nourut. In the register document, 4 matches the jenistransaksi of the seeded stock card
    // row and of the delete below, dateColumn is what the period filters on, and orderBy puts the
    // newest document first, which is why UJ03 is row 0.
    TfrmUjiDataPenyesuaian() {
        SetTitle(QStringLiteral("Data Penyesuaian Uji"));
        SetBaseSQL(
            QStringLiteral("select st.nostoktaking, st.tanggal, st.memo, st.posting from stoktaking st"));
        SetColumns({{QStringLiteral("nostoktaking"), QStringLiteral("No.Penyesuaian")},
                    {QStringLiteral("tanggal"), QStringLiteral("Tanggal")},
                    {QStringLiteral("memo"), QStringLiteral("Memo")},
                    {QStringLiteral("posting"), QStringLiteral("Posting")}});
        SetDetail(QStringLiteral("select sd.nostoktaking, sd.nourut, sd.kodebarang, sd.namabarang, sd.qty "
                                 "from stoktaking_detail sd"),
                  QStringLiteral("sd.nostoktaking"), QStringLiteral("nostoktaking"),
                  QStringLiteral("sd.nourut"));
        SetDetailColumns({{QStringLiteral("kodebarang"), QStringLiteral("Kode Barang")},
                          {QStringLiteral("namabarang"), QStringLiteral("Nama Barang")},
                          {QStringLiteral("qty"), QStringLiteral("Qty Adjust")}});
        TKvRegister r;
        r.document = {QStringLiteral("stoktaking"),
                      QStringLiteral("nostoktaking"),
                      QStringLiteral("posting"),
                      QString(),
                      QString(),
                      {4},
                      QStringLiteral("sp_kartu_stok_taking")};
        r.dateColumn = QStringLiteral("st.tanggal");
        r.orderBy = QStringLiteral("st.tanggal desc, st.nostoktaking desc");
        SetRegister(r);
        // The reprint action is made visible so ReprintNeedsThePrintRight can show it visible yet
        // disabled without the right.
        _Reprint->setVisible(true);
    }

    // The document number of the selected row, read through CurrentValues.
    QString current() const {
        return CurrentValues({QStringLiteral("nostoktaking")})
            .value(QStringLiteral("nostoktaking"))
            .toString();
    }

    // The last statement of the delete, replaceable to make it fail.
    QString lastDeleteStatement =
        QStringLiteral("delete from kartu_stok where kodetransaksi = %1 and jenistransaksi = 4");

protected:
    // Deletes lines, then header, then stock card rows, in that order; DeleteRunsInOneTransaction
    // makes the last one fail to prove the first two come back.
    void DeleteStatements() override {
        const QString number = Quote(current());
        ExecuteSQL(QStringLiteral("delete from stoktaking_detail where nostoktaking = %1").arg(number));
        ExecuteSQL(QStringLiteral("delete from stoktaking where nostoktaking = %1").arg(number));
        ExecuteSQL(lastDeleteStatement.arg(number));
    }
};

class RegisterFormTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        // User rights are cleared before and after each test, so the grant made in
        // ReprintNeedsThePrintRight does not carry into another test.
        ClearUser();
        db()->Execute(
            QStringLiteral("insert ignore into gudang (idgudang, asalgudang) values (901, 'Gudang Uji')"));
        db()->Execute(QStringLiteral(
            "insert ignore into barang (kodebarang, kode, nama, grup) values "
            "('UJI-B1', 'UJI1', 'Barang Satu', 'Barang'), ('UJI-B2', 'UJI2', 'Barang Dua', 'Barang')"));
        // Every test starts from only the rows inserted below, whatever earlier tests left behind.
        db()->Execute(QStringLiteral("delete from kartu_stok"));
        db()->Execute(QStringLiteral("delete from stoktaking_detail"));
        db()->Execute(QStringLiteral("delete from stoktaking"));
        // UJ01 is unposted on 29 February, UJ02 posted on 1 March, UJ03 unposted on 20 March; UJ03
        // has two lines and a stock card row, so its delete touches all three tables.
        db()->Execute(
            QStringLiteral("insert into stoktaking (nostoktaking, tanggal, idtipe, memo, posting) values "
                           "('UJ01', '2024-02-29', 2, 'akhir Februari', 0), "
                           "('UJ02', '2024-03-01', 2, 'awal Maret', 1), "
                           "('UJ03', '2024-03-20', 5, 'opname', 0)"));
        db()->Execute(QStringLiteral(
            "insert into stoktaking_detail (nostoktaking, nourut, kodebarang, idgudang, namabarang, qty) "
            "values ('UJ02', 1, 'UJI-B1', 901, 'Barang Satu', 2), "
            "('UJ03', 1, 'UJI-B1', 901, 'Barang Satu', -3), "
            "('UJ03', 2, 'UJI-B2', 901, 'Barang Dua', 4)"));
        db()->Execute(
            QStringLiteral("insert into kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, "
                           "stok_in, stok_out, jenistransaksi) values "
                           "('UJI-B1', 901, 1, 'UJ03', '2024-03-20', 0, 3, 4)"));
    }
    void TearDown() override {
        ClearUser();
        ShopDbTest::TearDown();
    }

    // Collects one field's values as text over every row of the dataset, in row order.
    static QStringList column(TKvDataset* ds, const QString& field) {
        QStringList values;
        const int i = ds->fieldIndex(field);
        for (int row = 0; row < ds->recordCount(); ++row)
            values << ds->value(row, i).toString();
        return values;
    }
    static int scalar(const QString& sql) { return db()->OpenScalar(sql, ftInteger).toInt(); }
};

TEST_F(RegisterFormTest, PeriodListsItsDocumentsAndTheLinesFollowTheRow) {
    TfrmUjiDataPenyesuaian frm;
    frm.show();
    frm.SetPeriod({QDate(2024, 3, 1), QDate(2024, 3, 31)});
    frm.btnFilter->click();

    // March holds UJ02 and UJ03, newest first; the lines shown are UJ03's two because the first
    // row is selected after the filter.
    EXPECT_EQ(column(frm.qryDaftar, QStringLiteral("nostoktaking")), (QStringList{"UJ03", "UJ02"}));
    EXPECT_EQ(frm.ftrDaftar->text(), QStringLiteral("2 data"));
    EXPECT_EQ(column(frm.qryDtl, QStringLiteral("kodebarang")), (QStringList{"UJI-B1", "UJI-B2"}));
    EXPECT_EQ(frm.ftrDtl->text(), QStringLiteral("2 data"));
    EXPECT_EQ(frm.dsDtl->headerData(frm.qryDtl->fieldIndex(QStringLiteral("qty")), Qt::Horizontal).toString(),
              QStringLiteral("Qty Adjust"));

    // Selecting UJ02 reloads the lines for that document, which has one.
    frm.dbgDaftar->selectRow(1);
    EXPECT_EQ(frm.current(), QStringLiteral("UJ02"));
    EXPECT_EQ(column(frm.qryDtl, QStringLiteral("qty")).size(), 1);

    // A period move re-reads at once: the day before 1 March is 29 February 2024.
    frm.pnlOptTanggal->btnPrevDay->click();
    EXPECT_EQ(frm.period(), (TKvPeriod{QDate(2024, 2, 29), QDate(2024, 2, 29)}));
    EXPECT_EQ(column(frm.qryDaftar, QStringLiteral("nostoktaking")), QStringList{"UJ01"});
    EXPECT_TRUE(frm.qryDtl->isEmpty());

    // An empty period shows no lines at all, not every document's lines.
    frm.pnlOptTanggal->btnNextMonth->click();
    frm.pnlOptTanggal->btnNextMonth->click();
    EXPECT_EQ(frm.period(), (TKvPeriod{QDate(2024, 4, 1), QDate(2024, 4, 30)}));
    EXPECT_TRUE(frm.qryDaftar->isEmpty());
    EXPECT_TRUE(frm.qryDtl->active());
    EXPECT_TRUE(frm.qryDtl->isEmpty());
}

TEST_F(RegisterFormTest, OpensOnTheServersMonth) {
    TfrmUjiDataPenyesuaian frm;
    // The opening period is the month of the server's time, not the workstation's clock.
    EXPECT_EQ(frm.period(), MonthPeriod(db()->ServerTime().date()));
}

TEST_F(RegisterFormTest, PostedDocumentsAreLockedUntilUnposted) {
    TfrmUjiDataPenyesuaian frm;
    frm.show();
    frm.SetPeriod({QDate(2024, 3, 1), QDate(2024, 3, 31)});
    frm.FilterExecute();

    ASSERT_EQ(frm.current(), QStringLiteral("UJ03"));
    EXPECT_TRUE(frm._Edit->isEnabled());
    EXPECT_TRUE(frm._Delete->isEnabled());
    EXPECT_EQ(frm._Posting->text(), QStringLiteral("&Posting"));

    // UJ02 is posted, so editing and deleting are disabled and both the action and the button
    // offer Unposting instead.
    frm.dbgDaftar->selectRow(1); // UJ02, posted
    EXPECT_FALSE(frm._Edit->isEnabled());
    EXPECT_FALSE(frm._Delete->isEnabled());
    EXPECT_FALSE(frm.btnOptHapus->isEnabled());
    EXPECT_EQ(frm._Posting->text(), QStringLiteral("&Unposting"));
    EXPECT_EQ(frm.btnOptPosting->text(), QStringLiteral("&Unposting"));

    // Unposting is written through to the stored row at once.
    frm.btnOptPosting->click();
    EXPECT_EQ(scalar(QStringLiteral("select posting from stoktaking where nostoktaking = 'UJ02'")), 0);

    // Another workstation posts UJ03 while this list still shows it un-posted: Posting from the
    // stale row changes nothing, says so, and the list shows what is stored.
    frm.dbgDaftar->selectRow(0);
    ASSERT_EQ(frm.current(), QStringLiteral("UJ03"));
    otherWorkstation()->Execute(
        QStringLiteral("update stoktaking set posting = 1 where nostoktaking = 'UJ03'"));
    {
        TMessageRecorder messages;
        frm.btnOptPosting->click();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Data sudah diubah oleh pengguna lain.")});
    }
    // The stock card still holds only the one seeded UJ03 row, so the refused Posting added none.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from kartu_stok where kodetransaksi = 'UJ03'")), 1);
    frm.dbgDaftar->selectRow(0);
    // Reselecting shows what is stored: UJ03 is now posted, so the action offers Unposting.
    EXPECT_EQ(frm._Posting->text(), QStringLiteral("&Unposting"));
}

TEST_F(RegisterFormTest, ReprintNeedsThePrintRight) {
    // The rights for menu 16 grant status, add, edit and delete but leave out the print right.
    CurrentUser().hak[16] = haStatus | haTambah | haUbah | haHapus;
    TfrmUjiDataPenyesuaian frm;
    frm.SetMenuId(16);
    frm.show();
    frm.SetPeriod({QDate(2024, 3, 1), QDate(2024, 3, 31)});
    frm.FilterExecute();

    EXPECT_TRUE(frm.btnOptReprint->isVisible());
    EXPECT_FALSE(frm._Reprint->isEnabled());
    EXPECT_FALSE(frm.btnOptReprint->isEnabled());

    TMessageRecorder messages;
    // Calling ReprintExecute directly is refused with the access message as well, so the right is
    // checked beyond the disabled button.
    RunCommand([&] { frm.ReprintExecute(); });
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Anda tidak diperkenankan mengakses menu ini")});
}

TEST_F(RegisterFormTest, DeleteRunsInOneTransaction) {
    TfrmUjiDataPenyesuaian frm;
    frm.show();
    frm.SetPeriod({QDate(2024, 3, 1), QDate(2024, 3, 31)});
    frm.FilterExecute();
    ASSERT_EQ(frm.current(), QStringLiteral("UJ03"));

    // The last statement fails: the lines and the header deleted before it come back.
    frm.lastDeleteStatement = QStringLiteral("delete from tabel_tidak_ada where kodetransaksi = %1");
    {
        TMessageRecorder messages;
        // The confirmation is answered yes; the failure then adds a second message of the Warning
        // kind.
        messages.setNextAnswer(true); // "Yakin ingin menghapus data?"
        frm.btnOptHapus->click();
        ASSERT_EQ(messages.entries().size(), 2);
        EXPECT_EQ(messages.entries()[1].kind, TMsgKind::Warning);
    }
    // No transaction is left open, all three tables hold UJ03's rows again, and the list still
    // shows both documents.
    EXPECT_FALSE(db()->InTransaction());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from stoktaking where nostoktaking = 'UJ03'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from stoktaking_detail where nostoktaking = 'UJ03'")),
              2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from kartu_stok where kodetransaksi = 'UJ03'")), 1);
    EXPECT_EQ(frm.qryDaftar->recordCount(), 2);

    // A fresh form supplies the default last statement, so the second delete runs the real stock
    // card delete.
    frm.lastDeleteStatement = TfrmUjiDataPenyesuaian().lastDeleteStatement;
    {
        TMessageRecorder messages;
        messages.setNextAnswer(true);
        frm.btnOptHapus->click();
        // Only the confirmation is shown: a successful delete raises no warning.
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Yakin ingin menghapus data?")});
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from stoktaking where nostoktaking = 'UJ03'")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from stoktaking_detail where nostoktaking = 'UJ03'")),
              0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from kartu_stok where kodetransaksi = 'UJ03'")), 0);
    // The list is re-read after the delete, leaving UJ02 selected with its single line.
    EXPECT_EQ(column(frm.qryDaftar, QStringLiteral("nostoktaking")), QStringList{"UJ02"});
    EXPECT_EQ(column(frm.qryDtl, QStringLiteral("kodebarang")), QStringList{"UJI-B1"});
}

} // namespace
