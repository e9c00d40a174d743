#pragma once

// The small shop the payment tests settle: two suppliers and two customers; supplier 1 owes on
// two credit purchases (PB01 500,000 after a 10% discount and 10% tax, PB02 300,000), has a cash
// purchase PB03 and supplier 2 a credit purchase PB04; customer 1 owes on the credit sale JL01
// (200,000) and paid JL02 in cash. Term 1 is cash, term 2 a month's credit. One bank.

#include "KvDBModule.h"

#include <QString>

inline void FillPaymentShop(TKvDB* db) {
    db->RunScript(QStringLiteral(
        "SET FOREIGN_KEY_CHECKS=0;"
        "DELETE FROM pembayaran; DELETE FROM pembayaran_penyelesaian; DELETE FROM pembayaran_terbayar;"
        "DELETE FROM penerimaan; DELETE FROM penerimaan_penyelesaian; DELETE FROM penerimaan_terbayar;"
        "DELETE FROM beli; DELETE FROM jual; DELETE FROM supplier; DELETE FROM pelanggan; DELETE FROM bank;"
        "DELETE FROM termin;"
        "SET FOREIGN_KEY_CHECKS=1;"
        "UPDATE tempnomor SET noakhir = 0 WHERE tabel IN ('PembayaranHutang', 'PenerimaanPiutang');"
        "INSERT INTO termin (idtermin, termin, hari, bulan, tahun) VALUES (1, 'Tunai', 0, 0, 0),"
        " (2, 'Kredit 1 Bulan', 0, 1, 0);"
        "INSERT INTO bank (idbank, namabank) VALUES (1, 'Bank Lumbara');"
        "INSERT INTO supplier (idsupplier, nama) VALUES (1, 'PT Sumber Makmur'), (2, 'CV Dua Saudara');"
        "INSERT INTO pelanggan (idpelanggan, noktp, nama) VALUES (1, 'KTP-1', 'Bu Ani'), (2, 'KTP-2', 'Pak "
        "Budi');"
        "INSERT INTO beli (nofaktur, nonota, tanggal, idsupplier, idtermin, jatuhtempo, subtotal, diskpersen,"
        " disknominal, disknilai, diskabcnominal, pajakpersen, pajaknominal, posting) VALUES"
        " ('PB01', 'INV-1', '2026-03-01', 1, 2, '2026-04-01', 505050.5050, 10, 50505.0505, 0, 0, 10,"
        " 45454.5455, 1),"
        " ('PB02', 'INV-2', '2026-03-02', 1, 2, '2026-04-02', 300000, 0, 0, 0, 0, 0, 0, 1),"
        " ('PB03', 'INV-3', '2026-03-03', 1, 1, '2026-03-03', 100000, 0, 0, 0, 0, 0, 0, 1),"
        " ('PB04', 'INV-4', '2026-03-04', 2, 2, '2026-04-04', 70000, 0, 0, 0, 0, 0, 0, 1);"
        "INSERT INTO jual (nonota, nofaktur, tanggal, idpelanggan, idtermin, jatuhtempo, subtotal, posting)"
        " VALUES ('JL01', 'FJ-1', '2026-03-05 10:00:00', 1, 2, '2026-04-05', 200000, 1),"
        " ('JL02', 'FJ-2', '2026-03-06 11:00:00', 1, 1, '2026-03-06', 50000, 1);"));
}
