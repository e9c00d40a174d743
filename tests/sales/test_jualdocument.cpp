// The sales invoice without a window: what it stores in jual, jualdetail and on the stock card,
// the limits it re-checks under its locks, and the input it refuses without writing anything.
#include "JualDocument.h"
#include "KvDocument.h"
#include "KvExceptions.h"
#include "SalesFixture.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Declaring PrintTo in the namespace QString lives in lets gtest find it by argument-dependent
// lookup, so a failing QString comparison prints as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QString D(const char* s) {
    return QString::fromLatin1(s);
}

// Fixture for the windowless document tests. Every expected invoice number is JL0000001, and
// several tests check the number counter, so each table-driven loop refills the shop before every
// case rather than relying on SetUp alone.
class JualDocumentTest : public ShopDbTest {
protected:
    // Unlike the screen fixture, no logged-in user is set up here. Each document gets its user
    // through SetUser, either in start() or just before Load.
    void SetUp() override {
        ShopDbTest::SetUp();
        FillSalesShop(db());
    }

    // Reads the first column of the first row as text. The group_concat and concat_ws queries
    // below depend on this to compare a whole table as one string.
    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }
    // Stored decimals without their trailing zeros ("1664.8500" reads "1664.85").
    static QString plain(const QString& sql) {
        // Works on every decimal inside the concatenated text, not only on a single value.
        // "179.0750" keeps its last nonzero digit and becomes "179.075". The \b ends each match
        // before a space, colon or comma.
        QString s = scalar(sql);
        s.replace(QRegularExpression(QStringLiteral("(\\.\\d*?[1-9])0+\\b")), QStringLiteral("\\1"));
        // A fraction made only of zeros has no nonzero digit for the first pattern, so it is
        // removed together with its point: "3000.0000" becomes "3000".
        s.replace(QRegularExpression(QStringLiteral("\\.0+\\b")), QString());
        return s;
    }

    // A new invoice to customer idpelanggan from the shop's warehouse, on term idtermin.
    static void start(TJualDocument& doc, int idpelanggan, int idtermin = 1) {
        // The date and time are fixed, so any date the document stores or derives is the same on
        // every run.
        doc.SetUser(1);
        doc.New(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        doc.SetNoFaktur(false, QString());
        doc.SetKaryawan(1, D("Sari"));
        doc.SetGudang(1, D("Toko"));
        // Customers 2 and 3 are given tiers 1 and 2, and any other id gets tier 3. For example,
        // customer 4 is on tier 3, where the soap costs 11,000 a box. This tier decides the prices
        // the goods search offers.
        const int tier = idpelanggan == 2 ? 1 : idpelanggan == 3 ? 2 : 3;
        doc.SetPelanggan(idpelanggan, D("Pelanggan"), QString(), tier);
        // Term 1 is left as the new document carries it. It is the term that the credit-limit test
        // calls cash.
        if (idtermin != 1)
            doc.SetTermin(idtermin, D("Kredit"), 3, 0, 0);
    }
    // A line of the goods with code kode as the goods search offers it.
    static int add(TJualDocument& doc, const char* kode, const Decimal& qty = 1) {
        // The goods come through the same search the screen uses, with the document's own suffix.
        // The price and stock are therefore those of the chosen warehouse and tier, and an item
        // the search no longer offers fails the expectation below.
        const TBarangRecord goods = OfferedGoods(db(), doc.GoodsSearchSuffix(), D(kode));
        EXPECT_FALSE(goods.isNull()) << kode << " not offered";
        // Each call with 0 adds a further line. The number returned is what the later setters and
        // RemoveLine address.
        const int line = doc.SetGoods(0, goods);
        // The stored quantities of the one-piece cases show that a new line already holds 1, so
        // SetQty is only called for other amounts.
        if (qty != Decimal(1))
            doc.SetQty(line, qty);
        return line;
    }

    // The stored invoice as one text per table.
    static QString header(const QString& nonota) {
        // The field order is subtotal, line-discount amount, document amount, cascade amount, tax,
        // and posting. The final 1 shows that Save left the invoice posted.
        return plain(QStringLiteral("select concat_ws(' ', subtotal, disknominal, disknilai,"
                                    " diskabcnominal, pajaknominal, posting) from jual where nonota = '%1'")
                         .arg(nonota));
    }
    // Joining barang shows each item by its short code (SBN rather than B01). Ordering by nourut
    // keeps the lines in the order they were entered.
    static QString lines(const QString& nonota) {
        return plain(QStringLiteral("select group_concat(concat_ws(':', b.kode, jd.qty, jd.idsatuan,"
                                    " jd.hargajual, jd.disknominal, jd.disknilai, jd.diskabcnominal)"
                                    " order by jd.nourut separator ' ') from jualdetail jd"
                                    " join barang b on b.kodebarang = jd.kodebarang where jd.nonota = '%1'")
                         .arg(nonota));
    }
    // Ordering by code and then by kind keeps the text stable when rows of another kind share the
    // number. An example is the "TEH:1:6" row kept in the change test.
    static QString card(const QString& nonota) {
        return plain(
            QStringLiteral("select group_concat(concat_ws(':', b.kode, k.stok_out, k.jenistransaksi)"
                           " order by b.kode, k.jenistransaksi separator ' ') from kartu_stok k"
                           " join barang b on b.kodebarang = k.kodebarang where k.kodetransaksi = '%1'")
                .arg(nonota));
    }

    // The result is empty when the action completes, "db <code>" for a database error (for example
    // "db 1062" for the duplicate number), and otherwise the EKvError message. Any other exception
    // propagates. EDatabaseError is caught first so that a database failure reads as its code.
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

// Each case is run through totals, then Save, then the three stored tables. The expected Total is
// checked before Save, so what the screen would show and what is written are compared separately.
TEST_F(JualDocumentTest, StoresWhatTheScreenShows) {
    struct Case {
        const char* name;
        int idpelanggan;
        std::function<void(TJualDocument&)> steps;
        const char* total; // what the screen shows as Total
        const char* header;
        const char* lines;
        const char* card;
    };
    // Boxes hold 12 pieces. The card always counts base units, so 2 boxes are 24. Box prices are
    // 12 × 1,000 on tier 1 and 12 × 950 on tier 2, while tier 3 has its own per-box price of
    // 11,000. In the percent case, 10% of a 12,000 box is 1,200, giving 10,800.
    const Case cases[] = {
        {"plain sale", 2, [](TJualDocument& d) { add(d, "SBN", 3); }, "3000", "3000 0 0 0 0 1",
         "SBN:3:1:1000:0:0:0", "SBN:3:1"},
        {"line percent, amount and cascade on a price rounded as it enters the line", 2,
         [](TJualDocument& d) {
             const int l = add(d, "TEH", 2);
             d.SetLineDiskPersen(l, 10);
             d.SetLineDiskNilai(l, 100);
             d.SetLineDiskABC(l, D("10+5"));
         },
         // 1,234.5 enters as 1,235; discounts 123.5 + 100 + 179.075 a piece.
         "1664.85", "1664.85 0 0 0 0 1", "TEH:2:1:1235:123.5:100:179.075", "TEH:2:1"},
        {"document discounts and tax follow the lines added after them", 2,
         [](TJualDocument& d) {
             add(d, "SBN", 10);
             d.SetDiskPersen(10);
             d.SetDiskNilai(500);
             d.SetDiskABC(D("5+0+0"));
             d.SetPajakPersen(10);
             EXPECT_EQ(d.Totals().total, Decimal(8800));
             add(d, "TEH");
         },
         // S 11,235: 1,123.5 + 500 + 561.75 off, tax 10% of 9,049.75.
         "9954.725", "11235 1123.5 500 561.75 904.975 1", "SBN:10:1:1000:0:0:0 TEH:1:1:1235:0:0:0",
         "SBN:10:1 TEH:1:1"},
        {"boxes at tier 1", 2, [](TJualDocument& d) { d.SetUnit(add(d, "SBN", 2), 2); }, "24000",
         "24000 0 0 0 0 1", "SBN:2:2:12000:0:0:0", "SBN:24:1"},
        {"boxes at tier 2", 3, [](TJualDocument& d) { d.SetUnit(add(d, "SBN", 2), 2); }, "22800",
         "22800 0 0 0 0 1", "SBN:2:2:11400:0:0:0", "SBN:24:1"},
        {"boxes at a tier priced per box", 4, [](TJualDocument& d) { d.SetUnit(add(d, "SBN", 2), 2); },
         "22000", "22000 0 0 0 0 1", "SBN:2:2:11000:0:0:0", "SBN:24:1"},
        {"unit change after a percent discount", 2,
         [](TJualDocument& d) {
             const int l = add(d, "SBN");
             d.SetLineDiskPersen(l, 10);
             d.SetUnit(l, 2);
         },
         "10800", "10800 0 0 0 0 1", "SBN:1:2:12000:1200:0:0", "SBN:12:1"},
        {"stock caps boxes in base units", 2,
         [](TJualDocument& d) {
             // The warehouse holds 96 pieces. Asking for 9 boxes (108 pieces) is cut to 8 boxes,
             // and SetQty returns true when it capped. Asking for 8 again fits, so it returns
             // false.
             const int l = add(d, "SBN");
             d.SetUnit(l, 2);
             EXPECT_TRUE(d.SetQty(l, 9)); // 108 pieces against 96
             EXPECT_EQ(d.Line(l).qty, Decimal(8));
             EXPECT_FALSE(d.SetQty(l, 8));
         },
         "96000", "96000 0 0 0 0 1", "SBN:8:2:12000:0:0:0", "SBN:96:1"},
        {"a service is not capped by stock", 3,
         [](TJualDocument& d) { EXPECT_FALSE(d.SetQty(add(d, "ONGKIR"), 5)); }, "22500", "22500 0 0 0 0 1",
         "ONGKIR:5:1:4500:0:0:0", "ONGKIR:5:1"},
    };
    // Refilling before each case restores stock and the number counter, so every save gets
    // JL0000001 again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillSalesShop(db());
        TJualDocument doc(db());
        start(doc, c.idpelanggan);
        c.steps(doc);
        EXPECT_EQ(doc.Totals().total, Decimal::fromString(QStringView(D(c.total))));
        const QString nonota = doc.Save();
        EXPECT_EQ(nonota, D("JL0000001"));
        EXPECT_EQ(header(nonota), D(c.header));
        EXPECT_EQ(lines(nonota), D(c.lines));
        EXPECT_EQ(card(nonota), D(c.card));
    }
}

// Customer 4 is on tier 3. The search shows the per-box price 11,000 / 12 = 916.6667 per piece,
// and the line rounds it to 917 as it enters, just as 1,234.5 becomes 1,235 for the tea.
TEST_F(JualDocumentTest, GoodsSearchOffersTheWarehousesGoodsAtTheTierAndEachServiceOnce) {
    TJualDocument doc(db());
    start(doc, 4);
    const TBarangRecord soap = OfferedGoods(db(), doc.GoodsSearchSuffix(), D("SBN"));
    EXPECT_EQ(soap.hargajual, Decimal::fromString(u"916.6667")); // 11,000 a box of 12
    EXPECT_EQ(soap.totalstok, Decimal(96));
    doc.SetGoods(0, soap);
    EXPECT_EQ(doc.Lines().first().hargajual, Decimal(917));

    // Once the soap is on a line, the search leaves it out. The tea and the service each appear
    // once, at their tier-3 prices.
    const QString rows =
        plain(QStringLiteral("select group_concat(concat(kode, '@', hargajual) order by kode)"
                             " from (%1) x")
                  .arg(CariBarangSQL(doc.GoodsSearchSuffix())));
    // Soap is on a line already; the service comes once, at tier 3.
    EXPECT_EQ(rows, D("ONGKIR@4000,TEH@1100"));
}

// Only credit invoices count toward the limit: 600,000 − 2 × 100,000 + 500,000 = 900,000
// outstanding. The delivery costs 5,000 on tier 1, so 20 more give exactly 1,000,000, the limit.
// The cash invoice JLX3 is not counted.
TEST_F(JualDocumentTest, CreditLimitCountsEachInvoiceAndEachReceiptOnce) {
    // Outstanding 900,000: 600,000 less two receipts of 100,000, and 500,000; the cash invoice
    // is no debt.
    db()->RunScript(QStringLiteral(
        "INSERT INTO jual (nonota, tanggal, idpelanggan, idtermin, idgudang, subtotal, posting) VALUES"
        " ('JLX1', '2026-02-01', 2, 3, 1, 600000, 1), ('JLX2', '2026-02-02', 2, 3, 1, 500000, 1),"
        " ('JLX3', '2026-02-03', 2, 1, 1, 500000, 1);"
        "INSERT INTO penerimaan_penyelesaian (idpenerimaan, nourut, nonota, saldo, bayar) VALUES"
        " ('PP1', 1, 'JLX1', 100000, 100000), ('PP2', 1, 'JLX1', 100000, 100000);"));
    // Each attempt builds a fresh document. nonota is only filled when Save returns, so a refused
    // attempt leaves it unset.
    auto attempt = [](const char* qty, int idtermin, QString* nonota = nullptr) {
        TJualDocument doc(db());
        start(doc, 2, idtermin);
        // Setting the customer again with the name "Toko Satu" gives the refusal text its name,
        // which the expected message must match.
        doc.SetPelanggan(2, D("Toko Satu"), QString(), 1);
        add(doc, "ONGKIR", Decimal::fromString(QStringView(D(qty))));
        return refusal([&] {
            const QString saved = doc.Save();
            if (nonota)
                *nonota = saved;
        });
    };
    const QString limit =
        D("Jumlah hutang pelanggan Toko Satu telah mencapai batas, silakan ingatkan pelanggan "
          "yang dimaksud");
    // 20.0002 × 5,000 = 100,001, one rupiah over the limit. After the 20-piece invoice is saved,
    // 0.0002 × 5,000 = 1 goes over again. Thirty pieces on term 1 (150,000) pass because cash is
    // not checked.
    EXPECT_EQ(attempt("20.0002", 3), limit); // 100,001 over 900,000
    QString nonota;
    EXPECT_EQ(attempt("20", 3, &nonota), QString()); // exactly the limit
    EXPECT_EQ(attempt("0.0002", 3), limit);          // one rupiah more
    EXPECT_EQ(attempt("30", 1), QString());          // cash is never checked

    // Changing the invoice that reached the limit: it is not a debt besides itself.
    UnpostDocumentGuarded(db(), {D("jual"), D("nonota"), D("posting"), {}, {}, {1}, D("sp_kartu_stok_jual")},
                          nonota);
    // Saving the reloaded invoice again succeeds, so its own 100,000 is not counted both as stored
    // debt and as the new amount.
    TJualDocument doc(db());
    doc.SetUser(1);
    doc.Load(nonota);
    doc.SetMemo(D("diubah"));
    EXPECT_EQ(refusal([&] { doc.Save(); }), QString());
    // Five invoices: the three inserted ones plus the 20-piece and cash saves. The refused
    // attempts wrote no row.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from jual where idpelanggan = 2")), D("5"));
}

// The delivery at tier 1 makes a 5,000 credit invoice. It is unposted so it can be changed, and a
// receipt for 3,000 is attached to it.
TEST_F(JualDocumentTest, ChangeOfAnInvoiceKeepsWhatItsReceiptsSettled) {
    // A credit invoice of 5,000, unposted again, of which a receipt settled 3,000.
    TJualDocument first(db());
    start(first, 2, 3);
    add(first, "ONGKIR");
    const QString nonota = first.Save();
    UnpostDocumentGuarded(db(), {D("jual"), D("nonota"), D("posting"), {}, {}, {1}, D("sp_kartu_stok_jual")},
                          nonota);
    db()->Execute(
        QStringLiteral("INSERT INTO penerimaan_penyelesaian (idpenerimaan, nourut, nonota, saldo, bayar)"
                       " VALUES ('PP1', 1, '%1', 3000, 3000)")
            .arg(nonota));
    const QString refused =
        QStringLiteral("Penjualan %1 sudah menerima pembayaran 3.000: pelanggan dan termin"
                       " kreditnya tidak bisa diubah, dan totalnya tidak boleh kurang dari itu.")
            .arg(nonota);
    struct Case {
        const char* what;
        std::function<void(TJualDocument&)> change;
        QString expected;
    };
    // A document amount of 2,001 leaves a total of 2,999, below the 3,000 received, and is
    // refused. An amount of 2,000 leaves exactly 3,000 and is allowed.
    const Case cases[] = {
        {"total below what was received", [](TJualDocument& d) { d.SetDiskNilai(Decimal(2001)); }, refused},
        {"made cash", [](TJualDocument& d) { d.SetTermin(1, D("Tunai"), 0, 0, 0); }, refused},
        {"another customer", [](TJualDocument& d) { d.SetPelanggan(1, D("Lain"), QString(), 3); }, refused},
        {"total down to what was received", [](TJualDocument& d) { d.SetDiskNilai(Decimal(2000)); },
         QString()},
    };
    // Every case loads the invoice from the database, so a refused change is not carried into the
    // next case. Only the last case saves, which gives the final header its 2,000 and posting 1.
    for (const Case& c : cases) {
        TJualDocument doc(db());
        doc.SetUser(1);
        doc.Load(nonota);
        c.change(doc);
        EXPECT_EQ(refusal([&] { doc.Save(); }), c.expected) << c.what;
    }
    EXPECT_EQ(header(nonota), D("5000 0 2000 0 0 1"));
}

// The sale is saved, given a later time of day, unposted, and given a kind-6 card row under its
// number. It is then changed. The test checks that Save rewrites only this sale's lines and kind-1
// rows.
TEST_F(JualDocumentTest, ChangingAnUnpostedInvoiceLeavesExactlyItsNewLinesAndCardRows) {
    TJualDocument doc(db());
    start(doc, 2);
    add(doc, "SBN", 5);
    add(doc, "TEH", 2);
    const QString nonota = doc.Save();
    db()->Execute(
        QStringLiteral("UPDATE jual SET tanggal = '2026-03-05 14:33:21' WHERE nonota = '%1'").arg(nonota));
    UnpostDocumentGuarded(db(), {D("jual"), D("nonota"), D("posting"), {}, {}, {1}, D("sp_kartu_stok_jual")},
                          nonota);
    // A row of another kind under the same number is not the sale's to remove.
    db()->Execute(QStringLiteral(
                      "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal,"
                      " stok_in, stok_out, jenistransaksi) VALUES ('B02', 1, 9, '%1', '2026-03-05', 0, 1, 6)")
                      .arg(nonota));

    TJualDocument change(db());
    change.SetUser(1);
    change.Load(nonota);
    ASSERT_EQ(change.Lines().size(), 2);
    const TJualLine soap = change.Lines().first();
    // After unposting, the available soap is the full 96 again, not 96 − 5.
    EXPECT_EQ(soap.qtyada, Decimal(96)); // the sale is off the card while unposted
    change.SetQty(soap.nourut, 7);
    // The last line is the tea, so the tea goes while the soap stays and becomes 7 pieces.
    change.RemoveLine(change.Lines().last().nourut);
    add(change, "ONGKIR", 2);
    change.SetTanggal(QDate(2026, 3, 5));
    EXPECT_EQ(change.Save(), nonota);

    // 7 × 1,000 + 2 × 5,000 (the service at tier 1) = 17,000. The kind-6 row for B02 stays on the
    // card as "TEH:1:6".
    EXPECT_EQ(header(nonota), D("17000 0 0 0 0 1"));
    EXPECT_EQ(lines(nonota), D("SBN:7:1:1000:0:0:0 ONGKIR:2:1:5000:0:0:0"));
    EXPECT_EQ(card(nonota), D("ONGKIR:2:1 SBN:7:1 TEH:1:6"));
    // Same day: the time it was sold at stays, for the lists ordered by time.
    EXPECT_EQ(scalar(QStringLiteral("select tanggal from jual where nonota = '%1'").arg(nonota)),
              D("2026-03-05 14:33:21"));
}

// After each refusal, three checks follow: no jual row, no sale card row, and the jual counter
// still at 0, so no number was used up. The "like 'JL0%'" filter leaves out the JL-LAIN row that
// the stock case inserts.
TEST_F(JualDocumentTest, RefusesBadInputWithOneMessageAndWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(TJualDocument&)> steps;
        const char* message;
    };
    // Cases without Save are refused by the setter itself, because refusal() wraps the steps.
    // Worked figures: 60% of 1,000 is 600, plus 500 gives 1,100, above the price. After removing
    // the soap, S falls from 3,235 to 1,235, below the 2,000 amount, and that is only caught at
    // Save. The notation "33.3333+33.3333+33.3333" is 23 characters.
    const Case cases[] = {
        {"quantity 0", [](TJualDocument& d) { d.SetQty(add(d, "SBN"), 0); }, "Qty harus lebih dari 0"},
        {"quantity below 0", [](TJualDocument& d) { d.SetQty(add(d, "SBN"), -1); }, "Qty harus lebih dari 0"},
        {"line amount above the price", [](TJualDocument& d) { d.SetLineDiskNilai(add(d, "SBN"), 1001); },
         "Diskon Nilai tidak boleh melebihi Harga Jual"},
        {"line discounts together above the price",
         [](TJualDocument& d) {
             const int l = add(d, "SBN");
             d.SetLineDiskPersen(l, 60);
             d.SetLineDiskNilai(l, 500);
         },
         "Diskon tidak boleh melebihi Harga Jual"},
        {"line percent above 100", [](TJualDocument& d) { d.SetLineDiskPersen(add(d, "SBN"), 101); },
         "Diskon % harus antara 0 dan 100"},
        {"cascade part above 100", [](TJualDocument& d) { d.SetLineDiskABC(add(d, "SBN"), D("10+120")); },
         "Diskon (a+b+c) harus antara 0 dan 100"},
        {"document amount above S",
         [](TJualDocument& d) {
             add(d, "SBN");
             d.SetDiskNilai(1001);
         },
         "Disk Nilai tidak boleh melebihi Subtotal"},
        {"document discounts above S after a line is removed",
         [](TJualDocument& d) {
             const int l = add(d, "SBN", 2);
             add(d, "TEH");
             d.SetDiskNilai(2000);
             d.RemoveLine(l);
             d.Save();
         },
         "Diskon tidak boleh melebihi Subtotal"},
        {"tax above 100", [](TJualDocument& d) { d.SetPajakPersen(Decimal::fromString(u"100.5")); },
         "Pajak harus antara 0 dan 100"},
        {"No Faktur longer than its column",
         [](TJualDocument& d) {
             d.SetNoFaktur(true, QString(21, QLatin1Char('F')));
             d.Save();
         },
         "No Faktur tidak boleh lebih dari 20 karakter"},
        {"notation longer than its column",
         [](TJualDocument& d) { d.SetDiskABC(D("33.3333+33.3333+33.3333")); },
         "Disk A+B+C tidak boleh lebih dari 20 karakter"},
        {"No Faktur ticked but empty",
         [](TJualDocument& d) {
             d.SetNoFaktur(true, D("  "));
             d.Save();
         },
         "nofaktur harus diisi"},
        {"no warehouse",
         [](TJualDocument& d) {
             d.SetGudang(QVariant(), QString());
             d.Save();
         },
         "Gudang harus diisi"},
        {"stock taken meanwhile by another workstation",
         [](TJualDocument& d) {
             // The sale needs 90 of 96 pieces. The other workstation's card row takes 10, leaving
             // 86, so the stock re-check at Save refuses.
             add(d, "SBN", 90);
             db()->Execute(
                 D("INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal,"
                   " stok_in, stok_out, jenistransaksi) VALUES ('B01', 1, 2, 'JL-LAIN', '2026-03-01',"
                   " 0, 10, 1)"));
             d.Save();
         },
         "Stok Sabun Mandi di gudang Toko tidak mencukupi: tersedia 86, dibutuhkan 90 (satuan dasar)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillSalesShop(db());
        TJualDocument doc(db());
        start(doc, 2);
        EXPECT_EQ(refusal([&] { c.steps(doc); }), D(c.message));
        EXPECT_EQ(scalar(D("select count(*) from jual")), D("0"));
        EXPECT_EQ(
            scalar(
                D("select count(*) from kartu_stok where jenistransaksi = 1 and kodetransaksi like 'JL0%'")),
            D("0"));
        EXPECT_EQ(scalar(D("select noakhir from tempnomor where tabel = 'jual'")), D("0"));
    }
}

// The first pass saves with F-001. The second pass hits the unique key on the same number and is
// refused with the database code. The counter stays at 1, so the second invoice's number is given
// back, and the card holds only the first sale's single piece.
TEST_F(JualDocumentTest, DuplicateNoFakturIsRefusedAndGivesItsNumberBack) {
    for (int i = 0; i < 2; ++i) {
        TJualDocument doc(db());
        start(doc, 2);
        doc.SetNoFaktur(true, D("F-001"));
        add(doc, "SBN");
        EXPECT_EQ(refusal([&] { doc.Save(); }), i == 0 ? QString() : D("db 1062"));
    }
    EXPECT_EQ(scalar(D("select count(*) from jual")), D("1"));
    EXPECT_EQ(scalar(D("select noakhir from tempnomor where tabel = 'jual'")), D("1"));
    EXPECT_EQ(plain(D("select sum(stok_out) from kartu_stok where jenistransaksi = 1")), D("1"));
}

// The change is loaded while the invoice is unposted. Another connection then deletes or posts the
// invoice before Save. Save must refuse, leaving no line with quantity 5 and no card rows, since
// unposting removed the earlier rows.
TEST_F(JualDocumentTest, InvoiceDeletedOrPostedElsewhereWhileChangedIsNotWritten) {
    struct Case {
        const char* name;
        const char* elsewhere;
        const char* message;
    };
    const Case cases[] = {
        {"deleted", "DELETE FROM jualdetail WHERE nonota = '%1'; DELETE FROM jual WHERE nonota = '%1';",
         "Data tidak ditemukan"},
        {"posted", "UPDATE jual SET posting = 1 WHERE nonota = '%1';",
         "Data sudah diposting oleh pengguna lain; lakukan unposting dahulu sebelum mengubahnya."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FillSalesShop(db());
        TJualDocument doc(db());
        start(doc, 2);
        add(doc, "SBN", 2);
        const QString nonota = doc.Save();
        UnpostDocumentGuarded(
            db(), {D("jual"), D("nonota"), D("posting"), {}, {}, {1}, D("sp_kartu_stok_jual")}, nonota);
        TJualDocument change(db());
        change.SetUser(1);
        change.Load(nonota);
        change.SetQty(change.Lines().first().nourut, 5);
        // otherWorkstation() runs on its own connection, so the change document only learns of it
        // when Save re-reads the invoice.
        otherWorkstation()->RunScript(D(c.elsewhere).arg(nonota));
        EXPECT_EQ(refusal([&] { change.Save(); }), D(c.message));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from jualdetail where qty = 5")), D("0"));
        EXPECT_EQ(
            scalar(QStringLiteral("select count(*) from kartu_stok where kodetransaksi = '%1'").arg(nonota)),
            D("0"));
    }
}

} // namespace
