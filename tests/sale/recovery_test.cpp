// A sale that cannot be booked is refused whole; a sale cut short by a power
// cut or a full disk at any write is given back or completed by the next
// start, exactly once; booking numbers pass over a damaged record.
#include <filesystem>
#include <fstream>

#include "common/cashbook.h"
#include "common/customers.h"
#include "common/users.h"
#include "journal/journal_file.h"
#include "journal/verify.h"
#include "pos/fiscal_entries.h"
#include "pos/recovery.h"
#include "pos/sale_journal.h"
#include "pos/shutdown.h"
#include "sale_fixture.h"
#include "tests/support/fault_seam.h"

namespace verkado::testing {
namespace {

using platform::headless::PushKeys;
namespace fs = std::filesystem;

template <class R>
std::vector<R> Records(const std::string& name) {
  dos::RecordFile f;
  std::vector<R> out;
  if (!f.Open(name, R::kSize)) return out;
  for (int64_t i = 0; i < f.Count(); ++i) {
    std::array<uint8_t, R::kSize> b{};
    f.Read(i, b);
    out.push_back(Decode<R>(b));
  }
  return out;
}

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
    for (const ArticleRecord& a : Records<ArticleRecord>("ABASE.SDB")) stock[a.name] += a.stock;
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
    const std::vector<CashBookRecord> book = Records<CashBookRecord>("CBASE2.SDB");
    std::map<std::string, int> booked;
    for (size_t i = 0; i < book.size(); ++i) {
      booked[book[i].text] += book[i].quantity;
      EXPECT_EQ(BookingSequence(book[i].bookingNumber), static_cast<int32_t>(i)) << where;
    }
    for (const auto& [name, stock] : Stock()) EXPECT_EQ(stock + booked[name], start_[name]) << name << " " << where;
    EXPECT_EQ(CsvLines("BD"), static_cast<int>(book.size())) << where;
    EXPECT_EQ(CsvLines("BM"), static_cast<int>(book.size())) << where;
    const std::vector<UserTurnoverRecord> t = Records<UserTurnoverRecord>("USERX1.SDB");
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

  std::string printer_;
  std::map<std::string, int> start_;
};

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
  EXPECT_EQ(Records<UserTurnoverRecord>("USERX1.SDB")[0].salesCount, 0);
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
  EXPECT_EQ(Records<UserTurnoverRecord>("USERX1.SDB")[0].salesCount, 0);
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
  EXPECT_EQ(journal::VerifyJournal(journal::ReadJournalBytes(), Records<CashBookRecord>("CBASE2.SDB")).findings.size(),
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
  StartStockJournal();
  Sell("11");
  session().basketNotEmpty = true;
  // Booked, and then the till died: the plan and the bookings only.
  dos::RecordFile book;
  ASSERT_TRUE(OpenCashBook(book));
  SalePlan plan;
  plan.bookings = PlanBookings(book, SaleLines(), "Anna", "0703050915072000", platform::Now());
  ASSERT_TRUE(EnsureTurnoverFile());
  plan.turnover = PlanTurnover(12.5, "0007", "15.07.2000");
  TurnoverFile().Close();
  plan.bookingFiles = PlanBookingFiles(SaleLines(), false, platform::Now());
  plan.receipt.receiptNumber = "0703050915072000";
  plan.receipt.saleTotal = 12.5;
  plan.receipt.lines = SaleLines();
  session().receiptNumber = "0703050915072000";
  plan.fiscal = *journal::PlanEntry(SaleEntry(plan.bookings, plan.receipt.lines));
  JournalPlan(plan);
  // The journal entry torn by the crash after its first bytes.
  std::ofstream(std::string(journal::kJournalFile), std::ios::binary) << plan.fiscal.line.substr(0, 20);
  AppendBookings(book, plan.bookings);
  book.Close();
  StopStockJournal();
  ArticleFile() = dos::RecordFile();
  ASSERT_TRUE(OpenEventLog());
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
        Restart();
        ExpectConsistentShop("power cut at a step");
      });
  EXPECT_GT(steps, 20);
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
