/*
 * Keeps the company profile in one static record and moves it to and from the `setting` table.
 * Loading reads each row and passes it to Parse, which fills the text or number array by item
 * name. Saving turns those arrays back into separator lines through CompanyLines and NumericLines
 * and writes them together with the logo. Each load ends by applying the number-format setting to
 * the process locale. The report query builders embed the profile texts as quoted literals, so
 * they reflect what was last loaded or set.
 */
#include "KvCompany.h"

#include "KvDBModule.h"
#include "KvFunctions.h"
#include "KvNumberText.h"
#include "KvSQL.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <memory>

namespace {

// Item names in stored order: the enum members without their prefix.
const char* const CompanyNames[CompanyCount] = {"Nama", "Alamat", "Telp", "Fax", "Pimpinan"};
const char* const NumericNames[NumericCount] = {"NoNota", "FormatSistem", "MenuSederhana"};

const QString LineBreak = QStringLiteral("\r\n");

// A case-insensitive linear search of the name table; it returns -1 when the name is absent, and
// Parse skips such lines.
template <int N> int itemIndex(const char* const (&names)[N], const QString& name) {
    for (int i = 0; i < N; ++i) {
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

double numberOrZero(const QString& text) {
    // Written with the writer's decimal point and never grouped: one "," or "." is the point.
    QString t = text.trimmed();
    if (t.count(u',') + t.count(u'.') > 1)
        return 0.0;
    t.replace(u',', u'.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

QString storedValue(QString value) {
    // Each run of CR, LF and separator characters becomes one space, so a two-line address is
    // stored as one line with a blank between its parts.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n\\x{7f}]+"));
    return value.replace(breaks, QStringLiteral(" "));
}

// Falls back to the module's instance, and throws rather than returning null.
TKvDB* connection(TKvDB* db) {
    if (!db)
        db = TKvDB::instance();
    if (!db)
        throw EDatabaseError(0, QStringLiteral("Tidak ada koneksi database"));
    return db;
}

// Wraps the date, or null, in a cast so that the column is typed as a date even when it is null.
QString quotedDate(const QDate& d) {
    return QStringLiteral("cast(") +
           (d.isValid() ? QuotedDate(QStringLiteral("yyyy-mm-dd"), d) : QStringLiteral("null")) +
           QStringLiteral(" as date)");
}

// Ends every "Company" query: the logo as a scalar subquery, so that the one row exists even
// before a logo row has been written.
const QString LogoColumn = QStringLiteral("(select nilai from `setting` where nama='logo') Logo ");

QString companyColumns() {
    const TCompanyProfile& p = CompanyProfile();
    return QStringLiteral(" select ") + Quote(p.Company[cpNama]) + QStringLiteral(" NamaPerusahaan   , ") +
           Quote(p.Company[cpAlamat]) + QStringLiteral(" AlamatPerusahaan   , ") + Quote(p.Company[cpTelp]) +
           QStringLiteral(" TelpPerusahaan   , ");
}

} // namespace

TCompanyProfile& CompanyProfile() {
    static TCompanyProfile profile;
    return profile;
}

void Parse(const QString& name, const QString& text) {
    TCompanyProfile& p = CompanyProfile();
    const bool company = name.compare(QLatin1String("company"), Qt::CaseInsensitive) == 0;
    const bool numeric = name.compare(QLatin1String("numeric"), Qt::CaseInsensitive) == 0;
    // The clearing happens before the empty-text check, so an empty "company" row leaves all five
    // texts empty.
    if (company)
        p.Company.fill(QString());
    if (numeric)
        p.Numeric.fill(0.0);
    if ((!company && !numeric) || text.trimmed().isEmpty())
        return;

    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    for (const QString& line : text.split(lineBreak, Qt::SkipEmptyParts)) {
        // Only the first two parts are used, so a value that contains the separator is cut off at
        // it.
        const QStringList parts = line.split(CompanySeparator);
        if (parts.size() < 2)
            continue;
        if (company) {
            const int i = itemIndex(CompanyNames, parts.at(0));
            if (i >= 0)
                p.Company[size_t(i)] = parts.at(1);
        } else {
            const int i = itemIndex(NumericNames, parts.at(0));
            if (i >= 0)
                p.Numeric[size_t(i)] = numberOrZero(parts.at(1));
        }
    }
}

QString CompanyLines() {
    QString text;
    for (int i = 0; i < CompanyCount; ++i)
        text += QLatin1String(CompanyNames[i]) + CompanySeparator +
                storedValue(CompanyProfile().Company[size_t(i)]) + LineBreak;
    return text;
}

QString NumericLines() {
    QString text;
    for (int i = 0; i < NumericCount; ++i)
        text += QLatin1String(NumericNames[i]) + CompanySeparator +
                FloatText(CompanyProfile().Numeric[size_t(i)]) + LineBreak;
    return text;
}

void LoadCompanyProfile(TKvDB* db) {
    TKvDataset ds(connection(db));
    ds.setReadOnly(true);
    ds.setSQL(QStringLiteral("select nama, nilai from `setting` "));
    ds.open();
    for (ds.first(); !ds.eof(); ds.next()) {
        const QString name = ds.fieldByName(QStringLiteral("nama")).asString();
        const QByteArray value = ds.fieldByName(QStringLiteral("nilai")).asBytes();
        if (name.compare(QLatin1String("logo"), Qt::CaseInsensitive) == 0) {
            // An empty value is a removed logo: keeping the old one in memory would show it on
            // this workstation's reports and store it again with its next save.
            CompanyProfile().Logo = value;
        } else {
            Parse(name, QString::fromUtf8(value));
        }
    }
    // Any nonzero stored value follows the system locale; a stored 0.5 counts as on.
    ApplyNumberLocale(CompanyProfile().Numeric[snFormatSistem] != 0);
}

void SaveCompanyProfile(TKvDB* db) {
    db = connection(db);
    TKvSQL sql;
    sql.Table = QStringLiteral("`setting`");
    sql.QuoteValues = true;
    sql.InsertMode = 2;
    sql.SetFields({QStringLiteral("nama"), QStringLiteral("nilai")});
    sql.SetKeyFields({QStringLiteral("nama")});
    sql.AddRow({QStringLiteral("company"), CompanyLines()});
    sql.AddRow({QStringLiteral("numeric"), NumericLines()});
    // Without parameter binding the logo goes in as a hex literal: raw bytes in quotes would
    // be mangled by the connection's character set or end the literal.
    const QString logo = QStringLiteral("insert into `setting` (nama, nilai) values ('logo', ") +
                         SqlLiteral(QVariant(CompanyProfile().Logo)) +
                         QStringLiteral(") on duplicate key update nilai=values(nilai)");

    // Opens its own transaction only when none is active, so a caller's transaction covers both
    // writes; if either Execute throws, tx is left uncommitted.
    std::unique_ptr<TKvTransaction> tx;
    if (!db->InTransaction())
        tx = std::make_unique<TKvTransaction>(db);
    db->Execute(sql.InsertSQL());
    db->Execute(logo);
    if (tx)
        tx->commit();
}

QString CompanyQuerySQL() {
    return companyColumns() + LogoColumn;
}

// The logo column always comes last, after the four report columns.
QString CompanyQuerySQL(const QString& judul, const QDate& tgl1, const QDate& tgl2, const QString& namaUser) {
    return companyColumns() + Quote(judul) + QStringLiteral(" Judul   , ") + quotedDate(tgl1) +
           QStringLiteral(" Tgl1   , ") + quotedDate(tgl2) + QStringLiteral(" Tgl2   , ") + Quote(namaUser) +
           QStringLiteral(" NamaUser   , ") + LogoColumn;
}
