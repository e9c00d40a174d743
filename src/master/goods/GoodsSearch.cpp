#include "GoodsSearch.h"

#include "GoodsSQL.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"

namespace {

// Select list and joins shared by the search and the lookup, with extraColumns after the list's
// own; the lookup puts its own WHERE after it.
QString selectFromSQL(const QString& extraColumns = QString()) {
    return QStringLiteral("select b.kodebarang, b.kode, b.Barcode, b.nama, b.memo, b.grup, b.idkategori, "
                          "b.idtipe, b.idmerk, b.idsatuan, b.hargapokok, b.berpajak, b.multisatuan, "
                          "b.konsinyasi, b.tutup, b.iduser, b.tgledit, "
                          "m.merk, t.tipe, s.satuan, k.kategori, bs.idgudang, bh.idharga, g.asalgudang, "
                          "%1 as hargajual, %2 as totalstok%3 "
                          "from barang b "
                          "left join merk m on m.idmerk = b.idmerk "
                          "left join tipe t on t.idtipe = b.idtipe "
                          "left join satuan s on s.idsatuan = b.idsatuan "
                          "left join kategori k on k.idkategori = b.idkategori "
                          "left join barang_stok bs on bs.kodebarang = b.kodebarang "
                          "left join gudang g on g.idgudang = bs.idgudang "
                          "left join barang_harga bh on bh.kodebarang = b.kodebarang "
                          "left join barang_satuan bt on bt.kodebarang = b.kodebarang "
                          "and bt.idsatuan_konv = bh.idsatuan")
        .arg(TierPricePerBaseUnitSQL(QStringLiteral("b"), QStringLiteral("bh"), QStringLiteral("bt")),
             StockOnHandSQL(QStringLiteral("b"), QStringLiteral("bs.idgudang")), extraColumns);
}

} // namespace

QString CariBarangBaseSQL() {
    return selectFromSQL() + QStringLiteral(" where true");
}

QString CariBarangSQL(const QString& suffix) {
    // Callers' suffixes do not all start with a blank ("and bs.idgudang=...").
    return CariBarangBaseSQL() + QLatin1Char(' ') + suffix;
}

bool IsSaleKind(const QString& kind) {
    return kind.trimmed().compare(QLatin1String("jual"), Qt::CaseInsensitive) == 0;
}

QString CariBarangTransaksiSQL(const QString& kind, const QString& suffix) {
    const bool sale = IsSaleKind(kind);
    const QString table = sale ? QStringLiteral("jualdetail") : QStringLiteral("belidetail");
    const QString price = sale ? QStringLiteral("hargajual") : QStringLiteral("hargabeli");
    // A missing discount is no discount; without COALESCE it would make the net price null.
    return QStringLiteral("select jd.kodebarang, b.kode, b.nama, b.idsatuan, s.satuan, jd.qty, jd.%1, "
                          "jd.disknominal, jd.disknilai, jd.diskabcnominal, "
                          "jd.%1 - COALESCE(jd.disknominal, 0) - COALESCE(jd.disknilai, 0) "
                          "- COALESCE(jd.diskabcnominal, 0) as harganota "
                          "from %2 jd "
                          "left join barang b on b.kodebarang = jd.kodebarang "
                          "left join satuan s on s.idsatuan = b.idsatuan ")
               .arg(price, table) +
           suffix;
}

QString LookupBarangSQL(const QString& text) {
    const QString value = Quote(text.trimmed());
    // Two equality tests on indexed columns: the server merges the two index reads and joins
    // the few rows found, instead of building the list of every goods.
    return selectFromSQL(QStringLiteral(", (b.kodebarang = %1) as cocokkode").arg(value)) +
           QStringLiteral(" where b.kodebarang = %1 or b.Barcode = %1 "
                          "order by cocokkode desc, b.kodebarang, bs.idgudang, bh.idharga limit 1")
               .arg(value);
}

TBarangRecord LookupBarang(const QString& text) {
    if (text.trimmed().isEmpty())
        return {};
    auto q = OpenReadOnlyQuery(LookupBarangSQL(text));
    if (!q || q->isEmpty())
        return {};
    QVariantMap row;
    for (const QString& field : BarangRecordFields())
        row.insert(field, q->fieldByName(field).value());
    TBarangRecord r = BarangRecordFromRow(row);
    r.matchedKey = q->fieldByName(QStringLiteral("cocokkode")).asInteger() != 0;
    return r;
}
