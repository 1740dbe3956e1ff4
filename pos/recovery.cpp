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
#include "common/question.h"
#include "common/records.h"
#include "common/screen.h"
#include "platform/files.h"
#include "pos/printing.h"
#include "pos/receipt.h"
#include "pos/sale_journal.h"
#include "pos/session.h"

namespace verkado {
namespace {

using namespace platform;

void ShowBox(std::string_view row1, std::string_view row2, std::string_view row3) {
  ShowAlertBox(20, {"UNTERBROCHENER VERKAUF!", row1, row2, row3});
  AttentionTone();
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
  const std::string row1 = "Beleg #00" + receipt.substr(0, 16);
  // A receipt is offered again only from a whole copy of the sale.
  if (j.printed || receipt.empty() || !j.planComplete) {
    const std::string row2 = j.damaged > 0 ? "ist gebucht. Journal besch\x84" "digt."
                             : j.printed   ? "ist gebucht und vollst\x84ndig."
                                           : "ist gebucht.";
    ShowBox(row1, row2, "Weiter mit einer Taste...");
    WaitForAnyKey();
    return;
  }
  ShowBox(row1, j.damaged > 0 ? "gebucht; Journal besch\x84" "digt." : "ist gebucht, nicht gedruckt.",
          "BELEG AUSDRUCKEN? (J/N)");
  if (ReadYesNo() == 'J') {
    PrintAgain(j.plan.receipt);
  } else {
    LogEvent("199", "Druck verneint.", "");
  }
}

void GiveBackUnbookedSale(const JournalContents& j) {
  const int units = GiveBackStock(j.stock);
  LogEvent("900", "Unterbrochener Verkauf nicht gebucht, Bestand zurueck", std::to_string(units));
  const bool damaged = j.damaged > 0;
  ShowBox(damaged ? "Journal besch\x84" "digt! Nicht gebucht." : "Der Verkauf wurde nicht gebucht.",
          "Bestand zur\x81" "ckgebucht: " + std::to_string(units) + " Stk.",
          damaged ? "Bestand bitte pr\x81" "fen! [Taste]" : "Weiter mit einer Taste...");
  WaitForAnyKey();
}

// The journal cannot say whether the sale was booked: nothing is given back,
// since stock given back for a booked sale would be sold twice.
void LeaveUndecidedSale() {
  LogEvent("900", "Unterbrochener Verkauf: Buchung unklar, Bestand nicht zurueckgebucht", "");
  ShowBox("Journal besch\x84" "digt: ob gebucht, ist", "unklar. Bestand NICHT zur\x81" "ckgebucht,",
          "bitte pr\x81" "fen! [Taste]");
  WaitForAnyKey();
}

// Damage is logged, and the journal is kept for inspection.
void SetDamagedJournalAside(const JournalContents& j) {
  const std::string aside = SetJournalAside();
  const std::string what = std::to_string(j.damaged) + " Zeilen unlesbar, " + std::to_string(j.entries) +
                           " gelesen, aufbewahrt als " + (aside.empty() ? "-" : aside);
  LogEvent("902", "Verkaufsjournal VERKAUF.JNL beschaedigt", what);
  LogErrorText("FEHLER: Verkaufsjournal VERKAUF.JNL beschaedigt: " + what);
}

// A journal without one readable entry (empty, foreign, not a file) says
// nothing about any sale: nothing is changed, and the cashier is told so.
void ReportUnusableJournal(const JournalContents& j) {
  SetDamagedJournalAside(j);
  ShowBox("Das Verkaufsjournal VERKAUF.JNL ist", "nicht lesbar. Nichts zur\x81" "ckgebucht,",
          "Bestand bitte pr\x81" "fen! [Taste]");
  WaitForAnyKey();
}

// A crash or a full disk in the middle of an append can leave part of a
// booking at the cash book's end; it was never a booking and goes.
void CutCashBookTail() {
  dos::RecordFile book;
  if (!book.Open(files::kCashBook, CashBookRecord::kSize)) return;
  try {
    const int64_t cut = book.CutBrokenTail();
    if (cut > 0) {
      LogEvent("001", "FEHLER: CBASE2.SDB unvollstaendiger Satz am Ende entfernt, Bytes:", std::to_string(cut));
      LogErrorText("FEHLER: CBASE2.SDB unvollstaendiger Satz am Ende entfernt (" + std::to_string(cut) + " Bytes)");
    }
  } catch (const dos::IoError& e) {
    // Readers pass over a broken tail and the next booking overwrites it.
    LogEvent("001", "FEHLER: CBASE2.SDB unvollstaendiger Satz am Ende, nicht entfernt:", std::to_string(e.code));
  }
}

}  // namespace

bool RecoverInterruptedSale() {
  CutCashBookTail();
  const JournalContents j = ReadSaleJournal();
  if (!j.exists) {
    EndSaleJournal();  // a fresh start of the journal for the first sale
    return false;
  }
  if (j.entries == 0) {
    ReportUnusableJournal(j);
    return true;
  }
  dos::RecordFile book;
  const bool booked = book.Open(files::kCashBook, CashBookRecord::kSize) && PlanBooked(book, j.plan);
  if (booked) {
    CompleteBookedSale(book, j);
  } else if (j.damaged > 0 && j.damageMayHidePlan) {
    LeaveUndecidedSale();
  } else {
    GiveBackUnbookedSale(j);
  }
  if (book.IsOpen()) book.Close();
  if (j.damaged > 0)
    SetDamagedJournalAside(j);
  else
    EndSaleJournal();
  return true;
}

}  // namespace verkado
