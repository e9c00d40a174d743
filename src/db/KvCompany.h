#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <array>

class TKvDB;

// The company profile and the numeric settings, stored as name/value rows of `setting` and
// held in memory while the program runs.

enum NCompany { cpNama, cpAlamat, cpTelp, cpFax, cpPimpinan };
constexpr int CompanyCount = 5;

// snFormatSistem: 1 when numbers and dates follow the workstation's system locale instead of the
// Indonesian form ("Ikuti format angka sistem").
// snMenuSederhana: 1 when the main menu leaves out the groups and buttons a small shop does not
// use ("Menu sederhana").
enum NNumeric { snNoNota, snFormatSistem, snMenuSederhana };
constexpr int NumericCount = 3;

// The character between an item name and its value in the stored lines.
constexpr char16_t CompanySeparator = u'\x7f';

struct TCompanyProfile {
    std::array<QString, CompanyCount> Company;
    std::array<double, NumericCount> Numeric{};
    QByteArray Logo; // JPEG bytes; empty when there is no logo
};

// The one process-wide profile.
TCompanyProfile& CompanyProfile();
inline const QString& CompanyText(NCompany item) {
    return CompanyProfile().Company[item];
}

// Applies one `setting` row to the profile. "company" (any letter case) clears the five texts
// and "numeric" zeroes the numbers before the lines are read; each line is an item name, the
// separator and the value. Lines without the separator, unknown item names and rows of other
// names change nothing. A numeric value is a plain number with "," or "." as its decimal point
// (workstations in other locales share the row); anything else is 0.
void Parse(const QString& name, const QString& text);

// The stored text of the "company" and "numeric" rows: one CR LF ended line per item, in order.
// A line break or separator inside a value becomes a blank, so that a value can never end its
// line early or forge another item.
QString CompanyLines();
QString NumericLines();

// Reads every `setting` row into the profile; the "logo" row replaces the logo (an empty value
// removes it). Then applies the number-format setting (ApplyNumberLocale). db is the module's
// connection when null; without a connection EDatabaseError.
void LoadCompanyProfile(TKvDB* db = nullptr);
// Writes the "company", "numeric" and "logo" rows in one transaction (or in the caller's).
void SaveCompanyProfile(TKvDB* db = nullptr);

// The text of the one-row "Company" dataset of the reports: the company name, address and
// phone as NamaPerusahaan, AlamatPerusahaan and TelpPerusahaan, and the logo bytes as Logo
// (null when there is no "logo" row). The texts are SQL literals, never raw text.
QString CompanyQuerySQL();
// The same with Judul, Tgl1 and Tgl2 (dates) and NamaUser before the logo column, for the
// register and report screens. An invalid date gives a null column.
QString CompanyQuerySQL(const QString& judul, const QDate& tgl1, const QDate& tgl2, const QString& namaUser);
