// The clock: the C library's local time, or the fixed clock of the tests.
#include "platform/clock.h"

#include <sys/time.h>

#include <ctime>

#include "platform/process_state.h"

namespace platform {
namespace {

struct FixedClock {
  bool active = false;
  DateTime now;
  int step = 0;
};
FixedClock& fixed() {
  static FixedClock c;
  return c;
}
[[maybe_unused]] const bool registered =
    RegisterProcessState("test clock", [] { fixed() = FixedClock{}; });

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

int DayOfWeek(int y, int m, int d) {  // Sakamoto
  static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (m < 3) y -= 1;
  return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

void AddHundredths(DateTime& t, long h) {
  long total = ((t.hour * 60L + t.minute) * 60L + t.second) * 100L + t.hundredths + h;
  long dayShift = 0;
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

}  // namespace

DateTime Now() {
  FixedClock& f = fixed();
  if (f.active) {
    DateTime t = f.now;
    if (f.step != 0) AddHundredths(f.now, f.step);
    return t;
  }
  timeval tv{};
  gettimeofday(&tv, nullptr);
  time_t secs = tv.tv_sec;
  tm local{};
  localtime_r(&secs, &local);
  DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.hundredths = static_cast<int>(tv.tv_usec / 10000);
  t.dayOfWeek = local.tm_wday;
  return t;
}

namespace testclock {
void Set(const DateTime& t, int stepHundredths) {
  FixedClock& f = fixed();
  f.active = true;
  f.now = t;
  f.now.dayOfWeek = DayOfWeek(t.year, t.month, t.day);
  f.step = stepHundredths;
}
void Advance(int hundredths) { AddHundredths(fixed().now, hundredths); }
void Release() { fixed().active = false; }
}  // namespace testclock

}  // namespace platform
