// The till's entries in the fiscal journal, and the journal's check at start.
#include "pos/fiscal_entries.h"

#include <array>
#include <set>

#include "common/basket.h"
#include "common/cashbook.h"
#include "common/filenames.h"
#include "common/log.h"
#include "common/record_scan.h"
#include "journal/verify.h"
#include "common/screen.h"
#include "common/settings.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "pos/session.h"

namespace verkado {
namespace {

using journal::AmountText;
using platform::cp437::ToUtf8;

// Removes trailing spaces only. A string of only spaces gives "".
std::string Trimmed(const std::string& s) {
  const size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? "" : s.substr(0, end + 1);
}

// The basket lines that were booked, in booking order.
std::vector<const BasketRecord*> BookedLines(const std::vector<BasketRecord>& lines) {
  std::vector<const BasketRecord*> out;
  // The pointers point into lines and stay valid only while that vector is unchanged.
  for (const BasketRecord& line : lines)
    if (!IsCancelledLine(line)) out.push_back(&line);
  return out;
}

// A red box on rows 15 to 20 that waits for a key. A zero key is an extended one, so its second
// byte is read too.
void ShowDamagedJournal(int64_t offset) {
  using namespace platform;
  TextBackground(Red);
  for (int row = 15; row <= 20; ++row) WriteAt(20, row, std::string(43, ' '));
  TextColor(Yellow);
  WriteAt(23, 16, "JOURNAL FISKAL.JNL BESCH\x8e" "DIGT!");
  WriteAt(23, 17, "Unlesbar ab Byte " + std::to_string(offset) + ",");
  WriteAt(23, 18, "neuer Abschnitt begonnen.");
  WriteAt(23, 19, "Weiter mit einer Taste...");
  AttentionTone();
  if (ReadKey() == 0) ReadKey();
  KeyClick();
}

}  // namespace

// summe is the amount before the discount, for example 90 paid plus 10 discount gives summe 100
// and zahlbetrag 90. Date and time come from the first booking. The bookings are paired with the
// booked lines by position. A booking with no line at its position gets an empty order number and
// a unit price of 0.
journal::EntryInput SaleEntry(const BookingPlan& bookings, const std::vector<BasketRecord>& lines) {
  const SessionState& st = session();
  const std::vector<const BasketRecord*> booked = BookedLines(lines);
  journal::Data data{{"bon", st.receiptNumber},
                     {"waehrung", settings().betrag == Currency::DM ? "DM" : "EUR"},
                     {"summe", AmountText(st.saleTotal + st.discountAmount)},
                     {"rabatt", AmountText(st.discountAmount)},
                     {"zahlbetrag", AmountText(st.saleTotal)},
                     {"bezahlt", AmountText(st.amountPaid)},
                     {"rueckgeld", AmountText(st.change)}};
  if (!bookings.records.empty()) {
    data.emplace_back("datum", bookings.records.front().date);
    data.emplace_back("zeit", bookings.records.front().time);
  }
  // The customer number goes in only when the sale has one, with trailing spaces removed.
  if (!st.partner.customerNumberText.empty()) data.emplace_back("kunde", Trimmed(st.partner.customerNumberText));
  for (size_t i = 0; i < bookings.records.size(); ++i) {
    const CashBookRecord& b = bookings.records[i];
    const BasketRecord* line = i < booked.size() ? booked[i] : nullptr;
    data.emplace_back("b", journal::JoinParts({b.bookingNumber, line ? ToUtf8(Trimmed(line->orderNumber)) : "",
                                               ToUtf8(b.text), std::to_string(b.quantity),
                                               AmountText(line ? line->unitPrice : 0), AmountText(b.amount),
                                               std::to_string(b.vatRate)}));
  }
  // The kind follows the staff purchase flag. Text from the records is converted from CP437 to
  // UTF-8.
  return journal::NewEntry(st.staffPurchase ? "PERSONALKAUF" : "VERKAUF", ToUtf8(st.currentUserName),
                           std::move(data));
}

// The entry is written under the logged-in user's name. A failed append is logged twice, as event
// 902 and in the error text, and the caller gets false.
bool JournalEvent(std::string_view kind, journal::Data data) {
  if (journal::AppendEntry(journal::NewEntry(kind, ToUtf8(session().currentUserName), std::move(data)))) return true;
  LogEvent("902", "FEHLER: Journal FISKAL.JNL nicht beschreibbar", kind);
  LogErrorText("FEHLER: Journal FISKAL.JNL nicht beschreibbar - Eintrag " + std::string(kind) + " fehlt");
  return false;
}

bool JournalReceiptCancellation(dos::RecordFile& book, std::string_view receipt, const std::vector<int64_t>& bookings) {
  journal::Data data{{"bon", std::string(receipt)}};
  for (int64_t i : bookings) {
    std::array<uint8_t, CashBookRecord::kSize> bytes{};
    // Each booking is read by index from the open cash book. Its amount is taken as it stands
    // before any marking.
    book.Read(i, bytes);
    const CashBookRecord r = Decode<CashBookRecord>(bytes);
    data.emplace_back("b", journal::JoinParts({r.bookingNumber, AmountText(r.amount)}));
  }
  return JournalEvent("BELEGSTORNO", std::move(data));
}

// The result of JournalEvent is not passed on here, in this function or in the two that follow. A
// failure shows only in the log.
void JournalPriceChange(const ArticleRecord& article, double oldPrice) {
  JournalEvent("PREIS", {{"artnr", ToUtf8(Trimmed(article.number))},
                         {"text", ToUtf8(Trimmed(article.name))},
                         {"alt", AmountText(oldPrice)},
                         {"neu", AmountText(article.price)}});
}

void JournalGoodsReceipt(const ArticleRecord& article, int quantity) {
  JournalEvent("WARENEINGANG", {{"artnr", ToUtf8(Trimmed(article.number))},
                                {"text", ToUtf8(Trimmed(article.name))},
                                {"menge", std::to_string(quantity)},
                                {"bestand", std::to_string(article.stock)}});
}

void JournalLineCancelled(const BasketRecord& line) {
  JournalEvent("ZEILENSTORNO", {{"artnr", ToUtf8(Trimmed(line.orderNumber))},
                                {"text", ToUtf8(Trimmed(line.name))},
                                {"menge", std::to_string(line.quantity)},
                                {"betrag", AmountText(line.lineTotal)}});
}

// Returns quietly when the journal end cannot be read, its tail is damaged, or its last entry is
// not a BELEGSTORNO. It also returns when the file or the cash book cannot be opened.
void CompleteInterruptedCancellation() {
  const std::optional<journal::JournalEnd> end = journal::ReadJournalEnd();
  if (!end || end->tail.damagedTail || end->tail.lastKind != "BELEGSTORNO") return;
  const std::optional<std::string> bytes = journal::ReadJournalFile();
  dos::RecordFile book;
  if (!bytes || !book.Open(files::kCashBook, CashBookRecord::kSize)) return;
  std::vector<CashBookRecord> records;
  ForEachRecord(book, [&](int64_t, std::span<const uint8_t> r) { records.push_back(Decode<CashBookRecord>(r)); });
  // The bookings the last cancellation names: only those are completed,
  // any other disagreement is the verifier's to report.
  std::set<std::string> named;
  std::string receipt;
  // The callback runs for each entry. Each BELEGSTORNO replaces the set and the receipt, so only
  // the last cancellation's bookings remain. The first part of each "b" value is the booking
  // number.
  const journal::Verification v = journal::VerifyJournal(*bytes, records, [&](const journal::EntryView& e) {
    if (e.kind != "BELEGSTORNO") return;
    named.clear();
    receipt = journal::Value(e.data, "bon");
    for (std::string_view part : journal::RawValues(e.data, "b")) named.insert(journal::SplitParts(part).at(0));
  });
  int marked = 0;
  for (const journal::Finding& f : v.findings) {
    if (f.kind != journal::FindingKind::CancellationNotMarked || !named.contains(f.booking)) continue;
    MarkBookingCancelled(book, f.record);
    ++marked;
  }
  book.Close();
  // Event 007 names the receipt and how many bookings were marked, and is logged only when at
  // least one was.
  if (marked > 0) LogEvent("007", "BELEGSTORNO nachgetragen Beleg #00" + receipt, std::to_string(marked));
}

void CheckFiscalJournalAtStart() {
  // The half-done cancellation is completed before the end check, so the check sees the cash book
  // already brought into line.
  CompleteInterruptedCancellation();
  const journal::StartCheck c = journal::CheckJournalEnd(ToUtf8(session().currentUserName));
  // An unreadable journal is only logged. A damaged one is logged, written to the error text and
  // shown in a box until a key is pressed.
  if (!c.readable) {
    LogEvent("903", "FEHLER: Journal FISKAL.JNL nicht lesbar", "");
  } else if (c.damaged) {
    LogEvent("903", "Journal FISKAL.JNL beschaedigt ab Byte " + std::to_string(c.breakOffset) +
                        (c.segmentWritten ? ", neuer Abschnitt" : ", kein neuer Abschnitt"),
             std::to_string(c.lastSeq));
    LogErrorText("FEHLER: Journal FISKAL.JNL beschaedigt ab Byte " + std::to_string(c.breakOffset) +
                 " (letzter guter Eintrag " + std::to_string(c.lastSeq) + ")");
    ShowDamagedJournal(c.breakOffset);
  }
  // The start entry is appended in every case, including after either failure.
  JournalEvent("START", {{"programm", "Verkado"}});
}

}  // namespace verkado
