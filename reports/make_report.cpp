// The report generator: the cash book copied to "Cbase.rpt" and turned into
// the monthly, per-employee, daily and working-time reports of the store.
#include <string>
#include <unordered_map>
#include <vector>

#include "common/records.h"
#include "common/reportstore.h"
#include "common/texts.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "reports/record_bytes.h"
#include "reports/reports.h"
#include "reports/text_parts.h"

namespace verkado {
namespace {

const std::string kProductHeader = "PRODUKT" + std::string(40, ' ') + "Preis netto  Preis incl.Mwst";
const std::string kUnderscores(76, '_');  // stored as 75
const std::string kSumsLead = "SUMMEN" + std::string(40, ' ');
const std::string kMonthTitle = "VerkReport" + std::string(18, ' ') + "MONATSREPORT ";

using Lines = std::vector<std::string>;

// A product of kinds 1 and 2: its first booking of the month and the sums.
struct Product {
  int64_t first = 0;
  double gross = 0;
  int64_t quantity = 0;
  int16_t vatRate = 0;
};

// Reads the cash book whole and writes its copy "Cbase.rpt"; the report then
// works on these bytes. False when there is no cash book.
bool CopyCashBook(BookingBlock& book) {
  dos::RecordFile cash;
  if (!cash.Open(kCashBookName, CashBookRecord::kSize)) return false;
  cash.ReadBlock(0, cash.Count(), book.bytes);
  cash.Close();
  dos::RecordFile copy;
  if (copy.Create(kReportCopyName, CashBookRecord::kSize)) {
    copy.AppendBlock(book.bytes);
    copy.Close();
  }
  return true;
}

bool InMonth(std::string_view date, std::string_view month) { return TextPart(date, 3, 7) == month; }

YearMonth CurrentMonth() {
  const platform::DateTime now = platform::Now();
  return {now.year, now.month};
}

std::string ReportMonth(const BookingBlock& book) {
  const YearMonth now = CurrentMonth();
  const std::string current = MonthText(now);
  // An empty cash book has no oldest booking: the current month it is.
  if (book.Count() == 0 || InMonth(book[0].Date(), current)) return current;
  const std::string_view first = book[0].Date();
  return MonthText(ChooseMonth({NumberOr0(TextPart(first, 6, 4)), NumberOr0(TextPart(first, 3, 2))}, now));
}

// The bookings of the month in file order.
std::vector<int64_t> MonthBookings(const BookingBlock& book, std::string_view month) {
  std::vector<int64_t> found;
  for (int64_t i = 0; i < book.Count(); ++i)
    if (InMonth(book[i].Date(), month)) found.push_back(i);
  return found;
}

// Groups the candidate bookings by their text in the order of each text's
// first booking. A booking added to an earlier one is marked counted and
// never starts or joins a product again: the effect of emptying its text in
// the copy, found in one pass through a table instead of a search per booking.
std::vector<Product> GroupProducts(const BookingBlock& book, const std::vector<int64_t>& candidates,
                                   std::vector<uint8_t>& counted) {
  std::vector<Product> products;
  std::unordered_map<std::string_view, size_t> byText;
  byText.reserve(candidates.size() / 4 + 16);
  for (const int64_t i : candidates) {
    const BookingBytes b = book[i];
    if (counted[i] || b.Text().empty()) continue;
    const auto [it, isNew] = byText.try_emplace(b.Text(), products.size());
    if (isNew) {
      products.push_back({i, b.Amount(), b.Quantity(), b.VatRate()});
    } else {
      Product& p = products[it->second];
      p.gross += b.Amount();
      p.quantity += b.Quantity();
      counted[i] = 1;
    }
  }
  return products;
}

void ProductLines(const BookingBlock& book, const std::vector<Product>& products, ReportTotals& totals,
                  const std::string& currency, Lines& lines) {
  for (const Product& p : products) {
    const double net = AddToTotals(totals, p.gross, p.vatRate);
    lines.push_back(std::string(book[p.first].Text()) + "  " +
                    ReportQuantityText(static_cast<int32_t>(p.quantity)) + "x         " +
                    ReportAmountText(net, currency) + "  " + ReportAmountText(p.gross, currency));
  }
}

void SumLines(const ReportTotals& totals, const std::string& currency, Lines& lines) {
  lines.push_back(kUnderscores);
  lines.push_back(kSumsLead + ReportAmountText(totals.net, currency) + "  " +
                  ReportAmountText(totals.gross, currency));
  lines.push_back(" ");
}

void VatLine(const ReportTotals& totals, const std::string& currency, Lines& lines) {
  lines.push_back("Mehrwertsteuer:  7%=" + ReportAmountText(totals.vat7, currency) +
                  "  16%=" + ReportAmountText(totals.vat16, currency));
}

void MonthlyLines(const BookingBlock& book, const std::string& month, const std::string& currency,
                  Lines& lines) {
  lines = {kMonthTitle + month, " ", kProductHeader};
  std::vector<uint8_t> counted(static_cast<size_t>(book.Count()), 0);
  ReportTotals totals;
  ProductLines(book, GroupProducts(book, MonthBookings(book, month), counted), totals, currency, lines);
  SumLines(totals, currency, lines);
  VatLine(totals, currency, lines);
}

void DailyLines(const BookingBlock& book, const std::string& day, const std::string& currency,
                Lines& lines) {
  lines = {"Verkado" + std::string(14, ' ') + "TAGESUMSATZBERICHT " + day, " ", kProductHeader};
  ReportTotals totals;
  for (int64_t i = 0; i < book.Count(); ++i) {
    const BookingBytes b = book[i];
    if (b.Date() != day) continue;
    const double amount = b.Amount();
    const double net = AddToTotals(totals, amount, b.VatRate());
    lines.push_back(std::string(b.Text()) + std::string(16, ' ') + ReportAmountText(net, currency) + "  " +
                    ReportAmountText(amount, currency));
  }
  SumLines(totals, currency, lines);
  VatLine(totals, currency, lines);
}

// The user list for kinds 2 and 4; the message when it is missing.
bool ReadUsers(std::vector<UserRecord>& users) {
  dos::RecordFile file;
  if (!file.Open("usrdat.sdb", UserRecord::kSize)) {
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

void EmployeeLines(const BookingBlock& book, const std::string& month, const std::string& currency,
                   Lines& lines) {
  lines = {kMonthTitle + month + " (Umsatz pro Mitarbeiter)", " "};
  std::vector<UserRecord> users;
  if (!ReadUsers(users)) return;
  // The month's bookings by the name that signed them, in file order.
  std::unordered_map<std::string_view, std::vector<int64_t>> bySign;
  for (const int64_t i : MonthBookings(book, month)) bySign[book[i].Sign()].push_back(i);
  std::vector<uint8_t> counted(static_cast<size_t>(book.Count()), 0);
  const std::vector<int64_t> none;
  for (const UserRecord& user : users) {
    lines.push_back(UserLine(user));
    lines.push_back(kProductHeader);
    const std::string sign = UpperText(user.name);
    const auto it = bySign.find(sign);
    ReportTotals totals;
    ProductLines(book, GroupProducts(book, it == bySign.end() ? none : it->second, counted), totals,
                 currency, lines);
    SumLines(totals, currency, lines);
  }
}

void WorkingTimeLines(const std::string& month, Lines& lines) {
  lines = {"VerkReport" + std::string(15, ' ') + "MONATSREPORT " + month + " (Arbeitszeit/Mitarbeiter)", "  ",
           "Datenbasis: An-und Abmeldung via Verkado bis " + DateText() + "/" + TimeText() + " Uhr", "  "};
  std::vector<UserRecord> users;
  if (!ReadUsers(users)) return;
  for (const UserRecord& user : users) {
    lines.push_back(UserLine(user));
    lines.push_back("ARBEITSZEIT: " + MonthlyWorkingTime(user.number, month));
    lines.push_back("  ");
  }
}

}  // namespace

std::string MonthText(YearMonth m) { return TwoDigits(m.month) + "." + std::to_string(m.year); }

bool MakeReport(int kind) {
  BookingBlock book;
  if (!CopyCashBook(book)) {
    platform::WriteLn();
    platform::WriteLn(" * * * * VerkReport Version 1.0 * * * Keine Ums\x84tze erfasst... * * * * ");
    platform::Flush();
    return false;
  }
  const std::string period = kind == DailyReport ? DateText() : ReportMonth(book);
  const std::string currency = ReportCurrencyText();
  Lines lines;
  switch (kind) {
    case MonthlyReport: MonthlyLines(book, period, currency, lines); break;
    case EmployeeReport: EmployeeLines(book, period, currency, lines); break;
    case DailyReport: DailyLines(book, period, currency, lines); break;
    case WorkingTimeReport: WorkingTimeLines(period, lines); break;
    default: break;
  }
  StartReport();
  AddReportLines(lines);
  EndReport();
  return true;
}

}  // namespace verkado
