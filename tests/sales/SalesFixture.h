#pragma once

// The small shop the sales tests sell from: soap sold per piece and per box of 12 (96 pieces in
// the shop), tea priced at 1,234.5 a piece, a delivery service, three price tiers (tier 3 prices
// soap per box), customers on tiers 1 to 3 (the first with a credit limit of 1,000,000), one
// employee and the shop's warehouse.

#include "BarangRecord.h"
#include "GoodsSearch.h"
#include "KvDBModule.h"
#include "KvDataset.h"

#include <QString>
#include <QVariantMap>

inline void FillSalesShop(TKvDB* db) {
    db->RunScript(QStringLiteral(
        "SET FOREIGN_KEY_CHECKS=0;"
        "DELETE FROM kartu_stok; DELETE FROM jual; DELETE FROM jualdetail; DELETE FROM "
        "penerimaan_penyelesaian;"
        "DELETE FROM barang_stok; DELETE FROM barang_harga; DELETE FROM barang_satuan; DELETE FROM barang;"
        "DELETE FROM satuan; DELETE FROM gudang; DELETE FROM karyawan; DELETE FROM pelanggan WHERE "
        "idpelanggan > 1;"
        "SET FOREIGN_KEY_CHECKS=1;"
        "UPDATE tempnomor SET noakhir = 0 WHERE tabel = 'jual';"
        "INSERT INTO satuan (idsatuan, kode, satuan) VALUES (1, 'PCS', 'Pcs'), (2, 'BOX', 'Box');"
        "INSERT INTO gudang (idgudang, asalgudang) VALUES (1, 'Toko'), (2, 'Gudang Belakang');"
        "INSERT INTO karyawan (idkaryawan, nik, nama) VALUES (1, 'K-01', 'Sari');"
        "INSERT INTO barang (kodebarang, kode, nama, grup, idsatuan) VALUES"
        " ('B01', 'SBN', 'Sabun Mandi', 'Barang', 1), ('B02', 'TEH', 'Teh Melati', 'Barang', 1),"
        " ('B03', 'ONGKIR', 'Ongkos Kirim', 'Jasa', 1);"
        "INSERT INTO barang_satuan (kodebarang, jumlahkonv, idsatuan_konv, jumlahasli, idsatuan_asli) VALUES"
        " ('B01', 1, 2, 12, 1);"
        "INSERT INTO barang_harga (kodebarang, idharga, hargajual, idsatuan) VALUES"
        " ('B01', 1, 1000, 1), ('B01', 2, 950, 1), ('B01', 3, 11000, 2),"
        " ('B02', 1, 1234.5, 1), ('B02', 2, 1200, 1), ('B02', 3, 1100, 1),"
        " ('B03', 1, 5000, 1), ('B03', 2, 4500, 1), ('B03', 3, 4000, 1);"
        "INSERT INTO barang_stok (kodebarang, idgudang) VALUES ('B01', 1), ('B02', 1), ('B01', 2);"
        "INSERT INTO kartu_stok (kodebarang, idgudang, nourut, kodetransaksi, tanggal, stok_in, stok_out,"
        " jenistransaksi) VALUES ('B01', 1, 1, 'ST-AWAL', '2026-01-01', 96, 0, 4),"
        " ('B02', 1, 1, 'ST-AWAL', '2026-01-01', 50, 0, 4);"
        "INSERT INTO pelanggan (idpelanggan, noktp, nama, alamat, idharga, maxpiutang) VALUES"
        " (2, 'K1', 'Toko Satu', 'Jl. Satu', 1, 1000000), (3, 'K2', 'Toko Dua', 'Jl. Dua', 2, 0),"
        " (4, 'K3', 'Toko Tiga', 'Jl. Tiga', 3, 0);"));
}

// The goods with code kode as the invoice's goods search offers it; an empty record when the
// search does not offer it.
inline TBarangRecord OfferedGoods(TKvDB* db, const QString& suffix, const QString& kode) {
    TKvDataset ds(db);
    ds.setReadOnly(true);
    ds.setSQL(CariBarangSQL(suffix));
    ds.open();
    for (ds.first(); !ds.eof(); ds.next()) {
        if (ds.fieldByName(QStringLiteral("kode")).asString() != kode)
            continue;
        QVariantMap row;
        for (const QString& f : BarangRecordFields())
            row.insert(f, ds.fieldByName(f).value());
        return BarangRecordFromRow(row);
    }
    return {};
}
