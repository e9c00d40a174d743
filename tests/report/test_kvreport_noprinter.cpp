#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvReports.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QFile>
#include <QTemporaryDir>

// Printing straight to the default printer where there is none: the caller gets the reason
// (the entry screens show it and keep the saved document), and the run still ends properly.
class KvReportNoPrinterTest : public DbTest {};

TEST_F(KvReportNoPrinterTest, PrintingWithoutAPrinterRaisesTheReasonToTheCaller) {
    TKvDataset ds(db());
    ds.setSQL(QStringLiteral("select 'B001' kode"));
    QTemporaryDir dir;
    TKvReport report;
    report.FileName = dir.filePath(QStringLiteral("Nota.fr3"));
    {
        QFile file(report.FileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{{#Nota}}<p>{{kode}}</p>{{/Nota}}");
    }
    report.Alias = QStringLiteral("Nota");
    report.Dataset = &ds;
    int afterShow = 0;
    report.OnAfterShow = [&](TKvReport&) { ++afterShow; };
    try {
        report.Print();
        FAIL() << "printed without a printer";
    } catch (const EKvError& e) {
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(afterShow, 1);
    EXPECT_FALSE(report.IsShowing());
}
