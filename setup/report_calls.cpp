// The menu's way into the report library: each entry makes its document
// (a report, the event-log view, the stock report) and shows it.
#include "common/filenames.h"
#include "common/users.h"
#include "platform/files.h"
#include "reports/help_and_log.h"
#include "reports/make_report.h"
#include "reports/report_print.h"
#include "reports/report_view.h"
#include "reports/stock_report.h"
#include "setup/setup.h"
#include "setup/test_page.h"

namespace verkado {

bool ReportStoreExists() {
  dos::TextFile store;
  return store.OpenRead(files::kReportStore);
}

void MenuMonthlyReport() {
  MakeReport(MonthlyReport);
  ShowReport();
}

// The employee report reads the user list itself: setup's handle is closed
// meanwhile and open again afterwards.
void MenuEmployeeReport() {
  CloseUserFile();
  MakeReport(EmployeeReport);
  ShowReport();
  ReopenSetupUserFile();
}

void MenuWorkingTimeReport() {
  MakeReport(WorkingTimeReport);
  ShowReport();
}

void MenuPrintLastReport() {
  LoadReceiptPrinterSettings();
  PrintReport();
}

void MenuEventLogView() {
  LoadEventLogView();
  ShowReport();
}

void MenuStockReport() {
  LIEFERCheck();
  ShowReport();
}

}  // namespace verkado
