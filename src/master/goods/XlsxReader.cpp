/*
 * Reads the first worksheet of an .xlsx workbook, a zip archive of XML parts, into a sparse table
 * of cells in the constructor. firstSheet follows workbook.xml and its relationships to the
 * sheet's part name and the 1904 flag. sharedStrings and styleKinds turn the optional string and
 * style parts into lists indexed by a cell's value and its s attribute. The constructor then
 * streams the sheet XML and turns each <c> element into a TSheetCell by its t attribute, using the
 * style list to tell dates from plain numbers. Any damage found on the way is thrown as
 * TXlsxDamaged and rewrapped once, with the file name, at the end of the constructor.
 */
#include "XlsxReader.h"

#include "KvExceptions.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <zip.h>

namespace {

// It has its own type so that the constructor's catch rewraps only damage found in this file;
// other exceptions pass through unchanged.
class TXlsxDamaged : public EKvError {
public:
    using EKvError::EKvError;
};

[[noreturn]] void damaged(const QString& detail) {
    throw TXlsxDamaged(detail);
}

// The archive, closed however reading ends.
class TZipArchive {
public:
    explicit TZipArchive(const QString& fileName) {
        int error = 0;
        // libzip reports a failed open only as a code, which is turned into its text for the
        // message.
        m_zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
        if (!m_zip) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, error);
            const QString why = QString::fromLocal8Bit(zip_error_strerror(&ze));
            zip_error_fini(&ze);
            damaged(QStringLiteral("bukan arsip zip yang utuh (%1)").arg(why));
        }
    }
    // zip_discard closes the read-only archive without writing anything; copying is deleted so
    // that the archive is closed only once.
    ~TZipArchive() {
        if (m_zip)
            zip_discard(m_zip);
    }
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    bool contains(const QString& name) const {
        return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
    }

    // The whole entry; an empty array when it is missing and not required.
    QByteArray read(const QString& name, bool required) const {
        zip_stat_t st;
        zip_stat_init(&st);
        // A missing required part is damage, while a missing optional part reads as empty.
        if (zip_stat(m_zip, name.toUtf8().constData(), 0, &st) != 0) {
            if (required)
                damaged(QStringLiteral("bagian %1 tidak ada").arg(name));
            return QByteArray();
        }
        zip_file_t* f = zip_fopen_index(m_zip, st.index, 0);
        if (!f)
            damaged(QStringLiteral("bagian %1 tidak dapat dibuka").arg(name));
        QByteArray data;
        // The reserve is only a hint. It is taken when the size is known and below 512 MiB; any
        // other entry is read without it.
        if ((st.valid & ZIP_STAT_SIZE) && st.size < quint64(512) * 1024 * 1024)
            data.reserve(qsizetype(st.size));
        char buffer[65536];
        zip_int64_t n = 0;
        // Reads in 64 KiB chunks until zip_fread returns 0 at the end or a negative value on a
        // read error; the entry is closed before that error is thrown.
        while ((n = zip_fread(f, buffer, sizeof buffer)) > 0)
            data.append(buffer, qsizetype(n));
        zip_fclose(f);
        if (n < 0)
            damaged(QStringLiteral("bagian %1 rusak").arg(name));
        return data;
    }

private:
    zip_t* m_zip = nullptr;
};

void checkXml(const QXmlStreamReader& xml, const QString& part) {
    // Called after each reading loop, since QXmlStreamReader stops at its first error with atEnd()
    // true.
    if (xml.hasError())
        damaged(QStringLiteral("bagian %1 bukan XML yang sah (%2)").arg(part, xml.errorString()));
}

// The text of the <t> elements inside the current element (<si> or <is>), phonetic runs left out.
QString stringItem(QXmlStreamReader& xml) {
    // Rich text splits an item into runs with their own <t>: <r><t>Ab</t></r><r><t>c</t></r> gives
    // "Abc".
    QString text;
    // Counts the open <rPh> elements; a <t> inside them is a phonetic guide and is skipped.
    int phonetic = 0;
    // The element the item started with, <si> or <is>, ends the loop when it closes.
    const QString endName = xml.name().toString();
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    return text;
}

QStringList sharedStrings(const QByteArray& data) {
    QStringList strings;
    if (data.isEmpty())
        return strings; // an empty part, as some writers leave it, holds no strings
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        // A string's position in the list is the index that an s-typed cell holds.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings.append(stringItem(xml));
    }
    checkXml(xml, QStringLiteral("xl/sharedStrings.xml"));
    return strings;
}

enum TFormatKind { NotDate = 0, HasDate = 1, HasTime = 2 };

// Whether a number format shows a date, a time of day, or both.
int formatKind(const QString& code) {
    // f collects the format's characters in lower case, without quoted literals, escaped or
    // padding characters and bracketed parts, so that only date and time letters are left to look
    // for.
    QString f;
    bool quoted = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The character after \, _ or * is a literal or a fill, so it is skipped.
            ++i; // an escaped or padding character
        } else if (c == u'[') {
            // Brackets hold colours, conditions and locales, which are dropped; only [h], [mm],
            // [ss] and the like count, as elapsed time. With no closing bracket the rest of the
            // code is dropped.
            const int close = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, close - i - 1).toLower();
            if (inside == u"h" || inside == u"hh" || inside == u"m" || inside == u"mm" || inside == u"s" ||
                inside == u"ss")
                f += u'h'; // elapsed time
            i = close < 0 ? int(code.size()) : close;
        } else if (c == u';') {
            break; // the first section decides
        } else {
            f += c.toLower();
        }
    }
    // Removing these markers keeps the m of am/pm from being read as a month.
    f.remove(QStringLiteral("am/pm")).remove(QStringLiteral("a/p"));
    const bool date = f.contains(u'd') || f.contains(u'y');
    const bool time = f.contains(u'h') || f.contains(u's');
    int kind = (date ? HasDate : 0) | (time ? HasTime : 0);
    // An m counts as a month only when nothing else matched; beside h or s it is read with the
    // time. So "h:mm" and "mm:ss" are times, "dd/mm/yyyy" is a date, and "[Red]0.00" is neither.
    if (kind == NotDate && f.contains(u'm'))
        kind = HasDate; // months alone ("mmm")
    return kind;
}

int builtinFormatKind(int id) {
    // Built-in formats have no numFmt element and are known only by their id; 22 is the only
    // built-in id treated as both a date and a time.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return HasDate;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return HasTime;
    if (id == 22)
        return HasDate | HasTime;
    return NotDate;
}

// The date kind of every cell style (the s attribute indexes cellXfs).
QList<int> styleKinds(const QByteArray& data) {
    // custom maps each numFmtId declared in the part to its kind, and that kind overrides the
    // built-in kind of the same id.
    QHash<int, int> custom;
    QList<int> kinds;
    // Without a styles part the list is empty, and every number is then taken as a plain number.
    if (data.isEmpty())
        return kinds;
    QXmlStreamReader xml(data);
    // Only an <xf> inside <cellXfs> is a cell style; an <xf> elsewhere, as in <cellStyleXfs>, is
    // not counted, so list positions match the s attribute.
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            const QXmlStreamAttributes a = xml.attributes();
            if (name == u"numFmt") {
                // A custom format is recorded only if its numFmt comes before the <xf> that uses
                // it, as in the part's usual element order.
                custom.insert(a.value(QLatin1String("numFmtId")).toInt(),
                              formatKind(a.value(QLatin1String("formatCode")).toString()));
            } else if (name == u"cellXfs") {
                inCellXfs = true;
            } else if (name == u"xf" && inCellXfs) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                kinds.append(custom.contains(id) ? custom.value(id) : builtinFormatKind(id));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
    }
    checkXml(xml, QStringLiteral("xl/styles.xml"));
    return kinds;
}

// The first worksheet's part name and whether the workbook counts dates from 1904.
QString firstSheet(const TZipArchive& zip, bool* date1904) {
    // workbook.xml is required, and its first <sheet> names the first worksheet.
    const QByteArray workbook = zip.read(QStringLiteral("xl/workbook.xml"), true);
    QString relationId;
    *date1904 = false;
    {
        QXmlStreamReader xml(workbook);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"workbookPr") {
                const QString v = xml.attributes().value(QLatin1String("date1904")).toString();
                *date1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet" && relationId.isEmpty()) {
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == u"id" && a.namespaceUri().contains(u"relationships"))
                        relationId = a.value().toString();
            }
        }
        checkXml(xml, QStringLiteral("xl/workbook.xml"));
    }
    if (relationId.isEmpty())
        damaged(QStringLiteral("tidak ada lembar kerja"));

    QString target;
    QXmlStreamReader rels(zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), true));
    // The loop stops at the first matching Relationship, so checkXml sees only the part read so
    // far.
    while (!rels.atEnd() && target.isEmpty()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship" &&
            rels.attributes().value(QLatin1String("Id")) == relationId)
            target = rels.attributes().value(QLatin1String("Target")).toString();
    }
    checkXml(rels, QStringLiteral("xl/_rels/workbook.xml.rels"));
    // A target "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and
    // "/xl/worksheets/sheet1.xml" drops its slash to give the same name.
    if (target.isEmpty())
        damaged(QStringLiteral("lembar kerja pertama tidak ditemukan"));
    // Targets are relative to xl/, or absolute within the archive.
    return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
}

// The largest worksheet a workbook can hold; beyond it a number is damage, and reading on would
// make room for millions of empty rows.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384; // XFD

// "B12" -> row 12, column 1; false for anything else.
bool parseRef(QStringView ref, int* row, int* column) {
    // Accepts only upper-case letters, at most three, followed by one to seven digits. "AB3" gives
    // 28, so column 27 and row 3, while "b12", "XFE1" and "B" are refused.
    int i = 0, col = 0, r = 0;
    while (i < ref.size() && i < 3 && ref[i] >= u'A' && ref[i] <= u'Z')
        col = col * 26 + (ref[i++].unicode() - u'A' + 1);
    const int digits = int(ref.size()) - i;
    if (col == 0 || col > MaxColumns || digits == 0 || digits > 7)
        return false;
    for (; i < ref.size(); ++i) {
        if (ref[i] < u'0' || ref[i] > u'9')
            return false;
        r = r * 10 + (ref[i].unicode() - u'0');
    }
    *row = r;
    *column = col - 1;
    // A row of 0 or beyond MaxRows fails even when all its digits parsed.
    return r >= 1 && r <= MaxRows;
}

double number(const QString& v, const QString& where) {
    bool ok = false;
    const double x = v.toDouble(&ok);
    if (!ok)
        damaged(QStringLiteral("sel %1 berisi angka yang tidak sah \"%2\"").arg(where, v));
    return x;
}

} // namespace

TXlsxReader::TXlsxReader(const QString& fileName) {
    // The file is checked before the try, so a missing file keeps its own message.
    if (!QFileInfo(fileName).isFile())
        throw EKvError(QStringLiteral("File \"%1\" tidak ditemukan").arg(fileName));
    try {
        TZipArchive zip(fileName);
        bool date1904 = false;
        const QString sheetPart = firstSheet(zip, &date1904);
        const QStringList strings = sharedStrings(zip.read(QStringLiteral("xl/sharedStrings.xml"), false));
        const QList<int> styles = styleKinds(zip.read(QStringLiteral("xl/styles.xml"), false));

        QXmlStreamReader xml(zip.read(sheetPart, true));
        int row = 0, nextColumn = 0;
        int used = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == u"row") {
                const QString r = xml.attributes().value(QLatin1String("r")).toString();
                // A row without r follows the previous one, so the first such row is 1.
                row = r.isEmpty() ? row + 1 : r.toInt();
                if (row < 1 || row > MaxRows)
                    damaged(QStringLiteral("nomor baris \"%1\" tidak sah").arg(r));
                // Cells without an address count on from here.
                nextColumn = 0;
                continue;
            }
            if (xml.name() != u"c")
                continue;

            const QXmlStreamAttributes a = xml.attributes();
            // Without r, a cell is one column to the right of the previous cell in its row.
            int cellRow = row, column = nextColumn;
            const QStringView ref = a.value(QLatin1String("r"));
            if (!ref.isEmpty() && !parseRef(ref, &cellRow, &column))
                damaged(QStringLiteral("alamat sel \"%1\" tidak sah").arg(ref.toString()));
            // Without an address a cell takes its row's number, and needs a row to be in.
            if (cellRow < 1 || column >= MaxColumns)
                damaged(QStringLiteral("sel di luar lembar kerja"));
            nextColumn = column + 1;
            const QString type = a.value(QLatin1String("t")).toString();
            // A missing s reads as 0, the first style.
            const int style = a.value(QLatin1String("s")).toInt();

            QString value;
            bool hasValue = false;
            // Reads the cell's children up to its </c>; the last <v> or <is> seen is the value.
            while (!xml.atEnd()) {
                const auto token = xml.readNext();
                if (token == QXmlStreamReader::EndElement && xml.name() == u"c")
                    break;
                if (token != QXmlStreamReader::StartElement)
                    continue;
                if (xml.name() == u"v") {
                    value = xml.readElementText();
                    hasValue = true;
                } else if (xml.name() == u"is") {
                    value = stringItem(xml);
                    hasValue = true;
                } else {
                    xml.skipCurrentElement(); // formulas and extensions: the cached value counts
                }
            }
            // A cell with a style but no value is not stored.
            if (!hasValue)
                continue;

            const QString where = TCellRef::columnName(column) + QString::number(cellRow);
            TSheetCell cell;
            // An s-typed value is an index into the shared strings, and that string must exist.
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                if (!ok || index < 0 || index >= strings.size())
                    damaged(QStringLiteral("sel %1 menunjuk teks bersama yang tidak ada").arg(where));
                cell = TSheetCell::ofText(strings[index]);
            } else if (type == u"inlineStr" || type == u"str" || type == u"e") {
                cell = TSheetCell::ofText(value);
            } else if (type == u"b") {
                // Only "1" is true.
                cell = TSheetCell::ofBoolean(value.trimmed() == u"1");
            } else if (type == u"d") {
                const QDateTime dt = QDateTime::fromString(value, Qt::ISODate);
                if (!dt.isValid())
                    damaged(QStringLiteral("sel %1 berisi tanggal yang tidak sah \"%2\"").arg(where, value));
                cell = TSheetCell::ofDateTime(dt.date(), dt.time());
            } else if (value.isEmpty()) {
                continue;
            } else {
                const double x = number(value, where);
                // A style index outside the list, or a missing styles part, makes the number
                // plain.
                const int kind = style >= 0 && style < styles.size() ? styles[style] : NotDate;
                if (kind == NotDate) {
                    cell = TSheetCell::ofNumber(x);
                } else {
                    QDate d;
                    QTime t;
                    SerialToDateTime(x, date1904, &d, &t);
                    // The kind decides what the serial keeps: with a date-only style, 45000.5
                    // keeps its date and loses the 12:00.
                    cell = TSheetCell::ofDateTime(kind & HasDate ? d : QDate(), kind & HasTime ? t : QTime());
                }
            }
            // A text of blanks only is dropped like an empty cell.
            if (cell.isEmpty())
                continue;
            // The table grows to the cell's row and column; a later cell with the same address
            // overwrites the earlier one.
            if (int(m_rows.size()) < cellRow)
                m_rows.resize(size_t(cellRow));
            std::vector<TSheetCell>& cells = m_rows[size_t(cellRow - 1)];
            if (int(cells.size()) <= column)
                cells.resize(size_t(column + 1));
            cells[size_t(column)] = std::move(cell);
            used = std::max(used, cellRow);
        }
        checkXml(xml, sheetPart);
        m_rows.resize(size_t(used));
    } catch (const TXlsxDamaged& e) {
        // The part's reason is kept, prefixed with the file name.
        throw EKvError(QStringLiteral("File \"%1\" bukan file Excel 2007 (.xlsx) yang dapat dibaca; "
                                      "file rusak atau berformat lain: %2")
                           .arg(QFileInfo(fileName).fileName(), e.message()));
    }
}

TSheetCell TXlsxReader::cell(int row, int column) const {
    // Outside the stored table a cell reads as empty.
    if (row < 1 || row > int(m_rows.size()) || column < 0)
        return TSheetCell();
    const std::vector<TSheetCell>& cells = m_rows[size_t(row - 1)];
    return column < int(cells.size()) ? cells[size_t(column)] : TSheetCell();
}
