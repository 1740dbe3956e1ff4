// Live search from a key to the updated screen, worst case (no match, the
// whole master scanned), against copying the scanned bytes as the limit.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/articles.h"
#include "common/settings.h"
#include "platform/console.h"
#include "pos/sale.h"
#include "pos/session.h"

namespace {

void MakeShop(int64_t count) {
  const auto dir = std::filesystem::temp_directory_path() / ("bench_sale_" + std::to_string(count));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  verkado::CreateArticleFile();
  std::vector<uint8_t> block;
  for (int64_t i = 0; i < count; ++i) {
    verkado::ArticleRecord a;
    a.number = std::to_string(100000000 + i);
    a.name = "Artikel " + std::to_string(i);
    a.name.resize(30, ' ');
    a.price = 1.5;
    const auto bytes = verkado::Encode(a);
    block.insert(block.end(), bytes.begin(), bytes.end());
  }
  verkado::ArticleFile().AppendBlock(block);
  verkado::InvalidateArticleCache();
  platform::headless::Reset();
  platform::Window(2, 2, 77, 23);
}

void BM_SearchNoMatch(benchmark::State& state) {
  MakeShop(state.range(0));
  verkado::session().entry = "Artikel X";  // shares its first letter with every name
  verkado::SearchArticle(verkado::session().entry);  // loads the cache
  for (auto _ : state) verkado::SearchArticle(verkado::session().entry);
  state.counters["articles"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SearchNoMatch)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The limit: copying the names the scan compares (30 bytes per article).
void BM_CopyNames(benchmark::State& state) {
  std::vector<char> from(static_cast<size_t>(state.range(0)) * 30, 'A'), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_CopyNames)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
