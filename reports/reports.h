// The report unit Mreports: the report generator, the report store's viewer
// and printer, the help and event-log views and the LIEFERCheck stock report.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace verkado {

inline constexpr std::string_view kMreportsVersion = "24.06.2000 / V2.00";

// --- Report store viewer and printer ---
// Shows the store page by page in the active window until Esc.
void ShowReport();
// Prints the store on LPT1, 59 lines a page. False when nothing was printed
// in full: no store, or the printer given up on.
bool PrintReport();
// Replace the store with the help file, or with the event log newest first.
void LoadHelpText();
void LoadEventLogView();

// --- Report generator ---
enum ReportKind : int { MonthlyReport = 1, EmployeeReport = 2, DailyReport = 3, WorkingTimeReport = 4 };
// Fills the store with the report of `kind`. False when there is no cash
// book; the store then keeps its previous document.
bool MakeReport(int kind);
// Month choice between the oldest booking's month and the current one.
struct YearMonth { int year = 0, month = 0; };
std::string MonthText(YearMonth m);  // MM.YYYY
YearMonth ChooseMonth(YearMonth lower, YearMonth upper);
// One key of the month choice: Up (72) the next month, Down (80) the one
// before, held inside the bounds.
YearMonth StepMonth(YearMonth m, unsigned char key, YearMonth lower, YearMonth upper);
// "hh:mm h (h,hh h) / hh:mm:ss Verkado-Nutzung" of one user in month MM.YYYY.
std::string MonthlyWorkingTime(std::string_view userNumber, std::string_view month);
// The question at the till's end and the printed daily report.
void DailyClose();

// --- Text forms and arithmetic of the report lines ---
// " DM " or " EUR" from the "betra" line of "verkado.ini"; " DM " without one.
std::string ReportCurrencyText();
// Two decimals, blanks on the left to 7 characters, then the currency text.
std::string ReportAmountText(double value, std::string_view currency);
// Zeros on the left to four digits; longer numbers as they are.
std::string ReportQuantityText(int32_t quantity);

struct ReportTotals {
  double gross = 0, net = 0, vat7 = 0, vat16 = 0;
};
// Adds one product line or booking of gross amount g at rate v; gives its net.
double AddToTotals(ReportTotals& totals, double gross, int vatRate);

// --- Stock report ---
void LIEFERCheck();

}  // namespace verkado
