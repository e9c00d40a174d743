/*
 * Stores and reads the till settings (scale label layout and cash drawer) as one text of
 * name/value lines in the "pos" row of the `setting` table. SavePosSettings checks both parts with
 * CheckScaleLabelSettings and CheckCashDrawerSettings, builds the text with PosSettingsLines and
 * writes it. LoadPosSettings reads the row and hands it to ParsePosSettings, which starts from a
 * default TPosSettings and overwrites only the items it can read. Kick bytes travel as decimal
 * text through KickText and ParseKickText, so a saved text reads back as the same bytes.
 */
#include "KvPosSettings.h"

#include "KvCompany.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvFunctions.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const QString RowName = QStringLiteral("pos");
const QString LineBreak = QStringLiteral("\r\n");

// Item names of the stored lines.
const QString ItemLabel = QStringLiteral("LabelTimbangan");
const QString ItemPrefixFrom = QStringLiteral("AwalanDari");
const QString ItemPrefixTo = QStringLiteral("AwalanSampai");
const QString ItemCodeDigits = QStringLiteral("DigitKode");
const QString ItemValueDigits = QStringLiteral("DigitNilai");
const QString ItemValue = QStringLiteral("NilaiLabel"); // "berat" or "harga"
const QString ItemDrawerPrinter = QStringLiteral("PrinterLaci");
const QString ItemDrawerKick = QStringLiteral("KodeLaci");

// Worked count: the default prefix "20" (2 digits) plus 5 code digits plus 5 value digits is
// exactly 12, which still fits.
constexpr int EanPayload = 12; // the digits before the check digit

// Only ASCII 0-9 count; an empty text is false, so an empty prefix or kick part is rejected.
bool allDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Runs of CR, LF and the 0x7f character become one space, then the ends are trimmed. A line break
// inside a value would end its line early, and the rest would be read as another item.
QString storedValue(QString value) {
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{7f}]+"));
    return value.replace(breaks, QStringLiteral(" ")).trimmed();
}

// Falls back to the module's connection and throws when there is none either, so callers never use
// a null connection.
TKvDB* connection(TKvDB* db) {
    if (!db)
        db = TKvDB::instance();
    if (!db)
        throw EDatabaseError(0, QStringLiteral("Tidak ada koneksi database"));
    return db;
}

} // namespace

// The checks run in order and the first failure's message is returned.
QString CheckScaleLabelSettings(const TScaleLabelSettings& s) {
    if (!allDigits(s.prefixFrom) || !allDigits(s.prefixTo) || s.prefixFrom.size() != s.prefixTo.size() ||
        s.prefixFrom.size() > 3)
        return QStringLiteral("Awalan label timbangan harus 1 sampai 3 angka, sama panjang");
    // Equal lengths: comparing the texts compares the numbers.
    if (s.prefixFrom > s.prefixTo)
        return QStringLiteral("Awalan label timbangan: awalan pertama lebih besar dari awalan terakhir");
    // Zero or negative digit counts are rejected.
    if (s.codeDigits < 1 || s.valueDigits < 1)
        return QStringLiteral("Jumlah digit kode barang dan digit nilai label timbangan minimal 1");
    // Worked case: prefix "2" with 6 code and 5 value digits is 12 and passes; prefix "20" with
    // the same counts is 13 and fails.
    if (s.prefixFrom.size() + s.codeDigits + s.valueDigits > EanPayload)
        return QStringLiteral("Awalan, digit kode barang dan digit nilai label timbangan melebihi 12 digit");
    return QString();
}

// An empty printer name passes because the loop has nothing to check; only the kick bytes are
// required. isPrint also rejects control characters.
QString CheckCashDrawerSettings(const TCashDrawerSettings& settings) {
    if (settings.kick.isEmpty())
        return QStringLiteral("Kode pembuka laci harus diisi");
    for (const QChar c : settings.printer) {
        if (c.isSpace() || c == u'/' || c == u'#' || !c.isPrint())
            return QStringLiteral("Nama printer laci tidak boleh berisi spasi, \"/\" atau \"#\"");
    }
    return QString();
}

// Separators are runs of blanks or commas, so "27,112  0" gives the bytes 27, 112, 0. One bad part
// rejects the whole text rather than dropping that byte.
std::optional<QByteArray> ParseKickText(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    const QStringList parts = text.split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    QByteArray bytes;
    for (const QString& part : parts) {
        // The size limit catches long texts such as "1000" before conversion; "256" passes it and
        // is caught by the value check below.
        if (!allDigits(part) || part.size() > 3)
            return std::nullopt;
        const int value = part.toInt();
        if (value > 255)
            return std::nullopt;
        // "0" yields a zero byte, which QByteArray keeps.
        bytes.append(char(value));
    }
    return bytes;
}

// The uchar cast makes bytes above 127 print as 128-255 instead of negative numbers, so the text
// parses back with ParseKickText.
QString KickText(const QByteArray& kick) {
    QStringList parts;
    for (const char c : kick)
        parts << QString::number(uchar(c));
    return parts.join(u' ');
}

QString PosSettingsLines(const TPosSettings& settings) {
    const TScaleLabelSettings& s = settings.scale;
    const auto line = [](const QString& name, const QString& value) {
        return name + CompanySeparator + storedValue(value) + LineBreak;
    };
    // enabled is stored as "1"/"0" and the value kind as "berat"/"harga", the forms
    // ParsePosSettings reads.
    return line(ItemLabel, s.enabled ? QStringLiteral("1") : QStringLiteral("0")) +
           line(ItemPrefixFrom, s.prefixFrom) + line(ItemPrefixTo, s.prefixTo) +
           line(ItemCodeDigits, QString::number(s.codeDigits)) +
           line(ItemValueDigits, QString::number(s.valueDigits)) +
           line(ItemValue, s.weight ? QStringLiteral("berat") : QStringLiteral("harga")) +
           line(ItemDrawerPrinter, settings.drawer.printer) +
           line(ItemDrawerKick, KickText(settings.drawer.kick));
}

TPosSettings ParsePosSettings(const QString& text) {
    TPosSettings read;
    TScaleLabelSettings& s = read.scale;
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    // Accepts CR LF, CR or LF breaks and skips empty lines.
    for (const QString& line : text.split(lineBreak, Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(CompanySeparator);
        // Lines without the separator are ignored; parts after the second are ignored too.
        if (parts.size() < 2)
            continue;
        const QString name = parts.at(0).trimmed();
        const QString value = parts.at(1).trimmed();
        const auto is = [&name](const QString& item) { return name.compare(item, Qt::CaseInsensitive) == 0; };
        bool ok = false;
        if (is(ItemLabel)) {
            // Any text other than exactly "0" enables the labels; a missing line keeps the
            // default.
            s.enabled = value != QLatin1String("0");
        } else if (is(ItemPrefixFrom)) {
            s.prefixFrom = value;
        } else if (is(ItemPrefixTo)) {
            s.prefixTo = value;
        } else if (is(ItemCodeDigits)) {
            const int n = value.toInt(&ok);
            // A value that is not a number keeps the default count.
            if (ok)
                s.codeDigits = n;
        } else if (is(ItemValueDigits)) {
            const int n = value.toInt(&ok);
            if (ok)
                s.valueDigits = n;
        } else if (is(ItemValue)) {
            // Only "harga", in any letter case, selects the price; any other text selects the
            // weight.
            s.weight = value.compare(QLatin1String("harga"), Qt::CaseInsensitive) != 0;
        } else if (is(ItemDrawerPrinter)) {
            read.drawer.printer = value;
        } else if (is(ItemDrawerKick)) {
            // Unreadable kick text keeps the default kick bytes.
            if (const auto kick = ParseKickText(value))
                read.drawer.kick = *kick;
        }
    }
    // A label layout that cannot be read would misread codes: the defaults stand instead.
    if (!CheckScaleLabelSettings(s).isEmpty()) {
        // The on/off switch is kept, so a bad layout does not turn the labels on or off.
        const bool enabled = s.enabled;
        s = TScaleLabelSettings();
        s.enabled = enabled;
    }
    return read;
}

TPosSettings LoadPosSettings(TKvDB* db) {
    TKvDataset ds(connection(db));
    ds.setReadOnly(true);
    ds.setSQL(QStringLiteral("select nilai from `setting` where nama=") + Quote(RowName));
    ds.open();
    // No "pos" row means all defaults.
    if (ds.eof())
        return TPosSettings();
    // The stored value is taken as bytes and decoded as UTF-8.
    return ParsePosSettings(QString::fromUtf8(ds.fieldByName(QStringLiteral("nilai")).asBytes()));
}

void SavePosSettings(const TPosSettings& settings, TKvDB* db) {
    // Both checks run before anything is written, so a rejected save leaves the stored row as it
    // was.
    const QString problem = CheckScaleLabelSettings(settings.scale);
    if (!problem.isEmpty())
        throw EKvError(problem);
    const QString drawerProblem = CheckCashDrawerSettings(settings.drawer);
    if (!drawerProblem.isEmpty())
        throw EKvError(drawerProblem);
    // The first save inserts the row; later saves hit the existing key and replace only nilai.
    connection(db)->Execute(QStringLiteral("insert into `setting` (nama, nilai) values (") + Quote(RowName) +
                            QStringLiteral(", ") + Quote(PosSettingsLines(settings)) +
                            QStringLiteral(") on duplicate key update nilai=values(nilai)"));
}
