#pragma once

// The small shop the stock documents are tried on: soap and tea sold per piece and per box of 12,
// a brush, two warehouses (Toko and Gudang) and a third one nothing is kept in. Stock comes from
// purchases and a sale posted through the stock procedures:
//   SBN  24 pieces bought at 1,000 (tier 1: 1,500 a piece), 2 sold on 3 March at 10:00 -> 22 in Toko
//   TEH  one box bought at 9,600 (tier 1: 11,000 a box)                                 -> 12 in Toko
//   SKT  5 bought at 2,000, its tier-1 price removed                                    ->  5 in Toko
//   SPN  kept in no warehouse at all

#include "KvDBModule.h"
#include "KvDataset.h"

#include <QRegularExpression>
#include <QString>

inline void FillStockShop(TKvDB* db) {
    db->RunScript(QStringLiteral(
        "SET FOREIGN_KEY_CHECKS=0;"
        "DELETE FROM kartu_stok; DELETE FROM jual; DELETE FROM jualdetail; DELETE FROM beli; DELETE FROM "
        "belidetail;"
        "DELETE FROM stoktaking; DELETE FROM stoktaking_detail; DELETE FROM mutasistok; DELETE FROM "
        "mutasistok_detail;"
        "DELETE FROM barang_stok; DELETE FROM barang_harga; DELETE FROM barang_satuan; DELETE FROM barang;"
        "DELETE FROM satuan; DELETE FROM gudang; DELETE FROM karyawan;"
        "SET FOREIGN_KEY_CHECKS=1;"
        "UPDATE tempnomor SET noakhir = 0 WHERE tabel IN ('penyesuaian', 'mutasi');"
        "INSERT INTO satuan (idsatuan, kode, satuan) VALUES (1, 'PCS', 'Pcs'), (2, 'BOX', 'Box');"
        "INSERT INTO gudang (idgudang, asalgudang) VALUES (1, 'Toko'), (2, 'Gudang'), (3, 'Cabang');"
        "INSERT INTO karyawan (idkaryawan, nik, nama) VALUES (1, 'K-01', 'Sari');"
        "INSERT INTO barang (kodebarang, kode, nama, grup, idsatuan) VALUES"
        " ('B01', 'SBN', 'Sabun', 'Barang', 1), ('B02', 'TEH', 'Teh', 'Barang', 1),"
        " ('B03', 'SKT', 'Sikat', 'Barang', 1), ('B04', 'SPN', 'Sapu', 'Barang', 1);"
        "INSERT INTO barang_satuan (kodebarang, jumlahkonv, idsatuan_konv, jumlahasli, idsatuan_asli) VALUES"
        " ('B01', 1, 2, 12, 1), ('B02', 1, 2, 12, 1);"
        "INSERT INTO barang_harga (kodebarang, idharga, hargajual, idsatuan) VALUES"
        " ('B01', 1, 1500, 1), ('B02', 1, 11000, 2);"
        "INSERT INTO barang_stok (kodebarang, idgudang) VALUES ('B01', 1), ('B02', 1), ('B03', 1);"
        "INSERT INTO beli (nofaktur, tanggal, idsupplier, idgudang, iduser) VALUES"
        " ('BL01', '2026-03-01', 1, 1, 1);"
        "INSERT INTO belidetail (nofaktur, nourut, kodebarang, qty, idsatuan, hargabeli, disknominal,"
        " disknilai, diskabcnominal, hargajual) VALUES"
        " ('BL01', 1, 'B01', 24, 1, 1000, 0, 0, 0, 1500), ('BL01', 2, 'B02', 1, 2, 9600, 0, 0, 0, 11000),"
        " ('BL01', 3, 'B03', 5, 1, 2000, 0, 0, 0, 2500);"
        "CALL sp_kartu_stok_beli('BL01');"
        "DELETE FROM barang_harga WHERE kodebarang = 'B03';"
        "INSERT INTO jual (nonota, tanggal, idgudang, iduser, subtotal) VALUES"
        " ('JL01', '2026-03-03 10:00:00', 1, 1, 3000);"
        "INSERT INTO jualdetail (nonota, nourut, kodebarang, qty, idsatuan, hargajual) VALUES"
        " ('JL01', 1, 'B01', 2, 1, 1500);"
        "CALL sp_kartu_stok_jual('JL01');"));
}

// A sale of qty pieces of goods kodebarang from warehouse 1 at tanggal, posted, as another
// workstation makes it.
inline QString SaleScript(const QString& nonota, const QString& tanggal, const QString& kodebarang, int qty) {
    return QStringLiteral(
               "INSERT INTO jual (nonota, tanggal, idgudang, iduser, subtotal) VALUES"
               " ('%1', '%2', 1, 1, 0);"
               "INSERT INTO jualdetail (nonota, nourut, kodebarang, qty, idsatuan, hargajual) VALUES"
               " ('%1', 1, '%3', %4, 1, 1500);"
               "CALL sp_kartu_stok_jual('%1');")
        .arg(nonota, tanggal, kodebarang)
        .arg(qty);
}

// Stored decimals without their trailing zeros ("916.6667" stays, "-2.0000" reads "-2").
inline QString PlainScalar(TKvDB* db, const QString& sql) {
    QString s = db->OpenScalar(sql, ftString).toString();
    s.replace(QRegularExpression(QStringLiteral("(\\.\\d*?[1-9])0+\\b")), QStringLiteral("\\1"));
    s.replace(QRegularExpression(QStringLiteral("\\.0+\\b")), QString());
    return s;
}
