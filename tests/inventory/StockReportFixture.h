/*
 * Builds the March 2024 stock-report shop in one step. One script empties the stock tables and
 * inserts master rows and documents as raw rows with foreign key checks off. The posted documents
 * are then run through their stock procedures in date order, so the card rows are the procedures'
 * own. JL04 and PP01 are stored with posting 0 and never passed to a procedure, so they exist
 * without card rows. JL02 and JL03 fall on either side of the month's end: JL02 in its last
 * minute, JL03 at midnight on 1 April.
 */
#pragma once

// March 2024 of a small shop with two warehouses (and a third one that never holds anything):
// soap (B01) counted in pieces and bought per box of 12, its tier-1 price per box; tea (B02);
// a delivery service (B03); a goods no longer sold (B04); a new goods without warehouse (B05).
// Its documents are posted through the stock procedures, so the card is what the shop would have.

#include "KvDBModule.h"

// Expects the schema and the stock procedures on db. Every table it fills is emptied first, so a
// second call starts those tables over. B04 is stored closed (tutup 1) with a stock row and a
// price; B05 has neither a stock row nor a price.
inline void FillStockShop(TKvDB* db) {
    // Foreign key checks stay off for the whole script, so detail rows can be deleted and inserted
    // in any order against their headers. Traced through the rows, soap goes 24 in (2 boxes of 12
    // by the conversion row), then 5, 3 and 12 (one box) out, leaving 4 pieces in Toko at the end
    // of March. Tea goes 50 in and 4 off by the count, giving 46, and the 2 sold in April come off
    // only after that.
    db->RunScript(QStringLiteral(R"SQL(
SET FOREIGN_KEY_CHECKS=0;
DELETE FROM kartu_stok; DELETE FROM jualdetail; DELETE FROM jual; DELETE FROM belidetail; DELETE FROM beli;
DELETE FROM mutasistok_detail; DELETE FROM mutasistok; DELETE FROM stoktaking_detail; DELETE FROM stoktaking;
DELETE FROM penukaran_pelanggan_bs; DELETE FROM penukaran_pelanggan_standart; DELETE FROM penukaran_pelanggan;
DELETE FROM barang_stok; DELETE FROM barang_harga; DELETE FROM barang_satuan; DELETE FROM barang;
DELETE FROM satuan; DELETE FROM gudang; DELETE FROM merk; DELETE FROM tipe;
INSERT INTO satuan (idsatuan, kode, satuan) VALUES (1, 'PCS', 'Pcs'), (2, 'BOX', 'Box');
INSERT INTO gudang (idgudang, asalgudang) VALUES (1, 'Toko'), (2, 'Gudang Belakang'), (3, 'Gudang Kosong');
INSERT INTO merk (idmerk, merk) VALUES (1, 'Lux'), (2, 'Sariwangi');
INSERT INTO tipe (idtipe, tipe) VALUES (1, 'Sabun'), (2, 'Minuman');
INSERT INTO barang (kodebarang, kode, nama, grup, idsatuan, idmerk, idtipe, hargapokok, tutup) VALUES
 ('B01', 'SBN', 'Sabun Mandi', 'Barang', 1, 1, 1, 800, 0), ('B02', 'TEH', 'Teh Melati', 'Barang', 1, 2, 2, 1000, 0),
 ('B03', 'ONGKIR', 'Ongkos Kirim', 'Jasa', 1, NULL, NULL, 0, 0),
 ('B04', 'LAMA', 'Sabun Lama', 'Barang', 1, 1, 1, 500, 1), ('B05', 'BARU', 'Sabun Baru', 'Barang', 1, 1, 1, 0, 0);
INSERT INTO barang_satuan (kodebarang, jumlahkonv, idsatuan_konv, jumlahasli, idsatuan_asli) VALUES ('B01', 1, 2, 12, 1);
INSERT INTO barang_harga (kodebarang, idharga, hargajual, idsatuan) VALUES
 ('B01', 1, 11000, 2), ('B01', 2, 1000, 1), ('B02', 1, 1500, 1), ('B03', 1, 5000, 1), ('B04', 1, 700, 1);
INSERT INTO barang_stok (kodebarang, idgudang) VALUES ('B01', 1), ('B02', 1), ('B03', 1), ('B04', 1);
-- PB01, 1 March: 2 boxes of soap (24 pieces) and 50 tea into the shop.
INSERT INTO beli (nofaktur, tanggal, idsupplier, idgudang, subtotal, posting) VALUES
 ('PB01', '2024-03-01 10:00:00', 1, 1, 290000, 1);
INSERT INTO belidetail (nofaktur, nourut, kodebarang, namabarang, qty, idsatuan, hargabeli, hargajual) VALUES
 ('PB01', 1, 'B01', 'Sabun Mandi', 2, 2, 120000, 11000), ('PB01', 2, 'B02', 'Teh Melati', 50, 1, 1000, 1500);
-- JL01, 10 March: 5 pieces of soap.
INSERT INTO jual (nonota, tanggal, idgudang, subtotal, posting) VALUES ('JL01', '2024-03-10 09:00:00', 1, 5000, 1);
INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual) VALUES
 ('JL01', 1, 'B01', 'Sabun Mandi', 5, 1, 1000);
-- MS01, 15 March: 3 pieces of soap from the shop to the back store, which has no pair for it.
INSERT INTO mutasistok (nomutasistok, tanggal, idgudang_asal, idgudang_tujuan, posting) VALUES
 ('MS01', '2024-03-15 00:00:00', 1, 2, 1);
INSERT INTO mutasistok_detail (nomutasistok, kodebarang, qty, idsatuan) VALUES ('MS01', 'B01', 3, 1);
-- ST01, 20 March: 4 tea fewer than the card said.
INSERT INTO stoktaking (nostoktaking, tanggal, posting) VALUES ('ST01', '2024-03-20 00:00:00', 1);
INSERT INTO stoktaking_detail (nostoktaking, nourut, kodebarang, idgudang, namabarang, qty, idsatuan, harga) VALUES
 ('ST01', 1, 'B02', 1, 'Teh Melati', -4, 1, 1500);
-- JL02, the last minute of March: a box of soap.
INSERT INTO jual (nonota, tanggal, idgudang, subtotal, posting) VALUES ('JL02', '2024-03-31 23:59:00', 1, 11000, 1);
INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual) VALUES
 ('JL02', 1, 'B01', 'Sabun Mandi', 1, 2, 11000);
-- JL03, the first second of April: 2 tea.
INSERT INTO jual (nonota, tanggal, idgudang, subtotal, posting) VALUES ('JL03', '2024-04-01 00:00:00', 1, 3000, 1);
INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual) VALUES
 ('JL03', 1, 'B02', 'Teh Melati', 2, 1, 1500);
-- JL04, 20 March, not posted: a piece of soap that is not on the card.
INSERT INTO jual (nonota, tanggal, idgudang, subtotal, posting) VALUES ('JL04', '2024-03-20 12:00:00', 1, 1000, 0);
INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual) VALUES
 ('JL04', 1, 'B01', 'Sabun Mandi', 1, 1, 1000);
-- PP01, not posted: a customer gives a piece back on 25 March and gets another on the 26th.
INSERT INTO penukaran_pelanggan (nopenukaranpelanggan, tglpengembalian, tglpenukaran, idgudangbs, idgudangstandart,
 posting) VALUES ('PP01', '2024-03-25 08:00:00', '2024-03-26 08:00:00', 2, 1, 0);
INSERT INTO penukaran_pelanggan_bs (nopenukaranpelanggan, kodebarang, nourut, idsatuan, qty, harga) VALUES
 ('PP01', 'B01', 1, 1, 1, 1000);
INSERT INTO penukaran_pelanggan_standart (nopenukaranpelanggan, kodebarang, nourut, idsatuan, qty, harga) VALUES
 ('PP01', 'B01', 1, 1, 1, 1000);
SET FOREIGN_KEY_CHECKS=1;
)SQL"));
    // In date order, as the shop would have posted them.
    const QList<QPair<const char*, const char*>> postings = {
        {"sp_kartu_stok_beli", "PB01"},   {"sp_kartu_stok_jual", "JL01"}, {"sp_kartu_stok_mutasi", "MS01"},
        {"sp_kartu_stok_taking", "ST01"}, {"sp_kartu_stok_jual", "JL02"}, {"sp_kartu_stok_jual", "JL03"}};
    // Each document number goes to CallProc wrapped in single quotes, as an SQL string literal
    // such as 'PB01'. The list's order becomes the order of the card's rows. JL04 and PP01 are not
    // in it, so they stay off the card.
    for (const auto& p : postings)
        db->CallProc(QString::fromLatin1(p.first),
                     {QLatin1Char('\'') + QString::fromLatin1(p.second) + QLatin1Char('\'')});
}
