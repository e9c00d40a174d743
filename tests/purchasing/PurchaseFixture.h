#pragma once

// The small shop the purchase tests buy for: soap kept per piece and bought per box of 12, its
// tier-1 selling price kept per box (11,000), cost 800 a piece; tea with no tier price, cost
// 1,000; a "Lusin" unit for soap whose conversion was never filled in; two warehouses (soap
// already paired with the first); a supplier with a debt limit of 1,000,000 and one without.

#include "KvDBModule.h"

#include <QString>

inline void FillPurchaseShop(TKvDB* db) {
    db->RunScript(QStringLiteral(
        "SET FOREIGN_KEY_CHECKS=0;"
        "DELETE FROM kartu_stok; DELETE FROM beli; DELETE FROM belidetail; DELETE FROM "
        "pembayaran_penyelesaian;"
        "DELETE FROM barang_stok; DELETE FROM barang_harga; DELETE FROM barang_satuan; DELETE FROM barang;"
        "DELETE FROM satuan; DELETE FROM gudang; DELETE FROM karyawan; DELETE FROM supplier;"
        "SET FOREIGN_KEY_CHECKS=1;"
        "UPDATE tempnomor SET noakhir = 0 WHERE tabel = 'beli';"
        "INSERT INTO satuan (idsatuan, kode, satuan) VALUES (1, 'PCS', 'Pcs'), (2, 'BOX', 'Box'), (3, 'LSN', "
        "'Lusin');"
        "INSERT INTO gudang (idgudang, asalgudang) VALUES (1, 'Toko'), (2, 'Gudang Belakang');"
        "INSERT INTO karyawan (idkaryawan, nik, nama) VALUES (1, 'K-01', 'Sari');"
        "INSERT INTO supplier (idsupplier, nama, alamat, telp, maxhutang) VALUES"
        " (1, 'PT Sumber Makmur', 'Jl. Pasar 1', '0361-1', 1000000), (2, 'CV Dua Saudara', 'Jl. Dua', "
        "'0361-2', NULL);"
        "INSERT INTO barang (kodebarang, kode, nama, grup, idsatuan, hargapokok) VALUES"
        " ('B01', 'SBN', 'Sabun Mandi', 'Barang', 1, 800), ('B02', 'TEH', 'Teh Melati', 'Barang', 1, 1000);"
        "INSERT INTO barang_satuan (kodebarang, jumlahkonv, idsatuan_konv, jumlahasli, idsatuan_asli) VALUES"
        " ('B01', 1, 2, 12, 1), ('B01', 1, 3, 0, 1);"
        "INSERT INTO barang_harga (kodebarang, idharga, hargajual, idsatuan) VALUES ('B01', 1, 11000, 2);"
        "INSERT INTO barang_stok (kodebarang, idgudang) VALUES ('B01', 1);"));
}
