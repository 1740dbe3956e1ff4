// The birthday reminders of a login over the customer file, and one pass of
// the screen-saver clock (stars moved, canvas rendered into text cells), each
// beside the bare reading or copying of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/records.h"
#include "news/birthdays.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "pos/screen_saver.h"

namespace {

namespace gfx = platform::graphics;

// Shop builds a fresh temporary shop holding `count` customers. `old` is filled by its member
// initializer before the constructor body changes directory, so it records the directory in use
// beforehand. All records go into one buffer and are appended with a single AppendBlock call.
struct Shop {
  std::string old = dos::CurrentDir();
  std::filesystem::path dir;
  dos::RecordFile customers;
  explicit Shop(int64_t count) {
    dir = std::filesystem::temp_directory_path() / ("bench-news-" + std::to_string(count));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    dos::ChangeDir(dir.string());
    customers.Create("kunden.sdb", verkado::CustomerRecord::kSize);
    std::vector<uint8_t> all;
    for (int64_t i = 0; i < count; ++i) {
      verkado::CustomerRecord c;
      c.number = static_cast<int32_t>(1001 + i);
      c.firstName = "Vorname" + std::to_string(i);
      c.lastName = "Name" + std::to_string(i);
      c.street = "Strasse " + std::to_string(i % 100);
      // For 10,000 customers this picks indices 0, 365, … 9855, which is 28 birthdays. For 100,000
      // it picks 274.
      c.birthday = i % 365 == 0 ? "17.03.1960" : "01.01.1970";  // one in 365 has a birthday ahead
      const auto bytes = verkado::Encode(c);
      all.insert(all.end(), bytes.begin(), bytes.end());
    }
    customers.AppendBlock(all);
  }
  // The file is closed before the directory it lives in is removed, and the old directory is
  // restored first.
  ~Shop() {
    customers.Close();
    dos::ChangeDir(old);
    std::filesystem::remove_all(dir);
  }
};

void BM_BirthdayReminders(benchmark::State& state) {
  Shop shop(state.range(0));
  // The clock is fixed to 10 March 2001 so every run sees the same customers ahead. 17 March is
  // seven days later, and 1 January is not near.
  platform::testclock::Set({2001, 3, 10, 9, 5, 0, 0, 0});
  verkado::BirthdayReminders(7, "ANNA", shop.customers);  // the reminders exist from here on
  double bare = 0;
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    // The iteration time covers both the reminders and the bare read below. bare_read_s reports
    // the read alone so it can be set beside the total.
    verkado::BirthdayReminders(7, "ANNA", shop.customers);
    const auto t0 = std::chrono::steady_clock::now();
    shop.customers.ReadBlock(0, shop.customers.Count(), bytes);
    benchmark::DoNotOptimize(bytes.data());
    bare += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  platform::testclock::Release();
  state.counters["bare_read_s"] = bare / static_cast<double>(state.iterations());
  // Items are customers, so 100,000 customers per iteration give a rate of customers per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BirthdayReminders)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ScreenSaverPass(benchmark::State& state) {
  gfx::Open();
  verkado::ClockFace face;
  verkado::DrawClockFrame(true);
  verkado::BuildClock(face, 12, 34, 56);
  verkado::StarRandom random(1);
  std::vector<verkado::Star> stars = verkado::ScatterStars(random);
  // `copy` and `canvas` are both one byte per screen cell. The memcpy moves a buffer of the
  // canvas's size, standing beside the rendering cost.
  std::vector<unsigned char> copy(gfx::kWidth * gfx::kHeight), canvas(copy.size(), 1);
  double bare = 0;
  for (auto _ : state) {
    verkado::MoveStars(stars, random);
    benchmark::DoNotOptimize(gfx::RenderText());
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), canvas.data(), copy.size());
    benchmark::DoNotOptimize(copy.data());
    bare += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  gfx::Close();
  state.counters["bare_copy_s"] = bare / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScreenSaverPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
