// Date and time, read through the C library so that time-faking tools work;
// tests fix the clock instead.
#pragma once

namespace platform {

struct DateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  int dayOfWeek = 0;  // 0 Sunday .. 6 Saturday
};

DateTime Now();

namespace testclock {
// A fixed clock for tests; every Now() after Set returns it, advanced by
// `stepHundredths` per call (0 keeps it still).
void Set(const DateTime& t, int stepHundredths = 0);
void Advance(int hundredths);
void Release();  // back to the real clock
}  // namespace testclock

}  // namespace platform
