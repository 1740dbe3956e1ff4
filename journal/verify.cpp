// The check of journal and cash book: one pass over the journal collects the
// bookings its entries name, one pass over the cash book holds each booking
// against them.
#include "journal/verify.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "common/cashbook.h"
#include "common/real48.h"
#include "platform/cp437.h"

namespace verkado::journal {
namespace {

// A booking as its sale entry names it: views into the journal's bytes, read
// into the cash book's form only when its record is checked.
struct JournalBooking {
  std::string_view part;                       // its `b=` value, escaped
  std::string_view user, receipt, date, time;  // of the entry, escaped
  int64_t line = 0, offset = 0, seq = 0;
  int cancelled = 0;  // BELEGSTORNO entries naming it
  bool seen = false;
};

using BookingParts = std::array<std::string_view, 7>;  // NR/ARTNR/TEXT/MENGE/EINZELPREIS/BETRAG/MWST

// Text of the journal (UTF-8) in the cash book's code page; plain ASCII is
// the same bytes, so it needs no conversion.
void Cp437Into(const std::string& utf8, std::string& out) {
  for (char c : utf8) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      out = platform::cp437::FromUtf8(utf8);
      return;
    }
  }
  out.assign(utf8);
}

// The booking in the cash book's own form, into `r`; `scratch` keeps its room
// between calls.
void BookingInto(const JournalBooking& b, CashBookRecord& r, std::string& scratch) {
  BookingParts p;
  RawParts(b.part, p);  // checked when the entry was read
  UnescapeTo(p[0], r.bookingNumber);
  UnescapeTo(p[2], scratch);
  Cp437Into(scratch, r.text);
  UnescapeTo(p[3], scratch);
  r.quantity = static_cast<int16_t>(IntegerOf(scratch));
  UnescapeTo(p[5], scratch);
  r.amount = NumberOf(scratch);
  UnescapeTo(p[6], scratch);
  r.vatRate = static_cast<int16_t>(IntegerOf(scratch));
  UnescapeTo(b.user, scratch);
  Cp437Into(scratch, r.sign);
  UnescapeTo(b.date, r.date);
  UnescapeTo(b.time, r.time);
  UnescapeTo(b.receipt, r.receiptNumber);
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
  const CashBookWalk walk = [&](const std::function<void(const CashBookRecord&)>& each) {
    for (const CashBookRecord& r : cashBook) each(r);
  };
  return VerifyJournal(journalBytes, static_cast<int64_t>(cashBook.size()), walk, alsoEach);
}

Verification VerifyJournal(std::string_view journalBytes, int64_t count, const CashBookWalk& walk,
                           const std::function<void(const EntryView&)>& alsoEach) {
  Verification v;
  std::unordered_map<std::string, JournalBooking> booked;
  booked.reserve(static_cast<size_t>(count) + 16);
  std::vector<std::string_view> parts;  // of one entry; keeps its room
  std::string bookingNumber;  // keeps its room
  BookingParts fields;
  v.scan = ScanJournal(journalBytes, [&](const EntryView& e) {
    if (alsoEach) alsoEach(e);
    if (IsSale(e.kind)) {
      const std::string_view receipt = RawValue(e.data, "bon"), date = RawValue(e.data, "datum"),
                             time = RawValue(e.data, "zeit");
      RawValuesTo(e.data, "b", parts);
      for (std::string_view part : parts) {
        if (!RawParts(part, fields)) {
          v.findings.push_back(At(FindingKind::Chain, e.line, e.offset, e.seq));
          break;
        }
        UnescapeTo(fields[0], bookingNumber);
        booked.try_emplace(bookingNumber, JournalBooking{part, e.user, receipt, date, time, e.line, e.offset, e.seq});
        ++v.bookings;
      }
    } else if (e.kind == "BELEGSTORNO") {
      ++v.cancellations;
      RawValuesTo(e.data, "b", parts);
      for (std::string_view part : parts) {
        UnescapeTo(part.substr(0, part.find('/')), bookingNumber);
        const auto it = booked.find(bookingNumber);
        if (it != booked.end()) ++it->second.cancelled;
      }
    }
  });
  for (const Problem& p : v.scan.problems) {
    Finding f = At(FindingKind::Chain, p.line, p.offset, p.seq);
    f.problem = p.kind;
    f.missing = p.missing;
    v.findings.push_back(f);
  }
  CashBookRecord journalForm;  // of the booking at hand; its strings keep their room
  std::string scratch;
  int64_t index = -1;
  walk([&](const CashBookRecord& is) {
    ++index;
    const auto it = booked.find(is.bookingNumber);
    if (it == booked.end()) {
      Finding f;
      f.kind = FindingKind::NotInJournal;
      f.record = index;
      f.booking = is.bookingNumber;
      v.findings.push_back(f);
      return;
    }
    JournalBooking& b = it->second;
    b.seen = true;
    BookingInto(b, journalForm, scratch);
    CashBookRecord marked;
    if (b.cancelled > 0) {
      marked = journalForm;
      for (int k = 0; k < b.cancelled; ++k) MarkBookingCancelled(marked);
    }
    const CashBookRecord& should = b.cancelled > 0 ? marked : journalForm;
    const std::string field = DifferingField(is, should);
    if (field.empty()) return;
    // One cancellation more than the journal knows of, or one fewer: a
    // cancellation entered whose marking in the cash book did not happen.
    CashBookRecord onceMore = should, onceLess = journalForm;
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
  });
  for (const auto& [number, b] : booked) {
    if (b.seen) continue;
    Finding f = At(FindingKind::EntryWithoutBooking, b.line, b.offset, b.seq);
    f.booking = number;
    v.findings.push_back(f);
  }
  return v;
}

}  // namespace verkado::journal
