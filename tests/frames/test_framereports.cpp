// The report of the list, register and report screens: Pratinjau previews inside the screen
// with the company, the title and the rows; Esc closes the preview before the screen; Layout
// opens the designer; the variables and the "Company" dataset each screen hands its template.
#include "DataJabatan.h"
#include "KvCompany.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvPeriodPanel.h"
#include "KvReportDesigner.h"
#include "KvReportEngine.h"
#include "KvReportPreview.h"
#include "KvReports.h"
#include "LapForm.h"
#include "ListScreenDriver.h"
#include "RegisterForm.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every right these screens check, granted together; the rights case below removes some of them
// one at a time.
constexpr THakSet AllRights = haStatus | haTambah | haUbah | haHapus | haCetak;

// The shipped templates, read where they are kept in the sources.
QString sourceTemplate(const QString& fileName) {
    // Only the file name of the given path is kept, and it is joined to the source report
    // directory, so the copy in the sources is read.
    return QStringLiteral(LUMBARA_SOURCE_REPORT_DIR) + QFileInfo(fileName).fileName();
}

QString previewText(TKvReport* report) {
    // An empty string comes back when there is no report or no preview, so a failed check shows
    // the text instead of crashing.
    return report && report->preview() ? report->preview()->report().plainText() : QString();
}

// The row of the report's "Company" dataset, by field name.
QVariant companyField(TKvReport* report, const QString& field) {
    // The first "Company" source that has rows answers with row 0. An unknown field, an empty
    // dataset or a missing source all give an invalid QVariant.
    for (const TKvReportSource& s : report->extraDatasets())
        if (s.name == QLatin1String("Company") && s.dataset && !s.dataset->isEmpty()) {
            const int i = s.dataset->fieldIndex(field);
            return i < 0 ? QVariant() : s.dataset->value(0, i);
        }
    return QVariant();
}

// The company profile is process-wide; each test sets its own and gives the old one back.
class CompanyScope {
public:
    // The whole profile is saved by value before the name, address and phone are set and the logo
    // is cleared, so no earlier logo reaches the preview.
    CompanyScope() : m_saved(CompanyProfile()) {
        CompanyProfile().Company[cpNama] = QStringLiteral("Toko Sumber Rejeki");
        CompanyProfile().Company[cpAlamat] = QStringLiteral("Jl. Kenanga 12, Malang");
        CompanyProfile().Company[cpTelp] = QStringLiteral("0341-556677");
        CompanyProfile().Logo.clear();
    }
    ~CompanyScope() { CompanyProfile() = m_saved; }
    // Copying is deleted: a copy would restore the saved profile a second time from its own
    // destructor.
    CompanyScope(const CompanyScope&) = delete;
    CompanyScope& operator=(const CompanyScope&) = delete;

private:
    TCompanyProfile m_saved;
};

// --- list screens ----------------------------------------------------------------------------

class ListReportTest : public ListScreenTest<TfrmDataJabatan> {
protected:
    // Three positions are listed, and the user name is set so the report can print it.
    void SetUp() override {
        ShopDbTest::SetUp();
        db()->Execute(QStringLiteral("delete from karyawan"));
        db()->Execute(QStringLiteral("delete from jabatan"));
        db()->Execute(QStringLiteral("insert into jabatan (id, nama) values (1, 'Kasir Utama'), "
                                     "(2, 'Kepala Gudang'), (3, 'Sopir Ekspedisi')"));
        grant(AllRights);
        CurrentUser().nama = QStringLiteral("Rina Wulandari");
    }

    // Rights are kept per menu id, so only this screen's entry is replaced and other screens keep
    // what the fixture left.
    static void grant(THakSet rights) { CurrentUser().hak[TfrmDataJabatan::MenuId] = rights; }

    // The positions list with its report reading the shipped template.
    TfrmDataJabatan* openJabatan() {
        // The report is first checked to use DataJabatan.fr3, and is then pointed at that file in
        // the sources, so the preview works from the shipped template.
        TfrmDataJabatan* f = openList();
        EXPECT_TRUE(f->report() != nullptr);
        EXPECT_EQ(QFileInfo(f->report()->FileName).fileName(), QStringLiteral("DataJabatan.fr3"));
        f->report()->FileName = sourceTemplate(f->report()->FileName);
        return f;
    }

    // As a member the scope is built before SetUp runs and puts the old profile back when the
    // fixture is destroyed.
    CompanyScope company;
};

TEST_F(ListReportTest, PratinjauShowsTheListInsideTheScreen) {
    TfrmDataJabatan* f = openJabatan();
    ASSERT_TRUE(f->btnCetak->isVisible());
    ASSERT_TRUE(f->_Cetak->isEnabled());

    // The preview is embedded in pnlData and fills its contentsRect. No modal window opens, and
    // the text holds the company, the title, the three rows and the user.
    QTest::mouseClick(f->btnCetak, Qt::LeftButton);

    ASSERT_TRUE(f->report()->IsShowing());
    TKvReportPreview* preview = f->report()->preview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->parentWidget(), f->pnlData);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->geometry(), f->pnlData->contentsRect());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "embedded, not a window of its own";

    const QString text = previewText(f->report());
    for (const char* part : {"Toko Sumber Rejeki", "Jl. Kenanga 12, Malang", "0341-556677", "Data Jabatan",
                             "Kasir Utama", "Kepala Gudang", "Sopir Ekspedisi", "Rina Wulandari"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_EQ(f->report()->variable(QStringLiteral("Judul")).toString(), QStringLiteral("Data Jabatan"));
    EXPECT_EQ(companyField(f->report(), QStringLiteral("NamaPerusahaan")).toString(),
              QStringLiteral("Toko Sumber Rejeki"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('/')).toStdString();

    // The preview follows the panel's size.
    f->resize(f->width() + 120, f->height() + 60);
    QCoreApplication::processEvents();
    EXPECT_EQ(preview->geometry(), f->pnlData->contentsRect());
}

TEST_F(ListReportTest, PratinjauRereadsTheListFirst) {
    TfrmDataJabatan* f = openJabatan();
    // A row inserted after the list was opened shows in the preview, and the footer counts 4, so
    // printing reads the list again first.
    db()->Execute(QStringLiteral("insert into jabatan (id, nama) values (4, 'Satpam Malam')"));
    f->_Cetak->trigger();
    EXPECT_TRUE(previewText(f->report()).contains(QStringLiteral("Satpam Malam")));
    EXPECT_EQ(f->ftrDaftar->text(), QStringLiteral("4 data"));
}

TEST_F(ListReportTest, AnEmptyListPreviewsNothing) {
    db()->Execute(QStringLiteral("delete from jabatan"));
    TfrmDataJabatan* f = openJabatan();
    // With no rows the Cetak action is disabled. Calling the handler directly and pressing Ctrl+P
    // both do nothing: no preview, no modal window, no message.
    EXPECT_FALSE(f->_Cetak->isEnabled());
    ModalWatch watch;
    RunCommand([f] { f->CetakExecute(); });
    QTest::keyClick(f->dbgDaftar, Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(f->report()->IsShowing());
    EXPECT_TRUE(watch.seen.isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(ListReportTest, PrintingNeedsThePrintRightAndTheStatusRight) {
    const QString command = QStringLiteral("Anda tidak diperkenankan mengakses perintah ini");
    const QString menu = QStringLiteral("Anda tidak diperkenankan mengakses menu ini");
    struct Case {
        const char* name;
        THakSet rights;
        bool frameOnly; // the frame's own handler, without the screen's check in front of it
        QString message;
    };
    // The first two cases go through the screen's own check and get the command message. The third
    // calls the base handler through a qualified call, which skips the screen's override, and gets
    // the menu message.
    const Case cases[] = {
        {"no print right", haStatus | haTambah | haUbah | haHapus, false, command},
        {"print right without the status right", haCetak, false, command},
        {"the frame's handler without the print right", haStatus, true, menu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grant(c.rights);
        TfrmDataJabatan* f = openJabatan();
        messages.clear();
        RunCommand([&] {
            if (c.frameOnly)
                f->TfrmDataDtl::CetakExecute();
            else
                f->CetakExecute();
        });
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        EXPECT_FALSE(f->report()->IsShowing());
    }
}

TEST_F(ListReportTest, EscClosesThePreviewFirstAndTheScreenOnTheSecondPress) {
    struct Case {
        const char* name;
        std::function<void(TfrmDataJabatan*)> close;
    };
    // Esc, the screen's close button and the preview's Tutup each close only the preview; the
    // screen stays up until a second Esc on the grid.
    const Case cases[] = {
        {"Esc where the focus is",
         [](TfrmDataJabatan*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
        {"the screen's close button", [](TfrmDataJabatan* f) { f->btnClose->click(); }},
        {"the preview's Tutup",
         [](TfrmDataJabatan* f) { QTest::mouseClick(f->report()->preview()->btnClose, Qt::LeftButton); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmDataJabatan* f = openJabatan();
        f->_Cetak->trigger();
        ASSERT_TRUE(f->report()->IsShowing());
        QPointer<TKvReportPreview> preview = f->report()->preview();
        // The keys go to the pages, not to the grid under them.
        ASSERT_TRUE(preview->isAncestorOf(QApplication::focusWidget()));
        // The down key stays with the preview's pages, so the grid's record number is still 0.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(f->qryDaftar->recNo(), 0);

        c.close(f);
        // The preview is deleted later, not at once, so deferred deletes are run before the
        // QPointer is checked for null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(f->report()->IsShowing());
        EXPECT_TRUE(preview.isNull());
        EXPECT_TRUE(f->isVisible());
        // Focus returns to the grid, which makes the next Esc on the grid close the screen.
        EXPECT_EQ(QApplication::focusWidget(), f->dbgDaftar);

        QTest::keyClick(f->dbgDaftar, Qt::Key_Escape);
        EXPECT_FALSE(f->isVisible());
    }
}

// Ctrl+P previews from the list and, once a preview shows, prints it (its Cetak button says so).
TEST_F(ListReportTest, CtrlPPreviewsFromTheListAndPrintsFromThePreview) {
    int printDialogs = 0;
    // The hook is called in place of the print dialog. It counts its calls and answers false, so
    // no dialog blocks the test.
    TKvReportPreview::setPrintDialogHook([&](QPrinter&) {
        ++printDialogs;
        return false;
    });
    // Restore clears the hook even when an ASSERT ends the test early, so later tests get the
    // normal dialog back.
    struct Restore {
        ~Restore() { TKvReportPreview::setPrintDialogHook({}); }
    } restore;

    TfrmDataJabatan* f = openJabatan();
    QTest::keyClick(f->dbgDaftar, Qt::Key_P, Qt::ControlModifier);
    ASSERT_TRUE(f->report()->IsShowing());
    EXPECT_EQ(printDialogs, 0);

    // Ctrl+P inside a preview prints instead of previewing again. The button is clicked a moment
    // later, so the count is awaited.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return printDialogs == 1; }))
        << "a shortcut clicks its button a moment later";
    EXPECT_TRUE(f->report()->IsShowing());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_FALSE(f->report()->IsShowing());
    // Once the preview is closed, Ctrl+P on the grid previews again and asks for no print dialog.
    QTest::keyClick(f->dbgDaftar, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(f->report()->IsShowing());
    EXPECT_EQ(printDialogs, 1);
}

TEST_F(ListReportTest, ACompanyNameChangedInTheProfileShowsInTheNextPreview) {
    TfrmDataJabatan* f = openJabatan();
    f->_Cetak->trigger();
    ASSERT_TRUE(previewText(f->report()).contains(QStringLiteral("Toko Sumber Rejeki")));

    // The profile is read again for each preview, so the new name replaces the old one both in the
    // text and in the Company row.
    CompanyProfile().Company[cpNama] = QStringLiteral("Toko Rejeki Baru");
    f->_Cetak->trigger();
    const QString text = previewText(f->report());
    EXPECT_TRUE(text.contains(QStringLiteral("Toko Rejeki Baru"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Toko Sumber Rejeki")));
    EXPECT_EQ(companyField(f->report(), QStringLiteral("NamaPerusahaan")).toString(),
              QStringLiteral("Toko Rejeki Baru"));
}

TEST_F(ListReportTest, LayoutOpensTheTemplateInTheDesignerOnlyWithRows) {
    // The designer may write its file: it works on a copy.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("DataJabatan.fr3"));
    // The designer may write its file, so it is handed a copy in a temporary directory, never the
    // template in the sources.
    ASSERT_TRUE(QFile::copy(sourceTemplate(QStringLiteral("DataJabatan.fr3")), copy));

    TfrmDataJabatan* f = openJabatan();
    f->report()->FileName = copy;
    bool shown = false;
    // The callback runs when the designer opens as a modal dialog. It checks the file, the Jabatan
    // section and a rendered row, then closes the designer with Tutup.
    whenModalShows<TKvReportDesigner>([&](TKvReportDesigner* dlg) {
        shown = true;
        EXPECT_EQ(dlg->fileName(), copy);
        EXPECT_TRUE(dlg->mmoTemplate->toPlainText().contains(QStringLiteral("{{#Jabatan}}")));
        dlg->refreshPreview();
        EXPECT_EQ(dlg->previewError(), QString());
        ASSERT_NE(dlg->renderedReport(), nullptr);
        EXPECT_TRUE(dlg->renderedReport()->plainText().contains(QStringLiteral("Kepala Gudang")));
        QTest::mouseClick(dlg->btnTutup, Qt::LeftButton);
    });
    // Ctrl+Shift+F12 on the grid opens the designer.
    QTest::keyClick(f->dbgDaftar, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(messages.texts().isEmpty());

    db()->Execute(QStringLiteral("delete from jabatan"));
    f->_Refresh->trigger();
    // With the rows deleted and the list refreshed, Layout opens nothing. The short wait gives a
    // modal window time to show if one were coming.
    ModalWatch watch;
    f->_Layout->trigger();
    QTest::qWait(60);
    EXPECT_TRUE(watch.seen.isEmpty()) << watch.seen.join(QLatin1Char('/')).toStdString();
}

// --- register screens ------------------------------------------------------------------------

// A register of stock adjustments whose template prints every name it is handed.
class TfrmUjiRegister : public TfrmDataDtlOpt {
public:
    // The report alias Penyesuaian matches the section name in NamesTemplate. The register's date
    // column st.tanggal is what the period filters on.
    explicit TfrmUjiRegister(const QString& templateFile) {
        SetTitle(QStringLiteral("Data Penyesuaian Uji"));
        SetReport(templateFile, QStringLiteral("Penyesuaian"));
        SetBaseSQL(QStringLiteral("select st.nostoktaking, st.tanggal, st.memo from stoktaking st"));
        SetDetail(
            QStringLiteral("select sd.nostoktaking, sd.nourut, sd.namabarang from stoktaking_detail sd"),
            QStringLiteral("sd.nostoktaking"), QStringLiteral("nostoktaking"), QStringLiteral("sd.nourut"));
        TKvRegister r;
        r.document.table = QStringLiteral("stoktaking");
        r.document.keyField = QStringLiteral("nostoktaking");
        r.dateColumn = QStringLiteral("st.tanggal");
        r.orderBy = QStringLiteral("st.nostoktaking");
        SetRegister(r);
    }
};

// Every name a screen hands its template is printed, both as a variable and through the first row
// of the Company dataset, followed by one line per adjustment.
const QString NamesTemplate =
    QStringLiteral("<p>{{NamaPerusahaan}} / {{Judul}} / {{NamaUser}}</p>"
                   "<p>V[{{Tgl1}} - {{Tgl2}}] T[{{Tanggal1}} - {{Tanggal2}}]</p>"
                   "<p>C[{{Company_first.Judul}} / {{Company_first.NamaUser}} / {{Company_first.Tgl1}} - "
                   "{{Company_first.Tgl2}}]</p>"
                   "{{#Penyesuaian}}<p>{{nostoktaking}} {{memo}}</p>{{/Penyesuaian}}");

// There are three adjustments, one at the end of February and two in March. The template is
// written into a temporary directory for each test.
class RegisterReportTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        // The user is cleared first and only the name is set, so the report prints a user no
        // earlier test left behind.
        ClearUser();
        CurrentUser().nama = QStringLiteral("Rina Wulandari");
        db()->Execute(QStringLiteral("delete from stoktaking_detail"));
        db()->Execute(QStringLiteral("delete from stoktaking"));
        db()->Execute(
            QStringLiteral("insert into stoktaking (nostoktaking, tanggal, idtipe, memo, posting) values "
                           "('UJ01', '2024-02-29', 2, 'akhir Februari', 0), "
                           "('UJ02', '2024-03-01', 2, 'awal Maret', 1), "
                           "('UJ03', '2024-03-20', 5, 'opname gudang', 0)"));
        ASSERT_TRUE(dir.isValid());
        templateFile = dir.filePath(QStringLiteral("DataPenyesuaianUji.fr3"));
        QFile file(templateFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(NamesTemplate.toUtf8());
    }
    void TearDown() override { ClearUser(); }

    CompanyScope company;
    TMessageRecorder messages;
    QTemporaryDir dir;
    QString templateFile;
};

TEST_F(RegisterReportTest, TheReportGetsThePeriodTheTitleAndTheUser) {
    TfrmUjiRegister frm(templateFile);
    frm.show();
    // The March period leaves two rows, UJ02 and UJ03; UJ01 falls on 29 February.
    frm.SetPeriod({QDate(2024, 3, 1), QDate(2024, 3, 31)});
    frm.FilterExecute();
    ASSERT_EQ(frm.qryDaftar->recordCount(), 2);

    frm.btnOptCetak->click();

    TKvReport* report = frm.report();
    ASSERT_TRUE(report->IsShowing());
    EXPECT_EQ(report->preview()->parentWidget(), frm.pnlData);
    struct Variable {
        const char* name;
        QVariant value;
    };
    const Variable variables[] = {
        {"Judul", QStringLiteral("Data Penyesuaian Uji")},
        {"Tgl1", QDate(2024, 3, 1)},
        {"Tgl2", QDate(2024, 3, 31)},
        {"Tanggal1", QDate(2024, 3, 1)},
        {"Tanggal2", QDate(2024, 3, 31)},
        {"NamaUser", QStringLiteral("Rina Wulandari")},
        {"NamaPerusahaan", QStringLiteral("Toko Sumber Rejeki")},
    };
    for (const Variable& v : variables) {
        SCOPED_TRACE(v.name);
        const QString name = QString::fromLatin1(v.name);
        EXPECT_EQ(report->variable(name), v.value);
        // The Company row carries the same title, period and user (not the Tanggal pair).
        if (!name.startsWith(QLatin1String("Tanggal")) && name != QLatin1String("NamaPerusahaan")) {
            EXPECT_EQ(companyField(report, name), v.value);
        }
    }
    EXPECT_EQ(companyField(report, QStringLiteral("NamaPerusahaan")).toString(),
              QStringLiteral("Toko Sumber Rejeki"));

    const QString text = previewText(report);
    for (const char* part : {"Toko Sumber Rejeki / Data Penyesuaian Uji / Rina Wulandari",
                             "V[01 Mar 2024 - 31 Mar 2024]", "T[01 Mar 2024 - 31 Mar 2024]",
                             "C[Data Penyesuaian Uji / Rina Wulandari / 01 Mar 2024 - 31 Mar 2024]",
                             "UJ02 awal Maret", "UJ03 opname gudang"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("UJ01")));

    // The next period prints its own dates.
    frm.pnlOptTanggal->btnPrevMonth->click();
    frm.btnOptCetak->click();
    EXPECT_EQ(companyField(report, QStringLiteral("Tgl2")), QVariant(QDate(2024, 2, 29)));
    EXPECT_TRUE(previewText(report).contains(QStringLiteral("UJ01 akhir Februari")));

    // Esc closes the preview, then the screen.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frm, Qt::Key_Escape);
    EXPECT_FALSE(report->IsShowing());
    EXPECT_TRUE(frm.isVisible());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frm, Qt::Key_Escape);
    EXPECT_FALSE(frm.isVisible());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(QLatin1Char('/')).toStdString();
}

// --- report screens --------------------------------------------------------------------------

// A report screen with one report: the stock adjustments of the period.
class TfrmUjiLaporan : public TfrmLap {
public:
    // The menu action only chooses the caption, the file and the alias. The title later reads
    // "Laporan Uji :: Penyesuaian Stok", with the & dropped from the caption.
    explicit TfrmUjiLaporan(const QString& templateFile) {
        SetTitle(QStringLiteral("Laporan Uji"));
        QAction* a = pmLaporan->addAction(QStringLiteral("Penyesuaian &Stok"));
        connect(a, &QAction::triggered, this, [this, templateFile] {
            SetReportCaption(QStringLiteral("Penyesuaian &Stok"));
            SetReportFile(templateFile);
            SetReportAlias(QStringLiteral("Penyesuaian"));
        });
    }

protected:
    // The report query takes the period through PeriodWhere on tanggal and orders the rows by
    // number.
    void BuildReportQuery() override {
        OpenReportQuery(QStringLiteral("select nostoktaking, memo from stoktaking where ") +
                        PeriodWhere(QStringLiteral("tanggal")) + QStringLiteral(" order by nostoktaking"));
    }
};

using LapReportTest = RegisterReportTest;

TEST_F(LapReportTest, TheChosenReportPreviewsInsideTheScreenAndEscClosesItFirst) {
    TfrmUjiLaporan frm(templateFile);
    frm.show();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    // A report must be chosen before Cetak, so the single menu action is triggered first.
    frm.pmLaporan->actions().first()->trigger();
    frm.dtp1->setDate(QDate(2024, 3, 1));
    frm.dtp2->setDate(QDate(2024, 3, 31));

    frm.btnOptCetak->click();

    TKvReport* report = frm.report();
    ASSERT_TRUE(report->IsShowing());
    EXPECT_EQ(report->preview()->parentWidget(), frm.pnlData);
    EXPECT_TRUE(report->preview()->isVisible());
    EXPECT_EQ(report->preview()->geometry(), frm.pnlData->contentsRect());
    const QString text = previewText(report);
    for (const char* part :
         {"Toko Sumber Rejeki / Laporan Uji :: Penyesuaian Stok / Rina Wulandari",
          "C[Laporan Uji :: Penyesuaian Stok / Rina Wulandari / 01 Mar 2024 - 31 Mar 2024]",
          "UJ02 awal Maret", "UJ03 opname gudang"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part << "\n" << text.toStdString();
    EXPECT_TRUE(frm._Cetak->isEnabled());

    // The keys go to the pages; Ctrl+P there prints them.
    ASSERT_TRUE(report->preview()->isAncestorOf(QApplication::focusWidget()));
    int printDialogs = 0;
    TKvReportPreview::setPrintDialogHook([&](QPrinter&) {
        ++printDialogs;
        return false;
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return printDialogs == 1; }));
    // The hook is cleared here by hand; this test has no guard that restores it.
    TKvReportPreview::setPrintDialogHook({});

    // A period without data: the warning, and the preview before it is gone.
    frm.dtp1->setDate(QDate(2024, 4, 1));
    frm.dtp2->setDate(QDate(2024, 4, 30));
    frm.btnOptCetak->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Data tidak ditemukan")});
    EXPECT_FALSE(report->IsShowing());

    frm.dtp1->setDate(QDate(2024, 3, 1));
    frm.btnOptCetak->click();
    ASSERT_TRUE(report->IsShowing());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frm, Qt::Key_Escape);
    EXPECT_FALSE(report->IsShowing());
    EXPECT_TRUE(frm.isVisible());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &frm, Qt::Key_Escape);
    EXPECT_FALSE(frm.isVisible());
}

TEST_F(LapReportTest, LayoutOpensTheDesignerOnlyWhenThePeriodHasData) {
    TfrmUjiLaporan frm(templateFile);
    frm.show();
    frm.pmLaporan->actions().first()->trigger();
    struct Case {
        const char* name;
        QDate from, to;
        QStringList shown;
    };
    // A period with data opens the designer as a modal dialog; one without data opens nothing and
    // shows no message. Either way Cetak stays enabled.
    const Case cases[] = {
        {"period with data", QDate(2024, 3, 1), QDate(2024, 3, 31), {QStringLiteral("TKvReportDesigner")}},
        {"period without data", QDate(2024, 4, 1), QDate(2024, 4, 30), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frm.dtp1->setDate(c.from);
        frm.dtp2->setDate(c.to);
        ModalWatch watch;
        frm.btnOptLayout->click();
        QTest::qWait(60);
        EXPECT_EQ(watch.seen, c.shown);
        EXPECT_TRUE(messages.texts().isEmpty());
        EXPECT_TRUE(frm._Cetak->isEnabled());
    }
}

} // namespace
