// The discount dialogue of a line and of the whole sale: a percentage, or
// the final price, confirmed or corrected.
#include <string>

#include "common/log.h"
#include "common/question.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/texts.h"
#include "platform/console.h"
#include "pos/basket_view.h"
#include "pos/discount.h"

namespace verkado {
namespace {

void AlertRow(std::string_view text) {
  const Settings& s = settings();
  WriteDialogRow(1, s.colourAlertText, s.colourAlertBack, text);
}

void ShowLimit() {
  AlertRow(std::string(20, ' '));
  AlertRow("Maximal " + std::to_string(settings().maximalrabatt) + "% !");
}

double ReadPercent() {
  WriteDialogRow(2, platform::White, platform::Black, "%                   ");
  return EditAmount(4, 2);
}

double ReadFinalPrice() {
  WriteDialogRow(2, platform::White, platform::Black, std::string(20, ' '));
  WriteDialogRow(2, platform::White, platform::Black, settings().currencyText);
  return EditAmount(4, 2);
}

// The final price becomes a percentage; no price below A exists when A is not
// above 0, so then there is nothing to ask.
double PercentFromFinalPrice(double amount) {
  if (amount <= 0) return 0;
  AlertRow("     Endpreis       ");
  for (;;) {
    const double price = ReadFinalPrice();
    if (price >= amount) continue;
    const double percent = price > 0 ? 100 - price / (amount / 100) : 0;
    if (percent <= settings().maximalrabatt) return percent;
    ShowLimit();
  }
}

DiscountAnswer Confirm(double amount, double percent) {
  const Settings& s = settings();
  const double result = amount - amount / 100 * percent;
  WriteDialogRow(3, platform::White, platform::Black, std::string(20, ' '));
  WriteDialogRow(3, platform::White, platform::Black, FormatAmount(percent, 1) + "% Rabatt");
  ShowAmountLarge(result);
  WriteDialogRow(4, platform::White, platform::Black, " Ist das OK? (J/N)  ");
  AttentionTone();
  if (ReadYesNo() == 'J') {
    LogEvent("003",
             AmountText(percent) + "% Rabatt gegeben auf " + AmountText(amount) + s.currencyText +
                 "=" + AmountText(result) + s.currencyText,
             "");
    return {result};
  }
  WriteDialogRow(4, platform::White, platform::Black, "KORREKTUR??? (J/N)  ");
  return {amount, ReadYesNo(false) == 'J'};  // the correction question clicks no key
}

DiscountAnswer AskDiscount(double amount) {
  AlertRow("   Rabatt geben     ");
  double percent = ReadPercent();
  while (percent > settings().maximalrabatt) {
    ShowLimit();
    percent = ReadPercent();
  }
  if (percent == 0) percent = PercentFromFinalPrice(amount);
  if (percent <= 0) return {amount};
  return Confirm(amount, percent);
}

}  // namespace

DiscountAnswer DiscountDialog(double amount) {
  ShowAmountLarge(amount);
  DiscountAnswer answer{amount};
  // An amount of 0 cannot be lowered: the dialogue has nothing to ask.
  if (settings().rabatt && amount != 0) answer = AskDiscount(amount);
  platform::TextColor(platform::White);
  platform::TextBackground(platform::Black);
  return answer;
}

double RunDiscountLoop(double amount) {
  for (;;) {
    const DiscountAnswer answer = DiscountDialog(amount);
    ClearDialogArea();
    if (!answer.retry) return answer.price;
  }
}

}  // namespace verkado
