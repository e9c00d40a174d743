/*
 * Builds the SQL text and small lookups that the stock documents share: a warehouse's name, the
 * goods and warehouse existence check run inside a save, the goods picks of the adjustment and the
 * transfer, and a stock-as-at expression. The pick functions return text that is appended to the
 * goods search's own select. They do not run it. Codes go through Quote, ids through IdSQL and
 * dates through QuotedDate before they reach the SQL.
 */
#include "InventorySQL.h"

#include "GoodsSQL.h"
#include "GoodsSearch.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvFunctions.h"

#include <QSet>
#include <algorithm>

QString GudangName(TKvDB* db, const QVariant& idgudang) {
    const auto ds =
        OpenOn(db, QStringLiteral("SELECT asalgudang FROM gudang WHERE idgudang = ") + IdSQL(idgudang));
    // No row means no such warehouse. The caller gets an error instead of an empty name.
    if (ds->isEmpty())
        throw EKvError(QStringLiteral("Gudang tidak ditemukan"));
    return ds->field(0).asString();
}

// The goods are checked with one IN query over the distinct, non-empty quoted codes, and the
// warehouses with a second one. Empty codes and null ids are skipped in both the query and the
// check. The goods check runs first, so a missing goods is reported before a missing warehouse.
void CheckGoodsAndWarehousesExist(TKvDB* db, const QStringList& kodebarang, const QList<QVariant>& idgudang) {
    QStringList goods;
    for (const QString& k : kodebarang)
        if (!k.isEmpty() && !goods.contains(Quote(k)))
            goods << Quote(k);
    if (!goods.isEmpty()) {
        const auto ds = OpenOn(
            db,
            QStringLiteral("SELECT kodebarang FROM barang WHERE kodebarang IN (%1)").arg(goods.join(u", ")));
        QSet<QString> found;
        for (ds->first(); !ds->eof(); ds->next())
            found << ds->field(0).asString();
        // found holds the codes as the database returns them, so each code is compared unquoted.
        for (const QString& k : kodebarang)
            if (!k.isEmpty() && !found.contains(k))
                throw EKvError(QStringLiteral("Barang %1 tidak ditemukan, mungkin sudah dihapus oleh pengguna"
                                              " lain")
                                   .arg(k));
    }
    QStringList ids;
    for (const QVariant& id : idgudang)
        if (!NoId(id) && !ids.contains(IdSQL(id)))
            ids << IdSQL(id);
    // Without a warehouse id there is nothing to share-lock, and the query is skipped.
    if (ids.isEmpty())
        return;
    // The ids are sorted numerically and are also read back in idgudang order under the share
    // lock. For example, "12", "3", "7" becomes 3, 7, 12, where a string sort would give 12, 3, 7.
    std::sort(ids.begin(), ids.end(),
              [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
    const auto ds = OpenOn(db, QStringLiteral("SELECT idgudang FROM gudang WHERE idgudang IN (%1)"
                                              " ORDER BY idgudang LOCK IN SHARE MODE")
                                   .arg(ids.join(u", ")));
    QSet<QString> found;
    for (ds->first(); !ds->eof(); ds->next())
        found << ds->field(0).asString();
    for (const QString& id : ids)
        if (!found.contains(id))
            throw EKvError(
                QStringLiteral("Gudang %1 tidak ditemukan, mungkin sudah dihapus oleh pengguna lain")
                    .arg(id));
}

// %1 is the tier-1 price per base unit built over b, bh and bt. %2 is the day, and only card rows
// dated after it are taken back. A goods with no barang_stok row still comes once, with a null
// warehouse and a stock of 0 - 0 = 0 through the COALESCEs.
QString AdjustmentPickSQL(const QDate& tanggal) {
    // The goods search's own list is emptied and this select takes its place, with its columns;
    // "union all": nothing to remove as duplicates, and sorting 100,000 wide rows for it is slow.
    return QStringLiteral(
               "and b.kodebarang = null union all select b.kodebarang, b.kode, b.Barcode, b.nama, b.memo, "
               "b.grup,"
               " b.idkategori, b.idtipe, b.idmerk, b.idsatuan, b.hargapokok, b.berpajak, b.multisatuan,"
               " b.konsinyasi, b.tutup, b.iduser, b.tgledit, m.merk, t.tipe, s.satuan, k.kategori,"
               " bs.idgudang, 1, g.asalgudang, %1,"
               " COALESCE(sd.stok, 0) - COALESCE(mv.moved, 0)"
               " from barang b"
               " left join merk m on m.idmerk = b.idmerk"
               " left join tipe t on t.idtipe = b.idtipe"
               " left join satuan s on s.idsatuan = b.idsatuan"
               " left join kategori k on k.idkategori = b.idkategori"
               " left join barang_stok bs on bs.kodebarang = b.kodebarang"
               " left join gudang g on g.idgudang = bs.idgudang"
               " left join barang_harga bh on bh.kodebarang = b.kodebarang and bh.idharga = 1"
               " left join barang_satuan bt on bt.kodebarang = b.kodebarang and bt.idsatuan_konv = "
               "bh.idsatuan"
               // The stock as at the day for every pair at once: the balance less what moved since,
               // summed in one pass over the (usually few) card rows after the day; a lookup per
               // pair is 125,000 probes of the card on a large shop.
               " left join barang_saldo sd on sd.kodebarang = b.kodebarang and sd.idgudang = bs.idgudang"
               " left join (select kodebarang, idgudang, sum(stok_in - stok_out) moved from kartu_stok"
               " where tanggal > %2 group by kodebarang, idgudang) mv"
               " on mv.kodebarang = b.kodebarang and mv.idgudang = bs.idgudang"
               " where b.grup = 'Barang'")
        .arg(TierPricePerBaseUnitSQL(QStringLiteral("b"), QStringLiteral("bh"), QStringLiteral("bt")),
             QuotedDate(QStringLiteral("yyyy-mm-dd"), tanggal));
}

// goods and warehouse are pasted in unquoted, so the caller passes either a column or an already
// quoted literal. Example: a balance of 10 and card rows after the day of +3 in and -1 out give 10
// - 2 = 8.
QString StockAsAtSQL(const QString& goods, const QString& warehouse, const QDate& tanggal) {
    return QStringLiteral("(COALESCE((SELECT sd.stok FROM barang_saldo sd"
                          " WHERE sd.kodebarang = %1 AND sd.idgudang = %2), 0)"
                          " - COALESCE((SELECT SUM(ks.stok_in - ks.stok_out) FROM kartu_stok ks"
                          " WHERE ks.kodebarang = %1 AND ks.idgudang = %2 AND ks.tanggal > %3), 0))")
        .arg(goods, warehouse, QuotedDate(QStringLiteral("yyyy-mm-dd"), tanggal));
}

// The text ends with group by b.kodebarang, so each goods comes once. The having clause filters on
// totalstok, the column the search's select computes and SetGoods reads back.
QString TransferPickSQL(const QVariant& idgudang, const QStringList& exclude) {
    QStringList quoted;
    for (const QString& k : exclude)
        quoted << Quote(k);
    // An empty exclude list adds no clause at all, since "not in ()" is not valid SQL.
    const QString notOnLines = quoted.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" and b.kodebarang not in (%1)").arg(quoted.join(u", "));
    // A goods without a selling price still has stock to move: it comes once, without a tier.
    return QStringLiteral(
               "and bs.idgudang = %1 and b.grup = 'Barang'%2 and (bh.idharga = 1 or not exists"
               " (select 1 from barang_harga x where x.kodebarang = b.kodebarang and x.idharga = 1))"
               " group by b.kodebarang having totalstok > 0")
        .arg(IdSQL(idgudang), notOnLines);
}
