#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QPainter;
class QPagedPaintDevice;
class QTextDocument;
class QThread;
class TKvDataset;
class TKvPreparedReport;

// The paper a template asks for with <meta name="paper"> and <meta name="margins">.
struct TKvPaper {
    QSizeF sizeMm{210, 297};
    QMarginsF marginsMm{10, 10, 10, 10}; // left, top, right, bottom
    bool roll = false;                   // a roll: one page, as long as its content
};
TKvPaper ParsePaper(const QString& templateText);

struct TKvReportVariable {
    QString name;
    QVariant value;
};

struct TKvReportSource {
    QString name;
    TKvDataset* dataset = nullptr; // read by row index; its current row is left alone
};

// Everything a template is filled with.
struct TKvReportInput {
    QString templateText;
    QList<TKvReportVariable> variables;
    QList<TKvReportSource> datasets; // the main dataset first
    QByteArray logo;                 // image bytes behind {{Logo}}; empty when there is none
    QDateTime printedAt;             // {{TanggalCetak}}; now when invalid
    // Only the main dataset's first rows (the first pages of a long report, shown while the
    // whole is laid out); its sums and count still cover every row. Below 0: every row.
    int rowLimit = -1;
};

// A filled template laid out into pages. Lays out once at a fixed resolution, so that the
// preview, the printer, the PDF and the page images show the same line and page breaks.
class TKvRenderedReport {
public:
    ~TKvRenderedReport();

    const TKvPaper& paper() const { return m_paper; }
    int pageCount() const { return m_pageCount; }
    // The sheet; on a roll its length is the content's.
    QSizeF pageSizeMm() const;
    QPageLayout pageLayout() const; // that size, portrait, no printer margins

    // Paints page (0-based) with its top-left at the painter's origin, on a device of the
    // given resolution.
    void paintPage(QPainter& painter, int page, qreal dpi) const;
    // Paints every page on an open painter of a paged device (a printer or PDF writer whose
    // page layout is pageLayout()), starting a new page between pages.
    void paintAll(QPainter& painter, QPagedPaintDevice& device) const;
    QImage pageImage(int page, int dpi = 120) const;

    // The filled template as HTML (page header and footer with page 1's numbers; images as
    // data URLs, so that the file stands alone).
    QString html() const;
    // Page header (page 1), body and page footer as plain text.
    QString plainText() const;
    QTextDocument* bodyDocument() const { return m_body.get(); }

    // Laid out on another thread: hands its documents to the thread that will paint them.
    void moveToThread(QThread* thread);

private:
    friend std::unique_ptr<TKvRenderedReport> LayOutReport(const TKvPreparedReport& prepared);
    TKvRenderedReport() = default;
    std::unique_ptr<QTextDocument> marginalDocument(const QString& html, int page) const;
    void addResources(QTextDocument* document) const;

    TKvPaper m_paper;
    std::unique_ptr<QTextDocument> m_body;
    QString m_filledHtml, m_headerHtml, m_footerHtml, m_styles;
    QList<QPair<QString, QImage>> m_images; // resource URL, picture
    QList<QPair<QString, QByteArray>> m_imageBytes;
    qreal m_headerHeight = 0, m_footerHeight = 0, m_bodyHeight = 0; // layout units
    qreal m_pageWidth = 0, m_pageHeight = 0;
    int m_pageCount = 1;
    bool m_pagesKnown = true; // false for the first pages of a report cut short: "{{Pages}}" is "..."
};

// Fills the template and lays it out. A template Mustache cannot read raises EKvError with
// the reason; a dataset that is not open counts as empty.
std::unique_ptr<TKvRenderedReport> RenderReport(const TKvReportInput& input);

// RenderReport in two halves, so that a long report is laid out away from the screen:
// PrepareReport reads the datasets (on the thread that owns them, and quickly); LayOutReport
// fills the template and lays it out on any thread, touching no dataset. Both raise EKvError
// like RenderReport.
std::shared_ptr<const TKvPreparedReport> PrepareReport(const TKvReportInput& input);
std::unique_ptr<TKvRenderedReport> LayOutReport(const TKvPreparedReport& prepared);

// Why Mustache cannot read the template (with the line), or empty when it can.
QString TemplateProblem(const QString& templateText);

// The names a template can use with this input, for the designer's list.
struct TKvTemplateNames {
    QStringList variables;
    QList<QPair<QString, QStringList>> datasets; // name, its fields
};
TKvTemplateNames TemplateNames(const TKvReportInput& input);

// The display text a report shows for a value of the field (numbers with the workstation's
// separators: whole amounts without decimals, others with two places).
QString ReportFieldText(const TKvDataset& dataset, int row, int column);
