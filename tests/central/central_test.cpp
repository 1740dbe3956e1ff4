// The central database against a real PostgreSQL server: the schema, the
// journal shipped once whatever fails in between, refusals that say why,
// the owner's reports and central prices reaching the shops.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "central/master.h"
#include "central/schema.h"
#include "central/ship.h"
#include "platform/shop_lock.h"
#include "tests/central/central_fixture.h"
#include "tests/support/fault_seam.h"

namespace verkado::testing {
namespace {

// n sales of one to three lines.
void SellMany(const Shop& shop, int n, int from = 1) {
  // Receipt numbers are 1000+i. Sale i has article A(i%5) at 1.5+i%7 in quantity 1+i%3; odd i add
  // two B1 at 0.99 at rate 2, and multiples of 3 add a line without an article number. For
  // example, i=3 gives three lines and i=2 gives one line, A2 three times at 3.50.
  for (int i = from; i < from + n; ++i) {
    std::vector<Item> items{{"A" + std::to_string(i % 5), 1.5 + i % 7, 1 + i % 3, 1}};
    if (i % 2) items.push_back({"B1", 0.99, 2, 2});
    if (i % 3 == 0) items.push_back({"", 10, 1, 1});  // a line without an article
    Sell(shop, std::to_string(1000 + i), items);
  }
}

// SetUp has migrated already, so a second Migrate must apply nothing, and schema_version must hold
// one row per migration.
TEST_F(CentralTest, MigrationsApplyOnceAndRecordTheirVersion) {
  std::vector<std::string> applied;
  std::string error;
  ASSERT_TRUE(central::Migrate(conn_.get(), applied, error)) << error;
  EXPECT_TRUE(applied.empty());
  EXPECT_EQ(central::SchemaVersion(conn_.get()), central::Migrations().back().version);
  EXPECT_EQ(Value("SELECT count(*) FROM schema_version"), std::to_string(central::Migrations().size()));
  // The command-line migrate on an up-to-date schema must succeed and report nothing as applied.
  const Outcome again = Central("migrate");
  EXPECT_EQ(again.code, 0) << again.output;
  EXPECT_EQ(again.output.find("applied"), std::string::npos) << again.output;
}

TEST_F(CentralTest, TheSameJournalShippedTwiceIsHeldOnceWithItsRows) {
  Shop shop("K1");
  SellMany(shop, 12);
  const std::vector<CashBookRecord> book = ReadRecords<CashBookRecord>(shop.path + "/" + std::string(files::kCashBook));
  ASSERT_GT(book.size(), 3u);
  // One cash-book record per basket line: sale 1 gives records 0 and 1, sale 2 gives record 2, and
  // sale 3 starts at record 3. So this is the A3 line of receipt 1003.
  const CashBookRecord& cancelled = book[3];
  {
    InShop in(shop);
    ASSERT_TRUE(journal::AppendEntry(journal::NewEntry(
        "BELEGSTORNO", "Anna",
        {{"bon", cancelled.receiptNumber},
         {"b", journal::JoinParts({cancelled.bookingNumber, journal::AmountText(cancelled.amount)})}})));
    ASSERT_TRUE(journal::AppendEntry(journal::NewEntry(
        "WARENEINGANG", "Anna", {{"artnr", "B1"}, {"text", "B"}, {"menge", "50"}, {"bestand", "60"}})));
    ASSERT_TRUE(journal::AppendEntry(
        journal::NewEntry("TAGESABSCHLUSS", "Anna", {{"datum", "16.12.2026"}, {"anzahl", "3"}, {"summe", "7"}})));
  }
  const int entries = JournalEntries(shop);
  // The second round finds every entry confirmed already; a duplicate would break the
  // count/min/max check.
  for (int round = 0; round < 2; ++round) {
    const Outcome r = SyncOnce(shop);
    ASSERT_EQ(r.code, 0) << r.output;
    ExpectExactlyOnce("K1", entries);
  }
  // One receipt and one payment per sale, and one receipt line per cash-book booking.
  EXPECT_EQ(Value("SELECT count(*) FROM receipts"), "12");
  EXPECT_EQ(Value("SELECT count(*) FROM payments"), "12");
  EXPECT_EQ(Value("SELECT count(*) FROM receipt_lines"), std::to_string(book.size()));
  EXPECT_EQ(Value("SELECT count(*) || ' ' || sum(amount)::float8 FROM cancellations"),
            "1 " + journal::AmountText(cancelled.amount));
  // The daily close is stored as its journal entry stated it, with the total formatted to two
  // decimals.
  EXPECT_EQ(Value("SELECT bookings || ' ' || total FROM daily_closes"), "3 7.00");
  // Sold B1 six times two pieces before the receipt of 50 that left 60.
  EXPECT_EQ(Value("SELECT stock FROM stock WHERE artnr = 'B1'"), "60");
  // The cancellation takes its booking's amount off the turnover, so the centre holds the cash
  // book less that one amount.
  EXPECT_EQ(CentreCents("K1"), CashBookCents(shop) - std::llround(cancelled.amount * 100));
  // The sync's state file notes how many entries the centre confirmed.
  EXPECT_NE(Slurp(shop.path + "/VSYNC.STA").find("confirmed=" + std::to_string(entries)), std::string::npos);
}

TEST_F(CentralTest, SyncSaysWhatIsWrongWithItsExitCode) {
  Shop shop("K1");
  SellMany(shop, 1);
  const std::string sync = Program("verkado-sync");
  // The host is the shop's absolute directory, so libpq looks for a Unix socket there and finds no
  // server; the two-second timeout keeps the case short.
  const std::string noServer = "VERKADO_CENTRAL=" + Quoted("host=" + shop.path + " port=1 dbname=x connect_timeout=2") + " ";
  struct Case {
    std::string line;
    int code;
    const char* says;
  } cases[] = {
      {Env() + sync + " --once", 1, "usage: verkado-sync"},
      {Env() + sync + " --once --interval 0 " + Quoted(shop.path), 1, "usage: verkado-sync"},
      {Env() + sync + " --once " + Quoted(shop.path + "/none"), 1, "shop directory"},
      {noServer + sync + " --once " + Quoted(shop.path), 2, "server not reachable"},
      {Env() + sync + " --help", 0, "VERKADO_CENTRAL"},
  };
  // Exit 1 is for bad arguments or a missing shop directory, 2 for an unreachable server, and 0
  // for --help.
  for (const Case& c : cases) {
    const Outcome r = RunShell(c.line);
    EXPECT_EQ(r.code, c.code) << c.line << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.line << "\n" << r.output;
  }
  // None of these runs may have shipped an entry.
  EXPECT_EQ(Value("SELECT count(*) FROM entries"), "0");
}

// Something dies in the middle of shipping a journal in small batches, again
// and again a little later, until a run gets through; the centre then holds
// every entry once.
struct Fault {
  const char* name;
  // True stops the PostgreSQL server at once, false kills the sync with SIGKILL.
  bool killServer;  // else the sync program is killed
};
// The fixture's database and helpers, run once per Fault value.
class CentralFault : public CentralTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(CentralFault, AfterTheRerunEveryEntryIsHeldOnce) {
  Shop shop("K7");
  // 300 sales shipped in batches of 2 give many points between commits where a fault can land.
  SellMany(shop, 300);
  const int entries = JournalEntries(shop);
  bool interrupted = false;  // a fault hit after some batches were taken
  int held = 0;
  // The fault comes as soon as the centre is seen to take a batch of this
  // run, never after a guessed delay: how fast a run goes depends on the
  // machine, and a run that gets through whole between two looks proves
  // nothing. Small batches give many points in between.
  for (int round = 0; round < 30 && held < entries; ++round) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv(central::kConnEnv, conninfo_.c_str(), 1);
      const std::string program = Program("verkado-sync");
      if (freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
      // Each run is a fresh one-shot sync with 2 entries per batch; its errors are discarded,
      // since faults are expected.
      execl(program.c_str(), program.c_str(), "--once", "--batch", "2", shop.path.c_str(), nullptr);
      _exit(127);
    }
    const int before = held;
    bool exited = false;
    // Busy-polls until the centre's entry count moves past the last round's value or the child has
    // exited; WNOHANG keeps waitpid from blocking.
    while (!exited && held == before) {
      held = std::stoi("0" + Value("SELECT count(*) FROM entries"));
      exited = waitpid(pid, nullptr, WNOHANG) == pid;
    }
    if (GetParam().killServer) {
      // An immediate stop ends the server without a clean shutdown; the sync then fails on its own
      // and is reaped before the restart.
      Cluster().Stop("immediate");
      if (!exited) waitpid(pid, nullptr, 0);
      ASSERT_TRUE(Cluster().Start()) << Cluster().Log();
    } else if (!exited) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    // Counted again, because more batches may have committed between the last poll and the fault.
    held = std::stoi("0" + Value("SELECT count(*) FROM entries"));
    // Count equal to the highest seq (0 = 0 when empty) means the held entries are exactly 1..max:
    // no gap, no duplicate, whatever the fault cut.
    ASSERT_EQ(Value("SELECT count(*) = coalesce(max(seq), 0) FROM entries"), "t");
    // Only a fault that left part of the journal held proves the test reached the middle of a run.
    interrupted = interrupted || (held > 0 && held < entries);
  }
  EXPECT_TRUE(interrupted) << "no fault came between two batches";
  const Outcome r = SyncOnce(shop);
  ASSERT_EQ(r.code, 0) << r.output;
  ExpectExactlyOnce("K7", entries);
  // SellMany makes no cancellations, so the centre's turnover must equal the whole cash book.
  EXPECT_EQ(CentreCents("K7"), CashBookCents(shop));
}

// Each instance is named after its Fault's name, e.g.
// CentralFault.AfterTheRerunEveryEntryIsHeldOnce/ServerKilled.
INSTANTIATE_TEST_SUITE_P(Faults, CentralFault,
                         ::testing::Values(Fault{"SyncKilled", false}, Fault{"ServerKilled", true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(CentralTest, TwoTillsSellWhileTheServerIsAwayAndACentralPriceReachesBoth) {
  Shop a("K1"), b("K2");
  // Both shops get article A1 so that the central price change at the end has a record to land on.
  for (const Shop* s : {&a, &b}) {
    InShop in(*s);
    ArticleRecord art;
    art.number = "A1";
    art.name = "Apfel";
    art.price = 2;
    art.stock = 10;
    WriteRecords<ArticleRecord>(files::kArticles, {art});
  }
  SellMany(a, 3);
  StartDaemon(a);
  StartDaemon(b);
  // Shop a's first three sales must have arrived before the server goes away, so that the daemons
  // resume a started journal.
  ASSERT_TRUE(WaitForEntries("K1", JournalEntries(a)));
  Cluster().Stop("immediate");
  // Shop a sells receipts 1100–1119 and shop b 1200–1224 while no server is there.
  SellMany(a, 20, 100);
  SellMany(b, 25, 200);
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the syncs meet a dead server
  ASSERT_TRUE(Cluster().Start()) << Cluster().Log();
  ASSERT_TRUE(WaitForEntries("K1", JournalEntries(a))) << Slurp(a.path + "/sync.log");
  ASSERT_TRUE(WaitForEntries("K2", JournalEntries(b))) << Slurp(b.path + "/sync.log");
  ExpectExactlyOnce("K1", JournalEntries(a));
  ExpectExactlyOnce("K2", JournalEntries(b));
  // K1 held 3 sales before the stop and 20 more after it; K2 holds its 25.
  EXPECT_EQ(Value("SELECT count(*) FROM receipts WHERE till = 'K1'"), "23");
  EXPECT_EQ(Value("SELECT count(*) FROM receipts WHERE till = 'K2'"), "25");
  EXPECT_EQ(CentreCents("K1"), CashBookCents(a));
  EXPECT_EQ(CentreCents("K2"), CashBookCents(b));

  // Sets A1 at the centre; the running daemons should carry it into both shops' article files.
  const Outcome price = Central("price A1 2.49 Apfel");
  ASSERT_EQ(price.code, 0) << price.output;
  for (const Shop* s : {&a, &b}) {
    bool reached = false;
    // Up to 100 polls of 200 ms, that is about 20 seconds per shop, before the price counts as not
    // arrived.
    for (int i = 0; i < 100 && !reached; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      InShop in(*s);
      // The price is stored as a 6-byte real: near, not equal.
      reached = std::abs(ReadRecords<ArticleRecord>(files::kArticles).at(0).price - 2.49) < 1e-6;
    }
    EXPECT_TRUE(reached) << Slurp(s->path + "/sync.log");
  }
}

TEST_F(CentralTest, ASecondTillWithTheSameIdIsRefused) {
  // Two directories claim the same till id K1 with different sales.
  Shop first("K1"), second("K1");
  SellMany(first, 2);
  SellMany(second, 3);
  ASSERT_EQ(SyncOnce(first).code, 0);
  const Outcome r = SyncOnce(second);
  // Exit 3 is a refusal by the centre; the first shop's entries stay untouched, and one same-id
  // alarm is recorded.
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.output.find("till id \"K1\" is already in use by another till"), std::string::npos) << r.output;
  ExpectExactlyOnce("K1", JournalEntries(first));
  EXPECT_EQ(Value("SELECT count(*) FROM alarms WHERE kind = 'same-id'"), "1");
  // The refusal does not block the till that registered K1 first.
  EXPECT_EQ(SyncOnce(first).code, 0);

  // The first shop's directory moves: refused until the owner releases the id.
  const std::string moved = first.path + "-moved";
  std::filesystem::rename(first.path, moved);
  first.path = moved;
  // A new sale, so that the moved shop has something to ship.
  Sell(first, "77", {{"A1", 1, 1, 1}});
  // Moving the directory alone makes the centre see a different till under K1.
  EXPECT_EQ(SyncOnce(first).code, 3);
  // Releasing an unknown till exits 2.
  EXPECT_EQ(Central("till K9 --release").code, 2) << "no such till";
  // The release can also set the till's branch and name, checked below.
  const Outcome release = Central("till K1 --release --branch Nord --name Kasse1");
  ASSERT_EQ(release.code, 0) << release.output;
  const Outcome again = SyncOnce(first);
  EXPECT_EQ(again.code, 0) << again.output;
  ExpectExactlyOnce("K1", JournalEntries(first));
  EXPECT_EQ(Value("SELECT branch || ' ' || name FROM tills WHERE id = 'K1'"), "Nord Kasse1");
}

// An entry's content is changed in the journal, its hash left; the centre
// takes nothing from that entry on and says why.
struct Refusal {
  const char* name;
  // Zero means the journal is shipped whole only after the change.
  int shipFirst;   // entries shipped before the change
  int changedSeq;  // the entry whose content is changed
  const char* message;
};
// The fixture's database and helpers, run once per Refusal value.
class CentralRefusal : public CentralTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(CentralRefusal, TheCentreRefusesFromTheChangeOnAndSaysWhy) {
  const Refusal& p = GetParam();
  Shop shop("K3");
  SellMany(shop, 10);
  const std::string journalPath = shop.path + "/FISKAL.JNL";
  const std::string bytes = Slurp(journalPath);
  std::vector<size_t> starts{0};  // where each line begins
  // starts[k] is where line k+1 begins; with one line per entry, entry s spans starts[s-1] up to
  // starts[s].
  for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) starts.push_back(at + 1);
  if (p.shipFirst > 0) {
    // The journal is cut to its first shipFirst entries and shipped, then replaced in full by the
    // changed version.
    Spit(journalPath, bytes.substr(0, starts[p.shipFirst]));
    ASSERT_EQ(SyncOnce(shop).code, 0);
  }
  std::string changed = bytes;
  const size_t sum = changed.find("summe=", starts[p.changedSeq - 1]);
  // Makes sure the "summe=" found belongs to the changed entry's own line, not to a later one.
  ASSERT_LT(sum, starts[p.changedSeq]);
  // A digit put in front of the amount changes the entry's content while its stored hash stays as
  // it was.
  changed.insert(sum + 6, "9");
  Spit(journalPath, changed);

  const Outcome r = SyncOnce(shop);
  EXPECT_EQ(r.code, 3) << r.output;
  EXPECT_NE(r.output.find(p.message), std::string::npos) << r.output;
  // BrokenChain ships nothing first and changes entry 6, so entries 1–5 are taken;
  // ShippedEntrySentChanged holds the 8 shipped before.
  const int held = p.shipFirst > 0 ? p.shipFirst : p.changedSeq - 1;
  ExpectExactlyOnce("K3", held);
  EXPECT_EQ(Value("SELECT count(*) FROM alarms WHERE till = 'K3' AND kind = 'refused'"), "1");
  // A second refused run must not record a second refused alarm.
  EXPECT_EQ(SyncOnce(shop).code, 3) << "refused again, and no second alarm";
  EXPECT_EQ(Value("SELECT count(*) FROM alarms WHERE till = 'K3' AND kind = 'refused'"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CentralRefusal,
    ::testing::Values(Refusal{"BrokenChain", 0, 6, "the chain is broken at entry 6"},
                      Refusal{"ShippedEntrySentChanged", 8, 8, "entry 8 was sent again with other content"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(CentralTest, ReportsShowTurnoverStockAndReorderAsTextAndCsv) {
  Shop a("K1"), b("K2");
  // Shop a: receipt 1 with A1 2.50×2 = 5.00 at rate 1 and B1 1.00 at rate 2. Shop b: receipt 1
  // with A1 2.50, a goods receipt leaving 12, then receipt 2 with A1 2.50×4 = 10.00.
  Sell(a, "1", {{"A1", 2.5, 2, 1}, {"B1", 1, 1, 2}});
  Sell(b, "1", {{"A1", 2.5, 1, 1}});
  {
    InShop in(b);
    ASSERT_TRUE(journal::AppendEntry(journal::NewEntry(
        "WARENEINGANG", "Anna", {{"artnr", "A1"}, {"text", "Apfel"}, {"menge", "10"}, {"bestand", "12"}})));
  }
  Sell(b, "2", {{"A1", 2.5, 4, 1}});
  // The branch is given by the sync and shows up in the reports.
  ASSERT_EQ(SyncOnce(a, "--branch Nord").code, 0);
  ASSERT_EQ(SyncOnce(b, "--branch Sued").code, 0);
  // The sales are dated by the clock at test time, so the day is read from the centre instead of
  // being fixed.
  const std::string day = Value("SELECT min(day) FROM receipts");

  const Outcome csv = Central("turnover --from " + day + " --to " + day + " --csv");
  ASSERT_EQ(csv.code, 0) << csv.output;
  // The total line counts receipts, not rows: Nord's one receipt appears under two rates, so the
  // total is 1+2 = 3, not 4; turnover is 5.00+1.00+12.50 = 18.50.
  EXPECT_EQ(csv.output, "branch,till,day,vat,receipts,turnover\r\n"
                        "Nord,K1," + day + ",1,1,5.00\r\n"
                        "Nord,K1," + day + ",2,1,1.00\r\n"
                        "Sued,K2," + day + ",1,2,12.50\r\n"
                        "total,,,,3,18.50\r\n");
  // The shops' cash books agree with the report's 18.50.
  EXPECT_EQ(CashBookCents(a) + CashBookCents(b), 1850);
  // A period without sales still succeeds and prints a total line.
  const Outcome none = Central("turnover --from 1999-01-01 --to 1999-12-31");
  EXPECT_EQ(none.code, 0);
  EXPECT_NE(none.output.find("total"), std::string::npos) << none.output;

  const Outcome text = Central("stock");
  ASSERT_EQ(text.code, 0) << text.output;
  EXPECT_NE(text.output.find("article  text  branch  stock  last sale\n"), std::string::npos) << text.output;
  // Nord sold 2 without a goods receipt; Sued had 12 after its receipt, then sold 4.
  EXPECT_NE(text.output.find("A1             Nord       -2  " + day), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("A1             Sued        8  " + day), std::string::npos) << text.output;

  // At most 0 lists article and branch pairs whose stock is 0 or below, with the stock the other
  // branches hold: Sued's 8 for A1, nothing for B1.
  const Outcome reorder = Central("reorder --at-most 0 --csv");
  ASSERT_EQ(reorder.code, 0) << reorder.output;
  EXPECT_EQ(reorder.output, "article,text,branch,stock,other branches,last sale\r\n"
                            "A1,,Nord,-2,8," + day + "\r\n"
                            "B1,,Nord,-1,0," + day + "\r\n");

  // Each of these is refused as bad usage with exit 1: an unpadded date, a missing --from, an
  // option the command does not take, a non-number, an unknown command.
  for (const char* bad : {"turnover --from 2026-1-1 --to 2026-01-31", "turnover --to 2026-01-31", "stock --from x",
                          "reorder --at-most x", "nothing"})
    EXPECT_EQ(Central(bad).code, 1) << bad;
}

// Central prices go into the shop's article master only under the shop
// lock; a price the till changed after the centre's change stays.
TEST_F(CentralTest, CentralPricesReachTheShopByTheStatedRule) {
  Shop shop("K1");
  InShop in(shop);
  // The till starts with A1 at 2, A2 at 3 and A3 at 4.
  std::vector<ArticleRecord> articles(3);
  for (int i = 0; i < 3; ++i) {
    articles[i].number = "A" + std::to_string(i + 1);
    articles[i].price = 2 + i;
  }
  WriteRecords<ArticleRecord>(files::kArticles, articles);
  // A PREIS entry records a price change of A2 at the till, dated by the current clock.
  ASSERT_TRUE(journal::AppendEntry(
      journal::NewEntry("PREIS", "Anna", {{"artnr", "A2"}, {"text", ""}, {"alt", "3"}, {"neu", "3"}})));
  // The centre offers A1 2.5, A2 3.5 and new A9 1. A2's central price change is moved an hour
  // back, so the till's change is the later one; A1's is moved an hour ahead.
  for (const char* sql : {"INSERT INTO articles (artnr, price) VALUES ('A1', 2.5), ('A2', 3.5), ('A9', 1)",
                          "UPDATE articles SET price_changed = price_changed - interval '1 hour' WHERE artnr = 'A2'",
                          "UPDATE articles SET price_changed = price_changed + interval '1 hour' WHERE artnr = 'A1'",
                          // Only the name changed since: the till's later price still stays.
                          "UPDATE articles SET text = 'Birne', changed = changed + interval '2 hours' "
                          "WHERE artnr = 'A2'"})
    ASSERT_EQ(Value(sql), "");
  // The file's bytes before any apply, to show that refused or failed rounds leave them untouched.
  const std::string before = Slurp(std::string(files::kArticles));

  {
    platform::ShopLock till;
    std::string holder;
    // This process takes the lock as the till would; ApplyMasterData must then leave the files
    // alone and take no version.
    ASSERT_EQ(till.Take("Verkado", holder), platform::ShopLock::Outcome::Taken);
    const central::MasterResult held = central::ApplyMasterData(conn_.get(), 0);
    EXPECT_EQ(held.status, central::MasterStatus::ShopHeld);
    EXPECT_EQ(held.version, 0);
    EXPECT_EQ(Slurp(std::string(files::kArticles)), before);
  }
  {
    faults::Start();
    // The first write of the round fails: the status is Failed, the version stays 0, and the
    // article file is unchanged.
    faults::FailNth(dos::FileOp::Write, 1);
    const central::MasterResult full = central::ApplyMasterData(conn_.get(), 0);
    faults::Stop();
    EXPECT_EQ(full.status, central::MasterStatus::Failed);
    EXPECT_EQ(full.version, 0);
    EXPECT_EQ(Slurp(std::string(files::kArticles)), before);
  }
  const central::MasterResult r = central::ApplyMasterData(conn_.get(), 0);
  ASSERT_EQ(r.status, central::MasterStatus::Applied);
  const std::vector<ArticleRecord> now = ReadRecords<ArticleRecord>(files::kArticles);
  // The three till articles keep their places, and A9 is appended with stock 0.
  ASSERT_EQ(now.size(), 4u);
  EXPECT_EQ(now[3].number, "A9");
  EXPECT_EQ(now[3].stock, 0);
  EXPECT_NEAR(now[0].price, 2.5, 1e-6);
  EXPECT_NEAR(now[1].price, 3, 1e-6) << "changed at the till after the centre";
  EXPECT_NEAR(now[2].price, 4, 1e-6);
  std::string log;
  for (const std::string& line : r.log) log += line + "\n";
  EXPECT_NE(log.find("article A1: price 2 -> 2.5 from the centre"), std::string::npos) << log;
  EXPECT_NE(log.find("article A2: price changed at the till"), std::string::npos) << log;
  EXPECT_NE(log.find("article A9: new from the centre"), std::string::npos) << log;
  // The version returned is the highest among the centre's articles; passing it back makes the
  // next call report UpToDate.
  EXPECT_EQ(std::to_string(r.version), Value("SELECT max(version) FROM articles"));
  const central::MasterResult again = central::ApplyMasterData(conn_.get(), r.version);
  EXPECT_EQ(again.status, central::MasterStatus::UpToDate);
}

// A shop with two articles and two customers; the till's own stock and
// purchase statistics are set so that an overwrite shows.
void StockShop(const Shop& shop, int16_t stock) {
  InShop in(shop);
  std::vector<ArticleRecord> articles(2);
  articles[0].number = "A1";
  articles[0].name = "Apfel";
  articles[0].price = 2;
  articles[0].stock = stock;
  articles[1].number = "A2";
  articles[1].name = "Birne";
  articles[1].price = 3;
  articles[1].stock = 5;
  WriteRecords<ArticleRecord>(files::kArticles, articles);
  std::vector<CustomerRecord> customers(2);
  customers[0].number = 1001;
  customers[0].lastName = "Meier";
  customers[1].number = 1002;
  customers[1].lastName = "Schulz";
  customers[1].city = "Hamburg";
  // Schulz's purchase statistics are set so that a central customer change that overwrote them
  // would show.
  customers[1].totalAmount = 99.5;
  customers[1].purchaseCount = 7;
  customers[1].lastPurchase = "01.12.2026";
  WriteRecords<CustomerRecord>(files::kCustomers, customers);
}

// A file of the shop under its name on disk (the suite creates names upper-case).
std::string ShopFile(const Shop& shop, std::string_view name) {
  InShop in(shop);
  return Slurp(dos::ExistingPath(name));
}

std::vector<uint8_t> RecordBytes(const std::string& all, size_t size, size_t index) {
  // The record at `index` in a file of fixed-size records: for index 1 the bytes run from `size`
  // up to 2×`size`.
  return {all.begin() + static_cast<long>(index * size), all.begin() + static_cast<long>((index + 1) * size)};
}

TEST_F(CentralTest, ACentralArticleAndCustomerReachTwoShopsAndTheStockStays) {
  Shop a("K1"), b("K2");
  StockShop(a, 7);
  StockShop(b, 3);
  const auto articlesA = [&] { return ShopFile(a, files::kArticles); };
  const auto customersA = [&] { return ShopFile(a, files::kCustomers); };
  // Records no central command touches: Birne and Meier must come back byte for byte after the
  // syncs.
  const std::vector<uint8_t> birne = RecordBytes(articlesA(), ArticleRecord::kSize, 1);
  const std::vector<uint8_t> meier = RecordBytes(customersA(), CustomerRecord::kSize, 0);
  // A new article with all fields, A1 renamed with a supplier but no price, Schulz moved with a
  // discount, a new customer, and an article without a price.
  for (const char* args : {"article N1 --name Neu --price 4.5 --vat 2 --purchase-price 3",
                           "article A1 --name 'Apfel rot' --supplier L1", "customer 1002 --city Berlin --discount 5",
                           "customer 1003 --last-name Neumann --first-name Ute", "article N3 --name Ohne"}) {
    const Outcome r = Central(args);
    ASSERT_EQ(r.code, 0) << args << "\n" << r.output;
  }
  // Both shops must take the same central data; they differ only in A1's stock.
  for (const Shop* s : {&a, &b}) {
    const Outcome r = SyncOnce(*s);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("article N1: new from the centre"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("customer 1002 city: Hamburg -> Berlin from the centre"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("article N3: new at the centre without a price; left out"), std::string::npos)
        << r.output;
    InShop in(*s);
    const std::vector<ArticleRecord> articles = ReadRecords<ArticleRecord>(files::kArticles);
    // A1, A2 and N1: N3 is left out for lack of a price.
    ASSERT_EQ(articles.size(), 3u);
    EXPECT_EQ(articles[0].name, "Apfel rot");
    EXPECT_EQ(articles[0].supplierId, "L1");
    EXPECT_NEAR(articles[0].price, 2, 1e-6) << "no central price given";
    EXPECT_EQ(articles[0].stock, s == &a ? 7 : 3) << "the till's stock stays";
    EXPECT_EQ(articles[2].number, "N1");
    EXPECT_EQ(articles[2].name, "Neu");
    EXPECT_NEAR(articles[2].price, 4.5, 1e-6);
    EXPECT_EQ(articles[2].vatRate, 2);
    EXPECT_NEAR(articles[2].purchasePrice, 3, 1e-6);
    EXPECT_EQ(articles[2].stock, 0);
    const std::vector<CustomerRecord> customers = ReadRecords<CustomerRecord>(files::kCustomers);
    ASSERT_EQ(customers.size(), 3u);
    EXPECT_EQ(customers[1].city, "Berlin");
    EXPECT_EQ(customers[1].discount, 5);
    EXPECT_EQ(customers[1].lastName, "Schulz");
    EXPECT_NEAR(customers[1].totalAmount, 99.5, 1e-6);
    EXPECT_EQ(customers[1].purchaseCount, 7);
    EXPECT_EQ(customers[1].lastPurchase, "01.12.2026");
    EXPECT_EQ(customers[2].number, 1003);
    EXPECT_EQ(customers[2].lastName, "Neumann");
    EXPECT_EQ(customers[2].firstName, "Ute");
  }
  // The untouched records are still byte-identical in shop a.
  EXPECT_EQ(RecordBytes(articlesA(), ArticleRecord::kSize, 1), birne);
  EXPECT_EQ(RecordBytes(customersA(), CustomerRecord::kSize, 0), meier);
  // Taken once: a second round writes nothing.
  const std::string before = articlesA() + customersA();
  // After the first sync has taken the central data, a repeat must report and write nothing.
  const Outcome again = SyncOnce(a);
  EXPECT_EQ(again.code, 0) << again.output;
  EXPECT_EQ(again.output.find("from the centre"), std::string::npos) << again.output;
  EXPECT_EQ(articlesA() + customersA(), before);

  // Usage errors exit 1; values the centre refuses exit 2 with "not set".
  struct Bad {
    const char* args;
    int code;
    const char* says;
  } bad[] = {
      {"article N2 --name 'a name far longer than thirty characters'", 1, "longer than the shop's 30"},
      {"article N2 --colour red", 1, "usage"},
      {"article N234567890123456 --price 1", 1, "artnr is empty or longer than the shop's 15"},
      {"article N2 --price 1 --vat 40000", 2, "not set"},
      {"article N2 --name", 1, "usage"},
      {"article N2 --price zwei", 2, "not set"},
      {"customer x --city Berlin", 2, "not set"},
      {"customer 1004 --discount 150", 2, "not set"},
  };
  // The highest master version before the refused commands; it must not move.
  const std::string version = Value("SELECT max(version) FROM (SELECT version FROM articles UNION ALL "
                                    "SELECT version FROM customers) v");
  for (const Bad& c : bad) {
    const Outcome r = Central(c.args);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
  }
  EXPECT_EQ(Value("SELECT max(version) FROM (SELECT version FROM articles UNION ALL "
                  "SELECT version FROM customers) v"),
            version)
      << "refused input changes nothing";
}

// A write that fails leaves both files as they were and the version untaken;
// the next round brings everything.
TEST_F(CentralTest, AFailedMasterWriteChangesNothing) {
  struct Case {
    const char* name;
    std::vector<const char*> commands;
  } cases[] = {{"articles and customers", {"article A2 --price 3.5", "customer 1001 --city Kiel"}},
               {"customers only", {"customer 1003 --last-name Neumann"}}};
  // Each case gets a fresh shop with stock 7 for A1.
  for (const Case& c : cases) {
    Shop shop("K1");
    StockShop(shop, 7);
    // Empties the centre's master tables so that only this case's commands are pending.
    ASSERT_EQ(Value("TRUNCATE articles, customers"), "");
    for (const char* args : c.commands) ASSERT_EQ(Central(args).code, 0) << args;
    InShop in(shop);
    const std::string before = ShopFile(shop, files::kArticles) + ShopFile(shop, files::kCustomers);
    faults::Start();
    // The round's first write fails, in the customers-only case as well as with both files.
    faults::FailNth(dos::FileOp::Write, 1);
    const central::MasterResult failed = central::ApplyMasterData(conn_.get(), 0);
    faults::Stop();
    EXPECT_EQ(failed.status, central::MasterStatus::Failed) << c.name;
    EXPECT_EQ(failed.version, 0) << c.name;
    EXPECT_EQ(ShopFile(shop, files::kArticles) + ShopFile(shop, files::kCustomers), before) << c.name;
    const central::MasterResult r = central::ApplyMasterData(conn_.get(), 0);
    EXPECT_EQ(r.status, central::MasterStatus::Applied) << c.name;
    EXPECT_NE(ShopFile(shop, files::kArticles) + ShopFile(shop, files::kCustomers), before) << c.name;
    // After the successful round, A1 keeps the till's stock of 7.
    EXPECT_EQ(ReadRecords<ArticleRecord>(files::kArticles).at(0).stock, 7) << c.name;
  }
}

// Each create, write, flush and rename of a round fails in turn: every file
// is then whole, old or new, and a failed round takes no version.
TEST_F(CentralTest, EveryFailingFileStepLeavesEachFileOldOrNew) {
  // Central changes for both files, so that a round rewrites articles and customers.
  for (const char* args : {"article A2 --price 3.5", "article N1 --name Neu --price 1", "customer 1001 --city Kiel",
                           "customer 1003 --last-name Neumann"})
    ASSERT_EQ(Central(args).code, 0) << args;
  // The reference: a fresh shop's two files before a round and after an undisturbed one.
  std::string oldFiles[2], newFiles[2];
  {
    Shop clean("K1");
    StockShop(clean, 7);
    oldFiles[0] = ShopFile(clean, files::kArticles);
    oldFiles[1] = ShopFile(clean, files::kCustomers);
    InShop in(clean);
    ASSERT_EQ(central::ApplyMasterData(conn_.get(), 0).status, central::MasterStatus::Applied);
    newFiles[0] = ShopFile(clean, files::kArticles);
    newFiles[1] = ShopFile(clean, files::kCustomers);
  }
  int failures = 0;
  for (dos::FileOp kind : {dos::FileOp::Create, dos::FileOp::Write, dos::FileOp::Flush, dos::FileOp::Rename}) {
    // The nth step of this kind fails, counting n up from 1 until a round no longer reaches n
    // steps of that kind.
    for (int n = 1;; ++n) {
      Shop shop("K1");
      StockShop(shop, 7);
      InShop in(shop);
      faults::Start();
      faults::FailNth(kind, n);
      const central::MasterResult r = central::ApplyMasterData(conn_.get(), 0);
      // Read before Stop: whether the round got as far as the nth step, so that the injected
      // failure fired.
      const bool reached = faults::StepsOf(kind) >= n;
      faults::Stop();
      const std::string now[2] = {ShopFile(shop, files::kArticles), ShopFile(shop, files::kCustomers)};
      // Each file on its own is old or new, never a mix of both.
      for (int f = 0; f < 2; ++f)
        EXPECT_TRUE(now[f] == oldFiles[f] || now[f] == newFiles[f]) << static_cast<int>(kind) << " #" << n;
      if (r.status != central::MasterStatus::Applied) {
        ++failures;
        EXPECT_EQ(r.status, central::MasterStatus::Failed) << static_cast<int>(kind) << " #" << n;
        EXPECT_EQ(r.version, 0);
        // After a failed round, the next one applies in full.
        ASSERT_EQ(central::ApplyMasterData(conn_.get(), 0).status, central::MasterStatus::Applied);
      }
      EXPECT_EQ(ShopFile(shop, files::kArticles), newFiles[0]);
      EXPECT_EQ(ShopFile(shop, files::kCustomers), newFiles[1]);
      // A round with fewer than n steps of this kind had no fault left to hit, so higher n would
      // add nothing.
      if (!reached) break;
    }
  }
  // Failures across the four kinds show that the faults hit the file steps at all.
  EXPECT_GT(failures, 4) << "the faults reached the rewrites";
}

// A till id bound to a role: another role's shipments under it are refused
// with an alarm, and the unchecked batch function is not open to it.
TEST_F(CentralTest, ATillIdBoundToARoleIsRefusedToAnotherRole) {
  for (const char* role : {"filiale1", "filiale2"}) {
    // The result is not checked: creating the role fails harmlessly if it exists.
    Value(std::string("CREATE ROLE ") + role + " LOGIN");  // the cluster may have it from an earlier test
    ASSERT_EQ(Value(std::string("GRANT verkado_till TO ") + role), "");
  }
  Shop shop("K1");
  SellMany(shop, 3);
  // Binds K1 to filiale1; from then on, other roles' shipments under K1 are refused.
  ASSERT_EQ(Central("till K1 --role filiale1").code, 0);
  // Runs the sync connected as the given database role.
  const auto syncAs = [&](const std::string& role) {
    return RunShell("VERKADO_CENTRAL=" + Quoted(conninfo_ + " user=" + role) + " " + Program("verkado-sync") +
                    " --once " + Quoted(shop.path));
  };
  const Outcome other = syncAs("filiale2");
  EXPECT_EQ(other.code, 3) << other.output;
  EXPECT_NE(other.output.find("till id \"K1\" is bound to the database role \"filiale1\"; role \"filiale2\" may not "
                              "ship under it"),
            std::string::npos)
      << other.output;
  // The refused run took nothing and raised one wrong-role alarm.
  EXPECT_EQ(Value("SELECT count(*) FROM entries"), "0");
  EXPECT_EQ(Value("SELECT count(*) FROM alarms WHERE till = 'K1' AND kind = 'wrong-role'"), "1");
  // The unbound shipping function must be closed to a shop role even when called directly.
  const Outcome direct = RunShell(std::string(kPgBin) + "/psql -X " + Quoted(conninfo_ + " user=filiale2") +
                                  " -c \"SELECT * FROM ship_entries_unbound('K1', 'x', '[]')\"");
  EXPECT_NE(direct.output.find("permission denied"), std::string::npos) << direct.output;

  const Outcome own = syncAs("filiale1");
  EXPECT_EQ(own.code, 0) << own.output;
  ExpectExactlyOnce("K1", JournalEntries(shop));
  // After unbinding, filiale2 may ship the new sale under K1.
  ASSERT_EQ(Central("till K1 --unbind").code, 0);
  Sell(shop, "9", {{"A1", 1, 1, 1}});
  EXPECT_EQ(syncAs("filiale2").code, 0) << "unbound: any role again";
  ExpectExactlyOnce("K1", JournalEntries(shop));
}

// The setup the README gives: a database owned by a role that is no
// superuser, shop login roles in the group role verkado_till. A shop role
// ships through the functions and can do nothing else: no write on a table,
// no read of another shop's journal, no shipping under another role's till.
TEST_F(CentralTest, AShopRoleReachesTheCentreOnlyThroughItsFunctions) {
  // The results are not checked: these roles may exist from an earlier test.
  Value("CREATE ROLE verkado_owner LOGIN");  // the cluster may have them from an earlier test
  for (const char* role : {"filiale3", "filiale4"}) Value(std::string("CREATE ROLE ") + role + " LOGIN IN ROLE verkado_till");
  const std::string db = db_ + "_owned";
  ASSERT_EQ(Value("DROP DATABASE IF EXISTS " + db), "");
  // A database owned by the non-superuser owner role, migrated by that owner below.
  ASSERT_EQ(Value("CREATE DATABASE " + db + " OWNER verkado_owner"), "");
  const auto as = [&](const std::string& role) { return Quoted(Cluster().Conninfo(db) + " user=" + role); };
  const auto psql = [&](const std::string& role, const std::string& sql) {
    // -X skips psqlrc, -At prints bare values, and ON_ERROR_STOP makes a failing statement give a
    // non-zero exit.
    return RunShell(std::string(kPgBin) + "/psql -X -At -v ON_ERROR_STOP=1 " + as(role) + " -c " + Quoted(sql));
  };
  const auto tool = [&](const std::string& role, const std::string& line) {
    return RunShell("VERKADO_CENTRAL=" + as(role) + " " + line);
  };
  const Outcome migrated = tool("verkado_owner", Program("verkado-central") + " migrate");
  ASSERT_EQ(migrated.code, 0) << migrated.output;

  Shop k3("K3");
  Shop k4("K4");
  SellMany(k3, 3);
  SellMany(k4, 2);
  const Outcome shipped = tool("filiale3", Program("verkado-sync") + " --once " + Quoted(k3.path));
  ASSERT_EQ(shipped.code, 0) << shipped.output;
  ASSERT_EQ(tool("filiale4", Program("verkado-sync") + " --once " + Quoted(k4.path)).code, 0);
  // Entry count, highest seq and receipts total in one line, to prove nothing changed later.
  const std::string held = "SELECT count(*) || '/' || max(seq) || '/' || (SELECT sum(total) FROM receipts) FROM entries";
  const Outcome before = psql("verkado_owner", held);
  ASSERT_EQ(before.code, 0) << before.output;
  // Only the count before the first slash is compared with the two journals' entries.
  EXPECT_EQ(before.output.substr(0, before.output.find('/')), std::to_string(JournalEntries(k3) + JournalEntries(k4)));

  const Outcome report = tool("verkado_owner", Program("verkado-central") + " turnover --from 2000-01-01 --to 2099-12-31");
  EXPECT_EQ(report.code, 0) << report.output;
  EXPECT_NE(report.output.find("K3"), std::string::npos) << report.output;
  EXPECT_NE(report.output.find("K4"), std::string::npos) << report.output;
  // A shop role may not read the turnover report.
  const Outcome shopReport = tool("filiale3", Program("verkado-central") + " turnover --from 2000-01-01 --to 2099-12-31");
  EXPECT_EQ(shopReport.code, 2) << shopReport.output;
  EXPECT_NE(shopReport.output.find("permission denied"), std::string::npos) << shopReport.output;

  // Writes on tables, reading other journals, and the unchecked and internal functions: each must
  // be refused to a shop role.
  const char* refused[] = {
      "INSERT INTO entries (till, seq, at, user_name, kind, line, hash) VALUES ('K3', 99, now(), 'x', 'x', 'x', 'x')",
      "UPDATE entries SET line = 'x' WHERE till = 'K4'",
      "DELETE FROM entries WHERE till = 'K3'",
      "INSERT INTO receipts SELECT till, seq, 'x', false, 'EUR', 1, 0, current_date, 'x' FROM entries LIMIT 1",
      "UPDATE receipts SET total = 0",
      "DELETE FROM receipts",
      "UPDATE tills SET role = NULL",
      "UPDATE articles SET price = 0",
      "SELECT count(*) FROM entries",
      "SELECT * FROM ship_entries_unbound('K4', 'x', '[]')",
      "SELECT register_till_unbound('K4', 'x', '')",
      "SELECT till_role_refusal('K4')",
  };
  for (const char* sql : refused) {
    const Outcome r = psql("filiale3", sql);
    EXPECT_NE(r.code, 0) << sql << "\n" << r.output;
    EXPECT_NE(r.output.find("permission denied"), std::string::npos) << sql << "\n" << r.output;
  }
  // Reading the master data is the one thing shown to stay open.
  EXPECT_EQ(psql("filiale3", "SELECT count(*) FROM articles").code, 0) << "the master data stays readable";

  // Another role's till, even from that till's own shop directory.
  Sell(k4, "4711", {{"A1", 1, 1, 1}});
  const Outcome other = tool("filiale3", Program("verkado-sync") + " --once " + Quoted(k4.path));
  EXPECT_EQ(other.code, 3) << other.output;
  EXPECT_NE(other.output.find("till id \"K4\" is bound to the database role \"filiale4\"; role \"filiale3\""),
            std::string::npos)
      << other.output;
  // A direct call to ship_entries returns the refusal as its result instead of an error.
  const Outcome direct = psql("filiale3", "SELECT refusal FROM ship_entries('K4', 'x', '[]')");
  EXPECT_NE(direct.output.find("is bound to the database role \"filiale4\""), std::string::npos) << direct.output;
  EXPECT_EQ(psql("verkado_owner", held).output, before.output) << "nothing changed";
  // One wrong-role alarm, recorded even though filiale3 cannot read the alarms.
  EXPECT_EQ(psql("verkado_owner", "SELECT count(*) FROM alarms WHERE till = 'K4' AND kind = 'wrong-role'").output, "1\n");

  // K4's own role ships the waiting sale.
  const Outcome own = tool("filiale4", Program("verkado-sync") + " --once " + Quoted(k4.path));
  EXPECT_EQ(own.code, 0) << own.output;
}

// A shop role set up with the earlier advice (every right on every table)
// keeps only its reading once the schema is updated.
TEST_F(CentralTest, AnUpdateTakesBackTheWriteRightsOfAnEarlierSetup) {
  const std::string db = db_ + "_old";
  ASSERT_TRUE(Cluster().FreshDatabase(db)) << Cluster().Log();
  std::string error;
  const central::Conn old = central::Connect(Cluster().Conninfo(db), error);
  ASSERT_TRUE(old) << error;
  std::vector<std::string> applied;
  // Builds the schema only up to 5, then grants the shop role everything as the earlier advice
  // did, and then runs the remaining migrations.
  ASSERT_TRUE(central::Migrate(old.get(), applied, error, 5)) << error;
  Value("CREATE ROLE filiale5 LOGIN");  // the cluster may have it from an earlier test
  ASSERT_TRUE(central::ExecScript(old.get(),
                                  "GRANT ALL ON ALL TABLES IN SCHEMA public TO filiale5;"
                                  "GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO filiale5",
                                  error))
      << error;
  ASSERT_TRUE(central::Migrate(old.get(), applied, error)) << error;
  const auto rights = [&](const std::string& sql) {
    auto r = central::Exec(old.get(), sql, {}, error);
    return r ? central::Cell(*r, 0, 0) : "failed: " + error;
  };
  // After the update, no write, delete or truncate right is left on any of these tables, while
  // reading stays.
  for (const char* table : {"entries", "receipts", "tills", "alarms", "articles"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(rights(std::string("SELECT ") +
                     "has_table_privilege('filiale5', '" + table + "', 'INSERT') OR " +
                     "has_table_privilege('filiale5', '" + table + "', 'UPDATE') OR " +
                     "has_table_privilege('filiale5', '" + table + "', 'DELETE') OR " +
                     "has_table_privilege('filiale5', '" + table + "', 'TRUNCATE')"),
              "f");
    EXPECT_EQ(rights(std::string("SELECT has_table_privilege('filiale5', '") + table + "', 'SELECT')"), "t");
  }
  // The sequence and the unbound shipping function are taken back as well.
  EXPECT_EQ(rights("SELECT has_sequence_privilege('filiale5', 'master_version', 'USAGE')"), "f");
  EXPECT_EQ(rights("SELECT has_function_privilege('filiale5', 'ship_entries_unbound(text, text, jsonb)', 'EXECUTE')"),
            "f");
}

// The turnover summed as rows come in equals the sum over the lines held,
// for rows held before the summary existed and for rows shipped after it.
TEST_F(CentralTest, TheDailyTurnoverIsTheSumOfTheLinesLessCancellations) {
  const std::string db = db_ + "_summed";
  ASSERT_TRUE(Cluster().FreshDatabase(db)) << Cluster().Log();
  // Value and CentreCents now reach this database; the reset makes Value connect afresh.
  conninfo_ = Cluster().Conninfo(db);
  conn_.reset();
  std::string error;
  {
    central::Conn c = central::Connect(conninfo_, error);
    std::vector<std::string> applied;
    // Stopping at 6 leaves the schema before the turnover summary, so the first rows arrive
    // without it.
    ASSERT_TRUE(c && central::Migrate(c.get(), applied, error, 6)) << error;
  }
  // Sales at two rates and users, a receipt cancelled before and one after
  // the update.
  Shop shop("K1");
  // Appends a cancellation by Bert of the cash-book booking at the given index.
  const auto cancel = [&](size_t booking) {
    const std::vector<CashBookRecord> book = ReadRecords<CashBookRecord>(shop.path + "/" + std::string(files::kCashBook));
    ASSERT_GT(book.size(), booking);
    InShop in(shop);
    ASSERT_TRUE(journal::AppendEntry(journal::NewEntry(
        "BELEGSTORNO", "Bert",
        {{"bon", book[booking].receiptNumber},
         {"b", journal::JoinParts({book[booking].bookingNumber, journal::AmountText(book[booking].amount)})}})));
  };
  SellMany(shop, 6);
  // Booking 1 is receipt 1001's B1 line: a receipt cancelled before the update.
  cancel(1);
  ASSERT_EQ(SyncOnce(shop).code, 0);
  // Updating the schema now must build the summary from the rows already held.
  ASSERT_EQ(Central("migrate").code, 0);
  SellMany(shop, 4, 7);
  cancel(0);
  // Sales 1–6 made bookings 0–10, and sale 7 made 11 and 12; so booking 12 is receipt 1007's B1
  // line, sold and cancelled after the update. Booking 0 is a line held from before it.
  cancel(12);
  ASSERT_EQ(SyncOnce(shop).code, 0);

  // Each group once: its amount and the receipts with a line in it.
  const auto groups = [&](const std::string& rows) {
    // Sums the rows per till, day, user and rate, and joins them into one comparable text.
    return Value("SELECT string_agg(concat_ws(' ', till, day, user_name, vat, amount, receipts), ', ' "
                 "ORDER BY till, day, user_name, vat) FROM (SELECT till, day, user_name, vat, sum(amount) AS amount, "
                 "sum(receipts) AS receipts FROM (" + rows + ") x GROUP BY 1, 2, 3, 4) y");
  };
  // Line amounts with their distinct receipts, plus each cancellation as a negative amount at its
  // line's rate, counting no receipt.
  const std::string fromLines =
      "SELECT l.till, r.day, r.user_name, l.vat, sum(l.amount) AS amount, count(DISTINCT l.seq) AS receipts "
      "FROM receipt_lines l JOIN receipts r USING (till, seq) GROUP BY 1, 2, 3, 4 "
      "UNION ALL SELECT c.till, r.day, r.user_name, l.vat, -sum(c.amount), 0 FROM cancellations c "
      "JOIN receipt_lines l ON l.till = c.till AND l.booking = c.booking "
      "JOIN receipts r ON r.till = l.till AND r.seq = l.seq GROUP BY 1, 2, 3, 4";
  EXPECT_EQ(Value("SELECT count(*) FROM cancellations"), "3");
  EXPECT_EQ(Value("SELECT count(DISTINCT vat) FROM turnover"), "2");
  const std::string held = groups(fromLines);
  EXPECT_EQ(held.find("failed"), std::string::npos) << held;
  // The turnover summary must match the sums recomputed from lines and cancellations group by
  // group.
  EXPECT_EQ(groups("SELECT till, day, user_name, vat, amount, receipts FROM turnover"), held);
  EXPECT_EQ(CentreCents("K1"),
            CashBookCents(shop) - std::llround(std::stod(Value("SELECT sum(amount) FROM cancellations")) * 100));
}

// Where entry `seq` stands in the shop's journal.
central::ResumePoint PointOf(const Shop& shop, int64_t seq) {
  const std::string bytes = Slurp(shop.path + "/FISKAL.JNL");
  central::ResumePoint p;
  journal::ScanJournal(bytes, [&](const journal::EntryView& e) {
    if (e.seq == seq) p = {e.offset, e.seq, std::string(e.hash)};
  });
  return p;
}

// A grown journal read from a resume point ships what a full read ships;
// a point whose bytes are not that entry, or an entry the centre does not
// hold yet, makes a full read.
TEST_F(CentralTest, AResumedScanShipsWhatAFullScanShips) {
  struct Case {
    const char* name;
    int at;            // the entry pointed at, counted from the centre's last one
    int64_t shift;     // added to its offset
    bool otherHash;
    bool resumed;
  } cases[] = {
      {"the centre's last entry", 0, 0, false, true},
      {"an earlier entry", -2, 0, false, true},
      {"an entry the centre does not hold", 2, 0, false, false},
      {"an offset moved", 0, 1, false, false},
      {"another hash", 0, 0, true, false},
      {"past the journal's end", 0, 1 << 20, false, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A till id per case, so that the centre's held entries of earlier cases do not mix in.
    const std::string till = "R" + std::to_string(++n);
    Shop shop(till);
    SellMany(shop, 4);
    InShop in(shop);
    const central::TillIdentity id{till, "test:" + shop.path, ""};
    // An empty resume point gives a full read, which ends with a point at the last entry.
    const central::ShipResult first = central::ShipJournalFile(conn_.get(), id, {});
    ASSERT_EQ(first.status, central::ShipStatus::Confirmed) << first.message;
    EXPECT_FALSE(first.resumed);
    const int held = JournalEntries(shop);
    EXPECT_EQ(first.resume.offset, PointOf(shop, held).offset);
    EXPECT_EQ(first.resume.hash, PointOf(shop, held).hash);
    // Three more sales, receipts 1005–1007, grow the journal past what the centre holds.
    SellMany(shop, 3, 5);
    // at 0 is the centre's last entry, -2 an earlier one, and +2 an entry only now in the journal,
    // which the centre does not hold.
    central::ResumePoint from = PointOf(shop, held + c.at);
    ASSERT_GE(from.offset, 0);
    from.offset += c.shift;
    // Changes one hex character of the hash, so that the offset is right but the hash does not
    // match.
    if (c.otherHash) from.hash[10] = from.hash[10] == '0' ? '1' : '0';
    const central::ShipResult next = central::ShipJournalFile(conn_.get(), id, from);
    EXPECT_EQ(next.status, central::ShipStatus::Confirmed) << next.message;
    EXPECT_EQ(next.resumed, c.resumed);
    // Resumed or read whole, only the three new entries are taken.
    EXPECT_EQ(next.taken, JournalEntries(shop) - held);
    EXPECT_EQ(next.resume.offset, PointOf(shop, JournalEntries(shop)).offset);
    ExpectExactlyOnce(till, JournalEntries(shop));
    EXPECT_EQ(CentreCents(till), CashBookCents(shop));
  }
}

// The resume point is kept in the sync's state file; another journal of the
// same length in its place is not resumed but read whole, and refused.
TEST_F(CentralTest, AJournalReplacedUnderTheSameLengthIsRefused) {
  Shop shop("K5");
  // Same till id and same sales, but receipt numbers 21–23 instead of 11–13, so the journals are
  // equally long but differ in content.
  Shop other("K5");
  for (int i = 1; i <= 3; ++i) {
    Sell(shop, "1" + std::to_string(i), {{"A1", 2, 1, 1}});
    Sell(other, "2" + std::to_string(i), {{"A1", 2, 1, 1}});
  }
  const Outcome first = SyncOnce(shop);
  ASSERT_EQ(first.code, 0) << first.output;
  const central::ResumePoint kept = [&] {
    InShop in(shop);
    // The resume point the sync kept in its state file for K5.
    return central::ReadStateResume("K5");
  }();
  EXPECT_EQ(kept.offset, PointOf(shop, 3).offset);
  EXPECT_EQ(kept.hash, PointOf(shop, 3).hash);
  // A second run from the kept point succeeds.
  const Outcome resumed = SyncOnce(shop);
  EXPECT_EQ(resumed.code, 0) << resumed.output;

  const std::string replacement = Slurp(other.path + "/FISKAL.JNL");
  ASSERT_EQ(replacement.size(), Slurp(shop.path + "/FISKAL.JNL").size());
  ASSERT_NE(replacement, Slurp(shop.path + "/FISKAL.JNL"));
  Spit(shop.path + "/FISKAL.JNL", replacement);
  const Outcome replaced = SyncOnce(shop);
  // The swapped journal is read whole, and its entry 3 clashes with the one the centre holds.
  EXPECT_EQ(replaced.code, 3) << replaced.output;
  EXPECT_NE(replaced.output.find("entry 3 was sent again with other content"), std::string::npos) << replaced.output;
  ExpectExactlyOnce("K5", 3);
}

// A test program killed in the middle (as by a timeout) leaves no server
// and no cluster directory behind.
TEST(PgClusterTest, AKilledTestProgramLeavesNoServerBehind) {
  if (!PgServerInstalled()) GTEST_SKIP() << "PostgreSQL 15 server not installed";
  int report[2];
  // Close-on-exec keeps the write end out of the server the child starts; otherwise the read below
  // would see no end while the server lives.
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);  // the server must not hold it
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  // The child starts a cluster of its own, reports its directory or failure, and then waits until
  // killed.
  if (program == 0) {
    close(report[0]);
    PgCluster cluster;
    const std::string said = cluster.Start() ? cluster.Dir() : "failed: " + cluster.Log();
    if (write(report[1], said.data(), said.size()) != static_cast<ssize_t>(said.size())) _exit(1);
    close(report[1]);
    for (;;) pause();
  }
  close(report[1]);
  std::string dir;
  char buf[512];
  // Reads until end of file, which comes when the child has written and closed its end.
  for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;) dir.append(buf, static_cast<size_t>(n));
  close(report[0]);
  ASSERT_EQ(dir.rfind("failed", 0), std::string::npos) << dir;
  // The first line of postmaster.pid is the server's process id.
  const std::string pidText = Slurp(dir + "/data/postmaster.pid");
  const pid_t server = std::atoi(pidText.c_str());
  ASSERT_GT(server, 0) << pidText;
  ASSERT_EQ(kill(server, 0), 0) << "the server runs";

  // SIGKILL runs no destructor in the child, so the cluster has to be cleaned up by other means.
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Waits up to 60 seconds for both the directory and the server to be gone.
  while ((std::filesystem::exists(dir) || kill(server, 0) == 0) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(std::filesystem::exists(dir));
  EXPECT_NE(kill(server, 0), 0) << "the server " << server << " still runs";
}

}  // namespace
}  // namespace verkado::testing
