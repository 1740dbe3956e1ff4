// Start-up of the till up to the login screen (logo off, as without the
// graphics driver), beside the bare opening and reading of the files it touches.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "bench/bench_data.h"
#include "common/config.h"
#include "common/log.h"
#include "common/records.h"
#include "platform/console.h"
#include "platform/files.h"
#include "pos/startup.h"

namespace {

struct InDir {
  std::string old = dos::CurrentDir();
  explicit InDir(const std::string& dir) { dos::ChangeDir(dir); }
  ~InDir() { dos::ChangeDir(old); }
};

void PrepareShop() {
  dos::TextFile exe;
  exe.Create("Verkado.EXE");
  exe.Close();
  verkado::WriteDefaultConfig();
  dos::RecordFile users;
  users.Create("usrdat.SDB", verkado::UserRecord::kSize);
  users.Append(verkado::Encode(verkado::UserRecord{"0", "Anna", "Meier", "1000"}));
  users.Close();
}

// The files start-up opens, read whole with plain system calls.
double BareFileSeconds() {
  static const char* names[] = {"VERKADO.EXE", "VERKADO.INI", "VERKADO.BAT", "VERKEXIT.BAT", "SHOPLOG.TXT",
                                "ABASE.SDB",   "LBASE.SDB",   "KUNDEN.SDB",  "USRDAT.SDB",   "TBASE.SDB"};
  std::array<char, 65536> buf{};
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const char* name : names) {
      const int fd = ::open(name, O_RDONLY);
      if (fd < 0) continue;
      while (::read(fd, buf.data(), buf.size()) > 0) {
      }
      ::close(fd);
    }
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void BM_StartupToLoginScreen(benchmark::State& state) {
  const std::string dir = benchdata::MakeShopDir("startup");
  benchdata::WriteArticles(dir, state.range(0));
  InDir in(dir);
  PrepareShop();
  double total = 0;
  for (auto _ : state) {
    platform::headless::Reset();
    dos::DeleteFile("shoplog.txt");
    const auto t0 = std::chrono::steady_clock::now();
    try {
      verkado::RunVerkado({});
    } catch (const platform::headless::KeysExhausted&) {
      // The user list waits for its first key: the login screen is up.
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    verkado::CloseEventLog();
  }
  const double perRun = total / static_cast<double>(state.iterations());
  state.counters["files_ms"] = BareFileSeconds() * 1e3;
  state.counters["ratio_to_files"] = perRun / (state.counters["files_ms"] / 1e3);
  state.counters["articles"] = static_cast<double>(state.range(0));
}
// The live search's index is built beside the login screen, not before it;
// the limit with a million articles is 3 times reading the files.
BENCHMARK(BM_StartupToLoginScreen)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
