/*
 * Turns a result row, given as a map from field name to value, into a goods record or a
 * document-line record. The small readers in the anonymous namespace map each kind of value to a
 * text, id, flag or amount. A null or absent field becomes the record's default: empty text, 0,
 * false or a zero Decimal. The two field lists name what a caller's select must return for each
 * record.
 */
#include "BarangRecord.h"

#include <QVariant>
#include <cmath>

namespace {

// A null value reads as an empty string, so a NULL name column and a missing field both leave the
// member empty.
QString text(const QVariantMap& row, const char* field) {
    const QVariant v = row.value(QString::fromLatin1(field));
    return v.isNull() ? QString() : v.toString();
}

// A null reads as 0, which the records treat as "none".
int id(const QVariantMap& row, const char* field) {
    const QVariant v = row.value(QString::fromLatin1(field));
    return v.isNull() ? 0 : v.toInt();
}

// Any non-zero number counts as set; null, 0 and non-numeric text are all false.
bool flag(const QVariantMap& row, const char* field) {
    const QVariant v = row.value(QString::fromLatin1(field));
    return !v.isNull() && v.toInt() != 0;
}

// Any numeric type or text becomes an exact Decimal, so no record ever holds a double.
Decimal amount(const QVariantMap& row, const char* field) {
    const QVariant v = row.value(QString::fromLatin1(field));
    if (v.isNull())
        return Decimal();
    // A Decimal already in the variant is taken as it is, with nothing converted.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Decimal(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // NaN and infinity have no decimal value and read as 0, the same as a null.
        return std::isfinite(d) ? Decimal::fromDouble(d) : Decimal();
    }
    case QMetaType::Bool:
        return Decimal(v.toBool() ? 1 : 0);
    default:
        // Decimal text, including a sum beyond the fixed-point range: that reads as 0.
        return Decimal::fromString(v.toString());
    }
}

} // namespace

// These names match, one for one, the keys BarangRecordFromRow reads; matchedKey is not among them
// and keeps its default of false.
const QStringList& BarangRecordFields() {
    static const QStringList fields = {
        QStringLiteral("kodebarang"),  QStringLiteral("kode"),       QStringLiteral("barcode"),
        QStringLiteral("nama"),        QStringLiteral("memo"),       QStringLiteral("grup"),
        QStringLiteral("satuan"),      QStringLiteral("asalgudang"), QStringLiteral("merk"),
        QStringLiteral("tipe"),        QStringLiteral("kategori"),   QStringLiteral("idkategori"),
        QStringLiteral("idgudang"),    QStringLiteral("idsatuan"),   QStringLiteral("idmerk"),
        QStringLiteral("idtipe"),      QStringLiteral("idharga"),    QStringLiteral("berpajak"),
        QStringLiteral("multisatuan"), QStringLiteral("konsinyasi"), QStringLiteral("tutup"),
        QStringLiteral("hargapokok"),  QStringLiteral("hargajual"),  QStringLiteral("totalstok"),
    };
    return fields;
}

const QStringList& BarangTransaksiRecordFields() {
    static const QStringList fields = {
        QStringLiteral("kodebarang"), QStringLiteral("kode"),     QStringLiteral("nama"),
        QStringLiteral("satuan"),     QStringLiteral("idsatuan"), QStringLiteral("harganota"),
        QStringLiteral("qty"),
    };
    return fields;
}

// An absent key yields an invalid QVariant, which the readers treat as null, so a row lacking some
// fields still gives a record with defaults there.
TBarangRecord BarangRecordFromRow(const QVariantMap& row) {
    TBarangRecord r;
    if (row.isEmpty())
        return r;
    r.kodebarang = text(row, "kodebarang");
    r.kode = text(row, "kode");
    r.barcode = text(row, "barcode");
    r.nama = text(row, "nama");
    r.memo = text(row, "memo");
    r.grup = text(row, "grup");
    r.satuan = text(row, "satuan");
    r.asalgudang = text(row, "asalgudang");
    r.merk = text(row, "merk");
    r.tipe = text(row, "tipe");
    r.kategori = text(row, "kategori");
    r.idkategori = id(row, "idkategori");
    r.idgudang = id(row, "idgudang");
    r.idsatuan = id(row, "idsatuan");
    r.idmerk = id(row, "idmerk");
    r.idtipe = id(row, "idtipe");
    r.idharga = id(row, "idharga");
    r.berpajak = flag(row, "berpajak");
    r.multisatuan = flag(row, "multisatuan");
    r.konsinyasi = flag(row, "konsinyasi");
    r.tutup = flag(row, "tutup");
    r.hargapokok = amount(row, "hargapokok");
    r.hargajual = amount(row, "hargajual");
    r.totalstok = amount(row, "totalstok");
    return r;
}

TBarangTransaksiRecord BarangTransaksiRecordFromRow(const QVariantMap& row) {
    TBarangTransaksiRecord r;
    if (row.isEmpty())
        return r;
    r.kodebarang = text(row, "kodebarang");
    r.kode = text(row, "kode");
    r.nama = text(row, "nama");
    r.satuan = text(row, "satuan");
    r.idsatuan = id(row, "idsatuan");
    r.harganota = amount(row, "harganota");
    // A quantity sent as 2.5 becomes 2 and one sent as 3.5 becomes 4.
    r.qty = RoundHalfEven(amount(row, "qty"));
    return r;
}

// Integer division truncates toward zero and the remainder keeps the sign of units. For -3.5 the
// whole part is -3 and the remainder's size is exactly half. -3 is odd, so one step away from zero
// gives -4. For 2.5 the whole part 2 is even and stays 2.
qint64 RoundHalfEven(Decimal value) {
    const qint64 units = value.units();
    qint64 whole = units / Decimal::Scale;
    const qint64 rest = units % Decimal::Scale; // same sign as units
    const qint64 half = Decimal::Scale / 2;
    const qint64 away = units < 0 ? -1 : 1;
    const qint64 restAbs = rest < 0 ? -rest : rest;
    if (restAbs > half || (restAbs == half && whole % 2 != 0))
        whole += away;
    return whole;
}
