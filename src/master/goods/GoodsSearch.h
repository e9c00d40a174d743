#pragma once

#include "BarangRecord.h"

#include <QString>

// The statements of the goods search, the document-line search and the direct lookup.
//
// The goods search lists one row per goods, warehouse paired with it in `barang_stok` and price
// tier, with these columns in this order (a caller's `union select` must give the same number in
// the same order; the names are the first select's):
//    kodebarang, kode, Barcode, nama, memo, grup, idkategori, idtipe, idmerk, idsatuan, hargapokok,
//    berpajak, multisatuan, konsinyasi, tutup, iduser, tgledit (the goods' own columns),
//    merk, tipe, satuan (base unit name), kategori, idgudang, idharga, asalgudang,
//    hargajual (the tier price per base unit), totalstok (stock in the row's warehouse; 0 for services)
// Aliases a suffix may use: b barang, m merk, t tipe, s satuan (base unit), k kategori,
// bs barang_stok, g gudang, bh barang_harga, bt barang_satuan of the tier's unit. The statement
// ends in "where true", so that a suffix can add "and ..." conditions, a GROUP BY
// ("group by kodebarang"), a HAVING ("having totalstok>0"), or "and b.kodebarang=null union
// select ..." to put a select of its own in place of the list.
QString CariBarangBaseSQL();
// The base statement followed by suffix.
QString CariBarangSQL(const QString& suffix);

// The document-line search: kind "jual" lists sale lines (`jualdetail`, price `hargajual`), any
// other kind purchase lines (`belidetail`, price `hargabeli`), alias jd, with the goods b and its
// base unit s. Columns: kodebarang, kode, nama, idsatuan, satuan, qty, the price, disknominal,
// disknilai, diskabcnominal, harganota (price less the three discounts). No WHERE: suffix
// supplies joins and the condition naming the document (" LEFT JOIN jual j ON ... WHERE
// jd.nonota=...").
QString CariBarangTransaksiSQL(const QString& kind, const QString& suffix);
bool IsSaleKind(const QString& kind);

// The goods whose key or bar code equals text (blanks around it ignored), in any warehouse and
// tier, as the till's scan needs it: the key match first, then the lowest key (two goods may
// share a bar code), the lowest warehouse id and the lowest price tier; matchedKey tells whether
// the text was the goods key. Nothing found, or a blank text: an empty key. Reads only the
// matching goods, through the primary key and the bar code index.
QString LookupBarangSQL(const QString& text);
TBarangRecord LookupBarang(const QString& text);
