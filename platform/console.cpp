// The text console: the 80x25 cell model with window, cursor and attribute,
// and the key queue that the headless tests and the terminal backend feed.
#include <algorithm>
#include <array>
#include <deque>

#include "platform/console.h"
#include "platform/process_state.h"
#include "platform/sound.h"
#include "platform/terminal.h"

namespace platform {
namespace {

constexpr long kDefaultIdlePollLimit = 1'000'000;
// How long KeyPressed waits for the terminal before it says "no key", so a
// program that polls in a loop does not spin a core.
constexpr int kPollWaitMs = 5;
constexpr int kReadWaitMs = 200;

struct Console {
  std::array<Cell, kScreenWidth * kScreenHeight> cells{};
  WindowRect win{1, 1, kScreenWidth, kScreenHeight};
  int x = 1, y = 1;  // relative to the window
  unsigned char attr = 0x07;
  bool cursorVisible = true;
  std::deque<unsigned char> keys;
  long idlePolls = 0;
  long idleLimit = kDefaultIdlePollLimit;
  size_t bells = 0;
};

Console& con() {
  static Console c;
  return c;
}
[[maybe_unused]] const bool registered = RegisterProcessState("console", headless::Reset);

Cell& At(int sx, int sy) { return con().cells[(sy - 1) * kScreenWidth + (sx - 1)]; }

void Put(int sx, int sy, Cell cell) {
  At(sx, sy) = cell;
  if (TerminalActive()) terminal::ShowCell(sx, sy, cell);
}

void ScrollWindowUp() {
  const Console& c = con();
  for (int sy = c.win.top; sy < c.win.bottom; ++sy)
    for (int sx = c.win.left; sx <= c.win.right; ++sx) Put(sx, sy, At(sx, sy + 1));
  for (int sx = c.win.left; sx <= c.win.right; ++sx) Put(sx, c.win.bottom, Cell{' ', c.attr});
}

void LineFeed() {
  Console& c = con();
  if (c.win.top + c.y - 1 < c.win.bottom)
    ++c.y;
  else
    ScrollWindowUp();
}

void Ring() {
  ++con().bells;
  if (TerminalActive()) terminal::Bell();
}

// The control characters a classic console write acts on; every other byte
// is a glyph, the graphics at 1-31 included.
void WriteChar(unsigned char ch) {
  Console& c = con();
  switch (ch) {
    case 7: Ring(); return;
    case 8: if (c.x > 1) --c.x; return;
    case 10: LineFeed(); return;
    case 13: c.x = 1; return;
    default: break;
  }
  Put(c.win.left + c.x - 1, c.win.top + c.y - 1, Cell{ch, c.attr});
  if (c.win.left + c.x - 1 < c.win.right) {
    ++c.x;
  } else {
    c.x = 1;
    LineFeed();
  }
}

// The control characters WriteChar acts on.
bool IsControl(unsigned char ch) { return ch == 7 || ch == 8 || ch == 10 || ch == 13; }

void FillRow(int sy, int fromX, int toX) {
  const unsigned char attr = con().attr;
  if (!TerminalActive() && fromX <= toX) {
    std::fill_n(&At(fromX, sy), toX - fromX + 1, Cell{' ', attr});
    return;
  }
  for (int sx = fromX; sx <= toX; ++sx) Put(sx, sy, Cell{' ', attr});
}

}  // namespace

void Window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kScreenWidth || bottom > kScreenHeight || left > right ||
      top > bottom)
    return;
  Console& c = con();
  c.win = WindowRect{left, top, right, bottom};
  c.x = c.y = 1;
}

WindowRect CurrentWindow() { return con().win; }

void GotoXY(int x, int y) {
  Console& c = con();
  if (x < 1 || y < 1 || x > c.win.right - c.win.left + 1 || y > c.win.bottom - c.win.top + 1)
    return;
  c.x = x;
  c.y = y;
}

int WhereX() { return con().x; }
int WhereY() { return con().y; }

void TextColor(int colour) {
  Console& c = con();
  c.attr = static_cast<unsigned char>((c.attr & 0x70) | (colour & 0x8F));
}

void TextBackground(int colour) {
  Console& c = con();
  c.attr = static_cast<unsigned char>((c.attr & 0x8F) | ((colour & 0x07) << 4));
}

unsigned char TextAttr() { return con().attr; }
void SetTextAttr(unsigned char attr) { con().attr = attr; }

void WriteAt(int x, int y, std::string_view cp437) {
  GotoXY(x, y);
  Write(cp437);
}

void Write(std::string_view cp437) {
  Console& c = con();
  const bool shown = TerminalActive();
  for (size_t i = 0; i < cp437.size();) {
    // Glyphs that stay left of the window's right edge go into the cells at
    // once: the till redraws whole rows at every key. The rest, and every
    // cell of a shown terminal, take the one-by-one way.
    const int sx = c.win.left + c.x - 1;
    size_t run = 0;
    if (!shown)
      while (i + run < cp437.size() && sx + static_cast<int>(run) < c.win.right &&
             !IsControl(static_cast<unsigned char>(cp437[i + run])))
        ++run;
    if (run == 0) {
      WriteChar(static_cast<unsigned char>(cp437[i++]));
      continue;
    }
    Cell* cell = &At(sx, c.win.top + c.y - 1);
    for (size_t k = 0; k < run; ++k) cell[k] = Cell{static_cast<unsigned char>(cp437[i + k]), c.attr};
    c.x += static_cast<int>(run);
    i += run;
  }
}

void WriteLn(std::string_view cp437) {
  Write(cp437);
  WriteChar(13);
  WriteChar(10);
}

void ClrScr() {
  Console& c = con();
  for (int sy = c.win.top; sy <= c.win.bottom; ++sy) FillRow(sy, c.win.left, c.win.right);
  c.x = c.y = 1;
}

void ClrEol() {
  const Console& c = con();
  FillRow(c.win.top + c.y - 1, c.win.left + c.x - 1, c.win.right);
}

void CursorOff() { con().cursorVisible = false; }
void CursorOn() { con().cursorVisible = true; }
bool CursorVisible() { return con().cursorVisible; }

void Flush() {
  const Console& c = con();
  if (TerminalActive())
    terminal::Flush(c.win.left + c.x - 1, c.win.top + c.y - 1, c.cursorVisible);
}

bool KeyPressed() {
  Console& c = con();
  ServiceSound();
  if (c.keys.empty() && TerminalActive()) {
    Flush();
    terminal::ReadInput(c.keys, SoundWaitMs(kPollWaitMs));
  }
  if (!c.keys.empty()) {
    c.idlePolls = 0;
    return true;
  }
  if (!TerminalActive() && ++c.idlePolls > c.idleLimit) {
    c.idlePolls = 0;
    throw headless::KeysExhausted{};
  }
  return false;
}

unsigned char ReadKey() {
  Console& c = con();
  if (c.keys.empty() && !TerminalActive()) throw headless::KeysExhausted{};
  if (c.keys.empty()) Flush();
  ServiceSound();
  // A running tone is stopped on time while the program waits here.
  while (c.keys.empty()) {
    terminal::ReadInput(c.keys, SoundWaitMs(kReadWaitMs));
    ServiceSound();
  }
  const unsigned char k = c.keys.front();
  c.keys.pop_front();
  c.idlePolls = 0;
  return k;
}

Cell CellAt(int x, int y) {
  if (x < 1 || y < 1 || x > kScreenWidth || y > kScreenHeight) return Cell{};
  return At(x, y);
}

std::string RowText(int y) {
  std::string row;
  if (y < 1 || y > kScreenHeight) return row;
  row.reserve(kScreenWidth);
  for (int x = 1; x <= kScreenWidth; ++x) row.push_back(static_cast<char>(At(x, y).ch));
  return row;
}

std::vector<Cell> SaveScreen() {
  const auto& cells = con().cells;
  return std::vector<Cell>(cells.begin(), cells.end());
}

void RestoreScreen(const std::vector<Cell>& cells) {
  auto& mine = con().cells;
  const size_t n = cells.size() < mine.size() ? cells.size() : mine.size();
  for (size_t i = 0; i < n; ++i) mine[i] = cells[i];
  if (TerminalActive()) terminal::Repaint();
}

namespace headless {

void Reset() {
  Console& c = con();
  c = Console{};
}

void PushKeys(std::string_view cp437) {
  for (char ch : cp437) con().keys.push_back(static_cast<unsigned char>(ch));
}

void PushKey(unsigned char code) { con().keys.push_back(code); }

void PushExtended(unsigned char scan) {
  con().keys.push_back(0);
  con().keys.push_back(scan);
}

size_t PendingKeys() { return con().keys.size(); }

void SetIdlePollLimit(long polls) { con().idleLimit = polls; }

size_t Bells() { return con().bells; }

}  // namespace headless

}  // namespace platform
