/*
 * Builds the goods search over the lines of one document. It reuses the goods search form with a
 * statement built from the kind and suffix, and with its own columns. CariBarangTransaksi creates
 * the form and hands it to ExecSearch, which frees it, then turns the chosen row's fields into a
 * line record.
 */
#include "CariBarangTransaksi.h"

#include "GoodsSearch.h"

namespace {

// Both keys, kodebarang and idsatuan, are listed beside their readable partners kode and satuan,
// and use their raw field names as captions.
const QList<TKvColumn> LineColumns = {
    {QStringLiteral("kodebarang"), QStringLiteral("kodebarang")},
    {QStringLiteral("kode"), QStringLiteral("Kode Barang")},
    {QStringLiteral("nama"), QStringLiteral("Nama Barang"), 260},
    {QStringLiteral("idsatuan"), QStringLiteral("idsatuan")},
    {QStringLiteral("satuan"), QStringLiteral("Satuan")},
    {QStringLiteral("qty"), QStringLiteral("Qty")},
    {QStringLiteral("harganota"), QStringLiteral("Harga")},
};

} // namespace

TfrmCariBarangTransaksi::TfrmCariBarangTransaksi(const QString& kind, const QString& suffix, QWidget* parent)
    : TfrmCariBarang("frmCariBarangTransaksi", CariBarangTransaksiSQL(kind, suffix), LineColumns, parent) {}

TBarangTransaksiRecord CariBarangTransaksi(const QString& keyword, const QString& kind,
                                           const QString& suffix) {
    return BarangTransaksiRecordFromRow(TfrmCariBarang::ExecSearch(new TfrmCariBarangTransaksi(kind, suffix),
                                                                   keyword, BarangTransaksiRecordFields()));
}
