// The basket on rows 10-21 with its scroll window and total, and the
// dialogue area at the top left.
#include <algorithm>
#include <string>

#include "common/basket.h"
#include "common/records.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/texts.h"
#include "platform/console.h"
#include "pos/basket_view.h"
#include "pos/main_screen.h"
#include "pos/printing.h"
#include "pos/session.h"

namespace verkado {
namespace {

constexpr int kFirstRow = 10;
// Rows 10 to 20 hold basket lines; row 21 is kept for the customer or supplier row that
// DrawPartnerRow writes.
constexpr int kRows = 11;

std::string ShownRate(int rate) {
  // Rates are clamped to 7..16 for display and padded to three characters, so 7 shows as " 7%" and
  // 19 as "16%".
  const int shown = std::clamp(rate, 7, 16);
  return (shown < 10 ? " " : "") + std::to_string(shown) + "%";
}

// The caller passes n - k as the number, so the first of three lines shows 3 and the last shows 1;
// CancelBasketLine turns such a number back into an index the same way.
std::string BasketRowText(const BasketRecord& line, size_t number) {
  const std::string& currency = settings().currencyText;
  return LineNumberText(number) + " " + line.name + "   " + PadLeft(FormatAmount(line.unitPrice), 6) +
         " " + currency + "  " + PadLeft(std::to_string(line.quantity), 4) + " Stk." + "  " +
         ShownRate(line.vatRate) + "  " + PadLeft(FormatAmount(line.lineTotal), 7) + " " + currency;
}

std::string ShortLabel() {
  switch (session().mode) {
    case ModeSale: return "KUNDE:";
    case ModeOrder: return "LIEF.:";
    default: return "MODUS:";
  }
}

void DrawPartnerRow() {
  const Settings& s = settings();
  platform::GotoXY(1, 21);
  platform::TextBackground(s.colourPanel);
  platform::TextColor(platform::Black);
  platform::Write(ShortLabel());
  WritePartnerField(platform::White);
}

char ScrollIndicator(int offset, size_t count) {
  const bool above = offset > 0;
  const bool below = static_cast<size_t>(offset) + kRows < count;
  if (above && below) return 18;
  if (above) return 24;
  if (below) return 25;
  return ' ';
}

}  // namespace

void WriteDialogRow(int y, int fg, int bg, std::string_view text) {
  platform::GotoXY(1, y);
  platform::TextBackground(bg);
  platform::TextColor(fg);
  platform::Write(text);
}

void ClearDialogArea() {
  platform::TextBackground(settings().colourPanel);
  platform::TextColor(platform::Black);
  for (int row = 1; row <= 5; ++row) {
    platform::GotoXY(1, row);
    platform::Write(std::string(20, ' '));
  }
}

void ShowBasket() {
  const Settings& s = settings();
  SessionState& st = session();
  platform::TextBackground(s.colourWork);
  // Clears only rows 10-20; row 21 is redrawn by DrawPartnerRow.
  for (int row = kFirstRow; row <= 20; ++row) {
    platform::GotoXY(1, row);
    platform::ClrEol();
  }
  DrawPartnerRow();
  const std::vector<BasketRecord> lines = SaleLines();
  double total = 0;
  for (const BasketRecord& line : lines) total += line.lineTotal;
  // The total covers every line, not only the visible ones, and Checkout reads it from the
  // session.
  st.saleTotal = total;

  const size_t n = lines.size();
  int offset = std::max(0, std::min(st.basketScroll, static_cast<int>(n) - kRows));
  if (n <= 10) offset = 0;
  st.basketScroll = offset;
  platform::TextBackground(s.colourWork);
  platform::TextColor(s.colourInput);
  const size_t last = std::min(n, static_cast<size_t>(offset) + kRows);
  for (size_t k = static_cast<size_t>(offset); k < last; ++k) {
    // Screen row is kFirstRow plus the line's position inside the window.
    platform::GotoXY(2, kFirstRow + static_cast<int>(k) - offset);
    platform::Write(BasketRowText(lines[k], n - k));
  }
  platform::GotoXY(75, 20);
  platform::TextColor(platform::LightRed);
  // One character in column 75 tells whether lines are hidden above, below, both, or neither.
  platform::Write(std::string(1, ScrollIndicator(offset, n)));
  ShowAmountLarge(total);
}

}  // namespace verkado
