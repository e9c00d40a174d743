/*
 * Turns an HTML template with Mustache tags, plus a report's datasets and variables, into laid-out
 * pages that can be painted on any device or given back as HTML or plain text. PrepareReport reads
 * the paper settings from the template's meta tags and builds the Mustache data with Builder,
 * filling in only the names the template uses. It then rewrites tag names into the data's letter
 * case and checks that the template parses. LayOutReport fills the template, cuts out the
 * page-header and page-footer sections, and lays the body out once at 288 dpi, fitting pictures
 * and keeping table rows whole. TKvRenderedReport then paints scaled pages, putting page numbers
 * into fresh header and footer documents for each page.
 */
#include "KvReportEngine.h"

#include "Decimal.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvFunctions.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QElapsedTimer>
#include <QHash>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

#include <kainjow/mustache.hpp>

#include <algorithm>
#include <vector>

namespace {

namespace mu = kainjow::mustache;

// Templates are laid out once at this resolution; every device then paints a scaled copy, so
// that line and page breaks never depend on where the report goes.
constexpr qreal LayoutDpi = 288;

// 25.4 mm gives 288 layout units; an A4 width of 210 mm gives about 2381.1.
qreal mmToLayout(qreal mm) {
    return mm / 25.4 * LayoutDpi;
}

// A 1x1 image that only lends its resolution to the layout.
QPaintDevice* layoutDevice() {
    // Built once on first use and shared by every document. 288 / 0.0254 rounds to 11339 dots per
    // meter, which Qt reads back as 288 dpi for point-to-unit conversion.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(LayoutDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

// Marker text that page tags are turned into before Mustache runs, so that Mustache passes them
// through untouched; pageTexts swaps them for numbers once a page and the page count are known.
const QString PageToken = QStringLiteral("%%KVPAGE%%");
const QString PagesToken = QStringLiteral("%%KVPAGES%%");

// Mustache works on std::string; QString::toStdString yields UTF-8.
std::string utf8(const QString& s) {
    return s.toStdString();
}

bool isAmountField(TFieldType t) {
    return t == ftBCD || t == ftFloat || t == ftCurrency;
}

// Amounts carry the lists' whole-rupiah format by default; a report shows their fractions
// (a quantity of 1,5 kg must not print as 2). Any other format a screen sets is honoured.
bool reportAmountRule(const TKvFieldDef& f) {
    // Only amount fields left at the default whole format (or with none) get amountText's fraction
    // rule; a field formatted as ",0.000" keeps that format.
    return isAmountField(f.type) && (f.displayFormat.isEmpty() || f.displayFormat == QLatin1String(",0."));
}

// Whole amounts without decimals, others with two places, in the workstation's separators.
QString amountText(const Decimal& value) {
    // A value with no fractional units prints with no decimals, any other with two: 2 prints as
    // "2", 1.5 with two places.
    const bool whole = value.units() % Decimal::Scale == 0;
    return FormatFloat(whole ? QStringLiteral(",0.") : QStringLiteral(",0.00"), value);
}

// False for an invalid or null value and for text that does not parse, so callers skip it rather
// than count it as zero. A Decimal is taken as it is, the integer types exactly, floating types
// via fromDouble, and anything else by parsing its string form.
bool toDecimal(const QVariant& v, Decimal& out) {
    if (!v.isValid() || v.isNull())
        return false;
    if (v.metaType() == QMetaType::fromType<Decimal>()) {
        out = v.value<Decimal>();
        return true;
    }
    bool ok = false;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        out = Decimal(v.toLongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float:
        out = Decimal::fromDouble(v.toDouble());
        return true;
    default:
        out = Decimal::fromString(v.toString(), &ok);
        return ok;
    }
}

// Null gives empty text. Dates and date-times use fixed day-month-year patterns, floating values
// and Decimals go through amountText, Int and LongLong get thousands separators and no decimals;
// every other type prints through QVariant::toString.
QString variableText(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return QString();
    Decimal d;
    switch (v.typeId()) {
    case QMetaType::QDate:
        return FormatDate(QStringLiteral("dd mmm yyyy"), v.toDate());
    case QMetaType::QDateTime:
        return FormatDate(QStringLiteral("dd mmm yyyy hh:nn"), v.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        return amountText(Decimal::fromDouble(v.toDouble()));
    case QMetaType::Int:
    case QMetaType::LongLong:
        return FormatFloat(QStringLiteral(",0"), double(v.toLongLong()));
    default:
        if (v.metaType() == QMetaType::fromType<Decimal>() && toDecimal(v, d))
            return amountText(d);
        return v.toString();
    }
}

// The text between <!--name--> and <!--/name-->, cut out of html; empty when absent.
QString takeSection(QString& html, const QString& name) {
    const QString open = QStringLiteral("<!--") + name + QStringLiteral("-->");
    const QString close = QStringLiteral("<!--/") + name + QStringLiteral("-->");
    const qsizetype start = html.indexOf(open, 0, Qt::CaseInsensitive);
    if (start < 0)
        return QString();
    const qsizetype end = html.indexOf(close, start + open.size(), Qt::CaseInsensitive);
    const qsizetype stop = end < 0 ? html.size() : end + close.size();
    const QString inner = html.mid(start + open.size(), (end < 0 ? html.size() : end) - start - open.size());
    html.remove(start, stop - start);
    return inner;
}

// Every style block, joined in document order. Header and footer are laid out as separate
// documents, so they get these blocks prepended to share the body's CSS.
QString styles(const QString& html) {
    static const QRegularExpression re(QStringLiteral("<style[^>]*>.*?</style>"),
                                       QRegularExpression::CaseInsensitiveOption |
                                           QRegularExpression::DotMatchesEverythingOption);
    QString out;
    for (auto it = re.globalMatch(html); it.hasNext();)
        out += it.next().captured(0);
    return out;
}

// Rewrites every tag name that matches a known name without regard to case into that name's
// own spelling, so that templates need not care about letter case. A name spelt exactly as one
// of the known names stays as it is: the field `satuan` of the dataset "Satuan" is both.
QString normaliseNames(const QString& text, const QHash<QString, QString>& known,
                       const QSet<QString>& exact) {
    // Captures: 1 an optional third opening brace, 2 and 4 spacing, 3 a section, inverted, closing
    // or unescaped sigil, 5 the name, 6 spacing, 7 an optional third closing brace. A name may not
    // start with "}", "!", ">", "=" or a space, so comments, partials and delimiter changes pass
    // through unchanged.
    static const QRegularExpression tag(
        QStringLiteral(R"(\{\{(\{?)(\s*)([#^/&]?)(\s*)([^}!>=\s][^}\s]*)(\s*)(\}?)\}\})"));
    QString out;
    out.reserve(text.size());
    qsizetype last = 0;
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        // Each dotted part is looked up on its own; with known holding "nota" -> "Nota",
        // "{{#NOTA}}" becomes "{{#Nota}}". Parts not known keep their spelling.
        QStringList parts = m.captured(5).split(u'.');
        for (QString& p : parts)
            if (!exact.contains(p))
                p = known.value(p.toLower(), p);
        // The tag is rebuilt from its own braces, sigil and spacing, so only the letters of the
        // names change.
        out += QStringLiteral("{{") + m.captured(1) + m.captured(2) + m.captured(3) + m.captured(4) +
               parts.join(u'.') + m.captured(6) + m.captured(7) + QStringLiteral("}}");
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// The names inside the template's tags, in lower case; a dotted name gives each of its parts.
QSet<QString> TemplateTags(const QString& text) {
    // Reads a name up to the first space or brace; sigils and a third brace are skipped.
    static const QRegularExpression tag(QStringLiteral(R"(\{\{\{?\s*[#^/&]?\s*([^\s{}!>=]+)\s*\}?\}\})"));
    QSet<QString> names;
    // Other delimiters hide the names from this reading: then every name counts as used.
    if (text.contains(QLatin1String("{{=")))
        return {QStringLiteral("*")};
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1).toLower();
        names.insert(name);
        // "nota_first.nama" gives "nota_first.nama", "nota_first" and "nama", so both the section
        // name and the field count as used.
        for (const QString& part : name.split(u'.', Qt::SkipEmptyParts))
            names.insert(part);
    }
    return names;
}

// "{{ Page }}" in any letter case becomes the page token before Mustache sees it.
QString protectPageTags(QString html) {
    // Only the plain "{{page}}" and "{{pages}}" forms, with spaces allowed inside; a triple-brace
    // or sigil form is left to Mustache.
    static const QRegularExpression page(QStringLiteral(R"(\{\{\s*page\s*\}\})"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pages(QStringLiteral(R"(\{\{\s*pages\s*\}\})"),
                                          QRegularExpression::CaseInsensitiveOption);
    html.replace(pages, PagesToken);
    html.replace(page, PageToken);
    return html;
}

// Gathers the Mustache data for one template. tags comes from TemplateTags at construction; know()
// fills known and exact as names are added, and PrepareReport then hands both to normaliseNames.
struct Builder {
    const TKvReportInput& input;
    QSet<QString> tags;            // every name the template's tags use, in lower case
    QHash<QString, QString> known; // lower-case name -> name
    // Every name spelt exactly as the data spells it; normaliseNames leaves these alone.
    QSet<QString> exact;
    QList<QPair<QString, QImage>> images;
    QList<QPair<QString, QByteArray>> imageBytes;

    // The first spelling of a lower-case name stays in known; later spellings only enter exact.
    void know(const QString& name) {
        exact.insert(name);
        if (!known.contains(name.toLower()))
            known.insert(name.toLower(), name);
    }

    // Empty bytes or bytes no image reader takes give an empty string and store nothing. The
    // decoded image and the raw bytes are kept under the same url: the images become document
    // resources, the bytes are re-encoded by html().
    QString addImage(const QByteArray& bytes, const QString& url) {
        QImage image;
        if (bytes.isEmpty() || !image.loadFromData(bytes))
            return QString();
        images.append({url, image});
        imageBytes.append({url, bytes});
        return url;
    }

    // Whether the template names it (any letter case); a field it never names is not filled in,
    // which on a list of a hundred thousand rows saves most of the work.
    bool used(const QString& name) const {
        return tags.contains(name.toLower()) || tags.contains(QStringLiteral("*"));
    }

    // What a row gives of each column the template uses, worked out once per dataset.
    struct TColumn {
        // index is the dataset column; key and presentKey are the UTF-8 names for the value and
        // for its "_ada" flag; picture marks blob and bytes fields; numeric decides how "_ada" is
        // judged.
        int index;
        std::string key, presentKey; // empty: not used
        bool picture, numeric;
    };
    // A field is listed when the template names it or its "_ada" form; its key stays empty when
    // only "_ada" is named, so the text is worked out but not stored.
    std::vector<TColumn> columns(const TKvDataset& ds) const {
        std::vector<TColumn> list;
        for (int c = 0; c < ds.fieldCount(); ++c) {
            const TKvFieldDef& f = ds.fieldDef(c);
            const QString present = f.name + QStringLiteral("_ada");
            if (!used(f.name) && !used(present))
                continue;
            list.push_back({c, used(f.name) ? utf8(f.name) : std::string(),
                            used(present) ? utf8(present) : std::string(),
                            f.type == ftBlob || f.type == ftBytes, IsNumericField(f.type)});
        }
        return list;
    }

    // Each row becomes one Mustache object holding only the listed columns, plus "_no".
    mu::data rowData(const TKvDataset& ds, const std::vector<TColumn>& used, int row, const QString& source) {
        mu::data obj{mu::data::type::object};
        for (const TColumn& column : used) {
            const QVariant& cell = ds.value(row, column.index);
            QString text;
            if (column.picture) {
                // The url is unique per cell: dataset name, row and field name, for example
                // "kvimage:Nota/3/Foto". A blob that is no image gives empty text.
                const QString url = QStringLiteral("kvimage:%1/%2/%3")
                                        .arg(source)
                                        .arg(row)
                                        .arg(ds.fieldDef(column.index).name);
                text = addImage(cell.toByteArray(), url);
            } else {
                text = ReportFieldText(ds, row, column.index);
            }
            if (!column.key.empty())
                obj.set(column.key, utf8(text));
            if (column.presentKey.empty())
                continue;
            // "field_ada": the field holds something (not empty, not zero), so that a template
            // prints a discount or a phone line only where there is one.
            Decimal number;
            // A numeric field is judged on its raw value (0.00 gives false), any other on its
            // shown text (blank or spaces give false).
            const bool holds =
                column.numeric ? toDecimal(cell, number) && !number.isZero() : !text.trimmed().isEmpty();
            obj.set(column.presentKey, holds ? mu::data::type::bool_true : mu::data::type::bool_false);
        }
        // A one-based row number as text: row 0 gives "1".
        obj.set("_no", std::to_string(row + 1));
        return obj;
    }

    // Totals every numeric field the template names over all records, not only the rows a row
    // limit lets through; cells that do not convert are skipped. The total uses the amount rule,
    // else the field's own format, else Decimal's plain text.
    mu::data sums(const TKvDataset& ds) {
        mu::data obj{mu::data::type::object};
        for (int c = 0; c < ds.fieldCount(); ++c) {
            const TKvFieldDef& f = ds.fieldDef(c);
            if (!IsNumericField(f.type) || !used(f.name))
                continue;
            Decimal total;
            for (int r = 0; r < ds.recordCount(); ++r) {
                Decimal d;
                if (toDecimal(ds.value(r, c), d))
                    total = total + d;
            }
            QString text;
            if (reportAmountRule(f))
                text = amountText(total);
            else if (!f.displayFormat.isEmpty())
                text = FormatFloat(f.displayFormat, total);
            else
                text = total.toString();
            obj.set(utf8(f.name), utf8(text));
        }
        return obj;
    }

    // For each named dataset four keys are set: the name (a list of row objects), name_first (the
    // first row, an empty object when there is none), name_sum and name_count. A missing or
    // inactive dataset still gets all four, empty, so its sections render as nothing.
    mu::data build() {
        mu::data root{mu::data::type::object};
        for (const TKvReportSource& src : input.datasets) {
            if (src.name.isEmpty())
                continue;
            know(src.name);
            know(src.name + QStringLiteral("_first"));
            know(src.name + QStringLiteral("_sum"));
            know(src.name + QStringLiteral("_count"));
            mu::data list{mu::data::type::list};
            mu::data first{mu::data::type::object};
            mu::data total{mu::data::type::object};
            int count = 0;
            if (src.dataset && src.dataset->active()) {
                const TKvDataset& ds = *src.dataset;
                for (int c = 0; c < ds.fieldCount(); ++c) {
                    know(ds.fieldDef(c).name);
                    know(ds.fieldDef(c).name + QStringLiteral("_ada"));
                }
                count = ds.recordCount();
                // Only the first dataset honours rowLimit, and a negative limit means none. With
                // 5000 records and a limit of 200, 200 rows are listed while name_count still says
                // 5000.
                const bool cut = &src == &input.datasets.front() && input.rowLimit >= 0;
                const int listed = cut ? std::min(count, input.rowLimit) : count;
                const std::vector<TColumn> usedColumns = columns(ds);
                for (int r = 0; r < listed; ++r)
                    list.push_back(rowData(ds, usedColumns, r, src.name));
                // Built apart from the list, so name_first is filled even when the limit lists no
                // rows.
                if (count > 0)
                    first = rowData(ds, usedColumns, 0, src.name);
                total = sums(ds);
            }
            root.set(utf8(src.name), list);
            root.set(utf8(src.name + QStringLiteral("_first")), first);
            root.set(utf8(src.name + QStringLiteral("_sum")), total);
            root.set(utf8(src.name + QStringLiteral("_count")), std::to_string(count));
        }
        know(QStringLiteral("_no"));
        // An invalid printedAt falls back to the moment of building.
        const QDateTime printed = input.printedAt.isValid() ? input.printedAt : QDateTime::currentDateTime();
        know(QStringLiteral("TanggalCetak"));
        root.set("TanggalCetak", utf8(FormatDate(QStringLiteral("dd/mm/yyyy hh:nn"), printed)));
        know(QStringLiteral("Logo"));
        const QString logo = addImage(input.logo, QStringLiteral("kvimage:logo"));
        // With no logo, or bytes that are no image, Logo is false, so a "{{#Logo}}" section drops
        // out.
        if (logo.isEmpty())
            root.set("Logo", mu::data::type::bool_false);
        else
            root.set("Logo", utf8(logo));
        // Variables last: a screen's variable wins over a built-in name.
        for (const TKvReportVariable& v : input.variables) {
            know(v.name);
            know(v.name + QStringLiteral("_ada"));
            Decimal number;
            // A variable that converts to a number is present when not zero; any other when its
            // shown text is not blank.
            const bool present =
                toDecimal(v.value, number) ? !number.isZero() : !variableText(v.value).trimmed().isEmpty();
            root.set(utf8(v.name + QStringLiteral("_ada")),
                     present ? mu::data::type::bool_true : mu::data::type::bool_false);
            // Bool variables become Mustache booleans so they can open and close sections; every
            // other value becomes its shown text.
            if (v.value.typeId() == QMetaType::Bool)
                root.set(utf8(v.name),
                         v.value.toBool() ? mu::data::type::bool_true : mu::data::type::bool_false);
            else
                root.set(utf8(v.name), utf8(variableText(v.value)));
        }
        return root;
    }
};

// pages below 1: not known yet.
QString pageTexts(QString html, int page, int pages) {
    // With pages below 1 the total prints as "...", as when a row limit cut the list.
    html.replace(PageToken, QString::number(page));
    html.replace(PagesToken, pages > 0 ? QString::number(pages) : QStringLiteral("..."));
    return html;
}

// A picture is never wider than the text it sits in: a wide logo would run off a roll.
void fitPictures(QTextDocument& doc, qreal width) {
    // Walks every image fragment of the document and, where the picture is wider than width,
    // shrinks its format in proportion. Pictures that are not among the document's resources are
    // left alone.
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            const QImage picture =
                doc.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
            if (picture.isNull())
                continue;
            // Sizes in a template are pixels of a 96 dpi screen, as the layout scales them.
            const qreal scale = LayoutDpi / 96.0;
            // A missing width comes from the height and the picture's proportions; with neither,
            // the picture's own pixel width. A missing height then follows from the width.
            qreal w = image.width() > 0 ? image.width() : 0;
            qreal h = image.height() > 0 ? image.height() : 0;
            if (w <= 0 && h > 0)
                w = h * picture.width() / picture.height();
            if (w <= 0)
                w = picture.width();
            if (h <= 0)
                h = w * picture.height() / picture.width();
            // Example: a 400 px logo is 1200 layout units; an 80 mm roll's 72 mm body is about
            // 816.4, so shrink is about 0.68 and the logo becomes about 272 px wide, its height
            // scaled alike.
            if (w * scale <= width)
                continue;
            const qreal shrink = width / (w * scale);
            image.setWidth(w * shrink);
            image.setHeight(h * shrink);
            // Selects the fragment and gives it the new image format, which changes its size only.
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
        }
    }
}

// Depth-first, parent before child, so nested tables are included after the table that holds them.
void collectTables(QTextFrame* frame, QList<QTextTable*>& tables) {
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child))
            tables.append(table);
        collectTables(child, tables);
    }
}

// The layout's page breaks cut a row whose cells wrap over the end of a page in two, half a row
// on each page. Such a row goes whole to the next page: its cells get just enough top padding that
// their first line no longer fits, and the layout then moves the row on, under the repeated table
// header (keeping that bit of room at the row's top). One row at a time from the top, since each
// move shifts what follows; a row too tall for half a page is left to break. Each move lays the
// table out again, so on a list of thousands of pages the moves stop after a time budget rather
// than keep the user waiting minutes for the preview.
void keepRowsTogether(QTextDocument& doc) {
    // Once the budget is spent, the remaining rows keep the layout's own breaks.
    constexpr qint64 BudgetMs = 2000;
    const qreal pageHeight = doc.pageSize().height();
    if (pageHeight <= 0)
        return;
    QElapsedTimer spent;
    spent.start();
    QList<QTextTable*> tables;
    collectTables(doc.rootFrame(), tables);
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    // With a page size set the layout runs pages one after another, page n starting at n *
    // pageHeight; this gives the page a y falls on.
    const auto page = [pageHeight](qreal y) { return int(y / pageHeight); };
    for (QTextTable* table : tables) {
        // Header rows repeat on each page and are never moved.
        const int firstRow = table->format().headerRowCount();
        for (int row = firstRow; row < table->rows(); ++row) {
            qreal top = -1, bottom = -1, tallest = 0;
            // top and bottom span all the row's non-empty blocks; tallest is the largest sum of
            // block heights within one cell, used against the half-page limit.
            for (int column = 0; column < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                qreal height = 0;
                for (QTextFrame::iterator it = cell.begin(); !it.atEnd(); ++it) {
                    const QRectF r = layout->blockBoundingRect(it.currentBlock());
                    if (r.isEmpty())
                        continue;
                    top = top < 0 ? r.top() : std::min(top, r.top());
                    bottom = std::max(bottom, r.bottom());
                    height += r.height();
                }
                tallest = std::max(tallest, height);
            }
            // Skipped when nothing is laid out, when the row ends on the page it starts on, or
            // when it is half a page or taller. The 0.5 lets a row ending exactly on a boundary
            // count as one page: with pages of 1000, top 950 and bottom 1000 give pages 0 and 0.
            if (top < 0 || page(top) == page(bottom - 0.5) || tallest >= pageHeight / 2)
                continue;
            // The tallest first line among the row's cells decides how far the row must drop.
            qreal firstLine = 0;
            for (int column = 0; column < table->columns(); ++column) {
                const QTextBlock first = table->cellAt(row, column).firstCursorPosition().block();
                if (first.layout() && first.layout()->lineCount() > 0)
                    firstLine = std::max(firstLine, first.layout()->lineAt(0).height());
            }
            if (spent.elapsed() > BudgetMs)
                return;
            // Padding that puts the first line just past the page's end: pages of 1000, top 900
            // and a first line of 40 give 1000 - 900 - 40 + 1 = 61. At least 1 is added.
            const qreal push = std::max<qreal>(1, (page(top) + 1) * pageHeight - top - firstLine + 1);
            QTextCursor edit(&doc);
            edit.beginEditBlock();
            for (int column = 0; column < table->columns(); ++column) {
                QTextTableCell cell = table->cellAt(row, column);
                // A cell spanned from another row or column reports that origin and is padded only
                // there.
                if (cell.row() != row || cell.column() != column)
                    continue; // spanned from elsewhere
                QTextTableCellFormat format = cell.format().toTableCellFormat();
                // The cell's own top padding when it has one, else the table's cell padding, so
                // the push is added to what was already shown.
                const qreal padding = format.hasProperty(QTextFormat::TableCellTopPadding)
                                          ? format.topPadding()
                                          : table->format().cellPadding();
                format.setTopPadding(padding + push);
                cell.setFormat(format);
            }
            edit.endEditBlock();
        }
    }
}

// Every document laid out here measures in 288 dpi units through the shared device. Its margin is
// zero because page margins are added when painting, and its default font is DejaVu Sans at 9
// points.
void prepareDocument(QTextDocument& doc) {
    doc.documentLayout()->setPaintDevice(layoutDevice());
    doc.setDocumentMargin(0);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    doc.setDefaultFont(font);
}

} // namespace

// Reads <meta name="paper"> and <meta name="margins">; the name attribute must come before
// content, and a later tag of the same kind wins. Paper text not recognised, such as "a4", leaves
// the size TKvPaper starts with.
TKvPaper ParsePaper(const QString& templateText) {
    TKvPaper paper;
    static const QRegularExpression meta(
        QStringLiteral(R"(<meta\s+name\s*=\s*["']?(paper|margins)["']?\s+content\s*=\s*["']([^"']*)["'])"),
        QRegularExpression::CaseInsensitiveOption);
    QString paperText, marginText;
    for (auto it = meta.globalMatch(templateText); it.hasNext();) {
        const auto m = it.next();
        (m.captured(1).compare(QLatin1String("paper"), Qt::CaseInsensitive) == 0 ? paperText : marginText) =
            m.captured(2).trimmed().toLower();
    }
    // A custom size in millimetres, width x height, with a point or a comma for decimals: "100 x
    // 150" or "100,5x150".
    static const QRegularExpression custom(QStringLiteral(R"(^(\d+(?:[.,]\d+)?)\s*x\s*(\d+(?:[.,]\d+)?)$)"));
    const auto number = [](QString s) { return s.replace(u',', u'.').toDouble(); };
    if (paperText == QLatin1String("a4 landscape"))
        paper.sizeMm = {297, 210};
    else if (paperText == QLatin1String("a5 landscape"))
        paper.sizeMm = {210, 148};
    else if (paperText == QLatin1String("a5"))
        paper.sizeMm = {148, 210};
    else if (paperText == QLatin1String("roll80") || paperText == QLatin1String("roll58")) {
        paper.roll = true;
        // A roll's height is 0 here; LayOutReport makes its one page as tall as the content.
        paper.sizeMm = {paperText == QLatin1String("roll80") ? 80.0 : 58.0, 0};
        // The printable width of common roll printers: 72 mm of 80, 48 mm of 58.
        const qreal side = paperText == QLatin1String("roll80") ? 4 : 5;
        // QMarginsF takes left, top, right, bottom: side margins on the left and right, 2 mm at
        // the top and bottom.
        paper.marginsMm = {side, 2, side, 2};
    } else if (const auto m = custom.match(paperText); m.hasMatch())
        paper.sizeMm = {number(m.captured(1)), number(m.captured(2))};
    if (!marginText.isEmpty()) {
        const QStringList parts =
            marginText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // "10 5 12 8" gives top 10, right 5, bottom 12, left 8; a single number sets all four
        // sides, and any other count keeps the margins already set.
        if (parts.size() == 4) // top right bottom left
            paper.marginsMm = {number(parts[3]), number(parts[0]), number(parts[1]), number(parts[2])};
        else if (parts.size() == 1)
            paper.marginsMm = {number(parts[0]), number(parts[0]), number(parts[0]), number(parts[0])};
    }
    // A page must keep some room for its content.
    if (paper.sizeMm.width() < 20)
        paper.sizeMm.setWidth(20);
    // Both sides are held to at least 20 mm, except a roll's height, which must stay 0 to grow
    // with its content.
    if (!paper.roll && paper.sizeMm.height() < 20)
        paper.sizeMm.setHeight(20);
    return paper;
}

// Amount fields with the default format follow amountText, and a null or unreadable amount prints
// empty. Other fields print as the dataset shows them, except the midnight date-time case below.
QString ReportFieldText(const TKvDataset& dataset, int row, int column) {
    const TKvFieldDef& f = dataset.fieldDef(column);
    const QVariant& v = dataset.value(row, column);
    if (reportAmountRule(f)) {
        Decimal d;
        return toDecimal(v, d) ? amountText(d) : QString();
    }
    // A datetime without a time of day (an invoice's date, a due date) prints as the date it is,
    // not as "05 Mar 2024 00:00".
    if (f.type == ftDateTime && v.typeId() == QMetaType::QDateTime && v.toDateTime().time() == QTime(0, 0) &&
        f.displayFormat.endsWith(QLatin1String(" hh:nn"), Qt::CaseInsensitive))
        return FormatDate(f.displayFormat.chopped(6), v.toDateTime());
    return dataset.displayText(row, column);
}

// Empty when the template parses, else the reason in Indonesian with its line number.
QString TemplateProblem(const QString& templateText) {
    // Names match without regard to case, as when the template is filled: "{{#Nota}}" is closed by
    // "{{/nota}}".
    static const QRegularExpression tag(QStringLiteral(R"(\{\{\{?\s*[#^/&]?\s*([^}!>=\s][^}\s]*))"));
    // Each name's first spelling in the template becomes the spelling for all its letter cases;
    // with exact empty every tag is rewritten, so "{{#Nota}}" and "{{/nota}}" both read "Nota".
    QHash<QString, QString> known;
    for (auto it = tag.globalMatch(templateText); it.hasNext();)
        for (const QString& part : it.next().captured(1).split(u'.'))
            if (!known.contains(part.toLower()))
                known.insert(part.toLower(), part);
    const std::string text = utf8(normaliseNames(protectPageTags(templateText), known, {}));
    const mu::mustache tmpl(text);
    if (tmpl.is_valid())
        return QString();

    // Mustache counts bytes from the start; a person counts lines.
    const QString message = QString::fromStdString(tmpl.error_message());
    // Splits a message such as `Unclosed section "nota" at 120` into its kind, the quoted name and
    // the byte offset; a message of any other shape is returned as it is.
    static const QRegularExpression shape(QStringLiteral(R"re(^(.*?)(?: "([^"]*)")? at (\d+)$)re"));
    const auto m = shape.match(message);
    if (!m.hasMatch())
        return message;
    // The offset is clamped to the text. Newlines before it give the line; renaming keeps every
    // name's length, and neither it nor the page markers add or remove newlines, so the line
    // matches the template as written.
    const auto end = std::min<std::size_t>(text.size(), m.captured(3).toULongLong());
    const int line = int(std::count(text.begin(), text.begin() + qsizetype(end), '\n')) + 1;
    const QString name = m.captured(2);
    const QString what = m.captured(1);
    QString problem;
    // Known kinds are told in Indonesian; any other stays in Mustache's words.
    if (what == QLatin1String("Unclosed tag"))
        problem = QStringLiteral("tanda \"{{\" tanpa \"}}\" penutup");
    else if (what == QLatin1String("Unclosed section"))
        problem = QStringLiteral("\"{{#%1}}\" tanpa \"{{/%1}}\" penutup").arg(name);
    else if (what == QLatin1String("Unopened section"))
        problem = QStringLiteral("\"{{/%1}}\" tanpa \"{{#%1}}\" pembuka").arg(name);
    else if (what == QLatin1String("Invalid set delimiter tag"))
        problem = QStringLiteral("tanda pengganti pembatas tidak sah");
    else
        problem = what;
    return problem + QStringLiteral(" pada baris %1").arg(line);
}

TKvRenderedReport::~TKvRenderedReport() = default;

// Everything LayOutReport needs, held as values and copied images, so that layout uses nothing
// from the input's datasets.
class TKvPreparedReport {
public:
    TKvPaper paper;
    std::string templateText; // the names normalised, the page tags protected
    mu::data data;
    QList<QPair<QString, QImage>> images;
    QList<QPair<QString, QByteArray>> imageBytes;
    // False when a row limit cut the first dataset's list; page totals then print as "...".
    bool pagesKnown = true;
};

namespace {

QString templateError(const std::string& message) {
    return QStringLiteral("Template laporan tidak bisa dibaca: ") + QString::fromStdString(message);
}

} // namespace

// Throws EKvError when the template does not parse.
std::shared_ptr<const TKvPreparedReport> PrepareReport(const TKvReportInput& input) {
    auto prepared = std::make_shared<TKvPreparedReport>();
    prepared->paper = ParsePaper(input.templateText);
    // The tags must be read before build(), since Builder::used decides from them which fields to
    // fill.
    Builder builder{input, TemplateTags(input.templateText), {}, {}, {}, {}};
    prepared->data = builder.build();
    // Renamed with the names the data really holds, so that template and data agree whatever
    // letter case the template uses.
    prepared->templateText =
        utf8(normaliseNames(protectPageTags(input.templateText), builder.known, builder.exact));
    // A broken template is told here, on the caller's thread, not by a layout running elsewhere.
    mu::mustache tmpl(prepared->templateText);
    if (!tmpl.is_valid()) {
        // The reason as the designer gives it: in words, with its line.
        const QString problem = TemplateProblem(input.templateText);
        // TemplateProblem reads the template with its own first-seen spellings; should it find no
        // problem, Mustache's raw message is given.
        throw EKvError(problem.isEmpty() ? templateError(tmpl.error_message())
                                         : QStringLiteral("Template laporan tidak bisa dibaca: ") + problem);
    }
    prepared->images = builder.images;
    prepared->imageBytes = builder.imageBytes;
    // With 5000 records and a limit of 200 the laid-out pages are not the whole report, so the
    // page total is marked unknown.
    if (input.rowLimit >= 0 && !input.datasets.isEmpty() && input.datasets.front().dataset &&
        input.datasets.front().dataset->active())
        prepared->pagesKnown = input.datasets.front().dataset->recordCount() <= input.rowLimit;
    return prepared;
}

std::unique_ptr<TKvRenderedReport> RenderReport(const TKvReportInput& input) {
    return LayOutReport(*PrepareReport(input));
}

// Fills the template, measures header and footer, lays the body out and counts its pages; throws
// EKvError when Mustache fails to parse or fill.
std::unique_ptr<TKvRenderedReport> LayOutReport(const TKvPreparedReport& prepared) {
    std::unique_ptr<TKvRenderedReport> report(new TKvRenderedReport);
    report->m_paper = prepared.paper;
    report->m_pagesKnown = prepared.pagesKnown;

    // Only the text is kept in the prepared report, so it is parsed again here.
    mu::mustache tmpl(prepared.templateText);
    if (!tmpl.is_valid())
        throw EKvError(templateError(tmpl.error_message()));
    QString filled = QString::fromStdString(tmpl.render(prepared.data));
    if (!tmpl.error_message().empty())
        throw EKvError(templateError(tmpl.error_message()));
    report->m_images = prepared.images;
    report->m_imageBytes = prepared.imageBytes;
    // Kept whole, header and footer included, for html().
    report->m_filledHtml = filled;
    // Taken before the sections are cut, so style blocks inside a header or footer count too.
    report->m_styles = styles(filled);
    report->m_headerHtml = takeSection(filled, QStringLiteral("page-header"));
    report->m_footerHtml = takeSection(filled, QStringLiteral("page-footer"));

    const TKvPaper& paper = report->m_paper;
    report->m_pageWidth = mmToLayout(paper.sizeMm.width());
    const qreal bodyWidth =
        report->m_pageWidth - mmToLayout(paper.marginsMm.left()) - mmToLayout(paper.marginsMm.right());

    // Measured as page 999 of 999, so the numbers take the room of three digits; an empty section
    // takes no height and is never drawn.
    const auto marginalHeight = [&](const QString& html) -> qreal {
        if (html.trimmed().isEmpty())
            return 0;
        auto doc = report->marginalDocument(html, 999);
        return doc->size().height();
    };
    report->m_headerHeight = marginalHeight(report->m_headerHtml);
    report->m_footerHeight = marginalHeight(report->m_footerHtml);

    auto body = std::make_unique<QTextDocument>();
    prepareDocument(*body);
    report->addResources(body.get());
    body->setHtml(filled);
    fitPictures(*body, bodyWidth);
    const qreal vertical = mmToLayout(paper.marginsMm.top()) + mmToLayout(paper.marginsMm.bottom());
    // A roll is one page exactly as tall as margins, header, body and footer together, with no
    // page breaks.
    if (paper.roll) {
        body->setTextWidth(bodyWidth);
        report->m_bodyHeight = body->size().height();
        report->m_pageHeight =
            vertical + report->m_headerHeight + report->m_bodyHeight + report->m_footerHeight;
        report->m_pageCount = 1;
    } else {
        report->m_pageHeight = mmToLayout(paper.sizeMm.height());
        // Never less than a tenth of the page for the body, whatever the header and footer take.
        report->m_bodyHeight =
            std::max(report->m_pageHeight - vertical - report->m_headerHeight - report->m_footerHeight,
                     report->m_pageHeight / 10);
        // The page size makes the layout break the body into pages; keepRowsTogether relies on
        // those breaks, and an empty body still counts one page.
        body->setPageSize(QSizeF(bodyWidth, report->m_bodyHeight));
        keepRowsTogether(*body);
        report->m_pageCount = std::max(1, body->pageCount());
    }
    report->m_body = std::move(body);
    return report;
}

// Only the body document is kept; header and footer documents are made anew by each call that
// needs them.
void TKvRenderedReport::moveToThread(QThread* thread) {
    if (m_body)
        m_body->moveToThread(thread);
}

// Each call lays out a new document: the shared styles, then the section with this page's number
// and the total (or "..."), at the body's width.
std::unique_ptr<QTextDocument> TKvRenderedReport::marginalDocument(const QString& html, int page) const {
    auto doc = std::make_unique<QTextDocument>();
    prepareDocument(*doc);
    addResources(doc.get());
    doc->setHtml(m_styles + pageTexts(html, page, m_pagesKnown ? m_pageCount : 0));
    doc->setTextWidth(m_pageWidth - mmToLayout(m_paper.marginsMm.left()) -
                      mmToLayout(m_paper.marginsMm.right()));
    return doc;
}

void TKvRenderedReport::addResources(QTextDocument* document) const {
    for (const auto& [url, image] : m_images)
        document->addResource(QTextDocument::ImageResource, QUrl(url), image);
}

// The height comes back from layout units: 3368.5 gives 297 mm; for a roll it is however tall the
// content made the page.
QSizeF TKvRenderedReport::pageSizeMm() const {
    return {m_paper.sizeMm.width(), m_pageHeight / LayoutDpi * 25.4};
}

// An exact match keeps custom and roll sizes as they are; margins are zero because the page's
// margins are already in the layout.
QPageLayout TKvRenderedReport::pageLayout() const {
    return QPageLayout(QPageSize(pageSizeMm(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

// Pages out of range draw nothing. Header at the top margin, then this page's slice of the body,
// then the footer, all scaled from layout units to dpi.
void TKvRenderedReport::paintPage(QPainter& painter, int page, qreal dpi) const {
    if (page < 0 || page >= m_pageCount)
        return;
    painter.save();
    // At 96 dpi the scale is 1/3: a 2381-unit A4 width paints as about 794 pixels.
    painter.scale(dpi / LayoutDpi, dpi / LayoutDpi);
    const qreal left = mmToLayout(m_paper.marginsMm.left());
    const qreal top = mmToLayout(m_paper.marginsMm.top());
    const qreal width = m_pageWidth - left - mmToLayout(m_paper.marginsMm.right());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);

    const auto drawMarginal = [&](const QString& html, qreal y, qreal height) {
        if (height <= 0)
            return;
        auto doc = marginalDocument(html, page + 1);
        painter.save();
        painter.translate(left, y);
        context.clip = QRectF(0, 0, width, height);
        painter.setClipRect(context.clip);
        doc->documentLayout()->draw(&painter, context);
        painter.restore();
    };
    drawMarginal(m_headerHtml, top, m_headerHeight);

    painter.save();
    painter.translate(left, top + m_headerHeight);
    painter.setClipRect(QRectF(0, 0, width, m_bodyHeight));
    // Page n's slice starts n body heights down; the document is shifted up by that much and both
    // clips are set to the slice, so only its lines land in the body's area. With a body of
    // 2841.7, page index 2 shows y 5683.4 to 8525.1.
    painter.translate(0, -page * m_bodyHeight);
    context.clip = QRectF(0, page * m_bodyHeight, width, m_bodyHeight);
    m_body->documentLayout()->draw(&painter, context);
    painter.restore();

    // On a roll the footer follows the body directly; on a paged report it sits against the bottom
    // margin whatever the body filled.
    const qreal footerTop = m_paper.roll
                                ? top + m_headerHeight + m_bodyHeight
                                : m_pageHeight - mmToLayout(m_paper.marginsMm.bottom()) - m_footerHeight;
    drawMarginal(m_footerHtml, footerTop, m_footerHeight);
    painter.restore();
}

void TKvRenderedReport::paintAll(QPainter& painter, QPagedPaintDevice& device) const {
    // offset is the paper's corner minus the paint area's: a paint area starting at (20, 20) gives
    // (-20, -20), so drawing starts at the paper's edge and the layout's own margins apply.
    const qreal dpi = device.logicalDpiX();
    // Printers may keep a hardware margin; the page's own margins are in the layout.
    const QRectF paper = device.pageLayout().fullRectPixels(device.logicalDpiX());
    const QRectF paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const QPointF offset = paper.topLeft() - paint.topLeft();
    for (int page = 0; page < m_pageCount; ++page) {
        // The device starts on its first page, so a new page comes before every page after that.
        if (page > 0)
            device.newPage();
        painter.save();
        painter.translate(offset);
        paintPage(painter, page, dpi);
        painter.restore();
    }
}

// The image is the page size at dpi, white, with antialiasing: A4 at 96 dpi is 794 by 1123 pixels.
QImage TKvRenderedReport::pageImage(int page, int dpi) const {
    const QSizeF mm = pageSizeMm();
    QImage image(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, page, dpi);
    return image;
}

// One HTML text for the whole report: page tags read as page 1 of the total, the section markers
// go while their content stays in place, and each picture url becomes a PNG data URL re-encoded
// from the picture's bytes.
QString TKvRenderedReport::html() const {
    QString html = m_filledHtml;
    html = pageTexts(html, 1, m_pagesKnown ? m_pageCount : 0);
    html.remove(QRegularExpression(QStringLiteral("<!--/?page-(header|footer)-->"),
                                   QRegularExpression::CaseInsensitiveOption));
    for (const auto& [url, bytes] : m_imageBytes) {
        QImage image;
        image.loadFromData(bytes);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        html.replace(url, QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    }
    return html;
}

// Header and footer appear once, as on page 1, around the body's text.
QString TKvRenderedReport::plainText() const {
    QStringList parts;
    if (!m_headerHtml.trimmed().isEmpty())
        parts << marginalDocument(m_headerHtml, 1)->toPlainText();
    parts << m_body->toPlainText();
    if (!m_footerHtml.trimmed().isEmpty())
        parts << marginalDocument(m_footerHtml, 1)->toPlainText();
    return parts.join(u'\n');
}

// The names the designer offers: each variable, then the built-in names, then each dataset with
// its fields and "_no". A source without a dataset still lists its name with "_no" alone.
TKvTemplateNames TemplateNames(const TKvReportInput& input) {
    TKvTemplateNames names;
    for (const TKvReportVariable& v : input.variables)
        names.variables << v.name;
    names.variables << QStringLiteral("TanggalCetak") << QStringLiteral("Logo") << QStringLiteral("Page")
                    << QStringLiteral("Pages");
    for (const TKvReportSource& src : input.datasets) {
        QStringList fields;
        if (src.dataset)
            for (int c = 0; c < src.dataset->fieldCount(); ++c)
                fields << src.dataset->fieldDef(c).name;
        fields << QStringLiteral("_no");
        names.datasets.append({src.name, fields});
    }
    return names;
}
