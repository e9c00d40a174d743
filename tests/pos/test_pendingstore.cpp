// The till's parked sales in their local file: what comes back after a restart, that taking a
// sale back never drops the one on screen, and that a failed step leaves the store as it was.
#include "KvExceptions.h"
#include "PendingStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

Decimal D(const char* s) {
    return Decimal::fromString(QString::fromLatin1(s));
}

TPosLine line(const char* kode, const char* nama, const char* qty, const char* harga) {
    TPosLine l;
    l.kodebarang = QString::fromLatin1(kode);
    l.kode = l.kodebarang.toLower();
    l.namabarang = QString::fromLatin1(nama);
    l.grup = QStringLiteral("Barang");
    l.qty = D(qty);
    l.idsatuan = 1;
    l.satuan = QStringLiteral("Pcs");
    l.hargajual = D(harga);
    l.subtotal = l.qty * l.hargajual;
    return l;
}

// Soap with 10 % off 20,000; tea in a box of 12 with a cascaded discount; a free bonus soap
// whose name fills the column.
QList<TPosLine> saleA() {
    TPosLine soap = line("B01", "Sabun Mandi", "3", "20000");
    soap.disc.diskpersen = D("10");
    soap.disc.disknominal = D("2000");
    soap.disc.disktotal = D("2000");
    soap.subtotal = D("54000");

    TPosLine tea = line("B02", "Teh Melati", "1.5", "14814");
    tea.idsatuan = 2;
    tea.satuan = QStringLiteral("Box");
    tea.factor = D("12");
    tea.disc.diskabc = QStringLiteral("10+5+0");
    tea.disc.diskabcnominal = D("2147.03");
    tea.disc.disktotal = D("2147.03");
    tea.subtotal = D("19000.4550");

    TPosLine bonus = line("B01", "", "1", "20000");
    bonus.namabarang = QStringLiteral("(Bonus) ") + QString(42, QLatin1Char('x'));
    bonus.bonus = true;
    bonus.disc.disknilai = D("20000");
    bonus.disc.disktotal = D("20000");
    bonus.subtotal = Decimal();
    return {soap, tea, bonus};
}

QList<TPosLine> saleB() {
    return {line("B03", "Gula Pasir 1 Kg", "2", "17500")};
}

// Everything a line carries back to the till; the line number is the store's own.
void expectSameLines(const QList<TPosLine>& got, const QList<TPosLine>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype i = 0; i < got.size(); ++i) {
        const TPosLine& g = got[i];
        const TPosLine& w = want[i];
        SCOPED_TRACE(w.namabarang.toStdString());
        EXPECT_EQ(g.kodebarang, w.kodebarang);
        EXPECT_EQ(g.kode, w.kode);
        EXPECT_EQ(g.namabarang, w.namabarang);
        EXPECT_EQ(g.grup, w.grup);
        EXPECT_EQ(g.qty, w.qty);
        EXPECT_EQ(g.idsatuan, w.idsatuan);
        EXPECT_EQ(g.satuan, w.satuan);
        EXPECT_EQ(g.factor, w.factor);
        EXPECT_EQ(g.hargajual, w.hargajual);
        EXPECT_EQ(g.disc.diskpersen, w.disc.diskpersen);
        EXPECT_EQ(g.disc.disknominal, w.disc.disknominal);
        EXPECT_EQ(g.disc.disknilai, w.disc.disknilai);
        EXPECT_EQ(g.disc.diskabc, w.disc.diskabc);
        EXPECT_EQ(g.disc.diskabcnominal, w.disc.diskabcnominal);
        EXPECT_EQ(g.disc.disktotal, w.disc.disktotal);
        EXPECT_EQ(g.subtotal, w.subtotal);
        EXPECT_EQ(g.bonus, w.bonus);
    }
}

QList<int> numbers(const TPendingStore& store) {
    QList<int> n;
    for (const TPendingSale& s : store.Sales())
        n << s.pendingKe;
    return n;
}

class PendingStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file() const { return dir.filePath(QStringLiteral("temppending.mdb")); }

    QTemporaryDir dir;
    const QDateTime parkedAt{QDate(2026, 3, 2), QTime(10, 15, 30)};
};

TEST_F(PendingStoreTest, ParkedSaleComesBackAfterARestartAndLeavesTheStore) {
    int parked = 0;
    {
        TPendingStore store(file());
        parked = store.Park(saleA(), parkedAt);
    } // the program closes

    TPendingStore store(file());
    ASSERT_EQ(store.Sales().size(), 1);
    EXPECT_EQ(store.Sales().first().pendingKe, parked);
    EXPECT_EQ(store.Sales().first().tanggal, parkedAt);
    expectSameLines(store.Lines(parked), saleA());

    int parkedAs = -1;
    expectSameLines(store.Restore(parked, {}, parkedAt, &parkedAs), saleA());
    EXPECT_EQ(parkedAs, 0);
    EXPECT_TRUE(store.Sales().isEmpty());
    EXPECT_TRUE(store.Lines(parked).isEmpty());
}

TEST_F(PendingStoreTest, TakingASaleBackParksTheOneOnScreenFirst) {
    TPendingStore store(file());
    const int a = store.Park(saleA(), parkedAt);

    int b = 0;
    expectSameLines(store.Restore(a, saleB(), parkedAt.addSecs(60), &b), saleA());
    EXPECT_GT(b, a);
    EXPECT_EQ(numbers(store), QList<int>{b});
    EXPECT_EQ(store.Sales().first().tanggal, parkedAt.addSecs(60));
    expectSameLines(store.Lines(b), saleB());
}

TEST_F(PendingStoreTest, RemovingEverythingTakesTheLinesAndNumbersAreNeverGivenTwice) {
    TPendingStore store(file());
    const int first = store.Park(saleA(), parkedAt);
    const int second = store.Park(saleB(), parkedAt);
    EXPECT_EQ(numbers(store), QList<int>({first, second}));

    store.RemoveAll();
    EXPECT_TRUE(store.Sales().isEmpty());
    EXPECT_TRUE(store.Lines(first).isEmpty());
    EXPECT_TRUE(store.Lines(second).isEmpty());

    // Nor after a restart: a number on a note the cashier kept must not name another sale.
    const int last = store.Park(saleB(), parkedAt);
    store.Restore(last, {}, parkedAt);
    TPendingStore reopened(file());
    EXPECT_GT(reopened.Park(saleA(), parkedAt), last);
}

TEST_F(PendingStoreTest, RefusalsLeaveTheStoreAsItWas) {
    TPendingStore store(file());
    const int kept = store.Park(saleB(), parkedAt);

    struct Case {
        const char* name;
        std::function<void()> action;
        QString message;
    };
    const Case cases[] = {
        {"parking an empty sale", [&] { store.Park({}, parkedAt); }, TPendingStore::EmptySaleMessage()},
        // The sale on screen must not be parked when there is nothing to take back in its place.
        {"taking back a sale that is gone", [&] { store.Restore(kept + 100, saleA(), parkedAt); },
         TPendingStore::EmptyPendingMessage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.action();
            ADD_FAILURE() << "not refused";
        } catch (const EKvError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        EXPECT_EQ(numbers(store), QList<int>{kept});
        expectSameLines(store.Lines(kept), saleB());
    }
}

TEST_F(PendingStoreTest, AStoreThatCannotBeOpenedIsReported) {
    // A file where the store's folder should be: nothing to set aside, nothing to create.
    QFile plain(dir.filePath(QStringLiteral("kasir")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_THROW(TPendingStore{dir.filePath(QStringLiteral("kasir/temppending.mdb"))}, EKvError);
}

} // namespace
