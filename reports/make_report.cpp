// The report generator: the cash book copied to "Cbase.rpt" and turned into
// the monthly, per-employee, daily and working-time reports of the store.
#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <cstring>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "common/record_scan.h"
#include "common/records.h"
#include "common/reportstore.h"
#include "common/texts.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/large_memory.h"
#include "reports/make_report.h"
#include "reports/month_choice.h"
#include "reports/record_bytes.h"
#include "reports/report_texts.h"
#include "reports/text_parts.h"
#include "reports/working_time.h"

namespace verkado {
namespace {

constexpr size_t kLinesPerWrite = 8192;

const std::string kProductHeader = "PRODUKT" + std::string(40, ' ') + "Preis netto  Preis incl.Mwst";
const std::string kUnderscores(76, '_');  // stored as 75
const std::string kSumsLead = "SUMMEN" + std::string(40, ' ');
const std::string kMonthTitle = "VerkReport" + std::string(18, ' ') + "MONATSREPORT ";

// The new document, its lines encoded as they come and written to the store
// in large blocks.
class Document {
 public:
  Document() : bytes_(kLinesPerWrite * ReportLineRecord::kSize) { StartReport(); }
  ~Document() {
    Flush();
    EndReport();
  }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  void Add(std::string_view line) {
    EncodeReportLine(line, std::span<uint8_t>(bytes_.data() + used_, ReportLineRecord::kSize));
    used_ += ReportLineRecord::kSize;
    if (used_ == bytes_.size()) Flush();
  }

 private:
  void Flush() {
    AddReportRecords(std::span<const uint8_t>(bytes_.data(), used_));
    used_ = 0;
  }
  platform::LargeVector<uint8_t> bytes_;
  size_t used_ = 0;
};

// One line of a long report put together in place, without allocating. The
// store keeps its first 75 characters: what comes after them is left out.
class Line {
 public:
  Line& Clear() {
    size_ = 0;
    return *this;
  }
  Line& Text(std::string_view text) {
    if (size_ < kKept) size_ += text.copy(chars_.data() + size_, std::min(text.size(), chars_.size() - size_));
    return *this;
  }
  Line& Amount(double value, std::string_view currency) {
    if (currency.size() > kCurrencyRoom) return Text(ReportAmountText(value, currency));
    if (size_ < kKept) size_ = static_cast<size_t>(PutReportAmount(At(), value, currency) - chars_.data());
    return *this;
  }
  Line& Quantity(int32_t quantity) {
    if (size_ < kKept) size_ = static_cast<size_t>(PutReportQuantity(At(), quantity) - chars_.data());
    return *this;
  }
  std::string_view View() const { return {chars_.data(), size_}; }

 private:
  static constexpr size_t kKept = 75;
  static constexpr size_t kCurrencyRoom = 8;
  char* At() { return chars_.data() + size_; }
  // Below kKept, room for an amount (with its currency text) or a quantity.
  std::array<char, kKept + kAmountRoom + 7 + kCurrencyRoom> chars_;
  size_t size_ = 0;
};

// The work file "Cbase.rpt", a copy of the cash book. One left by an
// earlier run is kept as far as it still holds the cash book's bytes, so a
// report made again, or after a few more sales, mostly reads it; from the
// first difference on it is written again. Only a regular file of its own
// (no link, no second name) is written in place; anything else is replaced
// by a new file. A copy that cannot be created only leaves the work file out.
class WorkCopy {
 public:
  explicit WorkCopy(int64_t cashCount) {
    if (dos::FileExists(files::kCashBookReport) && file_.Open(files::kCashBookReport, CashBookRecord::kSize) &&
        file_.IsSoleWholeFile() && file_.Mode() == kMode && file_.Count() <= cashCount) {
      kept_ = file_.Count();
      return;
    }
    if (file_.IsOpen()) file_.Close();
    file_.CreateNew(files::kCashBookReport, CashBookRecord::kSize, kMode);
  }
  // The cash book's records from index `first` on.
  void Add(int64_t first, Bytes block) {
    if (!file_.IsOpen()) return;
    if (first < kept_) {
      const int64_t count = std::min<int64_t>(kept_ - first, static_cast<int64_t>(block.size() / CashBookRecord::kSize));
      old_.resize(static_cast<size_t>(count) * CashBookRecord::kSize);
      file_.ReadBlock(first, count, std::span<uint8_t>(old_));
      if (std::memcmp(old_.data(), block.data(), old_.size()) != 0) {
        kept_ = first;  // written again from this block on
        file_.CutTo(first);
      } else {
        block = block.subspan(old_.size());
      }
    }
    if (!block.empty()) file_.AppendBlock(block);
  }
  // A failing close is a run-time error, as for every written file.
  void Close() {
    if (file_.IsOpen()) file_.Close();
  }

 private:
  static constexpr unsigned kMode = 0644;
  dos::RecordFile file_;
  int64_t kept_ = 0;  // records of the old work file, compared as the scan reaches them
  platform::LargeVector<uint8_t> old_;
};

// Copies the cash book into "Cbase.rpt" block by block; the report works on
// exactly these bytes, in two stages. A thread of its own reads each block,
// brings the work copy up to date from it and then runs
// `prepare(first, block, prepared)`: the report's work on a block that needs
// nothing of the blocks before it (`first` is the number of the block's
// first record). Meanwhile the report's own thread hands each prepared block
// to `visit(first, block, prepared)`, in file order. The first error of the
// other thread ends the scan and is raised here.
template <class Work, class Prepare, class Visit>
void CopyAndScan(dos::RecordFile& cash, Prepare prepare, Visit visit) {
  WorkCopy copy(cash.Count());
  const int64_t perRead = ScanBlockRecords(CashBookRecord::kSize), count = cash.Count();
  const int64_t blocks = (count + perRead - 1) / perRead;
  // Three blocks: one being read and prepared, one visited, one between.
  // Each on cache lines of its own, away from either thread's stack: the
  // reader writes its work for every booking.
  struct alignas(64) Slot {
    platform::LargeVector<uint8_t> bytes;
    int64_t first = 0;
    bool prepared = false;  // handed to the visit, not yet given back
    Work work;
  };
  const auto owned = std::make_unique<std::array<Slot, 3>>();
  std::array<Slot, 3>& slots = *owned;
  std::mutex mutex;
  std::condition_variable changed;
  bool ended = false;
  std::exception_ptr failure;
  std::jthread reader([&] {
    try {
      for (int64_t k = 0; k < blocks; ++k) {
        Slot& slot = slots[static_cast<size_t>(k) % slots.size()];
        {
          std::unique_lock lock(mutex);
          changed.wait(lock, [&] { return !slot.prepared || ended; });
          if (ended) return;
        }
        slot.first = k * perRead;
        const int64_t records = std::min(perRead, count - slot.first);
        slot.bytes.resize(static_cast<size_t>(records) * CashBookRecord::kSize);
        cash.ReadBlock(slot.first, records, std::span<uint8_t>(slot.bytes));
        copy.Add(slot.first, slot.bytes);
        prepare(slot.first, Bytes(slot.bytes), slot.work);
        const std::lock_guard lock(mutex);
        slot.prepared = true;
        changed.notify_all();
      }
    } catch (...) {
      const std::lock_guard lock(mutex);
      failure = std::current_exception();
      changed.notify_all();
    }
  });
  const auto stopReader = [&] {
    {
      const std::lock_guard lock(mutex);
      ended = true;
      changed.notify_all();
    }
    reader.join();
  };
  try {
    for (int64_t k = 0; k < blocks; ++k) {
      Slot& slot = slots[static_cast<size_t>(k) % slots.size()];
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return slot.prepared || failure; });
        if (!slot.prepared) break;  // the reader failed
      }
      visit(slot.first, Bytes(slot.bytes), slot.work);
      const std::lock_guard lock(mutex);
      slot.prepared = false;
      changed.notify_all();
    }
  } catch (...) {
    stopReader();
    throw;
  }
  stopReader();
  if (failure) std::rethrow_exception(failure);
  copy.Close();
}
// The same with nothing prepared beside the report: `visit(block)` in file order.
template <class Visit> void CopyAndVisit(dos::RecordFile& cash, Visit visit) {
  struct NoWork {};
  CopyAndScan<NoWork>(cash, [](int64_t, Bytes, NoWork&) {}, [&](int64_t, Bytes block, const NoWork&) { visit(block); });
}
void CopyOnly(dos::RecordFile& cash) {
  CopyAndVisit(cash, [](Bytes) {});
}

// A month text has 7 characters, so only a whole date can hold it: compared
// at once, without a call, for each of a million bookings.
bool InMonth(std::string_view date, std::string_view month) {
  if (month.size() != 7) return TextPart(date, 3, 7) == month;
  return date.size() >= 10 && std::memcmp(date.data() + 3, month.data(), 7) == 0;
}

std::string ReportMonth(dos::RecordFile& cash) {
  const platform::DateTime now = platform::Now();
  const std::string current = MonthText({now.year, now.month});
  // An empty cash book has no oldest booking: the current month it is.
  if (cash.Count() == 0) return current;
  std::vector<uint8_t> bytes;
  cash.ReadBlock(0, 1, bytes);
  const std::string first(BookingBytes{bytes.data()}.Date());
  if (InMonth(first, current)) return current;
  const YearMonth oldest{NumberOr0(TextPart(first, 6, 4)), NumberOr0(TextPart(first, 3, 2))};
  return MonthText(ChooseMonth(oldest, {now.year, now.month}));
}

// The products of kinds 1 and 2 in the order of each text's first booking.
// A booking that joins an earlier product counts as emptied, as the grouping
// over the copy empties its text: it starts nothing and joins nothing after.
// The products lie densely in that order, each one's text beside its sums in
// one cache line; a small open-addressing index of 8 bytes a slot (the
// hash's upper half and the product's number) finds them, so a booking
// touches one line of the index and one of the products.
class Grouping {
 public:
  enum Outcome { Started, Joined, Skipped };
  // `hash` is HashText of the booking's text.
  Outcome Add(const BookingBytes& b, uint64_t hash) {
    const std::string_view text = b.Text();
    if (text.empty()) return Skipped;
    if ((products_.size() + 1) * 2 > index_.size()) Grow();
    const uint64_t tag = hash & kTagBits;
    for (size_t i = hash & (index_.size() - 1);; i = (i + 1) & (index_.size() - 1)) {
      const uint64_t entry = index_[i];
      if (entry == 0) {
        products_.push_back(Product{hash, b.Amount(), b.Quantity(), {}, b.VatRate(), static_cast<uint8_t>(text.size())});
        std::memcpy(products_.back().text, text.data(), text.size());
        index_[i] = tag | products_.size();  // numbered from 1: 0 is a free slot
        return Started;
      }
      if ((entry & kTagBits) != tag) continue;
      Product& p = products_[(entry & ~kTagBits) - 1];
      if (p.hash == hash && SameText(p, text)) {
        p.gross += b.Amount();
        p.quantity += b.Quantity();
        return Joined;
      }
    }
  }
  // Asks for the index slot of that hash, ahead of its Add. Not behind a
  // condition: the compiler drops a prefetch that is.
  void Prefetch(uint64_t hash) const { __builtin_prefetch(&index_[hash & (index_.size() - 1)]); }
  // Asks for the product the slot of that hash names (once the slot is in
  // cache), ahead of its Add; a free slot or another tag names the first.
  void PrefetchProduct(uint64_t hash) const {
    const uint64_t entry = index_[hash & (index_.size() - 1)];
    const uint64_t number = (entry & kTagBits) == (hash & kTagBits) ? entry & ~kTagBits : 1;
    __builtin_prefetch(products_.data() + std::min<uint64_t>(number - 1, products_.size()));
  }
  // `text` is a booking's: 32 bytes from its start lie in the record, so it
  // is read in whole words, the bytes after its end masked out.
  static uint64_t HashText(std::string_view text) {
    uint64_t h = text.size() * 0x9E3779B97F4A7C15ull;
    for (size_t at = 0; at < 32; at += 8) {
      h = (h ^ TextWord(text, at)) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    return h;
  }
  // Product lines, then the underscore, "SUMMEN" and blank lines.
  ReportTotals Write(const std::string& currency, Document& doc) const {
    ReportTotals totals;
    Line line;
    for (const Product& p : products_) {
      const double net = AddToTotals(totals, p.gross, p.vatRate);
      line.Clear().Text(p.Text()).Text("  ").Quantity(static_cast<int32_t>(p.quantity)).Text("x         ");
      doc.Add(line.Amount(net, currency).Text("  ").Amount(p.gross, currency).View());
    }
    doc.Add(kUnderscores);
    doc.Add(kSumsLead + ReportAmountText(totals.net, currency) + "  " + ReportAmountText(totals.gross, currency));
    doc.Add(" ");
    return totals;
  }

 private:
  static constexpr uint64_t kTagBits = 0xFFFFFFFF00000000ull;
  // A booking's text is at most 30 bytes (its field's size), kept with
  // zeros up to 32, so texts compare as four words: 64 bytes in all.
  struct Product {
    uint64_t hash;
    double gross;
    int64_t quantity;
    char text[32];
    int16_t vatRate;
    uint8_t length;
    std::string_view Text() const { return {text, length}; }
  };
  static_assert(sizeof(Product) == 64);
  static_assert(BookingBytes::kText + 1 + 32 <= CashBookRecord::kSize);
  // The word of `text` from byte `at` on, the bytes after its end as zeros.
  static uint64_t TextWord(std::string_view text, size_t at) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    const size_t left = text.size() > at ? text.size() - at : 0;
    if (left < 8) word &= (uint64_t{1} << (8 * left)) - 1;
    return word;
  }
  // Equal words and lengths mean equal texts (a text may hold zero bytes).
  static bool SameText(const Product& p, std::string_view text) {
    uint64_t differ = 0;
    for (size_t at = 0; at < 32; at += 8) {
      uint64_t kept = 0;
      std::memcpy(&kept, p.text + at, sizeof kept);
      differ |= kept ^ TextWord(text, at);
    }
    return differ == 0 && p.length == text.size();
  }
  // Twice the slots, filled again from the products.
  void Grow() {
    platform::LargeVector<uint64_t> index(index_.size() * 2, 0);
    for (size_t n = 0; n < products_.size(); ++n) {
      size_t i = products_[n].hash & (index.size() - 1);
      while (index[i] != 0) i = (i + 1) & (index.size() - 1);
      index[i] = (products_[n].hash & kTagBits) | (n + 1);
    }
    index_.swap(index);
  }
  // Huge pages: few TLB misses on large tables. Never empty, for Prefetch.
  platform::LargeVector<uint64_t> index_ = platform::LargeVector<uint64_t>(64, 0);
  platform::LargeVector<Product> products_;
};

// A booking a grouping takes, with the key `pick` gave it and its text's hash
// (set as it is grouped).
struct Pending {
  BookingBytes booking;
  uint64_t hash;
  int key;
};

// The bookings of `block` that a grouping of kinds 1 and 2 takes: those that
// `pick` gives a key (-1: none).
template <class Pick> void TakeBookings(Bytes block, Pick pick, platform::LargeVector<Pending>& taken) {
  taken.clear();
  for (size_t at = 0; at < block.size(); at += CashBookRecord::kSize) {
    const BookingBytes b{block.data() + at};
    const std::string_view text = b.Text();
    if (text.empty()) continue;  // never grouped
    const int key = pick(b);
    if (key >= 0) taken.push_back({b, 0, key});
  }
}

// Hands the taken bookings to `add(booking, hash, key)` in file order, as a
// pipeline. A booking's text is hashed and its index slot (in `head(key)`)
// asked for first, the product that slot names kProductAhead bookings later
// and its Add kAddAhead bookings later, so that the fetches from memory of
// many bookings overlap instead of stalling one booking each.
template <class Head, class Add> void GroupTaken(std::span<Pending> taken, Head head, Add add) {
  constexpr size_t kProductAhead = 12, kAddAhead = 24;
  const auto productStep = [&](const Pending& p) { head(p.key).PrefetchProduct(p.hash); };
  const auto addStep = [&](const Pending& p) { add(p.booking, p.hash, p.key); };
  const size_t n = taken.size();
  for (size_t i = 0; i < n; ++i) {
    taken[i].hash = Grouping::HashText(taken[i].booking.Text());
    head(taken[i].key).Prefetch(taken[i].hash);
    if (i >= kProductAhead) productStep(taken[i - kProductAhead]);
    if (i >= kAddAhead) addStep(taken[i - kAddAhead]);
  }
  for (size_t i = n > kProductAhead ? n - kProductAhead : 0; i < n; ++i) productStep(taken[i]);
  for (size_t i = n > kAddAhead ? n - kAddAhead : 0; i < n; ++i) addStep(taken[i]);
}

void VatLine(const ReportTotals& totals, const std::string& currency, Document& doc) {
  doc.Add("Mehrwertsteuer:  7%=" + ReportAmountText(totals.vat7, currency) +
          "  16%=" + ReportAmountText(totals.vat16, currency));
}

void MonthlyReportLines(dos::RecordFile& cash, const std::string& month, const std::string& currency) {
  Document doc;
  for (const std::string& title : {kMonthTitle + month, std::string(" "), kProductHeader}) doc.Add(title);
  Grouping products;
  platform::LargeVector<Pending> taken;
  CopyAndVisit(cash, [&](Bytes block) {
    TakeBookings(block, [&](const BookingBytes& b) { return InMonth(b.Date(), month) ? 0 : -1; }, taken);
    GroupTaken(
        taken, [&](int) -> Grouping& { return products; },
        [&](const BookingBytes& b, uint64_t hash, int) { products.Add(b, hash); });
  });
  VatLine(products.Write(currency, doc), currency, doc);
}

// What each booking of the day in a block adds to the totals, with its VAT
// rate, in file order.
struct DayAmounts {
  platform::LargeVector<std::pair<LineAmounts, int>> lines;
};

void DailyReportLines(dos::RecordFile& cash, const std::string& day, const std::string& currency) {
  Document doc;
  const std::string titles[] = {"Verkado" + std::string(14, ' ') + "TAGESUMSATZBERICHT " + day, " ", kProductHeader};
  for (const std::string& title : titles) doc.Add(title);
  // The amounts of each line are worked out on the reader's thread; the
  // lines are written and the totals added here, in file order.
  const auto work = [&](int64_t, Bytes block, DayAmounts& amountsOf) {
    amountsOf.lines.clear();
    // Its own copy: the report's thread writes beside its texts for every line.
    const std::string ownDay(day);
    for (size_t at = 0; at < block.size(); at += CashBookRecord::kSize) {
      const BookingBytes b{block.data() + at};
      if (b.Date() != ownDay) continue;
      const int vatRate = b.VatRate();
      amountsOf.lines.emplace_back(AmountsOf(b.Amount(), vatRate), vatRate);
    }
  };
  ReportTotals totals;
  const std::string gap(16, ' ');
  Line line;
  const auto add = [&](int64_t, Bytes block, const DayAmounts& amountsOf) {
    size_t n = 0;
    for (size_t at = 0; at < block.size(); at += CashBookRecord::kSize) {
      const BookingBytes b{block.data() + at};
      if (b.Date() != day) continue;
      const auto& [amounts, vatRate] = amountsOf.lines[n++];
      AddToTotals(totals, amounts, vatRate);
      doc.Add(line.Clear().Text(b.Text()).Text(gap).Amount(amounts.net, currency).Text("  ").Amount(b.Amount(), currency).View());
    }
  };
  CopyAndScan<DayAmounts>(cash, work, add);
  doc.Add(kUnderscores);
  doc.Add(kSumsLead + ReportAmountText(totals.net, currency) + "  " + ReportAmountText(totals.gross, currency));
  doc.Add(" ");
  VatLine(totals, currency, doc);
}

// The keys of the users' signs (their upper-cased names), numbered in the
// order of each sign's first user, found with the texts' word hash: the
// library's hash of every booking's sign cost about as much as grouping it.
class SignKeys {
 public:
  // The key of `sign`, a new one for a sign not seen before.
  int Add(const std::string& sign) {
    std::array<char, 32> words{};  // HashText reads whole words
    sign.copy(words.data(), words.size());
    const uint64_t hash = Grouping::HashText(std::string_view(words.data(), std::min(sign.size(), words.size())));
    if (const int known = Lookup(sign, hash); known >= 0) return known;
    signs_.push_back(sign);
    hashes_.push_back(hash);
    if (hashes_.size() * 2 > slots_.size()) {
      slots_.assign(slots_.size() * 2, -1);
      for (size_t key = 0; key < hashes_.size(); ++key) Place(key);
    } else {
      Place(hashes_.size() - 1);
    }
    return static_cast<int>(hashes_.size() - 1);
  }
  // The key of a booking's sign, -1 for none: 32 bytes from its start lie in
  // the record.
  int Find(std::string_view sign) const { return Lookup(sign, Grouping::HashText(sign)); }

 private:
  static_assert(BookingBytes::kSign + 1 + 32 <= CashBookRecord::kSize);
  int Lookup(std::string_view sign, uint64_t hash) const {
    for (size_t i = hash & (slots_.size() - 1); slots_[i] >= 0; i = (i + 1) & (slots_.size() - 1)) {
      const auto key = static_cast<size_t>(slots_[i]);
      if (hashes_[key] == hash && signs_[key] == sign) return slots_[i];
    }
    return -1;
  }
  void Place(size_t key) {
    size_t i = hashes_[key] & (slots_.size() - 1);
    while (slots_[i] >= 0) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = static_cast<int>(key);
  }
  std::vector<std::string> signs_;
  std::vector<uint64_t> hashes_;
  std::vector<int> slots_ = std::vector<int>(8, -1);  // a power of two, at most half full
};

// The user list for kinds 2 and 4; the message when it is missing.
bool ReadUsers(std::vector<UserRecord>& users) {
  dos::RecordFile file;
  if (!file.Open(files::kUsers, UserRecord::kSize)) {
    platform::WriteLn();
    platform::WriteLn("VerkReport: Eine ben\x94tigte Datei wurde nicht gefunden:[userdat.SDB]");
    platform::WriteLn();
    platform::Flush();
    while (platform::ReadKey() != platform::key::Enter) {
    }
    return false;
  }
  std::vector<uint8_t> bytes;
  file.ReadBlock(0, file.Count(), bytes);
  file.Close();
  for (size_t at = 0; at + UserRecord::kSize <= bytes.size(); at += UserRecord::kSize)
    users.push_back(Decode<UserRecord>(Bytes(bytes.data() + at, UserRecord::kSize)));
  return true;
}

std::string UserLine(const UserRecord& user) { return "Benutzer:" + user.firstName + ", " + user.name; }

void EmployeeReportLines(dos::RecordFile& cash, const std::string& month, const std::string& currency) {
  Document doc;
  doc.Add(kMonthTitle + month + " (Umsatz pro Mitarbeiter)");
  doc.Add(" ");
  std::vector<UserRecord> users;
  if (!ReadUsers(users)) {
    CopyOnly(cash);
    return;
  }
  // Users whose upper-cased names are equal share their bookings: each later
  // one sees only the bookings the earlier ones did not count.
  SignKeys signs;
  std::vector<std::vector<size_t>> sharing;  // per sign, its users in list order
  for (size_t u = 0; u < users.size(); ++u) {
    const auto key = static_cast<size_t>(signs.Add(UpperText(users[u].name)));
    if (key == sharing.size()) sharing.emplace_back();
    sharing[key].push_back(u);
  }
  std::vector<Grouping> groupings(users.size());
  platform::LargeVector<Pending> taken;
  CopyAndVisit(cash, [&](Bytes block) {
    TakeBookings(
        block, [&](const BookingBytes& b) { return InMonth(b.Date(), month) ? signs.Find(b.Sign()) : -1; }, taken);
    GroupTaken(
        taken, [&](int key) -> Grouping& { return groupings[sharing[static_cast<size_t>(key)].front()]; },
        [&](const BookingBytes& b, uint64_t hash, int key) {
          for (const size_t u : sharing[static_cast<size_t>(key)])
            if (groupings[u].Add(b, hash) != Grouping::Started) break;
        });
  });
  for (size_t u = 0; u < users.size(); ++u) {
    doc.Add(UserLine(users[u]));
    doc.Add(kProductHeader);
    groupings[u].Write(currency, doc);
  }
}

void WorkingTimeReportLines(dos::RecordFile& cash, const std::string& month) {
  CopyOnly(cash);
  Document doc;
  doc.Add("VerkReport" + std::string(15, ' ') + "MONATSREPORT " + month + " (Arbeitszeit/Mitarbeiter)");
  doc.Add("  ");
  doc.Add("Datenbasis: An-und Abmeldung via Verkado bis " + DateText() + "/" + TimeText() + " Uhr");
  doc.Add("  ");
  std::vector<UserRecord> users;
  if (!ReadUsers(users)) return;
  for (const UserRecord& user : users) {
    doc.Add(UserLine(user));
    doc.Add("ARBEITSZEIT: " + MonthlyWorkingTime(user.number, month));
    doc.Add("  ");
  }
}

}  // namespace

bool MakeReport(int kind) {
  dos::RecordFile cash;
  if (!cash.Open(files::kCashBook, CashBookRecord::kSize)) {
    platform::WriteLn();
    platform::WriteLn(" * * * * VerkReport Version 1.0 * * * Keine Ums\x84tze erfasst... * * * * ");
    platform::Flush();
    return false;
  }
  const std::string period = kind == DailyReport ? DateText() : ReportMonth(cash);
  const std::string currency = ReportCurrencyText();
  switch (kind) {
    case MonthlyReport: MonthlyReportLines(cash, period, currency); break;
    case EmployeeReport: EmployeeReportLines(cash, period, currency); break;
    case DailyReport: DailyReportLines(cash, period, currency); break;
    case WorkingTimeReport: WorkingTimeReportLines(cash, period); break;
    default: CopyOnly(cash); break;
  }
  cash.Close();
  return true;
}

}  // namespace verkado
