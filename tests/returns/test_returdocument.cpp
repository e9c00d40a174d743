// Sales and purchase returns without a window: what may still be taken back (in base units,
// across every return and exchange of the source, checked again under the lock), the card rows
// and the source's flag, the register's undo, and the input a return refuses.
#include "KvExceptions.h"
#include "ReturDocument.h"
#include "ReturnsFixture.h"
#include "TestServer.h"
#include "TukarDocument.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <thread>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QString D(const char* s) {
    return QString::fromUtf8(s);
}

Decimal N(const char* s) {
    return Decimal::fromString(QString::fromLatin1(s));
}

class ReturTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillReturnsShop(db());
    }

    static QString plain(const QString& sql) { return PlainScalar(db(), sql); }

    static void start(TReturDocument& doc, const QString& source, const QDate& date = QDate(2026, 3, 10)) {
        doc.SetUser(1);
        doc.New(QDateTime(date, QTime(9, 0)));
        doc.SetKaryawan(1, D("Sari"));
        doc.SetSource(source);
        doc.SetTanggal(date);
    }
    // A return of one goods saved on db: qty in unit idsatuan.
    static QString saveReturn(TKvDB* on, const TReturKind& kind, const QString& source, const QString& goods,
                              int idsatuan, const char* qty) {
        TReturDocument doc(kind, on);
        start(doc, source);
        doc.SetGoods({}, goods);
        doc.SetUnit(goods, idsatuan);
        doc.SetQty(goods, N(qty));
        return doc.Save();
    }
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

// The rows a saved return leaves, for returns of either direction in either unit.
TEST_F(ReturTest, SavedReturnsPostTheirCardRowsInBaseUnits) {
    const struct {
        const char* name;
        const TReturKind* kind;
        const char* source;
        const char* goods;
        int idsatuan;
        const char* qty;
        const char* detail; // kodebarang:qty:idsatuan
        const char* card;
        const char* flag;
    } cases[] = {
        // A sale of 2 boxes at 11,400: a piece comes back at 950.
        {"part of a sale, in pieces", &ReturJualKind(), "JL01", "B01", 1, "5", "B01:5:1", "B01:1:5@950:0@0:6",
         "select retur from jual where nonota = 'JL01'"},
        {"pieces of a sale in boxes, all of it", &ReturJualKind(), "JL01", "B01", 1, "24", "B01:24:1",
         "B01:1:24@950:0@0:6", "select retur from jual where nonota = 'JL01'"},
        {"a box of a sale in boxes", &ReturJualKind(), "JL01", "B01", 2, "1", "B01:1:2", "B01:1:12@950:0@0:6",
         "select retur from jual where nonota = 'JL01'"},
        // A purchase of boxes at 9,600: out at 800 a piece.
        {"boxes of a purchase", &ReturBeliKind(), "BL01", "B01", 2, "2", "B01:2:2", "B01:1:0@0:24@800:5",
         "select retur from beli where nofaktur = 'BL01'"},
        {"pieces of a purchase in boxes", &ReturBeliKind(), "BL01", "B02", 1, "7", "B02:7:1",
         "B02:1:0@0:7@750:5", "select retur from beli where nofaktur = 'BL01'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillReturnsShop(db());
        const QString no = saveReturn(db(), *c.kind, D(c.source), D(c.goods), c.idsatuan, c.qty);
        EXPECT_EQ(
            plain(QStringLiteral("select group_concat(concat_ws(':', kodebarang, qty, idsatuan)) from %1"
                                 " where %2 = '%3'")
                      .arg(c.kind->detail, c.kind->keyField, no)),
            D(c.detail));
        EXPECT_EQ(CardRows(db(), no), D(c.card));
        EXPECT_EQ(plain(D(c.flag)), D("1"));
        EXPECT_EQ(plain(QStringLiteral("select concat_ws(' ', tanggal, posting) from %1 where %2 = '%3'")
                            .arg(c.kind->header, c.kind->keyField, no)),
                  D("2026-03-10 1"));
    }
}

// What is left to take back: in base units, after every return and exchange of the source,
// this return's own lines left out; the limit follows the line's unit, rounded down.
TEST_F(ReturTest, TheLimitIsWhatTheSourceStillHolds) {
    TReturDocument doc(ReturJualKind(), db());
    start(doc, D("JL01"));
    doc.SetGoods({}, D("B01"));
    EXPECT_EQ(doc.Line(D("B01")).satuan, D("Box")) << "the unit the goods were sold in";
    EXPECT_EQ(doc.Line(D("B01")).limit, N("2"));
    EXPECT_EQ(doc.SetUnit(D("B01"), 1), QString());
    EXPECT_EQ(doc.Line(D("B01")).limit, N("24"));
    EXPECT_EQ(doc.SetQty(D("B01"), N("3")), QString());
    const QString first = doc.Save();

    // 3 returned; an exchange of the same sale takes back 5 more.
    {
        TTukarDocument ex(TukarPelangganKind(), db());
        ex.SetUser(1);
        ex.New(QDateTime(QDate(2026, 3, 11), QTime(9, 0)));
        ex.SetSource(D("JL01"));
        ex.SetKaryawan(1, D("Sari"));
        ex.SetGudangBS(2, D("BS"));
        ex.SetTglPengembalian(QDate(2026, 3, 11));
        ex.SetGoods(TTukarSide::GiveBack, {}, D("B01"));
        EXPECT_EQ(ex.Line(TTukarSide::GiveBack, D("B01")).qty, N("21"));
        ex.SetQty(TTukarSide::GiveBack, D("B01"), N("5"));
        ex.Save();
    }
    TReturDocument next(ReturJualKind(), db());
    start(next, D("JL01"));
    EXPECT_EQ(next.Returnable(D("B01")), N("16"));
    next.SetGoods({}, D("B01"));
    EXPECT_EQ(next.Line(D("B01")).limit, N("1.3333")) << "16 pieces hold 1.3333 boxes, rounded down";
    EXPECT_EQ(next.SetQty(D("B01"), N("2")), D("Qty melebihi stok penjualan"));
    EXPECT_EQ(next.Line(D("B01")).qty, N("1.3333"));

    // Loaded again, the first return may keep its own 3 and take the 16 left.
    TReturDocument again(ReturJualKind(), db());
    again.Load(first);
    EXPECT_EQ(again.Line(D("B01")).qty, N("3"));
    EXPECT_EQ(again.Line(D("B01")).limit, N("19"));

    // Goods returned in full are not offered any more.
    saveReturn(db(), ReturJualKind(), D("JL01"), D("B02"), 1, "6");
    TReturDocument full(ReturJualKind(), db());
    start(full, D("JL01"));
    EXPECT_EQ(refusal([&] { full.SetGoods({}, D("B02")); }), D("Data salah atau barang telah diretur semua"));
    EXPECT_EQ(plain(QStringLiteral("select group_concat(kode) from (%1) p").arg(full.PickSQL())), D("SBN"));
}

// Two workstations each enter the last pieces at once. The first holds the sale's lock while it
// writes; the second waits for it and then sees what the first took, so exactly one is stored.
TEST_F(ReturTest, TheLastPiecesGoBackOnlyOnce) {
    auto other = otherWorkstation();
    TReturDocument theirs(ReturJualKind(), other.get());
    start(theirs, D("JL01"));
    theirs.SetGoods({}, D("B01"));
    theirs.SetUnit(D("B01"), 1);
    theirs.SetQty(D("B01"), N("10"));
    TReturDocument mine(ReturJualKind(), db());
    start(mine, D("JL01"));
    mine.SetGoods({}, D("B01"));
    mine.SetUnit(D("B01"), 1);
    mine.SetQty(D("B01"), N("20"));

    other->StartTransaction();
    WriteDocument(theirs, other.get());
    QString refused = D("not run");
    std::thread second([&] { refused = refusal([&] { mine.Save(); }); });
    // The second save is waiting on the sale's lock meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other->Commit();
    second.join();

    EXPECT_EQ(refused, D("Qty retur Sabun melebihi sisa yang bisa diretur: 14, diretur 20 (satuan dasar)"));
    EXPECT_EQ(plain(D("select group_concat(qty) from returjual_detail")), D("10"));
    EXPECT_EQ(plain(D("select count(*) from returjual")), D("1"));
    EXPECT_EQ(plain(D("select noakhir from tempnomor where tabel = 'returjual'")), D("1"))
        << "the refused save drew no number";
}

// Each refusal names what is wrong and writes nothing.
TEST_F(ReturTest, RefusedInput) {
    const struct {
        const char* name;
        std::function<void(TReturDocument&)> input;
        const char* message;
    } cases[] = {
        {"no source",
         [](TReturDocument& d) {
             d.New(QDateTime(QDate(2026, 3, 10), QTime()));
             d.SetKaryawan(1, D("Sari"));
         },
         "Nomor Nota Penjualan harus diisi"},
        {"no employee",
         [](TReturDocument& d) {
             d.SetKaryawan(QVariant(), QString());
             d.SetGoods({}, D("B02"));
             d.SetQty(D("B02"), N("1"));
         },
         "Karyawan harus diisi"},
        {"no lines", [](TReturDocument&) {}, "Detail barang yang diretur harus diisi"},
        {"only a line of 0", [](TReturDocument& d) { d.SetGoods({}, D("B02")); },
         "Detail barang yang diretur harus diisi"},
        {"dated before the sale",
         [](TReturDocument& d) {
             d.SetTanggal(QDate(2026, 3, 4));
             d.SetGoods({}, D("B02"));
             d.SetQty(D("B02"), N("1"));
         },
         "Tanggal Retur tidak boleh sebelum tanggal Nota Penjualan (05/03/2026)"},
        {"a negative quantity",
         [](TReturDocument& d) {
             d.SetGoods({}, D("B02"));
             d.SetQty(D("B02"), N("-1"));
         },
         "Qty tidak boleh minus."},
        {"a line memo longer than its column",
         [](TReturDocument& d) {
             d.SetGoods({}, D("B02"));
             d.SetLineMemo(D("B02"), QString(51, QLatin1Char('x')));
         },
         "Memo tidak boleh lebih dari 50 karakter"},
        {"a unit the sale does not offer",
         [](TReturDocument& d) {
             d.SetGoods({}, D("B02"));
             d.SetUnit(D("B02"), 2);
         },
         "Satuan tersebut tidak bisa dipakai untuk barang TEH"},
        {"the sale deleted meanwhile",
         [](TReturDocument& d) {
             d.SetGoods({}, D("B02"));
             d.SetQty(D("B02"), N("1"));
             db()->RunScript(
                 D("DELETE FROM kartu_stok WHERE kodetransaksi = 'JL01';"
                   "DELETE FROM jualdetail WHERE nonota = 'JL01'; DELETE FROM jual WHERE nonota = 'JL01';"));
         },
         "Dokumen JL01 tidak ditemukan lagi; mungkin sudah dihapus oleh pengguna lain."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FillReturnsShop(db());
        TReturDocument doc(ReturJualKind(), db());
        start(doc, D("JL01"));
        EXPECT_EQ(refusal([&] {
                      c.input(doc);
                      doc.Save();
                  }),
                  D(c.message));
        EXPECT_EQ(plain(D("select count(*) from returjual")), D("0"));
        EXPECT_EQ(plain(D("select count(*) from kartu_stok where jenistransaksi = 6")), D("0"));
    }

    // Only a posted document has goods to take back.
    db()->Execute(D("UPDATE beli SET posting = 0 WHERE nofaktur = 'BL01'"));
    TReturDocument doc(ReturBeliKind(), db());
    EXPECT_EQ(refusal([&] { doc.SetSource(D("BL01")); }),
              D("Faktur Pembelian BL01 belum diposting; barangnya belum keluar/masuk stok."));
}

// A purchase return takes goods out of the purchase's warehouse: not more than it holds now.
TEST_F(ReturTest, APurchaseReturnNeedsTheStock) {
    db()->Execute(D("INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in,"
                    " stok_out, jenistransaksi) VALUES ('B03', 1, 99, 'X', '2026-03-02', 0, 95, 4)"));
    TReturDocument doc(ReturBeliKind(), db());
    start(doc, D("BL01"));
    EXPECT_EQ(refusal([&] { doc.SetGudang(2, D("BS")); }), D("Gudang retur adalah gudang dokumen asalnya."));
    doc.SetGoods({}, D("B03"));
    doc.SetQty(D("B03"), N("10"));
    EXPECT_EQ(refusal([&] { doc.Save(); }),
              D("Stok Kopi di gudang Toko tidak mencukupi: tersedia 5, dibutuhkan 10 (satuan dasar)"));
    doc.SetQty(D("B03"), N("5"));
    EXPECT_EQ(CardRows(db(), doc.Save()), D("B03:1:0@0:5@300:5"));
}

// The register: un-posting takes the rows off the card, a stale action is refused, a posted
// return cannot be changed, and deleting recomputes the source's flag from the returns left.
TEST_F(ReturTest, RegisterUndoAndTheReturnFlag) {
    const TKvPostingDef def = TReturDocument::PostingDef(ReturJualKind());
    const QString first = saveReturn(db(), ReturJualKind(), D("JL01"), D("B01"), 1, "2");
    const QString second = saveReturn(db(), ReturJualKind(), D("JL01"), D("B02"), 1, "1");

    TReturDocument posted(ReturJualKind(), db());
    posted.Load(first);
    EXPECT_EQ(refusal([&] { posted.Save(); }),
              D("Data sudah diposting oleh pengguna lain; lakukan unposting dahulu sebelum mengubahnya."));

    UnpostDocumentGuarded(db(), def, first);
    EXPECT_EQ(CardRows(db(), first), QString());
    EXPECT_EQ(refusal([&] { UnpostDocumentGuarded(db(), def, first); }),
              D("Data sudah diubah oleh pengguna lain."));
    PostDocumentGuarded(db(), def, first);
    EXPECT_EQ(CardRows(db(), first), D("B01:1:2@950:0@0:6"));
    UnpostDocumentGuarded(db(), def, first);

    // Changed while unposted: its own rows go before it is posted again.
    TReturDocument change(ReturJualKind(), db());
    change.Load(first);
    change.SetQty(D("B01"), N("4"));
    change.Save();
    EXPECT_EQ(CardRows(db(), first), D("B01:1:4@950:0@0:6"));
    UnpostDocumentGuarded(db(), def, first);

    auto remove = [&](const QString& no) {
        DeleteDocumentGuarded(db(), def, no,
                              [&] { TReturDocument::DeleteStatements(ReturJualKind(), db(), no); });
    };
    remove(first);
    EXPECT_EQ(plain(D("select retur from jual where nonota = 'JL01'")), D("1")) << "another return names it";
    EXPECT_EQ(refusal([&] { remove(second); }), D("Data sudah diubah oleh pengguna lain."))
        << "a posted return is un-posted first";
    UnpostDocumentGuarded(db(), def, second);
    remove(second);
    EXPECT_EQ(plain(D("select retur from jual where nonota = 'JL01'")), D("0"));
    EXPECT_EQ(plain(D("select count(*) from kartu_stok where jenistransaksi = 6")), D("0"));
}

} // namespace
