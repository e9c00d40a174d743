#pragma once

// A small shop with one stored document of every kind that has a printed note: a sales invoice
// (and a services-only one), a POS sale, a purchase, a stock adjustment and transfer, returns,
// a supplier payment and customer receipt, exchanges and today's cashier report. Raw SQL for a
// database with the program's schema and base rows; the amounts are worked out beside the rows.
inline const char* const NotaFixture = R"SQL(
INSERT INTO satuan (idsatuan, kode, satuan) VALUES (1, 'PCS', 'Pcs'), (2, 'BOX', 'Box');
INSERT INTO gudang (idgudang, asalgudang) VALUES (1, 'Toko'), (2, 'Gudang Utama'), (3, 'BS');
INSERT INTO karyawan (idkaryawan, nik, nama, alamat) VALUES (1, 'K001', 'Budi Santoso', 'Jl. Karyawan 9');
INSERT INTO pelanggan (idpelanggan, noktp, nama, alamat) VALUES (2, 'KTP2', 'Toko Maju', 'Jl. Melati 3');
INSERT INTO supplier (idsupplier, nama, alamat) VALUES (1, 'CV Sumber Rejeki', 'Jl. Pasar 1');
INSERT INTO barang (kodebarang, kode, nama, grup, idsatuan) VALUES
 ('B0000001', 'SABUN', 'Sabun Mandi', 'Barang', 1), ('B0000002', 'SHAMPO', 'Shampo', 'Barang', 1),
 ('B0000003', 'SIKAT', 'Sikat Gigi', 'Barang', 1), ('B0000004', 'ONGKIR', 'Ongkos Kirim', 'Jasa', 1);

-- Invoice: lines 17,000 + 51,000 (after a cascaded 2,000 a unit) + a 5,000 service = 73,000;
-- header 5 % (3,650) + 600 + cascaded 1,000 off, 10 % tax on 67,750 = 6,775: total 74,525.
INSERT INTO jual (nonota, nofaktur, tanggal, idkaryawan, idpelanggan, idgudang, idtermin, jatuhtempo,
 subtotal, diskpersen, disknominal, disknilai, diskabc, diskabcnominal, pajakpersen, pajaknominal, memo,
 iduser, posting) VALUES
 ('JL0000001', 'F-001', '2024-03-05', 1, 2, 1, 3, '2024-03-12', 73000, 5, 3650, 600, '2', 1000, 10, 6775,
  'Kirim pagi', 1, 1);
INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual, diskpersen,
 disknominal, disknilai, diskabc, diskabcnominal, memo) VALUES
 ('JL0000001', 1, 'B0000001', 'Sabun Mandi', 2, 1, 10000, 10, 1000, 500, '0', 0, 'baris satu'),
 ('JL0000001', 2, 'B0000002', 'Shampo', 3, 2, 20000, 0, 0, 1000, '10', 2000, NULL),
 ('JL0000001', 3, 'B0000004', 'Ongkos Kirim', 1, 1, 5000, 0, 0, 0, '0', 0, NULL);
-- Services only.
INSERT INTO jual (nonota, tanggal, idpelanggan, idtermin, subtotal) VALUES ('JL0000002', '2024-03-05', 1, 1, 5000);
INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual) VALUES
 ('JL0000002', 1, 'B0000004', 'Ongkos Kirim', 1, 1, 5000);
-- Outside March, for the ranking.
INSERT INTO jual (nonota, tanggal, idpelanggan, idtermin, subtotal) VALUES ('JL0000003', '2024-04-02', 1, 1, 100000);
INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual) VALUES
 ('JL0000003', 1, 'B0000003', 'Sikat Gigi', 100, 1, 1000);
-- A number with a quote in it.
INSERT INTO jual (nonota, tanggal, idpelanggan, idtermin, subtotal) VALUES ('JL''0001', '2024-03-05', 1, 1, 0);
INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual) VALUES
 ('JL''0001', 1, 'B0000001', 'Sabun Mandi', 0, 1, 0);

-- POS: 12,345 + 4 x 8,500 = 46,345, 1,000 off: 45,345, rounded by -45 to 45,300; paid 50,000.
INSERT INTO jual (nonota, tanggal, idpelanggan, idtermin, iduser, subtotal, disknilai, pembulatan, bayar)
 VALUES ('JP0000001', '2024-03-06 10:15:00', 1, 1, 2, 46345, 1000, -45, 50000);
INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual, diskpersen,
 disknominal, disknilai, diskabc, diskabcnominal) VALUES
 ('JP0000001', 1, 'B0000001', 'Sabun Mandi', 3, 1, 4115, 0, 0, 0, '0', 0),
 ('JP0000001', 2, 'B0000002', 'Shampo', 4, 1, 10000, 10, 1000, 0, '5', 500);

-- Purchase: 75,000 + 95,000 = 170,000; 10 % (17,000) + 3,000 + cascaded 1,500 off, tax 16,335.
-- Its lines were entered Shampo first; the goods keys sort the other way round.
INSERT INTO beli (nofaktur, nonota, tanggal, idsupplier, idkaryawan, idgudang, idtermin, jatuhtempo,
 subtotal, diskpersen, disknominal, disknilai, diskabc, diskabcnominal, pajakpersen, pajaknominal, posting)
 VALUES ('BL0000001', 'INV-77', '2024-03-04', 1, 1, 2, 3, '2024-03-11', 170000, 10, 17000, 3000, '1', 1500,
  11, 16335, 1);
INSERT INTO belidetail (nofaktur, nourut, kodebarang, namabarang, qty, idsatuan, hargabeli, diskpersen,
 disknominal, disknilai, diskabc, diskabcnominal, hargajual) VALUES
 ('BL0000001', 1, 'B0000002', 'Shampo', 10, 1, 8000, 5, 400, 100, '0', 0, 12000),
 ('BL0000001', 2, 'B0000001', 'Sabun Mandi', 2, 2, 50000, 0, 0, 0, '5', 2500, 60000);
INSERT INTO beli (nofaktur, nonota, tanggal, idsupplier, jatuhtempo, subtotal) VALUES
 ('BL0000002', 'INV-70', '2024-02-01', 1, '2024-03-01', 50000);

INSERT INTO stoktaking (nostoktaking, tanggal, idtipe, memo, total, idkaryawan) VALUES
 ('ST0000001', '2024-03-06', 5, 'Hitung ulang', 15000, 1);
INSERT INTO stoktaking_detail (nostoktaking, nourut, kodebarang, idgudang, namabarang, qty, idsatuan, harga, memo)
 VALUES ('ST0000001', 2, 'B0000001', 1, 'Sabun Mandi', -2, 1, 5000, 'rusak'),
 ('ST0000001', 1, 'B0000003', 2, 'Sikat Gigi', 1, 1, 25000, NULL);

INSERT INTO mutasistok (nomutasistok, tanggal, idgudang_asal, idgudang_tujuan, memo, idkaryawan) VALUES
 ('MT0000001', '2024-03-07', 1, 2, 'Isi rak', 1);
INSERT INTO mutasistok_detail (nomutasistok, kodebarang, qty, idsatuan) VALUES
 ('MT0000001', 'B0000001', 5, 1), ('MT0000001', 'B0000003', 1, 2);

INSERT INTO returjual (noreturjual, tanggal, nonota, idkaryawan, idgudangretur, memo) VALUES
 ('RJ0000001', '2024-03-09', 'JL0000001', 1, 3, 'Kemasan rusak');
INSERT INTO returjual_detail (noreturjual, kodebarang, qty, idsatuan) VALUES ('RJ0000001', 'B0000001', 1, 1);
INSERT INTO returbeli (noreturbeli, tanggal, nofaktur, idkaryawan, idgudang, memo) VALUES
 ('RB0000001', '2024-03-10', 'BL0000001', 1, 2, 'Kedaluwarsa');
INSERT INTO returbeli_detail (noreturbeli, kodebarang, qty, idsatuan) VALUES ('RB0000001', 'B0000002', 2, 1);

INSERT INTO pembayaran (idpembayaran, tanggal, idsupplier, noreferensi, memo) VALUES
 ('PH0000001', '2024-03-20', 1, 'TRF-1', 'Transfer BCA');
INSERT INTO pembayaran_penyelesaian (idpembayaran, nourut, nofaktur, saldo, bayar) VALUES
 ('PH0000001', 1, 'BL0000001', 164835, 100000), ('PH0000001', 2, 'BL0000002', 50000, 50000);
INSERT INTO penerimaan (idpenerimaan, tanggal, idpelanggan, noreferensi) VALUES ('PP0000001', '2024-03-21', 2, 'KW-5');
INSERT INTO penerimaan_penyelesaian (idpenerimaan, nourut, nonota, saldo, bayar) VALUES
 ('PP0000001', 1, 'JL0000001', 74525, 74525);

INSERT INTO penukaran_pelanggan (nopenukaranpelanggan, nopenjualan, idpelanggan, pengembalian, tglpengembalian,
 penukaran, tglpenukaran, idgudangstandart, idgudangbs, catatan, idkaryawan) VALUES
 ('PBB0000001', 'JL0000001', 2, 1, '2024-03-07', 1, '2024-03-08', 1, 3, 'Tukar warna', 1),
 ('PBB0000002', 'JL0000001', 2, 1, '2024-03-07', 0, NULL, NULL, 3, NULL, 1);
INSERT INTO penukaran_pelanggan_bs (nopenukaranpelanggan, kodebarang, nourut, idsatuan, qty, harga) VALUES
 ('PBB0000001', 'B0000002', 1, 2, 1, 17000), ('PBB0000001', 'B0000001', 2, 1, 2, 9000),
 ('PBB0000002', 'B0000003', 1, 1, 1, 20000);
INSERT INTO penukaran_pelanggan_standart (nopenukaranpelanggan, kodebarang, nourut, idsatuan, qty, harga) VALUES
 ('PBB0000001', 'B0000001', 1, 1, 2, 9000);
INSERT INTO penukaran_supplier (nopenukaransupplier, nopembelian, idsupplier, pengembalian, tglpengembalian,
 penukaran, tglpenukaran, idgudangstandart, idgudangbs, idkaryawan) VALUES
 ('PBS0000001', 'BL0000001', 1, 1, '2024-03-12', 1, '2024-03-14', 2, 3, 1);
INSERT INTO penukaran_supplier_bs (nopenukaransupplier, kodebarang, nourut, idsatuan, qty, harga) VALUES
 ('PBS0000001', 'B0000002', 1, 1, 3, 8000);
INSERT INTO penukaran_supplier_standart (nopenukaransupplier, kodebarang, nourut, idsatuan, qty, harga) VALUES
 ('PBS0000001', 'B0000002', 1, 1, 2, 8000), ('PBS0000001', 'B0000003', 2, 1, 1, 8000);

-- Today's hand-over and yesterday's.
INSERT INTO lapkasir (id, iduser, tanggal, saldosebelum, saldopenjualan, saldosebenarnya, userdiberi) VALUES
 (7, 2, CONCAT(CURDATE(), ' 09:30:00'), 50000, 200000, 249000, 1),
 (8, 2, CONCAT(CURDATE() - INTERVAL 1 DAY, ' 09:30:00'), 0, 10000, 10000, 1);
)SQL";
