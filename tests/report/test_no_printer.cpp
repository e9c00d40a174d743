// A workstation without any printer: Qt offers none, and a printer made from the missing
// default cannot start a print, so direct printing must check for a printer first.
#include "TestPrinter.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <gtest/gtest.h>

class NoPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        if (!NoPrintServer())
            GTEST_SKIP() << "Meant for CTest's test_no_printer, which points CUPS_SERVER at a missing socket";
    }
};

TEST_F(NoPrinter, QtOffersNone) {
    EXPECT_TRUE(QPrinterInfo::defaultPrinter().isNull());
    EXPECT_TRUE(QPrinterInfo::availablePrinters().isEmpty());
    EXPECT_TRUE(QPrinterInfo::defaultPrinterName().isEmpty());
}

TEST_F(NoPrinter, DirectPrintCannotStart) {
    QPrinter printer(QPrinterInfo::defaultPrinter());
    // Qt falls back to its own PDF writer, which has no file to write to: nothing is printed and
    // nothing says so unless the caller checks.
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    QPainter painter;
    EXPECT_FALSE(painter.begin(&printer));
}
