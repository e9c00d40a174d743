#pragma once

#include <QString>
#include <QtGlobal>
#include <array>

// Rights of a user level on one menu. Every other right requires haStatus (view/open).
enum NHakAction : quint8 {
    haStatus = 1,
    haTambah = 2,
    haUbah = 4,
    haHapus = 8,
    haCetak = 16,
};

// A set of NHakAction as a bit mask: haStatus | haUbah.
using THakSet = quint8;

constexpr THakSet HakSemua = haStatus | haTambah | haUbah | haHapus | haCetak;

constexpr bool HakContains(THakSet set, NHakAction action) {
    return (set & action) != 0;
}

// The set stored in a row of user_hakakses (columns status, tambah, ubah, hapus, cetak).
constexpr THakSet HakSetFromFlags(bool status, bool tambah, bool ubah, bool hapus, bool cetak) {
    return THakSet((status ? haStatus : 0) | (tambah ? haTambah : 0) | (ubah ? haUbah : 0) |
                   (hapus ? haHapus : 0) | (cetak ? haCetak : 0));
}

// Number of menu ids; ids run from 1 to MenuCount.
constexpr int MenuCount = 30;

// Name of a menu id as the level editor shows it; empty outside 1..MenuCount.
QString MenuName(int menuId);

// Document kinds. The value is also the idnomor of the kind's row in tempnomor.
enum NDokumen {
    dokJual = 1,
    dokBeli = 2,
    dokPenyesuaian = 3,
    dokMutasi = 4,
    dokReturJual = 5,
    dokReturBeli = 6,
    dokPenjualanPOS = 7,
    dokSuratJalan = 8,
    dokPembayaranHutang = 9,
    dokPenerimaanPiutang = 10,
    dokBarang = 11,
    dokTukarPelanggan = 12,
    dokTukarSupplier = 13,
    dokLapKasir = 14,
    dokRating = 15,
};

constexpr int DokumenCount = 15;

// The tabel name of the kind's numbering row ("Jual", "PenjualanPOS", ...); empty for an unknown kind.
QString DokumenName(NDokumen kind);
// The prefix given to a numbering row created by the program ("JL", "PPL", ...; empty for
// LapKasir and Rating, which are never numbered).
QString DokumenPrefix(NDokumen kind);

// The logged-in user; all zero and empty when nobody is logged in.
struct TUser {
    qint32 iduser = 0;
    qint32 idlevel = 0;
    qint32 idkaryawan = 0;
    QString uname;
    QString password; // as typed at login
    QString nama;
    // Indexed by menu id 1..MenuCount; element 0 is unused.
    std::array<THakSet, MenuCount + 1> hak{};
};

// The one process-wide user record.
TUser& CurrentUser();
void ClearUser();

// True when the current user holds every right of the set on the menu; a non-empty set always
// includes haStatus. An empty set is always granted; an unknown menu id grants nothing else.
bool HasRight(int menuId, THakSet rights);
