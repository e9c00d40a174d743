#pragma once

#include "BarangRecord.h"
#include "CariBarang.h"

#include <QString>

// "Cari Barang" over the goods lines of one sale or purchase: the goods exchange entries choose
// from the document being exchanged. Kind "jual" lists sale lines, any other kind purchase
// lines; the suffix names the document (CariBarangTransaksiSQL).
class TfrmCariBarangTransaksi : public TfrmCariBarang {
    Q_OBJECT
public:
    explicit TfrmCariBarangTransaksi(const QString& kind, const QString& suffix = QString(),
                                     QWidget* parent = nullptr);
};

// The document-line search with keyword in its search box; the chosen line as a record (its
// quantity rounded half to even), or a record with an empty key when nothing was chosen. Throws
// when the statement fails.
TBarangTransaksiRecord CariBarangTransaksi(const QString& keyword, const QString& kind,
                                           const QString& suffix);
