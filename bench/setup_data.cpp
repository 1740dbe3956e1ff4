// Benchmarks of setup's CSV transfers: the article import of 100,000 lines
// and the cash-book export of 1,000,000 bookings, each beside the plain
// reading and writing of the same bytes measured in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "common/records.h"
#include "platform/files.h"
#include "setup/csv_export.h"
#include "setup/csv_import.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct InDir {
  std::string old = dos::CurrentDir();
  explicit InDir(const std::string& dir) { dos::ChangeDir(dir); }
  ~InDir() { dos::ChangeDir(old); }
};

std::string ReadAll(const char* path) {
  std::string bytes;
  const int fd = ::open(path, O_RDONLY);
  char buf[1 << 16];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return bytes;
}

void WriteAll(const char* path, const std::string& bytes, bool sync) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  if (sync) ::fsync(fd);
  ::close(fd);
}

// The limit: read `source` whole and write `bytes` bytes to a new file
// (flushed when `sync`). Measured steady, best of five: what the run wrote
// before is first on disk, and each write goes to a file that did not exist,
// the one before removed outside the timing, so no pass pays for an earlier
// pass's write-back or for freeing an old file's blocks.
double ReadWriteSeconds(const char* source, size_t bytes, bool sync) {
  const std::string out(bytes, 'x');
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    ::unlink("LIMIT.TMP");
    ::sync();
    const auto t0 = Clock::now();
    const std::string in = ReadAll(source);
    benchmark::DoNotOptimize(in.data());
    WriteAll("LIMIT.TMP", out, sync);
    best = std::min(best, Since(t0));
  }
  ::unlink("LIMIT.TMP");
  return best;
}

void WriteArticleCsv(int64_t count) {
  std::string text;
  for (int64_t i = 0; i < count; ++i) {
    verkado::ArticleRecord a;
    a.number = std::to_string(100000 + i);
    a.name = "Artikel Nummer " + std::to_string(i);
    a.name.resize(30, ' ');
    a.vatRate = i % 3 ? 7 : 16;
    a.price = static_cast<double>(i % 10000) / 100.0 + 0.99;
    a.stock = static_cast<int16_t>(i % 500);
    a.supplierId = "99121013040799";
    a.orderNumber = "B" + std::to_string(i * 7);
    a.ordered = i % 5 == 0;
    a.purchasePrice = a.price / 2;
    text += verkado::ArticleLine(a) + "\r\n";
  }
  WriteAll("improduk.csv", text, false);
}

void BM_ImportArticles(benchmark::State& state) {
  const int64_t count = state.range(0);
  const std::string dir = benchdata::MakeShopDir("import");
  InDir in(dir);
  WriteArticleCsv(count);
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    int64_t lines = 0;
    if (verkado::ImportArticles({}, nullptr, &lines) != verkado::ImportResult::Done ||
        lines != count)
      state.SkipWithError("import failed");
    total += Since(t0);
  }
  const double perRun = total / static_cast<double>(state.iterations());
  const double limit = ReadWriteSeconds("improduk.csv", static_cast<size_t>(count) * 102, true);
  state.counters["limit_ms"] = limit * 1e3;
  state.counters["ratio_to_limit"] = perRun / limit;
  state.counters["limit"] = 3;
}
BENCHMARK(BM_ImportArticles)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportCashBook(benchmark::State& state) {
  const int64_t count = state.range(0);
  const std::string dir = benchdata::MakeShopDir("export");
  benchdata::WriteBookings(dir, count);
  InDir in(dir);
  double total = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    int64_t records = 0;
    if (!verkado::RunExport(verkado::ExportKind::CashBook, {}, &records) || records != count)
      state.SkipWithError("export failed");
    total += Since(t0);
  }
  const double perRun = total / static_cast<double>(state.iterations());
  const auto csvBytes = static_cast<size_t>(dos::FileSize("exkasse.csv"));
  const double limit = ReadWriteSeconds(dos::ExistingPath("CBASE2.SDB").c_str(), csvBytes, false);
  state.counters["csv_MB"] = static_cast<double>(csvBytes) / 1e6;
  state.counters["limit_ms"] = limit * 1e3;
  state.counters["ratio_to_limit"] = perRun / limit;
}
BENCHMARK(BM_ExportCashBook)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
[[maybe_unused]] const bool largeExport =
    benchdata::LargeRunsWanted() && benchmark::RegisterBenchmark("BM_ExportCashBook_Large", BM_ExportCashBook)
                                        ->Arg(10000000)
                                        ->Iterations(1)
                                        ->Unit(benchmark::kMillisecond)
                                        ->UseRealTime() != nullptr;

}  // namespace

BENCHMARK_MAIN();
