#include "MenuScreens.h"

#include "DataBank.h"
#include "DataBarang.h"
#include "DataGudang.h"
#include "DataJabatan.h"
#include "DataJual.h"
#include "DataKaryawan.h"
#include "DataKategoriBarang.h"
#include "DataMerk.h"
#include "DataPelanggan.h"
#include "DataSatuan.h"
#include "DataSupplier.h"
#include "DataTermin.h"
#include "DataTipe.h"
#include "DataUser.h"
#include "DataUserLevel.h"
#include "SettingProgram.h"

// Each screen adds one line to the switch: `case <menu id>: return <its show routine>;`. Its
// ribbon button (and the group and page around it) shows in the full menu from then on.
TShowRoutine MenuShowRoutine(int menuId) {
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
    case TfrmDataJual::MenuId:
        return ShowDataJual;
    default:
        return {};
    }
}

TShowRoutine ReminderAtLogin() {
    return {};
}
