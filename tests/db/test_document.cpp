// The one save pattern of every document and the guarded register actions, against the real
// server: locks, re-checks, retries after lock conflicts, flags changed only from the state the
// list showed, and stock that never goes below zero by taking a document off the card.
#include "KvDBModule.h"
#include "KvDocument.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvSQL.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QDate>
#include <atomic>
#include <chrono>
#include <functional>
#include <mysql.h>
#include <thread>

namespace {

// A workstation in a thread of its own: the C client directly, since the program's module
// belongs to the main thread.
class TRawConnection {
public:
    // Connection failure is only reported through ADD_FAILURE, not thrown, so the worker thread
    // keeps going and each later run() simply returns the client's error number.
    explicit TRawConnection(const QString& database) : m_mysql(mysql_init(nullptr)) {
        const TestServerAddress a = TestServer();
        if (!mysql_real_connect(m_mysql, a.host.toUtf8().constData(), a.user.toUtf8().constData(),
                                a.password.toUtf8().constData(), database.toUtf8().constData(),
                                unsigned(a.port), nullptr, 0))
            ADD_FAILURE() << mysql_error(m_mysql);
    }
    ~TRawConnection() { mysql_close(m_mysql); }
    // The server's error number, 0 on success.
    int run(const QString& sql) {
        // A nonzero result from mysql_query is turned into the server's error number, so the
        // caller can tell a deadlock or lock timeout from success.
        if (mysql_query(m_mysql, sql.toUtf8().constData()) != 0)
            return int(mysql_errno(m_mysql));
        // Statements such as SELECT ... FOR UPDATE leave a result set behind; it is stored and
        // freed here because the C client refuses the next statement on this connection while a
        // result is still pending.
        if (MYSQL_RES* r = mysql_store_result(m_mysql))
            mysql_free_result(r);
        return 0;
    }

private:
    // Owned handle from mysql_init, released by the destructor with mysql_close.
    MYSQL* m_mysql;
};

// A tiny document: a stock adjustment header with one line, drawn from "penyesuaian".
class TUjiDocument : public TKvDocument {
public:
    // The key starts empty, which makes Write insert a new row under the drawn number; tests set a
    // key to turn the save into an update of an existing stoktaking row.
    TKvDocumentHeader header{QStringLiteral("stoktaking"), QStringLiteral("nostoktaking")};
    // The two goods rows the save locks before CheckUnderLock runs; the deadlock test narrows this
    // to DOK-B1 so it can take DOK-B2 by hand.
    QStringList goods{QStringLiteral("DOK-B2"), QStringLiteral("DOK-B1")};
    // Runs inside CheckUnderLock, so whatever it reads is read while the goods locks are held.
    std::function<void(TKvDB*)> check;
    std::function<void()> onHeader; // each attempt of the transaction starts by asking the header
    QString saved;
    // Mutable because Header is const; it counts the transaction attempts, and the hooks compare
    // it with 1 or 2 to act on one attempt only.
    mutable int attempts = 0;

    // Counting comes before the hook, so inside onHeader the first attempt already sees attempts
    // == 1.
    TKvDocumentHeader Header() const override {
        ++attempts;
        if (onHeader)
            onHeader();
        return header;
    }
    QStringList GoodsToLock() const override { return goods; }
    QString NumberingKind() const override { return QStringLiteral("penyesuaian"); }
    // Left empty when no check is set, so a plain save has nothing to refuse under the lock.
    void CheckUnderLock(TKvDB* db) override {
        if (check)
            check(db);
    }
    // The memo tells which branch ran: 'baru' for an insert under a new number and 'diubah' for an
    // update of an existing key.
    void Write(TKvDB* db, const QString& number) override {
        if (header.key.isEmpty())
            db->Execute(QStringLiteral("INSERT INTO stoktaking (nostoktaking, tanggal, idtipe, memo) "
                                       "VALUES (%1, '2024-03-15', 2, 'baru')")
                            .arg(Quote(number)));
        else
            db->Execute(QStringLiteral("UPDATE stoktaking SET memo = 'diubah' WHERE nostoktaking = %1")
                            .arg(Quote(number)));
    }
    // Records the number, so tests can check it equals SaveDocument's result, or stays empty when
    // the save was refused.
    void Saved(const QString& number) override { saved = number; }
};

} // namespace

class DocumentTest : public ShopDbTest {
protected:
    // Every test starts from the same rows; the stoktaking, beli and jual tables are cleared,
    // while gudang and barang use INSERT IGNORE so rows left by an earlier run are kept.
    void SetUp() override {
        ShopDbTest::SetUp();
        // Foreign key checks are off during the deletes so their order does not matter. The card
        // gives DOK-B1 in gudang 901 a stock of 5 - 4 = 1. BL-BAYAR is marked paid, and JL-UJI is
        // an unposted sale dated one minute before the end of 31 March.
        db()->RunScript(QStringLiteral(
            "SET FOREIGN_KEY_CHECKS=0;"
            "DELETE FROM kartu_stok; DELETE FROM stoktaking; DELETE FROM stoktaking_detail;"
            "DELETE FROM beli; DELETE FROM belidetail; DELETE FROM jual; DELETE FROM jualdetail;"
            "SET FOREIGN_KEY_CHECKS=1;"
            "INSERT IGNORE INTO gudang (idgudang, asalgudang) VALUES (901, 'Gudang Uji');"
            "INSERT IGNORE INTO barang (kodebarang, kode, nama, grup) VALUES"
            " ('DOK-B1', 'DOK1', 'Teh Celup', 'Barang'), ('DOK-B2', 'DOK2', 'Gula Pasir', 'Barang');"
            "INSERT INTO stoktaking (nostoktaking, tanggal, idtipe, memo, posting) VALUES"
            " ('ST-LAMA', '2024-03-01', 2, 'lama', 0), ('ST-POST', '2024-03-01', 2, 'diposting', 1);"
            // A purchase of 5 and a sale of 4: one left. Taking the purchase off would leave -4.
            "INSERT INTO beli (nofaktur, tanggal, idsupplier, idgudang, posting) VALUES"
            " ('BL-UJI', '2024-03-02', 1, 901, 1), ('BL-BAYAR', '2024-03-03', 1, 901, 1);"
            "UPDATE beli SET pembayaran = 1 WHERE nofaktur = 'BL-BAYAR';"
            "INSERT INTO jual (nonota, tanggal, idgudang, subtotal, posting) VALUES"
            " ('JL-UJI', '2024-03-31 23:59:00', 901, 4000, 0);"
            "INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, hargajual) VALUES"
            " ('JL-UJI', 1, 'DOK-B1', 'Teh Celup', 4, 1000);"
            "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, stok_out,"
            " jenistransaksi) VALUES ('DOK-B1', 901, 1, 'BL-UJI', '2024-03-02', 5, 0, 2),"
            " ('DOK-B1', 901, 2, 'JL-LAIN', '2024-03-02', 0, 4, 1);"));
    }

    // Reads as text, so decimal sums come back in the server's own form, for example "1.0000".
    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }
    // Returns the message of an EKvError thrown by the action, or an empty text when nothing is
    // thrown; any other exception type passes through.
    static QString message(const std::function<void()>& action) {
        try {
            action();
        } catch (const EKvError& e) {
            return e.message();
        }
        return QString();
    }
    // The condition "pembayaran = 0 and retur = 0" and its message are what refuse BL-BAYAR; the 2
    // in the list is the jenistransaksi the setup gives BL-UJI's card row.
    static TKvPostingDef purchase() {
        return {QStringLiteral("beli"),
                QStringLiteral("nofaktur"),
                QStringLiteral("posting"),
                QStringLiteral("pembayaran = 0 and retur = 0"),
                QStringLiteral("Pembelian ini sudah dibayar atau diretur."),
                {2},
                QString()};
    }
    // No extra condition and no message; the last entry names the stored procedure, and after
    // posting JL-UJI the card holds exactly one row for it.
    static TKvPostingDef sale() {
        return {QStringLiteral("jual"),
                QStringLiteral("nonota"),
                QStringLiteral("posting"),
                QString(),
                QString(),
                {1},
                QStringLiteral("sp_kartu_stok_jual")};
    }
};

// With an empty header key, SaveDocument draws a number, Write inserts under it, and Saved is told
// the number; the transaction must be closed on return.
TEST_F(DocumentTest, NewDocumentDrawsItsNumberAndLearnsItAfterTheCommit) {
    TUjiDocument doc;
    const QString number = SaveDocument(doc, db());
    EXPECT_FALSE(number.isEmpty());
    EXPECT_EQ(doc.saved, number);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT memo FROM stoktaking WHERE nostoktaking = %1").arg(Quote(number))),
        QStringLiteral("baru"));
    EXPECT_FALSE(db()->InTransaction());
}

TEST_F(DocumentTest, ChangedDocumentIsRefusedWhenGonePostedOrChangedElsewhere) {
    // The stored edit stamp of ST-LAMA; one case loads it a minute earlier to act as a stale copy,
    // and the last save uses it unchanged.
    const QDateTime stamp =
        db()->OpenScalar(QStringLiteral("SELECT tgledit FROM stoktaking WHERE nostoktaking = 'ST-LAMA'"),
                         ftDateTime)
            .toDateTime();
    struct Case {
        const char* name;
        QString key;
        QDateTime loaded;
        const char* expected;
    };
    // Each case must be refused before Write runs: a key with no row, a row already posted, and a
    // row whose tgledit is newer than the loaded one.
    const Case cases[] = {
        {"gone", QStringLiteral("ST-HILANG"), QDateTime(), "Data tidak ditemukan"},
        {"posted meanwhile", QStringLiteral("ST-POST"), QDateTime(), "Data sudah diposting"},
        {"changed elsewhere since it was loaded", QStringLiteral("ST-LAMA"), stamp.addSecs(-60),
         "Data sudah diubah oleh pengguna lain."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUjiDocument doc;
        doc.header.key = c.key;
        doc.header.postingField = QStringLiteral("posting");
        doc.header.loadedEdit = c.loaded;
        // Only the start of the message is compared, so any detail after it may vary.
        EXPECT_TRUE(message([&] { SaveDocument(doc, db()); }).startsWith(QString::fromUtf8(c.expected)));
        EXPECT_TRUE(doc.saved.isEmpty());
    }
    // Both seeded rows keep their memos, which shows none of the refused saves reached Write.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(memo ORDER BY nostoktaking) FROM stoktaking")),
              QStringLiteral("lama,diposting"));

    // As loaded: saved.
    TUjiDocument doc;
    doc.header.key = QStringLiteral("ST-LAMA");
    doc.header.postingField = QStringLiteral("posting");
    // The loaded stamp equals the stored one, so the re-check passes and Write updates the memo.
    doc.header.loadedEdit = stamp;
    EXPECT_EQ(SaveDocument(doc, db()), QStringLiteral("ST-LAMA"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT memo FROM stoktaking WHERE nostoktaking = 'ST-LAMA'")),
              QStringLiteral("diubah"));
}

TEST_F(DocumentTest, ChecksUnderTheLockSeeWhatAnotherWorkstationCommittedMeanwhile) {
    // The check reads stock after taking the goods lock: a sale committed by another workstation
    // after this transaction began is counted, whatever this transaction read before.
    auto other = otherWorkstation();
    TUjiDocument doc;
    QString seen;
    doc.onHeader = [&] {
        if (doc.attempts == 1) {
            // This read gives the first attempt a snapshot in which DOK-B1 still has 1. The other
            // workstation then commits a sale of 1 more, so a locked read must return 5 - 4 - 1 =
            // 0, not the snapshot's 1.
            db()->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM kartu_stok"), ftInteger); // a snapshot
            other->Execute(QStringLiteral(
                "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, "
                "stok_out,"
                " jenistransaksi) VALUES ('DOK-B1', 901, 3, 'JL-LAIN2', '2024-03-04', 0, 1, 1)"));
        }
    };
    doc.check = [&](TKvDB* d) { seen = LockedStock(d, QStringLiteral("DOK-B1"), 901).toString(); };
    SaveDocument(doc, db());
    EXPECT_EQ(seen, QStringLiteral("0"));
}

TEST_F(DocumentTest, LockWaitTimeoutIsRetriedOnceTheOtherWorkstationLetsGo) {
    auto other = otherWorkstation();
    // The other workstation holds DOK-B1's goods row, so this save's lock on it must wait.
    other->StartTransaction();
    other->Execute(QStringLiteral("SELECT * FROM barang WHERE kodebarang = 'DOK-B1' FOR UPDATE"));
    // With a one-second lock wait, the first attempt ends in a lock wait timeout instead of
    // hanging.
    db()->Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));

    TUjiDocument doc;
    doc.onHeader = [&] {
        // Releasing the lock only at the start of the second attempt makes that attempt succeed,
        // so exactly two attempts are expected.
        if (doc.attempts == 2)
            other->Commit(); // the other workstation finishes while this one waits to retry
    };
    const QString number = SaveDocument(doc, db());
    // Restores the session timeout so later tests on this connection wait as normal.
    db()->Execute(QStringLiteral("SET SESSION innodb_lock_wait_timeout = DEFAULT"));
    EXPECT_EQ(doc.attempts, 2);
    EXPECT_EQ(doc.saved, number);
}

TEST_F(DocumentTest, DeadlockBetweenTwoWorkstationsIsRetriedAndSucceeds) {
    // The other workstation changes many rows (so the server picks this one as the victim), then
    // waits for a goods row this save holds while this save waits for one the other holds.
    std::atomic<int> stage{0};
    std::atomic<int> otherResult{-1};
    std::thread worker([&] {
        // The worker uses a raw connection of its own, because the program's module belongs to the
        // main thread.
        TRawConnection raw(databaseName());
        raw.run(QStringLiteral("START TRANSACTION"));
        // Fifty uncommitted card rows make the worker's transaction the larger one, so the server
        // chooses this save as the deadlock victim.
        for (int i = 0; i < 50; ++i)
            raw.run(
                QStringLiteral("INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal,"
                               " stok_in, stok_out, jenistransaksi) VALUES ('DOK-B2', 901, %1, 'X', NOW(),"
                               " 0, 0, 4)")
                    .arg(100 + i));
        raw.run(QStringLiteral("SELECT * FROM barang WHERE kodebarang = 'DOK-B2' FOR UPDATE"));
        stage = 1;
        while (stage < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // This call blocks on DOK-B1 until the victim's transaction is rolled back, then returns
        // 0.
        const int rc = raw.run(QStringLiteral("SELECT * FROM barang WHERE kodebarang = 'DOK-B1' FOR UPDATE"));
        // otherResult becomes 0 only if both the lock and the ROLLBACK succeeded; otherwise it
        // holds the first error number.
        otherResult = rc == 0 ? raw.run(QStringLiteral("ROLLBACK")) : rc;
    });
    while (stage < 1)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    TUjiDocument doc;
    // Only DOK-B1 is locked by the save, leaving DOK-B2 to be requested by hand inside the check.
    doc.goods = {QStringLiteral("DOK-B1")};
    doc.check = [&](TKvDB* d) {
        if (doc.attempts == 1) {
            stage = 2; // the other now waits for DOK-B1, which this save holds
            // Gives the worker time to start waiting for DOK-B1 before this save asks for DOK-B2,
            // which closes the cycle.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            d->Execute(QStringLiteral("SELECT * FROM barang WHERE kodebarang = 'DOK-B2' FOR UPDATE"));
        }
    };
    QString number;
    // The deadlock must be absorbed by a retry; on later attempts the check does nothing, so the
    // save completes.
    EXPECT_NO_THROW(number = SaveDocument(doc, db()));
    // Joined before otherResult is read, so the worker's final value is visible.
    worker.join();
    EXPECT_EQ(otherResult, 0);
    EXPECT_GE(doc.attempts, 2);
    EXPECT_EQ(doc.saved, number);
}

TEST_F(DocumentTest, RegisterActionsChangeOnlyTheStateTheListShowed) {
    // Posting the sale puts it on the card once; a second workstation posting from its stale
    // list changes nothing and says so.
    PostDocumentGuarded(db(), sale(), QStringLiteral("JL-UJI"));
    auto other = otherWorkstation();
    // The other workstation's list still shows the sale as unposted; the guarded action finds it
    // posted and refuses.
    EXPECT_EQ(message([&] { PostDocumentGuarded(other.get(), sale(), QStringLiteral("JL-UJI")); }),
              QStringLiteral("Data sudah diubah oleh pengguna lain."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM kartu_stok WHERE kodetransaksi = 'JL-UJI'")),
              QStringLiteral("1"));

    // Unposting must clear both the flag and the card row, leaving "0/0".
    UnpostDocumentGuarded(db(), sale(), QStringLiteral("JL-UJI"));
    EXPECT_EQ(message([&] { UnpostDocumentGuarded(other.get(), sale(), QStringLiteral("JL-UJI")); }),
              QStringLiteral("Data sudah diubah oleh pengguna lain."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(posting, '/', (SELECT COUNT(*) FROM kartu_stok "
                                    "WHERE kodetransaksi = 'JL-UJI')) FROM jual WHERE nonota = 'JL-UJI'")),
              QStringLiteral("0/0"));

    // Deleting: only an un-posted document that is still there.
    EXPECT_EQ(message([&] {
                  // BL-UJI is posted, so the delete is refused before the callback with its
                  // statements would run.
                  DeleteDocumentGuarded(db(), purchase(), QStringLiteral("BL-UJI"), [] {
                      ADD_FAILURE() << "a posted purchase must not reach its delete statements";
                  });
              }),
              QStringLiteral("Data sudah diubah oleh pengguna lain."));
    // The sale is unposted again, so the guard passes and the callback deletes its detail rows and
    // then its header.
    DeleteDocumentGuarded(db(), sale(), QStringLiteral("JL-UJI"), [] {
        db()->Execute(QStringLiteral("DELETE FROM jualdetail WHERE nonota = 'JL-UJI'"));
        db()->Execute(QStringLiteral("DELETE FROM jual WHERE nonota = 'JL-UJI'"));
    });
    // The row is gone, so a second delete from the other workstation is refused with the same
    // message, even with an empty callback.
    EXPECT_EQ(message([&] { DeleteDocumentGuarded(other.get(), sale(), QStringLiteral("JL-UJI"), {}); }),
              QStringLiteral("Data sudah diubah oleh pengguna lain."));
}

TEST_F(DocumentTest, UnpostingIsRefusedWhenReferredToOrWhenStockWouldGoBelowZero) {
    // BL-BAYAR has pembayaran = 1, so the purchase's own condition refuses it with that
    // condition's message.
    EXPECT_EQ(message([&] { UnpostDocumentGuarded(db(), purchase(), QStringLiteral("BL-BAYAR")); }),
              QStringLiteral("Pembelian ini sudah dibayar atau diretur."));
    // Taking BL-UJI's 5 off a stock of 1 would leave 1 - 5 = -4; the message names the goods and
    // the gudang by their names.
    EXPECT_EQ(
        message([&] { UnpostDocumentGuarded(db(), purchase(), QStringLiteral("BL-UJI")); }),
        QStringLiteral("Stok Teh Celup di gudang Gudang Uji akan menjadi minus (-4); proses dibatalkan."));
    // Nothing changed.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CONCAT(posting, '/', (SELECT SUM(stok_in - stok_out) FROM kartu_stok"
                              " WHERE kodebarang = 'DOK-B1')) FROM beli WHERE nofaktur = 'BL-UJI'")),
        QStringLiteral("1/1.0000"));

    // Once the stock allows it, it goes through.
    db()->Execute(QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi = 'JL-LAIN'"));
    // After JL-LAIN's 4 is removed the stock is 5, and taking the purchase off leaves 0, which is
    // allowed.
    UnpostDocumentGuarded(db(), purchase(), QStringLiteral("BL-UJI"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT posting FROM beli WHERE nofaktur = 'BL-UJI'")),
              QStringLiteral("0"));
}

TEST_F(DocumentTest, PeriodIncludesTheLastDaysLateSales) {
    // Only posted sales are meant to count here, so the one sale is posted first.
    db()->Execute(QStringLiteral("UPDATE jual SET posting = 1"));
    // JL-UJI at 23:59 on 31 March falls inside a period that ends on 31 March; ending the period
    // on 30 March must leave it out.
    const QString where = PeriodCondition(QStringLiteral("tanggal"), QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM jual WHERE ") + where), QStringLiteral("1"));
    const QString before = PeriodCondition(QStringLiteral("tanggal"), QDate(2024, 3, 1), QDate(2024, 3, 30));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM jual WHERE ") + before), QStringLiteral("0"));
}
