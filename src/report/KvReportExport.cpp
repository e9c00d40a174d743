/*
 * Writes a laid-out report or a raw dataset to files, and sends a report to the default printer.
 * PDF, ODT, HTML, page images and printing all draw on a TKvRenderedReport, so they keep its page
 * breaks. CSV and XLSX instead read the dataset row by row through the same list of visible,
 * non-binary fields. Every failure ends in an EKvError. PDF and XLSX are first written to a
 * ".part" scratch file that is then renamed onto the target, while CSV and HTML go through a
 * QSaveFile commit.
 */
#include "KvReportExport.h"

#include "Decimal.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvReportEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTextDocumentWriter>

#include <xlsxwriter.h>

namespace {

// The message names the path with native separators and adds the reason on a second line only when
// one is given.
[[noreturn]] void cannotWrite(const QString& path, const QString& reason = QString()) {
    QString message = QStringLiteral("File tidak bisa ditulis: ") + QDir::toNativeSeparators(path);
    if (!reason.isEmpty())
        message += QStringLiteral("\n") + reason;
    throw EKvError(message);
}

// QSaveFile writes to a temporary file and replaces path only on commit. A failed open or a short
// write skips the commit, so nothing half-written takes the name.
void writeWhole(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        cannotWrite(path, file.errorString());
}

// Columns follow the dataset's field order, leaving out hidden fields and blob or byte fields, so
// CSV and XLSX get the same columns.
QList<int> visibleFields(const TKvDataset& ds) {
    QList<int> out;
    for (int c = 0; c < ds.fieldCount(); ++c)
        if (ds.fieldDef(c).visible && ds.fieldDef(c).type != ftBlob && ds.fieldDef(c).type != ftBytes)
            out << c;
    return out;
}

QString fieldTitle(const TKvFieldDef& f) {
    return f.displayLabel.isEmpty() ? f.name : f.displayLabel;
}

// A cell is quoted only when it holds a comma, quote or line break, and its quotes are doubled:
// a"b,c becomes "a""b,c".
QString csvCell(QString text) {
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r')) {
        text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + text + u'"';
    }
    return text;
}

} // namespace

void ExportPdf(const TKvRenderedReport& report, const QString& path) {
    // Written to a scratch file first, so that a failure never leaves half a PDF under the name.
    const QString scratch = path + QStringLiteral(".part");
    {
        QPdfWriter writer(scratch);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("Lumbara POS"));
        writer.setPageLayout(report.pageLayout());
        QPainter painter;
        if (!painter.begin(&writer))
            cannotWrite(path);
        report.paintAll(painter, writer);
        painter.end();
    }
    // QFile::rename does not overwrite an existing file, so the old file is removed first.
    QFile::remove(path);
    // An empty scratch file also counts as failure, and the scratch is deleted so no ".part" file
    // is left behind.
    if (!QFileInfo(scratch).size() || !QFile::rename(scratch, path)) {
        QFile::remove(scratch);
        cannotWrite(path);
    }
}

// Only the body document is written, so the page header and footer are not in the ODT.
void ExportOdt(const TKvRenderedReport& report, const QString& path) {
    QTextDocumentWriter writer(path, "odf");
    if (!writer.write(report.bodyDocument()))
        cannotWrite(path, writer.device() ? writer.device()->errorString() : QString());
}

void ExportHtml(const TKvRenderedReport& report, const QString& path) {
    writeWhole(path, report.html().toUtf8());
}

// Cells use ReportFieldText, so numbers appear with the workstation's separators exactly as the
// report shows them. Such text may contain commas, which csvCell then quotes. Lines end in CRLF.
void ExportCsv(TKvDataset& dataset, const QString& path) {
    const QList<int> fields = visibleFields(dataset);
    QString text;
    QStringList cells;
    for (int c : fields)
        cells << csvCell(fieldTitle(dataset.fieldDef(c)));
    text += cells.join(u',') + QStringLiteral("\r\n");
    for (int r = 0; r < dataset.recordCount(); ++r) {
        cells.clear();
        for (int c : fields)
            cells << csvCell(ReportFieldText(dataset, r, c));
        text += cells.join(u',') + QStringLiteral("\r\n");
    }
    // The byte-order mark makes spreadsheet programs read the file as UTF-8.
    writeWhole(path, QByteArray("\xEF\xBB\xBF") + text.toUtf8());
}

void ExportXlsx(TKvDataset& dataset, const QString& path) {
    const QString scratch = path + QStringLiteral(".part");
    const QByteArray name = QFile::encodeName(scratch);
    lxw_workbook* book = workbook_new(name.constData());
    if (!book)
        cannotWrite(path);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Data");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format* dateTimeFormat = workbook_add_format(book);
    format_set_num_format(dateTimeFormat, "dd/mm/yyyy hh:mm");
    lxw_format* numberFormat = workbook_add_format(book);
    // Non-integer numbers show thousands separators and up to four decimals; integer fields get no
    // format at all.
    format_set_num_format(numberFormat, "#,##0.####");

    const QList<int> fields = visibleFields(dataset);
    for (int i = 0; i < fields.size(); ++i) {
        const QByteArray title = fieldTitle(dataset.fieldDef(fields[i])).toUtf8();
        worksheet_write_string(sheet, 0, lxw_col_t(i), title.constData(), bold);
    }
    for (int r = 0; r < dataset.recordCount(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (int i = 0; i < fields.size(); ++i) {
            const int c = fields[i];
            const lxw_col_t col = lxw_col_t(i);
            const QVariant& v = dataset.value(r, c);
            // Invalid or null values leave the cell empty rather than writing zero or an empty
            // string.
            if (!v.isValid() || v.isNull())
                continue;
            const TFieldType type = dataset.fieldDef(c).type;
            if (IsNumericField(type)) {
                // A spreadsheet cell holds a double whatever we do; this is the one place we convert.
                const double number = v.metaType() == QMetaType::fromType<Decimal>()
                                          ? v.value<Decimal>().toDouble()
                                          : v.toDouble();
                worksheet_write_number(sheet, row, col, number,
                                       IsIntegerField(type) ? nullptr : numberFormat);
            } else if (type == ftDate || type == ftDateTime) {
                // A date field becomes midnight of that day, so only the date part shows under
                // dateFormat.
                const QDateTime dt = type == ftDate ? v.toDate().startOfDay() : v.toDateTime();
                lxw_datetime when{dt.date().year(), dt.date().month(),  dt.date().day(),
                                  dt.time().hour(), dt.time().minute(), double(dt.time().second())};
                worksheet_write_datetime(sheet, row, col, &when,
                                         type == ftDate ? dateFormat : dateTimeFormat);
            } else {
                const QByteArray text = dataset.displayText(r, c).toUtf8();
                worksheet_write_string(sheet, row, col, text.constData(), nullptr);
            }
        }
    }
    // workbook_close writes the scratch file and frees the book, so its result decides success.
    const lxw_error result = workbook_close(book);
    QFile::remove(path);
    if (result != LXW_NO_ERROR || !QFile::rename(scratch, path)) {
        QFile::remove(scratch);
        cannotWrite(path, QString::fromUtf8(lxw_strerror(result)));
    }
}

QStringList ExportImages(const TKvRenderedReport& report, const QString& path, const char* format, int dpi) {
    QStringList files;
    const QFileInfo info(path);
    for (int page = 0; page < report.pageCount(); ++page) {
        // A single page is written to path itself. With three pages, out/rep.png becomes
        // out/rep-1.png, out/rep-2.png and out/rep-3.png. The 90 passed to save is the quality.
        const QString file = report.pageCount() == 1 ? path
                                                     : info.path() + u'/' + info.completeBaseName() + u'-' +
                                                           QString::number(page + 1) + u'.' + info.suffix();
        if (!report.pageImage(page, dpi).save(file, format, 90))
            cannotWrite(file);
        files << file;
    }
    return files;
}

void PrintDirect(const TKvRenderedReport& report, const QString& jobName) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw EKvError(QStringLiteral("Tidak ada printer yang terpasang sebagai printer utama."));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(jobName);
    // Full-page mode puts the painter's origin at the paper corner, matching pageLayout's lack of
    // printer margins.
    printer.setFullPage(true);
    // If the printer rejects the whole layout, at least the paper size is set.
    if (!printer.setPageLayout(report.pageLayout()))
        printer.setPageSize(report.pageLayout().pageSize());
    QPainter painter;
    if (!painter.begin(&printer) || printer.printerState() == QPrinter::Error)
        throw EKvError(QStringLiteral("Printer \"%1\" tidak bisa dipakai.").arg(info.printerName()));
    report.paintAll(painter, printer);
    const bool ended = painter.end();
    // The printer state is checked again after end, so an error raised during the job also throws.
    if (!ended || printer.printerState() == QPrinter::Error)
        throw EKvError(QStringLiteral("Printer \"%1\" menolak pekerjaan cetak.").arg(info.printerName()));
}
