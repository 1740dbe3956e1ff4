// A sale that cannot be booked is refused whole; a sale cut short by a power
// cut or a full disk at any write is given back or completed by the next
// start, exactly once; booking numbers pass over a damaged record.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/cashbook.h"
#include "common/customers.h"
#include "common/records.h"
#include "common/users.h"
#include "journal/journal_file.h"
#include "journal/verify.h"
#include "pos/article_search.h"
#include "pos/basket_entry.h"
#include "pos/basket_view.h"
#include "pos/cancellation.h"
#include "pos/checkout.h"
#include "pos/fiscal_entries.h"
#include "pos/recovery.h"
#include "pos/sale_journal.h"
#include "pos/shutdown.h"
#include "sale_fixture.h"
#include "tests/support/fault_seam.h"
#include "tests/support/shop_files.h"

namespace verkado::testing {
namespace {

using platform::headless::PushKeys;
namespace fs = std::filesystem;


class RecoveryTest : public SaleTest {
 protected:
  void SetUp() override {
    SaleTest::SetUp();
    printer_ = dir_.string() + ".printer";
    ::setenv("VERKADO_LPT1", printer_.c_str(), 1);
    Settings& s = settings();
    s.rabatt = false;
    s.barcodeautoeinzel = true;
    s.warenwirtschaft = true;
    s.abschluss = true;
    s.optimierung = true;
    s.wechselgeld = 2;
    std::vector<ArticleRecord> master;
    for (int i = 1; i <= 12; ++i)
      master.push_back(Article(std::to_string(i), Name30("Artikel " + std::to_string(i)), 1.5 + i, 20));
    Master(master);
    UserTurnoverRecord t;
    t.date = "15.07.2000";
    t.userNumber = "0007";
    dos::RecordFile turnover;
    ASSERT_TRUE(turnover.Create("USERX1.SDB", UserTurnoverRecord::kSize));
    turnover.Append(Encode(t));
    turnover.Sync();
    turnover.Close();
    ArticleFile().Sync();
    start_ = Stock();
  }
  void TearDown() override {
    StopStockJournal();
    EndSaleJournal();
    ::unsetenv("VERKADO_LPT1");
    fs::remove(printer_);
    SaleTest::TearDown();
  }

  static std::map<std::string, int> Stock() {
    std::map<std::string, int> stock;
    for (const ArticleRecord& a : verkado::testing::ReadRecords<ArticleRecord>("ABASE.SDB")) stock[a.name] += a.stock;
    return stock;
  }
  static void Sell(const std::string& number) {
    session().entry = "#" + number;
    SearchArticle(session().entry);
    AcceptArticle();
  }
  static void DrainKeys() {
    while (platform::headless::PendingKeys() > 0) platform::ReadKey();
  }
  // Two lines, paid with 50; the key after the payment ends the change display.
  static bool SellTwoAndCheckOut() {
    StartStockJournal();
    Sell("11");
    Sell("12");
    session().basketNotEmpty = BasketCount() > 0;
    if (!session().basketNotEmpty) return true;
    ShowBasket();
    PushKeys("50\rx");
    const bool booked = Checkout();
    DrainKeys();
    return booked;
  }
  // The shop of `clean` in place of the test's, as a till that just started.
  void FreshShop(const fs::path& clean) {
    StopStockJournal();
    EndSaleJournal();
    CloseEventLog();  // the log of the shop before goes with it
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path());
    fs::copy(clean, dir_, fs::copy_options::recursive);
    ArticleFile() = dos::RecordFile();
    ASSERT_TRUE(OpenEventLog());
    ASSERT_TRUE(StartBasket());
    session().basketNotEmpty = false;
    session().partner = Partner{};
  }
  // What a restart does with the shop as it is on disk now.
  static void Restart() {
    StopStockJournal();
    ArticleFile() = dos::RecordFile();
    BasketFile() = dos::RecordFile();
    CustomerFile() = dos::RecordFile();
    UserFile() = dos::RecordFile();
    TurnoverFile() = dos::RecordFile();
    ASSERT_TRUE(OpenEventLog());
    DrainKeys();
    PushKeys("N");  // no receipt again, or the key that closes the box
    RecoverInterruptedSale();
    DrainKeys();
  }
  static int CsvLines(const std::string& kind) {
    int lines = 0;
    for (const auto& e : fs::recursive_directory_iterator(".")) {
      if (!e.is_regular_file() || e.path().filename().string().rfind(kind, 0) != 0) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::string line;
      bool first = true;
      while (std::getline(in, line)) {
        if (first) {
          EXPECT_EQ(line.rfind("Datum;Buchungszeit;", 0), 0u) << e.path() << " without its header";
        }
        lines += first ? 0 : 1;
        first = false;
      }
    }
    return lines;
  }
  // Stock + booked = start; each booking once in each booking file; the
  // turnover counts the receipt once; whole records; no journal left.
  void ExpectConsistentShop(const std::string& where) {
    const std::vector<CashBookRecord> book = verkado::testing::ReadRecords<CashBookRecord>("CBASE2.SDB");
    std::map<std::string, int> booked;
    for (size_t i = 0; i < book.size(); ++i) {
      booked[book[i].text] += book[i].quantity;
      EXPECT_EQ(BookingSequence(book[i].bookingNumber), static_cast<int32_t>(i)) << where;
    }
    for (const auto& [name, stock] : Stock()) EXPECT_EQ(stock + booked[name], start_[name]) << name << " " << where;
    EXPECT_EQ(CsvLines("BD"), static_cast<int>(book.size())) << where;
    EXPECT_EQ(CsvLines("BM"), static_cast<int>(book.size())) << where;
    const std::vector<UserTurnoverRecord> t = verkado::testing::ReadRecords<UserTurnoverRecord>("USERX1.SDB");
    ASSERT_EQ(t.size(), 1u) << where;
    EXPECT_EQ(t[0].salesCount, book.empty() ? 0 : 1) << where;
    for (const char* f : {"ABASE.SDB", "USERX1.SDB", "CBASE2.SDB"})
      if (dos::FileExists(f)) {
        EXPECT_EQ(dos::FileSize(f) % (f[0] == 'A' ? 102 : f[0] == 'U' ? 24 : 110), 0) << f;
      }
    EXPECT_FALSE(dos::FileExists(kSaleJournal)) << where;
    // Every booking has its journal entry and every entry its booking.
    const journal::Verification v = journal::VerifyJournal(journal::ReadJournalBytes(), book);
    EXPECT_TRUE(v.Agrees()) << where << ": " << v.findings.size() << " findings, first kind "
                            << static_cast<int>(v.findings.empty() ? -1 : static_cast<int>(v.findings[0].kind));
    EXPECT_EQ(v.bookings, static_cast<int64_t>(book.size())) << where;
  }

  // A sale of one "Artikel 11", booked, and then the till died: the journal
  // holds the stock change and the plan, the cash book the booking only, the
  // fiscal journal nothing of the sale's entry (or, with `tornFiscalEntry`,
  // its first bytes).
  void BookedSaleCutShort(bool tornFiscalEntry = false) {
    dos::RecordFile book;
    const SalePlan plan = JournaledSaleOfOne(book);
    if (tornFiscalEntry)
      std::ofstream(std::string(journal::kJournalFile), std::ios::binary) << plan.fiscal.line.substr(0, 20);
    AppendBookings(book, plan.bookings);
    book.Close();
    StopStockJournal();
    ArticleFile() = dos::RecordFile();
    ASSERT_TRUE(OpenEventLog());
  }
  // The same sale up to its plan in the journal: nothing of it booked yet.
  SalePlan JournaledSaleOfOne(dos::RecordFile& book) {
    StartStockJournal();
    Sell("11");
    session().basketNotEmpty = true;
    EXPECT_TRUE(OpenCashBook(book));
    SalePlan plan;
    plan.bookings = PlanBookings(book, SaleLines(), "Anna", "0703050915072000", platform::Now());
    EXPECT_TRUE(EnsureTurnoverFile());
    plan.turnover = PlanTurnover(12.5, "0007", "15.07.2000");
    TurnoverFile().Close();
    plan.bookingFiles = PlanBookingFiles(SaleLines(), false, platform::Now());
    plan.receipt.receiptNumber = "0703050915072000";
    plan.receipt.saleTotal = 12.5;
    plan.receipt.lines = SaleLines();
    session().receiptNumber = "0703050915072000";
    plan.fiscal = *journal::PlanEntry(SaleEntry(plan.bookings, plan.receipt.lines));
    JournalPlan(plan);
    return plan;
  }
  // Changes one character inside the first journal line of each kind named
  // ("S", "B", "F", "K", "u", "R", "E"), as a bad sector would.
  static void DamageJournal(const std::vector<std::string>& kinds) {
    std::string text = ReadFile(kSaleJournal);
    for (const std::string& kind : kinds) {
      size_t at = text.compare(0, kind.size() + 1, kind + ";") == 0 ? 0 : text.find("\n" + kind + ";");
      ASSERT_NE(at, std::string::npos) << kind;
      if (at > 0) ++at;
      const size_t end = text.find('\r', at);
      ASSERT_NE(end, std::string::npos) << kind;
      char& c = text[at + (end - at) / 2];
      c = c == '0' ? '1' : '0';
    }
    std::ofstream(dos::ExistingPath(kSaleJournal), std::ios::binary | std::ios::trunc) << text;
  }
  static std::string Box() {
    std::string box;
    for (int r = 16; r <= 19; ++r) box += Row(r) + "|";
    return box;
  }

  std::string printer_;
  std::map<std::string, int> start_;
};

// The disk fills up in the middle of the cash book's append: nothing of it
// stays, and the sale is refused as for an unwritable cash book.
TEST_F(RecoveryTest, FullDiskDuringTheBookingRefusesTheSaleWhole) {
  const fs::path clean = dir_.string() + ".clean";
  fs::remove_all(clean);
  fs::copy(dir_, clean, fs::copy_options::recursive);
  for (const int kept : {0, 26, static_cast<int>(CashBookRecord::kSize) + 26}) {
    SCOPED_TRACE(kept);
    FreshShop(clean);
    StartStockJournal();
    Sell("11");
    Sell("12");
    session().basketNotEmpty = true;
    ShowBasket();
    faults::Start();
    faults::FillDiskAt("CBASE2.SDB", 1, kept);
    PushKeys("50\r ");
    bool booked = true;
    EXPECT_NO_THROW(booked = Checkout());
    faults::Stop();
    EXPECT_FALSE(booked);
    EXPECT_NE(Box().find("VERKAUF NICHT GEBUCHT!"), std::string::npos) << Box();
    EXPECT_EQ(dos::FileSize("CBASE2.SDB"), 0);
    EXPECT_FALSE(fs::exists(printer_));
    EXPECT_EQ(BasketCount(), 2);
    EXPECT_EQ(verkado::testing::ReadRecords<UserTurnoverRecord>("USERX1.SDB")[0].salesCount, 0);
    EXPECT_EQ(CsvLines("BD") + CsvLines("BM"), 0);
    Restart();  // the cashier ends the till hard: the stock comes back
    ExpectConsistentShop("after the refused sale");
  }
  fs::remove_all(clean);
}

// The system itself fills up in the middle of the cash book's append (a
// file size limit stands in for the disk): the append is undone whole and
// the sale refused; after the next start the stock is back.
TEST_F(RecoveryTest, DiskFullOfTheSystemDuringTheBookingLeavesNoTornRecord) {
  dos::RecordFile book;
  ASSERT_TRUE(OpenCashBook(book));
  const BookingPlan earlier =
      PlanBookings(book, std::vector<BasketRecord>(100, Line("Alt", 1, 1)), "Anna", "1", platform::Now());
  for (const CashBookRecord& r : earlier.records) book.Append(Encode(r));
  book.Close();
  const int64_t size = dos::FileSize("CBASE2.SDB");
  StartStockJournal();
  Sell("11");
  Sell("12");
  session().basketNotEmpty = true;
  ShowBasket();
  PushKeys("50\r ");
  ASSERT_LT(dos::FileSize(kSaleJournal) + 4096, size);  // the journal's plan still fits
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit full = old;
  full.rlim_cur = static_cast<rlim_t>(size + CashBookRecord::kSize + 26);  // one booking and a bit
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
  bool booked = true;
  EXPECT_NO_THROW(booked = Checkout());
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(booked);
  EXPECT_NE(Box().find("VERKAUF NICHT GEBUCHT!"), std::string::npos) << Box();
  EXPECT_EQ(dos::FileSize("CBASE2.SDB"), size);
  EXPECT_FALSE(fs::exists(printer_));
  Restart();
  EXPECT_EQ(Stock(), start_);
  EXPECT_EQ(dos::FileSize("CBASE2.SDB"), size);
}

// A broken tail of the cash book (a crash in the middle of an append) is
// cut at start and logged; the next booking follows the whole records.
TEST_F(RecoveryTest, BrokenCashBookTailIsCutAtStart) {
  dos::RecordFile book;
  ASSERT_TRUE(OpenCashBook(book));
  book.AppendBlock(Encode(PlanBookings(book, {Line("Seife", 1, 1)}, "Anna", "1", platform::Now()).records[0]));
  book.Close();
  std::ofstream(dos::ExistingPath("CBASE2.SDB"), std::ios::binary | std::ios::app) << std::string(26, '\x55');
  Restart();
  EXPECT_EQ(dos::FileSize("CBASE2.SDB"), static_cast<int64_t>(CashBookRecord::kSize));
  EXPECT_NE(ShopLog().find(";001;FEHLER: CBASE2.SDB unvollstaendiger Satz am Ende entfernt, Bytes:;26;"),
            std::string::npos)
      << ShopLog();
  EXPECT_NE(ReadFile("fehler.txt").find("CBASE2.SDB unvollstaendiger Satz"), std::string::npos);
}

// A damaged journal of a booked sale: whatever entry is damaged, no stock
// comes back; what the whole entries say is completed; the cashier is told,
// the damage logged and the journal kept aside.
TEST_F(RecoveryTest, DamagedJournalOfABookedSaleNeverGivesStockBack) {
  const fs::path clean = dir_.string() + ".clean";
  fs::remove_all(clean);
  fs::copy(dir_, clean, fs::copy_options::recursive);
  const std::vector<std::vector<std::string>> damages = {{"S"}, {"B"}, {"F"}, {"K"}, {"u"}, {"R"}, {"E"}, {"B", "R"}};
  for (const auto& damaged : damages) {
    SCOPED_TRACE(damaged.front() + (damaged.size() > 1 ? "+" + damaged.back() : ""));
    FreshShop(clean);
    BookedSaleCutShort();
    DamageJournal(damaged);
    Restart();
    EXPECT_EQ(Stock()[Name30("Artikel 11")], 19);
    EXPECT_EQ(verkado::testing::ReadRecords<CashBookRecord>("CBASE2.SDB").size(), 1u);
    // What a damaged entry of the plan said is lost (F: a booking file's
    // lines, u: the turnover); with B and R gone nothing can be completed.
    const std::string& first = damaged.front();
    if (damaged.size() == 1 && first != "F" && first != "u") ExpectConsistentShop("after the recovery");
    if (first == "F") {
      EXPECT_EQ(CsvLines("BM"), 1);
    }
    if (first == "u") {
      EXPECT_EQ(CsvLines("BD") + CsvLines("BM"), 2);
    }
    EXPECT_NE(Box().find("besch\x84" "digt"), std::string::npos) << Box();
    EXPECT_NE(ShopLog().find(";902;Verkaufsjournal VERKAUF.JNL beschaedigt;"), std::string::npos) << ShopLog();
    EXPECT_TRUE(dos::FileExists(kDamagedJournal));
    EXPECT_FALSE(dos::FileExists(kSaleJournal));
  }
  fs::remove_all(clean);
}

// A journal entry is sealed like the till seals it (FNV-1a of the body).
std::string SealedLine(const std::string& body) {
  uint32_t h = 2166136261u;
  for (unsigned char c : body) h = (h ^ c) * 16777619u;
  char seal[9];
  std::snprintf(seal, sizeof seal, "%08x", h);
  return body + ";" + seal + "\r\n";
}

std::string HexOf(const std::string& s) {
  std::string out;
  char b[3];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

// Booking-file entries whose place is not one the till makes are refused:
// nothing is written outside the shop, whatever the journal says.
TEST_F(RecoveryTest, JournalPathsAreNeverTrusted) {
  const fs::path outside = dir_.string() + ".evil";
  fs::remove_all(outside);
  BookedSaleCutShort();
  const std::string text = ReadFile(kSaleJournal);
  std::string forged;
  for (const std::string& path : {outside.string() + "/BD150700.csv", std::string("../x/BD150700.csv"),
                                  outside.string() + ".csv", std::string("2000/07/../../BM0700.csv")}) {
    const std::string name = path.substr(path.rfind('/') + 1);
    forged += SealedLine("F;" + HexOf(path) + ";" + HexOf(name) + ";" + HexOf("Tagesbuchung") + ";" +
                         HexOf("x\r\ny") + ";-1;" + HexOf("forged\r\n"));
  }
  const size_t k = text.find("\nK;") + 1;
  std::ofstream(dos::ExistingPath(kSaleJournal), std::ios::binary | std::ios::trunc)
      << text.substr(0, k) + forged + text.substr(k);
  fs::create_directories(outside);
  Restart();
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::exists(outside.string() + ".csv"));
  EXPECT_FALSE(fs::exists("x"));
  EXPECT_EQ(ReadFile("2000/07/BD150700.csv").find("forged"), std::string::npos);
  EXPECT_EQ(ReadFile("2000/07/BM0700.csv").find("forged"), std::string::npos);
  ExpectConsistentShop("after the recovery");  // the genuine entries are completed
  EXPECT_TRUE(dos::FileExists(kDamagedJournal));
  fs::remove_all(outside);
}

// The plan and its end mark go to disk in one write and one flush. A power
// cut during that flush can leave a later page of the file on disk without
// an earlier one, so the end mark counts only for the plan before it as it
// was written; a journal of an older till, its plan flushed before a bare
// end mark, still counts.
TEST_F(RecoveryTest, EndMarkCountsOnlyForTheWholePlanWrittenWithIt) {
  dos::RecordFile book;
  const SalePlan plan = JournaledSaleOfOne(book);
  book.Close();
  EndSaleJournal();
  faults::Start();
  JournalPlan(plan);  // a journal made afresh by the plan
  EXPECT_EQ(faults::StepsOf(dos::FileOp::Write), 1);
  EXPECT_EQ(faults::StepsOf(dos::FileOp::Flush), 1);
  EXPECT_EQ(faults::StepsOf(dos::FileOp::FlushDir), 1);
  faults::Stop();
  const std::string written = ReadFile(kSaleJournal);
  const auto lineOf = [&](const std::string& kind, size_t nth = 0) {
    size_t at = written.find(kind + ";");
    for (size_t i = 0; i < nth; ++i) at = written.find("\n" + kind + ";", at) + 1;
    return std::pair(at, written.find("\r\n", at) + 2 - at);  // start and length with the line end
  };
  const auto [f1, f1Size] = lineOf("F");
  const auto [f2, f2Size] = lineOf("F", 1);
  const auto [k, kSize] = lineOf("K");
  const auto [e, eSize] = lineOf("E");
  ASSERT_NE(f1, f2);
  struct Case {
    const char* what;
    std::string journal;
    bool planWhole;
  };
  std::string zeros = written, swapped = written, missing = written, bare = written;
  std::fill_n(zeros.begin() + static_cast<long>(f1), f1Size - 2, '\0');  // a page that never reached the disk
  swapped.replace(f1, f1Size, written.substr(f2, f2Size));                // a line of another place
  missing.erase(k, kSize);
  bare.replace(e, eSize, SealedLine("E"));
  const std::vector<Case> cases = {{"as written", written, true},
                                   {"a line of zeros", zeros, false},
                                   {"a sealed line in place of another", swapped, false},
                                   {"a line missing", missing, false},
                                   {"an older till's bare end mark", bare, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dos::ExistingPath(kSaleJournal), std::ios::binary | std::ios::trunc) << c.journal;
    const JournalContents j = ReadSaleJournal();
    EXPECT_EQ(j.planComplete, c.planWhole);
    EXPECT_EQ(j.damaged == 0, c.planWhole) << j.damaged;
    if (c.planWhole) {
      EXPECT_EQ(j.plan.receipt.receiptNumber, plan.receipt.receiptNumber);
      EXPECT_EQ(j.plan.bookingFiles.size(), plan.bookingFiles.size());
    }
  }
}

// A damaged stock entry of an unbooked sale: the whole entries still give
// their stock back, the cashier is asked to check the rest.
TEST_F(RecoveryTest, DamagedJournalOfAnUnbookedSaleGivesBackWhatItCan) {
  StartStockJournal();
  Sell("11");
  Sell("12");
  Sell("10");
  DamageJournal({"S"});  // the first, "Artikel 11"
  Restart();
  EXPECT_EQ(Stock()[Name30("Artikel 12")], 20);
  EXPECT_EQ(Stock()[Name30("Artikel 10")], 20);
  EXPECT_EQ(Stock()[Name30("Artikel 11")], 19);  // its entry is lost: not guessed
  EXPECT_NE(Box().find("Journal besch\x84" "digt! Nicht gebucht."), std::string::npos) << Box();
  EXPECT_NE(Box().find("pr\x81" "fen"), std::string::npos) << Box();
  EXPECT_TRUE(dos::FileExists(kDamagedJournal));
}

// A basket file that cannot be made: the line is refused with a message
// naming the file, its stock stays, and no scratch file is left.
TEST_F(RecoveryTest, UnwritableBasketRefusesTheLineAndKeepsTheStock) {
  BasketFile().Close();
  fs::remove(dos::ExistingPath("WARENKRB.TMP"));
  fs::create_directory("WARENKRB.TMP");
  EXPECT_FALSE(StartBasket());
  StartStockJournal();
  EXPECT_NO_THROW(Sell("11"));
  EXPECT_EQ(Stock()[Name30("Artikel 11")], 20);
  EXPECT_EQ(BasketCount(), 0);
  EXPECT_NE(Row(7).find("Artikel nicht aufgenommen, Bestand unver\x84ndert! (WARENKRB.TMP)"), std::string::npos)
      << Row(7);
  EXPECT_TRUE(dos::ExistingPath("KORB.TMP").empty());
}

// A line whose amount the 6-byte real cannot hold is refused before any
// stock is taken; the till goes on.
TEST_F(RecoveryTest, LineBeyondTheRealsRangeIsRefusedBeforeTheStock) {
  settings().barcodeautoeinzel = false;
  WriteArticle(12, Article("13", Name30("Gold"), 1e37, 30));
  for (const double price : {1e37, 1.7e38}) {
    WriteArticle(12, Article("13", Name30("Gold"), price, 30));
    StartStockJournal();
    PushKeys("20\r");
    EXPECT_NO_THROW(Sell("13"));
    EXPECT_EQ(ReadArticle(12).stock, 30) << price;
    EXPECT_EQ(BasketCount(), 0);
    EXPECT_NE(Row(7).find("(Betrag zu gro\xe1)"), std::string::npos) << Row(7);
  }
  PushKeys("2\r");
  Sell("11");  // the till goes on
  EXPECT_EQ(BasketCount(), 1);
  EXPECT_EQ(Stock()[Name30("Artikel 11")], 18);
}

// Nothing readable under the journal's name: nothing is given back or
// booked, and the cashier hears that the journal was not usable.
TEST_F(RecoveryTest, UnusableJournalIsReportedAndSetAside) {
  for (const std::string kind : {"empty", "foreign", "directory"}) {
    SCOPED_TRACE(kind);
    if (kind == "directory")
      fs::create_directory(kSaleJournal);
    else
      std::ofstream(kSaleJournal, std::ios::binary) << (kind == "empty" ? "" : "Einkaufsliste\r\nBrot;2\r\n");
    Restart();
    EXPECT_EQ(Stock(), start_);
    EXPECT_NE(Box().find("VERKAUF.JNL ist"), std::string::npos) << Box();
    EXPECT_EQ(Box().find("0 Stk."), std::string::npos) << Box();
    EXPECT_TRUE(dos::ExistingPath(kSaleJournal).empty());
    StartStockJournal();
    Sell("11");  // the next sale journals afresh
    EXPECT_EQ(Stock()[Name30("Artikel 11")], 19);
    Restart();
    EXPECT_EQ(Stock(), start_);
    fs::remove_all(kDamagedJournal);
    fs::remove_all("VERKAUF.D01");
  }
}

// A cash book that cannot be written: the cashier is told, nothing is paid,
// printed, counted or written, and the basket stays for another try.
TEST_F(RecoveryTest, UnwritableCashBookRefusesTheSale) {
  fs::create_directory("CBASE2.SDB");  // opens for writing as nobody, root included
  StartStockJournal();
  Sell("11");
  Sell("12");
  session().basketNotEmpty = true;
  ShowBasket();
  PushKeys(" ");
  EXPECT_FALSE(Checkout());
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
  std::string box;
  for (int r = 16; r <= 18; ++r) box += Row(r);
  EXPECT_NE(box.find("VERKAUF NICHT GEBUCHT!"), std::string::npos) << box;
  EXPECT_NE(box.find("Der Warenkorb bleibt."), std::string::npos) << box;
  EXPECT_FALSE(fs::exists(printer_));
  EXPECT_EQ(BasketCount(), 2);
  EXPECT_EQ(verkado::testing::ReadRecords<UserTurnoverRecord>("USERX1.SDB")[0].salesCount, 0);
  EXPECT_EQ(CsvLines("BD") + CsvLines("BM"), 0);
  EXPECT_EQ(ShopLog().find(";005;"), std::string::npos) << ShopLog();
  EXPECT_NE(ShopLog().find(";008;Verkauf nicht gebucht: CBASE2.SDB nicht beschreibbar;"), std::string::npos);
  EXPECT_NE(ReadFile("fehler.txt").find("FEHLER: Kassenbuch CBASE2.SDB nicht beschreibbar"), std::string::npos);
}

// A journal that cannot be written refuses the sale as the cash book does.
TEST_F(RecoveryTest, UnwritableJournalRefusesTheSale) {
  fs::create_directory("FISKAL.JNL");
  StartStockJournal();
  Sell("11");
  session().basketNotEmpty = true;
  ShowBasket();
  PushKeys(" ");
  EXPECT_FALSE(Checkout());
  std::string box;
  for (int r = 16; r <= 18; ++r) box += Row(r);
  EXPECT_NE(box.find("FISKAL.JNL ist nicht beschreibbar."), std::string::npos) << box;
  EXPECT_FALSE(fs::exists(printer_));
  EXPECT_EQ(BasketCount(), 1);
  EXPECT_FALSE(dos::FileExists("CBASE2.SDB") && dos::FileSize("CBASE2.SDB") > 0);
  EXPECT_EQ(verkado::testing::ReadRecords<UserTurnoverRecord>("USERX1.SDB")[0].salesCount, 0);
  EXPECT_NE(ShopLog().find(";008;Verkauf nicht gebucht: FISKAL.JNL nicht beschreibbar;"), std::string::npos);
}

// A sale's entry holds what was booked and printed.
TEST_F(RecoveryTest, BookedSaleHasItsJournalEntry) {
  ASSERT_TRUE(SellTwoAndCheckOut());
  const std::string bytes = journal::ReadJournalBytes();
  const journal::ScanResult r = journal::ScanJournal(bytes, [](const journal::EntryView& e) {
    EXPECT_EQ(e.kind, "VERKAUF");
    EXPECT_EQ(journal::Unescape(e.user), "Anna");
    EXPECT_EQ(journal::Value(e.data, "bezahlt"), "50");
    EXPECT_EQ(journal::Value(e.data, "zahlbetrag"), "26");  // 12.5 + 13.5
    EXPECT_EQ(journal::RawValues(e.data, "b").size(), 2u);
  });
  EXPECT_EQ(r.entries, 1);
  EXPECT_TRUE(r.problems.empty());
  ExpectConsistentShop("after the sale");
}

// A journal with a torn end: reported at start, nothing cut off, the till
// goes on in a new segment after the last good entry.
TEST_F(RecoveryTest, DamagedJournalEndIsReportedAndANewSegmentBegun) {
  ASSERT_TRUE(SellTwoAndCheckOut());
  const std::string good = journal::ReadJournalBytes();
  std::ofstream(std::string(journal::kJournalFile), std::ios::binary | std::ios::app) << "2;2000-07-15T09:";
  PushKeys(" ");
  CheckFiscalJournalAtStart();
  EXPECT_NE(Row(16).find("JOURNAL FISKAL.JNL BESCH"), std::string::npos) << Row(16);
  EXPECT_NE(ShopLog().find(";903;Journal FISKAL.JNL beschaedigt ab Byte " + std::to_string(good.size()) +
                           ", neuer Abschnitt;1;"),
            std::string::npos)
      << ShopLog();
  const std::string after = journal::ReadJournalBytes();
  EXPECT_EQ(after.rfind(good + "2;2000-07-15T09:\n", 0), 0u);
  std::vector<std::string> kinds;
  const journal::ScanResult r =
      journal::ScanJournal(after, [&](const journal::EntryView& e) { kinds.emplace_back(e.kind); });
  EXPECT_EQ(kinds, (std::vector<std::string>{"VERKAUF", "SEGMENT", "START"}));
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].kind, journal::ProblemKind::Damaged);
  JournalEvent("ENDE", {});  // the till goes on in the new segment
  EXPECT_EQ(journal::VerifyJournal(journal::ReadJournalBytes(), verkado::testing::ReadRecords<CashBookRecord>("CBASE2.SDB")).findings.size(),
            1u);  // the break, and nothing else
}

TEST_F(RecoveryTest, UnbookedSaleGetsItsStockBackOnceAndSaysSo) {
  StartStockJournal();
  Sell("11");
  Sell("12");
  Sell("11");
  EXPECT_EQ(Stock()[Name30("Artikel 11")], 18);
  Restart();  // as after a kill: the journal is there, the basket unbooked
  ExpectConsistentShop("after the restart");
  EXPECT_NE(ShopLog().find(";900;Verkaufsabbruch: Bestand zurueckgebucht:Artikel 11;2;"), std::string::npos)
      << ShopLog();
  Restart();  // nothing is given twice
  EXPECT_EQ(Stock(), start_);
}

TEST_F(RecoveryTest, BookedSaleGetsItsFollowUpsAndReceiptOnce) {
  BookedSaleCutShort(true);
  PushKeys("J");
  EXPECT_TRUE(RecoverInterruptedSale());
  ExpectConsistentShop("after the recovery");
  EXPECT_NE(ShopLog().find(";901;Verkauf nachgebucht: Beleg 0703050915072000;Journal 1, Kassenbuch 0, Buchungsdateien 2"),
            std::string::npos)
      << ShopLog();
  std::ifstream in(printer_, std::ios::binary);
  const std::string printed((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(printed.find("#000703050915072000"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Artikel 11"), std::string::npos);
}

// A receipt reprinted at the next start, on a later day with nobody logged
// in, is byte for byte the receipt the sale printed: customer and seller
// number, date and advertising come from the journal's copy of the sale.
TEST_F(RecoveryTest, ReprintAfterACutEqualsTheReceiptTheSalePrinted) {
  settings().druckfunktion = true;
  Partner customer;
  customer.salutation = "Herr";
  customer.line2 = "Klaus Hoffmann";
  customer.line3 = "Hauptstr. 1";
  customer.line4 = "12345 Musterstadt";
  customer.customerNumber = 42;
  customer.customerNumberText = "42";
  customer.customerDiscount = 10;
  const auto printed = [&] {
    std::ifstream in(printer_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const auto atTheTill = [&] {
    platform::testclock::Set({2000, 7, 15, 9, 5, 3, 7, 6}, 0);
    session().currentUserNumber = "0007";
    session().advertising[0] = "Frische Milch jeden Tag";
  };
  const fs::path clean = dir_.string() + ".clean";
  fs::remove_all(clean);
  fs::copy(dir_, clean, fs::copy_options::recursive);
  FreshShop(clean);
  atTheTill();
  session().partner = customer;
  ASSERT_TRUE(SellTwoAndCheckOut());
  const std::string receipt = printed();
  ASSERT_NE(receipt.find("Kundennummer:42"), std::string::npos) << receipt;
  ASSERT_NE(receipt.find("Verk.Nr.:0007"), std::string::npos) << receipt;
  ASSERT_NE(receipt.find("Datum:15.07.2000"), std::string::npos) << receipt;
  int reprints = 0;
  faults::CutAtEveryStep(
      faults::CutKind::DiscardAll,
      [&] {
        FreshShop(clean);
        atTheTill();
        session().partner = customer;
        fs::remove(printer_);
      },
      [&] { SellTwoAndCheckOut(); },
      [&](bool) {
        fs::remove(printer_);
        platform::testclock::Set({2000, 7, 16, 8, 0, 0, 0, 0}, 0);
        session().currentUserNumber.clear();
        session().advertising[0].clear();
        StopStockJournal();
        ArticleFile() = dos::RecordFile();
        BasketFile() = dos::RecordFile();
        ASSERT_TRUE(OpenEventLog());
        DrainKeys();
        PushKeys("J");  // print again, or the key that closes the box
        RecoverInterruptedSale();
        DrainKeys();
        if (!fs::exists(printer_)) return;
        ++reprints;
        EXPECT_EQ(printed(), receipt);
      });
  EXPECT_GT(reprints, 0);
  fs::remove_all(clean);
}

TEST_F(RecoveryTest, DamagedLastBookingDoesNotRestartTheNumbers) {
  dos::RecordFile book;
  ASSERT_TRUE(OpenCashBook(book));
  CashBookRecord r;
  r.bookingNumber = "00000041/2000";
  book.Append(Encode(r));
  r.bookingNumber = "\x01\xff garbage";
  book.Append(Encode(r));
  const BookingPlan plan = PlanBookings(book, {Line("Seife", 1, 1), Line("Tee", 2, 1)}, "Anna", "1", platform::Now());
  ASSERT_EQ(plan.records.size(), 2u);
  EXPECT_EQ(plan.firstIndex, 2);
  EXPECT_EQ(plan.records[0].bookingNumber, "00000042/2000");
  EXPECT_EQ(plan.records[1].bookingNumber, "00000043/2000");
  EXPECT_NE(ShopLog().find(";001;FEHLER: CBASE2.SDB Satz beschaedigt, Nr.:;2;"), std::string::npos) << ShopLog();
}

TEST_F(RecoveryTest, FullDiskWhileALineIsEnteredKeepsTheStock) {
  StartStockJournal();
  Sell("11");
  faults::Start();
  faults::FailNth(dos::FileOp::Write, 1);  // the journal entry of the second line
  Sell("12");
  faults::Stop();
  EXPECT_EQ(BasketCount(), 1);
  EXPECT_EQ(Stock()[Name30("Artikel 12")], 20);
  EXPECT_NE(Row(7).find("Artikel nicht aufgenommen, Bestand unver\x84ndert!"), std::string::npos) << Row(7);
  Sell("12");  // the till goes on
  EXPECT_EQ(BasketCount(), 2);
}

// The power goes at every write of a sale, from the first line to the
// printed receipt; the next start leaves a consistent shop every time.
TEST_F(RecoveryTest, PowerCutAtEveryWriteOfASale) {
  const fs::path clean = dir_.string() + ".clean";
  fs::remove_all(clean);
  fs::copy(dir_, clean, fs::copy_options::recursive);
  int completed = 0;
  const int steps = faults::CutAtEveryStep(
      faults::CutKind::DiscardAll,
      [&] { FreshShop(clean); },
      [&] { SellTwoAndCheckOut(); },
      [&](bool done) {
        completed += done ? 1 : 0;
        // After the receipt the journal's deletion is on disk: the next
        // start has nothing to offer again.
        if (done) {
          EXPECT_FALSE(dos::FileExists(kSaleJournal));
        }
        Restart();
        ExpectConsistentShop("power cut at a step");
      });
  EXPECT_GT(steps, 20);
  EXPECT_EQ(completed, 1);
  fs::remove_all(clean);
}

// The first sale of a day makes its booking files (and of a month their
// directory): their names are flushed like the files, so a power cut after
// the sale keeps every line.
TEST_F(RecoveryTest, NewBookingFilesOutlastAPowerCut) {
  const platform::DateTime now = platform::Now();
  const std::string year = std::to_string(now.year);
  const std::string month = year + "/" + (now.month < 10 ? "0" : "") + std::to_string(now.month);
  fs::create_directories(month);
  faults::Start({".", year, month});  // the day's files are new in a tracked directory
  ASSERT_TRUE(SellTwoAndCheckOut());
  faults::CutPower();
  faults::Stop();
  Restart();
  ExpectConsistentShop("a power cut after the day's first sale");
}

// After the receipt the journal's flushed deletion tells the next start that
// it was printed; a journal that cannot be deleted then gets the printed mark,
// flushed, so that after a power cut the receipt is not offered again.
TEST_F(RecoveryTest, JournalNotDeletedAfterTheReceiptKeepsItsPrintedMark) {
  settings().druckfunktion = true;
  const fs::path clean = dir_.string() + ".clean";
  fs::remove_all(clean);
  fs::copy(dir_, clean, fs::copy_options::recursive);
  faults::Start();
  ASSERT_TRUE(SellTwoAndCheckOut());
  const int deletes = faults::StepsOf(dos::FileOp::Delete);  // the journal's is the last
  faults::Stop();
  FreshShop(clean);
  fs::remove(printer_);
  faults::Start();
  faults::FailNth(dos::FileOp::Delete, deletes);
  ASSERT_TRUE(SellTwoAndCheckOut());
  ASSERT_TRUE(fs::exists(printer_));
  faults::CutPower();
  faults::Stop();
  fs::remove(printer_);
  ASSERT_TRUE(dos::FileExists(kSaleJournal));  // its deletion was never flushed
  StopStockJournal();
  ArticleFile() = dos::RecordFile();
  BasketFile() = dos::RecordFile();
  ASSERT_TRUE(OpenEventLog());
  PushKeys("J");  // print again, were it offered
  EXPECT_TRUE(RecoverInterruptedSale());
  DrainKeys();
  EXPECT_FALSE(fs::exists(printer_));
  EXPECT_NE(Box().find("vollst\x84ndig"), std::string::npos) << Box();
  ExpectConsistentShop("after the recovery");
  fs::remove_all(clean);
}

// The power goes at every write of a receipt cancellation (Ctrl+F7): after
// the next start the receipt is cancelled in journal and cash book alike,
// each booking marked once, or in neither.
TEST_F(RecoveryTest, PowerCutAtEveryWriteOfAReceiptCancellation) {
  ASSERT_TRUE(SellTwoAndCheckOut());
  const std::vector<CashBookRecord> sold = verkado::testing::ReadRecords<CashBookRecord>("CBASE2.SDB");
  ASSERT_EQ(sold.size(), 2u);
  const fs::path clean = dir_.string() + ".clean";
  fs::remove_all(clean);
  fs::copy(dir_, clean, fs::copy_options::recursive);
  int completed = 0;
  const int steps = faults::CutAtEveryStep(
      faults::CutKind::DiscardAll, [&] { FreshShop(clean); },
      [&] {
        PushKeys(sold[0].receiptNumber + "\rJx");
        CancelReceipt();
      },
      [&](bool done) {
        completed += done ? 1 : 0;
        const std::string where = done ? "no cut" : "cut at a step";
        Restart();
        PushKeys("x");  // the box of a journal whose end was cut
        CheckFiscalJournalAtStart();
        DrainKeys();
        const std::vector<CashBookRecord> book = verkado::testing::ReadRecords<CashBookRecord>("CBASE2.SDB");
        ASSERT_EQ(book.size(), sold.size()) << where;
        size_t marked = 0;
        for (size_t i = 0; i < book.size(); ++i) {
          CashBookRecord once = sold[i];
          MarkBookingCancelled(once);
          const bool isMarked = book[i].amount == 0 && book[i].text == once.text && book[i].sign == once.sign;
          EXPECT_TRUE(isMarked || (book[i].amount == sold[i].amount && book[i].text == sold[i].text)) << where;
          marked += isMarked ? 1 : 0;
        }
        EXPECT_TRUE(marked == 0 || marked == book.size()) << where << ": " << marked << " marked";
        if (done) {
          EXPECT_EQ(marked, book.size());
        }
        const journal::Verification v = journal::VerifyJournal(journal::ReadJournalBytes(), book);
        EXPECT_TRUE(v.Agrees()) << where << ": first finding kind "
                                << static_cast<int>(v.findings.empty() ? -1 : static_cast<int>(v.findings[0].kind));
        EXPECT_EQ(v.cancellations, marked == 0 ? 0 : 1) << where;
      });
  EXPECT_GT(steps, 3);
  EXPECT_EQ(completed, 1);
  fs::remove_all(clean);
}

// Each write of a sale fails once for lack of space; whatever the till made
// of it (a message, a refused sale, or its end), the shop is consistent after
// the next start.
TEST_F(RecoveryTest, FullDiskAtEveryWriteOfASale) {
  const fs::path clean = dir_.string() + ".clean";
  fs::remove_all(clean);
  fs::copy(dir_, clean, fs::copy_options::recursive);
  for (int n = 1; n < 200; ++n) {
    FreshShop(clean);
    faults::Start();
    faults::FailNth(dos::FileOp::Write, n);
    bool ended = false;
    try {
      if (!SellTwoAndCheckOut()) {
        // Refused: the cashier ends the till, the basket's stock goes back.
        GiveBackBasketStock();
        EndSaleJournal();
      }
    } catch (const dos::IoError&) {
      ended = true;  // a run-time error ends the till here
    }
    const bool reached = faults::StepsOf(dos::FileOp::Write) >= n;
    faults::Stop();
    DrainKeys();
    Restart();
    ExpectConsistentShop("write " + std::to_string(n) + (ended ? " (till ended)" : ""));
    if (!reached) break;
  }
  fs::remove_all(clean);
}

}  // namespace
}  // namespace verkado::testing
