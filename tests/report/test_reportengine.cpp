/*
 * Runs the report engine on datasets read from the test server (DbTest) and checks what it
 * renders. The fixture sets an Indonesian default locale for each test, so expected number and
 * date texts use "." for thousands and "," for decimals. Each test builds a TKvReportInput from a
 * template, variables, optional logo bytes and named datasets, then checks the plain text, HTML,
 * page images, page sizes or exported files of the TKvRenderedReport that RenderReport returns.
 * ShippedListTest renders the shipped goods-list template on generated rows to check its layout
 * rules.
 */
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvReportEngine.h"
#include "KvReportExport.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

// The engine on datasets read from the server: filling, number texts, pages, paper and exports.
class ReportEngineTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Set after DbTest::SetUp, so every expectation below sees the Indonesian formats, e.g.
        // 1000.5 printed as "1.000,50".
        QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    }
    // Restores a US English default so the Indonesian formats never leak into tests that run later
    // in the same process.
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Opens the query read-only on the fixture's connection; the caller owns the dataset and must
    // keep it alive while a report uses it.
    std::unique_ptr<TKvDataset> query(const QString& sql) {
        auto ds = std::make_unique<TKvDataset>(db());
        ds->setSQL(sql);
        ds->setReadOnly(true);
        ds->open();
        return ds;
    }
    // n rows: kode B0001..., nama, harga 1000*i + 0.5 on odd rows, qty
    std::unique_ptr<TKvDataset> rows(int n) {
        // Worked values: with n = 3 the harga column holds 1000.5, 2000 and 3000.5, which sum to
        // 6001; lpad gives four-digit codes, so i = 12 becomes B0012.
        return query(
            QStringLiteral("with recursive r(i) as (select 1 union all select i+1 from r where i<%1) "
                           "select concat('B', lpad(i,4,'0')) kode, concat('Barang ke-', i) nama, "
                           "cast(1000*i + if(i%2=1, 0.5, 0) as decimal(19,4)) harga, "
                           "cast(i as decimal(19,4)) qty from r")
                .arg(n));
    }
    // The dataset is always named "Nota", and the print time is fixed so {{TanggalCetak}} always
    // comes out as "12/12/2026 10:05".
    static std::unique_ptr<TKvRenderedReport> render(const QString& tmpl, TKvDataset* ds,
                                                     QList<TKvReportVariable> vars = {}) {
        TKvReportInput in;
        in.templateText = tmpl;
        in.variables = vars;
        in.datasets.append({QStringLiteral("Nota"), ds});
        in.printedAt = QDateTime(QDate(2026, 12, 12), QTime(10, 5));
        return RenderReport(in);
    }
    // -layout keeps table columns side by side on one text line, and "-" sends the text to
    // standard output; a failed or slow run yields an empty or partial text after at most 20
    // seconds.
    static QString pdfText(const QString& path) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

// Keys match in any letter case: namaperusahaan finds NamaPerusahaan and NOTA_FIRST.KODE finds the
// first row's kode.
TEST_F(ReportEngineTest, FillsVariablesRowsFirstRowSumsAndCountWithoutRegardToCase) {
    auto ds = rows(3);
    const auto report =
        render(QStringLiteral("{{namaperusahaan}}|{{NOTA_FIRST.KODE}}|"
                              "{{#nota}}[{{_no}} {{Kode}} {{harga}} {{qty}}]{{/nota}}|"
                              "{{Nota_sum.harga}}|{{nota_count}}|{{^Nota}}kosong{{/Nota}}|{{TanggalCetak}}"),
               ds.get(), {{QStringLiteral("NamaPerusahaan"), QStringLiteral("Toko <Maju> & Jaya")}});
    // Decimals appear only when the fraction is not zero (1.000,50 but 2.000 and qty 1), the sum
    // 6001 shows as "6.001", _no counts from 1, the inverted section stays empty because rows
    // exist, and the variable's "<", ">" and "&" come back unchanged.
    EXPECT_EQ(report->plainText(),
              QStringLiteral("Toko <Maju> & Jaya|B0001|[1 B0001 1.000,50 1][2 B0002 2.000 2]"
                             "[3 B0003 3.000,50 3]|6.001|3||12/12/2026 10:05"));
}

// A list whose alias and field differ only in letter case ("Satuan" of `satuan`).
TEST_F(ReportEngineTest, AFieldSpeltLikeItsDatasetIsStillTheField) {
    // Inside the Satuan section, {{satuan}} must resolve to the row's field and not to the dataset
    // of the same name in another case.
    auto ds = query(QStringLiteral("select 'Pcs' satuan union all select 'Box'"));
    TKvReportInput in;
    in.templateText = QStringLiteral("{{#Satuan}}[{{satuan}}]{{/Satuan}} {{satuan_count}}");
    in.datasets.append({QStringLiteral("Satuan"), ds.get()});
    EXPECT_EQ(RenderReport(in)->plainText(), QStringLiteral("[Pcs][Box] 2"));
}

// "_ada" tells a template whether a value is there: empty texts, nulls and zeros are not.
TEST_F(ReportEngineTest, PresenceFlagsHideEmptyAndZeroValues) {
    // Traced: a is empty, c null, d and f zero, so they are hidden; b " x " counts despite its
    // spaces, e is 2.5 and g is 7, giving "beg"; Telp is an empty variable, so nothing follows the
    // bar. E_ADA shows the suffix matches in capitals too.
    auto ds = query(QStringLiteral("select '' a, ' x ' b, null c, cast(0 as decimal(19,4)) d, "
                                   "cast(2.5 as decimal(19,4)) e, 0 f, 7 g"));
    const auto report =
        render(QStringLiteral("{{#Nota}}{{#a_ada}}a{{/a_ada}}{{#b_ada}}b{{/b_ada}}{{#c_ada}}c{{/c_ada}}"
                              "{{#d_ada}}d{{/d_ada}}{{#E_ADA}}e{{/E_ADA}}{{#f_ada}}f{{/f_ada}}"
                              "{{#g_ada}}g{{/g_ada}}{{/Nota}}|{{#Telp_ada}}Telp. {{Telp}}{{/Telp_ada}}"),
               ds.get(), {{QStringLiteral("Telp"), QString()}});
    EXPECT_EQ(report->plainText(), QStringLiteral("beg|"));
}

// A logo much wider than tall is shrunk to the roll instead of running off it.
TEST_F(ReportEngineTest, AWideLogoStaysOnTheRoll) {
    // A 12:1 picture drawn at its requested height would be far wider than the roll if its aspect
    // were kept without a width limit.
    QImage picture(1200, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    auto ds = rows(1);
    TKvReportInput in;
    in.templateText = QStringLiteral("<meta name=\"paper\" content=\"roll58\"><p align=\"center\">"
                                     "<img src=\"{{Logo}}\" height=\"48\"></p><p>{{Nota_first.nama}}</p>");
    in.datasets.append({QStringLiteral("Nota"), ds.get()});
    in.logo = jpeg;
    const auto report = RenderReport(in);
    // Nothing blue beyond the printable 48 mm (5 mm margins each side) of the 58 mm roll.
    const QImage page = report->pageImage(0, 100);
    // The printable right edge is 58 - 5 = 53 mm; at 100 dpi that is 53 / 25.4 * 100 ≈ 208.7,
    // rounded to 209 pixels, and one pixel of slack is allowed beyond it.
    const int right = qRound(53 / 25.4 * 100);
    int bluePastMargin = 0, blue = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qBlue(page.pixel(x, y)) > 200 && qRed(page.pixel(x, y)) < 60) {
                ++blue;
                if (x > right + 1)
                    ++bluePastMargin;
            }
    // Requiring some blue keeps the margin check from passing when the logo is not drawn at all.
    EXPECT_GT(blue, 0);
    EXPECT_EQ(bluePastMargin, 0);
}

TEST_F(ReportEngineTest, EmptyDatasetShowsTheInvertedSectionAndZeroSums) {
    // "where false" yields no rows while the columns still exist, so the sum and first-row keys
    // have a field to refer to.
    auto ds = query(QStringLiteral("select 'x' kode, cast(1 as decimal(19,4)) harga from dual where false"));
    const auto report = render(QStringLiteral("{{#Nota}}baris{{/Nota}}{{^Nota}}Tidak ada data{{/Nota}} "
                                              "{{Nota_sum.harga}} {{Nota_count}} [{{Nota_first.kode}}]"),
                               ds.get());
    // With no rows the sum and count print as 0 and the first row's field is empty.
    EXPECT_EQ(report->plainText(), QStringLiteral("Tidak ada data 0 0 []"));
}

TEST_F(ReportEngineTest, DataIsNeverReadAsMarkup) {
    // The value holds a tag, a closing table tag and a placeholder; the expected text shows them
    // literally, so the value is neither parsed as HTML nor expanded a second time as a template
    // key.
    auto ds = query(QStringLiteral("select '<img src=x>{{Logo}}</table>' nama"));
    const auto report =
        render(QStringLiteral("<table><tr><td>{{Nota_first.nama}}</td></tr></table>"), ds.get());
    EXPECT_EQ(report->plainText().trimmed(), QStringLiteral("<img src=x>{{Logo}}</table>"));
}

TEST_F(ReportEngineTest, BrokenTemplateRaisesItsReason) {
    auto ds = rows(1);
    // An unclosed section makes RenderReport throw EKvError instead of returning a report.
    EXPECT_THROW(render(QStringLiteral("{{#Nota}} never closed"), ds.get()), EKvError);
}

TEST_F(ReportEngineTest, PaperFromTheTemplate) {
    struct Case {
        const char* head;
        QSizeF size;
        bool roll;
        QMarginsF margins;
    };
    // QMarginsF takes left, top, right, bottom, so "5 6 7 8" is read as top 5, right 6, bottom 7,
    // left 8. Rolls have height 0 because their length comes from the content; meta names, values
    // and paper names match in any case, and "139,7" uses the decimal comma.
    const Case cases[] = {
        {"", {210, 297}, false, {10, 10, 10, 10}},
        {R"(<meta name="paper" content="A4 landscape">)", {297, 210}, false, {10, 10, 10, 10}},
        {R"(<meta name="paper" content="A5 landscape"><meta name="margins" content="5 6 7 8">)",
         {210, 148},
         false,
         {8, 5, 6, 7}},
        {R"(<meta name="paper" content="roll80">)", {80, 0}, true, {4, 2, 4, 2}},
        {R"(<META NAME="paper" CONTENT="Roll58">)", {58, 0}, true, {5, 2, 5, 2}},
        {R"(<meta name="paper" content="241 x 139,7">)", {241, 139.7}, false, {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        const TKvPaper p = ParsePaper(QString::fromUtf8(c.head));
        EXPECT_EQ(p.sizeMm, c.size) << c.head;
        EXPECT_EQ(p.roll, c.roll) << c.head;
        EXPECT_EQ(p.marginsMm, c.margins) << c.head;
    }
}

// 300 rows need more than three A4 pages; the header and footer keys also show that spaces inside
// braces and letter case do not matter.
TEST_F(ReportEngineTest, LongListsRunOverPagesWithHeaderAndFooterOnEach) {
    auto ds = rows(300);
    const QString tmpl =
        QStringLiteral("<html><head><meta name=\"paper\" content=\"A4\"></head><body>"
                       "<!--page-header--><p>DAFTAR BARANG {{NamaPerusahaan}}</p><!--/page-header-->"
                       "<!--page-footer--><p>Halaman {{ Page }} dari {{PAGES}}</p><!--/page-footer-->"
                       "<table width=\"100%\"><thead><tr><th>Kode</th><th>Nama</th></tr></thead>"
                       "{{#Nota}}<tr><td>{{kode}}</td><td>{{nama}}</td></tr>{{/Nota}}</table></body></html>");
    const auto report =
        render(tmpl, ds.get(), {{QStringLiteral("NamaPerusahaan"), QStringLiteral("Toko Ani")}});
    ASSERT_GT(report->pageCount(), 3);
    EXPECT_EQ(report->pageSizeMm(), QSizeF(210, 297));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("daftar.pdf"));
    // The export runs before the pdftotext check, so it is still exercised on machines where the
    // text check is skipped.
    ExportPdf(*report, pdf);
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString text = pdfText(pdf);
    const QString pages = QString::number(report->pageCount());
    for (int page = 1; page <= report->pageCount(); ++page)
        EXPECT_TRUE(text.contains(QStringLiteral("Halaman %1 dari %2").arg(page).arg(pages))) << page;
    // The header line must occur exactly once per page, neither missing nor doubled.
    EXPECT_EQ(text.count(QStringLiteral("DAFTAR BARANG Toko Ani")), report->pageCount());
    // The table's title row is repeated on every page it continues on.
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("Kode\\s+Nama"))), report->pageCount());
    // The first, a middle and the last row must all reach the PDF.
    for (const char* row : {"B0001", "B0150", "B0300"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(row))) << row;
}

TEST_F(ReportEngineTest, RollReceiptIsOnePageAsLongAsItsContent) {
    const QString tmpl =
        QStringLiteral("<meta name=\"paper\" content=\"roll80\">{{#Nota}}<p>{{nama}}</p>{{/Nota}}");
    auto shortList = rows(3);
    auto longList = rows(60);
    const auto a = render(tmpl, shortList.get());
    const auto b = render(tmpl, longList.get());
    EXPECT_EQ(a->pageCount(), 1);
    EXPECT_EQ(b->pageCount(), 1);
    EXPECT_EQ(a->pageSizeMm().width(), 80);
    // 60 rows hold 20 times the content of 3; asking only for five times the height leaves room
    // for fixed margins.
    EXPECT_GT(b->pageSizeMm().height(), 5 * a->pageSizeMm().height());
    const QImage page = b->pageImage(0, 100);
    // 80 mm at 100 dpi is 80 / 25.4 * 100 ≈ 315 pixels, so the image has the roll's width.
    EXPECT_EQ(page.width(), qRound(80 / 25.4 * 100));
}

TEST_F(ReportEngineTest, LogoAppearsOnlyWhenThereIsOne) {
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");

    auto ds = rows(1);
    TKvReportInput in;
    in.templateText = QStringLiteral("{{#Logo}}<img src=\"{{Logo}}\">{{/Logo}}{{^Logo}}tanpa logo{{/Logo}}");
    in.datasets.append({QStringLiteral("Nota"), ds.get()});
    // Without logo bytes the Logo section is treated as absent and its inverted section shows.
    EXPECT_EQ(RenderReport(in)->plainText(), QStringLiteral("tanpa logo"));
    in.logo = jpeg;
    const auto report = RenderReport(in);
    // The HTML is expected to carry a PNG data URL even though the input bytes are JPEG.
    EXPECT_TRUE(report->html().contains(QStringLiteral("src=\"data:image/png;base64,")));
    // The picture is painted: the page holds red pixels.
    const QImage page = report->pageImage(0, 100);
    bool red = false;
    // Only the top-left 200 by 200 pixels, about 5 cm at 100 dpi, are searched, where an unaligned
    // image starts.
    for (int y = 0; y < 200 && !red; ++y)
        for (int x = 0; x < 200 && !red; ++x)
            red = qRed(page.pixel(x, y)) > 200 && qGreen(page.pixel(x, y)) < 60;
    EXPECT_TRUE(red);
}

// The shipped goods list on a long list: codes of 13 digits on one line, names long enough to
// wrap, and a logo beside the company's name.
class ShippedListTest : public ReportEngineTest {
protected:
    std::unique_ptr<TKvRenderedReport> goodsList(int n, const QByteArray& logo = QByteArray()) {
        // EXPECT rather than ASSERT because ASSERT macros can only be used in functions returning
        // void; an unreadable file leaves an empty template.
        QFile f(QStringLiteral(LUMBARA_SOURCE_REPORT_DIR "DataBarang.fr3"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // Codes are "899" plus ten digits, e.g. i = 7 gives 8990000000007 (13 characters); every
        // third name gets a long tail so it must wrap. The dataset is kept in a member because the
        // input holds only its raw pointer.
        m_ds =
            query(QStringLiteral(
                      "with recursive r(i) as (select 1 union all select i+1 from r where i<%1) "
                      "select 'Gudang Utama' asalgudang, concat('899', lpad(i, 10, '0')) kode, "
                      "concat('Barang ke-', i, if(i%3=0, ' dengan nama panjang yang tidak muat pada satu "
                      "baris kolom nama di daftar barang ini', '')) nama, 'Pcs' satuan, "
                      "cast(1500*i as decimal(19,4)) hargajual, cast(i as decimal(19,4)) stokgudang from r")
                      .arg(n));
        TKvReportInput in;
        in.templateText = QString::fromUtf8(f.readAll());
        in.variables = {{QStringLiteral("NamaPerusahaan"), QStringLiteral("Toko Lumbara")},
                        {QStringLiteral("Judul"), QStringLiteral("Daftar Barang")}};
        in.datasets.append({QStringLiteral("Barang"), m_ds.get()});
        in.logo = logo;
        return RenderReport(in);
    }
    std::unique_ptr<TKvDataset> m_ds;
};

TEST_F(ShippedListTest, CodesStayOnOneLineAndRowsAreNeverSplitAcrossPages) {
    const auto report = goodsList(150);
    ASSERT_GT(report->pageCount(), 2);
    // Layout positions run down one tall document, so dividing a y coordinate by the page height
    // gives the page index.
    QTextDocument* doc = report->bodyDocument();
    const qreal pageHeight = doc->pageSize().height();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    int codes = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.text().startsWith(QStringLiteral("899")) && b.text().size() == 13) {
            ++codes;
            EXPECT_EQ(b.layout()->lineCount(), 1) << b.text().toStdString();
        }
    EXPECT_EQ(codes, 150);

    // Every row's text lies on one page.
    int rowsChecked = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        QTextCursor cursor(b);
        QTextTable* table = cursor.currentTable();
        // Only blocks in the first column start a check, so each row is checked once; the title
        // rows are checked as well.
        if (!table || table->cellAt(cursor).column() != 0)
            continue;
        const int row = table->cellAt(cursor).row();
        QSet<int> pages;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(row, c);
            for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                const QRectF r = layout->blockBoundingRect(it.currentBlock());
                if (r.isEmpty())
                    continue;
                pages.insert(int(r.top() / pageHeight));
                // The half-pixel keeps a block ending exactly at a page boundary on its own page:
                // with a page height of 1000, bottom 1000 gives int(999.5 / 1000) = 0.
                pages.insert(int((r.bottom() - 0.5) / pageHeight));
            }
        }
        // Zero pages is allowed when every block in the row has an empty rectangle.
        EXPECT_LE(pages.size(), 1) << "row " << row << " of the table";
        ++rowsChecked;
    }
    // More than 150 because title rows are counted on top of the 150 data rows.
    EXPECT_GT(rowsChecked, 150);
}

TEST_F(ShippedListTest, TheLogoKeepsItsDistanceFromTheCompanyName) {
    QImage picture(80, 80, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // PNG is lossless, so the red stays exact for the thresholds below.
    picture.save(&buffer, "PNG");
    const QImage page = goodsList(1, png)->pageImage(0, 100);
    // Within the logo's rows: where the red ends and where the first dark pixel of the text starts.
    int redRight = -1, textLeft = page.width(), redTop = -1, redBottom = -1;
    // Only the top quarter is scanned, where the header with the logo lies.
    for (int y = 0; y < page.height() / 4; ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 60) {
                redRight = std::max(redRight, x);
                redBottom = y;
                if (redTop < 0)
                    redTop = y;
            }
        }
    ASSERT_GE(redRight, 0);
    // For each of the logo's rows, the first dark pixel right of the red is found and the smallest
    // such x is kept.
    for (int y = redTop; y <= redBottom; ++y)
        for (int x = redRight + 1; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 100) {
                textLeft = std::min(textLeft, x);
                break;
            }
    ASSERT_LT(textLeft, page.width());
    // At least 2 mm between them (100 dpi: about 8 pixels).
    EXPECT_GE(textLeft - redRight, qRound(2 / 25.4 * 100));
}

TEST_F(ReportEngineTest, ExportsWriteReadableFiles) {
    // The name holds a comma and quotes to exercise CSV quoting, and the date column exercises
    // date formatting.
    auto ds = query(
        QStringLiteral("select 'B01' kode, 'Gula, \"Pasir\"' nama, cast(1250.5 as decimal(19,4)) harga, "
                       "date '2026-12-01' tanggal union all "
                       "select 'B02', 'Kopi', cast(3000 as decimal(19,4)), date '2026-12-02'"));
    const auto report = render(QStringLiteral("{{#Nota}}<p>{{kode}} {{nama}}</p>{{/Nota}}"), ds.get());
    QTemporaryDir dir;
    const auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    ExportPdf(*report, dir.filePath(QStringLiteral("a.pdf")));
    EXPECT_TRUE(read(dir.filePath(QStringLiteral("a.pdf"))).startsWith("%PDF"));
    ExportOdt(*report, dir.filePath(QStringLiteral("a.odt")));
    // ODT, like XLSX below, is a zip container, so the file starts with "PK".
    EXPECT_TRUE(read(dir.filePath(QStringLiteral("a.odt"))).startsWith("PK"));
    ExportHtml(*report, dir.filePath(QStringLiteral("a.html")));
    EXPECT_TRUE(read(dir.filePath(QStringLiteral("a.html"))).contains("B02 Kopi"));
    ExportXlsx(*ds, dir.filePath(QStringLiteral("a.xlsx")));
    EXPECT_TRUE(read(dir.filePath(QStringLiteral("a.xlsx"))).startsWith("PK"));

    ExportCsv(*ds, dir.filePath(QStringLiteral("a.csv")));
    // A UTF-8 byte order mark and CRLF line ends; fields holding a comma or quote are quoted with
    // inner quotes doubled, so "1.250,50" needs quotes while "3.000" does not, and dates use
    // Indonesian month names.
    EXPECT_EQ(read(dir.filePath(QStringLiteral("a.csv"))),
              QByteArray("\xEF\xBB\xBF"
                         "kode,nama,harga,tanggal\r\n"
                         "B01,\"Gula, \"\"Pasir\"\"\",\"1.250,50\",01 Des 2026\r\n"
                         "B02,Kopi,3.000,02 Des 2026\r\n"));

    const QStringList images = ExportImages(*report, dir.filePath(QStringLiteral("a.png")), "PNG");
    // For this short report the list holds just the given path, with no page suffix added.
    ASSERT_EQ(images, QStringList{dir.filePath(QStringLiteral("a.png"))});
    EXPECT_FALSE(QImage(images.first()).isNull());

    // A folder that does not exist: an error, never a crash or a silent success.
    EXPECT_THROW(ExportHtml(*report, dir.filePath(QStringLiteral("tidak/ada/a.html"))), EKvError);
    EXPECT_THROW(ExportXlsx(*ds, dir.filePath(QStringLiteral("tidak/ada/a.xlsx"))), EKvError);
}
