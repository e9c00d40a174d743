#pragma once

// The small lists goods are made of, shared by the goods tests: units (a box is 12 pieces),
// categories of both groups, a brand, a type and three warehouses; no goods, no card rows, and
// the goods numbering back at its start.

#include "KvDBModule.h"

#include <QString>

inline void FillGoodsMasters(TKvDB* db) {
    db->RunScript(QStringLiteral(
        "SET FOREIGN_KEY_CHECKS=0;"
        "DELETE FROM kartu_stok; DELETE FROM belidetail; DELETE FROM barang_stok; DELETE FROM barang_harga;"
        "DELETE FROM barang_satuan; DELETE FROM barang; DELETE FROM satuan; DELETE FROM gudang;"
        "DELETE FROM kategori; DELETE FROM merk; DELETE FROM tipe;"
        "SET FOREIGN_KEY_CHECKS=1;"
        "INSERT INTO satuan (idsatuan, kode, satuan) VALUES (1, 'PCS', 'Pcs'), (2, 'BOX', 'Box'), (3, 'LSN', "
        "'Lusin');"
        "INSERT INTO kategori (idkategori, tipe, KodeKategori, kategori) VALUES"
        " (1, 'Barang', 'MKN', 'Makanan'), (2, 'Jasa', 'SRV', 'Servis');"
        "INSERT INTO merk (idmerk, merk) VALUES (1, 'Indofood');"
        "INSERT INTO tipe (idtipe, tipe) VALUES (1, 'Reguler');"
        "INSERT INTO gudang (idgudang, asalgudang) VALUES (1, 'Toko'), (2, 'Gudang Belakang'), (3, 'Cabang');"
        "UPDATE tempnomor SET noakhir = 0 WHERE tabel = 'Barang';"));
}

// A stock-card row of goods k in warehouse w: in when qty is positive, out otherwise.
inline void AddCardRow(TKvDB* db, const QString& k, int w, int nourut, int qty) {
    db->Execute(QStringLiteral("INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal,"
                               " stok_in, stok_out) VALUES ('%1', %2, %3, 'ST%3', '2024-01-0%4', %5, %6)")
                    .arg(k)
                    .arg(w)
                    .arg(nourut)
                    .arg(1 + nourut % 9)
                    .arg(qty > 0 ? qty : 0)
                    .arg(qty < 0 ? -qty : 0));
}
