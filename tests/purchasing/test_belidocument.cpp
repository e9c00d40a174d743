// The purchase without a window: what it stores in beli, belidetail, on the stock card and in the
// goods' prices; the prices a correction, a re-post or a delete leaves; the debt limit it
// re-checks under its locks; and the input it refuses without writing anything.
#include "BeliDocument.h"
#include "GoodsSearch.h"
#include "KvDataset.h"
#include "KvDocument.h"
#include "KvExceptions.h"
#include "PurchaseFixture.h"
#include "TestServer.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Declaring PrintTo for QString inside Qt's namespace lets gtest find it by argument-dependent
// lookup, so failed QString comparisons print readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QString D(const char* s) {
    return QString::fromLatin1(s);
}

// Each test starts from the fixture shop; tests that loop over cases refill it per case
// themselves.
class BeliDocumentTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillPurchaseShop(db());
    }

    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }
    // Stored decimals without their trailing zeros ("595.6700" reads "595.67").
    static QString plain(const QString& sql) {
        QString s = scalar(sql);
        s.replace(QRegularExpression(QStringLiteral("(\\.\\d*?[1-9])0+\\b")), QStringLiteral("\\1"));
        // A fraction of zeros only is then dropped whole: "800.0000" reads "800", "0.0000" reads
        // "0".
        s.replace(QRegularExpression(QStringLiteral("\\.0+\\b")), QString());
        return s;
    }

    // A new purchase from supplier idsupplier into warehouse idgudang, dated tanggal.
    static void start(TBeliDocument& doc, int idsupplier = 2, int idgudang = 1, int idtermin = 1,
                      QDate tanggal = QDate(2026, 3, 5)) {
        // Defaults: supplier 2, who has no debt limit, warehouse 1 and term 1; a term other than 1
        // is set as a credit term.
        doc.SetUser(1);
        doc.New(tanggal);
        doc.SetNoNota(false, QString());
        doc.SetKaryawan(1, D("Sari"));
        doc.SetGudang(idgudang, idgudang == 1 ? D("Toko") : D("Gudang Belakang"));
        doc.SetSupplier(idsupplier, idsupplier == 1 ? D("PT Sumber Makmur") : D("CV Dua Saudara"), {}, {});
        if (idtermin != 1)
            doc.SetTermin(idtermin, D("Kredit 1 Bulan"), 0, 1, 0);
    }
    // A line of the goods with code kode as the purchase's goods search offers it.
    static int add(TBeliDocument& doc, const char* kode, const Decimal& qty = 1) {
        // OfferedGoods returns a null record for a code that is unknown or already on a line, so
        // add then fails the expectation.
        const TBarangRecord goods = doc.OfferedGoods(D(kode));
        EXPECT_FALSE(goods.isNull()) << kode << " not offered";
        const int line = doc.SetGoods(0, goods);
        if (qty != Decimal(1))
            doc.SetQty(line, qty);
        return line;
    }
    // A saved purchase of qty pieces of kode at price a piece, with a tier-1 price of hargajual.
    static QString buy(const char* kode, const Decimal& qty, const Decimal& price, QDate tanggal,
                       const Decimal& hargajual = Decimal()) {
        // Each call is a complete new purchase from supplier 2 into warehouse 1, saved; Save
        // returns its invoice number.
        TBeliDocument doc(db());
        start(doc, 2, 1, 1, tanggal);
        const int l = add(doc, kode, qty);
        doc.SetHargaBeli(l, price);
        // A zero selling price leaves the line's selling price as the goods offered it.
        if (!hargajual.isZero())
            doc.SetHargaJual(l, hargajual);
        return doc.Save();
    }

    static QString header(const QString& nofaktur) {
        // Fields in order: subtotal, document discount amount, document discount value, ABC
        // discount, tax, posting flag, supplier invoice number or null.
        return plain(QStringLiteral(
                         "select concat_ws(' ', subtotal, disknominal, disknilai, diskabcnominal,"
                         " pajaknominal, posting, COALESCE(nonota, 'null')) from beli where nofaktur = '%1'")
                         .arg(nofaktur));
    }
    static QString lines(const QString& nofaktur) {
        // Per line in order: code, quantity, unit id, purchase price, percent discount, value
        // discount, ABC discount, selling price, previous selling price.
        return plain(QStringLiteral(
                         "select group_concat(concat_ws(':', b.kode, bd.qty, bd.idsatuan, bd.hargabeli,"
                         " bd.disknominal, bd.disknilai, bd.diskabcnominal, bd.hargajual, bd.hargajual_lama)"
                         " order by bd.nourut separator ' ') from belidetail bd"
                         " join barang b on b.kodebarang = bd.kodebarang where bd.nofaktur = '%1'")
                         .arg(nofaktur));
    }
    static QString card(const QString& nofaktur) {
        // Per stock-card row: code, warehouse, pieces in, net price a piece, transaction kind.
        return plain(
            QStringLiteral("select group_concat(concat_ws(':', b.kode, k.idgudang, k.stok_in, k.harga_in,"
                           " k.jenistransaksi) order by b.kode separator ' ') from kartu_stok k"
                           " join barang b on b.kodebarang = k.kodebarang where k.kodetransaksi = '%1'")
                .arg(nofaktur));
    }
    // Cost price and tier-1 price (with its unit) of every goods.
    static QString prices() {
        // Per goods: code, cost price, tier-1 selling price and its unit, with '-' where the goods
        // have no tier-1 row.
        return plain(QStringLiteral("select group_concat(concat_ws(':', b.kode, b.hargapokok,"
                                    " COALESCE(bh.hargajual, '-'), COALESCE(bh.idsatuan, '-'))"
                                    " order by b.kode separator ' ') from barang b left join barang_harga bh"
                                    " on bh.kodebarang = b.kodebarang and bh.idharga = 1"));
    }
    static QString pairs() {
        // Each goods-warehouse pair the stock table lists, as code@warehouse.
        return scalar(
            QStringLiteral("select group_concat(concat(kodebarang, '@', idgudang) order by kodebarang,"
                           " idgudang separator ' ') from barang_stok"));
    }

    // Database errors come back as "db" and their code, other refusals as their message, and an
    // action that throws nothing gives an empty string.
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
    static void unpost(const QString& nofaktur, TKvDB* on = nullptr) {
        // A second workstation passes its own connection; otherwise the test's connection is used.
        UnpostDocumentGuarded(on ? on : db(), TBeliDocument::PostingDef(), nofaktur);
    }
    static void post(const QString& nofaktur, TKvDB* on = nullptr) {
        PostDocumentGuarded(on ? on : db(), TBeliDocument::PostingDef(), nofaktur);
    }
    static void remove(const QString& nofaktur) {
        // The purchase's own delete statements run inside the guarded delete.
        DeleteDocumentGuarded(db(), TBeliDocument::PostingDef(), nofaktur,
                              [&] { TBeliDocument::DeleteStatements(db(), nofaktur); });
    }
};

TEST_F(BeliDocumentTest, StoresWhatTheScreenShows) {
    struct Case {
        const char* name;
        int idgudang;
        std::function<void(TBeliDocument&)> steps;
        const char* total; // what the screen shows as Total
        const char* header;
        const char* lines;
        const char* card; // net price per piece
        const char* prices;
        const char* pairs;
    };
    const Case cases[] = {
        {"two boxes with every line and document discount, tax and new selling prices", 2,
         [](TBeliDocument& d) {
             const int sbn = add(d, "SBN");
             // Unit 2 makes the line boxes at 12 × 800 = 9,600; two boxes enter warehouse 2 as 24
             // pieces, and saving adds the B01@2 and B02@2 pairs.
             d.SetUnit(sbn, 2);
             d.SetQty(sbn, 2);
             d.SetLineDiskPersen(sbn, 10);
             d.SetLineDiskNilai(sbn, 100);
             // ABC "10+5" on 9,600: 10% is 960, then 5% of the remaining 8,640 is 432, so 1,392;
             // the stock card's 595.6667 is 7,148 / 12, before the document discount.
             d.SetLineDiskABC(sbn, D("10+5"));
             d.SetHargaJual(sbn, 12000);
             // Tea's 1,500 gives it a tier-1 row with unit 1, where it had none.
             const int teh = add(d, "TEH", 5);
             d.SetHargaJual(teh, 1500);
             // 5% of 19,296 is 964.8, stored beside the 296 value discount.
             d.SetDiskPersen(5);
             d.SetDiskNilai(296);
             d.SetPajakPersen(10);
         },
         // A box at 9,600 less 960 + 100 + 1,392 is 7,148 (595.6667 a piece, cost 596); S 19,296, 964.8 + 296
         // off, tax 10% of 18,035.2.
         "19838.72", "19296 964.8 296 0 1803.52 1 null",
         "SBN:2:2:9600:960:100:1392:12000:11000 TEH:5:1:1000:0:0:0:1500:0",
         "SBN:2:24:595.6667:2 TEH:2:5:1000:2", "SBN:596:12000:2 TEH:1000:1500:1", "B01@1 B01@2 B02@2"},
        {"a purchase at the goods' own prices changes nothing but stock", 1,
         [](TBeliDocument& d) { add(d, "SBN", 3); }, "2400", "2400 0 0 0 0 1 null",
         "SBN:3:1:800:0:0:0:11000:11000", "SBN:1:3:800:2", "SBN:800:11000:2 TEH:1000:-:-", "B01@1"},
        {"a purchase without lines stores a header with zero totals", 1, [](TBeliDocument&) {}, "0",
         "0 0 0 0 0 1 null", "", "", "SBN:800:11000:2 TEH:1000:-:-", "B01@1"},
        {"the supplier's invoice number is kept", 1,
         [](TBeliDocument& d) { d.SetNoNota(true, D(" INV-7 ")); }, "0", "0 0 0 0 0 1 INV-7", "", "",
         "SBN:800:11000:2 TEH:1000:-:-", "B01@1"},
    };
    // Refilling the fixture resets the tables and the beli counter, so each case saves as
    // BL0000001.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillPurchaseShop(db());
        TBeliDocument doc(db());
        start(doc, 2, c.idgudang);
        c.steps(doc);
        // Totals is read before Save, as the screen would show it, and the stored header must then
        // agree with it.
        EXPECT_EQ(doc.Totals().total, Decimal::fromString(D(c.total)));
        const QString nofaktur = doc.Save();
        EXPECT_EQ(nofaktur, D("BL0000001"));
        EXPECT_EQ(header(nofaktur), D(c.header));
        EXPECT_EQ(lines(nofaktur), D(c.lines));
        EXPECT_EQ(card(nofaktur), D(c.card));
        EXPECT_EQ(prices(), D(c.prices));
        EXPECT_EQ(pairs(), D(c.pairs));
    }
}

TEST_F(BeliDocumentTest, UnitChangePricesFromTheBaseUnitPrice) {
    TBeliDocument doc(db());
    start(doc);
    const int l = add(doc, "SBN", 2);
    doc.SetLineDiskPersen(l, 10);
    auto shown = [&] {
        const TBeliLine x = doc.Line(l);
        return QStringLiteral("%1 %2 %3 %4")
            .arg(x.satuan, x.hargabeli.toString(), x.disknominal.toString(), x.subtotal.toString());
    };
    // One box is 9,600; 10% is 960; 2 × 8,640 = 17,280.
    doc.SetUnit(l, 2);
    EXPECT_EQ(shown(), D("Box 9600 960 17280"));
    doc.SetUnit(l, 2); // the same unit again is not a second conversion
    EXPECT_EQ(shown(), D("Box 9600 960 17280"));
    doc.SetUnit(l, 1);
    // Back in pieces: 800, 80 off, 2 × 720 = 1,440.
    EXPECT_EQ(shown(), D("Pcs 800 80 1440"));
    // A price typed per box survives the trip through pieces.
    doc.SetUnit(l, 2);
    doc.SetHargaBeli(l, 100000);
    doc.SetUnit(l, 1);
    // 100,000 / 12 shows as 8333.33 with 833.333 off; 2 × (8,333.33 − 833.333) = 14,999.994.
    EXPECT_EQ(shown(), D("Pcs 8333.33 833.333 14999.994"));
    doc.SetUnit(l, 2);
    // In boxes again the typed 100,000 comes back, not 12 × 8,333.33 = 99,999.96.
    EXPECT_EQ(shown(), D("Box 100000 10000 180000"));
    // A unit without a conversion above 0 is refused and the line stays as it was.
    EXPECT_EQ(refusal([&] { doc.SetUnit(l, 3); }).left(24), D("Konversi satuan Lusin un"));
    EXPECT_EQ(shown(), D("Box 100000 10000 180000"));
}

TEST_F(BeliDocumentTest, GoodsOnALineAreNotOfferedAgain) {
    TBeliDocument doc(db());
    start(doc);
    add(doc, "SBN");
    EXPECT_TRUE(doc.OfferedGoods(D("SBN")).isNull());
    EXPECT_TRUE(doc.OfferedGoods(D("XYZ")).isNull());
    EXPECT_FALSE(doc.OfferedGoods(D("TEH")).isNull());
    TKvDataset ds(db());
    // The goods-search query built with the document's suffix no longer lists the soap already on
    // a line.
    ds.setSQL(CariBarangSQL(doc.GoodsSearchSuffix()));
    ds.open();
    EXPECT_EQ(ds.recordCount(), 1); // tea once, although it has no warehouse and no price yet
}

TEST_F(BeliDocumentTest, RefusesBadInputWithoutWriting) {
    struct Case {
        const char* name;
        std::function<void(TBeliDocument&, int)> action; // only its last step is refused
        const char* message;
    };
    const Case cases[] = {
        {"quantity 0", [](TBeliDocument& d, int l) { d.SetQty(l, 0); }, "Qty harus lebih dari 0"},
        {"negative quantity", [](TBeliDocument& d, int l) { d.SetQty(l, -1); }, "Qty harus lebih dari 0"},
        {"negative price", [](TBeliDocument& d, int l) { d.SetHargaBeli(l, -5); },
         "Harga Beli tidak boleh minus"},
        {"discounts past the price",
         [](TBeliDocument& d, int l) {
             // 60% of 800 is 480 and ABC 50% of 800 is 400; 880 is more than the 800 price.
             d.SetLineDiskPersen(l, 60);
             d.SetLineDiskABC(l, D("50"));
         },
         "Diskon SBN tidak boleh melebihi Harga Beli"},
        {"percent over 100", [](TBeliDocument& d, int l) { d.SetLineDiskPersen(l, 101); },
         "Diskon % harus antara 0 dan 100"},
        {"negative selling price", [](TBeliDocument& d, int l) { d.SetHargaJual(l, -1); },
         "Harga Jual tidak boleh minus"},
        {"a price lowered under its discount",
         [](TBeliDocument& d, int l) {
             d.SetLineDiskNilai(l, 500);
             // The 500 value discount was accepted against 800; lowering the price to 400 leaves
             // the discount above it.
             d.SetHargaBeli(l, 400);
         },
         "Diskon SBN tidak boleh melebihi Harga Beli"},
        {"no supplier", [](TBeliDocument& d, int) { d.SetSupplier(QVariant(), {}, {}, {}), d.Save(); },
         "Supplier harus diisi"},
        {"no warehouse", [](TBeliDocument& d, int) { d.SetGudang(QVariant(), {}), d.Save(); },
         "Gudang harus diisi"},
        {"the supplier's invoice number twice",
         [](TBeliDocument& d, int) {
             d.SetNoNota(true, D("INV-1"));
             // The first Save succeeds as BL0000001; the second purchase with the same supplier
             // and invoice number is the refused step.
             d.Save();
             d.New(QDate(2026, 3, 6));
             d.SetKaryawan(1, D("Sari"));
             d.SetGudang(1, D("Toko"));
             d.SetSupplier(2, D("CV Dua Saudara"), {}, {});
             add(d, "SBN");
             d.SetNoNota(true, D("INV-1"));
             d.Save();
         },
         "No. Faktur INV-1 dari supplier CV Dua Saudara sudah dicatat pada pembelian BL0000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillPurchaseShop(db());
        TBeliDocument doc(db());
        start(doc);
        const int l = add(doc, "SBN");
        // The lines as the last accepted step left them: the refused one changes nothing.
        auto describe = [&] {
            QStringList parts;
            for (const TBeliLine& x : doc.Lines())
                parts << QStringList{x.qty.toString(), x.hargabeli.toString(), x.disktotal.toString(),
                                     x.hargajual.toString(), x.subtotal.toString()}
                             .join(u':');
            return parts.join(u' ');
        };
        QString accepted = describe();
        // Every accepted change updates the snapshot, so after the refusal the lines must still
        // match the last accepted step.
        QObject::connect(&doc, &TBeliDocument::linesChanged, [&] { accepted = describe(); });
        EXPECT_EQ(refusal([&] { c.action(doc, l); }), D(c.message));
        EXPECT_EQ(describe(), accepted);
        // Only BL0000001, saved by the invoice-number case, may exist; no refused action wrote a
        // header.
        EXPECT_EQ(scalar(D("select count(*) from beli where nofaktur <> 'BL0000001'")), D("0"));
    }
}

TEST_F(BeliDocumentTest, OlderPurchasePostedAgainLeavesNewerPrices) {
    const QString older = buy("SBN", 12, 700, QDate(2026, 3, 1), 11500);
    const QString newer = buy("SBN", 12, 900, QDate(2026, 3, 10), 12000);
    // After both purchases the newer one's cost 900 and price 12,000 hold.
    EXPECT_EQ(prices(), D("SBN:900:12000:2 TEH:1000:-:-"));
    unpost(older);
    // Posting the older purchase again does not overwrite the newer prices.
    post(older);
    EXPECT_EQ(prices(), D("SBN:900:12000:2 TEH:1000:-:-"));
    EXPECT_EQ(card(older), D("SBN:1:12:700:2"));

    // Corrected today, the old purchase still is the older one.
    unpost(older);
    TBeliDocument doc(db());
    doc.Load(older);
    // Corrected and saved again, the older purchase still does not overwrite the newer one's
    // prices.
    doc.SetHargaBeli(doc.Lines().first().nourut, 650);
    doc.Save();
    EXPECT_EQ(prices(), D("SBN:900:12000:2 TEH:1000:-:-"));
    (void)newer;
}

TEST_F(BeliDocumentTest, CorrectionKeepsOnlyItsNewRowsAndTheOldSellingPrice) {
    TBeliDocument doc(db());
    start(doc);
    doc.SetHargaJual(add(doc, "SBN", 2), 12000);
    add(doc, "TEH", 3);
    const QString nofaktur = doc.Save();
    // Tea had no tier-1 price; saving gave it a row with price 0 and unit 1.
    EXPECT_EQ(prices(), D("SBN:800:12000:2 TEH:1000:0:1"));
    unpost(nofaktur);

    TBeliDocument again(db());
    again.Load(nofaktur);
    const QList<TBeliLine> loaded = again.Lines();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0].hargajual, Decimal(12000));
    // The previous selling price stays 11,000, the price before this purchase, not the 12,000 it
    // set.
    EXPECT_EQ(loaded[0].hargajual_lama, Decimal(11000));
    again.RemoveLine(loaded[1].nourut);
    again.SetQty(loaded[0].nourut, 5);
    EXPECT_EQ(again.Save(), nofaktur);
    // Only the corrected soap row stays on the stock card; tea's row is gone, so the card holds
    // one row.
    EXPECT_EQ(card(nofaktur), D("SBN:1:5:800:2"));
    EXPECT_EQ(lines(nofaktur), D("SBN:5:1:800:0:0:0:12000:11000"));
    EXPECT_EQ(scalar(D("select count(*) from kartu_stok")), D("1"));
}

TEST_F(BeliDocumentTest, DeleteRestoresThePricesItSet) {
    const QString older = buy("SBN", 12, 700, QDate(2026, 3, 1), 11500);
    const QString newer = buy("SBN", 12, 900, QDate(2026, 3, 10), 12000);

    // The older one's prices were replaced by the newer one's: deleting it leaves them.
    unpost(older);
    // Deleting the older purchase leaves the newer one's 900 and 12,000.
    remove(older);
    EXPECT_EQ(prices(), D("SBN:900:12000:2 TEH:1000:-:-"));

    const QString older2 = buy("SBN", 12, 700, QDate(2026, 3, 1), 11500);
    // A new purchase with an earlier date does not take over the prices either.
    EXPECT_EQ(prices(), D("SBN:900:12000:2 TEH:1000:-:-"));
    // Deleting the latest puts back the remaining purchase's cost and the price it replaced.
    unpost(newer);
    remove(newer);
    // Deleting the newer purchase brings back 700 from the remaining purchase and the 11,500 it
    // had replaced.
    EXPECT_EQ(prices(), D("SBN:700:11500:2 TEH:1000:-:-"));
    // A price changed by hand since is not this purchase's any more.
    db()->Execute(D("UPDATE barang_harga SET hargajual = 11800 WHERE kodebarang = 'B01'"));
    unpost(older2);
    remove(older2);
    // The hand-set 11,800 is not what the deleted purchase set, so it stays; the cost reads 700
    // after the last purchase is gone.
    EXPECT_EQ(prices(), D("SBN:700:11800:2 TEH:1000:-:-"));
    EXPECT_EQ(scalar(D("select count(*) from belidetail")), D("0"));
}

TEST_F(BeliDocumentTest, UnpostingRefusedWhenTheGoodsMoved) {
    TBeliDocument doc(db());
    start(doc, 2, 2);
    add(doc, "TEH", 10);
    const QString nofaktur = doc.Save();
    // A stock-out of 4 tea from warehouse 2 after the purchase.
    db()->Execute(D("INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in,"
                    " stok_out, jenistransaksi) VALUES ('B02', 2, 2, 'MT000001', '2026-03-06', 0, 4, 3)"));
    const QString message = refusal([&] { unpost(nofaktur); });
    EXPECT_TRUE(message.contains(D("Teh Melati")) && message.contains(D("Gudang Belakang")))
        << message.toStdString();
    // Header and card are as saved: the refused unposting wrote nothing.
    EXPECT_EQ(header(nofaktur), D("10000 0 0 0 0 1 null"));
    EXPECT_EQ(card(nofaktur), D("TEH:2:10:1000:2"));
}

TEST_F(BeliDocumentTest, DebtLimitCountsEachPaymentOnce) {
    // 800,000 bought on credit, 100,000 paid in two payments on one purchase: 700,000 owed.
    db()->RunScript(D("INSERT INTO beli (nofaktur, tanggal, idsupplier, idtermin, subtotal, posting) VALUES"
                      " ('LAMA1', '2026-02-01', 1, 5, 500000, 1), ('LAMA2', '2026-02-02', 1, 5, 300000, 1),"
                      " ('TUNAI', '2026-02-03', 1, 1, 900000, 1);"
                      "INSERT INTO pembayaran_penyelesaian (idpembayaran, nourut, nofaktur, saldo) VALUES"
                      " ('PH1', 1, 'LAMA1', 60000), ('PH2', 1, 'LAMA1', 40000);"));
    struct Case {
        const char* name;
        int idtermin;
        const char* price;
        bool refused;
    };
    const Case cases[] = {
        {"exactly the limit", 5, "300000", false},
        {"one rupiah over", 5, "300001", true},
        {"cash is never checked", 1, "5000000", false},
    };
    // Earlier BL purchases and all card rows are removed, so each case starts from the same
    // 700,000 owed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db()->Execute(D("DELETE FROM kartu_stok"));
        db()->Execute(D("DELETE FROM belidetail WHERE nofaktur LIKE 'BL%'"));
        db()->Execute(D("DELETE FROM beli WHERE nofaktur LIKE 'BL%'"));
        TBeliDocument doc(db());
        start(doc, 1, 1, c.idtermin);
        // On the 1,000,000 limit: 700,000 + 300,000 reaches it exactly and is accepted; 300,001
        // more is refused.
        doc.SetHargaBeli(add(doc, "TEH"), Decimal::fromString(D(c.price)));
        const QString message = refusal([&] { doc.Save(); });
        EXPECT_EQ(message, c.refused
                               ? D("Hutang anda terhadap supplier PT Sumber Makmur sudah mencapai batas,"
                                   " Silakan anda bayar tagihan terlebih dahulu")
                               : QString());
    }

    // The purchase being corrected is not owed besides itself.
    const QString saved = scalar(D("select max(nofaktur) from beli where nofaktur LIKE 'BL%'"));
    // The last saved purchase is the cash one at 5,000,000, now made credit; with TUNAI gone, the
    // owed amount besides it is 700,000.
    db()->Execute(D("UPDATE beli SET idtermin = 5 WHERE nofaktur = '") + saved + D("'"));
    db()->Execute(D("DELETE FROM beli WHERE nofaktur = 'TUNAI'"));
    unpost(saved);
    TBeliDocument doc(db());
    doc.Load(saved);
    // 700,000 + 300,000 stays within the limit; counting its stored 5,000,000 as well would pass
    // it.
    doc.SetHargaBeli(doc.Lines().first().nourut, 300000);
    EXPECT_EQ(refusal([&] { doc.Save(); }), QString());
}

TEST_F(BeliDocumentTest, CorrectionKeepsWhatItsPaymentsSettled) {
    // A credit purchase of 10 TEH at 1,000, unposted again, of which a payment settled 6,000.
    TBeliDocument first(db());
    start(first, 2, 1, 5);
    add(first, "TEH", 10);
    const QString nofaktur = first.Save();
    unpost(nofaktur);
    db()->Execute(D("INSERT INTO pembayaran_penyelesaian (idpembayaran, nourut, nofaktur, saldo) VALUES"
                    " ('PH1', 1, '%1', 6000)")
                      .arg(nofaktur));
    const QString refused =
        QStringLiteral("Pembelian %1 sudah dibayar 6.000: supplier dan termin kreditnya tidak"
                       " bisa diubah, dan totalnya tidak boleh kurang dari itu.")
            .arg(nofaktur);
    struct Case {
        const char* what;
        std::function<void(TBeliDocument&)> change;
        QString expected;
    };
    const Case cases[] = {
        {"total below what was paid", [](TBeliDocument& d) { d.SetQty(d.Lines().first().nourut, 5); },
         refused},
        {"made cash", [](TBeliDocument& d) { d.SetTermin(1, D("Tunai"), 0, 0, 0); }, refused},
        {"another supplier", [](TBeliDocument& d) { d.SetSupplier(1, D("PT Sumber Makmur"), {}, {}); },
         refused},
        {"total down to what was paid", [](TBeliDocument& d) { d.SetQty(d.Lines().first().nourut, 6); },
         QString()},
    };
    // Each case loads the stored purchase afresh; a refused Save leaves the stored rows as they
    // were.
    for (const Case& c : cases) {
        TBeliDocument doc(db());
        doc.SetUser(1);
        doc.Load(nofaktur);
        c.change(doc);
        EXPECT_EQ(refusal([&] { doc.Save(); }), c.expected) << c.what;
    }
    // Only the last case was saved, setting the quantity to 6, equal to the 6,000 paid.
    EXPECT_EQ(lines(nofaktur).section(u':', 0, 1), D("TEH:6"));
}

TEST_F(BeliDocumentTest, TwoWorkstations) {
    TBeliDocument doc(db());
    start(doc);
    add(doc, "SBN", 2);
    const QString nofaktur = doc.Save();
    auto other = otherWorkstation();

    // Posting and unposting: the second to act on the same state is told, nothing is doubled.
    unpost(nofaktur, other.get());
    // The other workstation already unposted, so the same unposting here is refused.
    EXPECT_EQ(refusal([&] { unpost(nofaktur); }), ChangedByOtherMessage());
    post(nofaktur, other.get());
    EXPECT_EQ(refusal([&] { post(nofaktur); }), ChangedByOtherMessage());
    // The stock card still holds one row of 2 pieces: posting ran once.
    EXPECT_EQ(card(nofaktur), D("SBN:1:2:800:2"));

    // A purchase loaded here while the other workstation changes it is not written back.
    unpost(nofaktur);
    TBeliDocument here(db());
    here.Load(nofaktur);
    {
        TBeliDocument there(other.get());
        there.Load(nofaktur);
        there.SetQty(there.Lines().first().nourut, 7);
        // There the quantity becomes 7 and is saved and posted, after here had loaded.
        there.Save();
    }
    here.SetQty(here.Lines().first().nourut, 3);
    // Here's copy was loaded before that save and is refused.
    EXPECT_FALSE(refusal([&] { here.Save(); }).isEmpty());
    EXPECT_EQ(card(nofaktur), D("SBN:1:7:800:2"));

    // Deleted there while open here.
    unpost(nofaktur, other.get());
    // Here loads the purchase again before the other workstation deletes it.
    here.Load(nofaktur);
    DeleteDocumentGuarded(other.get(), TBeliDocument::PostingDef(), nofaktur,
                          [&] { TBeliDocument::DeleteStatements(other.get(), nofaktur); });
    // Saving a purchase deleted elsewhere is refused, and the delete left no detail rows.
    EXPECT_EQ(refusal([&] { here.Save(); }), D("Data tidak ditemukan"));
    EXPECT_EQ(scalar(D("select count(*) from belidetail")), D("0"));
}

} // namespace
