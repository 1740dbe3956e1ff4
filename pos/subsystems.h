// The routines the till reaches in subsystems that are built on their own
// (reports, messages, the screen saver, the partner screens). Each is named in
// exactly one place, pos/subsystems.cpp; an entry stays empty until its
// subsystem is there, and calling an empty entry does nothing. No stand-in
// with the real routine's name exists, so none can take its place at link time.
#pragma once
#include <string_view>
#include <utility>

namespace verkado {

struct TillRoutines {
  void (*dailyClose)() = nullptr;                                // F10 with "tagesabschluss"
  void (*runScreenSaver)() = nullptr;                            // the idle timer
  void (*announceBirthdays)(int days) = nullptr;                 // at login, "geburtstagsmail" > 0
  void (*showNewMessagesAtLogin)(std::string_view user) = nullptr;
  void (*customerDatabaseScreen)() = nullptr;                    // partner question in sale mode
  void (*supplierDatabaseScreen)() = nullptr;                    // partner question in order mode
};

const TillRoutines& Routines();

// Calls the routine when its subsystem is built.
template <typename... Args, typename... Given>
void CallRoutine(void (*routine)(Args...), Given&&... args) {
  if (routine != nullptr) routine(std::forward<Given>(args)...);
}

}  // namespace verkado
