// Document numbers from sp_kode and the numbering rows of InitNumbering, against the real
// server: format, wrap, kind names, failures, transactions and two workstations at once.
#include "KvDBModule.h"
#include "KvDBScripts.h"
#include "KvNumbering.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QThread>
#include <chrono>
#include <future>

namespace {

// "idnomor:tabel:noakhir:prefix" of every numbering row, in idnomor order.
QString numberingRows(TKvDB* db) {
    const QString sql = "SELECT GROUP_CONCAT(CONCAT_WS(':', idnomor, tabel, noakhir, prefix)"
                        " ORDER BY idnomor SEPARATOR ' ') FROM tempnomor";
    return db->OpenScalar(sql, ftString).toString();
}

int counter(TKvDB* db, int idnomor) {
    return db->OpenScalar(QString("SELECT noakhir FROM tempnomor WHERE idnomor = %1").arg(idnomor), ftInteger)
        .toInt();
}

} // namespace

class Numbering : public ShopDbTest {
protected:
    // Every test starts from the numbering rows of a new database, all counters at 0.
    void SetUp() override {
        ShopDbTest::SetUp();
        db()->RunScript(EmptyScript());
    }
};

TEST_F(Numbering, FirstNumbersOfANewDatabase) {
    const struct {
        const char* kind;
        const char* number;
    } cases[] = {
        {"Jual", "JL0000001"},
        {"Beli", "BL0000001"},
        {"TukarPelanggan", "PBB0000001"}, // the base row's prefix, not the one InitNumbering gives
        {"PenjualanPOS", "JP0000001"},
        {"Jual", "JL0000002"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewDocumentNumber(c.kind, db()), c.number) << c.kind;
    EXPECT_EQ(counter(db(), 1), 2);
}

TEST_F(Numbering, SevenDigitPartWrapsAfterTheLargestNumber) {
    db()->Execute("UPDATE tempnomor SET noakhir = 9999998 WHERE idnomor = 1");
    EXPECT_EQ(NewDocumentNumber("Jual", db()), "JL9999999");
    EXPECT_EQ(NewDocumentNumber("Jual", db()), "JL0000000");
    EXPECT_EQ(counter(db(), 1), 10000000);
}

// A row written without a counter counts from 0 rather than handing out empty numbers.
TEST_F(Numbering, RowWithoutCounterStartsAtOne) {
    db()->Execute("UPDATE tempnomor SET noakhir = NULL WHERE idnomor = 2");
    EXPECT_EQ(NewDocumentNumber("Beli", db()), "BL0000001");
    EXPECT_EQ(counter(db(), 2), 1);
}

TEST_F(Numbering, KindNamesIgnoreLetterCase) {
    EXPECT_EQ(NewDocumentNumber("MUTASI", db()), "MT0000001");
    EXPECT_EQ(NewDocumentNumber("mutasi", db()), "MT0000002");
    EXPECT_EQ(NewDocumentNumber("Mutasi", db()), "MT0000003");
}

TEST_F(Numbering, UnknownKindGivesAnEmptyNumberAndChangesNothing) {
    const QString before = numberingRows(db());
    for (const char* kind : {"Rating", "", "x'; DELETE FROM tempnomor; --"})
        EXPECT_TRUE(NewDocumentNumber(kind, db()).isEmpty()) << kind;
    EXPECT_EQ(numberingRows(db()), before);
}

TEST_F(Numbering, TwoRowsOfOneKindRefuseToNumber) {
    db()->Execute("INSERT INTO tempnomor (idnomor, tabel, noakhir, prefix) VALUES (20, 'Jual', 0, 'XJ')");
    const QString before = numberingRows(db());
    try {
        NewDocumentNumber("Jual", db());
        ADD_FAILURE() << "a number was drawn from two rows";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 1172) << e.message().toStdString(); // result has more than one row
    }
    EXPECT_EQ(numberingRows(db()), before);
}

TEST_F(Numbering, FailedSaveGivesItsNumberBack) {
    try {
        TKvTransaction tx(db());
        EXPECT_EQ(NewDocumentNumber("Jual", db()), "JL0000001");
        db()->Execute("INSERT INTO jual (nonota) VALUES (NULL)"); // the save fails after drawing
        tx.commit();
        ADD_FAILURE() << "the failing statement went through";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.errorCode(), KvErr::NotNull);
    }
    EXPECT_EQ(counter(db(), 1), 0);

    TKvTransaction tx(db());
    EXPECT_EQ(NewDocumentNumber("Jual", db()), "JL0000001");
    tx.commit();
    EXPECT_EQ(counter(otherWorkstation().get(), 1), 1);
}

// Two workstations save a sale at the same moment: the second draw waits for the first
// save's transaction and then gets the next number, never the same one.
TEST_F(Numbering, OverlappingSavesOfOneKindGetDifferentNumbers) {
    auto first = otherWorkstation();
    auto second = otherWorkstation();
    second->Execute("SET SESSION innodb_lock_wait_timeout = 60");
    const quint64 secondId = second->connectionId();

    std::future<QString> secondNumber; // destroyed after the first transaction has ended
    TKvTransaction firstSave(first.get());
    EXPECT_EQ(NewDocumentNumber("Jual", first.get()), "JL0000001");

    secondNumber = std::async(std::launch::async, [&second] {
        TKvTransaction secondSave(second.get());
        const QString number = NewDocumentNumber("Jual", second.get());
        secondSave.commit();
        return number;
    });

    // Wait until the server reports the second draw blocked on the first one's row lock. The
    // server refreshes this view only when it was not read for 0.1 s: poll slower than that.
    const QString waiting = QString("SELECT COUNT(*) FROM information_schema.INNODB_TRX "
                                    "WHERE trx_mysql_thread_id = %1 AND trx_state = 'LOCK WAIT'")
                                .arg(secondId);
    bool blocked = false;
    for (int i = 0; i < 250 && !blocked; ++i) {
        QThread::msleep(200);
        blocked = db()->OpenScalar(waiting, ftInteger).toInt() == 1;
    }
    ASSERT_TRUE(blocked) << "the second draw did not wait for the first save";
    EXPECT_NE(secondNumber.wait_for(std::chrono::seconds(0)), std::future_status::ready);

    firstSave.commit();
    EXPECT_EQ(secondNumber.get(), "JL0000002");
    EXPECT_EQ(counter(db(), 1), 2);
}

TEST_F(Numbering, InitNumberingAddsMissingRowsAndRenamesExistingOnes) {
    const struct {
        const char* name;
        const char* setup;
        const char* rows;
    } cases[] = {
        {"new database with a used row 12", "UPDATE tempnomor SET noakhir = 5 WHERE idnomor = 12",
         // Existing rows keep counter and prefix (12 keeps PBB); rows 14 and 15 share the
         // empty prefix, so 15 only renames 14.
         "1:Jual:0:JL 2:Beli:0:BL 3:Penyesuaian:0:ST 4:Mutasi:0:MT 5:ReturJual:0:RJ 6:ReturBeli:0:RB "
         "7:PenjualanPOS:0:JP 8:SuratJalan:0:SJ 9:PembayaranHutang:0:PH 10:PenerimaanPiutang:0:PP "
         "11:Barang:0:B 12:TukarPelanggan:5:PBB 13:TukarSupplier:0:PBS 14:Rating:0:"},
        {"no numbering rows", "DELETE FROM tempnomor",
         "1:Jual:0:JL 2:Beli:0:BL 3:Penyesuaian:0:ST 4:Mutasi:0:MT 5:ReturJual:0:RJ 6:ReturBeli:0:RB "
         "7:PenjualanPOS:0:JP 8:SuratJalan:0:SJ 9:PembayaranHutang:0:PH 10:PenerimaanPiutang:0:PP "
         "11:Barang:0:B 12:TukarPelanggan:0:PPL 13:TukarSupplier:0:PPS 14:Rating:0:"},
    };
    for (const auto& c : cases) {
        db()->RunScript(EmptyScript());
        db()->Execute(c.setup);
        InitNumbering(db());
        EXPECT_EQ(numberingRows(db()), c.rows) << c.name;
        InitNumbering(db());
        EXPECT_EQ(numberingRows(db()), c.rows) << c.name << ", second run";
    }
    EXPECT_EQ(NewDocumentNumber("TukarPelanggan", db()), "PPL0000001");
}
