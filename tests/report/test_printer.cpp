// Direct printing on the test printer, as the till prints its receipts: Qt must see the test
// printer as the default, and what it prints there must come out as a PDF with the same text.
#include "PrintQt.h"
#include "TestPrinter.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>
#include <gtest/gtest.h>

TEST(TestPrinter, IsTheDefaultPrinter) {
    SKIP_WITHOUT_TEST_PRINTER();
    EXPECT_EQ(QPrinterInfo::defaultPrinter().printerName(), TestPrinterName());
    EXPECT_TRUE(QPrinterInfo::availablePrinterNames().contains(TestPrinterName()));
}

TEST(TestPrinter, DirectPrintComesOutAsPdfWithTheText) {
    SKIP_WITHOUT_TEST_PRINTER();
    const QStringList before = PrintedPdfs();

    QPrinter printer(QPrinterInfo::defaultPrinter());
    ASSERT_TRUE(printer.isValid());
    // Native, not Qt's own PDF writer: the job must go through the print server.
    ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    printer.setDocName(QStringLiteral("Struk uji"));
    QTextDocument doc;
    doc.setHtml(QStringLiteral("<p>TOKO LUMBARA</p><p>KOPI SUSU 2 x 12.500 = 25.000</p>"
                               "<p>Terima kasih, nomor uji 4711-CETAK</p>"));
    doc.print(&printer);
    EXPECT_EQ(printer.printerState(), QPrinter::Idle);

    const QString pdf = WaitForPrintedPdf(before);
    ASSERT_FALSE(pdf.isEmpty());
    // The job title names the file, so the tests can tell documents apart by name.
    EXPECT_TRUE(QFileInfo(pdf).fileName().endsWith(QStringLiteral("-Struk_uji.pdf"))) << pdf.toStdString();
    const QString text = PdfText(pdf);
    for (const char* line : {"TOKO LUMBARA", "KOPI SUSU 2 x 12.500 = 25.000", "nomor uji 4711-CETAK"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line << " is not in:\n" << text.toStdString();
}
