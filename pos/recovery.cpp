// Recovery of an interrupted sale at start: a sale without a booking gets its
// stock back, a booked one its missing writes; both are logged and shown.
#include "pos/recovery.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "common/basket.h"
#include "common/cashbook.h"
#include "common/filenames.h"
#include "common/log.h"
#include "common/screen.h"
#include "platform/console.h"
#include "platform/files.h"
#include "pos/main_loop.h"
#include "pos/sale.h"
#include "pos/sale_journal.h"
#include "pos/session.h"

namespace verkado {
namespace {

using namespace platform;

void ShowBox(std::string_view row1, std::string_view row2, std::string_view row3) {
  TextBackground(Red);
  for (int row = 15; row <= 20; ++row) WriteAt(20, row, std::string(43, ' '));
  TextColor(Yellow);
  WriteAt(23, 16, "UNTERBROCHENER VERKAUF!");
  WriteAt(23, 17, row1);
  WriteAt(23, 18, row2);
  WriteAt(23, 19, row3);
  AttentionTone();
}

void WaitForAnyKey() {
  if (ReadKey() == 0) ReadKey();
  KeyClick();
}

int GiveBackStock(const std::vector<StockChange>& changes) {
  int units = 0;
  for (const auto& [name, quantity] : UndoStockChanges(changes)) {
    const std::string shown = name.substr(0, name.find_last_not_of(' ') + 1);
    LogEvent("900", "Verkaufsabbruch: Bestand zurueckgebucht:" + shown, std::to_string(quantity));
    units += quantity;
  }
  return units;
}

// The receipt as it was paid, from the journal's copy of the sale. What the
// copy names stands in for the session only while it prints.
void PrintAgain(const ReceiptCopy& r) {
  dos::RecordFile& basket = BasketFile();
  if (!basket.Create(files::kBasket, BasketRecord::kSize)) return;
  for (const BasketRecord& line : r.lines) basket.Append(Encode(line));
  SessionState& st = session();
  const SessionState kept = st;
  st.receiptNumber = r.receiptNumber;
  st.saleTotal = r.saleTotal;
  st.discountAmount = r.discountAmount;
  st.discountPercent = r.discountPercent;
  st.amountPaid = r.amountPaid;
  st.change = r.change;
  st.exactPayment = r.exactPayment;
  st.staffPurchase = r.staffPurchase;
  st.partner = Partner{};
  st.partner.salutation = r.salutation;
  st.partner.line2 = r.line2;
  st.partner.line3 = r.line3;
  st.partner.line4 = r.line4;
  st.partner.customerNumber = r.customerNumber;
  st.partner.customerNumberText = r.customerNumberText;
  st.currentUserNumber = r.sellerNumber;
  st.documentDate = r.date;
  if (!r.date.empty()) std::copy(std::begin(r.advertising), std::end(r.advertising), std::begin(st.advertising));
  if (r.staffPurchase)
    PrintList();
  else
    PrintReceipt();
  basket.Close();
  st = kept;
}

std::string CompletionText(const Completion& c) {
  return std::string("Journal ") + (c.journal ? "1" : "0") + ", Kassenbuch " + std::to_string(c.bookings) + ", Buchungsdateien " + std::to_string(c.bookingFiles) +
         ", Kunde " + (c.customer ? "1" : "0") + ", Umsatz " + (c.turnover ? "1" : "0");
}

void CompleteBookedSale(dos::RecordFile& book, const JournalContents& j) {
  const Completion done = ApplyPlan(book, j.plan);
  const std::string& receipt = j.plan.receipt.receiptNumber;
  LogEvent("901", "Verkauf nachgebucht: Beleg " + receipt, CompletionText(done));
  if (j.printed) {
    ShowBox("Beleg #00" + receipt.substr(0, 16), "ist gebucht und vollst\x84ndig.", "Weiter mit einer Taste...");
    WaitForAnyKey();
    return;
  }
  ShowBox("Beleg #00" + receipt.substr(0, 16), "ist gebucht, nicht gedruckt.", "BELEG AUSDRUCKEN? (J/N)");
  if (ReadYesNo() == 'J') {
    PrintAgain(j.plan.receipt);
  } else {
    LogEvent("199", "Druck verneint.", "");
  }
}

}  // namespace

bool RecoverInterruptedSale() {
  const JournalContents j = ReadSaleJournal();
  if (!j.exists) {
    EndSaleJournal();  // a fresh start of the journal for the first sale
    return false;
  }
  dos::RecordFile book;
  const bool booked = j.planComplete && OpenCashBook(book) && PlanBooked(book, j.plan);
  if (booked) {
    CompleteBookedSale(book, j);
    book.Close();
  } else {
    const int units = GiveBackStock(j.stock);
    LogEvent("900", "Unterbrochener Verkauf nicht gebucht, Bestand zurueck", std::to_string(units));
    ShowBox("Der Verkauf wurde nicht gebucht.",
            "Bestand zur\x81" "ckgebucht: " + std::to_string(units) + " Stk.", "Weiter mit einer Taste...");
    WaitForAnyKey();
  }
  EndSaleJournal();
  return true;
}

}  // namespace verkado
