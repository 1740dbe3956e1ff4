// The month choice of the monthly reports: Up and Down between the month of
// the oldest booking and the current one, Enter to take it; the month as text.
#include <algorithm>
#include <string>

#include "common/texts.h"
#include "platform/console.h"
#include "reports/month_choice.h"

namespace verkado {

std::string MonthText(YearMonth m) { return TwoDigits(m.month) + "." + std::to_string(m.year); }

YearMonth StepMonth(YearMonth m, unsigned char key, YearMonth lower, YearMonth upper) {
  if (key == platform::key::Up) ++m.month;
  if (key == platform::key::Down) --m.month;
  if (m.month == 0) m = {m.year - 1, 12};
  if (m.month == 13) m = {m.year + 1, 1};
  m.year = std::max(std::min(m.year, upper.year), lower.year);
  if (m.year == upper.year) m.month = std::min(m.month, upper.month);
  if (m.year == lower.year) m.month = std::max(m.month, lower.month);
  return m;
}

YearMonth ChooseMonth(YearMonth lower, YearMonth upper) {
  platform::WriteAt(21, 11, "Bitte w\x84hlen Sie den gew\x81nschten Monat:");
  YearMonth m = upper;
  for (;;) {
    platform::WriteAt(21, 12, "          MONAT " + MonthText(m) + "<=-\x12");
    platform::Flush();
    unsigned char k = platform::ReadKey();
    if (k == platform::key::Enter) return m;
    if (k == 0) k = platform::ReadKey();
    m = StepMonth(m, k, lower, upper);
  }
}

}  // namespace verkado
