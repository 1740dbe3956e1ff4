// The text forms and the net/gross/VAT arithmetic of the report lines.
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

std::string ReportAmountText(double value, std::string_view currency) {
  std::string text = FormatAmount(value, 2);
  if (text.size() < 7) text.insert(0, 7 - text.size(), ' ');
  text += currency;
  return text;
}

std::string ReportQuantityText(int32_t quantity) {
  std::string text = std::to_string(quantity);
  if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
  return text;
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
