// The one place that names the subsystems' routines for the till.
#include "pos/subsystems.h"

#include "pos/till_work.h"

namespace verkado {

const TillRoutines& Routines() {
  static const TillRoutines routines{
      .dailyClose = nullptr,
      .runScreenSaver = nullptr,
      .announceBirthdays = nullptr,
      .showNewMessagesAtLogin = nullptr,
      .customerDatabaseScreen = CustomerBrowser,
      .supplierDatabaseScreen = SupplierDatabase,
  };
  return routines;
}

}  // namespace verkado
