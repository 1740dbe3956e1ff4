// Text forms and arithmetic of the report lines.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace verkado {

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

}  // namespace verkado
