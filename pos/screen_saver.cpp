// The screen-saver clock: seven-segment digits, colons, the working-day bar
// and a field of drifting stars on the graphics canvas until a key comes.
#include "pos/screen_saver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/screen.h"
#include "common/settings.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "pos/basket_view.h"
#include "pos/main_screen.h"
#include "pos/session.h"

namespace verkado {
namespace {

namespace gfx = platform::graphics;

constexpr int kLit = 14;   // yellow
constexpr int kDark = 0;   // black
constexpr int kStarCount = 300;
constexpr int kFrameHundredths = 4;  // the terminal gets a new picture at most this often

enum Segment : int { A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64 };

struct DigitChange {
  int lit, darkened;
};
// What ShowDigit changes on the way from d - 1 to d.
constexpr DigitChange kChanges[10] = {
    {A | B | C | D | E | F, G}, {0, A | D | E | F}, {A | G | E | D, C}, {C, E}, {F, A | D},
    {A | D, B},                 {E, 0},             {B, G | E | D | F}, {F | G | D | E, 0}, {0, E}};

// Three horizontal lines at the given row offsets, indented 0, 2 and 4 (g: 0, 2, 2).
void Across(int x, int y, const int (&rows)[3], const int (&indent)[3], int colour) {
  for (int i = 0; i < 3; ++i) gfx::Line(x + indent[i], y + rows[i], x + 40 - indent[i], y + rows[i], colour);
}

// Three vertical lines, each 2 pixels shorter at both ends than the one before.
void Upright(int x, int step, int top, int bottom, int colour) {
  for (int i = 0; i < 3; ++i) gfx::Line(x + step * i, top + 2 * i, x + step * i, bottom - 2 * i, colour);
}

void DrawSegment(int segment, int x, int y, int colour) {
  switch (segment) {
    case A: Across(x, y, {100, 102, 104}, {0, 2, 4}, colour); break;
    case B: Upright(x + 41, -2, y + 101, y + 150, colour); break;
    case C: Upright(x + 41, -2, y + 152, y + 202, colour); break;
    case D: Across(x, y, {203, 201, 199}, {0, 2, 4}, colour); break;
    case E: Upright(x - 1, 2, y + 152, y + 202, colour); break;
    case F: Upright(x - 1, 2, y + 101, y + 150, colour); break;
    case G: Across(x, y, {151, 153, 149}, {0, 2, 2}, colour); break;
    default: break;
  }
}

void DrawSegments(int mask, int p, int colour) {
  for (int segment = A; segment <= G; segment <<= 1)
    if ((mask & segment) != 0) DrawSegment(segment, 10 + 60 * p, 100, colour);
}

// Position p to show d; a jump the counting rule does not cover (the clock
// moved on by more than one while the machine was busy) is counted up from 0.
void ShowDigitAt(ClockFace& face, int d, int p) {
  const int shown = face.digit[static_cast<size_t>(p)];
  if (d != shown && d != 0 && d != shown + 1) {
    for (int k = 0; k < d; ++k) ShowDigit(k, p);
  }
  ShowDigit(d, p);
  face.digit[static_cast<size_t>(p)] = d;
}

void ShowPair(ClockFace& face, int value, int p) {
  ShowDigitAt(face, value / 10, p);
  ShowDigitAt(face, value % 10, p + 1);
}

int Random(StarRandom& random, int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

int StarColour(int s) { return s == 3 ? 15 : s == 2 ? 7 : 8; }

long Hundredths(const platform::DateTime& t) {
  return ((t.hour * 60L + t.minute) * 60L + t.second) * 100L + t.hundredths;
}

// Back to the text screen with the main screen as the key loop left it.
void RestoreMainScreen() {
  const SessionState& st = session();
  gfx::Clear(0);
  gfx::Close();
  platform::ClrScr();
  DrawMainScreen();
  DrawEntryLine();
  platform::TextColor(platform::White);
  platform::TextBackground(settings().colourPanel);
  platform::WriteAt(7, 21, (st.partner.salutation + " " + st.partner.line2).substr(0, 25));
  ShowAmountLarge(0);
  ShowBasket();
}

}  // namespace

void ShowDigit(int d, int p) {
  if (d < 0 || d > 9) return;
  DrawSegments(kChanges[d].lit, p, kLit);
  DrawSegments(kChanges[d].darkened, p, kDark);
}

void DrawClockFrame(bool timeBar) {
  gfx::Rectangle(202, 225, 207, 229, kLit);
  gfx::Rectangle(202, 275, 207, 279, kLit);
  gfx::Rectangle(382, 225, 387, 229, kLit);
  gfx::Rectangle(382, 275, 387, 279, kLit);
  if (timeBar) gfx::Rectangle(4, 472, 636, 479, 2);
}

void BuildClock(ClockFace& face, int hour, int minute, int second) {
  const int values[3] = {hour, minute, second};
  for (int i = 0; i < 3; ++i) {
    const int p = 1 + 3 * i;
    for (int v = 0; v <= values[i]; ++v) {
      ShowDigit(v / 10, p);
      ShowDigit(v % 10, p + 1);
    }
    face.digit[static_cast<size_t>(p)] = values[i] / 10;
    face.digit[static_cast<size_t>(p + 1)] = values[i] % 10;
  }
}

bool UpdateClock(ClockFace& face, const platform::DateTime& now) {
  if (now.hour != face.hour) ShowPair(face, now.hour, 1);
  if (now.minute != face.minute) ShowPair(face, now.minute, 4);
  if (now.second != face.second) ShowPair(face, now.second, 7);
  const bool minuteChanged = now.minute != face.minute;
  face.hour = now.hour;
  face.minute = now.minute;
  face.second = now.second;
  return minuteChanged;
}

void DrawTimeBar(int hour, int minute, int startHour, int endHour) {
  if (endHour == startHour) return;  // a day of no length has no share to show
  const double pct =
      (hour * 60 + minute - startHour * 60) / ((endHour - startHour) * 60 / 100.0);
  if (pct < 0) return;  // before the start hour nothing shows
  const long xEnd = std::min(6 * (std::lround(pct) + 5), static_cast<long>(gfx::kWidth - 1));
  for (int x = 5; x <= xEnd; ++x) gfx::Line(x, 473, x, 478, x % 2 == 0 ? 1 : 10);
}

std::vector<Star> ScatterStars(StarRandom& random) {
  std::vector<Star> stars(kStarCount);
  for (Star& star : stars) {
    star.y = static_cast<int16_t>(Random(random, gfx::kHeight));
    star.x = static_cast<int16_t>(Random(random, gfx::kWidth));
    star.s = static_cast<int16_t>(Random(random, 3) + 1);
  }
  return stars;
}

void MoveStars(std::vector<Star>& stars, StarRandom& random) {
  for (Star& star : stars) {
    const int trail = gfx::GetPixel(star.x + star.s, star.y);
    if (trail == 7 || trail == 8 || trail == 15) gfx::PutPixel(star.x + star.s, star.y, 0);
    // Only black pixels take a star: the clock and the bar stay whole.
    if (gfx::GetPixel(star.x, star.y) == 0) gfx::PutPixel(star.x, star.y, StarColour(star.s));
    const int oldX = star.x;
    star.x = static_cast<int16_t>(star.x - star.s);
    if (star.x <= 0) {
      gfx::PutPixel(oldX, star.y, 0);
      const int r = Random(random, 3);
      star.s = static_cast<int16_t>(r + 1);
      star.x = static_cast<int16_t>(gfx::kWidth - 1 - r);
      star.y = static_cast<int16_t>(Random(random, gfx::kHeight));
    }
  }
}

void RunScreenSaver() {
  const SessionState& st = session();
  platform::ClrScr();
  gfx::Open();
  gfx::Clear(0);
  DrawClockFrame(st.timeBar);
  ClockFace face;
  platform::DateTime now = platform::Now();
  BuildClock(face, now.hour, now.minute, now.second);
  StarRandom random(static_cast<unsigned>(Hundredths(now)) + 1u);
  std::vector<Star> stars = ScatterStars(random);
  long shownAt = -1;
  do {
    now = platform::Now();
    if (UpdateClock(face, now) && st.timeBar) DrawTimeBar(now.hour, now.minute, st.timeFrom, st.timeTo);
    MoveStars(stars, random);
    const long t = Hundredths(now);
    if (shownAt < 0 || t < shownAt || t - shownAt >= kFrameHundredths) {
      gfx::Present();
      shownAt = t;
    }
  } while (!platform::KeyPressed());
  RestoreMainScreen();
}

}  // namespace verkado
