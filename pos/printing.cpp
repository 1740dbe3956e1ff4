// The till's documents: the document head, and the order and delivery-note list.
#include <string>

#include "common/basket.h"
#include "common/log.h"
#include "common/printer.h"
#include "common/records.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/texts.h"
#include "platform/console.h"
#include "pos/printing.h"
#include "pos/session.h"

namespace verkado {
namespace {

// Writes `lines` empty lines; PrintAddress uses it for the two blank lines under the address and
// PrintHeader for the nine lines above it.
void Blank(int lines) {
  for (int i = 0; i < lines; ++i) PrintLine("");
}

void PrintAddress() {
  const Partner& p = session().partner;
  // A salutation of exactly "Herr" is printed as "Herrn"; any other value, the empty one included,
  // goes out unchanged.
  PrintLine(p.salutation == "Herr" ? "Herrn" : p.salutation);
  PrintLine(p.line2);
  PrintLine(p.line3);
  PrintLine(p.line4);
  Blank(2);
}

void PrintListHeading(std::string_view title, std::string_view intro) {
  PrintLine(title);
  PrintLine("");
  PrintLine(intro);
  PrintLine("");
  PrintLine("Nr.Artikel                               Bestellnummer        Anzahl ");
}

}  // namespace

// Never cuts: a string already at or over `width` comes back as it is, so "12345" at width 4 stays
// five characters and pushes the rest of its line right.
std::string PadLeft(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Only one-digit numbers get a leading zero: 7 gives "07", while 12 and 123 stay as they are.
std::string LineNumberText(size_t number) {
  const std::string n = std::to_string(number);
  return n.size() == 1 ? "0" + n : n;
}

// The number is right-aligned in four places: 3 gives "   3 Stk.", and -12 gives " -12 Stk.".
std::string QuantityText(int quantity) { return PadLeft(std::to_string(quantity), 4) + " Stk."; }

bool IsPageEnd(size_t lineNumber) { return lineNumber > 25 && (lineNumber - 1) % 25 == 0; }

// Returns false only when the cashier declines the retry question; the printer stays open, and
// each caller closes it.
bool PrintHeader() {
  const SessionState& st = session();
  // The page before goes first; a device that refused it is asked about
  // at this page's first line, which is written on its own for that answer.
  SendPrinterLines();
  while (!PrintLine("")) {
    if (!AskPrinterRetry("IST AN " + settings().druckerport +
                             " EIN DRUCKER ANGESCHLOSSEN? IST ER BEREIT? [RETURN] / [ESC]",
                         platform::LightRed))
      return false;
  }
  // The rest of the page waits for one write: no line of it is asked about.
  HoldPrinterLines();
  ShowPrinterStatus(platform::Black, st.mode == ModeSale ? "Rechnungsdruck - Bitte warten..."
                                                      : "Bestellungsdruck-Bitte warten...");
  Blank(9);
  PrintAddress();
  // A stored document date, as set for a reprint from the journal, replaces today's date.
  PrintLine(std::string(57, ' ') + "Datum:" + (st.documentDate.empty() ? DateText() : st.documentDate));
  if (st.partner.customerNumber > 0)
    PrintLine(std::string(50, ' ') + "Kundennummer:" + std::to_string(st.partner.customerNumber));
  if (st.staffPurchase) {
    PrintLine("");
    PrintListHeading("L I E F E R S C H E I N", "Wir liefern Ihnen die folgenden Artikel:");
  } else if (st.mode == ModeSale) {
    PrintLine(std::string(54, ' ') + "Verk.Nr.:" + st.currentUserNumber);
    PrintLine(std::string(54, ' ') + "#00" + st.receiptNumber);
    PrintLine("");
    PrintLine("Nr.Artikel                          Einzelpreis  Anzahl  MwSt.     Summe   ");
  } else {
    const std::string& ours = st.partner.shopCustomerNumber;
    // Without a shop customer number an empty line is printed, so the lines below stay on the same
    // rows.
    PrintLine(ours.empty() ? "" : std::string(43, ' ') + "Unsere Kundennummer:" + ours);
    PrintLine("");
    PrintListHeading("B E S T E L L U N G", "Hiermit bestellen wir die folgenden Artikel:");
  }
  PrintLine(std::string(75, '_'));
  return true;
}

void PrintList() {
  // When the printer cannot be opened, nothing is printed and nothing is logged.
  if (!OpenPrinter()) return;
  if (!PrintHeader()) {
    ClosePrinter();
    return;
  }
  const std::vector<BasketRecord> lines = SaleLines();
  const size_t n = lines.size();
  // Walks the basket from its last record to its first and numbers from 1: with three records, k =
  // 2 is printed as line "01".
  for (size_t k = n; k-- > 0;) {
    const BasketRecord& line = lines[k];
    const size_t number = n - k;
    PrintLine(LineNumberText(number) + " " + line.name + "      " + PadLeft(line.orderNumber, 20) + "  " +
              QuantityText(line.quantity));
    if (IsPageEnd(number)) {
      PrintFormFeed();
      if (!PrintHeader()) {
        ClosePrinter();
        return;
      }
    }
  }
  PrintFormFeed();
  LogEvent("106", "Bestellung gedruckt, Korb leer", "");
  ClosePrinter();
}

}  // namespace verkado
