/*
 * Builds a report screen on TfrmLap whose query reads stoktaking within the period that
 * PeriodWhere makes from tanggal, and whose PreviewReport only counts calls. The fixture leaves
 * one row, UJL1 dated 2024-03-10, so March has data and April has none. Pressing btnOptCetak for a
 * period without data shows "Data tidak ditemukan" and previews nothing; a period with data
 * previews once. In both cases _Cetak stays enabled, and the dates are handed to the report as
 * Tgl1 and Tanggal2. SetReportCaption replaces the part of the window title after " :: " with the
 * caption without its '&', while reportCaption keeps the '&'.
 */
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "LapForm.h"
#include "TestServer.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QToolButton>

namespace {

// A report of stock adjustments for the period.
class TfrmUjiLap : public TfrmLap {
public:
    TfrmUjiLap() { SetTitle(QStringLiteral("Laporan Uji")); }
    int previews = 0;

protected:
    void BuildReportQuery() override {
        OpenReportQuery(QStringLiteral("select nostoktaking, tanggal from stoktaking where ") +
                        PeriodWhere(QStringLiteral("tanggal")));
    }
    void PreviewReport() override { ++previews; }
};

class LapFormTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        // Rows from earlier runs are removed first, so each test starts with exactly the one UJL
        // row.
        db()->Execute(QStringLiteral("delete from stoktaking where nostoktaking like 'UJL%'"));
        db()->Execute(QStringLiteral("insert into stoktaking (nostoktaking, tanggal, idtipe, posting) "
                                     "values ('UJL1', '2024-03-10', 2, 1)"));
    }
};

TEST_F(LapFormTest, PreviewOnlyWhenThePeriodHasData) {
    struct Case {
        const char* name;
        QDate from, to;
        QStringList messages;
        int previews;
    };
    const Case cases[] = {
        {"period without data",
         QDate(2024, 4, 1),
         QDate(2024, 4, 30),
         {QStringLiteral("Data tidak ditemukan")},
         0},
        {"period with data", QDate(2024, 3, 1), QDate(2024, 3, 31), {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmUjiLap frm;
        frm.show();
        frm.dtp1->setDate(c.from);
        frm.dtp2->setDate(c.to);
        TMessageRecorder messages;

        frm.btnOptCetak->click();

        EXPECT_EQ(messages.texts(), c.messages);
        EXPECT_EQ(frm.previews, c.previews);
        EXPECT_TRUE(frm._Cetak->isEnabled());
        EXPECT_EQ(frm.reportVariables().value(QStringLiteral("Tgl1")).toDate(), c.from);
        EXPECT_EQ(frm.reportVariables().value(QStringLiteral("Tanggal2")).toDate(), c.to);
    }
}

TEST(LapFormTitle, ReportCaptionFollowsTheScreenTitle) {
    TfrmLap frm;
    frm.SetTitle(QStringLiteral("Laporan Stok"));
    frm.show();
    frm.SetReportCaption(QStringLiteral("&Kartu Stok"));
    frm.SetReportCaption(QStringLiteral("Aktivitas &Barang"));
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Laporan Stok :: Aktivitas Barang"));
    EXPECT_EQ(frm.reportCaption(), QStringLiteral("Aktivitas &Barang"));
}

} // namespace
