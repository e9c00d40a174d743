/*
 * Builds the SQL text for one payment side. SourceTotalSQL and PaidByOthersSQL are shared pieces:
 * OpenDocumentsSQL uses them to list what a party still owes, and ReminderSQL uses them to list
 * what is falling due. PaymentListBaseSQL gives the register's rows and is reused by
 * PaymentReportSQL for a period.
 */
#include "PaymentSQL.h"

#include "KvFunctions.h"
#include "KvSQL.h"

// A document's total is subtotal less the three discount amounts plus tax (100-5-0-0+10 = 105). It
// is 0 when the expression is NULL.
QString SourceTotalSQL(const QString& alias) {
    return QStringLiteral(
               "COALESCE(%1.subtotal-%1.disknominal-%1.disknilai-%1.diskabcnominal+%1.pajaknominal,0)")
        .arg(alias);
}

// A correlated subquery on the document at alias. A non-empty except leaves out that payment
// number's rows, so a payment being corrected does not count against itself. An empty except
// counts every payment.
QString PaidByOthersSQL(const TPaymentSide& side, const QString& alias, const QString& except) {
    // Per document through the settlement rows' index, so that each payment counts once.
    QString sql = QStringLiteral("(SELECT COALESCE(SUM(o.saldo),0) FROM %1 o WHERE o.%2 = %3.%2")
                      .arg(side.settlement, side.sourceKey, alias);
    if (!except.isEmpty())
        sql += QStringLiteral(" AND o.%1 <> %2").arg(side.key, Quote(except));
    return sql + QLatin1Char(')');
}

// A missing idtermin counts as 1 and is excluded, so cash documents never appear. The derived
// table lets the computed sisa be filtered, keeping only documents with something left, earliest
// due first.
QString OpenDocumentsSQL(const TPaymentSide& side, const QVariant& idparty, const QString& except) {
    const QString total = SourceTotalSQL(QStringLiteral("x"));
    const QString paid = PaidByOthersSQL(side, QStringLiteral("x"), except);
    return QStringLiteral(
               "SELECT t.* FROM (SELECT x.%1, x.%2, x.tanggal, x.jatuhtempo, %3 total, %4 terbayar,"
               " %3 - %4 sisa FROM %5 x WHERE x.%6 = %7 AND COALESCE(x.idtermin,1) <> 1) t"
               " WHERE t.sisa > 0 ORDER BY t.jatuhtempo, t.%1")
        .arg(side.sourceKey, side.sourceOther, total, paid, side.source, side.partyKey,
             Quote(idparty.toString()));
}

// A payment's total is the sum of its settlement rows. The LEFT JOIN keeps a payment whose party
// row is missing, with nama NULL.
QString PaymentListBaseSQL(const TPaymentSide& side) {
    return QStringLiteral("SELECT h.*, p.nama, (SELECT COALESCE(SUM(s.saldo),0) FROM %1 s WHERE s.%2 = h.%2)"
                          " AS total FROM %3 h LEFT JOIN %4 p ON p.%5 = h.%5")
        .arg(side.settlement, side.key, side.header, side.party, side.partyKey);
}

QString PaymentDetailBaseSQL(const TPaymentSide& side) {
    return QStringLiteral("SELECT s.*, x.%1 AS nomorlain, x.tanggal, x.jatuhtempo FROM %2 s"
                          " LEFT JOIN %3 x ON x.%4 = s.%4")
        .arg(side.sourceOther, side.settlement, side.source, side.sourceKey);
}

// namabank is NULL for rows without a bank.
QString PaymentMeansSQL(const TPaymentSide& side, const QString& number) {
    return QStringLiteral("SELECT h.*, m.*, b.namabank FROM %1 m LEFT JOIN %2 h ON h.%3 = m.%3"
                          " LEFT JOIN bank b ON b.idbank = m.idbank WHERE m.%3 = %4 ORDER BY m.nourut")
        .arg(side.means, side.header, side.key, Quote(number));
}

QString PaymentReportSQL(const TPaymentSide& side, const QDate& from, const QDate& to) {
    return PaymentListBaseSQL(side) + QStringLiteral(" WHERE ") +
           PeriodCondition(QStringLiteral("h.tanggal"), from, to) +
           QStringLiteral(" ORDER BY h.tanggal, h.%1").arg(side.key);
}

// Counts every payment, since except is empty. bataswaktu is negative once the due date has
// passed.
QString ReminderSQL(const TPaymentSide& side, int days) {
    const QString total = SourceTotalSQL(QStringLiteral("x"));
    const QString paid = PaidByOthersSQL(side, QStringLiteral("x"));
    const QString partyName =
        side.isHutang() ? QStringLiteral("namasupplier") : QStringLiteral("namapelanggan");
    // The server's date decides what is due, whatever the workstation's clock says.
    return QStringLiteral(
               "SELECT t.* FROM (SELECT x.%1, p.nama %4, x.tanggal, x.jatuhtempo, %2 total,"
               " %2 - %3 sisaHutang, DATEDIFF(x.jatuhtempo, CURRENT_DATE()) AS bataswaktu"
               " FROM %5 x LEFT JOIN %6 p ON p.%7 = x.%7"
               " WHERE COALESCE(x.idtermin,1) <> 1 AND x.jatuhtempo < CURRENT_DATE() + INTERVAL %8 DAY) t"
               " WHERE t.sisaHutang > 0 ORDER BY t.jatuhtempo, t.%1")
        .arg(side.sourceKey, total, paid, partyName, side.source, side.party, side.partyKey)
        .arg(days);
}
