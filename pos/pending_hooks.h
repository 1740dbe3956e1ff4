// Routines of the till whose screens are not built yet. Each does nothing for
// now and is replaced by the real one when its screen arrives.
#pragma once
#include <string_view>

namespace verkado {

void DailyClose();                                  // daily close question and print (report generator)
void RunScreenSaver();                              // the screen-saver clock
void AnnounceBirthdays(int days);                   // birthday reminders at login
void ShowNewMessagesAtLogin(std::string_view user); // message notice at login
void CustomerDatabaseScreen();                      // partner question "J" in sale mode
void SupplierDatabaseScreen();                      // partner question "J" in order mode

}  // namespace verkado
