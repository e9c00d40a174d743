/*
 * Runs the goods search form over a caller-given statement and columns for a keyword, and returns
 * the chosen row's kodebarang, or an empty string when the returned row lacks that key.
 */
#include "CariBarangRetur.h"

TfrmCariBarangRetur::TfrmCariBarangRetur(const QString& sql, const QList<TKvColumn>& columns, QWidget* parent)
    : TfrmCariBarang("frmCariBarangRetur", sql, columns, parent) {}

QString CariBarangRetur(const QString& keyword, const QString& sql, const QList<TKvColumn>& columns) {
    const QVariantMap row = TfrmCariBarang::ExecSearch(new TfrmCariBarangRetur(sql, columns), keyword,
                                                       {QStringLiteral("kodebarang")});
    return row.value(QStringLiteral("kodebarang")).toString();
}
