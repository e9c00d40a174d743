#pragma once

#include "PaymentSide.h"

#include <QDate>
#include <QString>
#include <QVariant>

// The statements of payments and receipts: what a settled document comes to and what is still
// owed on it, the open documents a payment picks from, the registers' lists and lines, the
// period report and the due-date reminder. Widget-free, so that tests and benchmarks run them as
// the screens do.
//
// Nothing owed is stored: what is still owed on a purchase or sale is its total less the
// settlement rows of every payment or receipt that names it.

// What the settled document alias comes to: its lines less the header's discounts, plus tax.
QString SourceTotalSQL(const QString& alias);
// What the settlement rows of every payment but except paid on the document alias.
QString PaidByOthersSQL(const TPaymentSide& side, const QString& alias, const QString& except = QString());

// The party's documents on credit with something still owed, leaving aside what the payment
// except (the one being corrected) paid: its number, the other number, date, due date, total,
// terbayar (what the other payments paid) and sisa (what is left to pay), earliest due first.
QString OpenDocumentsSQL(const TPaymentSide& side, const QVariant& idparty,
                         const QString& except = QString());

// The register's list without a where clause: the header, the party's name and the total the
// payment settled.
QString PaymentListBaseSQL(const TPaymentSide& side);
// The settlement rows with the settled document's date, due date and other number, without a
// where clause (alias s).
QString PaymentDetailBaseSQL(const TPaymentSide& side);
// The means rows of the payment number with the bank's name, in row order.
QString PaymentMeansSQL(const TPaymentSide& side, const QString& number);
// The payments of a period with the party's name and their totals, by date: the list report.
QString PaymentReportSQL(const TPaymentSide& side, const QDate& from, const QDate& to);

// The reminder: the side's documents on credit with something still owed whose due date falls
// before the server's today plus days, earliest due first, with bataswaktu, the days from the
// server's today to the due date (negative when overdue). Columns: the key (nofaktur or nonota),
// the party's name (namasupplier or namapelanggan), tanggal, jatuhtempo, total, sisaHutang and
// bataswaktu.
QString ReminderSQL(const TPaymentSide& side, int days);
// The days a reminder looks ahead unless the user says otherwise.
inline constexpr int ReminderDefaultDays = 3;
