#pragma once

#include "Decimal.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// A goods as the goods search and the direct lookup return it: the goods' own columns, the
// names of its base unit, brand, type and category, and the warehouse and price tier of the
// chosen row with that row's price and stock. The sales, point-of-sale, purchase, exchange and
// stock entry screens fill their lines from it. An id of 0 means none (a goods kept in no
// warehouse, or without a price tier).
struct TBarangRecord {
    QString kodebarang; // the internal key; empty when nothing was chosen or found
    QString kode;       // the code the user types and sees
    QString barcode;
    QString nama;
    QString memo;
    QString grup;       // "Barang" or "Jasa"
    QString satuan;     // base unit name
    QString asalgudang; // warehouse name of the row
    QString merk;
    QString tipe;
    QString kategori;
    int idkategori = 0;
    int idgudang = 0;
    int idsatuan = 0; // base unit
    int idmerk = 0;
    int idtipe = 0;
    int idharga = 0; // price tier of the row
    bool berpajak = false;
    bool multisatuan = false;
    bool konsinyasi = false;
    bool tutup = false;
    Decimal hargapokok;
    Decimal hargajual; // the row's price column: for the goods search the tier price per base unit
    Decimal totalstok; // the row's stock column: for the goods search the stock in the row's warehouse
    // Direct lookup only: the text looked up was the goods key (not only its bar code).
    bool matchedKey = false;

    bool isNull() const { return kodebarang.isEmpty(); }
};

// A line of a sale or purchase as the document-line search returns it: the goods, its base
// unit, the line's net price and its quantity as a whole number.
struct TBarangTransaksiRecord {
    QString kodebarang; // empty when nothing was chosen
    QString kode;
    QString nama;
    QString satuan; // base unit name
    int idsatuan = 0;
    Decimal harganota; // line price less its three discount amounts
    qint64 qty = 0;    // rounded half to even

    bool isNull() const { return kodebarang.isEmpty(); }
};

// The fields a picked or looked-up row must offer to fill each record.
const QStringList& BarangRecordFields();
const QStringList& BarangTransaksiRecordFields();

// The records from a row of those fields by name (an empty row gives an empty record). Numbers
// may come as any numeric type or decimal text: a caller's own select decides the types.
TBarangRecord BarangRecordFromRow(const QVariantMap& row);
TBarangTransaksiRecord BarangTransaksiRecordFromRow(const QVariantMap& row);

// To the nearest whole number, a half to the even one (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
qint64 RoundHalfEven(Decimal value);
