// The sale receipt: lines with subtotals across pages, discount, euro
// information, the VAT contained, the payment block and the advertising lines.
#include <cmath>
#include <string>

#include "common/basket.h"
#include "common/log.h"
#include "common/records.h"
#include "common/settings.h"
#include "common/texts.h"
#include "pos/printing.h"
#include "pos/receipt.h"
#include "pos/session.h"

namespace verkado {
namespace {

// Totals carried across pages: the gross subtotal, the VAT contained at the high and the low rate,
// and the page number for the page footer.
struct ReceiptSums {
  double subtotal = 0;
  double vatHigh = 0;
  double vatLow = 0;
  int page = 0;
};

// Amount7 pads amounts to seven places and Price6 pads unit prices to six, so that the receipt's
// columns line up.
std::string Amount7(double x) { return PadLeft(FormatAmount(x), 7) + " " + PaperCurrency(settings().currencyText); }
std::string Price6(double x) { return PadLeft(FormatAmount(x), 6) + " " + PaperCurrency(settings().currencyText); }
// Rates from 0 to 9 get a leading space: 7 gives " 7%", 19 gives "19%".
std::string RateText(int rate) { return (rate >= 0 && rate < 10 ? " " : "") + std::to_string(rate) + "%"; }

std::string EuroText(double total) {
  // Converts DM to euro at 1.95583 and rounds to whole cents: 100 DM gives 5112.92 cents, which
  // rounds to 5113, that is 51.13 EUR.
  const double cents = std::round(total * 100 / 1.95583);  // halves away from zero
  return PadLeft(FormatAmount(cents / 100), 7) + " EUR";
}

// Takes the VAT out of a gross line total: 119 at 19 % gives 119 / 119 * 19 = 19. A rate equal to
// neither setting adds nothing, and when both settings are equal only the high sum grows.
void AddVat(ReceiptSums& sums, const BasketRecord& line) {
  const Settings& s = settings();
  if (line.vatRate == s.highmwst)
    sums.vatHigh += line.lineTotal / (100 + s.highmwst) * s.highmwst;
  else if (line.vatRate == s.lowmwst)
    sums.vatLow += line.lineTotal / (100 + s.lowmwst) * s.lowmwst;
}

// Ends the page with the subtotal and page number, then starts the next page with a new head and a
// carry-over line; false when the head was declined.
bool PrintPageBreak(ReceiptSums& sums) {
  PrintLine(std::string(64, ' ') + std::string(11, '_'));
  PrintLine(std::string(50, ' ') + "Zwischensumme:" + Amount7(sums.subtotal));
  ++sums.page;
  PrintLine(std::string(26, ' ') + "Seite " + std::to_string(sums.page));
  PrintFormFeed();
  if (!PrintHeader()) return false;
  PrintLine("- - - - - - - - - - - - - - - - - - - - - - - - - - - Uebertrag:" + Amount7(sums.subtotal));
  return true;
}

bool PrintLines(ReceiptSums& sums) {
  const std::vector<BasketRecord> lines = SaleLines();
  const size_t n = lines.size();
  // Same order and numbering as PrintList; the line that fills a page is added to the subtotal
  // before the break, so the carry-over includes it.
  for (size_t k = n; k-- > 0;) {
    const BasketRecord& line = lines[k];
    const size_t number = n - k;
    sums.subtotal += line.lineTotal;
    PrintLine(LineNumberText(number) + " " + line.name + "   " + Price6(line.unitPrice) + "  " +
              QuantityText(line.quantity) + "  " + RateText(line.vatRate) + "  " + Amount7(line.lineTotal));
    AddVat(sums, line);
    if (IsPageEnd(number) && !PrintPageBreak(sums)) return false;
  }
  return true;
}

// The VAT stated is the VAT contained in the amount actually invoiced: after a
// whole-sale discount the line sums are scaled down in the same proportion.
void ScaleVatToAmountDue(ReceiptSums& sums) {
  const SessionState& st = session();
  // `before` is the total before the discount: 90 due after a discount of 10 gives 100, a factor
  // of 0.9, and 19 of VAT becomes 17.1.
  const double before = st.saleTotal + st.discountAmount;
  // Scaling happens only when there is a discount, and a zero `before` is skipped so the division
  // cannot be by zero.
  if (st.discountAmount > 0 && before != 0) {
    const double factor = st.saleTotal / before;
    sums.vatHigh *= factor;
    sums.vatLow *= factor;
  }
}

void PrintTotals() {
  const SessionState& st = session();
  const Settings& s = settings();
  PrintLine(std::string(64, ' ') + std::string(11, '_'));
  // The discount line appears only when the discount amount is positive.
  if (st.discountAmount > 0)
    PrintLine(std::string(40, ' ') + "- " + PadLeft(FormatAmount(st.discountPercent, 1), 5) + " %" +
              " Preisnachlass:" + Amount7(st.discountAmount));
  PrintLine(std::string(35, ' ') + "Rechnungsbetrag (incl. MwSt):" + Amount7(st.saleTotal));
  // The euro information line is printed only when the till counts in DM.
  if (s.betrag == Currency::DM)
    PrintLine("    (ZU IHRER INFORMATION: Rechnungsbetrag in Euro (incl. MwSt):" + EuroText(st.saleTotal) + ")");
  PrintLine("");
  PrintLine("");
}

void PrintPayment(const ReceiptSums& sums) {
  const SessionState& st = session();
  const Settings& s = settings();
  const bool dm = s.betrag == Currency::DM;
  const std::string high = RateText(s.highmwst) + " Mwst.=" + Amount7(sums.vatHigh);
  const std::string low = RateText(s.lowmwst) + " Mwst.=" + Amount7(sums.vatLow);
  // Exact payment (nothing entered as given) prints the request to pay within 7 days; otherwise
  // the amount given and the change are printed beside the VAT lines.
  if (st.exactPayment) {
    PrintLine("Bitte zahlen Sie den Rechnungsbetrag innerhalb von 7 Tagen auf u.a. Konto!");
    PrintLine(dm ? "Im DM-Rechnungsbetrag enthalten:" : "Im Rechnungsbetrag enthalten:");
    PrintLine(high);
    PrintLine(low);
  } else {
    PrintLine(dm ? "Im DM-Rechnungsbetrag enthalten:                 Rechnungsbetrag erhalten:"
                 : "Im Rechnungsbetrag enthalten:                    Rechnungsbetrag erhalten:");
    PrintLine(high + std::string(31, ' ') + "Gegeben    :" + Amount7(st.amountPaid));
    PrintLine(low + std::string(31, ' ') + "Wechselgeld:" + Amount7(st.change));
  }
}

void PrintClosing() {
  const SessionState& st = session();
  PrintLine("");
  PrintLine("");
  PrintLine(std::string(17, ' ') + "BESUCHEN SIE UNS BALD WIEDER. VIELEN DANK!");
  PrintLine(" ");
  for (const std::string& line : st.advertising) PrintLine(line);
  PrintFormFeed();
}

}  // namespace

bool PrintReceipt() {
  const SessionState& st = session();
  if (!OpenPrinter()) return false;
  ReceiptSums sums;
  // When the head fails, no lines are printed; on either failure the printer is closed and nothing
  // is logged.
  if (!PrintHeader() || !PrintLines(sums)) {
    ClosePrinter();
    return false;
  }
  // VAT is scaled only after all lines have been summed and before the totals and the payment
  // block print.
  ScaleVatToAmountDue(sums);
  PrintTotals();
  PrintPayment(sums);
  PrintClosing();
  // The receipt is logged as printed only after it has been printed whole.
  LogEvent("006", "Beleg " + st.receiptNumber + " gedruckt, Korb leer", "");
  ClosePrinter();
  return true;
}

}  // namespace verkado
