#include "MenuScreens.h"

#include "DataJabatan.h"

// Each screen adds one line to the switch: `case <menu id>: return <its show routine>;`.
TShowRoutine MenuShowRoutine(int menuId) {
    switch (menuId) {
    case TfrmDataJabatan::MenuId:
        return ShowDataJabatan;
    default:
        return {};
    }
}

TShowRoutine ReminderAtLogin() {
    return {};
}
