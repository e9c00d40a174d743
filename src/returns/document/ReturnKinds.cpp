/*
 * Holds the per-direction data that lets one return document and one exchange document serve both
 * customers and suppliers, and the SQL builders they share. Each description is a function-local
 * static built once on first call and handed out by reference. The return and exchange kinds of a
 * direction point at the same source definition object, so code can tell the direction by
 * comparing that pointer with &SaleSource(). SourceGoodsSQL nests TakenBackSQL, which nests
 * LineFactorSQL, so every quantity they compare is in base units. ReadSource turns one source
 * header into a TSourceInfo.
 */
#include "ReturnKinds.h"

#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvDocumentSupport.h"
#include "KvFunctions.h"

// The sale's lines are found through nonota, but users know the sale by nofaktur; returns name it
// in their nonota column and exchanges in nopenjualan.
const TSourceDef& SaleSource() {
    static const TSourceDef d{
        QStringLiteral("jual"),
        QStringLiteral("nonota"),
        QStringLiteral("jualdetail"),
        QStringLiteral("hargajual"),
        QStringLiteral("idpelanggan"),
        QStringLiteral("pelanggan"),
        QStringLiteral("nofaktur"),
        QStringLiteral("idgudang"),
        QStringLiteral("returjual"),
        QStringLiteral("returjual_detail"),
        QStringLiteral("noreturjual"),
        QStringLiteral("nonota"),
        QStringLiteral("penukaran_pelanggan"),
        QStringLiteral("penukaran_pelanggan_bs"),
        QStringLiteral("nopenukaranpelanggan"),
        QStringLiteral("nopenjualan"),
        QStringLiteral("Nota Penjualan"),
    };
    return d;
}

// Mirrors the sale with the two number columns swapped: lines join on nofaktur, users see nonota,
// and returns and exchanges name it in nofaktur and nopembelian.
const TSourceDef& PurchaseSource() {
    static const TSourceDef d{
        QStringLiteral("beli"),
        QStringLiteral("nofaktur"),
        QStringLiteral("belidetail"),
        QStringLiteral("hargabeli"),
        QStringLiteral("idsupplier"),
        QStringLiteral("supplier"),
        QStringLiteral("nonota"),
        QStringLiteral("idgudang"),
        QStringLiteral("returbeli"),
        QStringLiteral("returbeli_detail"),
        QStringLiteral("noreturbeli"),
        QStringLiteral("nofaktur"),
        QStringLiteral("penukaran_supplier"),
        QStringLiteral("penukaran_supplier_bs"),
        QStringLiteral("nopenukaransupplier"),
        QStringLiteral("nopembelian"),
        QStringLiteral("Faktur Pembelian"),
    };
    return d;
}

// Initialised positionally in TReturKind's member order, so a field added to the struct must be
// added here at the same place. The goods come in (outgoing false) to the return's own
// idgudangretur warehouse, which is not tied to the sale's (warehouseFixed false).
const TReturKind& ReturJualKind() {
    static const TReturKind k{&SaleSource(),
                              QStringLiteral("returjual"),
                              QStringLiteral("returjual_detail"),
                              QStringLiteral("returjual_detailtemp"),
                              QStringLiteral("noreturjual"),
                              QStringLiteral("idgudangretur"),
                              QStringLiteral("qtyjual"),
                              QStringLiteral("returjual"),
                              QStringLiteral("sp_kartu_stok_returjual"),
                              6,
                              false,
                              false,
                              dokReturJual,
                              23,
                              QStringLiteral("Retur Jual"),
                              QStringLiteral("Nomor Nota Penjualan"),
                              QStringLiteral("Gudang Retur"),
                              QStringLiteral("Qty melebihi stok penjualan"),
                              50};
    return k;
}

// The goods leave the warehouse (outgoing true), so the save checks their stock, and the return's
// warehouse is the purchase's own idgudang (warehouseFixed true).
const TReturKind& ReturBeliKind() {
    static const TReturKind k{&PurchaseSource(),
                              QStringLiteral("returbeli"),
                              QStringLiteral("returbeli_detail"),
                              QStringLiteral("returbeli_detailtemp"),
                              QStringLiteral("noreturbeli"),
                              QStringLiteral("idgudang"),
                              QStringLiteral("qtybeli"),
                              QStringLiteral("returbeli"),
                              QStringLiteral("sp_kartu_stok_returbeli"),
                              5,
                              true,
                              true,
                              dokReturBeli,
                              24,
                              QStringLiteral("Retur Beli"),
                              QStringLiteral("Nomor Faktur Pembelian"),
                              QStringLiteral("Gudang"),
                              QStringLiteral("Qty melebihi stok penjualan"),
                              50};
    return k;
}

// Given-back goods come in to the BS warehouse and replacements leave the standard one
// (giveBackOutgoing false, replacementOutgoing true), so only the replacement side needs stock.
const TTukarKind& TukarPelangganKind() {
    static const TTukarKind k{&SaleSource(),
                              QStringLiteral("penukaran_pelanggan"),
                              QStringLiteral("penukaran_pelanggan_bs"),
                              QStringLiteral("penukaran_pelanggan_standart"),
                              QStringLiteral("nopenukaranpelanggan"),
                              QStringLiteral("nopenjualan"),
                              QStringLiteral("idpelanggan"),
                              QStringLiteral("pelanggan"),
                              QStringLiteral("Pelanggan"),
                              QStringLiteral("TukarPelanggan"),
                              QStringLiteral("sp_kartu_stok_penukaran_pelanggan"),
                              9,
                              10,
                              false,
                              true,
                              dokTukarPelanggan,
                              25,
                              QStringLiteral("Penukaran Barang Pelanggan")};
    return k;
}

// Runs the other way: the given-back goods leave the BS warehouse and the replacements come in, so
// only the give-back side is stock-checked.
const TTukarKind& TukarSupplierKind() {
    static const TTukarKind k{&PurchaseSource(),
                              QStringLiteral("penukaran_supplier"),
                              QStringLiteral("penukaran_supplier_bs"),
                              QStringLiteral("penukaran_supplier_standart"),
                              QStringLiteral("nopenukaransupplier"),
                              QStringLiteral("nopembelian"),
                              QStringLiteral("idsupplier"),
                              QStringLiteral("supplier"),
                              QStringLiteral("Supplier"),
                              QStringLiteral("TukarSupplier"),
                              QStringLiteral("sp_kartu_stok_penukaran_supplier"),
                              7,
                              8,
                              true,
                              false,
                              dokTukarSupplier,
                              26,
                              QStringLiteral("Penukaran Barang Supplier")};
    return k;
}

// Yields jumlahkonv × jumlahasli of the goods' conversion row for the line's unit, but only when
// that unit is not the base unit (<=> also counts two NULL units as equal) and the product is
// positive; no such row, or a product of 0 or less, falls back to 1. Example: a box line whose
// conversion row has 12 and 1 gives 12; a base-unit line gives 1. LIMIT 1 takes one row if several
// match.
QString LineFactorSQL(const QString& d) {
    return QStringLiteral(
               "COALESCE((SELECT IF(s.jumlahkonv * s.jumlahasli > 0, s.jumlahkonv * s.jumlahasli, NULL)"
               " FROM barang g JOIN barang_satuan s ON s.kodebarang = g.kodebarang"
               " AND s.idsatuan_konv = %1.idsatuan WHERE g.kodebarang = %1.kodebarang"
               " AND NOT (g.idsatuan <=> %1.idsatuan) LIMIT 1), 1)")
        .arg(d);
}

// Adds two sums in base units for one source and goods: the lines of every return naming the
// source and the give-back lines of every exchange naming it, each quantity times its own line
// factor. Rows whose header number equals exceptNo are dropped from both, so a document being
// edited does not count its stored lines against itself. Example: a return of 2 boxes (factor 12)
// plus an exchange giving back 3 pieces gives 27.
QString TakenBackSQL(const TSourceDef& s, const QString& sourceKey, const QString& goods,
                     const QString& exceptNo) {
    const QString key = Quote(sourceKey);
    const QString except = Quote(exceptNo);
    return QStringLiteral(
               "((SELECT COALESCE(SUM(rd.qty * %1), 0) FROM %2 rd JOIN %3 rh ON rh.%4 = rd.%4"
               " WHERE rh.%5 = %6 AND rd.kodebarang = %7 AND rh.%4 <> %8)"
               " + (SELECT COALESCE(SUM(xd.qty * %9), 0) FROM %10 xd JOIN %11 xh ON xh.%12 = xd.%12"
               " WHERE xh.%13 = %6 AND xd.kodebarang = %7 AND xh.%12 <> %8))")
        .arg(LineFactorSQL(QStringLiteral("rd")), s.returnDetail, s.returnHeader, s.returnKey, s.returnSource,
             key, goods, except, LineFactorSQL(QStringLiteral("xd")), s.exchangeGiveBack, s.exchangeHeader,
             s.exchangeKey, s.exchangeSource);
}

// Builds derived table t per goods (first nourut, total sold in base units), joins that first line
// back as f and subtracts TakenBackSQL for qtysisa. hargadasar divides f's price less its three
// discount columns by f's factor. Example: 2 boxes of 12 plus 5 pieces sold make terjual 29; 10
// taken back leave qtysisa 19; a first line at 120000 less 6000 discount gives 114000 / 12 = 9500.
QString SourceGoodsSQL(const TSourceDef& s, const QString& sourceKey, const QString& exceptNo) {
    const QString key = Quote(sourceKey);
    // The first line of the goods gives its unit and price; every line counts in what was sold.
    return QStringLiteral(
               "SELECT t.kodebarang, b.kode, b.nama, f.idsatuan, st.satuan, %1 AS jumlahkonv, t.terjual,"
               " t.terjual - %2 AS qtysisa,"
               " CAST((COALESCE(f.%3, 0) - COALESCE(f.disknominal, 0) - COALESCE(f.disknilai, 0)"
               " - COALESCE(f.diskabcnominal, 0)) / %1 AS DECIMAL(19,4)) AS hargadasar"
               " FROM (SELECT d.kodebarang, MIN(d.nourut) AS pertama, SUM(d.qty * %4) AS terjual"
               " FROM %5 d WHERE d.%6 = %7 GROUP BY d.kodebarang) t"
               " JOIN %5 f ON f.%6 = %7 AND f.nourut = t.pertama"
               " JOIN barang b ON b.kodebarang = t.kodebarang"
               " LEFT JOIN satuan st ON st.idsatuan = f.idsatuan")
        .arg(LineFactorSQL(QStringLiteral("f")),
             TakenBackSQL(s, sourceKey, QStringLiteral("t.kodebarang"), exceptNo), s.priceField,
             LineFactorSQL(QStringLiteral("d")), s.lines, s.keyField, key);
}

// A blank or whitespace-only key returns the empty info without a query. Party and warehouse are
// LEFT JOINed, so a missing one leaves its name empty instead of losing the row. Fields are read
// by position, so the select list and the assignments below must keep the same order; any nonzero
// posting counts as posted.
TSourceInfo ReadSource(TKvDB* db, const TSourceDef& s, const QString& key) {
    TSourceInfo info;
    if (key.trimmed().isEmpty())
        return info;
    const auto ds = OpenOn(db, QStringLiteral("SELECT h.%1, h.%2, h.tanggal, h.%3, p.nama, p.alamat, h.%4,"
                                              " g.asalgudang, h.posting FROM %5 h"
                                              " LEFT JOIN %6 p ON p.%3 = h.%3"
                                              " LEFT JOIN gudang g ON g.idgudang = h.%4 WHERE h.%1 = %7")
                                   .arg(s.keyField, s.shownNumber, s.partyField, s.warehouse, s.table,
                                        s.partyTable, Quote(key.trimmed())));
    if (ds->isEmpty())
        return info;
    info.key = ds->field(0).asString();
    info.shown = ds->field(1).asString();
    info.tanggal = ds->field(2).asDate();
    info.idparty = ds->field(3).value();
    info.party = ds->field(4).asString();
    info.alamat = ds->field(5).asString();
    info.idgudang = ds->field(6).value();
    info.gudang = ds->field(7).asString();
    info.posted = ds->field(8).asInteger() != 0;
    return info;
}
