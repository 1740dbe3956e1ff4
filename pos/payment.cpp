// The payment dialogue: cash given in one or more entries, change or the amount still missing.
#include <string>

#include "common/log.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/texts.h"
#include "platform/console.h"
#include "pos/basket_view.h"
#include "pos/payment.h"
#include "pos/session.h"

namespace verkado {
namespace {

void ShowChange(double due, double given, double change) {
  const std::string& currency = settings().currencyText;
  WriteDialogRow(3, platform::White, platform::Black, "     R\x81" "ckgeld       ");
  WriteDialogRow(4, platform::White, platform::Black, std::string(20, ' '));
  if (change > -0.01)
    WriteDialogRow(4, platform::White, platform::Black, currency + " " + FormatAmount(change));
  else
    WriteDialogRow(4, platform::White, platform::Black, "Es fehlen " + currency + " " + FormatAmount(due - given));
}

// One payment entry. A mistyped amount ("20,,") would count as 0, which
// means exact payment, so it is refused with the attention tone and asked
// again; an empty entry, 0 and Escape keep their meaning of 0.
double ReadAmountGiven() {
  const Settings& s = settings();
  for (;;) {
    WriteDialogRow(2, platform::White, platform::Black, std::string(20, ' '));
    WriteDialogRow(2, platform::White, platform::Black, s.currencyText);
    const AmountEntry given = EditAmountEntry(4, 2);
    if (given.kind != AmountEntry::NotANumber) return given.value;
    AttentionTone();
  }
}

}  // namespace

void PaymentDialog() {
  SessionState& st = session();
  const Settings& s = settings();
  const double due = st.amountDue;
  st.amountPaid = 0;
  st.exactPayment = false;
  do {
    WriteDialogRow(1, s.colourAlertText, s.colourAlertBack, "  Betrag gegeben    ");
    st.amountPaid += ReadAmountGiven();
    if (st.amountPaid == 0) st.exactPayment = true;
    st.change = st.amountPaid - due;
    ShowChange(due, st.amountPaid, st.change);
  } while (!(st.change > -0.01 || st.exactPayment));
  if (!st.partner.line2.empty())
    LogEvent("010", "Kunde dem Kauf zugeordnet:" + st.partner.line2, st.partner.customerNumberText);
  LogEvent("005", "Bezahlt: Rechnungsbetrag", AmountText(due));
}

}  // namespace verkado
