// The text forms and the net/gross/VAT arithmetic of the report lines.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "common/filenames.h"
#include "common/texts.h"
#include "platform/files.h"
#include "reports/report_texts.h"

namespace verkado {

std::string ReportCurrencyText() {
  dos::TextFile ini;
  // A missing file and a file without a "betra" line both mean DM.
  std::string currency = " DM ";
  if (!ini.OpenRead(files::kConfig)) return currency;
  std::string line;
  while (ini.ReadLine(line)) {
    if (line.compare(0, 5, "betra") == 0) currency = line.size() >= 8 && line[7] == 'D' ? " DM " : " EUR";
  }
  return currency;
}

char* PutReportAmount(char* out, double value, std::string_view currency) {
  out = PutAmount(out, value, 2, 7);
  return std::copy(currency.begin(), currency.end(), out);
}

std::string ReportAmountText(double value, std::string_view currency) {
  std::string text(kAmountRoom + 7 + currency.size(), ' ');
  text.resize(static_cast<size_t>(PutReportAmount(text.data(), value, currency) - text.data()));
  return text;
}

char* PutReportQuantity(char* out, int32_t quantity) {
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, quantity).ptr;
  const auto length = static_cast<size_t>(end - digits);
  if (length < 4) out = std::fill_n(out, 4 - length, '0');
  return std::copy(digits, end, out);
}

std::string ReportQuantityText(int32_t quantity) {
  char text[kReportQuantityRoom];
  return std::string(text, PutReportQuantity(text, quantity));
}

namespace {

// std::round (halves away from zero), without its library call on every
// line of a long report: below 2^52 the conversion cuts the fraction off
// exactly, keeping the sign of a zero; above, every double is whole.
double RoundHalfAway(double x) {
  if (!(std::fabs(x) < 0x1p52)) return x;
  const double whole = std::copysign(static_cast<double>(static_cast<int64_t>(x)), x);
  const double fraction = x - whole;
  if (fraction >= 0.5) return whole + 1;
  if (fraction <= -0.5) return whole - 1;
  return whole;
}

}  // namespace

LineAmounts AmountsOf(double gross, int vatRate) {
  const double rounded = RoundHalfAway(gross * 100) / 100;
  return {rounded, rounded / (vatRate + 100) * 100};
}

void AddToTotals(ReportTotals& totals, const LineAmounts& line, int vatRate) {
  totals.gross += line.rounded;
  totals.net += line.net;
  if (vatRate == 7) totals.vat7 += line.rounded / 107 * 7;
  if (vatRate == 16) totals.vat16 += line.rounded / 116 * 16;
}

double AddToTotals(ReportTotals& totals, double gross, int vatRate) {
  const LineAmounts line = AmountsOf(gross, vatRate);
  AddToTotals(totals, line, vatRate);
  return line.net;
}

}  // namespace verkado
