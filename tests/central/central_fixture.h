// Shops that sell and a central database that takes their journals: each
// test gets its own database in the test program's one PostgreSQL cluster,
// shop directories of its own, and runs the real verkado-sync program.
#pragma once
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "central/pg.h"
#include "central/schema.h"
#include "common/cashbook.h"
#include "common/filenames.h"
#include "common/record_scan.h"
#include "common/records.h"
#include "journal/journal_file.h"
#include "platform/clock.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/process.h"
#include "tests/support/shop_files.h"
#include "tests/support/paths.h"

namespace verkado::testing {

// A shop directory with its own till id; work in it happens in a scope
// that makes it the current directory.
struct Shop {
  std::string path;
  explicit Shop(const std::string& tillId) {
    std::string templ = (std::filesystem::temp_directory_path() / "verkado-shop-XXXXXX").string();
    path = mkdtemp(templ.data());
    Spit(path + "/verkado.ini", "version=2.0\r\nkassenid=" + tillId + "\r\n");
  }
  ~Shop() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  Shop(const Shop&) = delete;
  Shop& operator=(const Shop&) = delete;
};

struct InShop {
  std::string old = std::filesystem::current_path().string();
  explicit InShop(const Shop& shop) { std::filesystem::current_path(shop.path); }
  ~InShop() { std::filesystem::current_path(old); }
};

struct Item {
  std::string artnr;
  double price;
  int qty;
  int vat;
};

// A sale as the till makes it: the bookings into the cash book, then the
// journal's sale entry naming them.
inline void Sell(const Shop& shop, const std::string& receipt, const std::vector<Item>& items) {
  InShop in(shop);
  std::vector<BasketRecord> lines;
  for (const Item& i : items) {
    BasketRecord b;
    b.name = "Artikel " + i.artnr;
    b.orderNumber = i.artnr;
    b.unitPrice = i.price;
    b.vatRate = static_cast<int16_t>(i.vat);
    b.quantity = static_cast<int16_t>(i.qty);
    b.lineTotal = i.price * i.qty;
    lines.push_back(b);
  }
  dos::RecordFile book;
  ASSERT_TRUE(OpenCashBook(book));
  const BookingPlan plan = PlanBookings(book, lines, "Anna", receipt, platform::Now());
  AppendBookings(book, plan);
  book.Close();
  double total = 0;
  journal::Data data{{"bon", receipt}, {"waehrung", "EUR"}};
  for (const CashBookRecord& r : plan.records) total += r.amount;
  for (const auto& [k, v] : std::vector<std::pair<std::string, double>>{
           {"summe", total}, {"rabatt", 0}, {"zahlbetrag", total}, {"bezahlt", total}, {"rueckgeld", 0}})
    data.emplace_back(k, journal::AmountText(v));
  for (size_t i = 0; i < plan.records.size(); ++i) {
    const CashBookRecord& b = plan.records[i];
    data.emplace_back("b", journal::JoinParts({b.bookingNumber, lines[i].orderNumber, b.text,
                                               std::to_string(b.quantity), journal::AmountText(lines[i].unitPrice),
                                               journal::AmountText(b.amount), std::to_string(b.vatRate)}));
  }
  ASSERT_TRUE(journal::AppendEntry(journal::NewEntry("VERKAUF", "Anna", data)));
}

// The sum of the shop's cash book, in cents.
inline long long CashBookCents(const Shop& shop) {
  InShop in(shop);
  long long cents = 0;
  for (const CashBookRecord& r : ReadRecords<CashBookRecord>(files::kCashBook))
    cents += std::llround(r.amount * 100);
  return cents;
}

inline int JournalEntries(const Shop& shop) {
  const std::string bytes = Slurp(shop.path + "/FISKAL.JNL");
  return static_cast<int>(journal::ScanJournal(bytes).entries);
}

struct Outcome {
  int code = -1;
  std::string output;
};

class CentralTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PgServerInstalled())
      GTEST_SKIP() << "PostgreSQL 15 server not installed (" << kPgBin << "); scripts/bootstrap.sh installs it";
    ASSERT_TRUE(Cluster().Start()) << Cluster().Log();
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    db_ = "t";
    for (char c : name) db_ += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    ASSERT_TRUE(Cluster().FreshDatabase(db_)) << Cluster().Log();
    conninfo_ = Cluster().Conninfo(db_);
    std::string error;
    conn_ = central::Connect(conninfo_, error);
    ASSERT_TRUE(conn_) << error;
    std::vector<std::string> applied;
    ASSERT_TRUE(central::Migrate(conn_.get(), applied, error)) << error;
    // The cluster commits asynchronously: a server killed at once by a test
    // could otherwise lose the schema just made.
    ASSERT_EQ(Value("CHECKPOINT"), "");
  }
  void TearDown() override {
    for (pid_t pid : daemons_) StopDaemon(pid);
    if (!Cluster().Running()) Cluster().Start();
  }

  static PgCluster& Cluster() { return SharedPgCluster(); }

  // The database answers one value; a lost connection is made again once.
  std::string Value(const std::string& sql) {
    std::string error;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!conn_ || PQstatus(conn_.get()) != CONNECTION_OK) conn_ = central::Connect(conninfo_, error);
      if (!conn_) continue;
      if (auto r = central::Exec(conn_.get(), sql, {}, error)) return PQntuples(r->get()) ? central::Cell(*r, 0, 0) : "";
      conn_.reset();
    }
    return "failed: " + error;
  }
  long long CentreCents(const std::string& till) {
    return std::llround(std::stod("0" + Value("SELECT coalesce(sum(amount), 0) FROM turnover WHERE till = '" + till + "'")) * 100);
  }

  std::string Program(const char* name) const { return BuildDir() + "/tools/" + name; }
  std::string Env() const { return "VERKADO_CENTRAL=" + Quoted(conninfo_) + " "; }

  // A shell line's exit code and what it wrote on both outputs.
  static Outcome RunShell(const std::string& line) {
    Outcome r;
    const std::string out = Output(line + " 2>&1; echo \"exit=$?\"");
    const size_t at = out.rfind("exit=");
    r.output = out.substr(0, at);
    r.code = at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 5);
    return r;
  }
  Outcome SyncOnce(const Shop& shop, const std::string& extra = "") {
    return RunShell(Env() + Program("verkado-sync") + " --once " + extra + " " + Quoted(shop.path));
  }
  Outcome Central(const std::string& args) { return RunShell(Env() + Program("verkado-central") + " " + args); }

  // verkado-sync running until stopped, polling every second.
  pid_t StartDaemon(const Shop& shop) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv(central::kConnEnv, conninfo_.c_str(), 1);
      const std::string program = Program("verkado-sync");
      const std::string log = shop.path + "/sync.log";
      if (freopen(log.c_str(), "a", stderr) == nullptr) _exit(127);
      execl(program.c_str(), program.c_str(), "--interval", "1", "--max-wait", "1", shop.path.c_str(), nullptr);
      _exit(127);
    }
    daemons_.push_back(pid);
    return pid;
  }
  void StopDaemon(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::erase(daemons_, pid);
  }
  // Waits up to `seconds` until the centre holds `entries` entries of `till`.
  bool WaitForEntries(const std::string& till, int entries, int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (Value("SELECT count(*) FROM entries WHERE till = '" + till + "'") == std::to_string(entries)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }
  // Every entry once and in order: count, first and last agree.
  void ExpectExactlyOnce(const std::string& till, int entries) {
    EXPECT_EQ(Value("SELECT count(*) || '/' || min(seq) || '/' || max(seq) FROM entries WHERE till = '" + till + "'"),
              std::to_string(entries) + "/1/" + std::to_string(entries));
  }

  std::string db_;
  std::string conninfo_;
  central::Conn conn_;
  std::vector<pid_t> daemons_;
};

}  // namespace verkado::testing
