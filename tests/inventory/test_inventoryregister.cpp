// The adjustment and transfer registers' statements: which documents the category filter keeps,
// the list's total, the report's lines, and the register actions over them (guarded un-post,
// post again, delete).
#include "InventoryFixture.h"
#include "InventoryRegisterSQL.h"
#include "KvDocument.h"
#include "MutasiDocument.h"
#include "PenyesuaianDocument.h"
#include "TestServer.h"

#include <gtest/gtest.h>
#include <ostream>

// Lets GoogleTest print QString values as quoted text when a comparison fails. It sits in Qt's
// namespace so argument-dependent lookup finds it for QString.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Reads a UTF-8 literal as a QString; used for names, codes and whole statements alike.
QString D(const char* s) {
    return QString::fromUtf8(s);
}

// The period every list and report statement is asked for. ST0000002 is dated on its last day,
// which checks that the end date counts whole.
const QDate March1(2026, 3, 1);
const QDate March31(2026, 3, 31);

// Each test starts from a fresh shop built by FillStockShop, which resets the 'penyesuaian' and
// 'mutasi' counters. The three documents saved here therefore get the same numbers in every test.
class InventoryRegisterTest : public ShopDbTest {
protected:
    // ST0000001 (Stok Opname, 10 March): soap 22 -> 20 and the brush 5 -> 8 in Toko;
    // ST0000002 (Stok Awal, 31 March): 6 pieces of tea in Gudang;
    // MT0000001 (12 March): 4 pieces of soap from Toko to Gudang.
    void SetUp() override {
        ShopDbTest::SetUp();
        FillStockShop(db());
        TPenyesuaianDocument a(db());
        a.SetUser(1);
        a.New(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        a.SetTipe(5, D("Stok Opname"));
        a.SetKaryawan(1, D("Sari"));
        // SetGoods returns the line it filled, which SetQty then sets to the counted amount. The
        // adjustment is the difference from stock: soap 22 to 20 gives -2, and the brush 5 to 8
        // gives +3.
        a.SetQty(a.SetGoods(0, D("B01"), 1), 20);
        a.SetQty(a.SetGoods(0, D("B03"), 1), 8);
        a.Save();
        a.New(QDateTime(March31, QTime(9, 0)));
        a.SetTipe(1, D("Stok Awal"));
        a.SetKaryawan(1, D("Sari"));
        a.SetQty(a.SetGoods(0, D("B02"), 2), 6);
        a.Save();
        TMutasiDocument m(db());
        m.SetUser(1);
        m.New(QDateTime(QDate(2026, 3, 12), QTime(9, 0)));
        m.SetKaryawan(1, D("Sari"));
        m.SetAsal(1, D("Toko"));
        m.SetTujuan(2, D("Gudang"));
        m.SetGoods({}, D("B01"));
        m.SetQty(D("B01"), 4);
        m.Save();
    }

    // Wraps the register's list statement, the base plus the tail for the period and filter, to
    // read each document as number:total, newest first. PlainScalar strips the trailing zeros, and
    // a list with no documents reads as an empty string.
    static QString listed(const TPenyesuaianFilter& f, const QDate& to = March31) {
        return PlainScalar(db(), QStringLiteral("select group_concat(concat(nostoktaking, ':', total1)"
                                                " order by tanggal desc, nostoktaking desc separator ' ')"
                                                " from (%1%2) t")
                                     .arg(PenyesuaianListBaseSQL(), PenyesuaianListTail(March1, to, f)));
    }
};

TEST_F(InventoryRegisterTest, CategoryFilterKeepsDocumentsWithAMatchingLine) {
    // The cases use the filter fields by position: the first is the warehouse, the fourth the
    // goods code, the fifth the adjustment kind. Tea's total is 6 x the piece price taken from its
    // box price, 11,000 / 12 stored as 916.6667, which gives 5500.0002.
    const struct {
        const char* name;
        TPenyesuaianFilter filter;
        const char* listed;
    } cases[] = {
        // Newest first; the total is adjustment x price: -2 x 1,500 for the soap, the brush at 0.
        {"no filter", {}, "ST0000002:5500.0002 ST0000001:-3000"},
        {"per gudang", {2, {}, {}, {}, {}}, "ST0000002:5500.0002"},
        {"per barang", {{}, {}, {}, D("B03"), {}}, "ST0000001:-3000"},
        {"per tipe penyesuaian", {{}, {}, {}, {}, 1}, "ST0000002:5500.0002"},
        {"warehouse and kind that no document has together", {1, {}, {}, {}, 1}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(listed(c.filter), D(c.listed));
    }
    // The last day of the period counts whole.
    EXPECT_EQ(listed({}, QDate(2026, 3, 30)), D("ST0000001:-3000"));
    // Filtered on warehouse 1, the report lists each line's own adjustment, so the tea of
    // ST0000002, kept in Gudang, is left out.
    EXPECT_EQ(PlainScalar(db(), QStringLiteral("select group_concat(concat(nostoktaking, '/', kode, '/', qty)"
                                               " separator ' ') from (%1) t")
                                    .arg(PenyesuaianReportSQL(March1, March31, {1, {}, {}, {}, {}}))),
              D("ST0000001/SBN/-2 ST0000001/SKT/3"));
}

// The transfer list carries both warehouse names and the employee's name, and the saved transfer
// reads as posted.
TEST_F(InventoryRegisterTest, TransferListAndReportNameBothWarehouses) {
    EXPECT_EQ(PlainScalar(db(), QStringLiteral("select group_concat(concat_ws(' ', nomutasistok, gudangasal,"
                                               " gudangtujuan, namakaryawan, posting)) from (%1%2) t")
                                    .arg(MutasiListBaseSQL(), MutasiListTail(March1, March31))),
              D("MT0000001 Toko Gudang Sari 1"));
    EXPECT_EQ(
        PlainScalar(db(), QStringLiteral("select group_concat(concat_ws(' ', kode, qty, satuan)) from (%1) t")
                              .arg(MutasiReportSQL(March1, March31))),
        D("SBN 4 Pcs"));
}

TEST_F(InventoryRegisterTest, UnpostPostAgainAndDeleteAsTheRegisterDoes) {
    const TKvPostingDef adjustment{D("stoktaking"),          D("nostoktaking"), D("posting"), {}, {}, {4},
                                   D("sp_kartu_stok_taking")};
    const QString cards =
        D("select group_concat(concat_ws(':', kodebarang, stok_in, stok_out, nourut) order by kodebarang"
          " separator ' ') from kartu_stok where kodetransaksi = 'ST0000001'");
    // Soap's line is the card's third row, after the purchase and JL01; the brush's is its second.
    // Reposted, the brush gets 2 again but soap gets 5, because the transfer's row 4 stays on the
    // card, consistent with each new number following the highest one left.
    EXPECT_EQ(PlainScalar(db(), cards), D("B01:0:2:3 B03:3:0:2"));
    UnpostDocumentGuarded(db(), adjustment, D("ST0000001"));
    EXPECT_EQ(PlainScalar(db(), cards), D(""));
    // Posted again: the same quantities under new running numbers.
    PostDocumentGuarded(db(), adjustment, D("ST0000001"));
    EXPECT_EQ(PlainScalar(db(), cards), D("B01:0:2:5 B03:3:0:2"));
    UnpostDocumentGuarded(db(), adjustment, D("ST0000001"));
    // The callback issues the document's own delete statements. Afterwards its detail rows are
    // gone and only ST0000002 is left in stoktaking.
    DeleteDocumentGuarded(db(), adjustment, D("ST0000001"),
                          [] { TPenyesuaianDocument::DeleteStatements(db(), D("ST0000001")); });
    EXPECT_EQ(PlainScalar(db(), D("select count(*) from stoktaking_detail where nostoktaking = 'ST0000001'")),
              D("0"));
    EXPECT_EQ(PlainScalar(db(), D("select group_concat(nostoktaking) from stoktaking")), D("ST0000002"));

    // Un-posting the transfer takes both rows of its line off the card.
    const TKvPostingDef transfer{D("mutasistok"),          D("nomutasistok"), D("posting"), {}, {}, {3},
                                 D("sp_kartu_stok_mutasi")};
    UnpostDocumentGuarded(db(), transfer, D("MT0000001"));
    EXPECT_EQ(PlainScalar(db(), D("select count(*) from kartu_stok where kodetransaksi = 'MT0000001'")),
              D("0"));
    DeleteDocumentGuarded(db(), transfer, D("MT0000001"),
                          [] { TMutasiDocument::DeleteStatements(db(), D("MT0000001")); });
    EXPECT_EQ(PlainScalar(db(), D("select count(*) from mutasistok")), D("0"));
}

} // namespace
