// Checkout of a sale cycle: whole-sale discount, payment, drawer, booking
// into the cash book and the booking files, statistics, printing; or the
// order marked and printed; then the change stays visible for a while.
#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "common/articles.h"
#include "common/basket.h"
#include "common/cashbook.h"
#include "common/customers.h"
#include "common/log.h"
#include "common/question.h"
#include "common/record_scan.h"
#include "common/records.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/texts.h"
#include "common/users.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/sound.h"
#include "pos/article_search.h"
#include "pos/basket_view.h"
#include "pos/booking_files.h"
#include "pos/checkout.h"
#include "pos/discount.h"
#include "pos/drawer.h"
#include "pos/fiscal_entries.h"
#include "pos/main_screen.h"
#include "pos/payment.h"
#include "pos/printing.h"
#include "pos/receipt.h"
#include "pos/sale_journal.h"
#include "pos/session.h"
#include "pos/working_time.h"

namespace verkado {
namespace {

void TakeDiscountAndPayment() {
  SessionState& st = session();
  const double total = st.saleTotal;
  const int customerDiscount = st.partner.customerDiscount;
  // A negative one stored by an earlier form would add to the price unseen:
  // then the sale's own discount dialogue decides, as without a customer's.
  if (customerDiscount > 0) {
    st.amountDue = total - total / 100 * customerDiscount;
  } else {
    st.amountDue = RunDiscountLoop(total);
    ClearDialogArea();
  }
  st.discountAmount = total - st.amountDue;
  st.discountPercent = st.discountAmount > 0 ? st.discountAmount / (total / 100) : 0;
  st.saleTotal = st.amountDue;
  ShowAmountLarge(st.saleTotal);
  PaymentDialog();
  OpenCashDrawer();
}

// Which file refused the sale: the cash book or the fiscal journal.
enum class Unwritable { CashBook, Journal };

// Nothing of the sale was booked: the cashier is told, the logs say why,
// and the basket stays for another try or for the end of the till.
void RefuseSale(const std::string& why, Unwritable file = Unwritable::CashBook) {
  const bool book = file == Unwritable::CashBook;
  const std::string name = book ? "Kassenbuch CBASE2.SDB" : "Journal FISKAL.JNL";
  LogEvent("008", std::string("Verkauf nicht gebucht: ") + (book ? "CBASE2.SDB" : "FISKAL.JNL") + " nicht beschreibbar",
           why);
  LogErrorText("FEHLER: " + name + " nicht beschreibbar - Verkauf nicht gebucht (" + why + ")");
  if (book) {
    ShowAlertBox(19, {"VERKAUF NICHT GEBUCHT! Das Kassen-", "buch CBASE2.SDB ist nicht beschreib-",
                      "bar. Der Warenkorb bleibt. [Taste]"});
  } else {
    ShowAlertBox(19, {"VERKAUF NICHT GEBUCHT! Das Journal", "FISKAL.JNL ist nicht beschreibbar.",
                      "Der Warenkorb bleibt. [Taste]"});
  }
  AttentionTone();
  WaitForAnyKey();
  session().receiptNumber.clear();
  session().redraw = true;
}

// The assigned customer's record as it is and with this sale counted.
std::vector<RecordChange> PlanCustomer(const platform::DateTime& now) {
  const SessionState& st = session();
  const int index = st.partner.customerIndex;
  if (st.partner.line2.empty() || index < 0 || index >= CustomerFile().Count()) return {};
  CustomerRecord customer = ReadCustomer(index);
  const auto before = Encode(customer);
  customer.totalAmount += st.saleTotal;
  customer.purchaseCount = static_cast<int16_t>(customer.purchaseCount + 1);
  customer.lastPurchase = DateText(now);
  const auto after = Encode(customer);
  return {{index, {before.begin(), before.end()}, {after.begin(), after.end()}}};
}

ReceiptCopy ReceiptOfSale(const std::vector<BasketRecord>& lines) {
  const SessionState& st = session();
  const Partner& p = st.partner;
  return {st.receiptNumber, st.saleTotal, st.discountAmount, st.discountPercent, st.amountPaid, st.change,
          st.exactPayment, st.staffPurchase, p.salutation, p.line2, p.line3, p.line4, p.customerNumberText,
          lines, p.customerNumber, st.currentUserNumber, DateText(),
          {st.advertising[0], st.advertising[1], st.advertising[2]}};
}

// Everything booking this sale will write, decided before the first write.
SalePlan PlanSale(dos::RecordFile& book) {
  SessionState& st = session();
  const platform::DateTime now = platform::Now();
  st.receiptNumber = MakeReceiptNumber();
  const std::vector<BasketRecord> lines = SaleLines();
  SalePlan plan;
  plan.bookings = PlanBookings(book, lines, st.currentUserName, st.receiptNumber, now);
  if (settings().abschluss) plan.bookingFiles = PlanBookingFiles(lines, st.staffPurchase, now);
  plan.customer = PlanCustomer(now);
  if (!plan.customer.empty()) plan.customerIndex = plan.customer.front().index;
  if (!st.staffPurchase && OpenTurnoverFile()) {
    plan.turnover = PlanTurnover(st.saleTotal, st.currentUserNumber, DateText(now));
    TurnoverFile().Close();
  }
  plan.receipt = ReceiptOfSale(lines);
  return plan;
}

// The plan's journal entry, made before anything of the sale is written;
// false when the journal cannot be read.
bool PlanJournalEntry(SalePlan& plan) {
  const std::optional<journal::PlannedEntry> entry = journal::PlanEntry(SaleEntry(plan.bookings, plan.receipt.lines));
  if (!entry) return false;
  plan.fiscal = *entry;
  return true;
}

// The plan goes to the sale journal, the bookings to the cash book, then the
// sale's entry to the fiscal journal. From the first booking on, a crash
// leaves a booked sale that the next start completes. While the till runs, a
// cash book that takes no booking, or a fiscal journal that takes nothing of
// the entry, refuses the sale: its bookings are taken back first, so a
// refused sale leaves nothing written and every entry has its bookings.
bool BookSale(dos::RecordFile& book) {
  SalePlan plan = PlanSale(book);
  if (!PlanJournalEntry(plan)) {
    RefuseSale("nicht lesbar", Unwritable::Journal);
    return false;
  }
  try {
    JournalPlan(plan);
    AppendBookings(book, plan.bookings);
  } catch (const dos::IoError& e) {
    if (book.Count() > plan.bookings.firstIndex) throw;  // booked in part: the next start completes it
    RefuseSale("Schreibfehler " + std::to_string(e.code));
    return false;
  }
  try {
    journal::WritePlannedRest(plan.fiscal);
  } catch (const dos::IoError& e) {
    if (journal::StateOf(plan.fiscal) != journal::PlannedState::Missing) throw;  // booked: completed at the next start
    book.CutTo(plan.bookings.firstIndex);
    RefuseSale("Schreibfehler " + std::to_string(e.code), Unwritable::Journal);
    return false;
  }
  // The bookings and the entry are on disk: reading and flushing them again
  // would only cost another flush of the cash book.
  ApplyFollowUps(plan);
  book.Close();
  return true;
}

bool AskPrint() {
  platform::GotoXY(30, 15);
  platform::TextBackground(platform::Red);
  platform::TextColor(platform::Yellow);
  platform::Write("BELEG AUSDRUCKEN? (J/N)");
  const char answer = ReadYesNo();
  platform::GotoXY(30, 15);
  platform::Write(std::string(23, ' '));
  if (answer == 'J') return true;
  LogEvent("199", "Druck verneint.", "");
  return false;
}

bool FinishSale(dos::RecordFile& book) {
  SessionState& st = session();
  const Settings& s = settings();
  if (!BookSale(book)) return false;
  st.redraw = true;
  if (s.druckfunktion || AskPrint()) {
    if (st.staffPurchase) {
      PrintList();
    } else if (PrintReceipt()) {
      // A receipt printed whole ends the sale's payment and number.
      st.exactPayment = false;
      st.receiptNumber.clear();
    }
  }
  JournalPrinted();
  DrawFunctionKeyLine();
  return true;
}

// Every article whose name is on the order is marked as ordered from the
// order's supplier; one pass over the master serves the whole basket.
void MarkOrderedArticles() {
  std::set<std::string> names;
  for (const BasketRecord& line : SaleLines()) names.insert(line.name);
  const std::string& supplier = session().partner.supplierId;
  const uint64_t before = CurrentArticleGeneration();
  ForEachRecord(ArticleFile(), [&](int64_t index, Bytes bytes) {
    ArticleRecord article = Decode<ArticleRecord>(bytes);
    if (!names.contains(article.name)) return;
    article.ordered = true;
    article.supplierId = supplier;
    WriteArticle(index, article);
  });
  NoteArticleWritten(before);
}

// The order as the journal keeps it: the supplier and each line.
void JournalOrder() {
  using platform::cp437::ToUtf8;
  journal::Data data{{"lieferant", ToUtf8(session().partner.supplierId)}};
  for (const BasketRecord& line : SaleLines()) {
    if (IsCancelledLine(line)) continue;
    data.emplace_back("z", journal::JoinParts({ToUtf8(line.orderNumber), ToUtf8(line.name), std::to_string(line.quantity),
                                               journal::AmountText(line.unitPrice)}));
  }
  JournalEvent("BESTELLUNG", std::move(data));
}

}  // namespace

bool Checkout() {
  SessionState& st = session();
  ShowAmountLarge(st.saleTotal);
  if (st.mode == ModeSale) {
    // A sale that cannot be booked is not paid either.
    dos::RecordFile book;
    if (!OpenCashBook(book)) {
      RefuseSale("Fehler " + std::to_string(dos::LastIoCode()));
      return false;
    }
    if (!journal::JournalWritable()) {
      RefuseSale("Fehler " + std::to_string(dos::LastIoCode()), Unwritable::Journal);
      return false;
    }
    if (!st.staffPurchase) TakeDiscountAndPayment();
    if (!FinishSale(book)) return false;
  } else if (st.mode == ModeOrder) {
    MarkOrderedArticles();
    JournalOrder();
    PrintList();
  }
  st.partner = Partner{};
  // The change stays shown; a key ends the wait and is the next cycle's first.
  WaitSecondsOrKey(settings().wechselgeld, WaitCount::ClockSecond);
  return true;
}

}  // namespace verkado
