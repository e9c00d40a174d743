// The statements behind the printed notes, against the real server: rows and computed amounts of
// every document kind on a small shop, missing and hostile numbers, and the templates' field names.
#include "Decimal.h"
#include "KvDBModule.h"
#include "KvNotaSQL.h"
#include "NotaFixture.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <utility>

namespace {

// The ranking clause the sales register hands over: goods of March, most sold first.
const QString MarchTopTwo = QStringLiteral(" WHERE DATE(j.`tanggal`) BETWEEN '2024-03-01' AND '2024-03-31' "
                                           " GROUP BY jd.`namabarang`  ORDER BY jumlahlaku DESC LIMIT 2");

using Fields = QList<std::pair<QString, QString>>;

// A field's value as text: amounts without trailing zeros, dates in ISO form, "NULL", or
// "<none>" when the result has no such column.
QString text(const TKvDataset& ds, int row, const QString& field) {
    const int col = ds.fieldIndex(field);
    if (col < 0)
        return QStringLiteral("<none>");
    const QVariant& v = ds.value(row, col);
    // Null is tested before any type, so a NULL column of any type compares as "NULL", as in the
    // stock adjustment's memodetail or the exchange without replacement.
    if (v.isNull())
        return QStringLiteral("NULL");
    // Decimal is a registered custom type, so it is recognised by its QMetaType rather than a
    // built-in type id; the cases' amounts such as "79000" are written in the form its toString
    // gives.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    // Date columns and date-time columns give different expected text, e.g. tanggalbeli
    // "2024-03-04" against jatuhtempo "2024-03-11 00:00", so the column's type in the statement
    // decides which form a case must use.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    return v.toString();
}

} // namespace

// Runs the note statements against one fixture loaded once for the whole suite, so a test that
// writes rows must remove them again before it ends.
class NotaSQL : public ShopDbTest {
protected:
    static void SetUpTestSuite() {
        // When db() gives no connection, the fixture and today's date are left unset.
        ShopDbTest::SetUpTestSuite();
        if (!db())
            return;
        db()->RunScript(QString::fromUtf8(NotaFixture));
        // Today is taken from the server's CURDATE() rather than the client clock, so the default
        // date matches the day the server's own date functions see.
        s_today = db()->OpenScalar(QStringLiteral("SELECT CURDATE()"), ftDate).toDate();
    }

    // Builds the statement for a kind and key and opens it read-only; an invalid date, the
    // default, falls back to the server's today. The caller owns the returned dataset.
    static std::unique_ptr<TKvDataset> nota(NDokumen kind, const QString& key, QDate date = QDate()) {
        auto ds = std::make_unique<TKvDataset>(db());
        ds->setReadOnly(true);
        ds->setSQL(NotaQuerySQL(kind, key, date.isValid() ? date : s_today));
        ds->open();
        return ds;
    }

    // Shared by every test of the suite; set once in SetUpTestSuite.
    static QDate s_today;
};

QDate NotaSQL::s_today;

// Each kind's rows in order, and on every row the header fields and computed totals.
TEST_F(NotaSQL, RowsAndComputedColumnsOfEveryKind) {
    // One case per document: header fields are checked on every row and lines[i] on row i, so the
    // number of entries in lines is the expected row count. An entry of Fields{} is a row checked
    // only against the header, and an empty header checks only line fields.
    const struct {
        const char* name;
        NDokumen kind;
        QString key;
        Fields header;       // the same on every row
        // The expected amounts fit together, e.g. on the sales invoice 73000 − 5250 = 67750 and
        // 67750 + 6775 = 74525 for total, and on the POS receipt 46345 − 1000 = 45345, rounded by
        // −45 to 45300, with 50000 paid leaving 4700.
        QList<Fields> lines; // one entry per expected row
    } cases[] = {
        {"sales invoice",
         dokJual,
         "JL0000001",
         {{"nofaktur", "F-001"},
          {"tanggal", "2024-03-05 00:00"},
          {"jatuhtempo", "2024-03-12 00:00"},
          {"termin", "Kredit 7 Hari"},
          {"namapelanggan", "Toko Maju"},
          {"alamat", "Jl. Melati 3"},
          {"namakaryawan", "Budi Santoso"},
          {"memonota", "Kirim pagi"},
          // The lines' amounts after their percent and plain discounts: 17,000 + 57,000 + 5,000.
          {"subtotal1", "79000"},
          {"disktotal", "4550"}, // 600 + 5 % of subtotal1
          {"subtotalnota", "73000"},
          {"disktotalnota", "5250"},
          {"diskpersennota", "5"},
          {"pajaknominal", "6775"},
          {"total", "74525"},
          {"posting", "1"}},
         {{{"nourut", "1"},
           {"kode", "SABUN"},
           {"satuan", "Pcs"},
           {"memo", "baris satu"},
           {"subtotalperitem", "17000"},
           {"disktotalperitem", "3000"},
           {"subtotal", "17000"}},
          {{"nourut", "2"},
           {"kode", "SHAMPO"},
           {"satuan", "Box"},
           {"subtotalperitem", "51000"},
           {"disktotalperitem", "9000"},
           {"subtotal", "57000"}},
          {{"nourut", "3"}, {"kode", "ONGKIR"}, {"subtotalperitem", "5000"}, {"subtotal", "5000"}}}},
        {"delivery note: the goods lines of the invoice",
         dokSuratJalan,
         "JL0000001",
         {{"namapelanggan", "Toko Maju"},
          {"alamat", "Jl. Melati 3"},
          {"subtotal1", "79000"},
          {"total", "74525"}},
         {{{"kode", "SABUN"}, {"qty", "2"}, {"satuan", "Pcs"}},
          {{"kode", "SHAMPO"}, {"qty", "3"}, {"satuan", "Box"}}}},
        {"POS receipt",
         dokPenjualanPOS,
         "JP0000001",
         {{"subtotal1", "46345"},
          {"disktotal", "1000"},
          {"total", "45345"},
          {"pembulatan", "-45"},
          {"totalbayar", "45300"},
          {"bayar", "50000"},
          {"kembali", "4700"},
          {"termin", "Tunai"}},
         {{{"kode", "SABUN"}, {"subtotalperitem", "12345"}, {"subtotal", "12345"}},
          {{"kode", "SHAMPO"}, {"disktotalperitem", "6000"}, {"subtotal", "34000"}}}},
        {"purchase, lines in their entered order",
         dokBeli,
         "BL0000001",
         {{"nonota", "INV-77"},
          {"namasupplier", "CV Sumber Rejeki"},
          {"alamat", "Jl. Pasar 1"},
          {"namagudang", "Gudang Utama"},
          {"termin", "Kredit 7 Hari"},
          {"subtotalnota", "170000"},
          {"disknominalnota", "17000"},
          {"disktotal", "20000"},
          {"disktotalnota", "21500"},
          {"total", "150000"},
          {"totalbeli", "164835"}},
         {{{"kode", "SHAMPO"}, {"hargabeli", "8000"}, {"disktotalperitem", "5000"}, {"subtotal", "75000"}},
          {{"kode", "SABUN"}, {"satuan", "Box"}, {"disktotalperitem", "5000"}, {"subtotal", "95000"}}}},
        {"stock adjustment",
         dokPenyesuaian,
         "ST0000001",
         {{"tipe", "Stok Opname"}, {"total", "15000"}, {"memo", "Hitung ulang"}},
         {{{"kode", "SIKAT"},
           {"asalgudang", "Gudang Utama"},
           {"qty", "1"},
           {"harga", "25000"},
           {"memodetail", "NULL"}},
          {{"kode", "SABUN"},
           {"asalgudang", "Toko"},
           {"qty", "-2"},
           {"satuan", "Pcs"},
           {"memodetail", "rusak"}}}},
        {"stock transfer",
         dokMutasi,
         "MT0000001",
         {{"gudangasal", "Toko"}, {"gudangtujuan", "Gudang Utama"}, {"namakaryawan", "Budi Santoso"}},
         {{{"kode", "SABUN"}, {"namabarang", "Sabun Mandi"}, {"qty", "5"}, {"satuan", "Pcs"}},
          {{"kode", "SIKAT"}, {"qty", "1"}, {"satuan", "Box"}}}},
        {"sales return",
         dokReturJual,
         "RJ0000001",
         {{"nonota", "JL0000001"},
          {"tanggaljual", "2024-03-05 00:00"},
          {"namapelanggan", "Toko Maju"},
          {"alamat", "Jl. Melati 3"},
          {"asalgudang", "BS"},
          {"namakaryawan", "Budi Santoso"}},
         {{{"kode", "SABUN"}, {"namabarang", "Sabun Mandi"}, {"qty", "1"}, {"satuan", "Pcs"}}}},
        {"purchase return",
         dokReturBeli,
         "RB0000001",
         {{"tanggalbeli", "2024-03-04"},
          {"namasupplier", "CV Sumber Rejeki"},
          {"alamat", "Jl. Pasar 1"},
          {"asalgudang", "Gudang Utama"}},
         {{{"kode", "SHAMPO"}, {"qty", "2"}}}},
        {"supplier payment: the payment's date apart from the invoices'",
         dokPembayaranHutang,
         "PH0000001",
         {{"tanggal", "2024-03-20"}, {"nama", "CV Sumber Rejeki"}, {"noreferensi", "TRF-1"}},
         {{{"nofaktur", "BL0000001"},
           {"nonota", "INV-77"},
           {"tanggalbeli", "2024-03-04"},
           {"jatuhtempo", "2024-03-11 00:00"},
           {"bayar", "100000"}},
          {{"nofaktur", "BL0000002"},
           {"nonota", "INV-70"},
           {"tanggalbeli", "2024-02-01"},
           {"bayar", "50000"}}}},
        {"customer receipt",
         dokPenerimaanPiutang,
         "PP0000001",
         {{"tanggal", "2024-03-21"}, {"nama", "Toko Maju"}},
         {{{"nonota", "JL0000001"},
           {"nofaktur", "F-001"},
           {"tanggaljual", "2024-03-05 00:00"},
           {"bayar", "74525"}}}},
        {"customer exchange: give-back lines, then replacements",
         dokTukarPelanggan,
         "PBB0000001",
         {{"namapelanggan", "Toko Maju"},
          {"alamat", "Jl. Melati 3"},
          {"gudangbs", "BS"},
          {"gudangstandard", "Toko"},
          {"tglpenukaran", "2024-03-08"}},
         {{{"jenis", "Dikembalikan"}, {"kode", "SHAMPO"}, {"satuan", "Box"}, {"subtotal", "17000"}},
          {{"jenis", "Dikembalikan"}, {"kode", "SABUN"}, {"qty", "2"}, {"subtotal", "18000"}},
          {{"jenis", "Pengganti"}, {"kode", "SABUN"}, {"harga", "9000"}, {"subtotal", "18000"}}}},
        {"customer exchange without replacement",
         dokTukarPelanggan,
         "PBB0000002",
         {{"gudangstandard", "NULL"}, {"tglpenukaran", "NULL"}},
         {{{"jenis", "Dikembalikan"}, {"namabarang", "Sikat Gigi"}, {"subtotal", "20000"}}}},
        {"supplier exchange",
         dokTukarSupplier,
         "PBS0000001",
         {{"namasupplier", "CV Sumber Rejeki"}, {"gudangstandard", "Gudang Utama"}},
         {{{"jenis", "Dikembalikan"}, {"kode", "SHAMPO"}, {"subtotal", "24000"}},
          {{"jenis", "Pengganti"}, {"kode", "SHAMPO"}, {"subtotal", "16000"}},
          {{"jenis", "Pengganti"}, {"kode", "SIKAT"}, {"subtotal", "8000"}}}},
        {"cashier report of today",
         dokLapKasir,
         "7",
         {{"nama", "Kasir"}, {"diberikankepada", "Administrator"}, {"saldosebenarnya", "249000"}},
         {Fields{}}},
        {"best sellers of March",
         dokRating,
         MarchTopTwo,
         {},
         {{{"namabarang", "Shampo"}, {"jumlahlaku", "7"}},
          {{"namabarang", "Sabun Mandi"}, {"jumlahlaku", "5"}}}},
    };
    for (const auto& c : cases) {
        // Names the case in any failure message, since every case runs inside this one test.
        SCOPED_TRACE(c.name);
        const auto ds = nota(c.kind, c.key);
        // ASSERT ends the whole test on a wrong count, so later cases are not run; it also keeps
        // c.lines[row] below from indexing past the expected rows.
        ASSERT_EQ(ds->recordCount(), c.lines.size());
        for (int row = 0; row < ds->recordCount(); ++row) {
            SCOPED_TRACE(row);
            // Header values are compared on every row, so a header field that changes between rows
            // fails as well.
            for (const auto& [field, value] : c.header)
                EXPECT_EQ(text(*ds, row, field), value) << field.toStdString();
            for (const auto& [field, value] : c.lines[row])
                EXPECT_EQ(text(*ds, row, field), value) << field.toStdString();
        }
    }
}

TEST_F(NotaSQL, DeliveryNoteOfServicesOnlyIsEmpty) {
    // The invoice itself has a row, but its delivery note has none, as the delivery note lists
    // goods lines only; the same rule drops ONGKIR from the first invoice's delivery note.
    EXPECT_EQ(nota(dokJual, "JL0000002")->recordCount(), 1);
    EXPECT_EQ(nota(dokSuratJalan, "JL0000002")->recordCount(), 0);
}

TEST_F(NotaSQL, CashierReportOnlyOfTheGivenDay) {
    // User 8 has a report only on the day before the server's today, so the date argument
    // restricts the rows to that day.
    EXPECT_EQ(nota(dokLapKasir, "8")->recordCount(), 0);
    const auto yesterday = nota(dokLapKasir, "8", s_today.addDays(-1));
    ASSERT_EQ(yesterday->recordCount(), 1);
    EXPECT_EQ(text(*yesterday, 0, "saldopenjualan"), "10000");
}

// The ranking's key is a clause pasted into the statement unchanged: ascending order and no LIMIT
// give all three March goods, least sold first, with Shampo, 7 sold, last.
TEST_F(NotaSQL, RankingTakesTheCallersClauseAsItIs) {
    const auto ds = nota(dokRating, " WHERE DATE(j.`tanggal`) BETWEEN '2024-03-01' AND '2024-03-31' "
                                    " GROUP BY jd.`namabarang`  ORDER BY jumlahlaku ASC");
    ASSERT_EQ(ds->recordCount(), 3); // April's goods are left out
    EXPECT_EQ(text(*ds, 0, "namabarang"), "Ongkos Kirim");
    EXPECT_EQ(text(*ds, 0, "jumlahlaku"), "2");
    EXPECT_EQ(text(*ds, 2, "namabarang"), "Shampo");
}

// A number that does not (or no longer) exist gives no row; quotes in a key stay inside the literal.
TEST_F(NotaSQL, MissingDeletedAndQuotedNumbers) {
    // A sale with one line is added to the shared fixture so that its later deletion can be
    // checked.
    db()->RunScript(
        "INSERT INTO jual (nonota, tanggal, subtotal) VALUES ('JL0000009', '2024-03-05', 1000);"
        "INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual)"
        " VALUES ('JL0000009', 1, 'B0000001', 'Sabun Mandi', 1, 1, 1000);");
    EXPECT_EQ(nota(dokJual, "JL0000009")->recordCount(), 1);
    // The lines go before the sale, and both are removed so the rows added above do not stay in
    // the suite's fixture.
    db()->RunScript(
        "DELETE FROM jualdetail WHERE nonota='JL0000009'; DELETE FROM jual WHERE nonota='JL0000009';");
    EXPECT_EQ(nota(dokJual, "JL0000009")->recordCount(), 0);

    // The fixture holds a sale whose number contains a quote; finding exactly that row shows the
    // key is placed inside a quoted literal.
    const auto quoted = nota(dokJual, "JL'0001");
    ASSERT_EQ(quoted->recordCount(), 1);
    EXPECT_EQ(text(*quoted, 0, "nonota"), "JL'0001");

    // Every kind from 1 to DokumenCount except dokBarang, which has no note, and dokRating, whose
    // key is a clause rather than a number.
    for (int k = 1; k <= DokumenCount; ++k) {
        const auto kind = NDokumen(k);
        if (kind == dokBarang || kind == dokRating)
            continue;
        SCOPED_TRACE(k);
        // An unknown number, and two keys that would make the condition true for every row if
        // pasted unquoted; each must give no row.
        for (const QString key : {"XX9999999", "JL0000001' OR '1'='1", "' OR ''='"})
            EXPECT_EQ(nota(kind, key)->recordCount(), 0) << key.toStdString();
    }
}

TEST_F(NotaSQL, KindsWithoutANote) {
    // Kind 0, dokBarang and the kind after the last one give both an empty statement and an empty
    // template name, so callers can test either for "no note".
    for (const int k : {0, int(dokBarang), DokumenCount + 1}) {
        EXPECT_TRUE(NotaQuerySQL(NDokumen(k), "JL0000001", s_today).isEmpty()) << k;
        EXPECT_TRUE(NotaTemplateName(NDokumen(k)).isEmpty()) << k;
    }
}

// Every template exists, its sections are closed, and each field it prints is a column of its
// kind's statement that is not ambiguous (any second column of that name holds the same value).
TEST_F(NotaSQL, TemplatesPrintOnlyFieldsOfTheirStatement) {
    // Names the template fills from outside the statement; they are not looked up among the
    // columns.
    const QSet<QString> variables = {"namaperusahaan", "alamatperusahaan",
                                     "telpperusahaan", "logo",
                                     "tanggalcetak",   "page",
                                     "pages",          "_no",
                                     "nota_count"};
    // One key per kind with a template; each must open at least one row so that duplicate columns
    // can be compared by value.
    const QMap<NDokumen, QString> keys = {{dokJual, "JL0000001"},
                                          {dokBeli, "BL0000001"},
                                          {dokPenyesuaian, "ST0000001"},
                                          {dokMutasi, "MT0000001"},
                                          {dokReturJual, "RJ0000001"},
                                          {dokReturBeli, "RB0000001"},
                                          {dokPenjualanPOS, "JP0000001"},
                                          {dokSuratJalan, "JL0000001"},
                                          {dokPembayaranHutang, "PH0000001"},
                                          {dokPenerimaanPiutang, "PP0000001"},
                                          {dokTukarPelanggan, "PBB0000001"},
                                          {dokTukarSupplier, "PBS0000001"},
                                          {dokLapKasir, "7"},
                                          {dokRating, MarchTopTwo}};
    // Matches double and triple-brace tags with an optional sigil: "{{#nota}}" gives sigil "#" and
    // name "nota", "{{{ memo }}}" gives an empty sigil and "memo".
    const QRegularExpression tag(QStringLiteral(R"(\{\{\{?\s*([#^/!]?)\s*([^\s}]+)\s*\}?\}\})"));

    for (auto it = keys.begin(); it != keys.end(); ++it) {
        const QString file = QStringLiteral(REPORT_DIR "/") + NotaTemplateName(it.key());
        SCOPED_TRACE(file.toStdString());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(f.readAll());
        const auto ds = nota(it.key(), it.value());
        ASSERT_GT(ds->recordCount(), 0);

        // Stack of open section names: # and ^ push, / must close the most recently opened one, so
        // sections have to be properly nested.
        QStringList open;
        for (auto m = tag.globalMatch(html); m.hasNext();) {
            const auto match = m.next();
            const QString sigil = match.captured(1);
            QString name = match.captured(2).toLower();
            if (sigil == "#" || sigil == "^") {
                open.append(name);
                continue;
            }
            if (sigil == "/") {
                // The emptiness check comes first, so takeLast is never called on an empty stack
                // when a closing tag has no opener.
                EXPECT_TRUE(!open.isEmpty() && open.takeLast() == name)
                    << "unmatched {{/" << name.toStdString();
                continue;
            }
            // Comments and outside variables are skipped; section names never reach the column
            // check because they continue above.
            if (sigil == "!" || variables.contains(name))
                continue;
            // Strips a leading "nota_first." or "nota_sum.", so "nota_sum.total" is checked as the
            // column "total".
            name.remove(QRegularExpression(QStringLiteral("^nota_(first|sum)\\.")));
            QList<int> columns;
            // Collects every column of that name, compared without case, since a joined statement
            // can return the same name more than once.
            for (int i = 0; i < ds->fieldCount(); ++i)
                if (ds->fieldDef(i).name.compare(name, Qt::CaseInsensitive) == 0)
                    columns.append(i);
            if (columns.isEmpty()) {
                ADD_FAILURE() << "no field " << name.toStdString();
                continue;
            }
            // Each duplicate must show the same text as the first on every row; otherwise the
            // template's value would depend on which column is picked.
            for (int row = 0; row < ds->recordCount(); ++row)
                for (int i : columns)
                    EXPECT_EQ(ds->displayText(row, i), ds->displayText(row, columns.first()))
                        << "ambiguous " << name.toStdString();
        }
        // Any section left on the stack was opened and never closed.
        EXPECT_TRUE(open.isEmpty()) << "unclosed {{#" << open.join(',').toStdString();
    }
}
