#pragma once

// The small shop the till tests sell from: soap by the piece (bar code 8991001, 20 pieces, a box
// of 12 priced by tier 3 on its own), tea at 1,234.5 a piece (bar code 8991002, only 3 on the
// shelf), a delivery service, rice by the kilogram for scale labels (short code 00042), a customer
// on tier 2 and one on tier 3, an employee, and the "PenjualanPOS" numbering from the start.

#include "KvDBModule.h"

#include <QString>

inline void FillPosShop(TKvDB* db) {
    db->RunScript(QStringLiteral(
        "SET FOREIGN_KEY_CHECKS=0;"
        "DELETE FROM kartu_stok; DELETE FROM jual; DELETE FROM jualdetail;"
        "DELETE FROM barang_stok; DELETE FROM barang_harga; DELETE FROM barang_satuan; DELETE FROM barang;"
        "DELETE FROM satuan; DELETE FROM gudang; DELETE FROM karyawan; DELETE FROM pelanggan WHERE "
        "idpelanggan > 1;"
        "SET FOREIGN_KEY_CHECKS=1;"
        "UPDATE tempnomor SET noakhir = 0 WHERE tabel = 'PenjualanPOS';"
        "INSERT INTO satuan (idsatuan, kode, satuan) VALUES (1, 'PCS', 'Pcs'), (2, 'BOX', 'Box'), (3, 'KG', "
        "'Kg');"
        "INSERT INTO gudang (idgudang, asalgudang) VALUES (1, 'Toko');"
        "INSERT INTO karyawan (idkaryawan, nik, nama) VALUES (1, 'K-01', 'Sari');"
        "UPDATE user SET idkaryawan = 1;"
        "INSERT INTO barang (kodebarang, kode, Barcode, nama, grup, idsatuan) VALUES"
        " ('B01', 'SBN', '8991001', 'Sabun Mandi', 'Barang', 1),"
        " ('B02', 'TEH', '8991002', 'Teh Melati', 'Barang', 1),"
        " ('B03', 'ONGKIR', NULL, 'Ongkos Kirim', 'Jasa', 1),"
        " ('B04', '00042', NULL, 'Beras Pandan', 'Barang', 3);"
        "INSERT INTO barang_satuan (kodebarang, jumlahkonv, idsatuan_konv, jumlahasli, idsatuan_asli) VALUES"
        " ('B01', 1, 2, 12, 1);"
        "INSERT INTO barang_harga (kodebarang, idharga, hargajual, idsatuan) VALUES"
        " ('B01', 1, 1000, 1), ('B01', 2, 950, 1), ('B01', 3, 11000, 2),"
        " ('B02', 1, 1234.5, 1), ('B03', 1, 5000, 1), ('B04', 1, 12000, 3);"
        "INSERT INTO barang_stok (kodebarang, idgudang) VALUES ('B01', 1), ('B02', 1), ('B04', 1);"
        "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, stok_out,"
        " jenistransaksi) VALUES ('B01', 1, 1, 'ST-AWAL', '2026-01-01', 20, 0, 4),"
        " ('B02', 1, 1, 'ST-AWAL', '2026-01-01', 3, 0, 4), ('B04', 1, 1, 'ST-AWAL', '2026-01-01', 50, 0, 4);"
        "INSERT INTO pelanggan (idpelanggan, noktp, nama, alamat, idharga) VALUES"
        " (2, 'K2', 'Toko Dua', 'Jl. Dua', 2), (3, 'K3', 'Toko Tiga', 'Jl. Tiga', 3);"));
}
