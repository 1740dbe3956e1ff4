// Empty stand-ins for the till's screens that are not built yet; the key paths
// call them already so that each screen only has to fill its routine.
#include "pos/pending_hooks.h"

#include "pos/till_work.h"

namespace verkado {

// Filled by the report generator.
void DailyClose() {}
void RunScreenSaver() {}
void AnnounceBirthdays(int) {}
void ShowNewMessagesAtLogin(std::string_view) {}
void CustomerDatabaseScreen() { CustomerBrowser(); }
void SupplierDatabaseScreen() { SupplierDatabase(); }

}  // namespace verkado
