// Empty stand-ins for the till's screens that are not built yet; the key paths
// call them already so that each screen only has to fill its routine.
#include "pos/pending_hooks.h"

#include "news/news.h"
#include "pos/session.h"

namespace verkado {

// Filled by the report generator.
void DailyClose() {}
void AnnounceBirthdays(int days) { BirthdayReminders(days, session().currentUserName); }
void ShowNewMessagesAtLogin(std::string_view user) { ReadMessages(user, true); }
void CustomerDatabaseScreen() {}
void SupplierDatabaseScreen() {}

}  // namespace verkado
