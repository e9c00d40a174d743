// The stock adjustment without a window: the differences it stores against the card as it stands
// at the save, the card rows and the tier-1 prices it leaves, and the input it refuses.
#include "InventoryFixture.h"
#include "KvDocument.h"
#include "KvExceptions.h"
#include "PenyesuaianDocument.h"
#include "TestServer.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Google Test finds PrintTo by argument-dependent lookup, so it is declared in Qt's namespace; a
// failed QString comparison then prints the text in quotes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Turns a UTF-8 literal into a QString, so that Indonesian texts and codes read plainly in the
// expectations.
QString D(const char* s) {
    return QString::fromUtf8(s);
}

class PenyesuaianTest : public ShopDbTest {
protected:
    // Each test refills the stock shop, so it starts from the same goods, stock and card rows
    // whatever the previous test saved.
    void SetUp() override {
        ShopDbTest::SetUp();
        FillStockShop(db());
    }

    static QString plain(const QString& sql) { return PlainScalar(db(), sql); }

    // Every save below relies on this header: user 1, a document at 15:00 on the given day, type 5
    // "Stok Opname" and employee 1 "Sari". The stored row's "5 … 1" comes from here.
    static void start(TPenyesuaianDocument& doc, const QDate& tanggal = QDate(2026, 3, 10)) {
        doc.SetUser(1);
        doc.New(QDateTime(tanggal, QTime(15, 0)));
        doc.SetTipe(5, D("Stok Opname"));
        doc.SetKaryawan(1, D("Sari"));
    }

    // The three counts: soap down from 22 to 20, tea unchanged at 12, the brush up from 5 to 8.
    static void countThree(TPenyesuaianDocument& doc) {
        // SetGoods returns the line it filled, and SetQty takes that line; all three goods go to
        // warehouse 1.
        doc.SetQty(doc.SetGoods(0, D("B01"), 1), 20);
        doc.SetQty(doc.SetGoods(0, D("B02"), 1), 12);
        doc.SetQty(doc.SetGoods(0, D("B03"), 1), 8);
    }

    // All detail rows of a document, in nourut order, as one string of
    // kodebarang:idgudang:qty:idsatuan:harga, so a whole document is checked with one comparison.
    static QString lines(const QString& no) {
        return plain(
            QStringLiteral("select group_concat(concat_ws(':', kodebarang, idgudang, qty, idsatuan, harga)"
                           " order by nourut separator ' ') from stoktaking_detail"
                           " where nostoktaking = '%1'")
                .arg(no));
    }
    // The document's card rows, those with jenistransaksi 4, ordered by goods code, each as
    // goods:warehouse:in:price in:out:price out:date.
    static QString card(const QString& no) {
        return plain(
            QStringLiteral("select group_concat(concat_ws(':', kodebarang, idgudang, stok_in, harga_in,"
                           " stok_out, harga_out, tanggal) order by kodebarang separator ' ')"
                           " from kartu_stok where kodetransaksi = '%1' and jenistransaksi = 4")
                .arg(no));
    }
    // The tier-1 selling price and unit of every goods that has one; goods without a tier-1 row do
    // not appear.
    static QString prices() {
        return plain(
            QStringLiteral("select group_concat(concat_ws(':', kodebarang, hargajual, idsatuan)"
                           " order by kodebarang separator ' ') from barang_harga where idharga = 1"));
    }
    // Stock in warehouse 1 as the sum of card rows; COALESCE gives 0 for goods with no rows rather
    // than NULL.
    static QString stock(const char* kodebarang) {
        return plain(QStringLiteral("select COALESCE(sum(stok_in - stok_out), 0) from kartu_stok"
                                    " where kodebarang = '%1' and idgudang = 1")
                         .arg(D(kodebarang)));
    }
    // Gives "db " plus the code for a database error, the message for a document error, and an
    // empty string when nothing is thrown. A case that should fail but saves therefore fails its
    // comparison.
    static QString refusal(const std::function<void()>& action) {
        try {
            action();
        } catch (const EDatabaseError& e) {
            return QStringLiteral("db %1").arg(e.errorCode());
        } catch (const EKvError& e) {
            return e.message();
        }
        return QString();
    }
};

TEST_F(PenyesuaianTest, PickFillsStockAsAtTheDateAndTheTierOnePricePerPiece) {
    TPenyesuaianDocument doc(db());
    start(doc, QDate(2026, 3, 3));
    countThree(doc);
    const QList<TPenyesuaianLine> l = doc.Lines();
    ASSERT_EQ(l.size(), 3);
    // The sale at 10:00 on the 3rd is later than the day's start: not yet in "Sebelum".
    EXPECT_EQ(l[0].qtyada, Decimal(24));
    // qtyadj is the count less qtyada: 20 − 24 = −4.
    EXPECT_EQ(l[0].qtyadj, Decimal(-4));
    // Tea is priced per box (11,000): per piece that is 916.6667. The brush has no price at all.
    EXPECT_EQ(l[1].harga, Decimal::fromString(u"916.6667"));
    EXPECT_EQ(l[2].harga, Decimal());
    // The brush was 5 before and is counted at 8: 8 − 5 = 3.
    EXPECT_EQ(l[2].qtyadj, Decimal(3));
    // The total prices the counted quantities, not the differences: 20 × 1500 + 12 × 916.6667 + 8
    // × 0 = 41000.0004.
    EXPECT_EQ(doc.Total(), Decimal(20 * 1500) + Decimal(12) * Decimal::fromString(u"916.6667"));

    // Another date reads "Sebelum" for another day: the lines go.
    EXPECT_FALSE(doc.SetTanggal(QDate(2026, 3, 3)));
    EXPECT_TRUE(doc.SetTanggal(QDate(2026, 3, 4)));
    EXPECT_EQ(doc.LineCount(), 0);
}

TEST_F(PenyesuaianTest, SavedAdjustmentStoresTheDifferenceAtTheMomentOfSaving) {
    const struct {
        const char* name;
        const char* elsewhere; // run by another workstation after the pick, before the save
        const char* soapLine;  // the stored soap line
        const char* soapStock; // soap in Toko afterwards
    } cases[] = {
        {"nothing meanwhile", "", "B01:1:-2:1:1500", "20"},
        // A sale since the pick is on the card already: the adjustment is -1, not -2, else the
        // piece sold would be taken off twice.
        {"sold one piece since the pick", "2026-03-09 16:00:00", "B01:1:-1:1:1500", "20"},
        // Later that day than the adjustment's own row: not part of the count.
        {"sold one piece later on the adjustment day", "2026-03-10 10:00:00", "B01:1:-2:1:1500", "19"},
    };
    // Each case refills the shop, so each expects the number ST0000001 again and the same starting
    // stock of 22 soap.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillStockShop(db());
        TPenyesuaianDocument doc(db());
        start(doc);
        countThree(doc);
        // An empty time means no sale. Otherwise another connection saves a sale of one soap at
        // that time, between the pick and Save.
        if (*c.elsewhere)
            otherWorkstation()->RunScript(SaleScript(D("JL02"), D(c.elsewhere), D("B01"), 1));
        const QString no = doc.Save();
        EXPECT_EQ(no, D("ST0000001"));
        EXPECT_EQ(lines(no), D(c.soapLine) + D(" B02:1:0:1:916.6667 B03:1:3:1:0"));
        // Nothing meanwhile: 22 − 2 = 20. Sold since the pick: 22 − 1 − 1 = 20. Sold later that
        // day: 22 − 2 − 1 = 19.
        EXPECT_EQ(stock("B01"), D(c.soapStock));
        EXPECT_EQ(stock("B03"), D("8"));
        // The header holds the date, type 5, the total 41000.0004 from the counted quantities,
        // employee 1 and posting 1.
        EXPECT_EQ(plain(QStringLiteral("select concat_ws(' ', tanggal, idtipe, total, idkaryawan, posting)"
                                       " from stoktaking where nostoktaking = '%1'")
                            .arg(no)),
                  D("2026-03-10 5 41000.0004 1 1"));
    }
    // The card rows are dated at the day's start; an unchanged count leaves an all-zero row.
    EXPECT_EQ(card(D("ST0000001")), D("B01:1:0:0:2:1500:2026-03-10 00:00:00 B02:1:0:0:0:0:2026-03-10 00:00:00"
                                      " B03:1:3:0:0:0:2026-03-10 00:00:00"));
    // Counting repriced nothing: tea keeps 11,000 a box exactly, the brush still has no price.
    EXPECT_EQ(prices(), D("B01:1500:1 B02:11000:2"));
}

TEST_F(PenyesuaianTest, ChangedPriceBecomesTheTierOnePriceInItsOwnUnit) {
    TPenyesuaianDocument doc(db());
    start(doc);
    countThree(doc);
    doc.SetHarga(1, 1600);
    doc.SetHarga(2, 1000);
    doc.Save();
    // Tea's 1000 per piece is stored in its own unit, the box of 12: 1000 × 12 = 12000.
    EXPECT_EQ(prices(), D("B01:1600:1 B02:12000:2"));
}

TEST_F(PenyesuaianTest, ChangedWarehouseRereadsTheStockBefore) {
    TPenyesuaianDocument doc(db());
    start(doc);
    const int line = doc.SetGoods(0, D("B01"), 1);
    doc.SetQty(line, 5);
    // In warehouse 2 soap has no card rows, so qtyada becomes 0 and the whole count of 5 becomes
    // the difference.
    doc.SetGudang(line, 2);
    EXPECT_EQ(doc.Line(line).qtyada, Decimal());
    EXPECT_EQ(doc.Line(line).qtyadj, Decimal(5));
    EXPECT_EQ(doc.Line(line).asalgudang, D("Gudang"));
    const QString no = doc.Save();
    EXPECT_EQ(lines(no), D("B01:2:5:1:1500"));
    // Saving into a warehouse the goods was not kept in adds its barang_stok row.
    EXPECT_EQ(plain(D("select count(*) from barang_stok where kodebarang = 'B01' and idgudang = 2")), D("1"));
}

TEST_F(PenyesuaianTest, UnpostedDocumentReloadsWithWhatWasCounted) {
    TPenyesuaianDocument doc(db());
    start(doc);
    countThree(doc);
    const QString no = doc.Save();
    // The posting definition names the header table, its key and posting columns, card type 4 and
    // the stored procedure used to unpost.
    const TKvPostingDef def{D("stoktaking"),          D("nostoktaking"), D("posting"), {}, {}, {4},
                            D("sp_kartu_stok_taking")};
    UnpostDocumentGuarded(db(), def, no);
    TPenyesuaianDocument again(db());
    again.SetUser(1);
    again.Load(no);
    const QList<TPenyesuaianLine> l = again.Lines();
    ASSERT_EQ(l.size(), 3);
    EXPECT_EQ(l[0].qty, Decimal(20));
    // Once unposted, the stock before reads 22 again rather than the 20 the adjustment left.
    EXPECT_EQ(l[0].qtyada, Decimal(22));
    EXPECT_EQ(again.tipe(), D("Stok Opname"));
    again.Save();
    // Saving again stores the same differences, and soap ends at 20, not 18.
    EXPECT_EQ(lines(no), D("B01:1:-2:1:1500 B02:1:0:1:916.6667 B03:1:3:1:0"));
    EXPECT_EQ(stock("B01"), D("20"));

    TPenyesuaianDocument gone(db());
    // A number with no stored document is refused with "Data tidak ditemukan".
    EXPECT_EQ(refusal([&] { gone.Load(D("ST9999999")); }), D("Data tidak ditemukan"));
}

TEST_F(PenyesuaianTest, BadInputIsRefusedAndNothingIsWritten) {
    const struct {
        const char* name;
        std::function<void(TPenyesuaianDocument&)> input;
        const char* message;
    } cases[] = {
        {"no kind", [](TPenyesuaianDocument& d) { d.SetTipe({}, {}); }, "Tipe harus diisi"},
        {"no employee", [](TPenyesuaianDocument& d) { d.SetKaryawan({}, {}); }, "Karyawan harus diisi"},
        {"goods kept nowhere, no warehouse chosen",
         [](TPenyesuaianDocument& d) { d.SetGoods(0, D("B04"), {}); },
         "Detail data barang ada yang belum diisi"},
        {"negative count", [](TPenyesuaianDocument& d) { d.SetQty(1, -1); }, "Qty tidak boleh minus."},
        {"negative price", [](TPenyesuaianDocument& d) { d.SetHarga(1, -1); }, "Harga tidak boleh minus."},
        {"same goods twice in one warehouse", [](TPenyesuaianDocument& d) { d.SetGoods(0, D("B01"), 1); },
         "Barang SBN di gudang Toko sudah ada di baris lain"},
        {"warehouse deleted by another workstation",
         [](TPenyesuaianDocument& d) {
             // The warehouse is chosen while it exists and deleted by another connection before
             // Save.
             d.SetGoods(0, D("B02"), 3);
             otherWorkstation()->Execute(D("DELETE FROM gudang WHERE idgudang = 3"));
         },
         "Gudang 3 tidak ditemukan, mungkin sudah dihapus oleh pengguna lain"},
        {"goods deleted by another workstation",
         [](TPenyesuaianDocument& d) {
             d.SetGoods(0, D("B04"), 2);
             otherWorkstation()->Execute(D("DELETE FROM barang WHERE kodebarang = 'B04'"));
         },
         "Barang B04 tidak ditemukan, mungkin sudah dihapus oleh pengguna lain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillStockShop(db());
        TPenyesuaianDocument doc(db());
        start(doc);
        // Each case starts from a valid one-line document, soap counted at 20 in warehouse 1, and
        // its input spoils one thing. Adding B01 in warehouse 1 again is what produces the
        // duplicate message naming SBN and Toko.
        doc.SetQty(doc.SetGoods(0, D("B01"), 1), 20);
        EXPECT_EQ(refusal([&] {
                      c.input(doc);
                      doc.Save();
                  }),
                  D(c.message));
        // Nothing is written on a refusal: no header row and no adjustment card rows.
        EXPECT_EQ(plain(D("select count(*) from stoktaking")), D("0"));
        EXPECT_EQ(plain(D("select count(*) from kartu_stok where jenistransaksi = 4")), D("0"));
    }
}

} // namespace
