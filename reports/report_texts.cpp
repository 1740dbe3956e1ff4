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

double AddToTotals(ReportTotals& totals, double gross, int vatRate) {
  const double rounded = std::round(gross * 100) / 100;
  const double net = rounded / (vatRate + 100) * 100;
  totals.gross += rounded;
  totals.net += net;
  if (vatRate == 7) totals.vat7 += rounded / 107 * 7;
  if (vatRate == 16) totals.vat16 += rounded / 116 * 16;
  return net;
}

}  // namespace verkado
