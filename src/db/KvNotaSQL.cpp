/*
 * Builds the SELECT text behind each printed document kind and names its report file. NotaQuerySQL
 * quotes the key once and either hands it to a builder or appends it to an inline statement;
 * NotaTemplateName maps the same kinds to report files. The sales, purchase and exchange builders
 * each assemble one statement returning a row per document line, with the header's fields repeated
 * on every row and joined to the names of goods, units, parties and warehouses. A kind with no
 * statement or report file gives an empty string.
 */
#include "KvNotaSQL.h"

#include "KvFunctions.h"

namespace {

// The amount the customer owes for the sale, rounding left out.
const char* const SaleTotal =
    "COALESCE(j.subtotal-(j.disknominal+j.disknilai+j.diskabcnominal)+j.pajaknominal,0)";

// Sales invoice, POS receipt and delivery note: one statement with the kind's computations.
QString salesSQL(NDokumen kind, const QString& key) {
    // The three sales kinds share one statement; pos and deliveryNote switch the discount formulas
    // and which columns and joins are added.
    const bool pos = kind == dokPenjualanPOS;
    const bool deliveryNote = kind == dokSuratJalan; // no memo, no term, goods lines only
    const QString saleTotal = QLatin1String(SaleTotal);

    QString sql = QStringLiteral("SELECT j.nonota, j.nofaktur, j.idpelanggan, j.tanggal, ");
    if (!deliveryNote)
        sql += QStringLiteral("j.memo memonota, ");
    // subtotalperitem is quantity times price less the three per-unit discount amounts: qty 2,
    // price 10000, discounts 500, 0 and 300 give 2*(10000-800) = 18400, and disktotalperitem 1600.
    sql += QStringLiteral(
        "b.kode, jd.nourut, jd.kodebarang, jd.namabarang, jd.qty, jd.idsatuan, jd.hargajual, jd.diskpersen,"
        " jd.disknominal, jd.disknilai, jd.diskabc, jd.diskabcnominal, jd.memo,"
        " jd.qty*(jd.hargajual-(jd.disknominal+jd.disknilai+jd.diskabcnominal)) subtotalperitem,"
        " jd.qty*(jd.disknominal+jd.disknilai+jd.diskabcnominal) disktotalperitem,"
        " s.satuan, x.subtotal1, j.diskpersen diskpersennota, j.disknominal disknominalnota,"
        " j.disknilai disknilainota, j.diskabc diskabcnota, j.diskabcnominal diskabcnominalnota,"
        " j.pajaknominal, j.pajakpersen, ");
    // The till sums the stored discount amounts; other sales take disknilai plus the header
    // percent of subtotal1: 5% of 200000 with disknilai 1000 gives 11000.
    sql += pos ? QStringLiteral("j.disknilai+j.disknominal+j.diskabcnominal disktotal, ")
               : QStringLiteral("j.disknilai+(j.diskpersen/100)*x.subtotal1 disktotal, ");
    // The header's whole discount, which the printed totals add up with.
    sql +=
        QStringLiteral("j.disknominal+j.disknilai+j.diskabcnominal disktotalnota, j.subtotal subtotalnota, ");
    // POS subtracts the stored amounts; other kinds recompute the percent from the price: price
    // 10000, 10%, disknilai 500, qty 3 give (10000-1000-500)*3 = 25500.
    sql +=
        pos ? QStringLiteral(
                  "(jd.hargajual-(jd.disknilai+jd.disknominal+jd.diskabcnominal))*jd.qty subtotal, ")
            : QStringLiteral("(jd.hargajual-jd.diskpersen/100*jd.hargajual-jd.disknilai)*jd.qty subtotal, ");
    // COALESCE in SaleTotal turns a total with any null header amount into 0.
    sql +=
        saleTotal +
        QStringLiteral(" total, p.nama namapelanggan, p.alamat, k.nama namakaryawan, j.posting, j.penerimaan,"
                       " j.retur");
    // The term's name and its day, month and year parts follow the due date.
    if (!deliveryNote)
        sql += QStringLiteral(", j.jatuhtempo, t.termin, t.hari, t.bulan, t.tahun");
    if (pos) {
        // The cashier took the total with its rounding to the hundred; the change handed back
        // is what was paid beyond that.
        const QString due = saleTotal + QStringLiteral("+COALESCE(j.pembulatan,0)");
        // Total 48750 with pembulatan 250 gives totalbayar 49000; bayar 50000 then gives kembali
        // 1000. A null pembulatan counts as 0.
        sql += QStringLiteral(", j.bayar, j.pembulatan, ") + due + QStringLiteral(" totalbayar, j.bayar-(") +
               due + QStringLiteral(") kembali, u.nama namakasir");
    }

    // subtotal1 is a sum over the sale's lines; it is read from a grouped subquery rather than
    // through a user variable, whose value inside one SELECT the server does not define.
    const QString lineAmount = pos ? QStringLiteral("(hargajual-(disknilai+disknominal+diskabcnominal))*qty")
                                   : QStringLiteral("(hargajual*(1-diskpersen/100)-disknilai)*qty");
    // lineAmount is the same formula as the kind's subtotal column, so subtotal1 equals the sum of
    // the printed line subtotals. The subquery filters on the key itself so only this sale's lines
    // are summed, and the LEFT JOIN from jual keeps a sale with no lines as one row with null line
    // fields.
    sql += QStringLiteral(" FROM jual j"
                          " LEFT JOIN jualdetail jd ON jd.nonota=j.nonota"
                          " LEFT JOIN (SELECT nonota, SUM(") +
           lineAmount + QStringLiteral(") subtotal1 FROM jualdetail WHERE nonota=") + key +
           QStringLiteral(" GROUP BY nonota) x ON x.nonota=j.nonota"
                          " LEFT JOIN barang b ON b.kodebarang=jd.kodebarang"
                          " LEFT JOIN pelanggan p ON p.idpelanggan=j.idpelanggan"
                          " LEFT JOIN satuan s ON s.idsatuan=jd.idsatuan");
    if (!deliveryNote)
        sql += QStringLiteral(" LEFT JOIN termin t ON t.idtermin=j.idtermin");
    sql += QStringLiteral(" LEFT JOIN karyawan k ON k.idkaryawan=j.idkaryawan");
    // The till's receipt names its cashier.
    if (pos)
        sql += QStringLiteral(" LEFT JOIN `user` u ON u.iduser=j.iduser");
    // WHERE is opened alone so the delivery-note goods filter can come before the key condition.
    sql += QStringLiteral(" WHERE ");
    // Services are not delivered.
    if (deliveryNote)
        sql += QStringLiteral("b.grup='barang' AND ");
    return sql + QStringLiteral("j.nonota=") + key + QStringLiteral(" ORDER BY jd.nourut");
}

// One row per purchase line, in line order; key arrives already quoted.
QString purchaseSQL(const QString& key) {
    // total is recomputed from the header percent and disknilai without tax (subtotal 100000, 10%,
    // disknilai 2000 give 88000), while totalbeli subtracts the three stored discount amounts and
    // adds pajaknominal.
    return QStringLiteral(
               "SELECT b.nofaktur, b.nonota, b.tanggal, b.idsupplier, b.idkaryawan, b.idgudang, b.idtermin,"
               " b.memo memonota, b1.kode, bd.nourut, bd.kodebarang, bd.namabarang, bd.qty, bd.idsatuan,"
               " st.satuan, bd.hargabeli, bd.diskpersen, bd.disknominal, bd.disknilai, bd.diskabc,"
               " bd.diskabcnominal, bd.hargajual, bd.memo,"
               " bd.qty*(bd.hargabeli-bd.diskabcnominal-bd.disknilai-bd.disknominal) subtotal,"
               " bd.qty*(bd.disknominal+bd.disknilai+bd.diskabcnominal) disktotalperitem,"
               " b.subtotal subtotalnota, b.diskpersen diskpersennota,"
               " (b.diskpersen/100)*b.subtotal disknominalnota, b.disknilai disknilainota,"
               " b.diskabc diskabcnota, b.diskabcnominal diskabcnominalnota, b.pajakpersen, b.pajaknominal,"
               " b.disknilai+(b.diskpersen/100)*b.subtotal disktotal,"
               " b.disknominal+b.disknilai+b.diskabcnominal disktotalnota,"
               " COALESCE(b.subtotal-b.diskpersen/100*b.subtotal-b.disknilai,0) total,"
               " b.subtotal-b.disknominal-b.disknilai-b.diskabcnominal+b.pajaknominal totalbeli,"
               " s.nama namasupplier, s.alamat, g.asalgudang namagudang, b.posting, b.pembayaran, b.retur,"
               " b.jatuhtempo, t.termin, t.hari, t.bulan, t.tahun"
               " FROM beli b"
               " LEFT JOIN belidetail bd ON bd.nofaktur=b.nofaktur"
               " LEFT JOIN barang b1 ON b1.kodebarang=bd.kodebarang"
               " LEFT JOIN supplier s ON s.idsupplier=b.idsupplier"
               " LEFT JOIN gudang g ON g.idgudang=b.idgudang"
               " LEFT JOIN satuan st ON st.idsatuan=bd.idsatuan"
               " LEFT JOIN termin t ON t.idtermin=b.idtermin"
               " WHERE b.nofaktur=") +
           key + QStringLiteral(" ORDER BY bd.nourut");
}

// Customer or supplier exchange: the give-back lines, then the replacement lines.
QString exchangeSQL(NDokumen kind, const QString& key) {
    // Anything but dokTukarPelanggan takes the supplier tables and columns.
    const bool customer = kind == dokTukarPelanggan;
    const QString table =
        customer ? QStringLiteral("penukaran_pelanggan") : QStringLiteral("penukaran_supplier");
    const QString number =
        customer ? QStringLiteral("nopenukaranpelanggan") : QStringLiteral("nopenukaransupplier");
    // Both line tables share these columns, so the two halves of the UNION ALL line up; for the
    // customer kind they are penukaran_pelanggan_bs and penukaran_pelanggan_standart.
    const QString lineColumns = QStringLiteral(", nourut, kodebarang, idsatuan, qty, harga, memo FROM ");
    QString sql = QStringLiteral("SELECT pp.") + number;
    sql += customer ? QStringLiteral(", pp.nopenjualan, pp.idpelanggan, p.nama namapelanggan, p.alamat")
                    : QStringLiteral(", pp.nopembelian, pp.idsupplier, p.nama namasupplier, p.alamat");
    // urutan 1 or 2 puts the give-back lines before the replacements in ORDER BY; the inner JOIN
    // to x means an exchange with no lines on either side returns no rows.
    sql += QStringLiteral(", pp.tglpengembalian, pp.penukaran, pp.tglpenukaran, pp.catatan, pp.posting,"
                          " k.nama namakaryawan, gb.asalgudang gudangbs, gs.asalgudang gudangstandard,"
                          " x.jenis, x.nourut, x.kodebarang, b.kode, b.nama namabarang, x.qty, s.satuan,"
                          " x.harga, x.qty*x.harga subtotal, x.memo"
                          " FROM ") +
           table + QStringLiteral(" pp JOIN (SELECT 'Dikembalikan' jenis, 1 urutan, ") + number +
           lineColumns + table + QStringLiteral("_bs UNION ALL SELECT 'Pengganti', 2, ") + number +
           lineColumns + table + QStringLiteral("_standart) x ON x.") + number + QStringLiteral("=pp.") +
           number;
    // Either party table is aliased p, so the selected name and address columns are the same for
    // both kinds.
    sql += customer ? QStringLiteral(" LEFT JOIN pelanggan p ON p.idpelanggan=pp.idpelanggan")
                    : QStringLiteral(" LEFT JOIN supplier p ON p.idsupplier=pp.idsupplier");
    return sql +
           QStringLiteral(" LEFT JOIN karyawan k ON k.idkaryawan=pp.idkaryawan"
                          " LEFT JOIN gudang gb ON gb.idgudang=pp.idgudangbs"
                          " LEFT JOIN gudang gs ON gs.idgudang=pp.idgudangstandart"
                          " LEFT JOIN barang b ON b.kodebarang=x.kodebarang"
                          " LEFT JOIN satuan s ON s.idsatuan=x.idsatuan"
                          " WHERE pp.") +
           number + QStringLiteral("=") + key + QStringLiteral(" ORDER BY x.urutan, x.nourut, x.kodebarang");
}

} // namespace

// The key is quoted once for every builder and inline statement below; serverDate is read only for
// dokLapKasir.
QString NotaQuerySQL(NDokumen kind, const QString& key, const QDate& serverDate) {
    const QString q = Quote(key);
    switch (kind) {
    case dokJual:
    case dokPenjualanPOS:
    case dokSuratJalan:
        return salesSQL(kind, q);
    case dokBeli:
        return purchaseSQL(q);
    case dokPenyesuaian:
        // Both tables have `memo`: named, so that the document's is the one called memo.
        return QStringLiteral("select st.nostoktaking, st.tanggal, st.idtipe, tp.tipe, st.memo, st.total,"
                              " st.idkaryawan, st.iduser, st.posting, sd.nourut, sd.kodebarang, b.kode,"
                              " sd.namabarang, sd.idgudang, g.asalgudang, sd.qty, sd.idsatuan, s.satuan,"
                              " sd.harga, sd.memo memodetail from stoktaking st"
                              " left join stoktaking_detail sd on sd.nostoktaking=st.nostoktaking"
                              " left join barang b on b.kodebarang=sd.kodebarang"
                              " left join stoktaking_tipe tp on tp.id=st.idtipe"
                              " left join gudang g on g.idgudang=sd.idgudang"
                              " left join satuan s on s.idsatuan=sd.idsatuan"
                              " where st.nostoktaking=") +
               q + QStringLiteral(" order by sd.nourut");
    case dokMutasi:
        return QStringLiteral("select m.*, g1.asalgudang gudangasal, g2.asalgudang gudangtujuan,"
                              " k.nama namakaryawan, md.kodebarang, b.kode, b.nama namabarang, md.qty,"
                              " md.idsatuan, s.satuan from mutasistok m"
                              " left join mutasistok_detail md on md.nomutasistok=m.nomutasistok"
                              " left join gudang g1 on g1.idgudang=m.idgudang_asal"
                              " left join gudang g2 on g2.idgudang=m.idgudang_tujuan"
                              " left join karyawan k on k.idkaryawan=m.idkaryawan"
                              " left join barang b on b.kodebarang=md.kodebarang"
                              " left join satuan s on s.idsatuan=md.idsatuan"
                              " where m.nomutasistok=") +
               q;
    case dokReturJual:
        // The customer is found through the sale the return names, joined to jual for its date as
        // well.
        return QStringLiteral("select rj.*, k.nama namakaryawan, g.asalgudang, j.tanggal tanggaljual,"
                              " p.nama namapelanggan, p.alamat, rd.kodebarang, b.kode, b.nama namabarang,"
                              " rd.qty, rd.idsatuan, s.satuan from returjual rj"
                              " left join returjual_detail rd on rd.noreturjual=rj.noreturjual"
                              " left join karyawan k on k.idkaryawan=rj.idkaryawan"
                              " left join gudang g on g.idgudang=rj.idgudangretur"
                              " left join jual j on j.nonota=rj.nonota"
                              " left join pelanggan p on p.idpelanggan=j.idpelanggan"
                              " left join barang b on b.kodebarang=rd.kodebarang"
                              " left join satuan s on s.idsatuan=rd.idsatuan"
                              " where rj.noreturjual=") +
               q;
    case dokReturBeli:
        // The supplier is found through the purchase the return names, joined to beli for its date
        // as well.
        return QStringLiteral("select rb.*, k.nama namakaryawan, g.asalgudang, bl.tanggal tanggalbeli,"
                              " sp.nama namasupplier, sp.alamat, rd.kodebarang, b.kode, b.nama namabarang,"
                              " rd.qty, rd.idsatuan, s.satuan from returbeli rb"
                              " left join returbeli_detail rd on rd.noreturbeli=rb.noreturbeli"
                              " left join karyawan k on k.idkaryawan=rb.idkaryawan"
                              " left join gudang g on g.idgudang=rb.idgudang"
                              " left join beli bl on bl.nofaktur=rb.nofaktur"
                              " left join supplier sp on sp.idsupplier=bl.idsupplier"
                              " left join barang b on b.kodebarang=rd.kodebarang"
                              " left join satuan s on s.idsatuan=rd.idsatuan"
                              " where rb.noreturbeli=") +
               q;
    // The settled invoices' dates are named apart from the payment's own tanggal.
    case dokPembayaranHutang:
        // One row per settled invoice, carrying every column of both the payment and the
        // settlement row.
        return QStringLiteral("SELECT p.*,pp.*,s.nama,bl.tanggal tanggalbeli,bl.jatuhtempo, bl.nonota "
                              " FROM pembayaran_penyelesaian pp "
                              " LEFT JOIN pembayaran p ON p.idpembayaran=pp.idpembayaran "
                              " LEFT JOIN supplier s ON s.idsupplier=p.idsupplier "
                              " LEFT JOIN beli bl ON bl.nofaktur=pp.nofaktur "
                              " WHERE pp.idpembayaran=") +
               q;
    case dokPenerimaanPiutang:
        // One row per settled sale, carrying every column of both the receipt and the settlement
        // row.
        return QStringLiteral("SELECT p.*,pp.*,pl.nama,j.tanggal tanggaljual,j.jatuhtempo, j.nofaktur "
                              " FROM penerimaan_penyelesaian pp "
                              " LEFT JOIN penerimaan p ON p.idpenerimaan=pp.idpenerimaan "
                              " LEFT JOIN pelanggan pl ON pl.idpelanggan=p.idpelanggan "
                              " LEFT JOIN jual j ON j.nonota=pp.nonota "
                              " WHERE pp.idpenerimaan=") +
               q;
    case dokTukarPelanggan:
    case dokTukarSupplier:
        return exchangeSQL(kind, q);
    case dokLapKasir:
        // Of the reports with that id dated on the server's day, only the one with the latest
        // tanggal is returned.
        return QStringLiteral(" SELECT lk.*, u.nama, ud.nama diberikankepada "
                              " FROM `lapkasir` lk  "
                              " LEFT JOIN `user` u ON u.iduser = lk.`iduser` "
                              " LEFT JOIN `user` ud ON ud.iduser = lk.`userdiberi`  "
                              " WHERE DATE(lk.tanggal)=") +
               QuotedDate(QStringLiteral("yyyy-mm-dd"), serverDate) + QStringLiteral(" AND lk.id=") + q +
               QStringLiteral(" ORDER BY lk.tanggal DESC LIMIT 1 ");
    case dokRating:
        // Unlike the other kinds, the unquoted key is appended straight after the join, so
        // whatever text it holds becomes the rest of the statement.
        return QStringLiteral(" SELECT jd.*, j.`tanggal`, SUM(qty) jumlahlaku  "
                              " FROM `jualdetail` jd  "
                              " LEFT JOIN jual j ON j.nonota = jd.nonota ") +
               key;
    // dokBarang has no statement and falls out of the switch to the empty result.
    case dokBarang:
        break;
    }
    return QString();
}

// dokBarang, and any value outside the listed kinds, falls through to the empty name after the
// switch.
QString NotaTemplateName(NDokumen kind) {
    switch (kind) {
    case dokJual:
        return QStringLiteral("NotaPenjualan.fr3");
    case dokBeli:
        return QStringLiteral("NotaPembelian.fr3");
    case dokPenyesuaian:
        return QStringLiteral("NotaPenyesuaianStok.fr3");
    case dokMutasi:
        return QStringLiteral("NotaMutasiStok.fr3");
    case dokReturJual:
        return QStringLiteral("NotaReturJual.fr3");
    case dokReturBeli:
        return QStringLiteral("NotaReturBeli.fr3");
    case dokPenjualanPOS:
        return QStringLiteral("NotaPenjualanPOS.fr3");
    case dokSuratJalan:
        return QStringLiteral("SuratJalan.fr3");
    case dokPembayaranHutang:
        return QStringLiteral("NotaPembayaranHutang.fr3");
    case dokPenerimaanPiutang:
        return QStringLiteral("NotaPenerimaanPiutang.fr3");
    case dokTukarPelanggan:
        return QStringLiteral("NotaPenukaranPelanggan.fr3");
    case dokTukarSupplier:
        return QStringLiteral("NotaPenukaranSupplier.fr3");
    case dokLapKasir:
        return QStringLiteral("LapKasir.fr3");
    case dokRating:
        return QStringLiteral("LapRatingBarang.fr3");
    case dokBarang:
        break;
    }
    return QString();
}
