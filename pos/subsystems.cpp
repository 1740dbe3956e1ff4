// The one place that names the subsystems' routines for the till.
#include "pos/subsystems.h"

namespace verkado {

const TillRoutines& Routines() {
  static const TillRoutines routines{
      .dailyClose = nullptr,
      .runScreenSaver = nullptr,
      .announceBirthdays = nullptr,
      .showNewMessagesAtLogin = nullptr,
      .customerDatabaseScreen = nullptr,
      .supplierDatabaseScreen = nullptr,
  };
  return routines;
}

}  // namespace verkado
