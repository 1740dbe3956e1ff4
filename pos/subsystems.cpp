// The one place that names the subsystems' routines for the till.
#include "pos/subsystems.h"

#include "news/news.h"
#include "pos/screen_saver.h"
#include "pos/session.h"
#include "pos/till_work.h"
#include "reports/reports.h"

namespace verkado {

const TillRoutines& Routines() {
  static const TillRoutines routines{
      .dailyClose = DailyClose,
      .runScreenSaver = RunScreenSaver,
      .announceBirthdays = [](int days) { BirthdayReminders(days, session().currentUserName); },
      .showNewMessagesAtLogin = [](std::string_view user) { ReadMessages(user, true); },
      .customerDatabaseScreen = CustomerBrowser,
      .supplierDatabaseScreen = SupplierDatabase,
  };
  return routines;
}

}  // namespace verkado
