/*
 * Maps each menu id to the routine that opens its screen and registers the two return-document
 * openers. MenuShowRoutine is one switch over the screens' MenuId constants; an id with no case
 * gives a default-constructed TShowRoutine. The reminder screen is opened through a wrapper lambda
 * that passes a source marker, and ReminderAtLogin builds the same call with an empty marker, so
 * the screen can tell a menu launch from a login launch. The openers are registered by the
 * initialiser of a file-scope constant, so this happens when this file's statics are initialised.
 */
#include "MenuScreens.h"

#include "AktifitasBarang.h"
#include "DataBank.h"
#include "DataBarang.h"
#include "DataBeli.h"
#include "DataGudang.h"
#include "DataJabatan.h"
#include "DataJual.h"
#include "DataKaryawan.h"
#include "DataKategoriBarang.h"
#include "DataMerk.h"
#include "DataMutasi.h"
#include "DataPelanggan.h"
#include "DataPembayaran.h"
#include "DataPenukaran.h"
#include "DataPenyesuaian.h"
#include "DataRetur.h"
#include "DataSatuan.h"
#include "DataSupplier.h"
#include "DataTermin.h"
#include "DataTipe.h"
#include "DataUser.h"
#include "DataUserLevel.h"
#include "KartuStok.h"
#include "KvDocumentOpeners.h"
#include "LapStok.h"
#include "PenjualanPOS.h"
#include "ReminderHutangPiutang.h"
#include "SettingProgram.h"

namespace {

// The sales and purchase registers' "&Retur" open the returns through these, so that their
// libraries need not link the returns.
const bool s_openers = [] {
    // The constant's value is never read; the lambda runs only for these two registrations.
    SetDocumentOpener(TfrmDataReturJual::MenuId, OpenReturJualFor);
    SetDocumentOpener(TfrmDataReturBeli::MenuId, OpenReturBeliFor);
    return true;
}();

} // namespace

// Each screen adds one line to the switch: `case <menu id>: return <its show routine>;`. Its
// ribbon button (and the group and page around it) shows in the full menu from then on.
TShowRoutine MenuShowRoutine(int menuId) {
    // Each case returns a show routine by value, and nothing is opened here.
    switch (menuId) {
    case TfrmDataJabatan::MenuId:
        return ShowDataJabatan;
    case TfrmDataUser::MenuId:
        return ShowDataUser;
    case TfrmDataUserLevel::MenuId:
        return ShowDataUserLevel;
    case TfrmDataKaryawan::MenuId:
        return ShowDataKaryawan;
    case TfrmDataPelanggan::MenuId:
        return ShowDataPelanggan;
    case TfrmDataSupplier::MenuId:
        return ShowDataSupplier;
    case TfrmDataGudang::MenuId:
        return ShowDataGudang;
    case TfrmDataTermin::MenuId:
        return ShowDataTermin;
    case TfrmDataSatuan::MenuId:
        return ShowDataSatuan;
    case TfrmDataMerk::MenuId:
        return ShowDataMerk;
    case TfrmDataTipe::MenuId:
        return ShowDataTipe;
    case TfrmDataBank::MenuId:
        return ShowDataBank;
    case TfrmDataKategoriBarang::MenuId:
        return ShowDataKategoriBarang;
    case TfrmDataBarang::MenuId:
        return ShowDataBarang;
    case TfrmSettingProgram::MenuId:
        return ShowSettingProgram;
    case TfrmPenjualanPOS::MenuId:
        return ShowPenjualanPOS;
    case TfrmDataJual::MenuId:
        return ShowDataJual;
    case TfrmDataBeli::MenuId:
        return ShowDataBeli;
    case TfrmAktifitasBarang::MenuId:
        return ShowAktifitasBarang;
    case TfrmKartuStok::MenuId:
        return ShowKartuStok;
    case TfrmLaporanStok::MenuId:
        return ShowLaporanStok;
    case TfrmDataPenyesuaianStok::MenuId:
        return ShowDataPenyesuaianStok;
    case TfrmDataMutasiBarang::MenuId:
        return ShowDataMutasiBarang;
    case TfrmDataReturJual::MenuId:
        return ShowDataReturJual;
    case TfrmDataReturBeli::MenuId:
        return ShowDataReturBeli;
    case TfrmDataPenukaranBarangPembeli::MenuId:
        return ShowDataPenukaranBarangPembeli;
    case TfrmDataPenukaranBarangSupplier::MenuId:
        return ShowDataPenukaranBarangSupplier;
    case TfrmDataPembayaranHutang::MenuId:
        return ShowDataPembayaranHutang;
    case TfrmDataPenerimaanPiutang::MenuId:
        return ShowDataPenerimaanPiutang;
    case TfrmReminderHutangPiutang::MenuId:
        // The menu launch passes the FromMenu marker, unlike ReminderAtLogin.
        return [] { ShowReminder(QString::fromLatin1(TfrmReminderHutangPiutang::FromMenu)); };
    default:
        return {};
    }
}

TShowRoutine ReminderAtLogin() {
    // An empty string marks the launch at login, as opposed to the FromMenu marker of the menu
    // case.
    return [] { ShowReminder(QString()); };
}
