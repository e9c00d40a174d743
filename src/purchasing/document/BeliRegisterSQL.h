#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// The statements of the purchase register: its list and lines, its category filter, the period
// reports (list and detail) and the purchase pick of the supplier payments. Widget-free, so that
// tests and benchmarks run them as the screen does.
//
// Every period is whole days over beli.tanggal and is written so that the server reads it through
// the date index.

// The category filter ("Sortir >>"): each part is used only when it holds an id (a box that is
// ticked and has a name picked).
struct TBeliCategoryFilter {
    QVariant idgudang;
    QVariant idmerk;
    QVariant idtipe;
    QVariant idsupplier;
    QString kodebarang;

    bool isEmpty() const;
    // " AND g.idgudang = '1' AND bd.kodebarang = 'B0000001'": the ids quoted, in this order.
    QString fragments() const;
};

// The list: one row per purchase with its supplier, warehouse, the header's discounts and total
// and its flags; without a where clause.
QString BeliListBaseSQL();
// What follows BeliListBaseSQL for a period: the period condition and the ordering (newest
// first) and, when the filter needs the lines, the joins to them and the grouping that keeps one
// row per purchase with at least one matching line.
QString BeliListTail(const QDate& from, const QDate& to, const TBeliCategoryFilter& filter = {});

// The lines of a purchase, without a where clause: the subtotal of a line is after all its
// discounts, the cascaded one included.
QString BeliDetailBaseSQL();

// One row per purchase line of the period that passes the filter, with the purchase's header,
// supplier, warehouse and goods, ordered by date and number: the list report ("PembelianBarang",
// with the term and due date) and the detailed report ("CetakDetail", without them).
QString BeliLinesReportSQL(const QDate& from, const QDate& to, const TBeliCategoryFilter& filter,
                           bool withTerm = true);

// The supplier's credit purchases (term other than cash), paid or not, with totalygdibayarkan,
// what payments settled on each, and sisaHutang, what is still owed: the list of the payables
// pick.
QString BeliPayablesSQL(const QVariant& idsupplier);
