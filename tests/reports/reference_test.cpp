// Kinds 1 to 3 against a plain reference: the grouping done literally on a
// copy of the cash book, each joined booking's text emptied in the copy, on
// random cash books that cross the generator's read blocks.
#include <random>

#include "common/texts.h"
#include "report_fixture.h"
#include "reports/make_report.h"
#include "reports/report_texts.h"

namespace verkado::testing {
namespace {

class ReferenceTest : public ReportTest {};

// The monthly and employee references count only bookings whose month and year equal this text.
constexpr const char* kMonth = "06.2000";
// The daily reference lists only bookings whose date equals this text exactly.
constexpr const char* kDay = "20.06.2000";
const std::string kHeader = "PRODUKT" + std::string(40, ' ') + "Preis netto  Preis incl.Mwst";

// Report lines are compared cut to 75 characters; for example, an 80-character product line loses
// its last 5, and shorter lines pass unchanged.
std::string Cut(std::string line) {
  if (line.size() > 75) line.resize(75);
  return line;
}

// Texts that share long beginnings, differ only late or only in length, the
// empty text and a full 30 characters.
std::vector<CashBookRecord> RandomCashBook(uint32_t seed, int count, const std::vector<std::string>& signs) {
  // A seeded generator makes each cash book reproducible, so a failing seed reported by the test
  // can be rerun.
  std::mt19937 random(seed);
  // The empty text is never listed by the grouping, which skips empty texts, but it still shows in
  // the daily report.
  std::vector<std::string> texts = {"", std::string(30, 'W'), std::string(29, 'W'), "#Storno"};
  // Name30 blank-fills each name to 30 characters.
  for (int i = 0; i < 40; ++i) texts.push_back(Name30("Artikel " + std::to_string(i)));
  // These are 5 to 24 B's, each one a prefix of all the longer ones.
  for (int i = 0; i < 20; ++i) texts.push_back(std::string(static_cast<size_t>(i) + 5, 'B'));
  // These are 24 A's plus six digits from 100000 to 100019: 30 characters each, differing only in
  // the last two.
  for (int i = 0; i < 20; ++i) texts.push_back(std::string(24, 'A') + std::to_string(100000 + i));
  // 01.06 and 30.06 fall in the month but not on the day, 20.05.2000 and 20.06.1999 fall outside
  // the month, and 19.06 is the day before.
  const char* dates[] = {kDay, "01.06.2000", "30.06.2000", "20.05.2000", "20.06.1999", "19.06.2000"};
  // Rates 0 and 19 are booked too, but VatLine only reports the 7% and 16% sums.
  const int vats[] = {7, 16, 19, 0, 7, 16};
  std::vector<CashBookRecord> book;
  for (int i = 0; i < count; ++i) {
    const std::string& text = texts[random() % texts.size()];
    // This gives -50000 to 150000 cents, that is -500.00 to 1500.00, and on about one draw in
    // seven an extra 0.005 to reach half cents.
    const double amount = (static_cast<int>(random() % 200001) - 50000) / 100.0 + (random() % 7 == 0 ? 0.005 : 0);
    // Quantities run from -2 to 6, so zero and negative quantities occur.
    const int quantity = static_cast<int>(random() % 9) - 2;
    // The first booking is always on kDay, so the daily report lists at least one line.
    book.push_back(Booking(text, amount, quantity, vats[random() % 6], i == 0 ? kDay : dates[random() % 6],
                           signs[random() % signs.size()]));
  }
  return book;
}

std::string AmountPair(double net, double gross, const std::string& currency) {
  return ReportAmountText(net, currency) + "  " + ReportAmountText(gross, currency);
}

// The product lines of one grouping over `copy`, literally: each booking
// that starts a product collects every later one of its text and empties it.
template <class Counts>
void ReferenceProducts(std::vector<CashBookRecord>& copy, Counts counts, const std::string& currency,
                       std::vector<std::string>& lines, ReportTotals& totals) {
  for (size_t i = 0; i < copy.size(); ++i) {
    // A booking already joined to an earlier product has an emptied text and is skipped here, as
    // is one with an empty text of its own.
    if (!counts(copy[i]) || copy[i].text.empty()) continue;
    double gross = copy[i].amount;
    int32_t quantity = copy[i].quantity;
    for (size_t j = i + 1; j < copy.size(); ++j) {
      // Only bookings this grouping counts are joined; a booking of another user or month keeps
      // its text for its own grouping.
      if (!counts(copy[j]) || copy[j].text != copy[i].text) continue;
      gross += copy[j].amount;
      quantity += copy[j].quantity;
      // Emptying the text marks the booking as joined, so the outer loop does not start a second
      // product with it.
      copy[j].text.clear();
    }
    // The product's net and the sums use the VAT rate of its first booking; a later booking of the
    // same text at 16% is still taxed at the first one's 7%.
    const double net = AddToTotals(totals, gross, copy[i].vatRate);
    lines.push_back(Cut(copy[i].text + "  " + ReportQuantityText(quantity) + "x         " +
                        AmountPair(net, gross, currency)));
  }
  lines.push_back(std::string(75, '_'));
  lines.push_back(Cut("SUMMEN" + std::string(40, ' ') + AmountPair(totals.net, totals.gross, currency)));
  lines.push_back(" ");
}

std::string VatLine(const ReportTotals& t, const std::string& currency) {
  return Cut("Mehrwertsteuer:  7%=" + ReportAmountText(t.vat7, currency) + "  16%=" +
             ReportAmountText(t.vat16, currency));
}

// Characters 3 to 9 of "dd.mm.yyyy" are compared; for example, "20.06.1999" gives "06.1999" and is
// left out, and a date shorter than 10 characters never counts.
bool InMonth(const CashBookRecord& b) { return b.date.size() >= 10 && b.date.substr(3, 7) == kMonth; }

// The copy is taken by value, so emptying texts leaves the caller's book untouched.
std::vector<std::string> ReferenceMonthly(std::vector<CashBookRecord> copy, const std::string& currency) {
  std::vector<std::string> lines = {Cut("VerkReport" + std::string(18, ' ') + "MONATSREPORT " + kMonth), " ", kHeader};
  ReportTotals totals;
  ReferenceProducts(copy, InMonth, currency, lines, totals);
  lines.push_back(VatLine(totals, currency));
  return lines;
}

// One copy serves all users; since only joined bookings are emptied, a later user with the same
// upper-cased name sees each product's first booking again, on its own.
std::vector<std::string> ReferenceEmployee(std::vector<CashBookRecord> copy, const std::vector<UserRecord>& users,
                                           const std::string& currency) {
  std::vector<std::string> lines = {
      Cut("VerkReport" + std::string(18, ' ') + "MONATSREPORT " + kMonth + " (Umsatz pro Mitarbeiter)"), " "};
  for (const UserRecord& user : users) {
    lines.push_back(Cut("Benutzer:" + user.firstName + ", " + user.name));
    lines.push_back(kHeader);
    // Signs are matched against the upper-cased name, so "carl" matches CARL, while DORA and
    // "ANNA(BELEGSTORNO)" match no user.
    const std::string sign = UpperText(user.name);
    // Totals start fresh for each user, and no VAT line follows a user's sums.
    ReportTotals totals;
    ReferenceProducts(copy, [&](const CashBookRecord& b) { return InMonth(b) && b.sign == sign; }, currency, lines,
                      totals);
  }
  return lines;
}

std::vector<std::string> ReferenceDaily(const std::vector<CashBookRecord>& book, const std::string& currency) {
  std::vector<std::string> lines = {Cut("Verkado" + std::string(14, ' ') + "TAGESUMSATZBERICHT " + kDay), " ", kHeader};
  ReportTotals totals;
  // There is no grouping: every booking of the day makes its own line, with no quantity.
  for (const CashBookRecord& b : book) {
    if (b.date != kDay) continue;
    const double net = AddToTotals(totals, b.amount, b.vatRate);
    lines.push_back(Cut(b.text + std::string(16, ' ') + AmountPair(net, b.amount, currency)));
  }
  lines.push_back(std::string(75, '_'));
  lines.push_back(Cut("SUMMEN" + std::string(40, ' ') + AmountPair(totals.net, totals.gross, currency)));
  lines.push_back(" ");
  lines.push_back(VatLine(totals, currency));
  return lines;
}

// The records as the cash book holds them (texts cut to their fields).
std::vector<CashBookRecord> Stored(const std::vector<CashBookRecord>& book) {
  // Writing and reading back yields the records as stored, with texts cut to their fields, so the
  // references see what the generator reads.
  WriteRecords<CashBookRecord>("CBASE2.SDB", book);
  return ReadRecords<CashBookRecord>("CBASE2.SDB");
}

TEST_F(ReferenceTest, KindsOneToThreeEqualTheLiteralGroupingOnRandomCashBooks) {
  // Users with the same upper-cased name share their bookings; one sign
  // belongs to nobody.
  const std::vector<UserRecord> users = {User("0", "Anna", "Anna"), User("1", "Bernd", "Bernd"),
                                         User("2", "Anna", "ANNA"), User("3", "Carl", "carl"),
                                         User("4", "Anna", "anna")};
  const std::vector<std::string> signs = {"ANNA", "BERND", "CARL", "DORA", "ANNA(BELEGSTORNO)"};
  WriteRecords<UserRecord>("USRDAT.SDB", users);
  const std::string currency = ReportCurrencyText();
  for (const auto& [seed, count] : {std::pair{1u, 300}, {2u, 2000}, {3u, 23000}}) {
    // The references are given the stored book, not the generated one.
    const std::vector<CashBookRecord> book = Stored(RandomCashBook(seed, count, signs));
    // The test stops on a failed report, since the store would still hold the previous report's
    // lines.
    ASSERT_TRUE(MakeReport(MonthlyReport));
    EXPECT_EQ(StoreLines(), ReferenceMonthly(book, currency)) << "monthly, seed " << seed;
    ASSERT_TRUE(MakeReport(EmployeeReport));
    EXPECT_EQ(StoreLines(), ReferenceEmployee(book, users, currency)) << "employee, seed " << seed;
    ASSERT_TRUE(MakeReport(DailyReport));
    EXPECT_EQ(StoreLines(), ReferenceDaily(book, currency)) << "daily, seed " << seed;
  }
}

}  // namespace
}  // namespace verkado::testing
