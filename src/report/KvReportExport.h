#pragma once

#include <QString>
#include <QStringList>

class TKvDataset;
class TKvRenderedReport;

// Exports of a rendered report (its pages) and of a report's main dataset (its rows). Each
// raises EKvError with an Indonesian message when the file cannot be written.
void ExportPdf(const TKvRenderedReport& report, const QString& path);
void ExportOdt(const TKvRenderedReport& report, const QString& path);
void ExportHtml(const TKvRenderedReport& report, const QString& path);
// The visible fields' titles, then each row's display texts; UTF-8, comma separated.
void ExportCsv(TKvDataset& dataset, const QString& path);
// One sheet: a bold title row, then numbers as numbers, dates as dates, the rest as text.
void ExportXlsx(TKvDataset& dataset, const QString& path);
// One picture per page: path itself for a single page, else "name-1.png", "name-2.png" ...
// beside it. format is "PNG" or "JPEG". Returns the files written.
QStringList ExportImages(const TKvRenderedReport& report, const QString& path, const char* format,
                         int dpi = 150);

// Prints on the default printer without a dialog. No printer, a printer that cannot be
// opened or a job the print system refuses raise EKvError with the reason.
void PrintDirect(const TKvRenderedReport& report, const QString& jobName);
