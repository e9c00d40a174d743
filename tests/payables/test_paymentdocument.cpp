// The payment and the receipt without a window: what a save stores (rows, line numbers, flags,
// what stays owed), what it refuses under its locks with nothing written (over-payments in one
// row or across rows, another workstation's payment in between, bad amounts, unbalanced means,
// a missing numbering row), corrections within the reloaded limit, deletes, and the reminder on
// a pinned server date.
#include "KvDataset.h"
#include "KvDocument.h"
#include "KvDocumentSupport.h"
#include "KvExceptions.h"
#include "PaymentDocument.h"
#include "PaymentFixture.h"
#include "PaymentSQL.h"
#include "TestServer.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// Lets gtest print QString values as quoted text. It sits in Qt's namespace so argument-dependent
// lookup finds it.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QString D(const char* s) {
    return QString::fromUtf8(s);
}

// Parses the literal straight into a Decimal, so amounts stay exact and never pass through double.
Decimal Dec(const char* s) {
    return Decimal::fromString(QByteArrayView(s));
}

// Hutang settles supplier purchases into the pembayaran tables. Piutang settles customer sales
// into the penerimaan tables.
const TPaymentSide& Hutang = TPaymentSide::Hutang();
const TPaymentSide& Piutang = TPaymentSide::Piutang();

// A settlement row as typed: the document number and the amount to settle on it.
struct TRow {
    const char* dokumen;
    const char* saldo;
};
// A means row as typed: the amount and the payment method.
struct TMeans {
    const char* saldo;
    const char* metode;
};

class PaymentDocumentTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillPaymentShop(db());
    }

    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }
    // The rows' v joined, stored decimals without their trailing zeros ("400000.0000" reads "400000").
    static QString text(const QString& sql) {
        // Wraps the query as a derived table and joins its column v with " | ". COALESCE gives an
        // empty string when no row matches.
        QString s = scalar(QStringLiteral("SELECT COALESCE(GROUP_CONCAT(v SEPARATOR ' | '), '') FROM (") +
                           sql + QStringLiteral(") t"));
        // Cuts the zeros after the last nonzero decimal digit, so "12.5000" becomes "12.5".
        s.replace(QRegularExpression(QStringLiteral("(\\.\\d*?[1-9])0+\\b")), QStringLiteral("\\1"));
        // Drops an all-zero fraction, so "400000.0000" becomes "400000". Dates hold no point and
        // are left untouched.
        s.replace(QRegularExpression(QStringLiteral("\\.0+\\b")), QString());
        return s;
    }

    // The payment's party, settlement rows and means, as a user enters them.
    static void fill(TPaymentDocument& doc, int party, const QList<TRow>& rows, const QList<TMeans>& means) {
        doc.New(QDate(2026, 3, 10));
        doc.SetParty(party, party == 1 ? D("PT Sumber Makmur") : D("CV Dua Saudara"));
        for (const TRow& r : rows) {
            // Passing 0 appends a row; the returned number addresses it.
            const int n = doc.SetDokumen(0, D(r.dokumen));
            // An empty string means the amount was taken as typed. Any refusal text fails the test
            // and names the row.
            EXPECT_EQ(doc.SetSaldo(n, Dec(r.saldo)), QString()) << r.dokumen;
        }
        for (const TMeans& m : means) {
            // A new means row; its method is Cash until set.
            const int n = doc.SetMeansSaldo(0, Dec(m.saldo));
            doc.SetMetode(n, D(m.metode));
        }
    }
    // Always the payables side. Passing on saves the payment through another connection.
    static QString pay(int party, const QList<TRow>& rows, const QList<TMeans>& means, TKvDB* on = nullptr) {
        TPaymentDocument doc(Hutang, on ? on : db());
        fill(doc, party, rows, means);
        return doc.Save();
    }
    // What is left owed on each of supplier 1's open purchases, as the pick lists them.
    static QString open(const QString& except = QString()) {
        // Each open purchase of supplier 1 as "number total/paid/left", as the pick list reads
        // them.
        return text(QStringLiteral("SELECT CONCAT(nofaktur, ' ', total, '/', terbayar, '/', sisa) v"
                                   " FROM (") +
                    OpenDocumentsSQL(Hutang, 1, except) + QStringLiteral(") o"));
    }
    static QString flags() {
        // The pembayaran flag of every purchase, which saves and deletes set and clear.
        return text(QStringLiteral("SELECT CONCAT(nofaktur, '=', pembayaran) v FROM beli ORDER BY nofaktur"));
    }
    static int count(const QString& table) {
        return db()->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM ") + table, ftInteger).toInt();
    }
    static void unpost(const TPaymentSide& side, const QString& number) {
        // Saved payments are posted, so a change or a delete needs this first.
        UnpostDocumentGuarded(db(), TPaymentDocument::PostingDef(side), number);
    }
};

TEST_F(PaymentDocumentTest, TwoPurchasesPaidPartlyByTransferAndCash) {
    TPaymentDocument doc(Hutang, db());
    doc.New(QDate(2026, 3, 10));
    doc.SetParty(1, D("PT Sumber Makmur"));
    doc.SetNoReferensi(D("  REF-7  "));
    doc.SetMemo(D(" bayar Maret "));
    const int r1 = doc.SetDokumen(0, D("PB01"));
    const int r2 = doc.SetDokumen(0, D("PB02"));
    // Picking offers what is owed.
    EXPECT_EQ(doc.SettlementLines()[0].saldo, Dec("500000"));
    EXPECT_EQ(doc.SettlementLines()[0].maksimal, Dec("500000"));
    EXPECT_EQ(doc.SetSaldo(r1, Dec("200000")), QString());
    EXPECT_EQ(doc.SetSaldo(r2, Dec("100000")), QString());
    const int m1 = doc.SetMeansSaldo(0, Dec("250000"));
    doc.SetMetode(m1, D("Transfer"));
    doc.SetNomorDokumen(m1, D("TRF-001"));
    doc.SetTglDokumen(m1, QDate(2026, 3, 9));
    doc.SetBank(m1, 1, D("Bank Lumbara"));
    const int m2 = doc.SetMeansSaldo(0, Dec("50000"));
    // A means row left without a method is Cash, and Cash takes no bank.
    EXPECT_EQ(doc.MeansLines()[1].metodebayar, D("Cash"));
    EXPECT_EQ(doc.BankRefusal(m2), D("Metode bayar ini tidak memerlukan bank"));
    EXPECT_EQ(doc.TotalSettled(), Dec("300000"));
    EXPECT_EQ(doc.TotalPaid(), Dec("300000"));

    // The fixture reset numbering to 0, so this is the first number.
    const QString number = doc.Save();
    EXPECT_EQ(number, D("PH0000001"));
    // Reference and memo are stored trimmed, and the payment is saved posted.
    EXPECT_EQ(text("SELECT CONCAT_WS(' ', idpembayaran, tanggal, idsupplier, noreferensi, memo, posting) v"
                   " FROM pembayaran"),
              D("PH0000001 2026-03-10 1 REF-7 bayar Maret 1"));
    // Line numbers run from 1 in entry order, and bayar repeats saldo.
    EXPECT_EQ(text("SELECT CONCAT_WS(' ', nourut, tipetransaksi, nofaktur, saldo, bayar) v"
                   " FROM pembayaran_penyelesaian ORDER BY nourut"),
              D("1 Invoice PB01 200000 200000 | 2 Invoice PB02 100000 100000"));
    EXPECT_EQ(text("SELECT CONCAT_WS(' ', nourut, saldo, metodebayar, nomordokumen, tgldokumen, idbank) v"
                   " FROM pembayaran_terbayar ORDER BY nourut"),
              D("1 250000 Transfer TRF-001 2026-03-09 1 | 2 50000 Cash"));
    // Only the two settled purchases are flagged.
    EXPECT_EQ(flags(), D("PB01=1 | PB02=1 | PB03=0 | PB04=0"));
    // Partly paid: both still listed with what is left; the cash purchase never.
    EXPECT_EQ(open(), D("PB01 500000/200000/300000 | PB02 300000/100000/200000"));

    // Paid up: no longer offered, and picking it is refused.
    pay(1, {{"PB02", "200000"}}, {{"200000", "Cash"}});
    EXPECT_EQ(open(), D("PB01 500000/200000/300000"));
    TPaymentDocument next(Hutang, db());
    next.New(QDate(2026, 3, 11));
    next.SetParty(1, D("PT Sumber Makmur"));
    // Picking a paid-up purchase is refused.
    EXPECT_THROW(next.SetDokumen(0, D("PB02")), EKvError);
}

TEST_F(PaymentDocumentTest, PicksRefusedForOtherPartiesAndCash) {
    TPaymentDocument doc(Hutang, db());
    doc.New(QDate(2026, 3, 10));
    EXPECT_THROW(doc.SetDokumen(0, D("PB01")), EKvError); // no supplier yet
    doc.SetParty(1, D("PT Sumber Makmur"));
    const struct {
        const char* dokumen;
        const char* message;
    } cases[] = {
        {"PB04", "Pembelian PB04 bukan milik supplier PT Sumber Makmur"},
        {"PB03", "Pembelian PB03 tunai; hanya pembelian kredit yang bisa dibayar di sini."},
        {"PB99", "Pembelian PB99 tidak ditemukan"},
    };
    for (const auto& c : cases) {
        try {
            doc.SetDokumen(0, D(c.dokumen));
            ADD_FAILURE() << c.dokumen << " was taken";
        } catch (const EKvError& e) {
            EXPECT_EQ(e.message(), D(c.message));
        }
    }
    // Refused picks leave no row behind.
    EXPECT_TRUE(doc.SettlementLines().isEmpty());

    // Another supplier: the picked rows were the first one's documents.
    doc.SetDokumen(0, D("PB01"));
    // Changing supplier drops the rows picked for the previous one.
    doc.SetParty(2, D("CV Dua Saudara"));
    EXPECT_TRUE(doc.SettlementLines().isEmpty());
}

TEST_F(PaymentDocumentTest, OverPaymentCappedWhileEntering) {
    TPaymentDocument doc(Hutang, db());
    doc.New(QDate(2026, 3, 10));
    doc.SetParty(1, D("PT Sumber Makmur"));
    const int r1 = doc.SetDokumen(0, D("PB01"));
    // An amount over the limit is capped to the limit, and the refusal text is returned, not
    // thrown.
    EXPECT_EQ(doc.SetSaldo(r1, Dec("600000")), doc.OverPaymentMessage());
    EXPECT_EQ(doc.SettlementLines()[0].saldo, Dec("500000"));
    EXPECT_EQ(doc.SetSaldo(r1, Dec("350000")), QString());
    // The same purchase on a second row gets only the rest, and is capped to it.
    const int r2 = doc.SetDokumen(0, D("PB01"));
    // 500,000 less the 350,000 on row 1 leaves 150,000 for row 2.
    EXPECT_EQ(doc.SettlementLines()[1].saldo, Dec("150000"));
    EXPECT_EQ(doc.SetSaldo(r2, Dec("150001")), doc.OverPaymentMessage());
    EXPECT_EQ(doc.SettlementLines()[1].saldo, Dec("150000"));
    // A negative amount is thrown, not capped.
    EXPECT_THROW(doc.SetSaldo(r2, Dec("-1")), EKvError);
    // The two rows together cover all of PB01's 500,000, so a third pick finds nothing left.
    EXPECT_THROW(doc.SetDokumen(0, D("PB01")), EKvError); // nothing left for a third row
}

// Each case builds a payment that the screen would have let through (or a bad one) and a change
// by another workstation before the save; the save must refuse it with the message and write
// nothing.
TEST_F(PaymentDocumentTest, SaveRefusalsWriteNothing) {
    struct TCase {
        const char* name;
        QList<TRow> rows;
        QList<TMeans> means;
        std::function<void()> meanwhile;
        const char* message;
    };
    const QList<TCase> cases = {
        {"over in one row after another payment",
         {{"PB01", "500000"}},
         {{"500000", "Cash"}},
         [] {
             // This 100,000 is saved first and leaves 400,000 owed, which is below the 500,000 in
             // the entry.
             pay(1, {{"PB01", "100000"}}, {{"100000", "Cash"}});
         },
         "Jumlah bayar untuk pembelian PB01 (500.000) melebihi sisa hutangnya (400.000)."},
        {"over across two rows by one rupiah",
         {{"PB01", "300000"}, {"PB02", "300000"}, {"PB01", "200000"}},
         {{"800000", "Transfer"}},
         [] {
             // At save, rows for one purchase are summed: 300,000 + 200,000 = 500,000 against the
             // 499,999 left after this one rupiah. The 800,000 means match the three rows.
             pay(1, {{"PB01", "1"}}, {{"1", "Cash"}});
         },
         "Jumlah bayar untuk pembelian PB01 (500.000) melebihi sisa hutangnya (499.999)."},
        {"zero amount", {{"PB01", "0"}}, {}, {}, "Jumlah bayar untuk pembelian PB01 harus lebih dari 0"},
        {"means do not balance",
         {{"PB01", "100000"}},
         {{"90000", "Cash"}},
         {},
         "Maaf, total hutang yang akan dibayarkan dan Nominal pembayaran tidak sama, Silakan Isi data "
         "kembali "
         "dengan benar"},
        {"zero means",
         {{"PB01", "100000"}},
         {{"0", "Cash"}, {"100000", "Cash"}},
         {},
         "Saldo pembayaran baris 1 harus lebih dari 0"},
        {"empty payment", {}, {}, {}, "Detail pembayaran harus diisi"},
        {"purchase turned cash meanwhile",
         {{"PB02", "300000"}},
         {{"300000", "Cek"}},
         [] { db()->Execute("UPDATE beli SET idtermin = 1 WHERE nofaktur = 'PB02'"); },
         "Pembelian PB02 tunai; hanya pembelian kredit yang bisa dibayar di sini."},
        {"numbering row missing",
         {{"PB02", "300000"}},
         {{"300000", "Cash"}},
         [] {
             // Renames the numbering row so the save cannot find it. The loop renames it back.
             db()->Execute(
                 "UPDATE tempnomor SET tabel = 'PembayaranPiutang' WHERE tabel = 'PembayaranHutang'");
         },
         "Penomoran \"PembayaranHutang\" tidak ditemukan"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the fixture, which resets the tables and the counter row it
        // finds by name.
        FillPaymentShop(db());
        // The fixture finds its counter by name, so a row renamed by the previous case is first
        // renamed back by its prefix.
        db()->Execute("UPDATE tempnomor SET tabel = 'PembayaranHutang' WHERE prefix = 'PH'");
        TPaymentDocument doc(Hutang, db());
        fill(doc, 1, c.rows, c.means);
        if (c.meanwhile)
            c.meanwhile();
        // Counted after meanwhile, so rows saved meanwhile count as "before". Each such payment
        // adds one header and one settlement row, which is why the header count expects 1 exactly
        // when before is not 0.
        const int before = count("pembayaran_penyelesaian");
        const QString flagsBefore = flags();
        try {
            doc.Save();
            ADD_FAILURE() << "saved";
        } catch (const EKvError& e) {
            EXPECT_EQ(e.message(), D(c.message));
        }
        EXPECT_EQ(count("pembayaran_penyelesaian"), before);
        EXPECT_EQ(count("pembayaran"), before == 0 ? 0 : 1);
        // Flags set by a meanwhile payment stay, and the refused save adds none.
        EXPECT_EQ(flags(), flagsBefore);
    }
    // Leaves the counter row under the name later tests expect.
    db()->Execute("UPDATE tempnomor SET tabel = 'PembayaranHutang' WHERE prefix = 'PH'");
}

TEST_F(PaymentDocumentTest, SecondWorkstationPayingTheSameInvoiceIsRefused) {
    // A second connection, standing for another workstation.
    auto other = otherWorkstation();
    TPaymentDocument here(Hutang, db());
    TPaymentDocument there(Hutang, other.get());
    // Both entries take all 300,000 of PB02 before either saves, so each passes the entry check.
    fill(here, 1, {{"PB02", "300000"}}, {{"300000", "Cash"}});
    fill(there, 1, {{"PB02", "300000"}}, {{"300000", "Transfer"}});
    EXPECT_EQ(here.Save(), D("PH0000001"));
    // The later save checks what is owed again under its locks and finds 0 left.
    try {
        there.Save();
        ADD_FAILURE() << "both paid";
    } catch (const EKvError& e) {
        EXPECT_EQ(e.message(), D("Jumlah bayar untuk pembelian PB02 (300.000) melebihi sisa hutangnya (0)."));
    }
    // Only the first payment's 300,000 is stored.
    EXPECT_EQ(scalar("SELECT SUM(saldo) FROM pembayaran_penyelesaian WHERE nofaktur = 'PB02'"), D("300000"));
    EXPECT_EQ(count("pembayaran"), 1);
}

TEST_F(PaymentDocumentTest, CorrectionWithinReloadedLimitKeepsStoredDate) {
    // PB01 owes 500,000. This payment settles 200,000 of it and the next 100,000, leaving 200,000.
    const QString number = pay(1, {{"PB01", "200000"}, {"PB02", "300000"}}, {{"500000", "Cash"}});
    pay(1, {{"PB01", "100000"}}, {{"100000", "Cash"}});
    // Un-posted so that it may be loaded and changed.
    unpost(Hutang, number);

    TPaymentDocument doc(Hutang, db());
    doc.Load(number);
    // Load keeps the stored date rather than taking a new one.
    EXPECT_EQ(doc.tanggal(), QDate(2026, 3, 10));
    // What is owed now (200,000) plus what this payment paid (200,000).
    ASSERT_EQ(doc.SettlementLines().size(), 2);
    EXPECT_EQ(doc.SettlementLines()[0].maksimal, Dec("400000"));
    EXPECT_EQ(doc.SetSaldo(doc.SettlementLines()[0].nourut, Dec("400001")), doc.OverPaymentMessage());
    EXPECT_EQ(doc.SetSaldo(doc.SettlementLines()[0].nourut, Dec("400000")), QString());
    // PB02 is dropped from the payment: its flag goes back to 0.
    doc.RemoveSettlement(doc.SettlementLines()[1].nourut);
    doc.SetMeansSaldo(doc.MeansLines()[0].nourut, Dec("400000"));
    // Saved again under its own number, and posted again.
    EXPECT_EQ(doc.Save(), number);
    EXPECT_EQ(
        text("SELECT CONCAT_WS(' ', tanggal, posting) v FROM pembayaran WHERE idpembayaran = 'PH0000001'"),
        D("2026-03-10 1"));
    EXPECT_EQ(text("SELECT CONCAT_WS(' ', nourut, nofaktur, saldo) v FROM pembayaran_penyelesaian"
                   " WHERE idpembayaran = 'PH0000001'"),
              D("1 PB01 400000"));
    EXPECT_EQ(flags(), D("PB01=1 | PB02=0 | PB03=0 | PB04=0"));
    // PB02 is open in full again. PB01 is gone, because 400,000 + 100,000 pays its 500,000.
    EXPECT_EQ(open(), D("PB02 300000/0/300000"));
}

TEST_F(PaymentDocumentTest, PaymentChangedElsewhereWhileEditedIsRefused) {
    const QString number = pay(1, {{"PB01", "200000"}}, {{"200000", "Cash"}});
    const struct {
        const char* name;
        const char* change;
        const char* message;
    } cases[] = {
        {"posted", "UPDATE pembayaran SET posting = 1",
         "Data sudah diposting oleh pengguna lain; lakukan unposting dahulu sebelum mengubahnya."},
        {"saved again", "UPDATE pembayaran SET memo = 'lain', tgledit = tgledit + INTERVAL 1 SECOND",
         "Data sudah diubah oleh pengguna lain."},
        {"deleted", "DELETE FROM pembayaran", "Data tidak ditemukan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Un-posted before each load. In the last case no row is left for this update to touch.
        db()->Execute("UPDATE pembayaran SET posting = 0");
        TPaymentDocument doc(Hutang, db());
        doc.Load(number);
        // Changes the stored payment through another connection between Load and Save. In the
        // saved-again case, tgledit moves on by a second as a save would move it.
        otherWorkstation()->Execute(D(c.change));
        try {
            doc.Save();
            ADD_FAILURE() << "saved";
        } catch (const EKvError& e) {
            EXPECT_EQ(e.message(), D(c.message));
        }
    }
}

TEST_F(PaymentDocumentTest, DeleteRestoresWhatIsOwedAndTheFlags) {
    const QString first = pay(1, {{"PB01", "100000"}}, {{"100000", "Cash"}});
    // The first payment settles 100,000 of PB01. The second settles another 100,000 of PB01 and
    // all of PB02, so only PB01 stays open, with 300,000 left.
    const QString second = pay(1, {{"PB01", "100000"}, {"PB02", "300000"}}, {{"400000", "Transfer"}});
    EXPECT_EQ(open(), D("PB01 500000/200000/300000"));
    const TKvPostingDef def = TPaymentDocument::PostingDef(Hutang);
    // Posted payments are not deleted.
    EXPECT_THROW(DeleteDocumentGuarded(db(), def, second,
                                       [&] { TPaymentDocument::DeleteStatements(db(), Hutang, second); }),
                 EKvError);
    // Un-posting is what lets the guarded delete run its statements.
    unpost(Hutang, second);
    DeleteDocumentGuarded(db(), def, second,
                          [&] { TPaymentDocument::DeleteStatements(db(), Hutang, second); });
    // Deleting the second payment gives back 100,000 on PB01 and all of PB02, whose flag clears.
    // PB01 keeps its flag for the first payment.
    EXPECT_EQ(open(), D("PB01 500000/100000/400000 | PB02 300000/0/300000"));
    EXPECT_EQ(flags(), D("PB01=1 | PB02=0 | PB03=0 | PB04=0"));
    // Only the first payment's means row remains.
    EXPECT_EQ(count("pembayaran_terbayar"), 1);
    unpost(Hutang, first);
    DeleteDocumentGuarded(db(), def, first, [&] { TPaymentDocument::DeleteStatements(db(), Hutang, first); });
    EXPECT_EQ(flags(), D("PB01=0 | PB02=0 | PB03=0 | PB04=0"));
    // With both payments deleted, all three tables are empty.
    EXPECT_EQ(count("pembayaran") + count("pembayaran_penyelesaian") + count("pembayaran_terbayar"), 0);
}

TEST_F(PaymentDocumentTest, CustomerReceiptRefusedOneRupiahOver) {
    TPaymentDocument doc(Piutang, db());
    doc.New(QDate(2026, 3, 10));
    doc.SetParty(1, D("Bu Ani"));
    EXPECT_THROW(doc.SetDokumen(0, D("JL02")), EKvError); // paid in cash
    const int r = doc.SetDokumen(0, D("JL01"));
    // 200,001 is capped to the 200,000 owed.
    EXPECT_EQ(doc.SetSaldo(r, Dec("200001")), doc.OverPaymentMessage());
    EXPECT_EQ(doc.SettlementLines()[0].saldo, Dec("200000"));
    const int m = doc.SetMeansSaldo(0, Dec("200000"));
    doc.SetMetode(m, D("B/G"));

    // One rupiah received on another workstation meanwhile.
    {
        // The other connection lives only in this block, and its receipt of 1 is saved before the
        // local save.
        auto workstation = otherWorkstation();
        TPaymentDocument other(Piutang, workstation.get());
        other.New(QDate(2026, 3, 10));
        other.SetParty(1, D("Bu Ani"));
        other.SetSaldo(other.SetDokumen(0, D("JL01")), Dec("1"));
        other.SetMeansSaldo(0, Dec("1"));
        // Receipts have their own number series, starting at PP0000001.
        EXPECT_EQ(other.Save(), D("PP0000001"));
    }
    try {
        // Only 199,999 is left, so the 200,000 entry is refused in the receipt side's wording.
        doc.Save();
        ADD_FAILURE() << "saved";
    } catch (const EKvError& e) {
        EXPECT_EQ(e.message(),
                  D("Jumlah terima untuk penjualan JL01 (200.000) melebihi sisa piutangnya (199.999)."));
    }
    // Settlement and means are both lowered to 199,999 so they balance.
    doc.SetSaldo(r, Dec("199999"));
    doc.SetMeansSaldo(m, Dec("199999"));
    // The refused save took no number, so the next one is PP0000002.
    EXPECT_EQ(doc.Save(), D("PP0000002"));
    EXPECT_EQ(text("SELECT CONCAT_WS(' ', idpenerimaan, nourut, nonota, saldo, bayar) v"
                   " FROM penerimaan_penyelesaian ORDER BY idpenerimaan"),
              D("PP0000001 1 JL01 1 1 | PP0000002 1 JL01 199999 199999"));
    // JL01's penerimaan flag is set; the cash sale JL02 stays 0.
    EXPECT_EQ(text("SELECT CONCAT(nonota, '=', penerimaan) v FROM jual ORDER BY nonota"),
              D("JL01=1 | JL02=0"));
}

TEST_F(PaymentDocumentTest, ReminderOnPinnedServerDate) {
    // Due dates straddle the pinned day. The fixture's purchases and sales move to June so only
    // these rows can appear.
    db()->RunScript(QStringLiteral(
        "INSERT INTO beli (nofaktur, tanggal, idsupplier, idtermin, jatuhtempo, subtotal, posting) VALUES"
        " ('R-KEMARIN', '2026-03-01', 2, 2, '2026-03-31 00:00:00', 1000, 1),"
        " ('R-BESOK', '2026-03-01', 2, 2, '2026-04-02 00:00:00', 2000, 1),"
        " ('R-LUSA', '2026-03-01', 1, 2, '2026-04-03 23:00:00', 3000, 1),"
        " ('R-TIGA', '2026-03-01', 1, 2, '2026-04-04 00:00:00', 4000, 1),"
        " ('R-LUNAS', '2026-03-01', 1, 2, '2026-03-20 00:00:00', 5000, 1),"
        " ('R-TUNAI', '2026-03-01', 1, 1, '2026-03-20 00:00:00', 6000, 1);"
        "INSERT INTO jual (nonota, nofaktur, tanggal, idpelanggan, idtermin, jatuhtempo, subtotal, posting) "
        "VALUES"
        " ('RJ-LEWAT', 'RF-1', '2026-03-01', 2, 2, '2026-03-25 00:00:00', 700, 1),"
        " ('RJ-BESOK', 'RF-2', '2026-03-01', 1, 2, '2026-04-02 00:00:00', 800, 1),"
        " ('RJ-TIGA', 'RF-3', '2026-03-01', 1, 2, '2026-04-04 00:00:00', 900, 1);"
        "UPDATE beli SET jatuhtempo = '2026-06-01' WHERE nofaktur LIKE 'PB%';"
        "UPDATE jual SET jatuhtempo = '2026-06-01' WHERE nonota LIKE 'JL%';"));
    // R-LUNAS is paid in full and must not appear. R-BESOK is paid 500 of its 2,000.
    pay(1, {{"R-LUNAS", "5000"}}, {{"5000", "Cash"}});
    pay(2, {{"R-BESOK", "500"}}, {{"500", "Cash"}});

    // Pins this session's server clock to noon on 1 April 2026, so the current-date functions give
    // that day.
    db()->Execute("SET timestamp = UNIX_TIMESTAMP('2026-04-01 12:00:00')");
    // Lists each row as key, total, amount left and days to the due date. The amount left is read
    // from sisaHutang on both sides.
    auto rows = [](const QString& sql, const char* key) {
        const auto ds = OpenOn(db(), sql);
        QStringList out;
        for (ds->first(); !ds->eof(); ds->next())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(ds->fieldByName(D(key)).asString(),
                            ds->fieldByName("total").asDecimal().toString(),
                            ds->fieldByName("sisaHutang").asDecimal().toString(),
                            ds->fieldByName("bataswaktu").asString());
        return out.join(u" | ");
    };
    // Days count by date only: 31 March is -1, and 3 April 23:00 is 2. R-TIGA at 3 days, the paid
    // R-LUNAS and the cash R-TUNAI are left out. R-BESOK shows 2,000 - 500 = 1,500.
    EXPECT_EQ(rows(ReminderSQL(Hutang, ReminderDefaultDays), "nofaktur"),
              D("R-KEMARIN 1000 1000 -1 | R-BESOK 2000 1500 1 | R-LUSA 3000 3000 2"));
    EXPECT_EQ(rows(ReminderSQL(Piutang, ReminderDefaultDays), "nonota"),
              D("RJ-LEWAT 700 700 -7 | RJ-BESOK 800 800 1"));
    // With 0 days, only overdue rows remain.
    EXPECT_EQ(rows(ReminderSQL(Piutang, 0), "nonota"), D("RJ-LEWAT 700 700 -7"));
    const auto names = OpenOn(db(), ReminderSQL(Hutang, 3));
    // The first row belongs to supplier 2 and carries that supplier's name.
    EXPECT_EQ(names->fieldByName("namasupplier").asString(), D("CV Dua Saudara"));
    // Gives the session its real clock back for later tests.
    db()->Execute("SET timestamp = DEFAULT");
}

} // namespace
