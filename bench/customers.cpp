// A new customer added to a sorted file of 100,000 crash-safely, against
// writing and flushing the same file in the same run; and the next number.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "common/customers.h"
#include "platform/files.h"

namespace {

constexpr int64_t kRecords = 100000;

// A shop directory with `records` customers sorted by name, the customer file open.
std::string MakeShop(const std::string& name, int64_t records = kRecords) {
  verkado::CloseCustomerFile();
  const std::string dir = benchdata::MakeShopDir(name);
  benchdata::WriteCustomers(dir, records);
  std::filesystem::current_path(dir);
  bool created = false;
  verkado::OpenCustomerFile(created);
  return dir;
}

// Writing the customer file's bytes to a new file, flushing it, renaming it
// over the old one and flushing the directory: what any crash-safe rewrite costs.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Cost {
  double wall = 0, cpu = 0;
};

Cost WriteAndFlush(const std::string& dir, size_t bytes) {
  const std::vector<char> data(bytes, 'A');
  const std::string scratch = dir + "/scratch", target = dir + "/target";
  const double cpuStart = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool ok = fd >= 0 && ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size()) &&
            ::fsync(fd) == 0 && ::close(fd) == 0 && ::rename(scratch.c_str(), target.c_str()) == 0;
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  ok = ok && dirFd >= 0 && ::fsync(dirFd) == 0;
  if (dirFd >= 0) ::close(dirFd);
  Cost cost;
  cost.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  cost.cpu = ThreadCpuSeconds() - cpuStart;
  std::filesystem::remove(target);
  if (!ok) cost.wall = cost.cpu = -1;
  return cost;
}

// Adds one customer whose name sorts to the front, the middle or the end of a
// sorted file (argument 0, 1, 2), or to an unsorted file (3: a full sort);
// the second argument is the number of customers.
void BM_AddCustomer(benchmark::State& state) {
  const std::string dir = MakeShop("customers-add", state.range(1));
  // The middle one sorts just after the name of the middle record.
  const std::string names[] = {"Adam", "Name" + std::to_string(10000000 + state.range(1) / 2) + "x", "Zimmer",
                               "Adam"};
  const int64_t where = state.range(0);
  if (where == 3) {  // one record out of place, as an edit leaves it
    verkado::CustomerRecord c = verkado::ReadCustomer(10);
    c.lastName = "Zimmer";
    verkado::WriteCustomer(10, c);
  }
  verkado::CustomerFile().Close();
  std::filesystem::copy_file("KUNDEN.SDB", "pristine.sdb");
  verkado::CustomerRecord fresh;
  fresh.lastName = names[where];
  fresh.number = 999999;
  double addSeconds = 0;
  Cost flush;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file("pristine.sdb", "KUNDEN.SDB", std::filesystem::copy_options::overwrite_existing);
    verkado::CustomerFile().Open("kunden.sdb", verkado::CustomerRecord::kSize);
    const Cost one = WriteAndFlush(dir, std::filesystem::file_size("KUNDEN.SDB"));
    flush.wall += one.wall;
    flush.cpu += one.cpu;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(verkado::AddCustomerSorted(fresh));
    addSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    verkado::CustomerFile().Close();
    state.ResumeTiming();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["write_flush_ms"] = flush.wall / n * 1000;
  state.counters["write_flush_cpu_ms"] = flush.cpu / n * 1000;
  state.counters["vs_write_flush"] = addSeconds / flush.wall;
}
BENCHMARK(BM_AddCustomer)
    ->ArgsProduct({{0, 1, 2, 3}, {kRecords}})
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);
[[maybe_unused]] const bool largeAdd =
    benchdata::LargeRunsWanted() && benchmark::RegisterBenchmark("BM_AddCustomer_Large", BM_AddCustomer)
                                        ->ArgsProduct({{0, 3}, {10 * kRecords}})
                                        ->Iterations(5)
                                        ->Unit(benchmark::kMillisecond) != nullptr;

// The number a new customer gets: one scan of the file.
void BM_NextCustomerNumber(benchmark::State& state) {
  MakeShop("customers-number");
  for (auto _ : state) benchmark::DoNotOptimize(verkado::NextCustomerNumber());
}
BENCHMARK(BM_NextCustomerNumber)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
