// The menu's way into the report library: generator, viewer, printer, event
// log view and stock report. Until that library is part of the build these
// entries show nothing; each is one call to switch.
#include "common/users.h"
#include "platform/files.h"
#include "setup/setup.h"

namespace verkado {

bool ReportStoreExists() {
  dos::TextFile store;
  return store.OpenRead("REPORTS.SDB");
}

void MonthlyTotalReport() {}

// The employee report opens the user list itself.
void EmployeeTurnoverReport() {
  UserFile().Close();
  ReopenSetupUserFile();
}

void WorkingTimeReport() {}
void PrintLastReport() {}
void EventLogView() {}
void StockReport() {}

}  // namespace verkado
