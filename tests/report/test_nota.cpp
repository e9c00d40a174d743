// The printed receipts of every document kind, filled from a small shop as an Indonesian shop
// prints them: what each shows, that it stays readable on its paper, the receipts that must not
// print, and the till's receipt coming out of the printer.
#include "KvCompany.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvNotaSQL.h"
#include "KvReportEngine.h"
#include "KvReportExport.h"
#include "KvReports.h"
#include "ListScreenDriver.h"
#include "NotaFixture.h"
#include "PrintQt.h"
#include "TestPrinter.h"
#include "TestServer.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

namespace {

// The receipt's lines as a reader takes them in: trimmed, and a value printed as ": value"
// beside its label without the colon.
QStringList readLines(const TKvRenderedReport& report) {
    QStringList lines;
    for (QString line : report.plainText().split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(QLatin1String(": ")))
            line = line.mid(2);
        lines << line;
    }
    return lines;
}

// Empty when each expected text is a whole line, each below the one before (so that a line's
// quantity and amounts belong to that line); else what was not found, and the receipt.
QString missingInOrder(const QStringList& lines, const QStringList& expected) {
    qsizetype at = 0;
    for (const QString& text : expected) {
        const qsizetype found = lines.indexOf(text, at);
        if (found < 0)
            return QStringLiteral("\"%1\" not found after line %2 in:\n%3")
                .arg(text)
                .arg(at)
                .arg(lines.join(u'\n'));
        at = found + 1;
    }
    return QString();
}

// The texts whose words, numbers or codes the layout had to cut in two because their column is
// too narrow; a break between words is fine.
QStringList brokenWords(const QTextDocument& doc) {
    QStringList broken;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const QTextLayout* layout = block.layout();
        for (int i = 1; layout && i < layout->lineCount(); ++i) {
            const int at = layout->lineAt(i).textStart();
            if (at > 0 && at < text.size() && !text[at - 1].isSpace() && !text[at].isSpace())
                broken << text;
        }
    }
    return broken;
}

// Whether the content stays inside the paper's printable width: a table wider than that is cut
// off at the edge.
bool fitsWidth(const TKvRenderedReport& report) {
    return report.bodyDocument()->size().width() <= report.bodyDocument()->textWidth() + 1;
}

// The width the receipt prints on (the paper less its margins), and what a roll printer reaches:
// 72 mm of an 80 mm roll, 48 mm of a 58 mm one.
qreal printWidthMm(const TKvRenderedReport& report) {
    return report.paper().sizeMm.width() - report.paper().marginsMm.left() - report.paper().marginsMm.right();
}
qreal rollReachMm(const TKvRenderedReport& report) {
    return report.paper().sizeMm.width() >= 80 ? 72 : 48;
}

// The width of a PDF's first page in millimetres as pdfinfo reads it; 0 when it cannot tell.
qreal pdfPageWidthMm(const QString& path) {
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {path});
    if (!pdfinfo.waitForFinished(30000))
        return 0;
    static const QRegularExpression size(QStringLiteral(R"(Page size:\s+([\d.]+) x)"));
    const auto match = size.match(QString::fromUtf8(pdfinfo.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toDouble() / 72 * 25.4 : 0;
}

QByteArray jpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

const QSizeF A5Landscape(210, 148);
const QSizeF A4(210, 297);
const QSizeF Roll80(80, 0); // a roll is as long as its content

} // namespace

class NotaTest : public ShopDbTest {
protected:
    static void SetUpTestSuite() {
        ShopDbTest::SetUpTestSuite();
        if (!db())
            return;
        db()->RunScript(QString::fromUtf8(NotaFixture));
        // A large sale: a barcode as the goods code, long names, amounts in the millions.
        db()->RunScript(QStringLiteral(
            "INSERT INTO barang (kodebarang, kode, nama, grup, idsatuan) VALUES"
            " ('B0000019', '8992761111111', 'Minyak Goreng Bimoli Spesial Pouch 2 Liter', 'Barang', 2);"
            "INSERT INTO jual (nonota, nofaktur, tanggal, idkaryawan, idpelanggan, idtermin, jatuhtempo,"
            " subtotal, bayar) VALUES"
            " ('JL0000099', 'F-099', '2024-05-20 14:20:00', 1, 2, 3, '2024-05-27', 3453125000, 3453125000);"
            "INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual)"
            " WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM r WHERE i<25)"
            " SELECT 'JL0000099', i, 'B0000019', CONCAT('Minyak Goreng Bimoli Spesial Pouch 2 Liter no ', i),"
            " 5*i, 2, 125000*i FROM r;"));
        s_today = db()->OpenScalar(QStringLiteral("SELECT CURDATE()"), ftDate).toDate();
    }

    void SetUp() override {
        ShopDbTest::SetUp();
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        CompanyProfile().Company = {QStringLiteral("Toko Lumbara"), QStringLiteral("Jl. Kenanga 12, Sleman"),
                                    QStringLiteral("0274-889911"), QString(), QString()};
    }
    void TearDown() override {
        CompanyProfile() = TCompanyProfile();
        QLocale::setDefault(m_locale);
    }

    // The receipt of the kind rendered from its template with the paper set to `paper`, as
    // PrintNota would show it on a shop that changed its template so.
    static std::unique_ptr<TKvRenderedReport> renderOnPaper(NDokumen kind, const QString& key,
                                                            const QString& paper) {
        QFile file(ReportDir() + NotaTemplateName(kind));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        QString text = QString::fromUtf8(file.readAll());
        text.replace(QRegularExpression(QStringLiteral(R"(<meta name="paper" content="[^"]*">)")),
                     QStringLiteral(R"(<meta name="paper" content="%1">)").arg(paper));
        TKvDataset nota(db());
        nota.setReadOnly(true);
        nota.setSQL(NotaQuerySQL(kind, key, s_today));
        nota.open();
        TKvReportInput input;
        input.templateText = text;
        for (int i = 0; i < CompanyVariableNames().size(); ++i)
            input.variables.append({CompanyVariableNames()[i], CompanyVariableValues()[i]});
        input.datasets = {{QStringLiteral("Nota"), &nota}, {QStringLiteral("Company"), CompanyDataset()}};
        input.logo = CompanyProfile().Logo;
        return RenderReport(input);
    }

    QLocale m_locale;
    TMessageRecorder messages;
    static QDate s_today;
};

QDate NotaTest::s_today;

// Each kind's receipt shows its document as the receipt queries compute it, in order, with the
// shop's thousands separator, on one sheet of its paper, nothing cut off or cut in two.
TEST_F(NotaTest, EveryKindShowsItsDocument) {
    const QString today = QLocale().toString(s_today, QStringLiteral("dd MMM yyyy"));
    // A receipt's lines, " | " between them: its header, then one row per document line.
    const struct {
        const char* name;
        NDokumen kind;
        QString key;
        QSizeF paper;
        const char* texts;  // whole lines, in this order
        const char* absent; // lines it must not have
    } cases[] = {
        {"sales invoice", dokJual, "JL0000001", A5Landscape,
         "FAKTUR PENJUALAN | Toko Maju | Jl. Melati 3 | JL0000001 | F-001 | 05 Mar 2024 | Kredit 7 Hari"
         " | 12 Mar 2024 | Budi Santoso"
         " | SABUN | Sabun Mandi | 2 | Pcs | 10.000 | 3.000 | 17.000"
         " | SHAMPO | Shampo | 3 | Box | 20.000 | 9.000 | 51.000"
         " | ONGKIR | Ongkos Kirim | 1 | Pcs | 5.000 | 0 | 5.000"
         " | Keterangan: Kirim pagi"
         " | Subtotal | 73.000 | Diskon | 5.250 | Pajak (10%) | 6.775 | Total | 74.525",
         ""},
        {"purchase", dokBeli, "BL0000001", A5Landscape,
         "NOTA PEMBELIAN | CV Sumber Rejeki | Jl. Pasar 1 | BL0000001 | INV-77 | 04 Mar 2024 | Kredit 7 Hari"
         " | 11 Mar 2024 | Gudang Utama"
         " | SHAMPO | Shampo | 10 | Pcs | 8.000 | 5.000 | 75.000"
         " | SABUN | Sabun Mandi | 2 | Box | 50.000 | 5.000 | 95.000"
         " | Subtotal | 170.000 | Diskon | 21.500 | Pajak (11%) | 16.335 | Total | 164.835",
         ""},
        {"stock adjustment", dokPenyesuaian, "ST0000001", A5Landscape,
         "NOTA PENYESUAIAN STOK | ST0000001 | 06 Mar 2024 | Stok Opname"
         " | SIKAT | Sikat Gigi | Gudang Utama | 1 | Pcs | 25.000"
         " | SABUN | Sabun Mandi | Toko | -2 | Pcs | 5.000"
         " | Nilai Penyesuaian (Qty x Harga) | 15.000",
         ""},
        {"stock transfer", dokMutasi, "MT0000001", A5Landscape,
         "NOTA MUTASI STOK | MT0000001 | 07 Mar 2024 | Budi Santoso | Toko | Gudang Utama"
         " | SABUN | Sabun Mandi | 5 | Pcs"
         " | SIKAT | Sikat Gigi | 1 | Box"
         " | Keterangan: Isi rak",
         ""},
        {"sales return", dokReturJual, "RJ0000001", A5Landscape,
         "NOTA RETUR PENJUALAN | Toko Maju | Jl. Melati 3 | RJ0000001 | 09 Mar 2024 | JL0000001 | 05 Mar 2024"
         " | BS | Budi Santoso"
         " | SABUN | Sabun Mandi | 1 | Pcs"
         " | Keterangan: Kemasan rusak",
         ""},
        {"purchase return", dokReturBeli, "RB0000001", A5Landscape,
         "NOTA RETUR PEMBELIAN | CV Sumber Rejeki | Jl. Pasar 1 | RB0000001 | 10 Mar 2024 | BL0000001"
         " | 04 Mar 2024 | Gudang Utama | Budi Santoso"
         " | SHAMPO | Shampo | 2 | Pcs"
         " | Keterangan: Kedaluwarsa",
         ""},
        {"POS receipt", dokPenjualanPOS, "JP0000001", Roll80,
         "JP0000001 | 06 Mar 2024 10:15 | Pelanggan Umum"
         " | Sabun Mandi | 3 Pcs x 4.115 | 12.345"
         " | Shampo | 4 Pcs x 10.000 | 34.000"
         " | Subtotal | 46.345 | Diskon | 1.000 | Pembulatan | -45 | TOTAL | 45.300"
         " | Bayar | 50.000 | Kembali | 4.700 | Hemat diskon barang | 6.000",
         ""},
        {"delivery note: goods only, no prices", dokSuratJalan, "JL0000001", A5Landscape,
         "SURAT JALAN | Toko Maju | Jl. Melati 3 | JL0000001 | F-001 | 05 Mar 2024"
         " | SABUN | Sabun Mandi | 2 | Pcs | baris satu"
         " | SHAMPO | Shampo | 3 | Box",
         "Ongkos Kirim | 10.000 | 74.525"},
        {"supplier payment", dokPembayaranHutang, "PH0000001", A5Landscape,
         "BUKTI PEMBAYARAN HUTANG | CV Sumber Rejeki | PH0000001 | 20 Mar 2024 | TRF-1"
         " | BL0000001 | INV-77 | 04 Mar 2024 | 11 Mar 2024 | 164.835 | 100.000"
         " | BL0000002 | INV-70 | 01 Feb 2024 | 01 Mar 2024 | 50.000 | 50.000"
         " | Total Pembayaran | 150.000 | Keterangan: Transfer BCA",
         ""},
        {"customer receipt", dokPenerimaanPiutang, "PP0000001", A5Landscape,
         "BUKTI PENERIMAAN PIUTANG | Toko Maju | PP0000001 | 21 Mar 2024 | KW-5"
         " | JL0000001 | F-001 | 05 Mar 2024 | 12 Mar 2024 | 74.525 | 74.525"
         " | Total Penerimaan | 74.525",
         ""},
        {"customer exchange", dokTukarPelanggan, "PBB0000001", A5Landscape,
         "NOTA PENUKARAN BARANG PELANGGAN | Toko Maju | Jl. Melati 3 | PBB0000001 | JL0000001 | 07 Mar 2024"
         " | 08 Mar 2024 | BS | Toko | Budi Santoso"
         " | Dikembalikan | SHAMPO | Shampo | 1 | Box | 17.000 | 17.000"
         " | Dikembalikan | SABUN | Sabun Mandi | 2 | Pcs | 9.000 | 18.000"
         " | Pengganti | SABUN | Sabun Mandi | 2 | Pcs | 9.000 | 18.000"
         " | Catatan: Tukar warna",
         ""},
        {"supplier exchange", dokTukarSupplier, "PBS0000001", A5Landscape,
         "NOTA PENUKARAN BARANG SUPPLIER | CV Sumber Rejeki | Jl. Pasar 1 | PBS0000001 | BL0000001"
         " | 12 Mar 2024 | 14 Mar 2024 | BS | Gudang Utama | Budi Santoso"
         " | Dikembalikan | SHAMPO | Shampo | 3 | Pcs | 8.000 | 24.000"
         " | Pengganti | SHAMPO | Shampo | 2 | Pcs | 8.000 | 16.000"
         " | Pengganti | SIKAT | Sikat Gigi | 1 | Pcs | 8.000 | 8.000",
         ""},
        {"cashier report: today's", dokLapKasir, "7", Roll80,
         "LAPORAN KASIR | 7 | %today% 09:30 | Kasir | Saldo Sebelum | 50.000 | Saldo Transaksi | 200.000"
         " | Saldo Sebenarnya | 249.000 | Administrator",
         ""},
        {"best sellers of March", dokRating,
         " WHERE DATE(j.`tanggal`) BETWEEN '2024-03-01' AND '2024-03-31' "
         " GROUP BY jd.`namabarang`  ORDER BY jumlahlaku DESC LIMIT 2",
         A4, "LAPORAN RATING BARANG | Shampo | 7 | Sabun Mandi | 5", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto report = RenderNota(c.kind, c.key);
        ASSERT_NE(report, nullptr);
        const QStringList lines = readLines(*report);
        const QString texts = QStringLiteral("Toko Lumbara | Jl. Kenanga 12, Sleman | Telp. 0274-889911 | ") +
                              QString::fromUtf8(c.texts).replace(QStringLiteral("%today%"), today);
        EXPECT_EQ(missingInOrder(lines, texts.split(QStringLiteral(" | "))), QString());
        for (const QString& text :
             QString::fromUtf8(c.absent).split(QStringLiteral(" | "), Qt::SkipEmptyParts))
            EXPECT_FALSE(lines.contains(text)) << text.toStdString();

        EXPECT_EQ(report->pageCount(), 1);
        EXPECT_EQ(report->pageSizeMm().width(), c.paper.width());
        if (report->paper().roll)
            EXPECT_LE(printWidthMm(*report), rollReachMm(*report));
        else
            EXPECT_EQ(report->pageSizeMm().height(), c.paper.height());
        EXPECT_TRUE(fitsWidth(*report));
        EXPECT_EQ(brokenWords(*report->bodyDocument()), QStringList());
    }
}

// The exported PDF of an invoice carries the same texts (what a printer gets).
TEST_F(NotaTest, InvoicePdfHoldsItsTexts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto report = RenderNota(dokJual, QStringLiteral("JL0000001"));
    ASSERT_NE(report, nullptr);
    const QString pdf = dir.filePath(QStringLiteral("faktur.pdf"));
    ExportPdf(*report, pdf);
    const QString text = PdfText(pdf);
    for (const char* part : {"FAKTUR PENJUALAN", "JL0000001", "05 Mar 2024", "Toko Maju", "Shampo", "20.000",
                             "51.000", "74.525", "Halaman 1 dari 1"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part << " is not in:\n" << text.toStdString();
}

// A sale too long for one half sheet, with a barcode as the goods code and amounts in the millions:
// it continues over pages, each numbered, with nothing cut off or cut in two; and the till's
// receipt of it stays readable on both roll widths.
TEST_F(NotaTest, LongDocumentsAndNarrowRollsStayReadable) {
    const auto invoice = RenderNota(dokJual, QStringLiteral("JL0000099"));
    ASSERT_NE(invoice, nullptr);
    EXPECT_GT(invoice->pageCount(), 1);
    const QStringList lines = readLines(*invoice);
    EXPECT_EQ(missingInOrder(lines, {"8992761111111", "Minyak Goreng Bimoli Spesial Pouch 2 Liter no 25",
                                     "125", "Box", "3.125.000", "390.625.000", "Total", "3.453.125.000"}),
              QString());
    EXPECT_TRUE(lines.contains(QStringLiteral("Halaman 1 dari %1").arg(invoice->pageCount())));
    EXPECT_TRUE(fitsWidth(*invoice));
    EXPECT_EQ(brokenWords(*invoice->bodyDocument()), QStringList());

    for (const char* paper : {"roll80", "roll58"}) {
        SCOPED_TRACE(paper);
        for (const QString key : {"JP0000001", "JL0000099"}) {
            SCOPED_TRACE(key.toStdString());
            const auto receipt = renderOnPaper(dokPenjualanPOS, key, QString::fromLatin1(paper));
            EXPECT_EQ(receipt->pageSizeMm().width(), QByteArray(paper) == "roll58" ? 58.0 : 80.0);
            EXPECT_LE(printWidthMm(*receipt), rollReachMm(*receipt));
            EXPECT_TRUE(fitsWidth(*receipt));
            EXPECT_EQ(brokenWords(*receipt->bodyDocument()), QStringList());
        }
        const auto receipt =
            renderOnPaper(dokPenjualanPOS, QStringLiteral("JL0000099"), QString::fromLatin1(paper));
        EXPECT_EQ(missingInOrder(readLines(*receipt),
                                 {"Minyak Goreng Bimoli Spesial Pouch 2 Liter no 25", "125 Box x 3.125.000",
                                  "390.625.000", "TOTAL", "3.453.125.000"}),
                  QString());
    }
}

// The company's logo heads the receipts when there is one; one three times as wide as it is high
// still fits the narrow roll.
TEST_F(NotaTest, LogoHeadsTheReceipts) {
    const struct {
        NDokumen kind;
        QString key;
        QString paper;
    } cases[] = {{dokJual, "JL0000001", "A5 landscape"},
                 {dokPenjualanPOS, "JP0000001", "roll80"},
                 {dokPenjualanPOS, "JP0000001", "roll58"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paper.toStdString());
        CompanyProfile().Logo.clear();
        EXPECT_FALSE(renderOnPaper(c.kind, c.key, c.paper)->html().contains(QLatin1String("<img")));
        for (const QSize size : {QSize(120, 120), QSize(300, 100)}) {
            SCOPED_TRACE(size.width());
            CompanyProfile().Logo = jpeg(size.width(), size.height());
            const auto report = renderOnPaper(c.kind, c.key, c.paper);
            const QString html = report->html();
            EXPECT_EQ(html.count(QLatin1String("<img src=\"data:image/png;base64,")), 1);
            EXPECT_LT(html.indexOf(QLatin1String("<img")), html.indexOf(QLatin1String("Toko Lumbara")));
            EXPECT_TRUE(fitsWidth(*report));
        }
    }
}

// A document deleted after it was printed, and the delivery note of a sale of services only,
// have no receipt: the preview and the printer say so, the designer shows nothing at all.
TEST_F(NotaTest, DocumentsWithoutAReceipt) {
    db()->RunScript(QStringLiteral(
        "INSERT INTO jual (nonota, tanggal, idpelanggan, idtermin, subtotal)"
        " VALUES ('JL0000050', '2024-03-05', 2, 1, 9000);"
        "INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual)"
        " VALUES ('JL0000050', 1, 'B0000003', 'Sikat Gigi', 3, 1, 3000);"));
    ASSERT_NE(RenderNota(dokJual, QStringLiteral("JL0000050")), nullptr);
    db()->RunScript(QStringLiteral("DELETE FROM jualdetail WHERE nonota='JL0000050';"
                                   " DELETE FROM jual WHERE nonota='JL0000050';"));

    const QString notFound = QStringLiteral("Data tidak ditemukan");
    const struct {
        const char* name;
        NDokumen kind;
        QString key;
        int mode;
        QString message; // empty: nothing at all
    } cases[] = {
        {"deleted sale, preview", dokJual, "JL0000050", 0, notFound},
        {"deleted sale, print", dokJual, "JL0000050", 1, notFound},
        {"deleted sale, designer", dokJual, "JL0000050", 2, QString()},
        {"deleted sale's delivery note", dokSuratJalan, "JL0000050", 0, notFound},
        {"services-only delivery note, preview", dokSuratJalan, "JL0000002", 0, notFound},
        {"services-only delivery note, print", dokSuratJalan, "JL0000002", 1, notFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        ModalWatch watch;
        EXPECT_NO_THROW(PrintNota(c.kind, c.key, c.mode));
        EXPECT_EQ(watch.seen, QStringList());
        EXPECT_EQ(messages.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(RenderNota(c.kind, c.key), nullptr);
    }
    // The invoice of the services-only sale does print.
    EXPECT_NE(RenderNota(dokJual, QStringLiteral("JL0000002")), nullptr);
}

// The till prints its receipt straight on the default printer, on the roll, without any dialog.
TEST_F(NotaTest, PosReceiptPrintsStraightOnTheDefaultPrinter) {
    SKIP_WITHOUT_TEST_PRINTER();
    const QStringList before = PrintedPdfs();
    ModalWatch watch;
    PrintNota(dokPenjualanPOS, QStringLiteral("JP0000001"), 1);
    EXPECT_EQ(watch.seen, QStringList());
    EXPECT_EQ(messages.texts(), QStringList());

    const QString pdf = WaitForPrintedPdf(before);
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_NEAR(pdfPageWidthMm(pdf), 80, 1); // on the roll, not on a sheet
    const QString text = PdfText(pdf);
    for (const char* part : {"Toko Lumbara", "JP0000001", "Shampo", "4 Pcs x 10.000", "34.000", "TOTAL",
                             "45.300", "Kembali", "4.700"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part << " is not in:\n" << text.toStdString();
}
