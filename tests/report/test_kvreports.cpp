/*
 * Exercises TKvReport end to end against a shop test database. Templates are written into a
 * temporary folder, and datasets come from generated SQL rows. The tests drive previews, the
 * designer, exports, printing and the receipt entry point PrintNota. Each test sets FileName,
 * Alias and Dataset before calling Preview, Design, Run or Render, and the template's section tags
 * name the dataset by that alias. The fixture fixes a company profile for the company dataset and
 * variables to read, and a message recorder catches every warning or question so tests can check
 * what was said and answer confirmations. Modal windows are checked inside whenModalShows
 * callbacks, which must close them for the blocking call to return.
 */
#include "KvCompany.h"
#include "KvDataset.h"
#include "KvMessages.h"
#include "KvPageView.h"
#include "KvReportDesigner.h"
#include "KvReportEngine.h"
#include "KvReportPreview.h"
#include "KvReports.h"
#include "ListScreenDriver.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>

namespace {

// Reads at most n bytes from the start of the file. A file that cannot be opened gives an empty
// array, so signature comparisons fail instead of throwing.
QByteArray fileStart(const QString& path, int n) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(n) : QByteArray();
}

// Replaces the editor's text as a user does (select all, type), which marks it changed.
void typeOver(QPlainTextEdit* edit, const QString& text) {
    edit->selectAll();
    edit->insertPlainText(text);
}

// Decodes the whole file as UTF-8. A missing file gives an empty string, which fails comparisons
// with the non-empty texts the tests expect.
QString fileText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The report wrapper, its preview and designer, and the receipt printer on the shop database.
class KvReportTest : public ShopDbTest {
protected:
    // Fills the company name, address and phone that CompanyDataset and CompanyVariableValues
    // read. The other two profile entries stay empty.
    void SetUp() override {
        ShopDbTest::SetUp();
        // Every template path comes from this folder, so nothing can run without it.
        ASSERT_TRUE(m_dir.isValid());
        CompanyProfile().Company = {QStringLiteral("Toko Lumbara"), QStringLiteral("Jl. Melati 7"),
                                    QStringLiteral("0274-555"), QString(), QString()};
    }
    void TearDown() override {
        // The print dialog hook and the company profile are process-wide. Both are put back here
        // so that one test's hook or company names do not leak into the next test.
        TKvReportPreview::setPrintDialogHook(nullptr);
        CompanyProfile() = TCompanyProfile();
    }

    // Returns a read-only dataset with its SQL set but not opened. The report, or the test, opens
    // it when needed, and the empty-dataset test relies on this.
    std::unique_ptr<TKvDataset> query(const QString& sql) {
        auto ds = std::make_unique<TKvDataset>(db());
        ds->setReadOnly(true);
        ds->setSQL(sql);
        return ds;
    }
    // n goods rows: kode B001..., nama, harga.
    std::unique_ptr<TKvDataset> goods(int n) {
        // A recursive CTE counts i from 1 to n. For n=3 it gives B001 "Barang ke-1" 1500, B002
        // 3000 and B003 4500, with lpad padding i to three digits.
        return query(
            QStringLiteral("with recursive r(i) as (select 1 union all select i+1 from r where i<%1) "
                           "select concat('B', lpad(i,3,'0')) kode, concat('Barang ke-', i) nama, "
                           "cast(1500*i as decimal(19,4)) harga from r")
                .arg(n));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Uses EXPECT rather than ASSERT because the helper returns a value. A failed open is recorded
    // and the path is still returned.
    QString writeTemplate(const QString& name, const QString& text) {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path(name);
    }

    // Deleted together with every template and export in it when the fixture is destroyed.
    QTemporaryDir m_dir;
    // Catches messages instead of showing them. texts() and entries() list what was said, and
    // setNextAnswer answers the next question.
    TMessageRecorder messages;
};

TEST_F(KvReportTest, EmptyDatasetShowsNothingInAnyMode) {
    const QString file =
        writeTemplate(QStringLiteral("Kosong.fr3"), QStringLiteral("{{#Barang}}x{{/Barang}}"));
    QWidget panel;
    panel.resize(400, 300);
    struct Case {
        NShowReport mode;
        bool embedded;
    } cases[] = {{srPreview, false}, {srPreview, true}, {srPrint, false}, {srDesign, false}};
    for (const Case& c : cases) {
        // Packs both fields into one trace number: the mode times ten, plus one when embedded.
        SCOPED_TRACE(int(c.mode) * 10 + int(c.embedded));
        // Each case gets a fresh, closed dataset, so every run has to open it by itself.
        auto ds = query(QStringLiteral("select kode, nama from barang where false"));
        TKvReport report;
        report.FileName = file;
        report.Alias = QStringLiteral("Barang");
        report.Dataset = ds.get();
        report.ShowFor = c.mode;
        if (c.embedded)
            report.PreviewIn = &panel;
        int prepared = 0, afterShow = 0;
        report.OnPrepare = [&](TKvReport&) { ++prepared; };
        report.OnAfterShow = [&](TKvReport&) { ++afterShow; };
        // ModalWatch records modal windows shown during the run. An empty list proves that no
        // dialog or question appeared.
        ModalWatch watch;
        EXPECT_NO_THROW(report.Run()); // srPrint too: nothing goes to a printer
        // The report opens the dataset to find it empty. A pre-opened dataset would not prove
        // this.
        EXPECT_TRUE(ds->active());     // the closed dataset was opened to find it empty
        EXPECT_EQ(watch.seen, QStringList());
        EXPECT_FALSE(report.IsShowing());
        EXPECT_EQ(panel.findChildren<TKvReportPreview*>().size(), 0);
        // OnPrepare and OnAfterShow still fire exactly once even though nothing is shown.
        EXPECT_EQ(prepared, 1);
        EXPECT_EQ(afterShow, 1);
    }
    EXPECT_EQ(messages.texts(), QStringList());
}

TEST_F(KvReportTest, VariablesAreMatchedWithoutRegardToCase) {
    auto ds = goods(2);
    TKvReport report;
    report.FileName =
        writeTemplate(QStringLiteral("Var.fr3"),
                      QStringLiteral("{{JUDUL}}|{{namaperusahaan}}|{{#barang}}{{KODE}} {{/barang}}"));
    report.Alias = QStringLiteral("Barang");
    report.Dataset = ds.get();
    // The names set here differ in case from the tags in the template. Matching ignores case on
    // both the variable and the section side.
    report.SetVariables({QStringLiteral("judul"), QStringLiteral("NamaPerusahaan")},
                        {QStringLiteral("Daftar Barang"), QStringLiteral("Toko A")});
    // Lists of different lengths change nothing.
    report.SetVariables({QStringLiteral("Judul")}, {});
    // Opened here so that Render reads the two rows directly.
    ds->open();

    EXPECT_EQ(report.variable(QStringLiteral("JuDuL")).toString(), QStringLiteral("Daftar Barang"));
    EXPECT_FALSE(report.variable(QStringLiteral("TidakAda")).isValid());
    EXPECT_EQ(report.title(), QStringLiteral("Daftar Barang"));
    // Traced: JUDUL gives "Daftar Barang", namaperusahaan gives "Toko A", and the barang section
    // repeats "{{KODE}} " once per row, giving "B001 B002 ".
    EXPECT_EQ(report.Render()->plainText(), QStringLiteral("Daftar Barang|Toko A|B001 B002 "));
}

TEST_F(KvReportTest, CompanyDatasetIsReadAgainWithTheCurrentTexts) {
    TKvDataset* company = CompanyDataset();
    ASSERT_NE(company, nullptr);
    EXPECT_EQ(company->fieldByName(QStringLiteral("NamaPerusahaan")).asString(),
              QStringLiteral("Toko Lumbara"));
    // A name changed in the settings prints at once, quotes and all.
    CompanyProfile().Company[cpNama] = QStringLiteral("Toko Pak'e");
    // Asking again returns the same object, now re-read with the changed name, so screens holding
    // the pointer see the new text.
    EXPECT_EQ(CompanyDataset(), company);
    // The apostrophe in the new name comes through intact.
    EXPECT_EQ(company->fieldByName(QStringLiteral("NamaPerusahaan")).asString(),
              QStringLiteral("Toko Pak'e"));
    EXPECT_EQ(company->recordCount(), 1);
    // Three values in profile order (name, address, phone); the two empty profile entries do not
    // appear.
    EXPECT_EQ(CompanyVariableValues(),
              QVariantList({QStringLiteral("Toko Pak'e"), QStringLiteral("Jl. Melati 7"),
                            QStringLiteral("0274-555")}));
}

TEST_F(KvReportTest, EmbeddedPreviewFillsPreviewInFollowsItsSizeAndCloses) {
    auto ds = goods(3);
    QWidget panel;
    panel.resize(640, 420);
    panel.show();
    TKvReport report;
    report.FileName =
        writeTemplate(QStringLiteral("Daftar.fr3"), QStringLiteral("{{#Barang}}<p>{{nama}}</p>{{/Barang}}"));
    report.Alias = QStringLiteral("Barang");
    report.Dataset = ds.get();
    report.PreviewIn = &panel;
    int previews = 0;
    report.OnPreview = [&](TKvReport&) { ++previews; };
    // Counts previewClosed. Each replaced or closed preview adds one.
    QSignalSpy closed(&report, &TKvReport::previewClosed);

    report.Preview(); // returns at once: nothing modal
    ASSERT_TRUE(report.IsShowing());
    TKvReportPreview* first = report.preview();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parentWidget(), &panel);
    EXPECT_TRUE(first->isVisible());
    // The preview covers the panel's contents rect, and it tracks the panel through the resize
    // below.
    EXPECT_EQ(first->geometry(), panel.contentsRect());
    EXPECT_EQ(previews, 1);
    panel.resize(800, 500);
    EXPECT_EQ(first->geometry(), panel.contentsRect());

    // The screen's wheel scrolls the pages; Ctrl with the wheel over them zooms.
    TKvPageView* pages = first->pageView();
    ASSERT_NE(pages, nullptr);
    // Polls until layout has produced pages tall enough to scroll.
    QTRY_VERIFY(pages->verticalScrollBar()->maximum() > 0);
    const int top = pages->verticalScrollBar()->value();
    // Two notches of 120, negative, so the view moves down, as the larger scroll value then shows.
    report.ScrollPreview(-240, false);
    EXPECT_GT(pages->verticalScrollBar()->value(), top);
    const qreal zoom = pages->zoomFactor();
    const QPointF at(100, 100);
    // A one-notch upward wheel event (angle delta 120) with Ctrl held, sent straight to the
    // viewport, where it zooms instead of scrolling.
    QWheelEvent wheel(at, pages->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pages->viewport(), &wheel);
    EXPECT_GT(pages->zoomFactor(), zoom);

    // A second run replaces the preview instead of stacking another one.
    const QPointer<TKvReportPreview> old(first);
    report.Preview();
    QTRY_VERIFY(!old);
    EXPECT_EQ(panel.findChildren<TKvReportPreview*>().size(), 1);
    // Replacing the preview counts as closing the old one once.
    EXPECT_EQ(closed.count(), 1);

    QTest::mouseClick(report.preview()->btnClose, Qt::LeftButton);
    EXPECT_FALSE(report.IsShowing());
    EXPECT_EQ(closed.count(), 2);
    // The widget is deleted after the click returns, so the child count is polled.
    QTRY_COMPARE(panel.findChildren<TKvReportPreview*>().size(), 0);

    report.Preview();
    ASSERT_TRUE(report.IsShowing());
    // Closing from code gives the same state as the Close button.
    report.ClosePreview();
    EXPECT_FALSE(report.IsShowing());
    EXPECT_EQ(messages.texts(), QStringList());
}

TEST_F(KvReportTest, LongListShowsItsFirstPagesAtOnceAndThenTheWhole) {
    // 5000 rows, beyond what the server lets one recursion count to.
    auto ds = query(QStringLiteral(
        "with recursive r(i) as (select 0 union all select i+1 from r where i<99) "
        "select concat('B', lpad(a.i*100+b.i+1,4,'0')) kode, concat('Barang ke-', a.i*100+b.i+1) nama "
        "from r a join r b where a.i < 50 order by a.i, b.i"));
    QWidget panel;
    panel.resize(800, 600);
    panel.show();
    TKvReport report;
    report.FileName = writeTemplate(
        QStringLiteral("Panjang.fr3"),
        QStringLiteral("<!--page-header--><p>Hal {{Page}}/{{Pages}}</p><!--/page-header-->"
                       "<table>{{#Barang}}<tr><td>{{kode}}</td><td>{{nama}}</td></tr>{{/Barang}}</table>"
                       "<p>Jumlah {{Barang_count}}</p>"));
    report.Alias = QStringLiteral("Barang");
    report.Dataset = ds.get();
    report.PreviewIn = &panel;

    report.Preview();
    TKvReportPreview* preview = report.preview();
    ASSERT_NE(preview, nullptr);
    // Checked right after Preview returns, while the 5000 rows are still being laid out in the
    // background.
    ASSERT_FALSE(preview->isComplete());
    // The first pages, the last of them held back; the total is not known yet.
    const int firstPages = preview->pageCount();
    EXPECT_GE(firstPages, 1);
    // Until layout ends, both the page-count label and the {{Pages}} tag show "..." instead of a
    // number.
    EXPECT_EQ(preview->lblPageCount->text(), QStringLiteral("dari ..."));
    EXPECT_TRUE(preview->report().plainText().contains(QStringLiteral("Hal 1/...")));
    EXPECT_FALSE(preview->report().plainText().contains(QStringLiteral("Barang ke-5000")));
    EXPECT_FALSE(preview->btnPrint->isEnabled());
    // Exporting the first pages would pass for the whole report.
    EXPECT_FALSE(preview->exportAs(TKvReportPreview::exPdf));
    EXPECT_EQ(messages.texts().size(), 1);
    messages.clear();

    // Allows up to a minute for the background layout to finish.
    QTRY_VERIFY_WITH_TIMEOUT(preview->isComplete(), 60000);
    EXPECT_GT(preview->pageCount(), firstPages);
    // Once complete, the label shows the real count, and the header on page 1 carries it too.
    EXPECT_EQ(preview->lblPageCount->text(), QStringLiteral("dari %1").arg(preview->pageCount()));
    const QString whole = preview->report().plainText();
    EXPECT_TRUE(whole.contains(QStringLiteral("Hal 1/%1").arg(preview->pageCount())));
    EXPECT_TRUE(whole.contains(QStringLiteral("Barang ke-5000")));
    EXPECT_TRUE(whole.contains(QStringLiteral("Jumlah 5000")));
    EXPECT_TRUE(preview->btnPrint->isEnabled());
    // Jumping to the last page works once every page exists.
    preview->setCurrentPage(preview->pageCount());
    EXPECT_EQ(preview->currentPage(), preview->pageCount());

    // Closed before the whole is laid out: the layout ends unseen and is freed.
    report.Preview();
    ASSERT_FALSE(report.preview()->isComplete());
    report.ClosePreview();
    // Waits for the pool threads, then delivers their queued results. A late result reaching the
    // closed preview would surface here as a message or a crash.
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    EXPECT_FALSE(report.IsShowing());
    EXPECT_EQ(messages.texts(), QStringList());
}

TEST_F(KvReportTest, ModalPreviewShowsPagesAndClosesWithEsc) {
    auto ds = goods(160);
    TKvReport report;
    report.FileName =
        writeTemplate(QStringLiteral("Panjang.fr3"),
                      QStringLiteral("<table>{{#Barang}}<tr><td>{{kode}}</td><td>{{nama}}</td></tr>"
                                     "{{/Barang}}</table>"));
    report.Alias = QStringLiteral("Barang");
    report.Dataset = ds.get();
    int afterShow = 0;
    report.OnAfterShow = [&](TKvReport&) { ++afterShow; };

    bool checked = false;
    // Preview blocks inside the dialog, so the checks run in this callback, which ends the dialog
    // with Escape.
    whenModalShows<TKvPreviewDialog>([&](TKvPreviewDialog* dlg) {
        // The title is "Pratinjau - " followed by the template's base name without extension.
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Pratinjau - Panjang"));
        EXPECT_TRUE(dlg->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(report.IsShowing());
        TKvReportPreview* pv = dlg->preview();
        ASSERT_GT(pv->pageCount(), 2);
        // The preview shows every page of the layout.
        EXPECT_EQ(pv->pageView()->pageCount(), pv->pageCount());
        EXPECT_EQ(pv->edtPage->text(), QStringLiteral("1"));
        EXPECT_EQ(pv->lblPageCount->text(), QStringLiteral("dari %1").arg(pv->pageCount()));
        // On page 1 the back button is disabled. The Last click later disables Next.
        EXPECT_FALSE(pv->btnPrior->isEnabled());
        QTest::mouseClick(pv->btnNext, Qt::LeftButton);
        EXPECT_EQ(pv->currentPage(), 2);
        EXPECT_EQ(pv->edtPage->text(), QStringLiteral("2"));
        QTest::mouseClick(pv->btnLast, Qt::LeftButton);
        EXPECT_EQ(pv->currentPage(), pv->pageCount());
        EXPECT_FALSE(pv->btnNext->isEnabled());
        // Typing a page number and finishing the edit jumps to that page.
        pv->edtPage->setText(QStringLiteral("2"));
        Q_EMIT pv->edtPage->editingFinished();
        EXPECT_EQ(pv->currentPage(), 2);
        const qreal zoom = pv->pageView()->zoomFactor();
        QTest::mouseClick(pv->btnZoomIn, Qt::LeftButton);
        EXPECT_GT(pv->pageView()->zoomFactor(), zoom);
        QTest::keyClick(pv->pageView(), Qt::Key_Escape);
        checked = true;
    });
    // Returns only after the Escape key has closed the dialog.
    report.Preview();
    EXPECT_TRUE(checked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(report.IsShowing());
    // OnAfterShow fires once, after the modal preview has closed.
    EXPECT_EQ(afterShow, 1);
}

// The pages follow the keys, the scroll bar and the zoom buttons, and the tool bar follows them.
TEST_F(KvReportTest, PreviewPagesTurnWithKeysAndZoomWithinBounds) {
    auto ds = goods(160);
    QWidget panel;
    panel.resize(900, 560);
    panel.show();
    TKvReport report;
    report.FileName = writeTemplate(
        QStringLiteral("Halaman.fr3"),
        QStringLiteral("<h2>Daftar Barang</h2><table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" "
                       "width=\"100%\"><tr><th>Kode</th><th>Nama</th><th>Harga</th></tr>{{#Barang}}<tr>"
                       "<td>{{kode}}</td><td>{{nama}}</td><td align=\"right\">{{harga}}</td></tr>"
                       "{{/Barang}}</table>"));
    report.Alias = QStringLiteral("Barang");
    report.Dataset = ds.get();
    report.PreviewIn = &panel;
    report.Preview();
    TKvReportPreview* pv = report.preview();
    ASSERT_NE(pv, nullptr);
    TKvPageView* pages = pv->pageView();
    const int last = pv->pageCount();
    ASSERT_GT(last, 3);
    // When this environment variable names a folder, shoot saves grabs of the preview there.
    // Otherwise it does nothing.
    const QString shots = qEnvironmentVariable("LUMBARA_SCREENSHOT_DIR");
    const auto shoot = [&](const char* name) {
        if (!shots.isEmpty())
            pv->grab().save(QDir(shots).filePath(QString::fromLatin1(name)));
    };

    // Fitted to the width: the page is centred and needs no horizontal scrolling.
    QTRY_VERIFY(pages->verticalScrollBar()->maximum() > 0);
    const QRect first = pages->pageRect(1);
    // Allows one pixel because halving an odd viewport width rounds down.
    EXPECT_LE(std::abs(first.center().x() - pages->viewport()->width() / 2), 1);
    EXPECT_EQ(pages->horizontalScrollBar()->maximum(), 0);
    shoot("preview-fit-width.png");

    const auto key = [&](Qt::Key k) { QTest::keyClick(pages, k); };
    // Each step performs an action, then names the page that the tool bar and page field must show
    // afterwards.
    struct Step {
        const char* what;
        std::function<void()> act;
        int page;
    };
    const Step steps[] = {
        {"End", [&] { key(Qt::Key_End); }, last},
        {"Home", [&] { key(Qt::Key_Home); }, 1},
        {"Down scrolls within the page", [&] { key(Qt::Key_Down); }, 1},
        {"the scroll bar to the middle of page 3",
         [&] {
             // pageRect is relative to the view, so adding the scroll value gives a content
             // offset. The middle of page 3 then lands at the top of the view, making page 3
             // current.
             pages->verticalScrollBar()->setValue(pages->pageRect(3).center().y() +
                                                  pages->verticalScrollBar()->value());
         },
         3},
        {"the scroll bar to its end",
         [&] { pages->verticalScrollBar()->setValue(pages->verticalScrollBar()->maximum()); }, last},
        {"whole page, then PageUp turns a page",
         [&] {
             // Fit-page shows one whole page, so PageUp from the last page turns back exactly one
             // page.
             QTest::mouseClick(pv->btnFitPage, Qt::LeftButton);
             key(Qt::Key_PageUp);
         },
         last - 1},
        {"PageDown turns a page", [&] { key(Qt::Key_PageDown); }, last},
        {"Home", [&] { key(Qt::Key_Home); }, 1},
        {"PageDown", [&] { key(Qt::Key_PageDown); }, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(pv->currentPage(), step.page);
        EXPECT_EQ(pv->edtPage->text(), QString::number(step.page));
        // Next is enabled on every page except the last.
        EXPECT_EQ(pv->btnNext->isEnabled(), step.page < last);
    }
    // A whole page in sight.
    const QRect whole = pages->pageRect(pv->currentPage());
    // On failure, the message prints the page height against the viewport height.
    EXPECT_TRUE(pages->viewport()->rect().contains(whole))
        << whole.height() << " in " << pages->viewport()->height();

    // Zooming keeps the current page in sight and stops at its bounds.
    QTest::mouseClick(pv->btnFitWidth, Qt::LeftButton);
    pv->setCurrentPage(2);
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(pv->btnZoomIn, Qt::LeftButton);
    EXPECT_EQ(pv->currentPage(), 2);
    // Two zoom steps beyond fit-width make the page wider than the view, so a horizontal range
    // appears while page 2 stays current.
    EXPECT_GT(pages->horizontalScrollBar()->maximum(), 0);
    shoot("preview-zoomed.png");
    // The loops overshoot on purpose. The factor must stay exactly at MaxZoom and then at MinZoom.
    for (int i = 0; i < 40; ++i)
        pages->zoomIn();
    EXPECT_DOUBLE_EQ(pages->zoomFactor(), TKvPageView::MaxZoom);
    for (int i = 0; i < 80; ++i)
        pages->zoomOut();
    EXPECT_DOUBLE_EQ(pages->zoomFactor(), TKvPageView::MinZoom);
    // Returning to fit-width restores that zoom mode and removes horizontal scrolling again.
    QTest::mouseClick(pv->btnFitWidth, Qt::LeftButton);
    EXPECT_EQ(pages->zoomMode(), TKvPageView::zmFitToWidth);
    EXPECT_EQ(pages->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(messages.texts(), QStringList());
}

TEST_F(KvReportTest, MissingTemplatePreviewsAnEmptyReportAndTheDesignerCreatesIt) {
    auto ds = goods(2);
    TKvReport report;
    // Neither this file nor its two folders exist yet.
    report.FileName = path(QStringLiteral("baru/folder/Baru.fr3"));
    report.Alias = QStringLiteral("Barang");
    report.Dataset = ds.get();
    // The company variables and dataset give the starter template its header data.
    report.SetVariables(CompanyVariableNames(), CompanyVariableValues());
    report.AddDataset(CompanyDataset(), QStringLiteral("Company"));

    // A missing template previews as a single blank page with no message.
    whenModalShows<TKvPreviewDialog>([](TKvPreviewDialog* dlg) {
        EXPECT_EQ(dlg->preview()->pageCount(), 1);
        EXPECT_EQ(dlg->preview()->report().plainText().trimmed(), QString());
        QTest::mouseClick(dlg->preview()->btnClose, Qt::LeftButton);
    });
    report.Preview();
    EXPECT_EQ(messages.texts(), QStringList());

    whenModalShows<TKvReportDesigner>([&](TKvReportDesigner* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Desain Laporan - Baru.fr3"));
        EXPECT_EQ(dlg->mmoTemplate->toPlainText(), QString());
        // The starter-template button shows only while the editor is empty, and it hides once text
        // is inserted.
        ASSERT_TRUE(dlg->btnKerangka->isVisible());
        QTest::mouseClick(dlg->btnKerangka, Qt::LeftButton);
        const QString text = dlg->mmoTemplate->toPlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("{{NamaPerusahaan}}")));
        EXPECT_TRUE(text.contains(QStringLiteral("<thead>")));
        EXPECT_TRUE(text.contains(QStringLiteral("{{#Barang}}")));
        EXPECT_TRUE(text.contains(QStringLiteral("{{harga}}")));
        EXPECT_FALSE(dlg->btnKerangka->isVisible());
        EXPECT_EQ(dlg->previewError(), QString());
        // Saving creates the missing folders and the file. Closing after that asks nothing.
        QTest::mouseClick(dlg->btnSimpan, Qt::LeftButton);
        EXPECT_FALSE(dlg->isModified());
        QTest::mouseClick(dlg->btnTutup, Qt::LeftButton); // saved: no question
    });
    report.Design();
    EXPECT_EQ(messages.texts(), QStringList());

    // The starter shows the company, the title and the rows.
    const QString shown = report.Render()->plainText();
    for (const char* part : {"Toko Lumbara", "Jl. Melati 7", "Baru", "Kode", "B001", "Barang ke-2", "3.000"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(part))) << part << "\n" << shown.toStdString();
}

TEST_F(KvReportTest, DesignerListsTheNamesSavesAndTheNextPreviewUsesTheChange) {
    auto ds = goods(2);
    TKvReport report;
    report.FileName =
        writeTemplate(QStringLiteral("Ubah.fr3"), QStringLiteral("Lama {{#Barang}}{{kode}}{{/Barang}}"));
    report.Alias = QStringLiteral("Barang");
    report.Dataset = ds.get();
    report.SetVariables(CompanyVariableNames(), CompanyVariableValues());
    report.AddDataset(CompanyDataset(), QStringLiteral("Company"));

    whenModalShows<TKvReportDesigner>([&](TKvReportDesigner* dlg) {
        EXPECT_FALSE(dlg->btnKerangka->isVisible());
        EXPECT_EQ(dlg->previewError(), QString());
        ASSERT_NE(dlg->renderedReport(), nullptr);
        EXPECT_EQ(dlg->renderedReport()->plainText(), QStringLiteral("Lama B001B002"));

        // Variables, then each dataset with its fields.
        QTreeWidget* names = dlg->lstNames;
        // Three top-level nodes: the variables, the main dataset under its alias, then the added
        // Company dataset.
        ASSERT_EQ(names->topLevelItemCount(), 3);
        QStringList variables;
        for (int i = 0; i < names->topLevelItem(0)->childCount(); ++i)
            variables << names->topLevelItem(0)->child(i)->text(0);
        EXPECT_TRUE(variables.contains(QStringLiteral("NamaPerusahaan")));
        EXPECT_EQ(names->topLevelItem(1)->text(0), QStringLiteral("Barang"));
        EXPECT_EQ(names->topLevelItem(2)->text(0), QStringLiteral("Company"));
        // Child 1 of the Barang node is its second field, nama, after kode.
        QTreeWidgetItem* nama = names->topLevelItem(1)->child(1);
        ASSERT_EQ(nama->text(0), QStringLiteral("nama"));

        // A double-click puts the field's tag at the cursor.
        dlg->mmoTemplate->setPlainText(QStringLiteral("Baru {{#Barang}}[]{{/Barang}}"));
        QTextCursor cursor = dlg->mmoTemplate->textCursor();
        // Places the cursor between the brackets, just after "[".
        cursor.setPosition(int(QStringLiteral("Baru {{#Barang}}[").size()));
        dlg->mmoTemplate->setTextCursor(cursor);
        names->scrollToItem(nama);
        const QPoint at = names->visualItemRect(nama).center();
        // A plain click selects the item first. The double-click then inserts its tag.
        QTest::mouseClick(names->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(names->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(dlg->mmoTemplate->toPlainText(), QStringLiteral("Baru {{#Barang}}[{{nama}}]{{/Barang}}"));

        // The live preview follows the text a moment after the last change.
        QTRY_COMPARE(dlg->renderedReport()->plainText(), QStringLiteral("Baru [Barang ke-1][Barang ke-2]"));

        // A broken template shows its reason, and the preview keeps the last good pages.
        dlg->mmoTemplate->setPlainText(QStringLiteral("{{#Barang}} tanpa penutup"));
        // refreshPreview updates at once instead of waiting for the delay.
        dlg->refreshPreview();
        EXPECT_TRUE(dlg->lblError->isVisible());
        EXPECT_FALSE(dlg->previewError().isEmpty());
        EXPECT_EQ(dlg->lblError->text(), dlg->previewError());
        // The failed parse leaves the previous render in place.
        EXPECT_EQ(dlg->renderedReport()->plainText(), QStringLiteral("Baru [Barang ke-1][Barang ke-2]"));

        dlg->mmoTemplate->setPlainText(QStringLiteral("Baru {{#Barang}}[{{nama}}]{{/Barang}}"));
        QTest::mouseClick(dlg->btnSimpan, Qt::LeftButton);
        EXPECT_FALSE(dlg->isModified());
        QTRY_VERIFY(!dlg->lblError->isVisible());
        QTest::mouseClick(dlg->btnTutup, Qt::LeftButton);
    });
    report.Design();
    EXPECT_EQ(messages.texts(), QStringList());
    // The saved text is on disk exactly as edited.
    EXPECT_EQ(fileText(report.FileName), QStringLiteral("Baru {{#Barang}}[{{nama}}]{{/Barang}}"));

    whenModalShows<TKvPreviewDialog>([](TKvPreviewDialog* dlg) {
        EXPECT_EQ(dlg->preview()->report().plainText(), QStringLiteral("Baru [Barang ke-1][Barang ke-2]"));
        dlg->reject();
    });
    // The next preview reads the saved file.
    report.Preview();
}

TEST_F(KvReportTest, DesignerAsksBeforeClosingOnChangesAndReportsAFailedSave) {
    auto ds = goods(1);
    TKvReport report;
    report.Alias = QStringLiteral("Barang");
    report.Dataset = ds.get();
    ds->open();
    const QString original = QStringLiteral("Asli {{#Barang}}{{kode}}{{/Barang}}");

    struct Case {
        bool answer;
        QString expected; // the file afterwards
    } cases[] = {{false, original}, {true, QStringLiteral("Diubah")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The file is rewritten each round, so both cases start from the same original.
        report.FileName = writeTemplate(QStringLiteral("Tanya.fr3"), original);
        messages.clear();
        messages.setNextAnswer(c.answer);
        TKvReportDesigner dlg(report);
        dlg.show();
        typeOver(dlg.mmoTemplate, QStringLiteral("Diubah"));
        QTest::mouseClick(dlg.btnTutup, Qt::LeftButton);
        // Closing with unsaved edits asks exactly one question.
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Simpan perubahan?")});
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(fileText(report.FileName), c.expected);
    }

    // A folder that cannot be made (a file stands in its way): the error, and the window stays.
    writeTemplate(QStringLiteral("berkas"), QStringLiteral("x"));
    report.FileName = path(QStringLiteral("berkas/sub/Gagal.fr3"));
    messages.clear();
    messages.setNextAnswer(true);
    TKvReportDesigner dlg(report);
    dlg.show();
    typeOver(dlg.mmoTemplate, QStringLiteral("Isi"));
    QTest::mouseClick(dlg.btnTutup, Qt::LeftButton);
    // Two entries: the save question, then the error reporting why saving failed.
    ASSERT_EQ(messages.entries().size(), 2);
    EXPECT_EQ(messages.entries()[1].kind, TMsgKind::Error);
    EXPECT_TRUE(messages.entries()[1].text.startsWith(QStringLiteral("Template tidak bisa disimpan: ")));
    // A failed save keeps the window open with its edits still marked unsaved.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.isModified());
}

TEST_F(KvReportTest, DesignerRefusesToSaveATemplateItCannotRead) {
    auto ds = goods(1);
    TKvReport report;
    report.Alias = QStringLiteral("Barang");
    report.Dataset = ds.get();
    ds->open();
    const QString original = QStringLiteral("Asli {{#Barang}}{{kode}}{{/Barang}}");
    struct Case {
        QString text;
        QString problem; // empty: it is saved
    } cases[] = {
        {QStringLiteral("<p>\n{{#Barang}}\n{{kode}}\n"),
         QStringLiteral("\"{{#Barang}}\" tanpa \"{{/Barang}}\" penutup pada baris 2")},
        {QStringLiteral("<p>\n{{kode}}{{/Barang}}"),
         QStringLiteral("\"{{/Barang}}\" tanpa \"{{#Barang}}\" pembuka pada baris 2")},
        {QStringLiteral("<p>\n\n{{nama</p>"),
         QStringLiteral("tanda \"{{\" tanpa \"}}\" penutup pada baris 3")},
        // Names match without regard to case, as when the report is filled.
        {QStringLiteral("{{#barang}}{{kode}}{{/BARANG}}"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        report.FileName = writeTemplate(QStringLiteral("Rusak.fr3"), original);
        messages.clear();
        TKvReportDesigner dlg(report);
        dlg.show();
        typeOver(dlg.mmoTemplate, c.text);
        QTest::mouseClick(dlg.btnSimpan, Qt::LeftButton);
        // A readable text is saved silently and the editor is no longer marked modified.
        if (c.problem.isEmpty()) {
            EXPECT_TRUE(messages.entries().isEmpty()) << messages.last().toStdString();
            EXPECT_EQ(fileText(report.FileName), c.text);
            EXPECT_FALSE(dlg.isModified());
            continue;
        }
        // The message carries the problem text and the file's base name. The file on disk keeps
        // its original content, and the edits stay unsaved.
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("Template tidak disimpan karena tidak bisa dibaca: ") +
                              c.problem + QStringLiteral(".\nFile Rusak.fr3 tetap seperti sebelumnya.")});
        EXPECT_EQ(fileText(report.FileName), original);
        EXPECT_TRUE(dlg.isModified());
    }
}

TEST_F(KvReportTest, DesignerPutsBackTheShippedTemplate) {
    // Loads the template shipped in the source tree, to compare with what the designer restores.
    QFile source(QStringLiteral(LUMBARA_SOURCE_REPORT_DIR "DataBarang.fr3"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString shipped = QString::fromUtf8(source.readAll());
    auto ds = goods(2);
    ds->open();
    TKvReport report;
    report.Alias = QStringLiteral("Barang");
    report.Dataset = ds.get();

    // Declining keeps the shop's edited file. Accepting replaces it with the shipped text.
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        report.FileName = writeTemplate(QStringLiteral("DataBarang.fr3"), QStringLiteral("Ubahan toko"));
        messages.clear();
        messages.setNextAnswer(yes);
        TKvReportDesigner dlg(report);
        dlg.show();
        // The restore button shows for DataBarang.fr3, a name the source tree also ships, and is
        // hidden for the shop's own name below.
        ASSERT_TRUE(dlg.btnBawaan->isVisible());
        QTest::mouseClick(dlg.btnBawaan, Qt::LeftButton);
        ASSERT_EQ(messages.entries().size(), 1);
        EXPECT_EQ(messages.entries().first().kind, TMsgKind::Confirm);
        // Restoring writes the file and reloads the editor in one step, so nothing is left unsaved
        // either way.
        EXPECT_EQ(fileText(report.FileName), yes ? shipped : QStringLiteral("Ubahan toko"));
        EXPECT_EQ(dlg.mmoTemplate->toPlainText(), yes ? shipped : QStringLiteral("Ubahan toko"));
        EXPECT_FALSE(dlg.isModified());
        EXPECT_TRUE(dlg.previewError().isEmpty()) << dlg.previewError().toStdString();
    }

    // A template of the shop's own has nothing to go back to.
    report.FileName = writeTemplate(QStringLiteral("Milik Toko.fr3"), QStringLiteral("x"));
    TKvReportDesigner own(report);
    own.show();
    EXPECT_FALSE(own.btnBawaan->isVisible());
}

TEST_F(KvReportTest, PreviewExportsEachKindToItsFile) {
    auto ds = goods(3);
    QWidget panel;
    panel.resize(640, 420);
    TKvReport report;
    report.FileName = writeTemplate(QStringLiteral("Ekspor.fr3"),
                                    QStringLiteral("<h3>Daftar</h3><table>{{#Barang}}<tr><td>{{kode}}</td>"
                                                   "<td>{{nama}}</td></tr>{{/Barang}}</table>"));
    report.Alias = QStringLiteral("Barang");
    report.Dataset = ds.get();
    report.PreviewIn = &panel;
    report.Preview();
    TKvReportPreview* pv = report.preview();
    ASSERT_NE(pv, nullptr);

    // ODT and XLSX files are zip containers, recognised by the zip signature in their first four
    // bytes.
    const auto isZip = [](const QString& p) { return fileStart(p, 4) == QByteArray("PK\x03\x04", 4); };
    const auto isImage = [](const QString& p) { return !QImage(p).isNull(); };
    struct Case {
        const char* action;
        const char* file; // as typed in the save dialog
        const char* written;
        std::function<bool(const QString&)> check;
    } cases[] = {
        {"actExportPdf", "hasil.pdf", "hasil.pdf",
         [](const QString& p) { return fileStart(p, 5) == "%PDF-"; }},
        {"actExportOdt", "hasil", "hasil.odt", isZip},
        {"actExportHtml", "hasil.html", "hasil.html",
         [](const QString& p) { return fileText(p).contains(QStringLiteral("Barang ke-3")); }},
        {"actExportCsv", "hasil.csv", "hasil.csv",
         [](const QString& p) {
             // A header plus three rows gives four non-empty lines, the last holding the third
             // item.
             const QStringList lines = fileText(p).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
             return lines.size() == 4 && lines[3].contains(QStringLiteral("B003")) &&
                    lines[3].contains(QStringLiteral("Barang ke-3"));
         }},
        {"actExportXlsx", "hasil.xlsx", "hasil.xlsx", isZip},
        {"actExportPng", "hasil.png", "hasil.png", isImage},
        {"actExportJpeg", "hasil", "hasil.jpg", isImage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        auto* action = pv->findChild<QAction*>(QString::fromLatin1(c.action));
        ASSERT_NE(action, nullptr);
        // Answers the next save dialog with this path instead of showing the dialog.
        TKvReportPreview::setNextSaveFileName(path(QString::fromLatin1(c.file)));
        action->trigger();
        const QString written = path(QString::fromLatin1(c.written));
        EXPECT_TRUE(QFileInfo(written).size() > 0);
        EXPECT_TRUE(c.check(written));
    }
    EXPECT_EQ(messages.texts(), QStringList());

    // Cancelled: nothing written, nothing said. Unwritable: an error message, no crash.
    TKvReportPreview::setNextSaveFileName(QString());
    EXPECT_FALSE(pv->exportAs(TKvReportPreview::exPdf));
    EXPECT_EQ(messages.texts(), QStringList());
    // The folder does not exist, so the export fails with one error message.
    TKvReportPreview::setNextSaveFileName(path(QStringLiteral("tidak/ada/hasil.pdf")));
    EXPECT_FALSE(pv->exportAs(TKvReportPreview::exPdf));
    ASSERT_EQ(messages.entries().size(), 1);
    EXPECT_EQ(messages.entries()[0].kind, TMsgKind::Error);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Ekspor gagal.")));

    // The main dataset gone before its CSV export: said, not crashed.
    ds.reset();
    messages.clear();
    TKvReportPreview::setNextSaveFileName(path(QStringLiteral("lagi.csv")));
    EXPECT_FALSE(pv->exportAs(TKvReportPreview::exCsv));
    // The CSV export reports one message instead of crashing.
    EXPECT_EQ(messages.entries().size(), 1);
}

TEST_F(KvReportTest, PrintButtonPrintsAfterThePrintDialog) {
    auto ds = goods(2);
    QWidget panel;
    TKvReport report;
    report.FileName =
        writeTemplate(QStringLiteral("Cetak.fr3"), QStringLiteral("{{#Barang}}<p>{{nama}}</p>{{/Barang}}"));
    report.Alias = QStringLiteral("Barang");
    report.Dataset = ds.get();
    report.PreviewIn = &panel;
    report.Preview();
    TKvReportPreview* pv = report.preview();
    ASSERT_NE(pv, nullptr);
    EXPECT_EQ(pv->btnPrint->text(), QStringLiteral("Cetak"));

    const QString out = path(QStringLiteral("cetak.pdf"));
    int asked = 0;
    bool accept = false;
    // The hook stands in for the print dialog. It sends the printer to a PDF file and returns
    // whether the user accepted.
    TKvReportPreview::setPrintDialogHook([&](QPrinter& printer) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return accept;
    });
    QTest::mouseClick(pv->btnPrint, Qt::LeftButton); // cancelled
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(out));
    accept = true;
    QTest::mouseClick(pv->btnPrint, Qt::LeftButton);
    EXPECT_EQ(asked, 2);
    // On accept, the printer writes a real PDF to the chosen file.
    EXPECT_EQ(fileStart(out, 5), QByteArray("%PDF-"));
    EXPECT_EQ(messages.texts(), QStringList());
}

TEST_F(KvReportTest, PrintNotaWarnsOrStaysSilent) {
    // Each case gives a document kind, a key, a mode and the expected warning. A missing sale
    // stays silent in mode 2. A null or empty key is silent in every listed mode, while dokBarang
    // warns even in mode 2.
    struct Case {
        NDokumen kind;
        QVariant key;
        int mode;
        QString message; // empty: nothing at all
    } cases[] = {
        {dokBarang, QStringLiteral("BR0000001"), 0, QStringLiteral("Setting nota belum tersedia")},
        {dokBarang, QStringLiteral("BR0000001"), 2, QStringLiteral("Setting nota belum tersedia")},
        {dokJual, QStringLiteral("JL9999999"), 0, QStringLiteral("Data tidak ditemukan")},
        {dokJual, QStringLiteral("JL9999999"), 1, QStringLiteral("Data tidak ditemukan")},
        {dokBeli, QStringLiteral("BL9999999"), 0, QStringLiteral("Data tidak ditemukan")},
        {dokLapKasir, 99, 0, QStringLiteral("Data tidak ditemukan")},
        {dokJual, QStringLiteral("JL9999999"), 2, QString()},
        {dokJual, QVariant(), 0, QString()},
        {dokJual, QVariant(), 1, QString()},
        {dokJual, QString(), 0, QString()},
        {dokJual, QVariant(), 2, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("kind %1 key %2 mode %3")
                         .arg(c.kind)
                         .arg(c.key.toString())
                         .arg(c.mode)
                         .toStdString());
        messages.clear();
        // No case may open a modal window.
        ModalWatch watch;
        EXPECT_NO_THROW(PrintNota(c.kind, c.key, c.mode));
        EXPECT_EQ(watch.seen, QStringList());
        if (c.message.isEmpty()) {
            EXPECT_EQ(messages.texts(), QStringList());
        } else {
            ASSERT_EQ(messages.entries().size(), 1);
            // Every reported problem is a warning, never an error or a question.
            EXPECT_EQ(messages.entries()[0].kind, TMsgKind::Warning);
            EXPECT_EQ(messages.last(), c.message);
        }
    }
}
