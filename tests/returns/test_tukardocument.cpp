// Goods exchanges with customers and suppliers without a window: the give-back from a source
// document in base units and within what it still holds, the replacement in another unit, the
// two phases, the card rows of both parts, changes and the register's actions.
#include "KvExceptions.h"
#include "ReturDocument.h"
#include "ReturnsFixture.h"
#include "TestServer.h"
#include "TukarDocument.h"

#include <functional>
#include <gtest/gtest.h>
#include <ostream>

// PrintTo sits in Qt's namespace so googletest finds it by argument-dependent lookup for QString
// and prints a failing value as quoted text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// D takes UTF-8 literals, so texts with any character compare as written.
QString D(const char* s) {
    return QString::fromUtf8(s);
}

// N parses a literal into a Decimal, so amounts such as 916.6667 are compared exactly and not as
// floating point.
Decimal N(const char* s) {
    return Decimal::fromString(QString::fromLatin1(s));
}

// Back and Repl name the two sides that every line call takes first.
constexpr TTukarSide Back = TTukarSide::GiveBack;
constexpr TTukarSide Repl = TTukarSide::Replacement;

class TukarTest : public ShopDbTest {
protected:
    // The base fixture runs first and the returns shop is then filled, so each test starts from
    // the same sale JL01, purchase BL01 and stock.
    void SetUp() override {
        ShopDbTest::SetUp();
        FillReturnsShop(db());
    }

    static QString plain(const QString& sql) { return PlainScalar(db(), sql); }

    // An exchange against source (none: without one), goods given back into BS on 10 March.
    static void start(TTukarDocument& doc, const QString& source) {
        // The user and a new document on 10 March come before the source, so the source and party
        // are set on a fresh document.
        doc.SetUser(1);
        doc.New(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        // With no source the source switch is turned off and a party is set by hand: id 2 when the
        // kind's source is the sale source, otherwise id 1.
        if (source.isEmpty()) {
            doc.SetSourceOn(false);
            doc.SetParty(doc.kind().source == &SaleSource() ? 2 : 1, D("Pihak"));
        } else {
            doc.SetSource(source);
        }
        doc.SetKaryawan(1, D("Sari"));
        doc.SetGudangBS(2, D("BS"));
        doc.SetTglPengembalian(QDate(2026, 3, 10));
    }
    // The replacement goes out of warehouse 1 (Toko) on 12 March; the unit is set before the
    // quantity so the quantity counts in that unit.
    static void replaceWith(TTukarDocument& doc, const QString& goods, int idsatuan, const char* qty) {
        doc.SetReplacementOn(true);
        doc.SetGudangStandard(1, D("Toko"));
        doc.SetTglPenukaran(QDate(2026, 3, 12));
        doc.SetGoods(Repl, {}, goods);
        doc.SetUnit(Repl, goods, idsatuan);
        doc.SetQty(Repl, goods, N(qty));
    }
    // Gives one string per document table: "goods:nourut:qty:idsatuan:harga" per row, comma-joined
    // in nourut order; with no rows the tests expect an empty string.
    static QString lines(const TTukarKind& kind, const QString& table, const QString& no) {
        return plain(
            QStringLiteral("select group_concat(concat_ws(':', kodebarang, nourut, qty, idsatuan, harga)"
                           " order by nourut) from %1 where %2 = '%3'")
                .arg(table, kind.keyField, no));
    }
    // Gives the header as space-separated source number, give-back flag and date, exchange flag,
    // exchange date or '-', standard warehouse or '-', BS warehouse and posting flag.
    static QString header(const TTukarKind& kind, const QString& no) {
        return plain(
            QStringLiteral("select concat_ws(' ', %1, pengembalian, tglpengembalian, penukaran,"
                           " coalesce(tglpenukaran, '-'), coalesce(idgudangstandart, '-'), idgudangbs,"
                           " posting) from %2 where %3 = '%4'")
                .arg(kind.sourceField, kind.header, kind.keyField, no));
    }
    // Runs action and gives "db <code>" for a database error, the message for a EKvError, or an
    // empty string when nothing is thrown; other exceptions pass through.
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

// Soap given back from a sale in boxes comes in pieces at 950 (2 boxes at 11,400 are 24 pieces
// at 950, not 2 pieces at 11,400); a box of tea goes out in its place.
TEST_F(TukarTest, ACustomerExchangesOneGoodsForAnotherInAnotherUnit) {
    const TTukarKind& kind = TukarPelangganKind();
    TTukarDocument doc(kind, db());
    start(doc, D("JL01"));
    EXPECT_EQ(doc.party(), D("Toko Satu"));
    doc.SetGoods(Back, {}, D("B01"));
    // Taken from the sale, the line comes in base pieces with all that is left: 2 boxes of 12 are
    // 24 pieces, and 11,400 / 12 = 950 a piece.
    const TTukarLine line = doc.Line(Back, D("B01"));
    EXPECT_EQ(line.satuan, D("Pcs"));
    EXPECT_EQ(line.qty, N("24"));
    EXPECT_EQ(line.harga, N("950"));
    // Above the 24 sold, SetQty returns the refusal text and keeps the old quantity instead of
    // throwing.
    EXPECT_EQ(doc.SetQty(Back, D("B01"), N("30")), D("Qty melebihi qty yg dijual"));
    EXPECT_EQ(doc.Line(Back, D("B01")).qty, N("24"));
    EXPECT_EQ(doc.SetQty(Back, D("B01"), N("12")), QString());

    // Unit 2 is the box; one box of B02 is the replacement.
    replaceWith(doc, D("B02"), 2, "1");
    EXPECT_EQ(doc.Line(Repl, D("B02")).harga, N("11000")) << "the tier price of a box";
    // BS total 12 x 950 = 11,400, standard 1 x 11,000; Selisih is BS less standard, 400, and after
    // the price rises to 12,000 it is -600.
    EXPECT_EQ(doc.TotalBS(), N("11400"));
    EXPECT_EQ(doc.TotalStandard(), N("11000"));
    EXPECT_EQ(doc.Selisih(), N("400"));
    doc.SetHarga(Repl, D("B02"), N("12000"));
    EXPECT_EQ(doc.Selisih(), N("-600"));

    const QString no = doc.Save();
    // The first customer exchange number is PBB followed by seven digits.
    EXPECT_EQ(no, D("PBB0000001"));
    EXPECT_EQ(header(kind, no), D("JL01 1 2026-03-10 1 2026-03-12 1 2 1"));
    EXPECT_EQ(lines(kind, kind.giveBack, no), D("B01:1:12:1:950"));
    EXPECT_EQ(lines(kind, kind.replacement, no), D("B02:1:1:2:12000"));
    // In to BS on the give-back date, out of Toko on the exchange date; the box at 12,000 is on
    // the card as twelve pieces at 1,000.
    EXPECT_EQ(CardRows(db(), no), D("B01:2:12@950:0@0:9 B02:1:0@0:12@1000:10"));
    EXPECT_EQ(
        plain(QStringLiteral("select group_concat(date(tanggal) order by jenistransaksi) from kartu_stok"
                             " where kodetransaksi = '%1'")
                  .arg(no)),
        D("2026-03-10,2026-03-12"));
    EXPECT_EQ(plain(D("select retur from jual where nonota = 'JL01'")), D("0")) << "an exchange is no return";
}

// Two exchanges and a return of one sale share what was sold; a loaded exchange keeps its own.
TEST_F(TukarTest, TheLimitSpansEveryExchangeAndReturnOfTheSale) {
    const TTukarKind& kind = TukarPelangganKind();
    QString first;
    {
        TTukarDocument doc(kind, db());
        start(doc, D("JL01"));
        doc.SetGoods(Back, {}, D("B01"));
        // The first exchange takes 20 of the 24 pieces sold.
        doc.SetQty(Back, D("B01"), N("20"));
        first = doc.Save();
    }
    {
        TReturDocument ret(ReturJualKind(), db());
        ret.SetUser(1);
        ret.New(QDateTime(QDate(2026, 3, 10), QTime()));
        ret.SetSource(D("JL01"));
        ret.SetKaryawan(1, D("Sari"));
        ret.SetGoods({}, D("B01"));
        ret.SetUnit(D("B01"), 1);
        // A return of the same sale sees 24 - 20 = 4 left, so exchanges and returns draw on one
        // limit.
        EXPECT_EQ(ret.Line(D("B01")).limit, N("4"));
        ret.SetQty(D("B01"), N("1"));
        ret.Save();
    }
    TTukarDocument second(kind, db());
    start(second, D("JL01"));
    second.SetGoods(Back, {}, D("B01"));
    // After the return of 1, 24 - 20 - 1 = 3 pieces are offered.
    EXPECT_EQ(second.Line(Back, D("B01")).qty, N("3"));
    // Entered in boxes, a quarter box is all there is.
    EXPECT_EQ(second.SetUnit(Back, D("B01"), 2), D("Qty melebihi qty yg dijual"));
    EXPECT_EQ(second.Line(Back, D("B01")).qty, N("0.25"));
    EXPECT_EQ(second.Line(Back, D("B01")).harga, N("11400"));

    // Another workstation takes the rest meanwhile: the save checks again under the lock.
    {
        // A separate connection saves an exchange of the last 3 pieces, so the open document's
        // quantity is no longer available.
        auto other = otherWorkstation();
        TTukarDocument theirs(kind, other.get());
        start(theirs, D("JL01"));
        theirs.SetGoods(Back, {}, D("B01"));
        theirs.Save();
    }
    EXPECT_EQ(refusal([&] { second.Save(); }),
              D("Qty Sabun melebihi sisa yang bisa ditukar: 0, ditukar 3 (satuan dasar)"));

    // Unposted and loaded for change, the first exchange counts its own 20 back: 24 - 3 - 1 = 20.
    TKvPostingDef def = TTukarDocument::PostingDef(kind);
    UnpostDocumentGuarded(db(), def, first);
    TTukarDocument again(kind, db());
    again.Load(first, TTukarDocument::Mode::Change, QDateTime(QDate(2026, 3, 15), QTime()));
    EXPECT_EQ(again.Line(Back, D("B01")).qty, N("20"));
    EXPECT_EQ(again.Line(Back, D("B01")).qtymaks, N("20")) << "its own 20 and nothing else is left";
}

// Saved without the replacement, then completed: the give-back stays as stored, with its card
// rows; only the replacement's fields, lines and rows are added. The step is offered once.
TEST_F(TukarTest, TheTwoPhases) {
    const TTukarKind& kind = TukarPelangganKind();
    QString no;
    {
        TTukarDocument doc(kind, db());
        start(doc, D("JL01"));
        doc.SetGoods(Back, {}, D("B02"));
        doc.SetQty(Back, D("B02"), N("2"));
        doc.SetCatatan(D("rusak"));
        no = doc.Save();
    }
    // Saved without a replacement, the header has exchange flag 0 and '-' for the exchange date
    // and standard warehouse.
    EXPECT_EQ(header(kind, no), D("JL01 1 2026-03-10 0 - - 2 1"));
    EXPECT_EQ(CardRows(db(), no), D("B02:2:2@1000:0@0:9"));
    // The give-back card row's nourut is kept to show the replacement step leaves that row as it
    // was.
    const QString giveBackRow = plain(
        QStringLiteral("select nourut from kartu_stok where kodetransaksi = '%1' and jenistransaksi = 9")
            .arg(no));

    TTukarDocument step(kind, db());
    // Loading in Replacement mode switches the replacement on and locks the give-back side.
    step.Load(no, TTukarDocument::Mode::Replacement, QDateTime(QDate(2026, 3, 14), QTime()));
    EXPECT_TRUE(step.replacementOn());
    EXPECT_EQ(refusal([&] { step.SetGoods(Back, {}, D("B01")); }),
              D("Barang yang dikembalikan tidak bisa diubah pada langkah penukaran."));
    step.SetGudangStandard(1, D("Toko"));
    step.SetGoods(Repl, {}, D("B03"));
    step.SetQty(Repl, D("B03"), N("4"));
    // This note is set on purpose; the check below shows it is not stored.
    step.SetCatatan(D("diubah pada langkah penukaran"));
    step.Save();

    EXPECT_EQ(header(kind, no), D("JL01 1 2026-03-10 1 2026-03-14 1 2 1"));
    EXPECT_EQ(
        plain(QStringLiteral("select catatan from %1 where %2 = '%3'").arg(kind.header, kind.keyField, no)),
        D("rusak"))
        << "the step writes only the replacement's fields";
    EXPECT_EQ(lines(kind, kind.giveBack, no), D("B02:1:2:1:1000"));
    // Four of B03 at 500 each, in unit 1.
    EXPECT_EQ(lines(kind, kind.replacement, no), D("B03:1:4:1:500"));
    EXPECT_EQ(CardRows(db(), no), D("B02:2:2@1000:0@0:9 B03:1:0@0:4@500:10"));
    EXPECT_EQ(plain(QStringLiteral(
                        "select nourut from kartu_stok where kodetransaksi = '%1' and jenistransaksi = 9")
                        .arg(no)),
              giveBackRow);

    // The replacement step is refused on load once the exchange already has one.
    TTukarDocument twice(kind, db());
    EXPECT_EQ(refusal([&] {
                  twice.Load(no, TTukarDocument::Mode::Replacement, QDateTime(QDate(2026, 3, 14), QTime()));
              }),
              QStringLiteral("Penukaran barang %1 sudah dicatat.").arg(no));
}

// A supplier exchange against a purchase of boxes: the BS warehouse gives back pieces at the
// purchase's 800 a piece, never more than it holds; replacement goods come in.
TEST_F(TukarTest, ASupplierExchangeAgainstAPurchaseInBoxes) {
    const TTukarKind& kind = TukarSupplierKind();
    TTukarDocument doc(kind, db());
    start(doc, D("BL01"));
    EXPECT_EQ(doc.party(), D("PT Sumber"));
    doc.SetGoods(Back, {}, D("B01"));
    // Against the purchase in boxes, 120 pieces are offered at the purchase's 800 a piece.
    EXPECT_EQ(doc.Line(Back, D("B01")).qty, N("120"));
    EXPECT_EQ(doc.Line(Back, D("B01")).harga, N("800"));
    doc.SetQty(Back, D("B01"), N("10"));
    replaceWith(doc, D("B01"), 1, "10");
    // The BS warehouse holds 5 pieces, so 10 are refused at save and no header row is written.
    EXPECT_EQ(refusal([&] { doc.Save(); }),
              D("Stok Sabun di gudang BS tidak mencukupi: tersedia 5, dibutuhkan 10 (satuan dasar)"));
    EXPECT_EQ(plain(D("select count(*) from penukaran_supplier")), D("0"));

    doc.SetQty(Back, D("B01"), N("5"));
    const QString no = doc.Save();
    EXPECT_EQ(no, D("PBS0000001"));
    EXPECT_EQ(header(kind, no), D("BL01 1 2026-03-10 1 2026-03-12 1 2 1"));
    // For a supplier the give-back leaves BS (kind 7) and the replacement enters Toko (kind 8),
    // the reverse of a customer exchange.
    EXPECT_EQ(CardRows(db(), no), D("B01:2:0@0:5@800:7 B01:1:10@1000:0@0:8"));

    // Without a purchase only what the BS warehouse holds is offered, at its cost price.
    TTukarDocument free(kind, db());
    // With no purchase, the give-back pick lists BS stock only, which is empty now that its 5
    // pieces went back.
    start(free, QString());
    EXPECT_EQ(plain(QStringLiteral("select group_concat(concat(kode, '@', harga)) from (%1) p")
                        .arg(free.PickSQL(Back))),
              QString())
        << "the 5 pieces went back";
}

// Changed while unposted, an exchange takes its own rows off the card before it posts again;
// unticking the replacement drops its fields and lines. The register posts both parts.
TEST_F(TukarTest, ChangesAndTheRegister) {
    const TTukarKind& kind = TukarPelangganKind();
    const TKvPostingDef def = TTukarDocument::PostingDef(kind);
    QString no;
    {
        TTukarDocument doc(kind, db());
        // With no source the party is the customer with id 2, as start sets it.
        start(doc, QString());
        doc.SetGoods(Back, {}, D("B03"));
        EXPECT_EQ(doc.Line(Back, D("B03")).harga, N("500")) << "the customer's tier price";
        doc.SetQty(Back, D("B03"), N("3"));
        replaceWith(doc, D("B02"), 1, "2");
        // A box at 11,000 taken in pieces is 11,000 / 12 = 916.6667, kept to four decimals; the
        // card shows it rounded to 917.
        EXPECT_EQ(doc.Line(Repl, D("B02")).harga, N("916.6667")) << "a box at 11,000 is 916.6667 a piece";
        no = doc.Save();
    }
    EXPECT_EQ(header(kind, no), D(" 1 2026-03-10 1 2026-03-12 1 2 1"));
    TTukarDocument posted(kind, db());
    posted.Load(no, TTukarDocument::Mode::Change, QDateTime(QDate(2026, 3, 15), QTime()));
    // Save leaves the exchange posted (posting 1), so saving a loaded copy is refused until it is
    // unposted.
    EXPECT_EQ(refusal([&] { posted.Save(); }),
              D("Data sudah diposting oleh pengguna lain; lakukan unposting dahulu sebelum mengubahnya."));

    // Unposting removes every card row of the exchange.
    UnpostDocumentGuarded(db(), def, no);
    EXPECT_EQ(CardRows(db(), no), QString());
    // PostParts posts both the give-back and the replacement inside the guarded posting.
    PostDocumentGuarded(db(), def, no, [&] { TTukarDocument::PostParts(kind, db(), no); });
    EXPECT_EQ(CardRows(db(), no), D("B03:2:3@500:0@0:9 B02:1:0@0:2@917:10"));
    // Posting an already posted document counts as a stale row and is refused.
    EXPECT_EQ(refusal([&] { PostDocumentGuarded(db(), def, no); }),
              D("Data sudah diubah oleh pengguna lain."));
    UnpostDocumentGuarded(db(), def, no);

    // A row of its kind left behind by hand must not double.
    db()->Execute(
        QStringLiteral(
            "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal,"
            " stok_in, stok_out, jenistransaksi) VALUES ('B03', 2, 50, '%1', '2026-03-10', 3, 0, 9)")
            .arg(no));
    // The stray kind-9 row added above has this exchange's code, yet after the change only one
    // give-back row remains, with the new quantity of 1.
    TTukarDocument change(kind, db());
    change.Load(no, TTukarDocument::Mode::Change, QDateTime(QDate(2026, 3, 15), QTime()));
    change.SetQty(Back, D("B03"), N("1"));
    // Unticking the replacement clears its header fields and deletes its lines on save.
    change.SetReplacementOn(false);
    change.Save();
    EXPECT_EQ(header(kind, no), D(" 1 2026-03-10 0 - - 2 1"));
    EXPECT_EQ(lines(kind, kind.replacement, no), QString());
    EXPECT_EQ(CardRows(db(), no), D("B03:2:1@500:0@0:9"));

    UnpostDocumentGuarded(db(), def, no);
    // Deleting after unposting removes both the header and the lines of the give-back.
    DeleteDocumentGuarded(db(), def, no, [&] { TTukarDocument::DeleteStatements(kind, db(), no); });
    EXPECT_EQ(plain(D("select count(*) from penukaran_pelanggan_bs")), D("0"));
    EXPECT_EQ(plain(D("select count(*) from penukaran_pelanggan")), D("0"));
}

// Each refusal names what is missing or wrong and writes nothing.
TEST_F(TukarTest, RefusedInput) {
    // Each case changes one thing on an otherwise valid exchange and gives the message the save
    // must raise.
    const struct {
        const char* name;
        std::function<void(TTukarDocument&)> input;
        const char* message;
    } cases[] = {
        {"no BS warehouse", [](TTukarDocument& d) { d.SetGudangBS(QVariant(), QString()); },
         "Gudang BS harus diisi"},
        {"no employee", [](TTukarDocument& d) { d.SetKaryawan(QVariant(), QString()); },
         "Karyawan harus diisi"},
        {"nothing given back", [](TTukarDocument&) {},
         "Maaf, data barang yang ingin ditukar masih kosong.silakan inputkan data terlebih dahulu"},
        {"a give-back of 0",
         [](TTukarDocument& d) {
             d.SetGoods(Back, {}, D("B02"));
             d.SetQty(Back, D("B02"), N("0"));
         },
         "Maaf, data barang yang ingin ditukar masih kosong.silakan inputkan data terlebih dahulu"},
        {"no replacement warehouse",
         [](TTukarDocument& d) {
             d.SetGoods(Back, {}, D("B02"));
             d.SetReplacementOn(true);
         },
         "Gudang Standard harus diisi"},
        {"no replacement lines",
         [](TTukarDocument& d) {
             d.SetGoods(Back, {}, D("B02"));
             d.SetReplacementOn(true);
             d.SetGudangStandard(1, D("Toko"));
         },
         "Maaf, data barang pengganti kosong.silakan inputkan data terlebih dahulu"},
        {"a replacement beyond the standard warehouse's stock",
         [](TTukarDocument& d) {
             d.SetGoods(Back, {}, D("B02"));
             // Toko holds 100 of B03, so 101 is refused.
             replaceWith(d, D("B03"), 1, "101");
         },
         "Stok Kopi di gudang Toko tidak mencukupi: tersedia 100, dibutuhkan 101 (satuan dasar)"},
        {"a negative price",
         [](TTukarDocument& d) {
             d.SetGoods(Back, {}, D("B02"));
             d.SetHarga(Back, D("B02"), N("-1"));
         },
         "Harga tidak boleh minus."},
        {"a memo longer than its column",
         [](TTukarDocument& d) {
             d.SetGoods(Back, {}, D("B02"));
             d.SetLineMemo(Back, D("B02"), QString(101, QLatin1Char('x')));
         },
         "Memo tidak boleh lebih dari 100 karakter"},
        {"given back before the sale",
         [](TTukarDocument& d) {
             d.SetGoods(Back, {}, D("B02"));
             // JL01 is dated 5 March, so a give-back on 1 March is refused.
             d.SetTglPengembalian(QDate(2026, 3, 1));
         },
         "Tgl Pengembalian tidak boleh sebelum tanggal Nota Penjualan (05/03/2026)"},
    };
    // Each case uses a fresh document from JL01; after the refusal no exchange header and no card
    // row of kind 9 or 10 may exist.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TTukarDocument doc(TukarPelangganKind(), db());
        start(doc, D("JL01"));
        EXPECT_EQ(refusal([&] {
                      c.input(doc);
                      doc.Save();
                  }),
                  D(c.message));
        EXPECT_EQ(plain(D("select count(*) from penukaran_pelanggan")), D("0"));
        EXPECT_EQ(plain(D("select count(*) from kartu_stok where jenistransaksi in (9, 10)")), D("0"));
    }
}

} // namespace
