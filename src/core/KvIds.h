#pragma once

// The menu ids and user levels the program acts on by itself, beyond what the menu table and the
// rights say (menu ids run 1..MenuCount, see TypeUnit.h).
namespace KvMenu {
inline constexpr int PengaturanProgram = 3; // opened at login while the company has no name
inline constexpr int PenjualanPOS = 20;     // a cashier lands on the till
inline constexpr int Reminder = 29;         // due-date reminders after login
} // namespace KvMenu

namespace KvLevel {
inline constexpr int Administrator = 1;
inline constexpr int Kasir = 2;
} // namespace KvLevel
