// One new customer appended to a sorted file of 100,000 and the file sorted
// again, against copying the same bytes in memory (the physical limit).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/customers.h"
#include "platform/files.h"

namespace {

constexpr int kCustomers = 100000;

struct ShopDir {
  std::string old = std::filesystem::current_path().string();
  std::string path;
  ShopDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "verkado-bench-XXXXXX").string();
    path = mkdtemp(templ.data());
    std::filesystem::current_path(path);
  }
  ~ShopDir() {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(path);
  }
};

std::string LastName(std::mt19937& random) {
  static const char* const stems[] = {"Meier", "Schulz", "M\x81ller", "Becker", "Wagner",
                                      "Hoffmann", "Koch", "Richter", "Klein", "Wolf"};
  return stems[random() % 10] + std::to_string(random() % 100000);
}

// A sorted customer file of kCustomers records, kept as "pristine.sdb".
void MakeSortedFile() {
  std::mt19937 random(99);
  dos::RecordFile f;
  f.Create("kunden.sdb", verkado::CustomerRecord::kSize);
  std::vector<uint8_t> block;
  for (int i = 0; i < kCustomers; ++i) {
    verkado::CustomerRecord c;
    c.number = 1001 + i;
    c.salutation = "Herr";
    c.firstName = "Hans";
    c.lastName = LastName(random);
    c.street = "Hauptstrasse 1";
    c.postcode = "12345";
    c.city = "Musterstadt";
    const auto bytes = verkado::Encode(c);
    block.insert(block.end(), bytes.begin(), bytes.end());
  }
  f.AppendBlock(block);
  verkado::SortCustomersByName(f);
  f.Close();
  std::filesystem::copy_file("KUNDEN.SDB", "pristine.sdb");
}

// Seconds to copy the customer file's bytes once in memory.
double CopySeconds() {
  const size_t size = size_t{kCustomers} * verkado::CustomerRecord::kSize;
  std::vector<uint8_t> from(size, 7), to(size);
  std::memcpy(to.data(), from.data(), size);  // pages touched before timing
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 10;
}

void BM_AppendAndSortCustomer(benchmark::State& state) {
  ShopDir dir;
  MakeSortedFile();
  verkado::CustomerRecord fresh;
  fresh.lastName = "Adam";  // sorts to the front: every record moves
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file("pristine.sdb", "KUNDEN.SDB",
                               std::filesystem::copy_options::overwrite_existing);
    dos::RecordFile f;
    f.Open("kunden.sdb", verkado::CustomerRecord::kSize);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    fresh.number = verkado::NextCustomerNumber(f);
    verkado::AppendCustomer(fresh, f);
    verkado::SortCustomersByName(f);
    benchmark::DoNotOptimize(f.Count());
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["limit_ratio"] =
      seconds / static_cast<double>(state.iterations()) / CopySeconds();
  state.SetBytesProcessed(state.iterations() * int64_t{kCustomers} *
                          int64_t{verkado::CustomerRecord::kSize});
}
BENCHMARK(BM_AppendAndSortCustomer)->Unit(benchmark::kMillisecond);

// The limit: copying the file's bytes once in memory.
void BM_CopyCustomerBytes(benchmark::State& state) {
  const size_t size = size_t{kCustomers} * verkado::CustomerRecord::kSize;
  std::vector<uint8_t> from(size, 7), to(size);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}
BENCHMARK(BM_CopyCustomerBytes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
