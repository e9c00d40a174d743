#pragma once

// The small shop the goods search tests read:
//   B001 MIE-01  Mie Goreng     bar code 8990001; tiers 1 (3000/Pcs), 2 (34000/Lusin of 12),
//                               3 (3500/Pcs); warehouses 1 (stock 10-3 = 7) and 2 (stock 5)
//   B002 TEH-01  Teh Kotak      tier 1 at 120 per Box of 12; warehouse 1, no card rows
//   B003 SRV-01  Servis Antar   a service (Jasa) with a stray card row; warehouse 1; bar code
//                               "B006" (another goods' key)
//   B004 KOPI-A, B005 KOPI-B    share the bar code SHARED1; B004 in warehouse 1 (stock 4),
//                               B005 in warehouses 1 (none) and 3 (stock 2)
//   B006 GULA-01 Gula Pasir     no bar code, no warehouse, no tier
// Sale JL0000001: B001 2.5 at 3000 less 300 + 100 + 50; B002 3.5 at 120; B004 2.6 at 1500.
// Purchase BL0000001 into warehouse 2: B001 2.5 at 2500, B004 6 at 900; return RB0000001 of it
// took back 1 of B001.

#include "KvDBModule.h"

#include <QString>

inline void FillGoodsSearchShop(TKvDB* db) {
    db->RunScript(QStringLiteral(
        "SET FOREIGN_KEY_CHECKS=0;"
        "DELETE FROM kartu_stok; DELETE FROM jualdetail; DELETE FROM belidetail; DELETE FROM beli;"
        "DELETE FROM returbeli_detail; DELETE FROM returbeli;"
        "DELETE FROM barang_stok; DELETE FROM barang_harga; DELETE FROM barang_satuan; DELETE FROM barang;"
        "DELETE FROM satuan; DELETE FROM gudang; DELETE FROM kategori; DELETE FROM merk; DELETE FROM tipe;"
        "INSERT INTO satuan (idsatuan, kode, satuan) VALUES (1, 'PCS', 'Pcs'), (2, 'BOX', 'Box'), (3, 'LSN', "
        "'Lusin');"
        "INSERT INTO gudang (idgudang, asalgudang) VALUES (1, 'Toko'), (2, 'Gudang Belakang'), (3, 'Cabang');"
        "INSERT INTO kategori (idkategori, tipe, KodeKategori, kategori) VALUES"
        " (1, 'Barang', 'MKN', 'Makanan'), (2, 'Jasa', 'SRV', 'Servis');"
        "INSERT INTO merk (idmerk, merk) VALUES (1, 'Indofood');"
        "INSERT INTO tipe (idtipe, tipe) VALUES (1, 'Reguler');"
        "INSERT INTO barang (kodebarang, kode, Barcode, nama, memo, grup, idkategori, idtipe, idmerk, "
        "idsatuan,"
        " hargapokok, berpajak, multisatuan, konsinyasi, tutup) VALUES"
        " ('B001', 'MIE-01', '8990001', 'Mie Goreng', 'pedas', 'Barang', 1, 1, 1, 1, 2500, 1, 1, 0, 0),"
        " ('B002', 'TEH-01', '8990002', 'Teh Kotak', NULL, 'Barang', 1, 1, 1, 1, 8, 0, 1, 1, 0),"
        " ('B003', 'SRV-01', 'B006', 'Servis Antar', NULL, 'Jasa', 2, NULL, NULL, 1, 0, 0, 0, 0, 0),"
        " ('B004', 'KOPI-A', 'SHARED1', 'Kopi Sachet A', NULL, 'Barang', 1, 1, 1, 1, 1000, 0, 0, 0, 0),"
        " ('B005', 'KOPI-B', 'SHARED1', 'Kopi Sachet B', NULL, 'Barang', 1, 1, 1, 1, 1100, 0, 0, 0, 0),"
        " ('B006', 'GULA-01', NULL, 'Gula Pasir', NULL, 'Barang', 1, 1, 1, 1, 14000, 0, 0, 0, 0);"
        "INSERT INTO barang_satuan (kodebarang, jumlahkonv, idsatuan_konv, jumlahasli, idsatuan_asli) VALUES"
        " ('B001', 1, 3, 12, 1), ('B002', 1, 2, 12, 1);"
        "INSERT INTO barang_harga (kodebarang, idharga, hargajual, idsatuan) VALUES"
        " ('B001', 1, 3000, 1), ('B001', 2, 34000, 3), ('B001', 3, 3500, 1), ('B002', 1, 120, 2),"
        " ('B003', 1, 5000, 1), ('B004', 1, 1500, 1), ('B005', 1, 1600, 1);"
        "INSERT INTO barang_stok (kodebarang, idgudang) VALUES"
        " ('B001', 1), ('B001', 2), ('B002', 1), ('B003', 1), ('B004', 1), ('B005', 1), ('B005', 3);"
        "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, stok_out) "
        "VALUES"
        " ('B001', 1, 1, 'BL0000001', '2026-01-02', 10, 0), ('B001', 1, 2, 'JL0000001', '2026-01-03', 0, 3),"
        " ('B001', 2, 1, 'BL0000002', '2026-01-02', 5, 0), ('B003', 1, 1, 'ST0000001', '2026-01-02', 9, 0),"
        " ('B004', 1, 1, 'BL0000003', '2026-01-02', 4, 0), ('B005', 3, 1, 'BL0000004', '2026-01-02', 2, 0);"
        "INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual, "
        "disknominal,"
        " disknilai, diskabcnominal) VALUES"
        " ('JL0000001', 1, 'B001', 'Mie Goreng', 2.5, 1, 3000, 300, 100, 50),"
        " ('JL0000001', 2, 'B002', 'Teh Kotak', 3.5, 1, 120, 0, 0, 0),"
        " ('JL0000001', 3, 'B004', 'Kopi Sachet A', 2.6, 1, 1500, 0, 0, 0);"
        "INSERT INTO beli (nofaktur, tanggal, idsupplier, idgudang) VALUES ('BL0000001', '2026-01-02', 1, 2);"
        "INSERT INTO belidetail (nofaktur, nourut, kodebarang, namabarang, qty, idsatuan, hargabeli) VALUES"
        " ('BL0000001', 1, 'B001', 'Mie Goreng', 2.5, 1, 2500), ('BL0000001', 2, 'B004', 'Kopi Sachet A', 6, "
        "1, 900);"
        "INSERT INTO returbeli (noreturbeli, tanggal, nofaktur, idgudang) VALUES ('RB0000001', '2026-01-05',"
        " 'BL0000001', 2);"
        "INSERT INTO returbeli_detail (noreturbeli, kodebarang, qty, idsatuan) VALUES ('RB0000001', 'B001', "
        "1, 1);"
        "SET FOREIGN_KEY_CHECKS=1;"));
}
