// The cashier's hand-over: which sales a shift counts, the balance taken over, and that every
// report is a row of its own.
#include "KvExceptions.h"
#include "LapKasirDocument.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <gtest/gtest.h>
#include <ostream>

// Declared inside Qt's namespace so gtest finds it by argument-dependent lookup and prints a
// failing QString as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

constexpr int Ani = 2;  // the base "kasir" user
constexpr int Budi = 3; // the second cashier

// Parses a decimal from Latin-1 text, so expected amounts such as D("210300") are written exactly
// as they read.
Decimal D(const char* s) {
    return Decimal::fromString(QString::fromLatin1(s));
}

// Builds a timestamp on one fixed test day from an "HH:mm" string; day 1 is the day before, so
// at("23:00", 1) is the previous evening.
QDateTime at(const char* hhmm, int day = 2) {
    return QDateTime(QDate(2026, 3, day),
                     QTime::fromString(QString::fromLatin1(hhmm), QStringLiteral("HH:mm")));
}

class LapKasirTest : public ShopDbTest {
protected:
    // Each test starts with no sales and no reports, and only users 1 and 2 plus Budi as user 3;
    // foreign key checks are off only while rows are deleted and re-added, so references to
    // removed rows do not stop the script.
    void SetUp() override {
        ShopDbTest::SetUp();
        db()->RunScript(QStringLiteral(
            "SET FOREIGN_KEY_CHECKS=0; DELETE FROM jual; DELETE FROM lapkasir; DELETE FROM `user` WHERE "
            "iduser > 2;"
            "INSERT INTO `user` (iduser, uname, nama, idlevel, aktif) VALUES (3, 'budi', 'Budi', 2, 1);"
            "SET FOREIGN_KEY_CHECKS=1;"));
    }

    // A sale of iduser at when: S, its document discounts and tax, the rounding, the amount
    // tendered. A till sale is paid at once (bayar above 0); an invoice is not.
    static void sale(const char* nonota, int iduser, const QDateTime& when, const char* subtotal,
                     const char* bayar, const char* pembulatan = "0", const char* disk = "0",
                     const char* pajak = "0") {
        // The one disk value fills all three discount columns (%5 three times), which is why
        // JP03's single 1,000 becomes 3 x 1,000 of discounts.
        db()->Execute(
            QStringLiteral("INSERT INTO jual (nonota, tanggal, iduser, subtotal, disknominal, disknilai,"
                           " diskabcnominal, pajaknominal, pembulatan, bayar)"
                           " VALUES ('%1', '%2', %3, %4, %5, %5, %5, %6, %7, %8)")
                .arg(QString::fromLatin1(nonota), when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                .arg(iduser)
                .arg(QString::fromLatin1(subtotal), QString::fromLatin1(disk), QString::fromLatin1(pajak),
                     QString::fromLatin1(pembulatan), QString::fromLatin1(bayar)));
    }

    // Stores one report and returns its new id; without counted, the counted cash stays what NewAt
    // proposed, which is the balance taken over plus the shift's sales.
    static int saved(int iduser, const QDateTime& when, int to, const char* counted = nullptr) {
        TLapKasir r(db());
        r.NewAt(iduser, when);
        if (counted)
            r.SetSaldoSebenarnya(D(counted));
        r.SetUserDiberi(to, QString());
        return r.Save();
    }

    // Reads one stored report as iduser|tanggal|before|sales|counted|receiver; the casts to DOUBLE
    // let the expected strings write 199000 rather than a fixed-scale decimal.
    static QString row(int id) {
        return db()
            ->OpenScalar(QStringLiteral("SELECT CONCAT_WS('|', iduser, tanggal, CAST(saldosebelum AS DOUBLE),"
                                        " CAST(saldopenjualan AS DOUBLE), CAST(saldosebenarnya AS DOUBLE),"
                                        " userdiberi) FROM lapkasir WHERE id = %1")
                             .arg(id),
                         ftString)
            .toString();
    }
};

// Counted: 150,000 + 50,000 (the subtotal, not the 100,000 tendered) + 10,300 = 210,300; with no
// earlier report the balance taken over is zero and the counted cash defaults to that sum.
TEST_F(LapKasirTest, FirstShiftCountsWhatStayedInTheDrawer) {
    sale("JP01", Ani, at("08:00"), "150000", "150000");
    // Tendered 100,000 for 50,000: the change left the drawer.
    sale("JP02", Ani, at("09:00"), "50000", "100000");
    // 12,345 less 3 x 1,000 of discounts plus 1,000 tax = 10,345, rounded down to 10,300.
    sale("JP03", Ani, at("10:00"), "12345", "20000", "-45", "1000", "1000");
    // Not this shift's cash: an invoice paid later, a sale stamped at midnight (a date without a
    // time), yesterday's, another cashier's, and one after the report.
    sale("JL01", Ani, at("11:00"), "70000", "0");
    // The shift starts at this same midnight, yet this sale is left out, so a sale at the window's
    // exact start is not counted.
    sale("JP04", Ani, at("00:00"), "1000", "1000");
    sale("JP05", Ani, at("23:00", 1), "2000", "2000");
    sale("JP06", Budi, at("11:00"), "4000", "4000");
    sale("JP07", Ani, at("14:01"), "8000", "8000");

    TLapKasir r(db());
    r.NewAt(Ani, at("14:00"));
    // With no earlier report by this cashier, the shift runs from the day's midnight.
    EXPECT_EQ(r.shiftStart(), at("00:00"));
    EXPECT_EQ(r.saldosebelum(), Decimal());
    EXPECT_EQ(r.saldopenjualan(), D("210300"));
    EXPECT_EQ(r.saldosebenarnya(), D("210300"));
}

TEST_F(LapKasirTest, TwoCashiersHandingOverTakeOverTheCountedBalance) {
    sale("JP01", Ani, at("08:00"), "150000", "150000");
    sale("JP02", Ani, at("13:00"), "50000", "50000");
    // Ani's sales come to 200,000, but the counted 199,000 is what is stored and handed to Budi.
    const int aniFirst = saved(Ani, at("14:00"), Budi, "199000"); // one short

    sale("JP03", Budi, at("15:00"), "30000", "50000");
    sale("JP04", Ani, at("16:00"), "7000", "7000");
    TLapKasir budi(db());
    budi.NewAt(Budi, at("21:00"));
    // Budi takes over Ani's counted 199,000, not his 200,000 of sales.
    EXPECT_EQ(budi.saldosebelum(), D("199000"));
    // Only Budi's own sale counts, at its subtotal of 30,000 though 50,000 was tendered; Ani's
    // 16:00 sale is not his.
    EXPECT_EQ(budi.saldopenjualan(), D("30000"));
    // 199,000 taken over + 30,000 sold, since no count was typed over.
    EXPECT_EQ(budi.saldosebenarnya(), D("229000"));
    budi.SetUserDiberi(Ani, QStringLiteral("Kasir"));
    const int budiId = budi.Save();

    // Ani again: only his sales since his own hand-over, and what Budi gave him.
    TLapKasir ani(db());
    ani.NewAt(Ani, at("22:00"));
    // Ani's second shift starts at his own 14:00 report, so his sales before it are not counted
    // again.
    EXPECT_EQ(ani.shiftStart(), at("14:00"));
    EXPECT_EQ(ani.saldopenjualan(), D("7000"));
    // Taken over from Budi's report, whose receiver is Ani: Budi's counted 229,000.
    EXPECT_EQ(ani.saldosebelum(), D("229000"));
    ani.SetUserDiberi(Budi, QString());
    const int aniSecond = ani.Save();

    EXPECT_EQ(row(aniFirst), "2|2026-03-02 14:00:00|0|200000|199000|3");
    EXPECT_EQ(row(budiId), "3|2026-03-02 21:00:00|199000|30000|229000|2");
    // 229,000 + 7,000 = 236,000, the default count.
    EXPECT_EQ(row(aniSecond), "2|2026-03-02 22:00:00|229000|7000|236000|3");
}

// Budi gives Ani 50,000 at 07:00; Ani's 12:00 report takes it over and passes 150,000 to Budi, so
// at 18:00 Ani has nothing more to take over and only the 10,000 sold after 12:00.
TEST_F(LapKasirTest, ABalanceHandedOnIsNotTakenOverAgain) {
    sale("JP01", Ani, at("08:00"), "100000", "100000");
    saved(Budi, at("07:00"), Ani, "50000");
    saved(Ani, at("12:00"), Budi); // Ani hands the 150,000 on
    sale("JP02", Ani, at("13:00"), "10000", "10000");

    TLapKasir r(db());
    r.NewAt(Ani, at("18:00"));
    EXPECT_EQ(r.saldosebelum(), Decimal());
    EXPECT_EQ(r.saldopenjualan(), D("10000"));
}

TEST_F(LapKasirTest, EveryReportIsANewRowEvenFromTwoTillsAtOnce) {
    sale("JP01", Ani, at("08:00"), "10000", "10000");
    sale("JP02", Budi, at("08:00"), "20000", "20000");
    TLapKasir ani(db());
    // A second handle standing for another till, so both reports are saved through separate
    // connections.
    const auto otherTill = otherWorkstation();
    TLapKasir budi(otherTill.get());
    ani.NewAt(Ani, at("14:00"));
    budi.NewAt(Budi, at("14:00"));
    ani.SetUserDiberi(Budi, QString());
    budi.SetUserDiberi(Ani, QString());
    const int a = ani.Save();
    const int b = budi.Save();
    EXPECT_NE(a, b);
    EXPECT_EQ(row(a), "2|2026-03-02 14:00:00|0|10000|10000|3");
    EXPECT_EQ(row(b), "3|2026-03-02 14:00:00|0|20000|20000|2");

    // The same report saved twice is two hand-overs, not one overwritten.
    const int again = ani.Save();
    // Saving the same object again inserts another row and leaves the first one as it was.
    EXPECT_NE(again, a);
    EXPECT_EQ(row(a), "2|2026-03-02 14:00:00|0|10000|10000|3");
}

// Each case starts from a fresh report; a refusal must throw EKvError with the given message and
// leave the table empty.
TEST_F(LapKasirTest, RefusedInputWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(TLapKasir&)> input;
        QString message;
    };
    const Case cases[] = {
        {"no receiver", [](TLapKasir&) {}, TLapKasir::ReceiverMissingMessage()},
        {"receiver cleared",
         [](TLapKasir& r) {
             r.SetUserDiberi(Budi, QString());
             // Setting the receiver to 0 clears one chosen earlier, and this counts as missing.
             r.SetUserDiberi(0, QString());
         },
         TLapKasir::ReceiverMissingMessage()},
        {"negative count", [](TLapKasir& r) { r.SetSaldoSebenarnya(D("-1")); },
         QStringLiteral("Saldo Sebenarnya tidak boleh kurang dari 0")},
        {"negative balance taken over", [](TLapKasir& r) { r.SetSaldoSebelum(D("-0.01")); },
         QStringLiteral("Saldo Sebelum tidak boleh kurang dari 0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TLapKasir r(db());
        r.NewAt(Ani, at("14:00"));
        try {
            c.input(r);
            r.Save();
            // Reached only when Save did not throw.
            ADD_FAILURE() << "not refused";
        } catch (const EKvError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // Checked after every case, refused or not, so a refusal that had already written a row
        // still fails.
        EXPECT_EQ(db()->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM lapkasir"), ftInteger).toInt(), 0);
    }
}

} // namespace
