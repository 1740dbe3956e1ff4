// The customer and supplier screens at 100,000 records: one key of each
// browser, and the "#KD" search by number after a keystroke.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "common/basket.h"
#include "common/customers.h"
#include "common/log.h"
#include "common/records.h"
#include "common/settings.h"
#include "common/suppliers.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "pos/customer_screens.h"
#include "pos/session.h"
#include "pos/supplier_screens.h"

namespace {

constexpr int64_t kRecords = 100000;
namespace key = platform::key;

// A shop with kRecords customers and as many suppliers, the till's held files
// open and the headless console in the work window.
void MakeShop(const std::string& name) {
  verkado::CloseEventLog();
  const std::string dir = benchdata::MakeShopDir(name);
  benchdata::WriteCustomers(dir, kRecords);
  std::filesystem::current_path(dir);
  {
    dos::RecordFile suppliers;
    suppliers.Create("LBASE.SDB", verkado::SupplierRecord::kSize);
    std::vector<uint8_t> block;
    for (int64_t i = 0; i < kRecords; ++i) {
      verkado::SupplierRecord s;
      s.id = std::to_string(i);
      s.company = "Lieferant " + std::to_string(i);
      s.city = "Stadt";
      const auto bytes = verkado::Encode(s);
      block.insert(block.end(), bytes.begin(), bytes.end());
    }
    suppliers.AppendBlock(block);
  }
  verkado::settings() = verkado::Settings{};
  verkado::ApplyColourScheme(verkado::settings());
  verkado::session() = verkado::SessionState{};
  verkado::OpenEventLog();
  verkado::StartBasket();
  platform::headless::Reset();
  platform::headless::SetIdlePollLimit(1000000000L);
  platform::testsound::Record(true);
  platform::Window(2, 2, 77, 23);
}

// Keys of a browser: many Down keys, then Escape leaves; per_key is the time of one.
template <void (*Screen)()>
void BrowserKeys(benchmark::State& state) {
  MakeShop("partner-browser");
  constexpr int kKeys = 2000;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < kKeys; ++i) platform::headless::PushExtended(key::Down);
    platform::headless::PushKeys("\x1b");
    state.ResumeTiming();
    Screen();
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
  state.counters["per_key"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kKeys), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_CustomerBrowserKeys(benchmark::State& state) { BrowserKeys<verkado::CustomerBrowser>(state); }
void BM_SupplierListKeys(benchmark::State& state) { BrowserKeys<verkado::SupplierDatabase>(state); }
BENCHMARK(BM_CustomerBrowserKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupplierListKeys)->Unit(benchmark::kMillisecond);

// The "#KD" search after one more digit, with no customer of that number.
void BM_CustomerSearchByNumber(benchmark::State& state) {
  MakeShop("partner-search");
  verkado::FindCustomerByNumber("4711");  // loads the numbers held for the search
  for (auto _ : state) verkado::FindCustomerByNumber("4711");
}
BENCHMARK(BM_CustomerSearchByNumber)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
