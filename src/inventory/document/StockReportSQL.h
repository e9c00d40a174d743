#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

// The statements of the stock card viewer, the stock report and the goods activity. Widget-free,
// so that tests and benchmarks run them exactly as the screens do.
//
// Periods are whole days (a sale at 23:59 of the last day is in them); stock as at a day counts
// every movement of that day, whatever its time.

// The category filter of the stock screens: each part counts only when it holds a value.
struct TStockFilter {
    QVariant idgudang;
    QVariant idmerk;
    QVariant idtipe;
    QString kodebarang;
    // Movement kind code 1 to 10 (the viewer only); 0: all kinds.
    int jenistransaksi = 0;

    bool isEmpty() const;
};

// The ten movement kinds in code order: the kind of position i is code i + 1.
QStringList JenisTransaksiNames();

// The viewer's list: every card row of the period that passes the filter, with the goods' kode
// and nama, the warehouse (asalgudang), the kind's name (namajenistransaksi) and the date part
// (tanggalks); ordered by goods, warehouse, date and running number.
QString KartuStokListSQL(const QDate& from, const QDate& to, const TStockFilter& filter = {});

// The printed card: one row per goods and warehouse that moved in the period, with the stock
// before the period (saldoawal), what came in (masuk) and went out (keluar) in it and the stock
// after it (saldoakhir).
QString KartuStokPrintSQL(const QDate& from, const QDate& to, const TStockFilter& filter = {});

// "Laporan Stok Pertanggal": one row per goods and warehouse that has card rows or a pair in
// barang_stok (a goods with neither gives one row without warehouse), for goods of group
// "Barang" still sold (tutup 0): all goods columns with pertanggal, total_stok (stock as at the
// end of day), hargajual1 (tier 1 as stored, in its own unit, 0 when none) and satuanhargajual1
// (that unit's name), kodesatuan and satuan (the base unit), merk, tipe, idgudang, asalgudang.
// The filter's warehouse is the row's; its movement kind is not used.
QString LapStokPertanggalSQL(const QDate& day, const TStockFilter& filter = {});

// The goods activity: every document line of the goods in the period, of the eleven kinds of
// line, newest first, with jenistransaksi (the kind's text), kodetransaksi, kodebarang, tanggal,
// idgudang, asalgudang, posting, qty and idsatuan as entered, satuan, kode, namabarang, tipe and
// merk. Unposted documents are listed too.
QString AktifitasBarangSQL(const QString& kodebarang, const QDate& from, const QDate& to);

// The goods' name, its base unit's name (satuan) and its stock on hand over every warehouse
// (stoktotal; 0 for services).
QString GoodsTotalStockSQL(const QString& kodebarang);
