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

// End-to-end tests run the real programs, whose pauses (7 s after a logout,
// a second per start-up step, 15 s of strike-through) would make them slow.
// In builds with tests, VERKADO_TEST_CLOCK_RATE=N (2 to 50) lets the real
// clock run N times as fast and makes every Delay N times as short; builds
// without tests ignore it. The clock speeds up from VERKADO_TEST_CLOCK_START
// (seconds since 1970; the first reading when unset), so that programs run
// one after another agree on the time. 1 otherwise.
int TestClockRate();

namespace testclock {
// A fixed clock for tests; every Now() after Set returns it, advanced by
// `stepHundredths` per call (0 keeps it still).
void Set(const DateTime& t, int stepHundredths = 0);
void Advance(int hundredths);
void Release();  // back to the real clock
}  // namespace testclock

}  // namespace platform
