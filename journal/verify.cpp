// The check of journal and cash book: one pass over the journal collects the
// bookings its entries name, one pass over the cash book holds each booking
// against them.
#include "journal/verify.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "common/cashbook.h"
#include "common/real48.h"
#include "platform/cp437.h"

namespace verkado::journal {
namespace {

struct JournalBooking {
  CashBookRecord record;  // as the entry says it was booked
  int64_t line = 0, offset = 0, seq = 0;
  int cancelled = 0;  // BELEGSTORNO entries naming it
  bool seen = false;
};

double Amount(const std::string& text) {
  double v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

int16_t Small(const std::string& text) {
  int v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return static_cast<int16_t>(v);
}

// Booking i of a sale entry in the cash book's own form.
CashBookRecord BookingOf(const EntryView& e, std::string_view part, const std::string& receipt,
                         const std::string& date, const std::string& time) {
  const std::vector<std::string> p = SplitParts(part);
  if (p.size() < 7) throw std::invalid_argument("b=");
  CashBookRecord r;
  r.bookingNumber = p[0];
  r.text = platform::cp437::FromUtf8(p[2]);
  r.quantity = Small(p[3]);
  r.amount = Amount(p[5]);
  r.vatRate = Small(p[6]);
  r.sign = platform::cp437::FromUtf8(Unescape(e.user));
  r.date = date;
  r.time = time;
  r.receiptNumber = receipt;
  return r;
}

bool SameAmount(double a, double b) {
  try {
    return EncodeReal48(a) == EncodeReal48(b);
  } catch (const std::range_error&) {
    return false;
  }
}

// The first field in which two bookings differ; "" when none does.
std::string DifferingField(const CashBookRecord& is, const CashBookRecord& should) {
  if (!SameAmount(is.amount, should.amount)) return "Betrag";
  if (is.quantity != should.quantity) return "Menge";
  if (is.vatRate != should.vatRate) return "MwSt";
  if (is.text != should.text) return "Text";
  if (is.sign != should.sign) return "Benutzer";
  if (is.date != should.date || is.time != should.time) return "Zeit";
  if (is.receiptNumber != should.receiptNumber) return "Beleg";
  return "";
}

Finding At(FindingKind kind, int64_t line, int64_t offset, int64_t seq) {
  Finding f;
  f.kind = kind;
  f.line = line;
  f.offset = offset;
  f.seq = seq;
  return f;
}

bool IsSale(std::string_view kind) { return kind == "VERKAUF" || kind == "PERSONALKAUF"; }

}  // namespace

Verification VerifyJournal(std::string_view journalBytes, std::span<const CashBookRecord> cashBook) {
  return VerifyJournal(journalBytes, cashBook, {});
}

Verification VerifyJournal(std::string_view journalBytes, std::span<const CashBookRecord> cashBook,
                           const std::function<void(const EntryView&)>& alsoEach) {
  Verification v;
  std::unordered_map<std::string, JournalBooking> booked;
  booked.reserve(static_cast<size_t>(cashBook.size()) + 16);
  v.scan = ScanJournal(journalBytes, [&](const EntryView& e) {
    if (alsoEach) alsoEach(e);
    try {
      if (IsSale(e.kind)) {
        const std::string receipt = Value(e.data, "bon"), date = Value(e.data, "datum"), time = Value(e.data, "zeit");
        for (std::string_view part : RawValues(e.data, "b")) {
          JournalBooking b{BookingOf(e, part, receipt, date, time), e.line, e.offset, e.seq};
          const std::string number = b.record.bookingNumber;
          booked.try_emplace(number, std::move(b));
          ++v.bookings;
        }
      } else if (e.kind == "BELEGSTORNO") {
        ++v.cancellations;
        for (std::string_view part : RawValues(e.data, "b")) {
          const auto it = booked.find(SplitParts(part).at(0));
          if (it != booked.end()) ++it->second.cancelled;
        }
      }
    } catch (const std::exception&) {
      v.findings.push_back(At(FindingKind::Chain, e.line, e.offset, e.seq));
    }
  });
  for (const Problem& p : v.scan.problems) {
    Finding f = At(FindingKind::Chain, p.line, p.offset, p.seq);
    f.problem = p.kind;
    f.missing = p.missing;
    v.findings.push_back(f);
  }
  for (size_t i = 0; i < cashBook.size(); ++i) {
    const CashBookRecord& is = cashBook[i];
    const auto it = booked.find(is.bookingNumber);
    const auto index = static_cast<int64_t>(i);
    if (it == booked.end()) {
      Finding f;
      f.kind = FindingKind::NotInJournal;
      f.record = index;
      f.booking = is.bookingNumber;
      v.findings.push_back(f);
      continue;
    }
    JournalBooking& b = it->second;
    b.seen = true;
    CashBookRecord should = b.record;
    for (int k = 0; k < b.cancelled; ++k) MarkBookingCancelled(should);
    const std::string field = DifferingField(is, should);
    if (field.empty()) continue;
    // One cancellation more than the journal knows of, or one fewer: a
    // cancellation entered whose marking in the cash book did not happen.
    CashBookRecord onceMore = should, onceLess = b.record;
    MarkBookingCancelled(onceMore);
    for (int k = 1; k < b.cancelled; ++k) MarkBookingCancelled(onceLess);
    const bool silentCancel = DifferingField(is, onceMore).empty();
    const bool notMarked = b.cancelled > 0 && DifferingField(is, onceLess).empty();
    const FindingKind kind = silentCancel ? FindingKind::CancelledWithoutEntry
                             : notMarked  ? FindingKind::CancellationNotMarked
                                          : FindingKind::Differs;
    Finding f = At(kind, b.line, b.offset, b.seq);
    f.record = index;
    f.booking = is.bookingNumber;
    f.field = field;
    v.findings.push_back(f);
  }
  for (const auto& [number, b] : booked) {
    if (b.seen) continue;
    Finding f = At(FindingKind::EntryWithoutBooking, b.line, b.offset, b.seq);
    f.booking = number;
    v.findings.push_back(f);
  }
  return v;
}

}  // namespace verkado::journal
