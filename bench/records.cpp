// Benchmarks of the record files: article promotion on a large master and
// full scans of articles and bookings, each beside a memcpy of the same bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/bench_data.h"
#include "common/articles.h"
#include "common/records.h"
#include "platform/files.h"

namespace {

// Seconds for one memcpy of `bytes`, the best of a few runs.
double MemcpySeconds(size_t bytes) {
  // The target buffer is first touched by the first copy, so that run pays the page faults. Taking
  // the best of five runs leaves them out. ClobberMemory keeps the copy from being dropped as
  // unused.
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

// `old` is read by its member initializer before the constructor changes directory. The destructor
// returns there even when the benchmark leaves early.
struct InDir {
  std::string old = dos::CurrentDir();
  explicit InDir(const std::string& dir) { dos::ChangeDir(dir); }
  ~InDir() { dos::ChangeDir(old); }
};

void BM_PromoteArticle(benchmark::State& state) {
  const int64_t count = state.range(0);
  const std::string dir = benchdata::MakeShopDir("promote");
  benchdata::WriteArticles(dir, count);
  InDir in(dir);
  verkado::OpenArticleFile();
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    // Each call asks for the last record, index count - 1, to be promoted.
    verkado::PromoteArticle(count - 1);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  verkado::ArticleFile().Close();
  const double perCall = total / static_cast<double>(state.iterations());
  // 102 bytes per article, the same record size Scan uses for ABASE.SDB. At 100,000 articles the
  // copy moves 10,200,000 bytes.
  state.counters["memcpy_ms"] = MemcpySeconds(static_cast<size_t>(count) * 102) * 1e3;
  // The counter is stored in milliseconds, so it is divided by 1e3 to compare with perCall in
  // seconds.
  state.counters["ratio_to_memcpy"] = perCall / (state.counters["memcpy_ms"] / 1e3);
  state.SetBytesProcessed(state.iterations() * count * 102);
}
BENCHMARK(BM_PromoteArticle)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A scan as the searches do it: read everything in blocks and look at a key.
template <size_t kSize, size_t kKeyOffset>
void Scan(benchmark::State& state, const char* name, void (*write)(const std::string&, int64_t)) {
  const int64_t count = state.range(0);
  const std::string dir = benchdata::MakeShopDir(name);
  write(dir, count);
  InDir in(dir);
  dos::RecordFile f;
  f.Open(name, kSize);
  std::vector<uint8_t> block;
  constexpr int64_t kBlock = 10000;
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    int64_t hits = 0;
    // Blocks of 10,000 records. std::min trims the last one, so count 25,000 reads 10,000, 10,000
    // and 5,000.
    for (int64_t first = 0; first < count; first += kBlock) {
      const int64_t n = std::min(kBlock, count - first);
      f.ReadBlock(first, n, block);
      // Only the byte at kKeyOffset of each kSize record is examined. `hits` exists so the reads
      // feed a result that DoNotOptimize keeps.
      for (int64_t i = 0; i < n; ++i) hits += block[static_cast<size_t>(i) * kSize + kKeyOffset] == 0xff;
    }
    benchmark::DoNotOptimize(hits);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const double perScan = total / static_cast<double>(state.iterations());
  state.counters["memcpy_ms"] = MemcpySeconds(static_cast<size_t>(count) * kSize) * 1e3;
  state.counters["ratio_to_memcpy"] = perScan / (state.counters["memcpy_ms"] / 1e3);
  state.SetBytesProcessed(state.iterations() * count * static_cast<int64_t>(kSize));
}

void BM_ScanArticles(benchmark::State& state) {
  // Article records of 102 bytes, keyed on byte 1.
  Scan<102, 1>(state, "ABASE.SDB", benchdata::WriteArticles);
}
BENCHMARK(BM_ScanArticles)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanBookings(benchmark::State& state) {
  // Booking records of 110 bytes, keyed on byte 94. At 1,000,000 bookings the memcpy limit copies
  // 110,000,000 bytes.
  Scan<110, 94>(state, "CBASE2.SDB", benchdata::WriteBookings);
}
BENCHMARK(BM_ScanBookings)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
