#pragma once

// The small shop the returns and exchanges are tried on. Pieces are the base unit; soap and tea
// also come in boxes of 12. Two warehouses: Toko (1), where goods are bought and sold, and BS (2),
// where goods given back wait. Both documents below are posted through the stock procedures:
//   BL01, 1 March, from supplier 1: soap 10 boxes at 9,600 (800 a piece), tea 5 boxes at 9,000,
//         coffee 100 pieces at 300                 -> Toko: soap 120, tea 60, coffee 100
//   JL01, 5 March 10:00, to customer 2 (tier 1): soap 2 boxes at 11,400 (950 a piece), tea 6
//         pieces at 1,000                          -> Toko: soap 96, tea 54
//   BS holds 5 pieces of soap (counted in).
// Tier 1: soap 1,000 a piece, tea 11,000 a box, coffee 500 a piece.

#include "KvDBModule.h"
#include "KvDataset.h"

#include <QRegularExpression>
#include <QString>

inline void FillReturnsShop(TKvDB* db) {
    db->RunScript(QStringLiteral(
        "SET FOREIGN_KEY_CHECKS=0;"
        "DELETE FROM kartu_stok; DELETE FROM jual; DELETE FROM jualdetail; DELETE FROM beli; DELETE FROM "
        "belidetail;"
        "DELETE FROM returjual; DELETE FROM returjual_detail; DELETE FROM returbeli; DELETE FROM "
        "returbeli_detail;"
        "DELETE FROM penukaran_pelanggan; DELETE FROM penukaran_pelanggan_bs; DELETE FROM "
        "penukaran_pelanggan_standart;"
        "DELETE FROM penukaran_supplier; DELETE FROM penukaran_supplier_bs; DELETE FROM "
        "penukaran_supplier_standart;"
        "DELETE FROM barang_stok; DELETE FROM barang_harga; DELETE FROM barang_satuan; DELETE FROM barang;"
        "DELETE FROM satuan; DELETE FROM gudang; DELETE FROM karyawan; DELETE FROM supplier;"
        "DELETE FROM pelanggan WHERE idpelanggan > 1;"
        "SET FOREIGN_KEY_CHECKS=1;"
        "UPDATE tempnomor SET noakhir = 0;"
        "INSERT INTO satuan (idsatuan, kode, satuan) VALUES (1, 'PCS', 'Pcs'), (2, 'BOX', 'Box');"
        "INSERT INTO gudang (idgudang, asalgudang) VALUES (1, 'Toko'), (2, 'BS');"
        "INSERT INTO karyawan (idkaryawan, nik, nama) VALUES (1, 'K-01', 'Sari');"
        "INSERT INTO supplier (idsupplier, nama, alamat) VALUES (1, 'PT Sumber', 'Jl. Pabrik');"
        "INSERT INTO pelanggan (idpelanggan, noktp, nama, alamat, idharga, maxpiutang) VALUES"
        " (2, 'K1', 'Toko Satu', 'Jl. Satu', 1, 0);"
        "INSERT INTO barang (kodebarang, kode, nama, grup, idsatuan, hargapokok) VALUES"
        " ('B01', 'SBN', 'Sabun', 'Barang', 1, 800), ('B02', 'TEH', 'Teh', 'Barang', 1, 750),"
        " ('B03', 'KOPI', 'Kopi', 'Barang', 1, 300);"
        "INSERT INTO barang_satuan (kodebarang, jumlahkonv, idsatuan_konv, jumlahasli, idsatuan_asli) VALUES"
        " ('B01', 1, 2, 12, 1), ('B02', 1, 2, 12, 1);"
        "INSERT INTO barang_stok (kodebarang, idgudang) VALUES ('B01', 1), ('B02', 1), ('B03', 1), ('B01', "
        "2);"
        "INSERT INTO beli (nofaktur, nonota, tanggal, idsupplier, idgudang, iduser, posting) VALUES"
        " ('BL01', 'INV-77', '2026-03-01', 1, 1, 1, 1);"
        "INSERT INTO belidetail (nofaktur, nourut, kodebarang, qty, idsatuan, hargabeli, disknominal,"
        " disknilai, diskabcnominal, hargajual) VALUES"
        " ('BL01', 1, 'B01', 10, 2, 9600, 0, 0, 0, 1000), ('BL01', 2, 'B02', 5, 2, 9000, 0, 0, 0, 11000),"
        " ('BL01', 3, 'B03', 100, 1, 300, 0, 0, 0, 500);"
        "CALL sp_kartu_stok_beli('BL01');"
        "DELETE FROM barang_harga;"
        "INSERT INTO barang_harga (kodebarang, idharga, hargajual, idsatuan) VALUES"
        " ('B01', 1, 1000, 1), ('B02', 1, 11000, 2), ('B03', 1, 500, 1);"
        "INSERT INTO jual (nonota, nofaktur, tanggal, idpelanggan, idgudang, iduser, subtotal, posting) "
        "VALUES"
        " ('JL01', 'FK01', '2026-03-05 10:00:00', 2, 1, 1, 28800, 1);"
        "INSERT INTO jualdetail (nonota, nourut, kodebarang, qty, idsatuan, hargajual) VALUES"
        " ('JL01', 1, 'B01', 2, 2, 11400), ('JL01', 2, 'B02', 6, 1, 1000);"
        "CALL sp_kartu_stok_jual('JL01');"
        "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, stok_out,"
        " jenistransaksi) VALUES ('B01', 2, 1, 'ST-AWAL', '2026-03-01', 5, 0, 4);"));
}

// Stored decimals without their trailing zeros ("916.6667" stays, "-2.0000" reads "-2").
inline QString PlainScalar(TKvDB* db, const QString& sql) {
    QString s = db->OpenScalar(sql, ftString).toString();
    s.replace(QRegularExpression(QStringLiteral("(\\.\\d*?[1-9])0+\\b")), QStringLiteral("\\1"));
    s.replace(QRegularExpression(QStringLiteral("\\.0+\\b")), QString());
    return s;
}

// The card rows of a document: "goods:warehouse:in@price:out@price:kind", in key order.
inline QString CardRows(TKvDB* db, const QString& no) {
    return PlainScalar(db,
                       QStringLiteral("select group_concat(concat_ws(':', kodebarang, idgudang,"
                                      " concat(stok_in, '@', harga_in), concat(stok_out, '@', harga_out),"
                                      " jenistransaksi) order by jenistransaksi, kodebarang separator ' ')"
                                      " from kartu_stok where kodetransaksi = '%1'")
                           .arg(no));
}
