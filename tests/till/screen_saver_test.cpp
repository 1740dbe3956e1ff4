// The screen-saver clock on the canvas: the segments of every digit, the
// midnight wrap, the working-day bar, the stars that never paint over the
// clock, and the start by the idle timer and the way back to the main screen.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/basket.h"
#include "common/settings.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "pos/main_loop.h"
#include "pos/main_screen.h"
#include "pos/screen_saver.h"
#include "pos/session.h"
#include "till_fixture.h"

namespace tilltest {
namespace {

using namespace platform;
namespace gfx = platform::graphics;
using verkado::ClockFace;

constexpr int kYellow = 14;

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless::Reset();
    gfx::Open();
  }
  void TearDown() override { gfx::Close(); }
};

std::vector<unsigned char> Canvas() {
  std::vector<unsigned char> px;
  px.reserve(gfx::kWidth * gfx::kHeight);
  for (int y = 0; y < gfx::kHeight; ++y)
    for (int x = 0; x < gfx::kWidth; ++x) px.push_back(static_cast<unsigned char>(gfx::GetPixel(x, y)));
  return px;
}

// One pixel on each of a segment's three lines, by the drawing table, for
// digit position p.
std::vector<std::pair<int, int>> SegmentSamples(char segment, int p) {
  const int X = 10 + 60 * p, Y = 100;
  switch (segment) {
    case 'a': return {{X, Y + 100}, {X + 20, Y + 102}, {X + 36, Y + 104}};
    case 'b': return {{X + 41, Y + 101}, {X + 39, Y + 125}, {X + 37, Y + 146}};
    case 'c': return {{X + 41, Y + 202}, {X + 39, Y + 177}, {X + 37, Y + 156}};
    case 'd': return {{X + 40, Y + 203}, {X + 20, Y + 201}, {X + 4, Y + 199}};
    case 'e': return {{X - 1, Y + 152}, {X + 1, Y + 177}, {X + 3, Y + 198}};
    case 'f': return {{X - 1, Y + 150}, {X + 1, Y + 125}, {X + 3, Y + 105}};
    default: return {{X, Y + 151}, {X + 20, Y + 153}, {X + 38, Y + 149}};  // g
  }
}

// The segments a seven-segment digit shows.
const std::map<int, std::string> kLitSegments = {
    {0, "abcdef"}, {1, "bc"},   {2, "abdeg"},   {3, "abcdg"},  {4, "bcfg"},
    {5, "acdfg"},  {6, "acdefg"}, {7, "abc"},   {8, "abcdefg"}, {9, "abcdfg"}};

TEST_F(CanvasTest, CountingUpShowsEveryDigitWithItsSegments) {
  for (int d = 0; d <= 9; ++d) {
    gfx::Clear(0);
    for (int k = 0; k <= d; ++k) verkado::ShowDigit(k, 4);
    for (const char segment : std::string("abcdefg")) {
      const bool lit = kLitSegments.at(d).find(segment) != std::string::npos;
      for (const auto& [x, y] : SegmentSamples(segment, 4))
        EXPECT_EQ(gfx::GetPixel(x, y), lit ? kYellow : 0) << "digit " << d << " segment " << segment;
    }
    // Showing the digit it already shows changes nothing.
    const auto before = Canvas();
    verkado::ShowDigit(d, 4);
    EXPECT_TRUE(Canvas() == before) << d;
  }
  // Nothing outside the digit's place: position 5 stayed dark.
  for (const auto& [x, y] : SegmentSamples('a', 5)) EXPECT_EQ(gfx::GetPixel(x, y), 0);
}

TEST_F(CanvasTest, WrapAtMidnightEqualsAClockBuiltAtMidnight) {
  ClockFace face;
  verkado::BuildClock(face, 23, 59, 59);
  EXPECT_TRUE(verkado::UpdateClock(face, {2001, 3, 10, 23, 59, 59, 0, 0}));  // first pass: 99 before
  verkado::UpdateClock(face, {2001, 3, 11, 0, 0, 0, 0, 0});
  const auto wrapped = Canvas();

  gfx::Clear(0);
  ClockFace fresh;
  verkado::BuildClock(fresh, 0, 0, 0);
  EXPECT_TRUE(Canvas() == wrapped);
  for (const char segment : std::string("abcdef"))
    for (int p : {1, 2, 4, 5, 7, 8})
      EXPECT_EQ(gfx::GetPixel(SegmentSamples(segment, p)[1].first, SegmentSamples(segment, p)[1].second),
                kYellow);
}

TEST_F(CanvasTest, SkippedSecondsStillShowTheRightDigits) {
  ClockFace face;
  verkado::BuildClock(face, 12, 0, 10);
  verkado::UpdateClock(face, {2001, 3, 10, 12, 0, 10, 0, 0});
  verkado::UpdateClock(face, {2001, 3, 10, 12, 0, 13, 0, 0});  // the machine was busy for 3 s
  verkado::UpdateClock(face, {2001, 3, 10, 12, 3, 48, 0, 0});
  const auto jumped = Canvas();
  gfx::Clear(0);
  ClockFace fresh;
  verkado::BuildClock(fresh, 12, 3, 48);
  EXPECT_TRUE(Canvas() == jumped);
}

TEST_F(CanvasTest, TimeBarAtHalfPastTwelveBetweenEightAndSeventeen) {
  verkado::DrawClockFrame(true);
  verkado::DrawTimeBar(12, 30, 8, 17);
  for (int x = 5; x <= 330; ++x)
    for (int y = 473; y <= 478; ++y) ASSERT_EQ(gfx::GetPixel(x, y), x % 2 == 0 ? 1 : 10) << x << "," << y;
  EXPECT_EQ(gfx::GetPixel(331, 475), 0);
  EXPECT_EQ(gfx::GetPixel(4, 475), 2);   // the green outline
  EXPECT_EQ(gfx::GetPixel(636, 479), 2);
  EXPECT_EQ(gfx::GetPixel(100, 472), 2);
  EXPECT_EQ(gfx::GetPixel(202, 225), kYellow);  // a colon
  EXPECT_EQ(gfx::GetPixel(387, 279), kYellow);
}

TEST_F(CanvasTest, NoBarBeforeTheStartHourNorForADayOfNoLength) {
  const auto empty = Canvas();
  verkado::DrawTimeBar(6, 0, 8, 17);
  verkado::DrawTimeBar(7, 59, 8, 17);
  verkado::DrawTimeBar(12, 0, 9, 9);
  EXPECT_TRUE(Canvas() == empty);
  verkado::DrawTimeBar(8, 0, 8, 17);  // at the start: pct 0 fills columns 5 to 30
  EXPECT_EQ(gfx::GetPixel(30, 473), 1);
  EXPECT_EQ(gfx::GetPixel(31, 473), 0);
}

TEST_F(CanvasTest, StarsNeverPaintOverTheClockOrTheBar) {
  ClockFace face;
  verkado::DrawClockFrame(true);
  verkado::BuildClock(face, 18, 48, 28);
  verkado::DrawTimeBar(18, 48, 8, 19);
  const auto clock = Canvas();
  verkado::StarRandom random(7);
  std::vector<verkado::Star> stars = verkado::ScatterStars(random);
  ASSERT_EQ(stars.size(), 300u);
  // Some stars start right on the clock's pixels.
  stars[0] = {3, 70, 200};
  stars[1] = {1, 10, 475};
  stars[2] = {2, 203, 225};
  for (int pass = 0; pass < 1500; ++pass) verkado::MoveStars(stars, random);
  const auto after = Canvas();
  int starPixels = 0;
  for (size_t i = 0; i < clock.size(); ++i) {
    if (clock[i] != 0) {
      ASSERT_EQ(after[i], clock[i]) << "pixel " << i % gfx::kWidth << "," << i / gfx::kWidth;
    } else if (after[i] != 0) {
      ASSERT_TRUE(after[i] == 7 || after[i] == 8 || after[i] == 15) << static_cast<int>(after[i]);
      ++starPixels;
    }
  }
  EXPECT_GT(starPixels, 0);
  for (const auto& star : stars) {
    EXPECT_GE(star.s, 1);
    EXPECT_LE(star.s, 3);
    EXPECT_GT(star.x, 0);
    EXPECT_LT(star.x, gfx::kWidth);
  }
}

TEST_F(CanvasTest, AStarMovesByItsSpeedAndRestartsAtTheRightEdge) {
  verkado::StarRandom random(1);
  std::vector<verkado::Star> stars = {{2, 100, 50}, {3, 2, 10}};
  verkado::MoveStars(stars, random);
  EXPECT_EQ(gfx::GetPixel(100, 50), 7);  // speed 2: light grey
  EXPECT_EQ(stars[0].x, 98);
  EXPECT_EQ(gfx::GetPixel(2, 10), 0);     // the star that left is wiped
  EXPECT_EQ(stars[1].s, 640 - stars[1].x);  // x = 639 - r with s = r + 1
  verkado::MoveStars(stars, random);
  EXPECT_EQ(gfx::GetPixel(100, 50), 0);  // its trail is wiped
  EXPECT_EQ(gfx::GetPixel(98, 50), 7);
}

class ScreenSaverTillTest : public TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    verkado::settings() = verkado::Settings{};
    verkado::session() = verkado::SessionState{};
    ASSERT_TRUE(verkado::StartBasket());
    verkado::FillMessageTable();
  }
  void TearDown() override {
    gfx::Close();
    TillTest::TearDown();
  }
};

TEST_F(ScreenSaverTillTest, AnyKeyEndsItAndStaysForTheMainScreen) {
  verkado::DrawMainScreen();
  verkado::session().entry = "4711";
  verkado::session().timeBar = true;
  headless::PushKeys("x");
  verkado::RunScreenSaver();
  EXPECT_FALSE(gfx::IsOpen());
  EXPECT_EQ(headless::PendingKeys(), 1u);
  EXPECT_EQ(Row(9).substr(1, 26), "Artikelnummer/Artikel:4711");
  EXPECT_EQ(static_cast<unsigned char>(Row(1)[0]), 201);  // the frame is back
  EXPECT_NE(Row(22).find("Kein Benutzer"), std::string::npos);
}

TEST_F(ScreenSaverTillTest, IdleTimerStartsItAtTheTargetMinute) {
  verkado::settings().bildschirmschoner = 1;
  testclock::Set({2000, 7, 16, 9, 5, 30, 0}, 100);  // a second further at every look
  headless::SetIdlePollLimit(400);
  verkado::DrawMainScreen();
  // With no key coming, the key loop starts the clock at 9:06 and the clock
  // runs until the test's key queue gives up.
  EXPECT_THROW(verkado::InputCycle(), headless::KeysExhausted);
  ASSERT_TRUE(gfx::IsOpen());
  EXPECT_EQ(gfx::GetPixel(202, 225), kYellow);
  EXPECT_EQ(gfx::GetPixel(70, 200), kYellow);  // the tens of the hour: 0 has segment a
}

}  // namespace
}  // namespace tilltest
