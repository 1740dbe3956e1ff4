// The text-screen toolkit KERNwerk: tones, line editors, the main frame,
// cursor switching, clearing and whole-second waits.
#include "common/screen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "common/log.h"
#include "common/settings.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/process_state.h"
#include "platform/sound.h"

namespace verkado {
namespace {

namespace key = platform::key;

// Editors never let their text reach beyond this window column.
constexpr int kLastEditColumn = 73;
// The amount editors read at most this many characters as the number.
constexpr std::size_t kAmountDigits = 6;
// Both Left's scan code and the letter "K": the amount editors treat it as Backspace.
constexpr unsigned char kAmountDelete = 75;

// Started and left to stop by itself: the keys are handled meanwhile.
void Tone(int hz, int ms) { platform::Beep(hz, ms); }

void SetColours(int text, int background) {
  platform::TextColor(text);
  platform::TextBackground(background);
}

int Length(const std::string& s) { return static_cast<int>(s.size()); }

void DropLast(std::string& s) {
  if (!s.empty()) s.pop_back();
}

// Blanks over the field and one cell more, so a removed character vanishes.
void ClearEditField(int x, int y, const std::string& text) {
  platform::WriteAt(x, y, std::string(text.size() + 1, ' '));
}

// The amount editors' text; nothing after Esc.
std::optional<std::string> ReadAmountText(int x, int y) {
  platform::GotoXY(x, y);
  std::string text;
  for (;;) {
    // The 0 of an extended key and its scan code are two keys and two clicks.
    const unsigned char k = platform::ReadKey();
    KeyClick();
    if (k >= '0' && k <= '9') text += static_cast<char>(k);
    if (k == ',' || k == '.') text += '.';
    ClearEditField(x, y, text);
    if (k == key::Backspace || k == kAmountDelete) DropLast(text);
    if (x + Length(text) > kLastEditColumn) DropLast(text);
    platform::WriteAt(x, y, text);
    if (k == key::Enter) return text;
    if (k == key::Esc) return std::nullopt;
  }
}

// The first six characters read as a decimal number.
AmountEntry AmountValue(std::optional<std::string> text) {
  if (!text) return {AmountEntry::Escape, 0};
  if (text->empty()) return {AmountEntry::Empty, 0};
  if (text->size() > kAmountDigits) text->resize(kAmountDigits);
  double value = 0;
  const char* first = text->data();
  const char* last = first + text->size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || std::count(first, last, '.') > 1)
    return {AmountEntry::NotANumber, 0};
  return {AmountEntry::Number, value};
}

std::string ReadLineText(int x, int y, bool masked) {
  const LineEntry entry = EditLine(x, y, masked);
  return entry.escaped ? std::string(1, static_cast<char>(key::Esc)) : entry.text;
}

void WriteField(int x, int y, std::string_view text, int width) {
  platform::WriteAt(x, y, std::string(static_cast<std::size_t>(std::max(width, 0)), ' '));
  platform::WriteAt(x, y, text);
}

// One key of the field editor applied to its text.
void ApplyFieldKey(std::string& text, unsigned char k, std::size_t width) {
  if (k == 0) {
    if (platform::ReadKey() == key::Left) DropLast(text);
    return;
  }
  if (k == key::Backspace) DropLast(text);
  if (k >= 32) text += static_cast<char>(k);
  if (text.size() > width) text.resize(width);
}

struct FrameChars {
  std::string_view topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
constexpr FrameChars kDoubleFrame{"\xc9", "\xbb", "\xc8", "\xbc", "\xcd", "\xba"};
constexpr FrameChars kSingleFrame{"\xda", "\xbf", "\xc0", "\xd9", "\xc4", "\xb3"};
constexpr std::string_view kFullBlock = "\xdb";
constexpr std::string_view kLowerHalf = "\xdc";

bool FrameFits(int top, int left, int bottom, int right) {
  return top >= 1 && left >= 1 && bottom <= 24 && right <= 79 && top <= bottom && left <= right;
}

// The main frame's shadow along its bottom and right edges.
void DrawFrameShadowLines(int top, int left, int bottom, int right) {
  SetColours(platform::White, platform::Black);
  for (int column = left + 1; column <= right - 1; ++column) platform::WriteAt(column, bottom + 1, kLowerHalf);
  SetColours(platform::Black, platform::Black);
  for (int row = top + 1; row <= bottom - 1; ++row) platform::WriteAt(right + 1, row, " ");
}

// The shadow's corner under and right of the frame.
void DrawShadowCorner(int bottom, int right) {
  SetColours(platform::White, platform::Black);
  platform::WriteAt(right + 1, bottom, " ");
  platform::WriteAt(right, bottom + 1, kLowerHalf);
  // (80, 25) is repainted by the border below; writing into the screen's last
  // cell now would scroll the whole screen up one row.
  if (right + 1 < platform::kScreenWidth || bottom + 1 < platform::kScreenHeight)
    platform::WriteAt(right + 1, bottom + 1, kLowerHalf);
}

// The light grey border along the screen's top right, right and bottom left.
void DrawScreenBorder() {
  SetColours(platform::White, platform::LightGray);
  platform::WriteAt(79, 1, std::string(2, kFullBlock[0]));
  for (int row = 1; row <= 24; ++row) platform::WriteAt(80, row, kFullBlock);
  platform::WriteAt(1, 25, kFullBlock);
  // The last cell only as a window of its own: the write scrolls that window,
  // which leaves the cell blank in the new colours.
  platform::Window(80, 25, 80, 25);
  platform::TextBackground(platform::LightGray);
  platform::TextColor(platform::Yellow);
  platform::Write(kFullBlock);
}

}  // namespace

std::string KernwerkVersion() { return std::string(kKernwerkVersion); }

void KeyClick() { Tone(700, 30); }
void AttentionTone() { Tone(1230, 30); }

AmountEntry EditAmountEntry(int x, int y) { return AmountValue(ReadAmountText(x, y)); }
double EditAmount(int x, int y) { return EditAmountEntry(x, y).value; }

std::int16_t EditNumber(int x, int y) {
  // Up to six digits can exceed an Integer; such entries are held at its limits.
  const double rounded = std::round(EditAmount(x, y));
  return static_cast<std::int16_t>(std::clamp(rounded, -32768.0, 32767.0));
}

LineEntry EditLine(int x, int y, bool masked) {
  platform::GotoXY(x, y);
  LineEntry entry;
  std::string& text = entry.text;
  for (;;) {
    const unsigned char k = platform::ReadKey();
    if (k == 0) {  // extended keys mean nothing here
      platform::ReadKey();
      continue;
    }
    KeyClick();
    if (k >= 32) text += static_cast<char>(k);
    ClearEditField(x, y, text);
    if (k == key::Backspace) DropLast(text);
    if (x + Length(text) > kLastEditColumn) DropLast(text);
    platform::WriteAt(x, y, masked ? std::string(text.size(), '#') : text);
    if (k == key::Enter) return entry;
    if (k == key::Esc) {
      entry.escaped = true;
      return entry;
    }
  }
}

std::string EditText(int x, int y) { return ReadLineText(x, y, false); }
std::string EditMasked(int x, int y) { return ReadLineText(x, y, true); }

std::string EditField(int x, int y, std::string_view initial, int width) {
  const std::size_t limit = static_cast<std::size_t>(std::max(width, 0));
  std::string text(initial);
  SetColours(platform::White, platform::Cyan);
  WriteField(x, y, text, width);
  unsigned char k = 0;
  do {
    k = platform::ReadKey();
    ApplyFieldKey(text, k, limit);
    WriteField(x, y, text, width);
  } while (k != key::Enter && k != key::Esc);
  if (k == key::Esc) text = initial;
  SetColours(platform::Blue, platform::LightGray);
  WriteField(x, y, text, width);
  if (k == key::Esc) text += static_cast<char>(key::Esc);
  return text;
}

void ShowField(int x, int y, std::string_view text, int width) {
  SetColours(platform::Blue, platform::LightGray);
  WriteField(x, y, text, width);
  platform::TextColor(platform::Black);
}

void ShowFieldSelected(int x, int y, std::string_view text, int width, bool selected) {
  if (selected)
    SetColours(platform::White, platform::Cyan);
  else
    SetColours(platform::Blue, platform::LightGray);
  WriteField(x, y, text, width);
  SetColours(platform::Black, platform::LightGray);
}

void DrawFrame(int top, int left, int bottom, int right, std::string_view style) {
  if (!FrameFits(top, left, bottom, right)) return;
  const bool isDouble = style == "d";
  SetColours(platform::Black, platform::LightGray);
  DrawOutline(top, left, bottom, right, isDouble);
  if (isDouble) {
    DrawShadowCorner(bottom, right);
    DrawFrameShadowLines(top, left, bottom, right);
  }
  DrawScreenBorder();
}

void DrawOutline(int top, int left, int bottom, int right, bool isDouble) {
  const FrameChars& c = isDouble ? kDoubleFrame : kSingleFrame;
  platform::WriteAt(left, top, c.topLeft);
  platform::WriteAt(right, top, c.topRight);
  platform::WriteAt(left, bottom, c.bottomLeft);
  platform::WriteAt(right, bottom, c.bottomRight);
  for (int column = left + 1; column <= right - 1; ++column) {
    platform::WriteAt(column, top, c.horizontal);
    platform::WriteAt(column, bottom, c.horizontal);
  }
  for (int row = top + 1; row <= bottom - 1; ++row) {
    platform::WriteAt(left, row, c.vertical);
    platform::WriteAt(right, row, c.vertical);
  }
}

void CursorOff() { platform::CursorOff(); }
void CursorOn() { platform::CursorOn(); }

void ClearRows10To20() {
  SetColours(platform::Blue, platform::LightGray);
  for (int row = 10; row <= 20; ++row) {
    platform::GotoXY(1, row);
    platform::ClrEol();
  }
}

void ShowAlertBox(int bottom, std::initializer_list<std::string_view> lines) {
  platform::TextBackground(platform::Red);
  for (int row = 15; row <= bottom; ++row) platform::WriteAt(20, row, std::string(43, ' '));
  platform::TextColor(platform::Yellow);
  int row = 16;
  for (const std::string_view line : lines) platform::WriteAt(23, row++, line);
}

void WaitForAnyKey() {
  if (platform::ReadKey() == 0) platform::ReadKey();
  KeyClick();
}

std::optional<int> ChooseListEntry(int count, const std::function<void(int top)>& draw) {
  int top = 0;
  for (;;) {
    top = std::clamp(top, 0, count - 1);
    draw(top);
    const unsigned char k = platform::ReadKey();
    if (k == key::Enter) return top;
    if (k == key::Esc) return std::nullopt;
    if (k == 0) {
      const unsigned char scan = platform::ReadKey();
      if (scan == key::Down) ++top;
      if (scan == key::Up) --top;
    }
  }
}

namespace {

int HundredthsOfDay(const platform::DateTime& t) {
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

// The one poll loop of every timed wait; one look at the clock per round.
void WaitFor(int n, WaitCount count, bool keyEnds) {
  platform::Flush();
  const platform::DateTime start = platform::Now();
  // Taken modulo a minute, so no n can name a second the clock never shows.
  const int target = ((start.second + n) % 60 + 60) % 60;
  const int wanted = std::max(n, 0) * 100;
  for (;;) {
    const platform::DateTime now = platform::Now();
    int passed = HundredthsOfDay(now) - HundredthsOfDay(start);
    if (passed < 0) passed += 24 * 60 * 60 * 100;  // past midnight
    if (passed >= wanted) return;
    if (count == WaitCount::ClockSecond && now.second == target) return;
    if (keyEnds && platform::KeyPressed()) return;
    platform::Delay(10);
  }
}

}  // namespace

void WaitSecondsOrKey(int n, WaitCount count) { WaitFor(n, count, true); }

void WaitSeconds(int n) { WaitFor(n, WaitCount::ClockSecond, false); }

void ShowErrorCode(int code) {
  platform::TextColor(platform::Yellow);
  platform::TextBackground(platform::Red);
  platform::Sound(5000);
  platform::NoSound();
  const std::string text = ErrorCodeText(code);
  if (!text.empty()) platform::WriteLn(text);
  platform::TextColor(platform::LightGray);
  platform::TextBackground(platform::Black);
}

namespace {
bool& messagesAtCursor() {
  static bool atCursor = false;
  return atCursor;
}
[[maybe_unused]] const bool messagePlaceRegistered =
    platform::RegisterProcessState("message row place", [] { messagesAtCursor() = false; });
}  // namespace

void ShowMessagesAtCursor() { messagesAtCursor() = true; }

void ShowMessageRow(std::string_view text) {
  const platform::WindowRect w = platform::CurrentWindow();
  if (messagesAtCursor()) {
    // On its own line of the window, never past its right edge.
    if (platform::WhereX() > 1) platform::WriteLn();
    platform::WriteLn(text.substr(0, static_cast<size_t>(w.right - w.left)));
    platform::Flush();
    return;
  }
  const int x = platform::WhereX();
  const int y = platform::WhereY();
  const unsigned char attr = platform::TextAttr();
  platform::Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  platform::GotoXY(1, platform::kScreenHeight);
  platform::TextColor(settings().colourAlertText);
  platform::TextBackground(settings().colourAlertBack);
  // Never the last cell: writing there would scroll the whole screen.
  platform::Write(text.substr(0, platform::kScreenWidth - 1));
  platform::ClrEol();
  platform::Window(w.left, w.top, w.right, w.bottom);
  platform::GotoXY(x, y);
  platform::SetTextAttr(attr);
  platform::Flush();
}

}  // namespace verkado
