#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// The statements of the sales register: its list and lines, its category filter, the period
// reports (lines, detail, gross margin, goods ranking) and the invoice pick of the customer
// receipts. Widget-free, so that tests and benchmarks run them as the screen does.
//
// Every period is whole days over jual.tanggal (a sale at 23:59 of the last day is in it) and
// is written so that the server reads it through the date index.

// The category filter ("Sortir >>"): each part is used only when it holds an id (a box that is
// ticked and has a name picked).
struct TJualCategoryFilter {
    QVariant idgudang;
    QVariant idmerk;
    QVariant idtipe;
    QVariant idpelanggan;
    QString kodebarang;

    bool isEmpty() const;
    // " AND g.idgudang = '1' AND jd.kodebarang = 'B0000001'": the ids quoted, in this order.
    QString fragments() const;
};

// The list: one row per invoice with its customer, warehouse, line subtotal (subtotal1), the
// header's discounts and total and its flags; without a where clause.
QString JualListBaseSQL();
// What follows JualListBaseSQL for a period: the period condition and the ordering (newest
// first) and, when the filter is not empty, the joins to the lines and goods it needs and the
// grouping that keeps one row per invoice with at least one matching line.
QString JualListTail(const QDate& from, const QDate& to, const TJualCategoryFilter& filter = {});

// The lines of an invoice, without a where clause: the subtotal of a line is after all its
// discounts, the cascaded one included.
QString JualDetailBaseSQL();

// One row per invoice line of the period that passes the filter, with the invoice's header,
// customer, employee, term and goods: the list report ("PenjualanBarang") and, without the term
// columns, the detailed report ("CetakDetailJ"), ordered by date and number.
QString JualLinesReportSQL(const QDate& from, const QDate& to, const TJualCategoryFilter& filter,
                           bool withTerm = true);

// The gross-margin reports: the lines as above with the goods' group, the cost per line unit
// (HPP = hargapokok x the unit factor, hargapokok being per base unit) and the margin
// qty x (price after the line's discounts - HPP).
enum class TMarginVariant { All, PerGroup, WithoutTradeIn };
QString JualMarginSQL(const QDate& from, const QDate& to, const TJualCategoryFilter& filter,
                      TMarginVariant variant);
QString MarginTemplateName(TMarginVariant variant);

// The goods ranking: one row per goods sold in the period with jumlahlaku, the quantity in base
// units (lines in other units converted), ordered by it; limit 0: every goods.
QString JualRatingSQL(const QDate& from, const QDate& to, bool descending, int limit);

// The customer's credit invoices (term other than cash) with totalygdibayarkan, what receipts
// paid on each, and sisaHutang, what is still owed: the list of the receivables pick.
QString JualReceivablesSQL(const QVariant& idpelanggan);
