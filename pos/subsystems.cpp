// The one place that names the subsystems' routines for the till.
#include "pos/subsystems.h"

#include "reports/reports.h"

namespace verkado {

const TillRoutines& Routines() {
  static const TillRoutines routines{
      .dailyClose = DailyClose,
      .runScreenSaver = nullptr,
      .announceBirthdays = nullptr,
      .showNewMessagesAtLogin = nullptr,
      .customerDatabaseScreen = nullptr,
      .supplierDatabaseScreen = nullptr,
  };
  return routines;
}

}  // namespace verkado
