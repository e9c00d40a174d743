/*
 * Maps menu ids and document kinds to their names and numbering prefixes, and holds the logged-in
 * user together with a rights check. Both tables are indexed by id minus one, so their order must
 * follow the menu ids and the NDokumen values. Any id outside the range gives an empty string.
 */
#include "TypeUnit.h"

namespace {

const char* const MenuNames[MenuCount] = {
    "Pengguna",
    "Level Pengguna",
    "Pengaturan Program",
    "Jabatan",
    "Karyawan",
    "Pelanggan",
    "Supplier",
    "Gudang",
    "Termin",
    "Satuan",
    "Merk",
    "Tipe",
    "Bank",
    "Kategori",
    "Barang",
    "Penyesuaian Stok",
    "Mutasi Stok",
    "Aktifitas Barang",
    "Kartu Stok",
    "Penjualan POS",
    "Pembelian Barang",
    "Penjualan Barang",
    "Retur Jual",
    "Retur Beli",
    "Penukaran Barang Pembeli",
    "Penukaran Barang Penjual",
    "Pembayaran Hutang",
    "Penerimaan Piutang",
    "Reminder",
    "Laporan Stok",
};

struct DokumenInfo {
    const char* name;
    const char* prefix;
};

const DokumenInfo Dokumen[DokumenCount] = {
    {"Jual", "JL"},
    {"Beli", "BL"},
    {"Penyesuaian", "ST"},
    {"Mutasi", "MT"},
    {"ReturJual", "RJ"},
    {"ReturBeli", "RB"},
    {"PenjualanPOS", "JP"},
    {"SuratJalan", "SJ"},
    {"PembayaranHutang", "PH"},
    {"PenerimaanPiutang", "PP"},
    {"Barang", "B"},
    {"TukarPelanggan", "PPL"},
    {"TukarSupplier", "PPS"},
    {"LapKasir", ""},
    {"Rating", ""},
};

// A kind of 0 or one above DokumenCount gives null, which the callers turn into an empty string.
const DokumenInfo* dokumenInfo(NDokumen kind) {
    return kind >= 1 && kind <= DokumenCount ? &Dokumen[kind - 1] : nullptr;
}

} // namespace

QString MenuName(int menuId) {
    return menuId >= 1 && menuId <= MenuCount ? QString::fromLatin1(MenuNames[menuId - 1]) : QString();
}

QString DokumenName(NDokumen kind) {
    const DokumenInfo* info = dokumenInfo(kind);
    return info ? QString::fromLatin1(info->name) : QString();
}

QString DokumenPrefix(NDokumen kind) {
    const DokumenInfo* info = dokumenInfo(kind);
    return info ? QString::fromLatin1(info->prefix) : QString();
}

TUser& CurrentUser() {
    static TUser user;
    return user;
}

void ClearUser() {
    CurrentUser() = TUser();
}

bool HasRight(int menuId, THakSet rights) {
    if (rights == 0)
        return true;
    // Adding haStatus means every right also needs the view right. Asking for haUbah (4) on a
    // level that holds only haUbah tests the mask 5 and fails.
    rights |= haStatus;
    if (menuId < 1 || menuId > MenuCount)
        return false;
    // Every bit of the set must be present, not just one of them.
    return (CurrentUser().hak[menuId] & rights) == rights;
}
