// The clock: the C library's local time, or the fixed clock of the tests.
#include "platform/clock.h"

#include <sys/time.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "platform/process_state.h"

namespace platform {
namespace {

// The clock a test sets: while active, Now returns `now` and then moves it on by `step`
// hundredths.
struct FixedClock {
  bool active = false;
  DateTime now;
  int step = 0;
};
FixedClock& fixed() {
  static FixedClock c;
  return c;
}
// A process-state reset puts the fixed clock back to its inactive defaults.
[[maybe_unused]] const bool registered =
    RegisterProcessState("test clock", [] { fixed() = FixedClock{}; });

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The Gregorian rule makes 2000 leap and 1900 not; month must be 1 to 12, since it indexes the
  // table directly.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

int DayOfWeek(int y, int m, int d) {  // Sakamoto
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  // January and February count as months of the previous year. Trace 2000-01-01: y becomes 1999,
  // 1999+499-19+4+0+1 = 2484, and 2484 % 7 = 6, a Saturday in DateTime's 0-is-Sunday numbering.
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

void AddHundredths(DateTime& t, long h) {
  // Works in hundredths since midnight, 8640000 per day: 23:59:59.99 plus 1 gives 8640000, so the
  // day moves on by one and the time becomes 00:00:00.00.
  long total = ((t.hour * 60L + t.minute) * 60L + t.second) * 100L + t.hundredths + h;
  long dayShift = 0;
  // A negative total is lifted into range first, because % would keep it negative.
  while (total < 0) { total += 8640000L; --dayShift; }
  dayShift += total / 8640000L;
  total %= 8640000L;
  t.hundredths = static_cast<int>(total % 100);
  t.second = static_cast<int>(total / 100 % 60);
  t.minute = static_cast<int>(total / 6000 % 60);
  t.hour = static_cast<int>(total / 360000);
  for (; dayShift > 0; --dayShift) {
    if (++t.day > DaysInMonth(t.year, t.month)) {
      t.day = 1;
      if (++t.month > 12) { t.month = 1; ++t.year; }
    }
  }
  for (; dayShift < 0; ++dayShift) {
    if (--t.day < 1) {
      if (--t.month < 1) { t.month = 12; --t.year; }
      t.day = DaysInMonth(t.year, t.month);
    }
  }
  t.dayOfWeek = DayOfWeek(t.year, t.month, t.day);
}

constexpr bool kTestClockAllowed = VERKADO_TEST_CLOCK_ALLOWED;

int ReadTestClockRate() {
  const char* text = kTestClockAllowed ? std::getenv("VERKADO_TEST_CLOCK_RATE") : nullptr;
  const long rate = text != nullptr ? std::strtol(text, nullptr, 10) : 1;
  // An unset or unparsable value (strtol gives 0 for text without digits), or one outside 2 to 50,
  // means the normal rate 1.
  return rate >= 2 && rate <= 50 ? static_cast<int>(rate) : 1;
}

int64_t TestClockStart(int64_t now) {
  const char* text = kTestClockAllowed ? std::getenv("VERKADO_TEST_CLOCK_START") : nullptr;
  const long long start = text != nullptr ? std::strtoll(text, nullptr, 10) : 0;
  // Seconds become microseconds; a start that is not positive or lies after the current reading
  // falls back to now.
  return start > 0 && start * 1'000'000 <= now ? start * 1'000'000 : now;
}

// The faster clock of the end-to-end tests, read from the environment once
// per run: its rate, and the moment it counts from once the clock is asked.
struct FastClock {
  int rate = 0;        // 0: not read yet
  int64_t start = -1;  // -1: not asked yet
};

FastClock& fastClock() {
  static FastClock f;
  return f;
}
[[maybe_unused]] const bool fastClockRegistered =
    RegisterProcessState("test clock rate", [] { fastClock() = FastClock{}; });

// The real time in microseconds, sped up when a test clock rate is set.
int64_t RealMicroseconds() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  const int64_t now = tv.tv_sec * int64_t{1'000'000} + tv.tv_usec;
  if (TestClockRate() == 1) return now;
  FastClock& f = fastClock();
  // The start is fixed at the first fast reading, and only the time since it is scaled: at rate
  // 10, two real seconds after the start read as twenty.
  if (f.start < 0) f.start = TestClockStart(now);
  return f.start + (now - f.start) * TestClockRate();
}

}  // namespace

int TestClockRate() {
  FastClock& f = fastClock();
  // Read once; only the registered reset makes the environment be read again.
  if (f.rate == 0) f.rate = ReadTestClockRate();
  return f.rate;
}

DateTime Now() {
  FixedClock& f = fixed();
  if (f.active) {
    DateTime t = f.now;
    // The stored time is returned from before the step, so the first call after Set gives exactly
    // the set time.
    if (f.step != 0) AddHundredths(f.now, f.step);
    return t;
  }
  const int64_t micros = RealMicroseconds();
  const auto secs = static_cast<time_t>(micros / 1'000'000);
  tm local{};
  localtime_r(&secs, &local);
  DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  // The sub-second remainder becomes hundredths, e.g. 123456 µs gives 12.
  t.hundredths = static_cast<int>(micros % 1'000'000 / 10'000);
  t.dayOfWeek = local.tm_wday;
  return t;
}

namespace testclock {
void Set(const DateTime& t, int stepHundredths) {
  FixedClock& f = fixed();
  f.active = true;
  f.now = t;
  // The caller's dayOfWeek is ignored and computed from the date.
  f.now.dayOfWeek = DayOfWeek(t.year, t.month, t.day);
  f.step = stepHundredths;
}
void Advance(int hundredths) { AddHundredths(fixed().now, hundredths); }
// The stored time stays; only the flag sends Now back to the real clock.
void Release() { fixed().active = false; }
}  // namespace testclock

}  // namespace platform
