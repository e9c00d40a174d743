#pragma once

#include "CariBarang.h"

#include <QList>
#include <QString>

// "Cari Barang" over the goods a return or an exchange may take: the statement comes from the
// document (the source's goods with what is left of them, or the goods a warehouse holds), with
// the keys and look of the goods search. Returns the chosen goods key, empty when none.
class TfrmCariBarangRetur : public TfrmCariBarang {
    Q_OBJECT
public:
    TfrmCariBarangRetur(const QString& sql, const QList<TKvColumn>& columns, QWidget* parent = nullptr);
};

QString CariBarangRetur(const QString& keyword, const QString& sql, const QList<TKvColumn>& columns);
