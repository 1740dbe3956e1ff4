// The main screen's frame, row clearing, the timed waits and the version.
#include <vector>

#include "common/screen.h"
#include "screen_fixture.h"

namespace verkado::test {
namespace {

using FrameTest = ScreenTest;

// MakeAttr puts the background in the high nibble, so kLine is black text on a light grey
// background.
constexpr unsigned char kLine = MakeAttr(platform::Black, platform::LightGray);
constexpr unsigned char kShadow = MakeAttr(platform::White, platform::Black);
constexpr unsigned char kBorder = MakeAttr(platform::White, platform::LightGray);

struct ExpectedCell { int x, y; unsigned char ch, attr; };

// Compares both the character and the attribute of each listed cell and reports the cell's x,y
// when one differs.
void ExpectCells(const std::vector<ExpectedCell>& cells) {
  for (const auto& e : cells) {
    const platform::Cell c = platform::CellAt(e.x, e.y);
    EXPECT_EQ(c.ch, e.ch) << e.x << "," << e.y;
    EXPECT_EQ(c.attr, e.attr) << e.x << "," << e.y;
  }
}

TEST_F(FrameTest, DoubleFrameOfTheMainScreen) {
  // The arguments are top, left, bottom and right. Style "d" draws the double-line corners and
  // edges, here from (1,1) to (78,24).
  DrawFrame(1, 1, 24, 78, "d");
  ExpectCells({
      {1, 1, 201, kLine}, {78, 1, 187, kLine}, {1, 24, 200, kLine}, {78, 24, 188, kLine},
      {2, 1, 205, kLine}, {77, 24, 205, kLine}, {1, 2, 186, kLine}, {78, 23, 186, kLine},
      // shadow: right of the frame and under it
      {79, 24, ' ', kShadow}, {78, 25, 220, kShadow}, {79, 25, 220, kShadow},
      {2, 25, 220, kShadow}, {77, 25, 220, kShadow},
      {79, 2, ' ', MakeAttr(platform::Black, platform::Black)},
      {79, 23, ' ', MakeAttr(platform::Black, platform::Black)},
      // the border along the screen's edges
      {79, 1, 219, kBorder}, {80, 1, 219, kBorder}, {80, 12, 219, kBorder},
      {80, 24, 219, kBorder}, {1, 25, 219, kBorder},
      {80, 25, ' ', MakeAttr(platform::Yellow, platform::LightGray)},
      // the inside is left alone
      {2, 2, ' ', MakeAttr(platform::LightGray, platform::Black)},
  });
  // After drawing, the active window is left as the single cell in the bottom-right corner of the
  // screen.
  const auto w = platform::CurrentWindow();
  EXPECT_EQ(w.left, 80);
  EXPECT_EQ(w.top, 25);
  EXPECT_EQ(w.right, 80);
  EXPECT_EQ(w.bottom, 25);
}

TEST_F(FrameTest, SingleFrameForEveryOtherStyleAndNoShadow) {
  // Every style other than "d" gives single lines. The cells right of and below the frame stay in
  // the default colours, so no shadow is drawn, yet the border column 80 is still drawn.
  for (const char* style : {"e", "x"}) {
    platform::headless::Reset();
    DrawFrame(3, 5, 10, 30, style);
    ExpectCells({
        {5, 3, 218, kLine}, {30, 3, 191, kLine}, {5, 10, 192, kLine}, {30, 10, 217, kLine},
        {6, 3, 196, kLine}, {29, 10, 196, kLine}, {5, 4, 179, kLine}, {30, 9, 179, kLine},
        {31, 10, ' ', MakeAttr(platform::LightGray, platform::Black)},
        {6, 11, ' ', MakeAttr(platform::LightGray, platform::Black)},
        {80, 5, 219, kBorder},
    });
  }
}

TEST_F(FrameTest, FrameReachingTheLastColumnKeepsTheScreenInPlace) {
  // With right at 79, the top-right cell shows the border block rather than a corner, while the
  // bottom-right corner and the shadow under it are still drawn.
  DrawFrame(1, 1, 24, 79, "d");
  ExpectCells({
      {1, 1, 201, kLine}, {79, 1, 219, kBorder}, {1, 24, 200, kLine}, {79, 24, 188, kLine},
      {79, 25, 220, kShadow}, {80, 25, ' ', MakeAttr(platform::Yellow, platform::LightGray)},
  });
}

TEST_F(FrameTest, NothingIsDrawnForAnImpossibleFrame) {
  // The cases are bottom above top, right left of left, a zero top or left, a bottom of 25 or
  // beyond 25, a right of 80, and a negative bottom.
  const struct { int top, left, bottom, right; } cases[] = {
      {5, 10, 4, 20}, {1, 20, 5, 10}, {0, 1, 5, 5}, {1, 0, 5, 5},  {25, 1, 25, 5},
      {1, 1, 25, 5},  {1, 80, 5, 80}, {1, 1, 5, 80}, {1, 1, -1, 5},
  };
  for (const auto& c : cases) {
    platform::headless::Reset();
    const auto before = platform::SaveScreen();
    DrawFrame(c.top, c.left, c.bottom, c.right, "d");
    const auto after = platform::SaveScreen();
    ASSERT_EQ(before.size(), after.size());
    // The screen is compared cell by cell, and the window must stay at full width after the call.
    for (std::size_t i = 0; i < before.size(); ++i) {
      ASSERT_EQ(before[i].ch, after[i].ch) << c.top << " " << c.left << " cell " << i;
      ASSERT_EQ(before[i].attr, after[i].attr) << c.top << " " << c.left << " cell " << i;
    }
    EXPECT_EQ(platform::CurrentWindow().right, 80);
    EXPECT_EQ(platform::CurrentWindow().left, 1);
  }
}

TEST_F(FrameTest, ClearRows10To20ClearsOnlyThoseRowsOfTheWindow) {
  for (int y = 1; y <= 25; ++y) {
    platform::GotoXY(1, y);
    platform::Write(std::string(y == 25 ? 79 : 80, 'x'));
  }
  // Inside this window, window rows 10 to 20 are screen rows 11 to 21, and window columns 1 to 76
  // are screen columns 2 to 77.
  platform::Window(2, 2, 77, 23);
  ClearRows10To20();
  const unsigned char cleared = MakeAttr(platform::Blue, platform::LightGray);
  EXPECT_EQ(ScreenText(1, 11, 80), "x" + std::string(76, ' ') + "xxx");
  EXPECT_EQ(ScreenText(1, 21, 80), "x" + std::string(76, ' ') + "xxx");
  EXPECT_EQ(Attr(2, 11), cleared);
  EXPECT_EQ(Attr(77, 21), cleared);
  EXPECT_EQ(ScreenText(1, 10, 80), std::string(80, 'x'));
  EXPECT_EQ(ScreenText(1, 22, 80), std::string(80, 'x'));
}

TEST_F(FrameTest, WaitSecondsPollsTheClockUntilTheSecondComes) {
  // The clock advances 7 hundredths on each look. The wait compares only the seconds field: 58
  // plus 2 ends at minute 1, second 0. 10 plus 120 targets second 10, which is already shown, so
  // it returns at once, just as n 0 does.
  const struct { int second, n, endMinute, endSecond; } cases[] = {
      {10, 2, 0, 12}, {58, 2, 1, 0}, {30, 0, 0, 30}, {10, 120, 0, 10},
  };
  for (const auto& c : cases) {
    platform::testclock::Set({2000, 7, 5, 9, 0, c.second, 0}, 7);
    WaitSeconds(c.n);
    const platform::DateTime t = platform::Now();
    EXPECT_EQ(t.minute, c.endMinute) << c.second << "+" << c.n;
    EXPECT_EQ(t.second, c.endSecond) << c.second << "+" << c.n;
  }
}

// The clock runs `step` hundredths per look; `then` is the first look after
// the wait. A key waiting ends the wait unless it is deaf to keys, and stays.
TEST_F(FrameTest, WaitSecondsOrKeyEndsByItsCountOrAKey) {
  using enum WaitCount;
  // The from field is the clock at the start and step is the hundredths added per look. Count
  // chooses how the seconds are counted, key puts one key in the queue, and keyEnds chooses
  // WaitSecondsOrKey over WaitSeconds.
  const struct Case {
    const char* what;
    platform::DateTime from;
    int step, n;
    WaitCount count;
    bool key, keyEnds;
    platform::DateTime then;
  } cases[] = {
      {"second digit", {2000, 7, 5, 9, 0, 10, 50}, 10, 2, ClockSecond, false, true, {2000, 7, 5, 9, 0, 12, 10}},
      {"elapsed", {2000, 7, 5, 9, 0, 10, 50}, 10, 2, Elapsed, false, true, {2000, 7, 5, 9, 0, 12, 60}},
      {"past midnight", {2000, 7, 5, 23, 59, 59, 50}, 10, 2, Elapsed, false, true, {2000, 7, 6, 0, 0, 1, 60}},
      {"second passed over", {2000, 7, 5, 9, 0, 10, 0}, 150, 2, ClockSecond, false, true, {2000, 7, 5, 9, 0, 14, 50}},
      {"key", {2000, 7, 5, 9, 0, 10, 50}, 10, 2, ClockSecond, true, true, {2000, 7, 5, 9, 0, 10, 70}},
      {"deaf to the key", {2000, 7, 5, 9, 0, 10, 50}, 10, 2, ClockSecond, true, false, {2000, 7, 5, 9, 0, 12, 10}},
  };
  for (const Case& c : cases) {
    platform::headless::Reset();
    if (c.key) platform::headless::PushKeys("x");
    platform::testclock::Set(c.from, c.step);
    if (c.keyEnds) WaitSecondsOrKey(c.n, c.count);
    else WaitSeconds(c.n);
    const platform::DateTime t = platform::Now();
    EXPECT_EQ((std::vector{t.day, t.hour, t.minute, t.second, t.hundredths}),
              (std::vector{c.then.day, c.then.hour, c.then.minute, c.then.second, c.then.hundredths}))
        << c.what;
    // The key that ends the wait is not read, so one key must still be pending.
    EXPECT_EQ(platform::headless::PendingKeys(), c.key ? 1u : 0u) << c.what;
  }
}

TEST_F(FrameTest, CursorSwitchingAndVersion) {
  CursorOff();
  EXPECT_FALSE(platform::CursorVisible());
  CursorOn();
  EXPECT_TRUE(platform::CursorVisible());
  // The version text is compared character for character.
  EXPECT_EQ(KernwerkVersion(), "23.06.2000 / V3.22");
}

}  // namespace
}  // namespace verkado::test
