// The report generator: the cash book copied to "Cbase.rpt" and turned into
// the monthly, per-employee, daily and working-time reports of the store.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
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

// The new document, written to the store in large blocks.
class Document {
 public:
  Document() { StartReport(); }
  ~Document() {
    Flush();
    EndReport();
  }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  void Add(std::string line) {
    lines_.push_back(std::move(line));
    if (lines_.size() == kLinesPerWrite) Flush();
  }

 private:
  void Flush() {
    AddReportLines(lines_);
    lines_.clear();
  }
  std::vector<std::string> lines_;
};

// Copies the cash book into "Cbase.rpt" block by block and hands every
// booking to `each` in file order. The report works on exactly these bytes;
// a copy that cannot be created only leaves the work file out.
// `ahead` sees each booking a few bookings before `each` does, so that the
// memory `each` will need can be fetched meanwhile.
template <class Each, class Ahead>
void CopyAndScan(dos::RecordFile& cash, Each each, Ahead ahead) {
  constexpr size_t kAhead = 8 * CashBookRecord::kSize;
  dos::RecordFile copy;
  const bool copying = copy.CreateNew(files::kCashBookReport, CashBookRecord::kSize, 0644);
  ForEachBlock(cash, 0, cash.Count(), [&](int64_t, Bytes block) {
    if (copying) copy.AppendBlock(block);
    for (size_t at = 0; at < std::min(kAhead, block.size()); at += CashBookRecord::kSize)
      ahead(BookingBytes{block.data() + at});
    for (size_t at = 0; at < block.size(); at += CashBookRecord::kSize) {
      if (at + kAhead < block.size()) ahead(BookingBytes{block.data() + at + kAhead});
      each(BookingBytes{block.data() + at});
    }
  });
  if (copying) copy.Close();
}
template <class Each> void CopyAndScan(dos::RecordFile& cash, Each each) {
  CopyAndScan(cash, each, [](const BookingBytes&) {});
}

bool InMonth(std::string_view date, std::string_view month) { return TextPart(date, 3, 7) == month; }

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
// The products themselves form an open-addressing table, each one's text
// beside its sums in one cache line, so a booking touches one line of it.
class Grouping {
 public:
  enum Outcome { Started, Joined, Skipped };
  Outcome Add(const BookingBytes& b) {
    const std::string_view text = b.Text();
    if (text.empty()) return Skipped;
    if ((order_.size() + 1) * 2 > slots_.size()) Grow();
    const uint64_t hash = HashText(text);
    for (size_t i = hash & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      Product& p = slots_[i];
      if (p.length == 0) {
        p.hash = hash;
        p.length = static_cast<uint8_t>(text.size());
        std::memcpy(p.text, text.data(), text.size());
        p.gross = b.Amount();
        p.quantity = b.Quantity();
        p.vatRate = b.VatRate();
        order_.push_back(static_cast<uint32_t>(i));
        return Started;
      }
      if (p.hash == hash && p.Text() == text) {
        p.gross += b.Amount();
        p.quantity += b.Quantity();
        return Joined;
      }
    }
  }
  // Asks for the slot a booking's text starts at, ahead of its Add.
  void Prefetch(const BookingBytes& b) const {
    const std::string_view text = b.Text();
    if (!slots_.empty() && !text.empty()) __builtin_prefetch(&slots_[HashText(text) & (slots_.size() - 1)]);
  }
  // Product lines, then the underscore, "SUMMEN" and blank lines.
  ReportTotals Write(const std::string& currency, Document& doc) const {
    ReportTotals totals;
    for (const uint32_t i : order_) {
      const Product& p = slots_[i];
      const double net = AddToTotals(totals, p.gross, p.vatRate);
      doc.Add(std::string(p.Text()) + "  " + ReportQuantityText(static_cast<int32_t>(p.quantity)) + "x         " +
              ReportAmountText(net, currency) + "  " + ReportAmountText(p.gross, currency));
    }
    doc.Add(kUnderscores);
    doc.Add(kSumsLead + ReportAmountText(totals.net, currency) + "  " + ReportAmountText(totals.gross, currency));
    doc.Add(" ");
    return totals;
  }

 private:
  // A booking's text is at most 30 bytes (its field's size); length 0 marks
  // a free slot, as empty texts are never grouped.
  struct alignas(64) Product {
    uint64_t hash = 0;
    double gross = 0;
    int64_t quantity = 0;
    int16_t vatRate = 0;
    uint8_t length = 0;
    char text[30] = {};
    std::string_view Text() const { return {text, length}; }
  };
  static uint64_t HashText(std::string_view text) {
    uint64_t words[4] = {};
    std::memcpy(words, text.data(), std::min<size_t>(text.size(), sizeof words));
    uint64_t h = text.size() * 0x9E3779B97F4A7C15ull;
    for (const uint64_t w : words) {
      h = (h ^ w) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    return h;
  }
  // Twice the slots; the products keep their order of first booking.
  void Grow() {
    platform::LargeVector<Product> old(slots_.empty() ? 64 : slots_.size() * 2);
    old.swap(slots_);
    std::vector<uint32_t> order;
    order.reserve(order_.size());
    for (const uint32_t from : order_) {
      size_t i = old[from].hash & (slots_.size() - 1);
      while (slots_[i].length != 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = old[from];
      order.push_back(static_cast<uint32_t>(i));
    }
    order_.swap(order);
  }
  platform::LargeVector<Product> slots_;  // huge pages: few TLB misses on a large table
  std::vector<uint32_t> order_;
};

void VatLine(const ReportTotals& totals, const std::string& currency, Document& doc) {
  doc.Add("Mehrwertsteuer:  7%=" + ReportAmountText(totals.vat7, currency) +
          "  16%=" + ReportAmountText(totals.vat16, currency));
}

void MonthlyReportLines(dos::RecordFile& cash, const std::string& month, const std::string& currency) {
  Document doc;
  for (const std::string& title : {kMonthTitle + month, std::string(" "), kProductHeader}) doc.Add(title);
  Grouping products;
  CopyAndScan(
      cash, [&](const BookingBytes& b) {
        if (InMonth(b.Date(), month)) products.Add(b);
      },
      [&](const BookingBytes& b) { products.Prefetch(b); });
  VatLine(products.Write(currency, doc), currency, doc);
}

void DailyReportLines(dos::RecordFile& cash, const std::string& day, const std::string& currency) {
  Document doc;
  const std::string titles[] = {"Verkado" + std::string(14, ' ') + "TAGESUMSATZBERICHT " + day, " ", kProductHeader};
  for (const std::string& title : titles) doc.Add(title);
  ReportTotals totals;
  const std::string gap(16, ' ');
  CopyAndScan(cash, [&](const BookingBytes& b) {
    if (b.Date() != day) return;
    const double amount = b.Amount();
    const double net = AddToTotals(totals, amount, b.VatRate());
    std::string line;
    line.reserve(76);
    line.append(b.Text()).append(gap).append(ReportAmountText(net, currency)).append("  ");
    line.append(ReportAmountText(amount, currency));
    doc.Add(std::move(line));
  });
  doc.Add(kUnderscores);
  doc.Add(kSumsLead + ReportAmountText(totals.net, currency) + "  " + ReportAmountText(totals.gross, currency));
  doc.Add(" ");
  VatLine(totals, currency, doc);
}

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
    CopyAndScan(cash, [](const BookingBytes&) {});
    return;
  }
  // Users whose upper-cased names are equal share their bookings: each later
  // one sees only the bookings the earlier ones did not count.
  std::vector<std::string> signs;
  signs.reserve(users.size());
  std::unordered_map<std::string_view, std::vector<size_t>> bySign;
  for (size_t u = 0; u < users.size(); ++u) {
    signs.push_back(UpperText(users[u].name));
    bySign[signs.back()].push_back(u);
  }
  std::vector<Grouping> groupings(users.size());
  CopyAndScan(
      cash,
      [&](const BookingBytes& b) {
        if (!InMonth(b.Date(), month)) return;
        const auto it = bySign.find(b.Sign());
        if (it == bySign.end()) return;
        for (const size_t u : it->second)
          if (groupings[u].Add(b) != Grouping::Started) break;
      },
      [&](const BookingBytes& b) {
        const auto it = bySign.find(b.Sign());
        if (it != bySign.end()) groupings[it->second.front()].Prefetch(b);
      });
  for (size_t u = 0; u < users.size(); ++u) {
    doc.Add(UserLine(users[u]));
    doc.Add(kProductHeader);
    groupings[u].Write(currency, doc);
  }
}

void WorkingTimeReportLines(dos::RecordFile& cash, const std::string& month) {
  CopyAndScan(cash, [](const BookingBytes&) {});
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
    default: CopyAndScan(cash, [](const BookingBytes&) {}); break;
  }
  cash.Close();
  return true;
}

}  // namespace verkado
