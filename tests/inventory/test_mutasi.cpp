// The stock transfer without a window: both sides of the card, the destination's new pair, the
// quantity corrected on entry and checked again under the lock, and the input it refuses.
#include "GoodsSearch.h"
#include "InventoryFixture.h"
#include "KvExceptions.h"
#include "MutasiDocument.h"
#include "TestServer.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// The overload sits in QString's own namespace, so gtest finds it by argument-dependent lookup and
// prints QStrings in quotes in failure output.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Turns a UTF-8 literal into a QString.
QString D(const char* s) {
    return QString::fromUtf8(s);
}

class MutasiTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillStockShop(db());
    }

    // Returns the single value of a query as text.
    static QString plain(const QString& sql) { return PlainScalar(db(), sql); }

    // A transfer from Toko to Gudang.
    static void start(TMutasiDocument& doc) {
        doc.SetUser(1);
        // The time of day is kept in memory only; the saved header date reads 2026-03-10.
        doc.New(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        doc.SetKaryawan(1, D("Sari"));
        doc.SetAsal(1, D("Toko"));
        doc.SetTujuan(2, D("Gudang"));
    }
    // Lists the document's transfer card rows (kind 3) as goods:warehouse:in:in price:out:out
    // price, ordered by goods and then warehouse.
    static QString card(const QString& no) {
        return plain(
            QStringLiteral("select group_concat(concat_ws(':', kodebarang, idgudang, stok_in, harga_in,"
                           " stok_out, harga_out) order by kodebarang, idgudang separator ' ')"
                           " from kartu_stok where kodetransaksi = '%1' and jenistransaksi = 3")
                .arg(no));
    }
    // Lists every goods/warehouse stock pair, to show which pairs exist after a save.
    static QString pairs() {
        return plain(D("select group_concat(concat(kodebarang, '/', idgudang) order by kodebarang, idgudang"
                       " separator ' ') from barang_stok"));
    }
    // The codes the goods pick offers, in code order.
    static QString offered(const TMutasiDocument& doc) {
        return plain(QStringLiteral("select group_concat(kode order by kode separator ' ') from (%1) pick")
                         .arg(CariBarangSQL(doc.GoodsSearchSuffix())));
    }
    // Turns a refusal into text: a database error becomes "db" and its code, any other EKvError
    // gives its message, and no exception gives an empty string.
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

TEST_F(MutasiTest, BoxAndPiecesMoveOutOfTheSourceAndIntoTheDestination) {
    TMutasiDocument doc(db());
    start(doc);
    // Before any line exists, all three goods stocked in the source are offered.
    EXPECT_EQ(offered(doc), D("SBN SKT TEH"));
    doc.SetGoods({}, D("B01"));
    EXPECT_EQ(offered(doc), D("SKT TEH")) << "a goods on a line is not offered again";
    // SetUnit and SetQty return an empty string when they accept the value, and a message when
    // they correct it.
    EXPECT_EQ(doc.SetUnit(D("B01"), 2), QString());
    EXPECT_EQ(doc.SetQty(D("B01"), 1), QString());
    doc.SetGoods({}, D("B02"));
    EXPECT_EQ(doc.SetQty(D("B02"), 5), QString());
    // Save returns the new document number; the first transfer in the database is MT0000001.
    const QString no = doc.Save();
    EXPECT_EQ(no, D("MT0000001"));
    // One box of soap is 12 pieces; both move at their cost price per piece.
    EXPECT_EQ(card(no), D("B01:1:0:0:12:1000 B01:2:12:1000:0:0 B02:1:0:0:5:800 B02:2:5:800:0:0"));
    // After the save, the pairs include the destination rows B01/2 and B02/2.
    EXPECT_EQ(pairs(), D("B01/1 B01/2 B02/1 B02/2 B03/1"));
    EXPECT_EQ(
        plain(QStringLiteral("select concat_ws(' ', tanggal, idgudang_asal, idgudang_tujuan, idkaryawan,"
                             " posting) from mutasistok where nomutasistok = '%1'")
                  .arg(no)),
        D("2026-03-10 1 2 1 1"));
    // The detail keeps the quantity in the entered unit, 1 of unit 2, while the card holds 12
    // pieces.
    EXPECT_EQ(
        plain(QStringLiteral("select group_concat(concat_ws(':', kodebarang, qty, idsatuan) order by"
                             " kodebarang separator ' ') from mutasistok_detail where nomutasistok = '%1'")
                  .arg(no)),
        D("B01:1:2 B02:5:1"));
}

TEST_F(MutasiTest, QuantityIsCorrectedOnEntry) {
    const struct {
        const char* name;
        int idsatuan;
        const char* qty;
        const char* kept;
        const char* message;
    } cases[] = {
        {"within the stock", 1, "22", "22", ""},
        {"above the stock", 1, "30", "22", "Qty melebihi stok persediaan"},
        // 22 pieces hold 1.8333 boxes; rounding up would move 22.0004 pieces.
        {"above the stock in boxes", 2, "2", "1.8333", "Qty melebihi stok persediaan"},
        {"below zero", 1, "-1", "0", "Qty tidak boleh minus."},
    };
    // Each case starts a fresh document, so no correction carries over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMutasiDocument doc(db());
        start(doc);
        doc.SetGoods({}, D("B01"));
        doc.SetUnit(D("B01"), c.idsatuan);
        EXPECT_EQ(doc.SetQty(D("B01"), Decimal::fromString(QString::fromLatin1(c.qty))), D(c.message));
        // The kept value is the corrected one: 30 pieces fall back to the 22 in stock, and -1
        // becomes 0.
        EXPECT_EQ(doc.Line(D("B01")).qty, Decimal::fromString(QString::fromLatin1(c.kept)));
    }
}

TEST_F(MutasiTest, StockTakenByAnotherWorkstationIsCheckedUnderTheLock) {
    TMutasiDocument doc(db());
    start(doc);
    doc.SetGoods({}, D("B01"));
    doc.SetQty(D("B01"), 20);
    // The sale on the other connection takes 5 of the 22 pieces after the line was entered,
    // leaving 17. Save checks the stock again and refuses the 20 without writing a header or a
    // card row.
    otherWorkstation()->RunScript(SaleScript(D("JL02"), D("2026-03-10 11:00:00"), D("B01"), 5));
    EXPECT_EQ(refusal([&] { doc.Save(); }),
              D("Stok Sabun di gudang Toko tidak mencukupi: tersedia 17, dibutuhkan 20 (satuan dasar)"));
    EXPECT_EQ(plain(D("select count(*) from mutasistok")), D("0"));
    EXPECT_EQ(plain(D("select count(*) from kartu_stok where jenistransaksi = 3")), D("0"));
    // Within what is left it goes through.
    doc.SetQty(D("B01"), 17);
    EXPECT_EQ(card(doc.Save()), D("B01:1:0:0:17:1000 B01:2:17:1000:0:0"));
}

TEST_F(MutasiTest, AnotherSourceEmptiesTheLinesTheSameKeepsThem) {
    TMutasiDocument doc(db());
    start(doc);
    doc.SetGoods({}, D("B01"));
    // Choosing the same source again returns false and keeps the lines; a different source returns
    // true and empties them.
    EXPECT_FALSE(doc.SetAsal(1, D("Toko")));
    EXPECT_EQ(doc.LineCount(), 1);
    // A destination equal to the source throws at once.
    EXPECT_EQ(refusal([&] { doc.SetTujuan(1, D("Toko")); }),
              D("Gudang asal dan gudang tujuan tidak boleh sama."));
    EXPECT_TRUE(doc.SetAsal(3, D("Cabang")));
    EXPECT_EQ(doc.LineCount(), 0);
    // Cabang keeps nothing: nothing is offered, and a goods named anyway is refused.
    EXPECT_EQ(offered(doc), QString());
    EXPECT_EQ(refusal([&] { doc.SetGoods({}, D("B01")); }),
              D("Barang B01 tidak ada stoknya di gudang Cabang atau sudah ada di detail"));
}

TEST_F(MutasiTest, BadInputIsRefusedAndNothingIsWritten) {
    const struct {
        const char* name;
        std::function<void(TMutasiDocument&)> input;
        const char* message;
    } cases[] = {
        {"no employee", [](TMutasiDocument& d) { d.SetKaryawan({}, {}); }, "Karyawan harus diisi"},
        {"no destination",
         [](TMutasiDocument& d) {
             // New starts the document again, and this time no destination is set.
             d.New(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
             d.SetKaryawan(1, D("Sari"));
             d.SetAsal(1, D("Toko"));
         },
         "Gudang Tujuan harus diisi"},
        {"nothing to move", [](TMutasiDocument& d) { d.SetQty(D("B01"), 0); },
         "Qty Mutasi Sabun harus lebih dari 0"},
        {"destination deleted by another workstation",
         [](TMutasiDocument& d) {
             d.SetTujuan(3, D("Cabang"));
             // The warehouse is deleted on another connection after it was chosen, so only the
             // check made at Save time can see it.
             otherWorkstation()->Execute(D("DELETE FROM gudang WHERE idgudang = 3"));
         },
         "Gudang 3 tidak ditemukan, mungkin sudah dihapus oleh pengguna lain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is filled again for each case, which brings back warehouse 3 after the last
        // case deletes it.
        FillStockShop(db());
        TMutasiDocument doc(db());
        start(doc);
        doc.SetGoods({}, D("B01"));
        doc.SetQty(D("B01"), 2);
        EXPECT_EQ(refusal([&] {
                      c.input(doc);
                      doc.Save();
                  }),
                  D(c.message));
        // Both counts stay 0, so a refused save leaves no header and no transfer card rows.
        EXPECT_EQ(plain(D("select count(*) from mutasistok")), D("0"));
        EXPECT_EQ(plain(D("select count(*) from kartu_stok where jenistransaksi = 3")), D("0"));
    }
}

} // namespace
