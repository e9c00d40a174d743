#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class TKvDB;

// The till's own program settings, kept in the "pos" row of `setting` as "name<DEL>value"
// lines like the company profile, so that every workstation of the shop reads the same ones.

// Labels printed by a weighing scale: an EAN-13 whose first digits fall in a prefix range
// reserved for in-store codes, then the goods' short code (`barang`.`kode`), then the weight
// in grams or the price, then the check digit. Digits between the code and the value (some
// scales put a price check digit there) are skipped.
struct TScaleLabelSettings {
    bool enabled = true;
    QString prefixFrom = QStringLiteral("20");
    QString prefixTo = QStringLiteral("29");
    int codeDigits = 5;
    int valueDigits = 5;
    bool weight = true; // false: the value is the price of the weighed piece
};

// The cash drawer hangs on a receipt printer and opens when that printer receives the kick
// bytes. No queue: the shop has no drawer to open.
struct TCashDrawerSettings {
    QString printer;
    QByteArray kick = DefaultKick();

    // ESC p 0 25 250: pin 2, 50 ms on, 500 ms off; what most receipt printers understand.
    static QByteArray DefaultKick() { return QByteArray("\x1bp\x00\x19\xfa", 5); }
};

struct TPosSettings {
    TScaleLabelSettings scale;
    TCashDrawerSettings drawer;
};

// Why the scale settings cannot be used ("" when they can): prefixes of equal length (1 to 3
// digits) with the first not above the last, at least one code and one value digit, and all of
// it within the 12 digits before the check digit.
QString CheckScaleLabelSettings(const TScaleLabelSettings& s);

// Why the drawer settings cannot be used ("" when they can): kick bytes are required, and a
// queue name is what the print system accepts (no blanks, "/" or "#").
QString CheckCashDrawerSettings(const TCashDrawerSettings& settings);

// Kick bytes as typed and shown: decimal numbers 0-255 separated by blanks or commas
// ("27 112 0 25 250"). nullopt for anything else, or for no bytes at all.
std::optional<QByteArray> ParseKickText(const QString& text);
QString KickText(const QByteArray& kick);

// The stored text of the "pos" row and its reading. Unknown or unreadable items keep their
// defaults, so that a damaged row can never switch the label reading to nonsense.
QString PosSettingsLines(const TPosSettings& settings);
TPosSettings ParsePosSettings(const QString& text);

// Reads the "pos" row (defaults when there is none). db is the module's connection when null.
TPosSettings LoadPosSettings(TKvDB* db = nullptr);
// Checks both parts (EKvError with the reason, nothing written) and writes the "pos" row.
void SavePosSettings(const TPosSettings& settings, TKvDB* db = nullptr);
