// The report generator (Mreports): the reports of the cash book put into the
// report store.
#pragma once
#include <string_view>

namespace verkado {

inline constexpr std::string_view kMreportsVersion = "24.06.2000 / V2.00";

enum ReportKind : int { MonthlyReport = 1, EmployeeReport = 2, DailyReport = 3, WorkingTimeReport = 4 };
// Fills the store with the report of `kind`. False when there is no cash
// book; the store then keeps its previous document.
bool MakeReport(int kind);

}  // namespace verkado
