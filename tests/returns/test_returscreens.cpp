// The return and exchange screens as a user drives them: the sales register's "&Retur" opening
// the return on the selected sale, a quantity above what is left cut with its message, the
// return register's posting and delete, the exchange's replacement step and its register.
#include "DataJual.h"
#include "DataPenukaran.h"
#include "DataRetur.h"
#include "KvDocumentOpeners.h"
#include "KvLineGrid.h"
#include "KvReportEngine.h"
#include "KvReports.h"
#include "ListScreenDriver.h"
#include "PenukaranEntry.h"
#include "ReturDocument.h"
#include "ReturEntry.h"
#include "ReturnsFixture.h"
#include "TukarDocument.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>
#include <ostream>

// Declared inside Qt's namespace so that GoogleTest finds this overload by argument-dependent
// lookup and prints a failing QString as quoted text instead of raw bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

QString D(const char* s) {
    return QString::fromUtf8(s);
}

// Covers the purchase (1 March), the sale (5 March) and the documents these tests build on 9 and
// 10 March.
const TKvPeriod March{QDate(2026, 3, 1), QDate(2026, 3, 31)};

// Each test starts from the returns shop. It runs as user 1 and employee 1, with HakSemua on every
// menu from 1 to MenuCount.
class ReturnScreensTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillReturnsShop(db());
        CurrentUser().iduser = 1;
        CurrentUser().idkaryawan = 1;
        for (int menu = 1; menu <= MenuCount; ++menu)
            CurrentUser().hak[menu] = HakSemua;
        // TearDown clears this opener again, so the registration does not outlive the test.
        SetDocumentOpener(TfrmDataReturJual::MenuId, OpenReturJualFor);
    }
    void TearDown() override {
        SetDocumentOpener(TfrmDataReturJual::MenuId, {});
        // Deletes each open TfrmBase window so that no form from one test is still open in the
        // next. The user is cleared only after that.
        for (QWidget* w : OpenForms())
            if (qobject_cast<TfrmBase*>(w))
                delete w;
        ClearUser();
    }

    template <class T> static std::unique_ptr<T> openMarch() {
        // The caller owns the form. Clicking the filter after setting the period makes the
        // register's list query run over March before the test reads it.
        auto frm = std::make_unique<T>();
        frm->show();
        frm->SetPeriod(March);
        frm->btnFilter->click();
        return frm;
    }
    static void typeInCell(TKvLineGrid* grid, int row, const QString& field, const QString& text) {
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(row, grid->columnOf(field)));
        // Only the first character goes to the grid, which opens the cell editor. The rest is
        // typed into that editor, and Return commits the cell, which is when the document checks
        // the quantity. The ASSERT only leaves this helper, not the calling test.
        QTest::keyClicks(grid, text.left(1));
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(cell && grid->isEditing()) << text.toStdString();
        QTest::keyClicks(cell, text.mid(1));
        QTest::keyClick(cell, Qt::Key_Return);
    }
    static QString plain(const QString& sql) { return PlainScalar(db(), sql); }
    // The first row of a grid as it shows: "caption=text" of every shown column, in order.
    static QString shownRow(QTableView* view) {
        QStringList cells;
        QHeaderView* header = view->horizontalHeader();
        // Walks the header in visual order and skips hidden sections, so the text follows what the
        // user sees even if columns were moved.
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            if (header->isSectionHidden(column))
                continue;
            cells << view->model()->headerData(column, Qt::Horizontal).toString() + QLatin1Char('=') +
                         view->model()->index(0, column).data().toString();
        }
        return cells.join(QStringLiteral("; "));
    }
    // The list report ("Pratinjau") over the register's period, rendered from the template.
    static void expectReport(TfrmDataDtlOpt* frm, const char* file, const QStringList& expected) {
        SCOPED_TRACE(file);
        // A local recorder catches anything shown while printing, and any message there fails the
        // test. The template path is then pointed at REPORT_DIR, after checking the configured
        // name ends in the same file, so the rendered text comes from the template in the source
        // tree.
        TMessageRecorder quiet;
        frm->_Cetak->trigger();
        EXPECT_TRUE(quiet.texts().isEmpty()) << quiet.last().toStdString();
        ASSERT_TRUE(frm->report()->Dataset && !frm->report()->Dataset->isEmpty());
        EXPECT_TRUE(frm->report()->FileName.endsWith(QString::fromLatin1(file) + QStringLiteral(".fr3")));
        frm->report()->FileName =
            QStringLiteral(REPORT_DIR "/") + QString::fromLatin1(file) + QStringLiteral(".fr3");
        const auto rendered = frm->report()->Render();
        ASSERT_TRUE(rendered);
        const QString text = rendered->plainText();
        for (const QString& e : expected)
            EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
        frm->report()->ClosePreview();
    }

    // Collects every message the screens show during the test. It also answers the next
    // confirmation through setNextAnswer.
    TMessageRecorder messages;
};

TEST_F(ReturnScreensTest, TheSalesRegistersReturOpensTheReturnOnTheSelectedSale) {
    auto sales = openMarch<TfrmDataJual>();
    ASSERT_TRUE(sales->qryDaftar->locate(D("nonota"), D("JL01")));
    ASSERT_TRUE(sales->_Retur->isEnabled());
    bool shown = false;
    whenModalShows<TfrmReturJual>([&](TfrmReturJual* f) {
        shown = true;
        EXPECT_EQ(f->windowTitle(), D("Retur Jual"));
        EXPECT_EQ(f->edtSumber->objectName(), D("edtNoNota"));
        EXPECT_EQ(f->edtSumber->text(), D("JL01"));
        EXPECT_EQ(f->edtPihak->text(), D("Toko Satu"));
        EXPECT_EQ(f->edtGudangRetur->text(), D("Toko"));
        EXPECT_EQ(f->edtKaryawan->text(), D("Sari"));
        // The goods are added through the document, and the grid follows it. The line takes the
        // sale's unit, Box.
        f->document()->SetGoods({}, D("B01"));
        EXPECT_EQ(f->dbgTemp->value(0, D("satuan")).toString(), D("Box"));
        // Three boxes exceed the 2 boxes sold, so the entry is refused and the cell is cut back to
        // 2.
        typeInCell(f->dbgTemp, 0, D("qty"), D("3"));
        EXPECT_EQ(messages.texts(), QStringList{D("Qty melebihi stok penjualan")});
        EXPECT_EQ(f->dbgTemp->value(0, D("qty")).value<Decimal>(), Decimal(2));
        messages.clear();
        QTest::keyClick(f->dbgTemp, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(messages.texts(), QStringList{D("Data telah disimpan.")});
    });
    sales->_Retur->trigger();
    EXPECT_TRUE(shown);
    // The number is the first one drawn, since the fixture resets tempnomor. 2 boxes are 24
    // pieces, and 11,400 a box over 12 pieces gives 950, entered in warehouse 1 as kind 6.
    EXPECT_EQ(CardRows(db(), D("RJ0000001")), D("B01:1:24@950:0@0:6"));
    EXPECT_EQ(plain(D("select retur from jual where nonota = 'JL01'")), D("1"));

    auto returns = openMarch<TfrmDataReturJual>();
    EXPECT_EQ(returns->windowTitle(), D("Data Retur Jual"));
    ASSERT_EQ(returns->qryDaftar->recordCount(), 0) << "dated today, after March";
    returns->SetPeriod({QDate(2026, 3, 1), QDate::currentDate().addDays(1)});
    returns->btnFilter->click();
    ASSERT_EQ(returns->qryDaftar->recordCount(), 1);
    // Only the first three shown columns are compared. Qty Retur shows the line's own unit, so 2
    // boxes read 2.
    EXPECT_EQ(shownRow(returns->dbgDtl).section(QStringLiteral("; "), 0, 2),
              D("Kode Barang=SBN; Nama Barang=Sabun; Qty Retur=2"));
    expectReport(returns.get(), "DataReturJual", {D("RJ0000001"), D("Toko Satu"), D("Sabun")});
}

TEST_F(ReturnScreensTest, TheReturnRegisterPostsUnpostsAndDeletes) {
    {
        // Saved from the document itself, so the register opens on a posted purchase return of 1
        // piece of tea.
        TReturDocument doc(ReturBeliKind(), db());
        doc.New(QDateTime(QDate(2026, 3, 9), QTime()));
        doc.SetSource(D("BL01"));
        doc.SetKaryawan(1, D("Sari"));
        doc.SetGoods({}, D("B02"));
        doc.SetQty(D("B02"), Decimal(1));
        doc.Save();
    }
    auto frm = openMarch<TfrmDataReturBeli>();
    EXPECT_EQ(frm->windowTitle(), D("Data Retur Beli"));
    ASSERT_EQ(frm->qryDaftar->recordCount(), 1);
    EXPECT_EQ(frm->qryDtl->recordCount(), 1);
    // A posted row offers only unposting, and edit and delete stay off until it is unposted.
    EXPECT_EQ(frm->_Posting->text(), D("&Unposting"));
    EXPECT_FALSE(frm->_Edit->isEnabled());
    EXPECT_FALSE(frm->_Delete->isEnabled());

    expectReport(frm.get(), "DataReturBeli", {D("RB0000001"), D("PT Sumber"), D("Teh")});

    // Unposting from the register takes the return's rows off the card and enables delete.
    frm->btnOptPosting->click();
    EXPECT_EQ(CardRows(db(), D("RB0000001")), QString());
    EXPECT_EQ(frm->_Posting->text(), D("&Posting"));
    EXPECT_TRUE(frm->_Delete->isEnabled());

    // Answers yes to the delete confirmation. With the only return gone, the purchase's retur flag
    // goes back to 0.
    messages.setNextAnswer(true);
    frm->_Hapus->trigger();
    EXPECT_EQ(frm->qryDaftar->recordCount(), 0);
    EXPECT_EQ(plain(D("select retur from beli where nofaktur = 'BL01'")), D("0"));
}

TEST_F(ReturnScreensTest, TheExchangeRegisterAndTheReplacementStep) {
    QString no;
    {
        TTukarDocument doc(TukarPelangganKind(), db());
        doc.New(QDateTime(QDate(2026, 3, 10), QTime()));
        doc.SetSource(D("JL01"));
        doc.SetKaryawan(1, D("Sari"));
        doc.SetGudangBS(2, D("BS"));
        doc.SetGoods(TTukarSide::GiveBack, {}, D("B01"));
        // 12 pieces of soap given back, which at 950 a piece is the 11,400 shown as the BS total.
        doc.SetQty(TTukarSide::GiveBack, D("B01"), Decimal(12));
        no = doc.Save();
    }
    auto frm = openMarch<TfrmDataPenukaranBarangPembeli>();
    EXPECT_EQ(frm->windowTitle(), D("Data Penukaran Barang Pelanggan"));
    ASSERT_EQ(frm->qryDaftar->recordCount(), 1);
    EXPECT_EQ(frm->qryDtl->recordCount(), 1);
    EXPECT_EQ(frm->qryDtlPenukaran->recordCount(), 0);
    EXPECT_TRUE(frm->_Tukar->isEnabled());

    bool shown = false;
    whenModalShows<TfrmPenukaranBarangPembeli>([&](TfrmPenukaranBarangPembeli* f) {
        shown = true;
        EXPECT_TRUE(f->lblNoPenukaran->isVisible());
        EXPECT_EQ(f->lblNoPenukaran->text(), D("No Penukaran : ") + no);
        EXPECT_TRUE(f->chkTglPenukaran->isChecked());
        EXPECT_FALSE(f->chkTglPenukaran->isEnabled());
        EXPECT_TRUE(f->dbgTemp->isReadOnly());
        EXPECT_TRUE(f->pnlGudangStandard->isVisible());
        // Totals are shown with a dot for thousands and a comma for decimals.
        EXPECT_EQ(f->edtTotalBS->text(), D("11.400,00"));
        f->document()->SetGudangStandard(1, D("Toko"));
        f->document()->SetGoods(TTukarSide::Replacement, {}, D("B02"));
        // 12 pieces of tea at 11,000 a box total 11,000. The difference is 11,400 − 11,000 = 400.
        typeInCell(f->dbgGudangStandard, 0, D("qty"), D("12"));
        EXPECT_EQ(f->edtTotalStandard->text(), D("11.000,00"));
        EXPECT_EQ(f->edtSelisih->text(), D("400,00"));
        QTest::keyClick(f->dbgGudangStandard, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(messages.last(), D("Data telah disimpan."));
    });
    frm->_Tukar->trigger();
    EXPECT_TRUE(shown);
    // The give-back enters warehouse 2 as kind 9, and the replacement leaves Toko as kind 10.
    // 11,000 over 12 pieces is 916.67, recorded as 917.
    EXPECT_EQ(CardRows(db(), no), D("B01:2:12@950:0@0:9 B02:1:0@0:12@917:10"));
    ASSERT_TRUE(frm->qryDaftar->locate(TukarPelangganKind().keyField, no));
    // Once the replacement step is saved, _Tukar stays off for that exchange.
    EXPECT_FALSE(frm->_Tukar->isEnabled()) << "the replacement is recorded once";
    EXPECT_EQ(frm->qryDtlPenukaran->recordCount(), 1);
    EXPECT_EQ(
        shownRow(frm->dbgDtlPenukaran),
        D("Penukaran | Kode=TEH; Penukaran | Nama Barang=Teh; Penukaran | Qty=12; Penukaran | Satuan=Pcs;"
          " Penukaran | Harga=917,00"));

    // The category filter selects exchanges by their replacement goods.
    frm->SetCategory(frm->chkBarang, D("B01"), D("Sabun"));
    // Soap was only given back, never used as a replacement, so filtering by soap finds nothing.
    // Unchecking the box lifts the filter again.
    EXPECT_EQ(frm->qryDaftar->recordCount(), 0);
    frm->SetCategory(frm->chkBarang, D("B02"), D("Teh"));
    EXPECT_EQ(frm->qryDaftar->recordCount(), 1);
    frm->chkBarang->setChecked(false);
    EXPECT_EQ(frm->qryDaftar->recordCount(), 1);

    // The list report: one row per pair of a give-back and a replacement line.
    EXPECT_EQ(plain(QStringLiteral("select count(*) from (%1) r").arg(frm->ReportSQL(March))), D("1"));
    expectReport(frm.get(), "DataPenukaranBarangPelanggan", {D("Sabun"), D("Teh"), D("950"), D("917")});
}

// Saving an exchange says what is missing first, then that nothing is given back; a give-back
// above what the purchase holds is cut with its warning; nothing is written until it is whole.
TEST_F(ReturnScreensTest, TheSupplierExchangeEntryTellsWhatIsMissing) {
    TfrmPenukaranBarangSupplier f;
    // An empty source prepares a new document. The invoice-number box is checked and the
    // replacement panel is hidden until there is a give-back.
    f.PrepareDocument(QString());
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_TRUE(f.chkNoFaktur->isChecked());
    EXPECT_FALSE(f.lblNoPenukaran->isVisible());
    EXPECT_FALSE(f.pnlGudangStandard->isVisible());

    // Ctrl+S with nothing filled in stops at the first missing field, the supplier.
    QTest::keyClick(f.dbgTemp, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.last(), D("Supplier harus diisi"));
    f.document()->SetSource(D("BL01"));
    f.document()->SetGudangBS(2, D("BS"));
    // The header widgets are refreshed from the document, since the source was set on the document
    // and not through the screen.
    f.showHeader();
    EXPECT_EQ(f.edtNoFaktur->text(), D("INV-77")) << "the supplier's invoice number";
    EXPECT_EQ(f.edtPihak->text(), D("PT Sumber"));
    QTest::keyClick(f.dbgTemp, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.last(), TTukarDocument::EmptyGiveBackMessage());

    f.document()->SetGoods(TTukarSide::GiveBack, {}, D("B01"));
    // The purchase brought 10 boxes, or 120 pieces. Asking for 200 is refused and the cell is cut
    // to 120, and no exchange row is written.
    typeInCell(f.dbgTemp, 0, D("qty"), D("200"));
    EXPECT_EQ(messages.last(), D("Qty melebihi qty yg dijual"));
    EXPECT_EQ(f.dbgTemp->value(0, D("qty")).value<Decimal>(), Decimal(120));
    EXPECT_EQ(plain(D("select count(*) from penukaran_supplier")), D("0"));
}

} // namespace
