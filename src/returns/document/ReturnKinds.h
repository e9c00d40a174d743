#pragma once

#include "TypeUnit.h"

#include <QDate>
#include <QString>
#include <QVariant>

class TKvDB;

// Returns and exchanges run the same way towards customers and towards suppliers; what differs
// is data: the tables, the stock card kinds, the numbering rows, the notes and the menus. One
// description per direction, read by the one return and the one exchange document.

// The document goods are taken back from (a sale) or sent back against (a purchase), with every
// document that takes goods of it back, so that what is left to take back is counted once.
struct TSourceDef {
    QString table;            // "jual"
    QString keyField;         // "nonota"
    QString lines;            // "jualdetail"
    QString priceField;       // "hargajual": the line's price before discounts
    QString partyField;       // "idpelanggan"
    QString partyTable;       // "pelanggan"
    QString shownNumber;      // "nofaktur": the number users know the document by
    QString warehouse;        // "idgudang"
    QString returnHeader;     // "returjual"
    QString returnDetail;     // "returjual_detail"
    QString returnKey;        // "noreturjual"
    QString returnSource;     // "nonota": the return's column naming the source
    QString exchangeHeader;   // "penukaran_pelanggan"
    QString exchangeGiveBack; // "penukaran_pelanggan_bs"
    QString exchangeKey;      // "nopenukaranpelanggan"
    QString exchangeSource;   // "nopenjualan"
    QString label;            // "Nota Penjualan"
};

struct TReturKind {
    const TSourceDef* source;
    QString header;              // "returjual"
    QString detail;              // "returjual_detail"
    QString workTable;           // "returjual_detailtemp"
    QString keyField;            // "noreturjual"
    QString warehouseField;      // "idgudangretur"
    QString limitColumn;         // "qtyjual": the most the line may take back, in its unit
    QString numbering;           // "returjual"
    QString procedure;           // "sp_kartu_stok_returjual"
    int cardKind = 0;            // 6
    bool outgoing = false;       // the goods leave the warehouse (a purchase return)
    bool warehouseFixed = false; // the return's warehouse is the source's
    NDokumen nota = dokReturJual;
    int menuId = 0;
    QString title;          // "Retur Jual"
    QString sourceLabel;    // "Nomor Nota Penjualan": the required-field label
    QString warehouseLabel; // "Gudang Retur"
    QString limitMessage;   // "Qty melebihi stok penjualan"
    int lineMemoMax = 50;
};

struct TTukarKind {
    const TSourceDef* source;
    QString header;          // "penukaran_pelanggan"
    QString giveBack;        // "penukaran_pelanggan_bs"
    QString replacement;     // "penukaran_pelanggan_standart"
    QString keyField;        // "nopenukaranpelanggan"
    QString sourceField;     // "nopenjualan"
    QString partyField;      // "idpelanggan"
    QString partyTable;      // "pelanggan"
    QString partyLabel;      // "Pelanggan"
    QString numbering;       // "TukarPelanggan"
    QString procedure;       // "sp_kartu_stok_penukaran_pelanggan"
    int giveBackKind = 0;    // 9: the goods given back, on the card of the BS warehouse
    int replacementKind = 0; // 10: the replacement goods, on the card of the standard warehouse
    bool giveBackOutgoing = false;
    bool replacementOutgoing = true;
    NDokumen nota = dokTukarPelanggan;
    int menuId = 0;
    QString title; // "Penukaran Barang Pelanggan"
};

const TSourceDef& SaleSource();
const TSourceDef& PurchaseSource();
const TReturKind& ReturJualKind();
const TReturKind& ReturBeliKind();
const TTukarKind& TukarPelangganKind();
const TTukarKind& TukarSupplierKind();

// The unit factor of a line (alias d, with kodebarang and idsatuan) as the stock procedures
// take it: 1 for the base unit or a unit without a usable conversion.
QString LineFactorSQL(const QString& d);

// What every document that takes goods back from source already took of the goods (an SQL
// expression for the goods key expression goods), in base units, posted or not; exceptNo, a
// return's or an exchange's own number, is left out.
QString TakenBackSQL(const TSourceDef& source, const QString& sourceKey, const QString& goods,
                     const QString& exceptNo);

// One row per goods of the source: kodebarang, kode, nama, idsatuan and satuan of its first line,
// jumlahkonv (that unit's factor), terjual (all its lines in base units), qtysisa (what is left
// to take back, in base units, exceptNo left out) and hargadasar (the first line's price less its
// discounts, per base unit).
QString SourceGoodsSQL(const TSourceDef& source, const QString& sourceKey, const QString& exceptNo);

// The source's header as a return or an exchange takes it over.
struct TSourceInfo {
    QString key;
    QString shown; // the number users know it by
    QDate tanggal;
    QVariant idparty;
    QString party;
    QString alamat;
    QVariant idgudang;
    QString gudang;
    bool posted = false;
    bool isNull() const { return key.isEmpty(); }
};
// Empty when there is no such document.
TSourceInfo ReadSource(TKvDB* db, const TSourceDef& source, const QString& key);
