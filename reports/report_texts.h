// Text forms and arithmetic of the report lines.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "common/texts.h"

namespace verkado {

// " DM " or " EUR" from the "betra" line of "verkado.ini"; " DM " without one.
std::string ReportCurrencyText();
// Two decimals, blanks on the left to 7 characters, then the currency text.
std::string ReportAmountText(double value, std::string_view currency);
// The same written at `out`, which has room for kAmountRoom + 7 characters
// and the currency text; gives its end.
char* PutReportAmount(char* out, double value, std::string_view currency);
// Zeros on the left to four digits; longer numbers as they are.
std::string ReportQuantityText(int32_t quantity);
// The same written at `out`, which has room for kReportQuantityRoom characters.
inline constexpr size_t kReportQuantityRoom = 16;
char* PutReportQuantity(char* out, int32_t quantity);

struct ReportTotals {
  double gross = 0, net = 0, vat7 = 0, vat16 = 0;
};
// One product line's or booking's gross amount rounded to cents, and its net.
struct LineAmounts {
  double rounded = 0, net = 0;
};
LineAmounts AmountsOf(double gross, int vatRate);
// Adds a line's amounts at rate v to the totals.
void AddToTotals(ReportTotals& totals, const LineAmounts& line, int vatRate);
// Adds one product line or booking of gross amount g at rate v; gives its net.
double AddToTotals(ReportTotals& totals, double gross, int vatRate);

}  // namespace verkado
