// The report generator's kinds 1 to 3 over 1,000,000 bookings and the stock
// report over 100,000 articles, each against reading the same bytes from the
// page cache in the same run (the physical limit).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "reports/make_report.h"
#include "reports/stock_report.h"

namespace {

constexpr int64_t kBookings = 1'000'000;
constexpr int64_t kArticles = 100'000;

// One shop per size of cash book, made current; the clock fixed on the day
// of every booking, so kinds 1 and 2 group the whole cash book and kind 3 lists it.
void UseShop(int64_t bookings) {
  static std::map<int64_t, std::string> made;
  std::string& dir = made[bookings];
  if (dir.empty()) {
    dir = benchdata::MakeShopDir("reports-" + std::to_string(bookings));
    benchdata::WriteBookings(dir, bookings);
    benchdata::WriteArticles(dir, kArticles);
    benchdata::WriteUsers(dir);
  }
  std::filesystem::current_path(dir);
  platform::DateTime day;
  day.year = 2000;
  day.month = 7;
  day.day = 15;
  day.hour = 18;
  platform::testclock::Set(day);
}

// Seconds to read the named files once (page cache, 1 MiB reads).
double ReadSeconds(const std::vector<std::string>& files) {
  std::vector<char> buffer(1 << 20);
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& f : files) {
    const int fd = ::open(f.c_str(), O_RDONLY);
    while (::read(fd, buffer.data(), buffer.size()) > 0) benchmark::DoNotOptimize(buffer.data());
    ::close(fd);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The bookings are range(0) when given, else kBookings.
// A first run, not timed, leaves the work copy an earlier report leaves in a
// shop: the timed runs show the steady state at any number of iterations
// (the ten-times runs make only two).
template <class Run> void Measure(benchmark::State& state, const std::vector<std::string>& inputs, Run run) {
  UseShop(state.range(0) > 0 ? state.range(0) : kBookings);
  run();
  double seconds = 0, limit = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    run();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    limit += ReadSeconds(inputs);
    state.ResumeTiming();
  }
  state.counters["read_ms"] = limit / static_cast<double>(state.iterations()) * 1000;
  state.counters["limit_ratio"] = seconds / limit;
  state.counters["limit"] = 5;
}

void BM_MonthlyReport(benchmark::State& state) {
  Measure(state, {"CBASE2.SDB"}, [] { verkado::MakeReport(verkado::MonthlyReport); });
}
void BM_EmployeeReport(benchmark::State& state) {
  Measure(state, {"CBASE2.SDB"}, [] { verkado::MakeReport(verkado::EmployeeReport); });
}
void BM_DailyReport(benchmark::State& state) {
  Measure(state, {"CBASE2.SDB"}, [] { verkado::MakeReport(verkado::DailyReport); });
}
// Every article is at or below the limit, so each one's latest sale is sought.
void BM_StockReport(benchmark::State& state) {
  Measure(state, {"CBASE2.SDB", "ABASE.SDB"}, [] {
    platform::headless::PushKeys("199\r");
    verkado::LIEFERCheck();
  });
  state.counters.erase("limit");  // the limit of 5 is the aim of kinds 1 to 3
}

BENCHMARK(BM_MonthlyReport)->Arg(kBookings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmployeeReport)->Arg(kBookings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DailyReport)->Arg(kBookings)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockReport)->Arg(kBookings)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool largeReports = [] {
  if (!benchdata::LargeRunsWanted()) return false;
  using Run = void (*)(benchmark::State&);
  const std::pair<const char*, Run> runs[] = {{"BM_MonthlyReport_Large", BM_MonthlyReport},
                                              {"BM_EmployeeReport_Large", BM_EmployeeReport},
                                              {"BM_DailyReport_Large", BM_DailyReport}};
  for (const auto& [name, run] : runs)
    benchmark::RegisterBenchmark(name, run)->Arg(10 * kBookings)->Iterations(2)->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
