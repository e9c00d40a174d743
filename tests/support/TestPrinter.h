#pragma once

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// The test printer that test.sh starts (scripts/throwaway-printer.sh): a PDF queue that is the
// default printer; every job it prints lands as a PDF in LUMBARA_TEST_PRINT_DIR.

// The folder the printed PDFs land in; empty when there is no test printer.
QString TestPrintDir();

// The queue's name, which Qt reports as the default printer.
QString TestPrinterName();

// The PDFs in the print folder now: take this before printing and pass it to WaitForPrintedPdf.
QStringList PrintedPdfs();

// The path of the PDF that appeared since `before` once it is completely written (the printer
// works after the print call has returned); empty, with a failure added, when none came within
// timeoutMs or when more than one did (tests that print must not share the printer at once).
QString WaitForPrintedPdf(const QStringList& before, int timeoutMs = 20000);

// The text of a PDF as `pdftotext -layout` gives it (empty, with a failure added, on an error).
QString PdfText(const QString& path);

// Whether CUPS_SERVER names a print server that is not there, as the CTest entries that test the
// paths without any printer arrange.
bool NoPrintServer();

// Skips the calling test, with the reason, when there is no test printer.
#define SKIP_WITHOUT_TEST_PRINTER()                                                                          \
    do {                                                                                                     \
        if (TestPrintDir().isEmpty())                                                                        \
            GTEST_SKIP() << "No test printer (LUMBARA_TEST_PRINT_DIR is not set): run through ./test.sh "    \
                            "as root or with password-less sudo";                                            \
    } while (false)
