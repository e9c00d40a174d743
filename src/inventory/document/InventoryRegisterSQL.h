#pragma once

// The statements of the adjustment and transfer registers: their lists, the lines of a document,
// and the period reports, with the adjustment register's category filter.

#include <QDate>
#include <QString>
#include <QVariant>

// The adjustment register's "Sortir >>" panel: each part counts when set (a null id, an empty
// key: not set). A document is listed when at least one of its lines matches every set part.
struct TPenyesuaianFilter {
    QVariant idgudang;
    QVariant idmerk;
    QVariant idtipe; // goods type
    QString kodebarang;
    QVariant idtipePenyesuaian; // "Per Tipe Penyesuaian": the document's own kind
};

// Every adjustment with its kind `tipe`, employee `namakaryawan` and `total1` (adjustment x
// price over its lines); no where clause.
QString PenyesuaianListBaseSQL();
// Where and order by for a period and filter.
QString PenyesuaianListTail(const QDate& from, const QDate& to, const TPenyesuaianFilter& filter);
// The lines: code, name, warehouse, stored adjustment, unit, price, memo; alias d, no where clause.
QString PenyesuaianDetailBaseSQL();
// Every line of every adjustment of the period with its header, kind, goods, tier-1 price and
// total1, restricted by the filter: the "PenyesuaianStok" dataset of the list report.
QString PenyesuaianReportSQL(const QDate& from, const QDate& to, const TPenyesuaianFilter& filter);

// Every transfer with `gudangasal`, `gudangtujuan` and `namakaryawan`; no where clause.
QString MutasiListBaseSQL();
QString MutasiListTail(const QDate& from, const QDate& to);
// The lines with goods code, name and unit name; alias d.
QString MutasiDetailBaseSQL();
// Every line of every transfer of the period with its header: the "MutasiStok" dataset.
QString MutasiReportSQL(const QDate& from, const QDate& to);
