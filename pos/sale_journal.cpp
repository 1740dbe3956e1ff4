// The sale journal: one sealed text line per entry, each flushed before the
// change it announces, so the last line is the only one a crash can tear.
//
// "VERKAUF.JNL" is a text file (CR LF). Each line is its fields separated by
// ";", then ";" and the seal: the FNV-1a hash of everything before that last
// ";" as eight lower-case hex digits. Reading stops at the first line whose
// seal does not match. Texts and records are hex (two lower-case digits a
// byte, records as their file bytes), numbers decimal, amounts "%.17g".
//
// | type | fields after the type                      | written                                   |
// |------|--------------------------------------------|-------------------------------------------|
// | S    | number, name (hex); stock before; after    | before each stock change in mode "Kasse"  |
// | B    | first booking index; bookings (hex records)| start of the checkout plan                |
// | F    | path, shown name, kind, failure text (hex);| one per booking file of the plan          |
// |      |   size before; text to append (hex)        |                                           |
// | K    | customer record index (-1 none)            | in the plan                               |
// | k    | index; record before; after (hex)          | customer record change of the plan        |
// | u    | index; record before; after (hex)          | turnover record change of the plan        |
// | R    | receipt number (hex); sale total; discount | the receipt's copy, last line of the plan |
// |      |   amount; discount percent; paid; change;  |                                           |
// |      |   exact payment, staff purchase (0/1);     |                                           |
// |      |   address lines 1-4, customer number text  |                                           |
// |      |   (hex); basket lines (hex records);       |                                           |
// |      |   customer number; seller number, date,    |                                           |
// |      |   advertising lines 1-3 (hex); a journal   |                                           |
// |      |   of an older till ends at the lines       |                                           |
// | E    | number of the plan's entries; digest of    | with the plan, in its write and flush:    |
// |      |   their lines (FNV-1a, 8 hex digits)       |   the plan counts when both match         |
// |      |   (a journal of an older till: no fields,  |                                           |
// |      |   the plan flushed before it on its own)   |                                           |
// | P    | -                                          | the receipt was printed, when the journal |
// |      |                                            |   could not be deleted then               |
#include "pos/sale_journal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "common/articles.h"
#include "common/customers.h"
#include "common/log.h"
#include "platform/files.h"
#include "platform/process_state.h"
#include "pos/session.h"
#include "pos/working_time.h"

namespace verkado {
namespace {

struct JournalState {
  bool watching = false;
  bool suspended = false;            // our own writes of an undo
  bool fresh = true;                 // the next entry starts a new journal
  std::vector<StockChange> changes;  // of the sale in progress
  // The journal of the sale in progress, open from its first entry to the
  // sale's end: only this till writes it, and it is never renamed or deleted
  // while open (EndSaleJournal, SetJournalAside and StopStockJournal close it).
  dos::TextFile file;
};

JournalState& state() {
  static JournalState s;
  return s;
}
[[maybe_unused]] const bool registered =
    platform::RegisterProcessState("sale journal", [] { state() = JournalState{}; });

// ---- Encoding of the fields ----

std::string Hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string Hex(Bytes bytes) {
  return Hex(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string Unhex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) throw std::invalid_argument("hex");
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

std::vector<uint8_t> UnhexBytes(std::string_view hex) {
  const std::string s = Unhex(hex);
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::string Number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

double ToDouble(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

int64_t ToInt(const std::string& s) {
  int64_t v = 0;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (error != std::errc() || end != s.data() + s.size()) throw std::invalid_argument("number");
  return v;
}

uint32_t Checksum(std::string_view s) {
  uint32_t h = 2166136261u;
  for (unsigned char c : s) h = (h ^ c) * 16777619u;
  return h;
}

// The checksum as eight lower-case hex digits: a line's seal, a plan's digest.
std::string ChecksumText(std::string_view s) {
  char buf[9];
  std::snprintf(buf, sizeof buf, "%08x", Checksum(s));
  return buf;
}

std::string Sealed(const std::string& body) { return body + ";" + ChecksumText(body); }

// The fields of a whole line; empty when the line is torn or not ours.
std::vector<std::string> Unsealed(const std::string& line) {
  const size_t seal = line.rfind(';');
  if (seal == std::string::npos) return {};
  if (line.substr(seal + 1) != ChecksumText(std::string_view(line).substr(0, seal))) return {};
  std::vector<std::string> fields;
  for (size_t at = 0; at <= seal;) {
    const size_t end = line.find(';', at);
    fields.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return fields;
}

// A list of records as one hex field, and back.
template <class R>
std::string HexRecords(const std::vector<R>& records) {
  std::string out;
  for (const R& r : records) {
    const auto bytes = Encode(r);
    out += Hex(bytes);
  }
  return out;
}

template <class R>
std::vector<R> RecordsFromHex(std::string_view hex) {
  const std::vector<uint8_t> bytes = UnhexBytes(hex);
  std::vector<R> out;
  for (size_t at = 0; at + R::kSize <= bytes.size(); at += R::kSize)
    out.push_back(Decode<R>(Bytes(bytes).subspan(at, R::kSize)));
  return out;
}

std::string RecordChangeLine(char type, const RecordChange& c) {
  return std::string(1, type) + ";" + std::to_string(c.index) + ";" + Hex(c.before) + ";" + Hex(c.after);
}

RecordChange ParseRecordChange(const std::vector<std::string>& f) {
  return {ToInt(f.at(1)), UnhexBytes(f.at(2)), UnhexBytes(f.at(3))};
}

std::string ReceiptLine(const ReceiptCopy& r) {
  const std::string lines = HexRecords(r.lines);
  return "R;" + Hex(r.receiptNumber) + ";" + Number(r.saleTotal) + ";" + Number(r.discountAmount) + ";" +
         Number(r.discountPercent) + ";" + Number(r.amountPaid) + ";" + Number(r.change) + ";" +
         (r.exactPayment ? "1" : "0") + ";" + (r.staffPurchase ? "1" : "0") + ";" + Hex(r.salutation) + ";" +
         Hex(r.line2) + ";" + Hex(r.line3) + ";" + Hex(r.line4) + ";" + Hex(r.customerNumberText) + ";" + lines +
         ";" + std::to_string(r.customerNumber) + ";" + Hex(r.sellerNumber) + ";" + Hex(r.date) + ";" +
         Hex(r.advertising[0]) + ";" + Hex(r.advertising[1]) + ";" + Hex(r.advertising[2]);
}

ReceiptCopy ParseReceipt(const std::vector<std::string>& f) {
  ReceiptCopy r;
  r.receiptNumber = Unhex(f.at(1));
  r.saleTotal = ToDouble(f.at(2));
  r.discountAmount = ToDouble(f.at(3));
  r.discountPercent = ToDouble(f.at(4));
  r.amountPaid = ToDouble(f.at(5));
  r.change = ToDouble(f.at(6));
  r.exactPayment = f.at(7) == "1";
  r.staffPurchase = f.at(8) == "1";
  r.salutation = Unhex(f.at(9));
  r.line2 = Unhex(f.at(10));
  r.line3 = Unhex(f.at(11));
  r.line4 = Unhex(f.at(12));
  r.customerNumberText = Unhex(f.at(13));
  r.lines = RecordsFromHex<BasketRecord>(f.at(14));
  if (f.size() > 15) {  // journals written before these fields end at the lines
    r.customerNumber = static_cast<int32_t>(ToInt(f.at(15)));
    r.sellerNumber = Unhex(f.at(16));
    r.date = Unhex(f.at(17));
    for (size_t i = 0; i < 3; ++i) r.advertising[i] = Unhex(f.at(18 + i));
  }
  return r;
}

std::string BookingsLine(const BookingPlan& plan) {
  return "B;" + std::to_string(plan.firstIndex) + ";" + HexRecords(plan.records);
}

BookingPlan ParseBookings(const std::vector<std::string>& f) {
  BookingPlan plan;
  plan.firstIndex = ToInt(f.at(1));
  plan.records = RecordsFromHex<CashBookRecord>(f.at(2));
  return plan;
}

std::string BookingFileLine(const BookingFileAppend& b) {
  return "F;" + Hex(b.path) + ";" + Hex(b.shownName) + ";" + Hex(b.kind) + ";" + Hex(b.failure) + ";" +
         std::to_string(b.sizeBefore) + ";" + Hex(b.text);
}

BookingFileAppend ParseBookingFile(const std::vector<std::string>& f) {
  return {Unhex(f.at(1)), Unhex(f.at(2)), Unhex(f.at(3)), Unhex(f.at(4)), ToInt(f.at(5)), Unhex(f.at(6))};
}

// Every entry is flushed when it is written, so a close has nothing to lose.
void CloseJournal(JournalState& s) { s.file = dos::TextFile(); }

// The sale's journaling is over: the next entry starts a new journal.
void ForgetSale(JournalState& s) {
  s.changes.clear();
  s.fresh = true;
  CloseJournal(s);
}

// Appends entries with one write and flushes them; the first entry of a sale
// starts the file afresh, so whatever an earlier sale left can never mix in.
// With `endMark` the entries are a plan, followed in the same write by the
// end mark that proves them whole. A failure closes the file: the next entry
// opens it again, as after a restart.
void Append(const std::vector<std::string>& bodies, bool endMark = false) {
  JournalState& s = state();
  std::string text, lines;
  for (const std::string& body : bodies) {
    const std::string line = Sealed(body);
    text += line + "\r\n";
    if (endMark) lines += line + "\n";
  }
  // The end mark's digest covers the plan's lines as written, each ended by
  // LF, so that a line lost, torn or left over from an earlier file shows.
  if (endMark) text += Sealed("E;" + std::to_string(bodies.size()) + ";" + ChecksumText(lines)) + "\r\n";
  try {
    if (s.fresh || !s.file.IsOpen()) {
      const bool opened = s.fresh ? s.file.CreateNew(kSaleJournal) : s.file.OpenAppend(kSaleJournal);
      if (!opened) dos::RunTimeError(dos::LastIoCode() != 0 ? dos::LastIoCode() : dos::AccessDenied, kSaleJournal);
    }
    s.file.Write(text);
    s.file.Sync();
  } catch (...) {
    CloseJournal(s);
    throw;
  }
  if (s.fresh) dos::SyncDir();
  s.fresh = false;
}

void WatchArticleWrite(const ArticleRecord& before, const ArticleRecord& after) {
  JournalState& s = state();
  if (!s.watching || s.suspended || before.stock == after.stock || session().mode != ModeSale) return;
  StockChange c{after.number, after.name, before.stock, after.stock};
  Append({"S;" + Hex(c.number) + ";" + Hex(c.name) + ";" + std::to_string(c.before) + ";" +
          std::to_string(c.after)});
  s.changes.push_back(std::move(c));
}

// Where the article of a change is now: the first record of its number and
// name that shows the change's result, else the first of its number and name.
int64_t FindChangedArticle(const StockChange& c) {
  int64_t first = -1;
  for (int64_t i = 0, n = ArticleCount(); i < n; ++i) {
    const ArticleRecord a = ReadArticle(i);
    if (a.number != c.number || a.name != c.name) continue;
    if (a.stock == c.after) return i;
    if (first < 0) first = i;
  }
  return first;
}

// Writes each change whose record still shows its old state; a record in a
// third state is someone else's and stays. true when anything was written.
bool ApplyRecordChanges(dos::RecordFile& file, const std::vector<RecordChange>& changes, const char* name) {
  bool written = false;
  for (const RecordChange& c : changes) {
    std::vector<uint8_t> now(c.after.size());
    if (c.index < file.Count()) file.Read(c.index, now);
    if (c.index < file.Count() && now == c.after) continue;
    if (c.index >= file.Count() || now != c.before) {
      LogEvent("001", std::string("FEHLER: Nachbuchung nicht moeglich:") + name, std::to_string(c.index + 1));
      continue;
    }
    file.Write(c.index, c.after);
    written = true;
  }
  if (written) file.Sync();
  return written;
}

}  // namespace

void StartStockJournal() {
  state().watching = true;
  SetArticleWriteWatcher(WatchArticleWrite);
}

void StopStockJournal() {
  state().watching = false;
  SetArticleWriteWatcher(nullptr);
  CloseJournal(state());
}

size_t StockChangeMark() { return state().changes.size(); }

void UndoStockChangesSince(size_t mark) {
  JournalState& s = state();
  if (mark >= s.changes.size()) return;
  const std::vector<StockChange> undo(s.changes.begin() + static_cast<std::ptrdiff_t>(mark), s.changes.end());
  // The journal keeps these entries: each shows a result the article no
  // longer has, so a later recovery passes over them.
  s.suspended = true;
  try {
    UndoStockChanges(undo);
  } catch (...) {
    s.suspended = false;
    throw;
  }
  s.suspended = false;
  s.changes.resize(mark);
}

void EndSaleJournal() {
  ForgetSale(state());
  if (dos::FileExists(kSaleJournal) && !dos::DeleteFile(kSaleJournal)) LogFileError(FileErrorDelete);
}

void JournalPlan(const SalePlan& plan) {
  std::vector<std::string> bodies;
  bodies.push_back(BookingsLine(plan.bookings));
  for (const BookingFileAppend& f : plan.bookingFiles) bodies.push_back(BookingFileLine(f));
  bodies.push_back("K;" + std::to_string(plan.customerIndex));
  for (const RecordChange& c : plan.customer) bodies.push_back(RecordChangeLine('k', c));
  for (const RecordChange& c : plan.turnover) bodies.push_back(RecordChangeLine('u', c));
  bodies.push_back(ReceiptLine(plan.receipt));
  bodies.push_back("J;" + std::to_string(plan.fiscal.sizeBefore) + ";" + Hex(plan.fiscal.line));
  // One write and one flush: the end mark's digest tells a plan that reached
  // the disk whole from one whose flush a power cut interrupted (a later
  // page of the file can be on disk before an earlier one).
  Append(bodies, true);
}

Completion ApplyPlan(dos::RecordFile& cashBook, const SalePlan& plan) {
  bool journaled = false;
  if (plan.fiscal.sizeBefore >= 0) {
    journaled = journal::WritePlannedRest(plan.fiscal);
    if (journal::StateOf(plan.fiscal) == journal::PlannedState::Foreign)
      LogEvent("001", "FEHLER: Nachbuchung nicht moeglich:FISKAL.JNL", std::to_string(plan.fiscal.sizeBefore));
  }
  const int bookings = AppendBookings(cashBook, plan.bookings);
  Completion done = ApplyFollowUps(plan);
  done.journal = journaled;
  done.bookings = bookings;
  return done;
}

Completion ApplyFollowUps(const SalePlan& plan) {
  Completion done;
  for (const BookingFileAppend& f : plan.bookingFiles) done.bookingFiles += ApplyBookingFile(f) ? 1 : 0;
  if (!plan.customer.empty()) done.customer = ApplyRecordChanges(CustomerFile(), plan.customer, "KUNDEN.SDB");
  if (!plan.turnover.empty() && OpenTurnoverFile()) {
    done.turnover = ApplyRecordChanges(TurnoverFile(), plan.turnover, "USERX1.SDB");
    TurnoverFile().Close();
  }
  return done;
}

void JournalPrinted() {
  // The journal's deletion, flushed, is the mark: no later start offers the
  // receipt again. A power cut before that flush leaves the journal without
  // a mark, and the receipt is offered, as before a mark's flush.
  JournalState& s = state();
  CloseJournal(s);
  if (dos::DeleteFile(kSaleJournal)) {
    dos::SyncDir();
    ForgetSale(s);
    return;
  }
  // The journal stays: the mark, flushed, says it; the failure is logged.
  Append({"P"});
  EndSaleJournal();
}

namespace {

// A stock entry is never longer than this ("S", two hex texts of at most 15
// and 30 characters, two numbers, the seal); a damaged line that is longer
// may have held entries of a plan.
constexpr size_t kLongestStockEntry = 2 + 2 * 16 + 1 + 2 * 31 + 1 + 2 * 12 + 9 + 2;
// A bookings entry holds at least one whole booking in hex.
constexpr size_t kShortestBookingsEntry = 4 + 2 * CashBookRecord::kSize + 9;

// The journal's bytes split into lines; `terminated`: the last line has its
// line end (a line without one was torn by a crash while being written).
std::vector<std::string> JournalLines(const std::string& path, bool& terminated) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t nl = bytes.find('\n', at);
    const bool whole = nl != std::string::npos;
    if (!whole) nl = bytes.size();
    std::string line = bytes.substr(at, nl - at);
    if (whole && !line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    terminated = whole;
    at = nl + 1;
  }
  return lines;
}

// The lines read since the last bookings entry, that one included, each
// ended by LF: what a plan's end mark is checked against.
struct PlanLines {
  std::string text;
  int64_t count = 0;
};

// One checked entry into `j`; false when it is sealed but not ours to read,
// or an end mark that does not match the plan before it.
bool TakeEntry(const std::vector<std::string>& f, const PlanLines& planLines, JournalContents& j) {
  try {
    const std::string& type = f[0];
    SalePlan& plan = j.plan;
    if (type == "S") {
      j.stock.push_back({Unhex(f.at(1)), Unhex(f.at(2)), static_cast<int>(ToInt(f.at(3))),
                         static_cast<int>(ToInt(f.at(4)))});
    } else if (type == "B") {
      BookingPlan bookings = ParseBookings(f);
      plan = SalePlan{};
      plan.bookings = std::move(bookings);
      j.planSeen = true;
      j.planComplete = false;
      j.printed = false;
      j.damageMayHidePlan = false;  // damage before this plan cannot hide a later one
    } else if (type == "F") {
      const std::optional<BookingFileAppend> file = CheckedBookingFile(ParseBookingFile(f));
      // A place the till never writes to: refused, and the journal counts
      // as damaged, but the rest of the plan stands.
      if (file) plan.bookingFiles.push_back(*file);
      else ++j.damaged;
    } else if (type == "K") {
      plan.customerIndex = ToInt(f.at(1));
    } else if (type == "k") {
      plan.customer.push_back(ParseRecordChange(f));
    } else if (type == "u") {
      plan.turnover.push_back(ParseRecordChange(f));
    } else if (type == "R") {
      plan.receipt = ParseReceipt(f);
    } else if (type == "J") {
      plan.fiscal = {ToInt(f.at(1)), Unhex(f.at(2))};
    } else if (type == "E") {
      // A bare end mark (an older till's) followed a plan flushed on its own.
      if (f.size() > 1 && !(j.planSeen && ToInt(f.at(1)) == planLines.count && f.at(2) == ChecksumText(planLines.text)))
        return false;
      j.planComplete = true;
    } else if (type == "P") {
      j.printed = true;
    } else {
      return false;
    }
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

JournalContents ReadSaleJournal() {
  JournalContents j;
  const std::string path = dos::ExistingPath(kSaleJournal);
  if (path.empty()) return j;
  j.exists = true;
  if (!dos::FileExists(kSaleJournal)) return j;  // a directory or device: nothing to read
  bool terminated = true;
  const std::vector<std::string> lines = JournalLines(path, terminated);
  PlanLines planLines;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> f = Unsealed(lines[i]);
    const bool taken = !f.empty() && TakeEntry(f, planLines, j);
    if (taken && f[0] == "B") planLines = PlanLines{};
    planLines.text += lines[i] + "\n";
    ++planLines.count;
    if (taken) {
      ++j.entries;
      continue;
    }
    // A last line without its line end was being written when the till
    // stopped: its change never happened. Anything else is damage.
    if (i + 1 == lines.size() && !terminated) break;
    ++j.damaged;
    j.damageMayHidePlan = j.damageMayHidePlan || lines[i].size() > kLongestStockEntry;
    if (lines[i].size() >= kShortestBookingsEntry) {
      // It may have been the bookings entry of a new plan: what follows must
      // not be mixed into the plan before it.
      j.plan = SalePlan{};
      j.planSeen = j.planComplete = j.printed = false;
    }
  }
  return j;
}

bool PlanBooked(dos::RecordFile& cashBook, const SalePlan& plan) {
  if (plan.fiscal.sizeBefore >= 0) {
    const journal::PlannedState fiscal = journal::StateOf(plan.fiscal);
    if (fiscal == journal::PlannedState::Partial || fiscal == journal::PlannedState::Whole) return true;
  }
  std::array<uint8_t, CashBookRecord::kSize> bytes{};
  if (!plan.bookings.records.empty() && plan.bookings.firstIndex < cashBook.Count()) {
    cashBook.Read(plan.bookings.firstIndex, bytes);
    return std::ranges::equal(bytes, Encode(plan.bookings.records.front()));
  }
  // Without its bookings (a damaged entry) the receipt tells: a booked sale's
  // bookings are the last ones, since no sale follows before this start.
  const int64_t count = cashBook.Count();
  if (plan.bookings.records.empty() && !plan.receipt.receiptNumber.empty() && count > 0) {
    cashBook.Read(count - 1, bytes);
    return Decode<CashBookRecord>(bytes).receiptNumber == plan.receipt.receiptNumber;
  }
  return false;
}

std::string SetJournalAside() {
  ForgetSale(state());
  for (int n = 0; n < 100; ++n) {
    const std::string aside = n == 0 ? std::string(kDamagedJournal) : "VERKAUF.D" + std::string(n < 10 ? "0" : "") + std::to_string(n);
    if (dos::ExistingPath(aside).empty()) {
      if (!dos::RenameFile(kSaleJournal, aside)) break;
      dos::SyncDir();
      return aside;
    }
  }
  LogFileError(FileErrorRename);
  return {};
}

std::vector<std::pair<std::string, int>> UndoStockChanges(const std::vector<StockChange>& changes) {
  std::map<std::string, int> given;
  for (auto c = changes.rbegin(); c != changes.rend(); ++c) {
    const int64_t index = FindChangedArticle(*c);
    if (index < 0) continue;
    ArticleRecord article = ReadArticle(index);
    if (article.stock != c->after) continue;  // not taken, or given back already
    article.stock = static_cast<int16_t>(c->before);
    WriteArticle(index, article);
    given[c->name] += c->before - c->after;
  }
  ArticleFile().Sync();
  std::vector<std::pair<std::string, int>> out(given.begin(), given.end());
  return out;
}

}  // namespace verkado
