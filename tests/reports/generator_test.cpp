// The report generator: the four kinds as golden documents, the month choice,
// the text forms and arithmetic, the working time and the failure paths.
#include <filesystem>

#include "common/filenames.h"
#include "common/texts.h"
#include "common/users.h"
#include "report_fixture.h"
#include "tests/support/fault_seam.h"
#include "reports/make_report.h"
#include "reports/month_choice.h"
#include "reports/report_texts.h"
#include "reports/working_time.h"

namespace verkado::testing {
namespace {

using platform::headless::PushExtended;
using platform::headless::PushKeys;

// Uses ReportTest's set-up and helpers, such as StoreText, StoreLines, Golden and RowShows,
// unchanged.
class GeneratorTest : public ReportTest {};

TEST_F(GeneratorTest, MonthlyReportGroupsProductsAndSumsVat) {
  // Several products appear more than once, at VAT rates of 7, 16 and 19, and some bookings carry
  // other dates. Grouping, sums or month filtering that change show up as a difference from
  // monthly.txt.
  WriteRecords<CashBookRecord>(
      "CBASE2.SDB",
      {Booking(Name30("Seife"), 4.28, 2, 7), Booking(Name30("Brot"), 10.70, 1, 7),
       Booking(Name30("Seife"), 2.14, 1, 7, "01.06.2000"), Booking(Name30("Wein"), 11.90, 1, 19),
       Booking(Name30("Seife"), 8.56, 4, 16, "30.06.2000"), Booking(Name30("Seife"), 99, 9, 7, "20.05.2000"),
       Booking(Name30("Tee"), 11.60, 2, 16)});
  ASSERT_TRUE(MakeReport(MonthlyReport));
  EXPECT_EQ(StoreText(), Golden("monthly.txt"));
  // The copy is the whole cash book; the cash book itself is untouched.
  EXPECT_EQ(Slurp(dos::ExistingPath(files::kCashBookReport)), Slurp("CBASE2.SDB"));
}

// A work file left by an earlier run, in every state it may be found in:
// afterwards it is a file of its own holding exactly the cash book, whatever
// shares its name or bytes is untouched, and the report is the same.
TEST_F(GeneratorTest, WorkFileOfAnEarlierRunEndsAsTheCashBook) {
  // 20000 bookings over 97 names, with prices 0.0 to 29.9, quantities 1 to 3 and VAT alternating
  // between 7 and 16. For i = 301: "Artikel 10", price 0.1, quantity 2, VAT 7.
  std::vector<CashBookRecord> bookings;
  for (int i = 0; i < 20000; ++i)  // more than one block of the scan
    bookings.push_back(Booking(Name30("Artikel " + std::to_string(i % 97)), (i % 300) / 10.0, 1 + i % 3, i % 2 ? 7 : 16));
  WriteRecords<CashBookRecord>("CBASE2.SDB", bookings);
  const std::string cash = Slurp("CBASE2.SDB");
  // The first run, with no work file, gives the report that every later case must reproduce.
  ASSERT_TRUE(MakeReport(MonthlyReport));
  const std::string report = StoreText();
  constexpr size_t kSize = CashBookRecord::kSize;
  // A copy of the cash book with the last byte of one record flipped, so the two differ inside
  // that record only.
  const auto changedAt = [&](size_t record) {
    std::string bytes = cash;
    bytes[record * kSize + kSize - 1] ^= 1;
    return bytes;
  };
  // The first 15000 records: the other file that a hard or symbolic link under the work name
  // points to.
  const std::string other = cash.substr(0, 15000 * kSize);  // what a second name holds
  struct Case {
    const char* what;
    std::string bytes;  // the old work file
    // Own and Private are plain files with mode 0644 and 0600. HardLink and SymLink put the work
    // name onto OTHER.SDB.
    enum { Own, HardLink, SymLink, Private } kind;
    bool inPlace;  // the old file is kept and brought up to date
  };
  // Only own 0644 files no longer than the cash book, and without a broken tail, are brought up to
  // date in place, even when a record differs. A longer file, a broken tail, a link or a private
  // file is replaced instead, and the old file keeps its bytes.
  const Case cases[] = {
      {"none", "", Case::Own, false},
      {"the same", cash, Case::Own, true},
      {"a shorter one, ending in the second block", cash.substr(0, 12000 * kSize), Case::Own, true},
      {"changed in the second block", changedAt(15000), Case::Own, true},
      {"changed in the first record", changedAt(0), Case::Own, true},
      {"longer than the cash book", cash + cash.substr(0, 5 * kSize), Case::Own, false},
      {"with a broken tail", cash.substr(0, 100 * kSize + 7), Case::Own, false},
      {"a second name of another file", other, Case::HardLink, false},
      {"a link to another file", other, Case::SymLink, false},
      {"private", cash.substr(0, 100 * kSize), Case::Private, false},
  };
  const std::string work = std::string(files::kCashBookReport);
  for (const Case& c : cases) {
    // Both names are removed in every round, so no case inherits the previous case's files.
    std::filesystem::remove(work);
    std::filesystem::remove("OTHER.SDB");
    if (c.kind == Case::HardLink || c.kind == Case::SymLink) {
      Spit("OTHER.SDB", c.bytes);
      if (c.kind == Case::HardLink) std::filesystem::create_hard_link("OTHER.SDB", work);
      else std::filesystem::create_symlink("OTHER.SDB", work);
    } else if (std::string_view(c.what) != "none") {
      Spit(work, c.bytes);
      std::filesystem::permissions(work, c.kind == Case::Private ? std::filesystem::perms::owner_read |
                                                                       std::filesystem::perms::owner_write
                                                                 : std::filesystem::perms(0644));
    }
    // Opened before the report runs, so if the generator puts a new file under the name, this
    // stream still reads the old one. When there was no old file the stream fails and the check
    // below is skipped.
    std::ifstream old(work, std::ios::binary);  // reads what stands in the old file afterwards
    ASSERT_TRUE(MakeReport(MonthlyReport)) << c.what;
    EXPECT_EQ(StoreText(), report) << c.what;
    if (old) {
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), c.inPlace ? cash : c.bytes) << c.what;
    }
    const std::string path = dos::ExistingPath(files::kCashBookReport);
    // Whatever was there before, the work file ends holding the cash book as a plain 0644 file
    // with one link.
    EXPECT_EQ(Slurp(path), cash) << c.what;
    const auto status = std::filesystem::symlink_status(path);
    EXPECT_TRUE(std::filesystem::is_regular_file(status)) << c.what;
    EXPECT_EQ(status.permissions() & std::filesystem::perms::all, std::filesystem::perms(0644)) << c.what;
    EXPECT_EQ(std::filesystem::hard_link_count(path), 1u) << c.what;
    // The file behind a link must keep its own contents.
    if (c.kind == Case::HardLink || c.kind == Case::SymLink) {
      EXPECT_EQ(Slurp("OTHER.SDB"), other) << c.what;
    }
  }
}

// The work copy is written on a thread of its own: a disk that fills up
// there ends the report with the error, in every kind, and nothing waits.
TEST_F(GeneratorTest, AWorkCopyThatCannotBeWrittenEndsTheReportWithTheError) {
  // 30000 bookings by a single user, so that the work copy's writes are spread over several scan
  // blocks.
  std::vector<CashBookRecord> bookings;
  for (int i = 0; i < 30000; ++i)  // four blocks of the scan
    bookings.push_back(Booking(Name30("Artikel " + std::to_string(i % 97)), 1.5, 1, 7, "20.06.2000", "ANNA"));
  WriteRecords<CashBookRecord>("CBASE2.SDB", bookings);
  WriteRecords<UserRecord>("USRDAT.SDB", {User("0", "Anna", "Anna")});
  for (const int kind : {MonthlyReport, EmployeeReport, DailyReport, WorkingTimeReport}) {
    for (const int write : {1, 3}) {
      const std::string old = dos::ExistingPath(files::kCashBookReport);
      if (!old.empty()) std::filesystem::remove(old);  // written anew, so every write is made
      faults::Start();
      // For each report kind, first the first write and then the third write of the work file hits
      // a full disk.
      faults::FillDiskAt(std::string(files::kCashBookReport), write, 100);
      // The IoError must come out of MakeReport rather than a false return. Because the test goes
      // on to the next case, nothing is left waiting on the writing thread.
      EXPECT_THROW(MakeReport(kind), dos::IoError) << "kind " << kind << ", write " << write;
      faults::Stop();
    }
  }
}

TEST_F(GeneratorTest, EmployeeReportListsEveryUserAlsoWithoutBookings) {
  // A booking whose name starts with '#' and whose operator is marked as cancelled is among them.
  // One user has no bookings and must still be listed. Another user's code is stored in lower case
  // while the bookings carry it in upper case.
  WriteRecords<CashBookRecord>(
      "CBASE2.SDB",
      {Booking(Name30("Seife"), 4.28, 2, 7, "20.06.2000", "ANNA"),
       Booking(Name30("Seife"), 5.00, 1, 16, "20.06.2000", "CARL"),
       Booking(Name30("Seife"), 2.14, 1, 7, "21.06.2000", "ANNA"),
       Booking("#" + Name30("Brot"), 0, 1, 7, "20.06.2000", "ANNA(BELEGSTORNO)"),
       Booking(Name30("Tee"), 11.60, 2, 16, "20.06.2000", "ANNA")});
  WriteRecords<UserRecord>("USRDAT.SDB",
                           {User("0", "Anna", "Anna"), User("1", "Bernd", "Bernd"), User("2", "Carl", "carl")});
  ASSERT_TRUE(MakeReport(EmployeeReport));
  EXPECT_EQ(StoreText(), Golden("employee.txt"));
}

TEST_F(GeneratorTest, DailyReportListsEveryBookingOfTheDayIncludingCancelled) {
  // One booking lies on another day and is left out. The cancelled booking with amount 0 and the
  // return with a negative quantity are listed.
  WriteRecords<CashBookRecord>(
      "CBASE2.SDB",
      {Booking(Name30("Seife"), 4.28, 2, 7, "19.06.2000"), Booking(Name30("Seife"), 4.28, 2, 7),
       Booking("#" + Name30("Brot"), 0, 1, 7, "20.06.2000", "ANNA(BELEGSTORNO)"),
       Booking(Name30("Seife"), -2.14, -1, 7), Booking(Name30("Tee"), 11.60, 2, 16)});
  // The configuration has CRLF line ends and sets the currency, so daily.txt shows amounts in EUR.
  std::ofstream("verkado.ini") << "farbe=1\r\nbetrag=EUR\r\n";
  ASSERT_TRUE(MakeReport(DailyReport));
  EXPECT_EQ(StoreText(), Golden("daily.txt"));
}

// Twenty days of 8 hours in the report month give 160 hours, and the day in another month is not
// counted. The second user has one short day and one day without a logout.
TEST_F(GeneratorTest, WorkingTimeReportWith160Hours) {
  WriteRecords<CashBookRecord>("CBASE2.SDB", {Booking(Name30("Seife"), 4.28, 2, 7)});
  WriteRecords<UserRecord>("USRDAT.SDB", {User("0", "Anna", "Anna"), User("1", "Bernd", "Bernd")});
  std::vector<TimeRecord> days;
  for (int d = 1; d <= 20; ++d)  // 20 days of 8 hours
    days.push_back({"0", TwoDigits(d) + ".06.2000", "08:00:00", "16:00:00", "07:30:00", "0", 0});
  days.push_back({"0", "21.05.2000", "08:00:00", "16:00:00", "07:30:00", "0", 0});  // other month
  days.push_back({"1", "02.06.2000", "09:15:00", "10:00:00", "00:45:00", "0", 0});
  days.push_back({"1", "03.06.2000", "09:00:00", "", "00:00:00", "0", 0});  // no logout yet
  WriteRecords<TimeRecord>("TBASE.SDB", days);
  ASSERT_TRUE(MakeReport(WorkingTimeReport));
  EXPECT_EQ(StoreText(), Golden("working_time.txt"));
}

TEST_F(GeneratorTest, WorkingTimeFigures) {
  WriteRecords<TimeRecord>("TBASE.SDB", {{"7", "01.06.2000", "08:00:00", "08:59:00", "00:59:00", "0", 0},
                                         {"7", "02.06.2000", "10:00:00", "", "00:00:00", "0", 0},
                                         {"7", "03.06.2000", "xx:00:00", "00:01:00", "00:01:00", "0", 0}});
  // The usage times add up as 00:59:00 + 00:01:00 = 01:00:00, and the day without a logout adds
  // nothing. The work time also shows one hour, written with a comma as 1,00 in decimal hours.
  EXPECT_EQ(MonthlyWorkingTime("7", "06.2000"), "01:00 h (1,00 h) / 01:00:00 Verkado-Nutzung");
  // A month without any records gives all zeros.
  EXPECT_EQ(MonthlyWorkingTime("7", "07.2000"), "00:00 h (0,00 h) / 00:00:00 Verkado-Nutzung");
  std::filesystem::remove("TBASE.SDB");  // created empty when missing
  EXPECT_EQ(MonthlyWorkingTime("7", "06.2000"), "00:00 h (0,00 h) / 00:00:00 Verkado-Nutzung");
  // The file is recreated on demand, and dos::FileExists finds it under a name of different case.
  EXPECT_TRUE(dos::FileExists("Tbase.SDB"));
}

TEST_F(GeneratorTest, EmptyCashBookGivesTitlesAndZeroTotals) {
  WriteRecords<CashBookRecord>("CBASE2.SDB", {});
  WriteRecords<UserRecord>("USRDAT.SDB", {User("0", "Anna", "Anna")});
  const std::string zero = "   0.00 DM ";
  // The empty monthly report shows 0.00 in both the net and the gross column after a 40-space gap,
  // then a VAT line for 7% and 16%.
  const std::string sums = "SUMMEN" + std::string(40, ' ') + zero + "  " + zero;
  const std::string header = "PRODUKT" + std::string(40, ' ') + "Preis netto  Preis incl.Mwst";
  ASSERT_TRUE(MakeReport(MonthlyReport));
  EXPECT_EQ(StoreLines(),
            (std::vector<std::string>{"VerkReport                  MONATSREPORT 06.2000", " ", header,
                                      std::string(75, '_'), sums, " ",
                                      "Mehrwertsteuer:  7%=" + zero + "  16%=" + zero}));
  ASSERT_TRUE(MakeReport(EmployeeReport));
  EXPECT_EQ(StoreLines(), (std::vector<std::string>{
                              "VerkReport                  MONATSREPORT 06.2000 (Umsatz pro Mitarbeiter)", " ",
                              "Benutzer:Anna, Anna", header, std::string(75, '_'), sums, " "}));
  ASSERT_TRUE(MakeReport(WorkingTimeReport));
  // The working-time report has seven lines, and the one at index 5 carries the zero time.
  EXPECT_EQ(StoreLines().size(), 7u);
  EXPECT_EQ(StoreLines()[5], "ARBEITSZEIT: 00:00 h (0,00 h) / 00:00:00 Verkado-Nutzung");
}

TEST_F(GeneratorTest, NoCashBookKeepsTheStoreAndSaysSo) {
  // Stores a one-line report so that the test can show it is not overwritten.
  StartReport();
  AddReportLine("alt");
  EndReport();
  // With no cash book, MakeReport returns false, keeps the stored report and shows the message in
  // row 2.
  EXPECT_FALSE(MakeReport(MonthlyReport));
  EXPECT_EQ(StoreLines(), std::vector<std::string>{"alt"});
  EXPECT_TRUE(RowShows(1, 2, " * * * * VerkReport Version 1.0 * * * Keine Ums\x84tze erfasst... * * * * "));
}

TEST_F(GeneratorTest, NoUserFileLeavesTheTitleLinesAfterEnter) {
  WriteRecords<CashBookRecord>("CBASE2.SDB", {Booking(Name30("Seife"), 4.28, 2, 7)});
  // The report shows the message and waits for Enter: the 'x' is read and ignored, and both keys
  // are used up.
  PushKeys("x\r");
  ASSERT_TRUE(MakeReport(EmployeeReport));
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
  // Only the two title lines remain in the store.
  EXPECT_EQ(StoreLines().size(), 2u);
  EXPECT_TRUE(RowShows(1, 2, "VerkReport: Eine ben\x94tigte Datei wurde nicht gefunden:[userdat.SDB]"));
}

TEST_F(GeneratorTest, OlderFirstBookingAsksForTheMonth) {
  WriteRecords<CashBookRecord>("CBASE2.SDB", {Booking(Name30("Alt"), 1, 1, 7, "15.03.1999"),
                                              Booking(Name30("Neu"), 2, 1, 7, "15.12.1999")});
  // From 06.2000 down six months to 12.1999, a further Down and Up again.
  for (int i = 0; i < 7; ++i) PushExtended(platform::key::Down);
  PushExtended(platform::key::Up);
  PushKeys("\r");
  ASSERT_TRUE(MakeReport(MonthlyReport));
  EXPECT_EQ(StoreLines()[0], "VerkReport                  MONATSREPORT 12.1999");
  EXPECT_EQ(StoreLines()[3].substr(0, 3), "Neu");
  // The prompt and the chosen month stand at column 21, in rows 11 and 12.
  EXPECT_TRUE(RowShows(21, 11, "Bitte w\x84hlen Sie den gew\x81nschten Monat:"));
  EXPECT_TRUE(RowShows(21, 12, "          MONAT 12.1999<=-\x12"));
}

TEST(MonthChoice, StaysBetweenTheOldestBookingAndNow) {
  const YearMonth lower{1999, 3}, upper{2000, 6};
  struct Case { YearMonth from; unsigned char key; YearMonth to; };
  // Up and Down cross year ends in both directions. Up at the upper bound and Down at the lower
  // bound keep the month, and any other key leaves it as it is.
  const Case cases[] = {
      {{1999, 12}, platform::key::Up, {2000, 1}},   {{2000, 1}, platform::key::Down, {1999, 12}},
      {{2000, 6}, platform::key::Up, {2000, 6}},    {{1999, 3}, platform::key::Down, {1999, 3}},
      {{1999, 5}, platform::key::Down, {1999, 4}},  {{2000, 5}, 'x', {2000, 5}},
  };
  for (const Case& c : cases) {
    const YearMonth got = StepMonth(c.from, c.key, lower, upper);
    EXPECT_EQ(MonthText(got), MonthText(c.to)) << MonthText(c.from) << " key " << int(c.key);
  }
}

TEST(ReportTexts, AmountAndQuantityForms) {
  // Amounts get two decimals and are right-aligned to seven characters before the currency text;
  // wider values print in full. Quantities are padded with zeros to four digits, and longer ones
  // print whole.
  EXPECT_EQ(ReportAmountText(12.5, " DM "), "  12.50 DM ");
  EXPECT_EQ(ReportAmountText(-3, " EUR"), "  -3.00 EUR");
  EXPECT_EQ(ReportAmountText(12345.678, " DM "), "12345.68 DM ");
  EXPECT_EQ(ReportQuantityText(7), "0007");
  EXPECT_EQ(ReportQuantityText(123), "0123");
  EXPECT_EQ(ReportQuantityText(1234), "1234");
  EXPECT_EQ(ReportQuantityText(54321), "54321");
}

TEST(ReportTexts, NetGrossAndVat) {
  ReportTotals t;
  // AddToTotals returns the net of a gross amount: 10.70 at 7% gives 10.00 and adds 0.70 VAT, and
  // 11.60 at 16% gives 10.00 and adds 1.60.
  EXPECT_NEAR(AddToTotals(t, 10.70, 7), 10.00, 1e-9);
  EXPECT_NEAR(t.vat7, 0.70, 1e-9);
  EXPECT_NEAR(AddToTotals(t, 11.60, 16), 10.00, 1e-9);
  EXPECT_NEAR(t.vat16, 1.60, 1e-9);
  EXPECT_NEAR(AddToTotals(t, 11.90, 19), 10.00, 1e-9);  // counted, but in no VAT total
  EXPECT_NEAR(AddToTotals(t, 0.125, 0), 0.13, 1e-9);    // rounded to cents, half away from zero
  EXPECT_NEAR(AddToTotals(t, -0.125, 0), -0.13, 1e-9);
  // The two ±0.125 bookings cancel out, so the gross is the sum of the three others. The net is 3
  // × 10.00 = 30.00.
  EXPECT_NEAR(t.gross, 10.70 + 11.60 + 11.90, 1e-9);
  EXPECT_NEAR(t.net, 30.00, 1e-9);
  EXPECT_NEAR(t.vat7, 0.70, 1e-9);
  EXPECT_NEAR(t.vat16, 1.60, 1e-9);
}

TEST(ReportTexts, CurrencyFromTheBetraLine) {
  TempDir dir;
  // Without a configuration file, and without a "betra" line, the currency stays " DM ".
  EXPECT_EQ(ReportCurrencyText(), " DM ");  // no configuration file
  const std::pair<const char*, const char*> cases[] = {
      {"farbe=1\r\n", " DM "},  // no "betra" line
      {"betrag=DM              [EUR]\r\n", " DM "},
      {"betrag=EUR\r\n", " EUR"},
      {"betrag=DM\r\nbetrag=EUR\r\n", " EUR"},  // the last line counts
  };
  for (const auto& [ini, currency] : cases) {
    Spit("verkado.ini", ini);
    EXPECT_EQ(ReportCurrencyText(), currency) << ini;
  }
}

}  // namespace
}  // namespace verkado::testing
