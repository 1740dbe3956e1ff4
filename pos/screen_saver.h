// The screen-saver clock: a large seven-segment clock over drifting stars on
// the graphics screen, with the working-day bar of "/time".
#pragma once
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/clock.h"

namespace verkado {

// Runs until a key is waiting (the key stays for the main screen), then
// brings the main screen back.
void RunScreenSaver();

// Digit position p (1, 2 hours; 4, 5 minutes; 7, 8 seconds) to show d,
// assuming it shows d - 1 (9 before 0) or d already; 0 draws the whole digit.
void ShowDigit(int d, int p);

// The pieces of the screen saver, for the loop and its tests.
struct Star {
  int16_t s = 1, x = 0, y = 0;
};
using StarRandom = std::minstd_rand;

struct ClockFace {
  int hour = 99, minute = 99, second = 99;  // last shown; 99 differs from any time
  std::array<int, 9> digit{};               // what each position shows (index = p)
};

// The colons and, with the bar, its green outline.
void DrawClockFrame(bool timeBar);
// Builds the digits from a blank screen by counting up to the given time.
void BuildClock(ClockFace& face, int hour, int minute, int second);
// Changes the digits whose value differs; true when the minute changed.
bool UpdateClock(ClockFace& face, const platform::DateTime& now);
// The working-day bar from column 5 to the share of the day from `startHour`
// to `endHour` that has passed; it only grows.
void DrawTimeBar(int hour, int minute, int startHour, int endHour);
std::vector<Star> ScatterStars(StarRandom& random);
void MoveStars(std::vector<Star>& stars, StarRandom& random);

}  // namespace verkado
