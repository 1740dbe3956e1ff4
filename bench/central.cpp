// The central database on a local PostgreSQL 15: one till's day (2,000
// receipts) shipped by the sync's own routine, against the 2 s aim and
// against loading the same lines with COPY in the same run; and the turnover
// report over many receipt lines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "central/pg.h"
#include "central/schema.h"
#include "central/ship.h"
#include "journal/entry.h"
#include "journal/journal_file.h"
#include "tests/support/pg_cluster.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace verkado;

// Seconds that shipping one till's day should stay under.
constexpr double kAimSeconds = 2.0;

// A day of one till: `receipts` sales of three lines and a daily close.
std::string DayJournal(int receipts) {
  // Entries are chained: each line is made from the head after the previous one, so they must be
  // added in order.
  std::string bytes;
  journal::ChainHead head;
  auto add = [&](journal::EntryInput e) {
    const std::string line = journal::MakeEntryLine(head, e);
    head = journal::HeadAfter(head, line);
    bytes += line;
  };
  int booking = 0;
  for (int i = 0; i < receipts; ++i) {
    journal::Data data{{"bon", std::to_string(100000 + i)}, {"waehrung", "EUR"}, {"summe", "12.5"},
                       {"rabatt", "0"}, {"zahlbetrag", "12.5"}, {"bezahlt", "20"}, {"rueckgeld", "7.5"}};
    for (int l = 0; l < 3; ++l) {
      // Booking numbers run on across receipts, padded to eight digits; article codes cycle over
      // 500.
      const std::string nr = std::to_string(++booking);
      data.emplace_back("b", journal::JoinParts({std::string(8 - nr.size(), '0') + nr + "/2026",
                                                 "A" + std::to_string((i * 3 + l) % 500), "Artikel", "1", "4.1666",
                                                 "4.17", l == 2 ? "2" : "1"}));
    }
    // Receipts are 15 s apart from 08:00: with 2,000 receipts the last, i = 1999, is at 29,985 s,
    // which is 16:19:45, before the close at 18:30.
    const int sec = i * 15;
    char time[32];
    std::snprintf(time, sizeof time, "2026-12-16T%02d:%02d:%02d", 8 + sec / 3600, sec / 60 % 60, sec % 60);
    add({time, "K1", "Anna", "VERKAUF", std::move(data)});
  }
  // The close counts bookings, three per receipt: 6,000 for 2,000 receipts.
  add({"2026-12-16T18:30:00", "K1", "Anna", "TAGESABSCHLUSS",
       {{"datum", "16.12.2026"}, {"anzahl", std::to_string(booking)}, {"summe", "25000"}}});
  return bytes;
}

// Fresh drops the old connection, starts the cluster, makes an empty database, connects and
// applies the schema; false with `error` set when a step fails.
struct Server {
  testing::PgCluster cluster;
  central::Conn conn;
  std::string error;
  bool Fresh(const std::string& db) {
    conn.reset();
    if (!testing::PgServerInstalled() || !cluster.Start() || !cluster.FreshDatabase(db)) {
      error = "no PostgreSQL 15 server: " + cluster.Log();
      return false;
    }
    conn = central::Connect(cluster.Conninfo(db), error);
    std::vector<std::string> applied;
    return conn && central::Migrate(conn.get(), applied, error);
  }
};

Server& TheServer() {
  // One server per process, started on first use and shared by both benchmarks.
  static Server server;
  return server;
}

double DatabaseBytes(PGconn* conn) {
  std::string error;
  auto r = central::Exec(conn, "SELECT pg_database_size(current_database())", {}, error);
  // 0 when the size query fails.
  return r ? std::stod(central::Cell(*r, 0, 0)) : 0;
}

void BM_ShipOneTillsDay(benchmark::State& state) {
  // The journal is built once; each iteration gets a fresh database with timing paused, so setup
  // is not measured.
  const std::string journalBytes = DayJournal(static_cast<int>(state.range(0)));
  const int64_t entries = journal::ScanJournal(journalBytes).entries;
  double ship = 0, copy = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Server& s = TheServer();
    if (!s.Fresh("bench_ship")) {
      state.SkipWithError(s.error.c_str());
      return;
    }
    const double emptyBytes = DatabaseBytes(s.conn.get());
    state.ResumeTiming();
    // Shipping has its own clock pair, apart from the framework's timing, feeding the per-second
    // and ratio counters.
    const auto t0 = Clock::now();
    const central::ShipResult r = central::ShipJournal(s.conn.get(), {"K1", "bench", "B1"}, journalBytes);
    const auto t1 = Clock::now();
    if (r.status != central::ShipStatus::Confirmed) state.SkipWithError(r.message.c_str());
    // Growth over the empty, migrated database, per receipt.
    state.counters["db_bytes_per_receipt"] = (DatabaseBytes(s.conn.get()) - emptyBytes) / static_cast<double>(state.range(0));
    // The floor: the same lines loaded with COPY into a table of (seq, line).
    std::string error;
    central::ExecScript(s.conn.get(), "CREATE TEMP TABLE raw (seq bigint, line text)", error);
    const auto t2 = Clock::now();
    central::ExecScript(s.conn.get(), "COPY raw FROM STDIN", error);
    std::string rows;
    size_t at = 0;
    // Each row is a journal line numbered from 1 in file order, tab-separated from its number, as
    // COPY's text format reads it.
    for (int64_t seq = 1; at < journalBytes.size(); ++seq) {
      const size_t end = journalBytes.find('\n', at);
      rows += std::to_string(seq) + "\t" + journalBytes.substr(at, end - at) + "\n";
      at = end + 1;
    }
    PQputCopyData(s.conn.get(), rows.data(), static_cast<int>(rows.size()));
    PQputCopyEnd(s.conn.get(), nullptr);
    central::Result done(PQgetResult(s.conn.get()));
    // Results are fetched until none is left, so the connection is free for the next commands.
    while (central::Result more{PQgetResult(s.conn.get())}) {
    }
    const auto t3 = Clock::now();
    ship += std::chrono::duration<double>(t1 - t0).count();
    copy += std::chrono::duration<double>(t3 - t2).count();
  }
  // entries_per_s is total entries over total ship time; ratio_to_copy compares the two totals
  // directly.
  const double n = static_cast<double>(state.iterations());
  state.counters["entries"] = static_cast<double>(entries);
  state.counters["ship_s"] = ship / n;
  state.counters["entries_per_s"] = static_cast<double>(entries) * n / ship;
  state.counters["ratio_to_2s_aim"] = ship / n / kAimSeconds;
  state.counters["copy_s"] = copy / n;
  state.counters["ratio_to_copy"] = ship / copy;
}
BENCHMARK(BM_ShipOneTillsDay)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The turnover report of one month over `lines` receipt lines of a year of
// 250 tills in 50 branches (made by the server itself); the limit is counting
// the same month's lines in the same run. VERKADO_BENCH_LINES sets the size.
int64_t LinesToReport() {
  // A missing, non-numeric or non-positive value gives one million lines.
  const char* env = std::getenv("VERKADO_BENCH_LINES");
  return env != nullptr && std::atoll(env) > 0 ? std::atoll(env) : 1000000;
}

void BM_TurnoverReport(benchmark::State& state) {
  Server& s = TheServer();
  if (!s.Fresh("bench_report")) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  const std::string lines = std::to_string(state.range(0));
  // Filled by the server: 250 tills over 50 branches, lines / 3 entries spread evenly over 365
  // days, one receipt per entry and three lines each; one million gives 333,333 receipts and
  // 999,999 lines. ANALYZE gives the planner fresh statistics.
  const std::string fill =
      "INSERT INTO tills SELECT 'K' || t, 'B' || (t % 50), '', 'bench' || t FROM generate_series(0, 249) t;"
      "INSERT INTO entries SELECT 'K' || (r % 250), r / 250 + 1, timestamp '2026-01-01' + (r::float8 / (" + lines +
      " / 3) * 365) * interval '1 day', 'Anna', 'VERKAUF', '', '' FROM generate_series(0, " + lines + " / 3 - 1) r;"
      "INSERT INTO receipts SELECT till, seq, seq::text, false, 'EUR', 12.5, 0, at::date, 'Anna', '' FROM entries;"
      "INSERT INTO receipt_lines SELECT till, seq, l, seq || '/' || l, 'A' || (seq % 500), 'Artikel', 1, 4.17, 4.17, "
      "1 + l % 2 FROM receipts, generate_series(1, 3) l;"
      "ANALYZE";
  std::string error;
  if (!central::ExecScript(s.conn.get(), fill, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  double report = 0, count = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // One month's turnover by branch, till, day and rate; the empty grouping set adds a
    // grand-total row.
    auto r = central::Exec(s.conn.get(),
                           "SELECT branch, till, day, vat, sum(amount) FROM turnover "
                           "WHERE day BETWEEN '2026-02-01' AND '2026-02-28' GROUP BY GROUPING SETS ((branch, till, day, vat), ())",
                           {}, error);
    const auto t1 = Clock::now();
    // The floor: counting the same month's lines joined to their receipts.
    auto c = central::Exec(s.conn.get(),
                           "SELECT count(*) FROM receipt_lines l JOIN receipts r USING (till, seq) "
                           "WHERE r.day BETWEEN '2026-02-01' AND '2026-02-28'",
                           {}, error);
    const auto t2 = Clock::now();
    if (!r || !c) state.SkipWithError(error.c_str());
    report += std::chrono::duration<double>(t1 - t0).count();
    count += std::chrono::duration<double>(t2 - t1).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["report_s"] = report / n;
  state.counters["count_s"] = count / n;
  state.counters["ratio"] = report / count;
  // The month's receipts times their three lines each, counted once after the loop.
  state.counters["month_lines"] = std::stod(central::Cell(*central::Exec(s.conn.get(),
      "SELECT count(*) FROM receipts WHERE day BETWEEN '2026-02-01' AND '2026-02-28'", {}, error), 0, 0)) * 3;
}
BENCHMARK(BM_TurnoverReport)->Arg(LinesToReport())->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
