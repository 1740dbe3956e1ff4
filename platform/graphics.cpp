// The 640x480 16-colour canvas, shown on the text terminal as coloured braille.
#include "platform/graphics.h"

#include <array>
#include <cstdlib>
#include <utility>

#include "platform/console.h"
#include "platform/process_state.h"
#include "platform/terminal.h"

namespace platform::graphics {
namespace {

// The canvas state: one colour index (0-15) per pixel, row by row, starting black, and the text
// screen taken when the canvas was first opened, to be put back by Close.
struct Screen {
  bool open = false;
  std::vector<unsigned char> pixels = std::vector<unsigned char>(kWidth * kHeight, 0);
  std::vector<Cell> savedText;
};

Screen& screen() {
  static Screen s;
  return s;
}
// Hands RegisterProcessState a reset that replaces the whole state with a fresh Screen: closed,
// black, with no saved text.
[[maybe_unused]] const bool registered =
    RegisterProcessState("graphics canvas", [] { screen() = Screen{}; });

bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < kWidth && y < kHeight; }

// No bounds check: callers test Inside first or only pass coordinates within the canvas.
unsigned char Pixel(int x, int y) { return screen().pixels[y * kWidth + x]; }

// Pixel rows of text row r (0-based): 480 rows shared by 25 text rows.
int RowStart(int r) { return r * kHeight / kScreenHeight; }

// Braille dot bits, indexed [dot row][dot column].
constexpr int kDotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

TextGlyph RenderCell(int col, int row) {
  const int x0 = col * (kWidth / kScreenWidth);
  // A cell is 8 pixels wide. Its height comes from RowStart's integer division, so text row 0
  // covers pixel rows 0-18 and row 1 covers 19-37; cells are 19 or 20 pixels tall.
  const int y0 = RowStart(row), y1 = RowStart(row + 1);
  std::array<int, 16> count{};
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x0 + 8; ++x) ++count[Pixel(x, y)];
  // The background is the most common colour, with ties going to the lower index because the test
  // is strict. The foreground is the most common other colour that occurs. A cell of one colour
  // keeps the default space character with fg equal to bg.
  int bg = 0, fg = -1;
  for (int c = 1; c < 16; ++c)
    if (count[c] > count[bg]) bg = c;
  for (int c = 0; c < 16; ++c)
    if (c != bg && count[c] > 0 && (fg < 0 || count[c] > count[fg])) fg = c;
  TextGlyph g;
  g.bg = static_cast<unsigned char>(bg);
  g.fg = static_cast<unsigned char>(fg < 0 ? bg : fg);
  if (fg < 0) return g;
  int bits = 0;
  for (int dr = 0; dr < 4; ++dr) {
    // The dot rows split the cell's height into quarters; for 19 rows, 0-4, 4-9, 9-14 and 14-19. A
    // dot is lit when any of its 4-pixel-wide block differs from the background, so every
    // non-background colour shows as the foreground.
    const int ya = y0 + dr * (y1 - y0) / 4, yb = y0 + (dr + 1) * (y1 - y0) / 4;
    for (int dc = 0; dc < 2; ++dc)
      for (int y = ya; y < yb; ++y)
        for (int x = x0 + dc * 4; x < x0 + dc * 4 + 4; ++x)
          if (Pixel(x, y) != bg) bits |= kDotBit[dr][dc];
  }
  // Braille patterns start at U+2800, and their low 8 bits are exactly the dot mask built above.
  g.ch = static_cast<char32_t>(0x2800 + bits);
  return g;
}

}  // namespace

// Only the first Open saves the text screen; opening again while open just clears the canvas, so
// Close still restores the original text.
bool Open() {
  Screen& s = screen();
  if (!s.open) {
    s.savedText = SaveScreen();
    s.open = true;
  }
  Clear(0);
  return true;
}

void Close() {
  Screen& s = screen();
  if (!s.open) return;
  s.open = false;
  RestoreScreen(s.savedText);  // repaints the terminal from the text cells
}

bool IsOpen() { return screen().open; }

void Clear(int colour) {
  auto& px = screen().pixels;
  std::fill(px.begin(), px.end(), static_cast<unsigned char>(colour & 15));
}

void PutPixel(int x, int y, int colour) {
  if (Inside(x, y)) screen().pixels[y * kWidth + x] = static_cast<unsigned char>(colour & 15);
}

int GetPixel(int x, int y) { return Inside(x, y) ? Pixel(x, y) : 0; }

// Bresenham's integer line, both endpoints drawn; off-canvas points are dropped by PutPixel. For
// (0,0)-(3,1): dx=3, dy=-1, err=2, giving pixels (0,0), (1,0), (2,1), (3,1).
void Line(int x1, int y1, int x2, int y2, int colour) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    PutPixel(x1, y1, colour);
    if (x1 == x2 && y1 == y2) return;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void Rectangle(int x1, int y1, int x2, int y2, int colour) {
  Line(x1, y1, x2, y1, colour);
  Line(x2, y1, x2, y2, colour);
  Line(x2, y2, x1, y2, colour);
  Line(x1, y2, x1, y1, colour);
}

std::vector<TextGlyph> RenderText() {
  std::vector<TextGlyph> cells;
  cells.reserve(kScreenWidth * kScreenHeight);
  for (int row = 0; row < kScreenHeight; ++row)
    for (int col = 0; col < kScreenWidth; ++col) cells.push_back(RenderCell(col, row));
  return cells;
}

// Does nothing while the canvas is closed or the terminal is inactive; otherwise the whole canvas
// is re-rendered at each call.
void Present() {
  if (screen().open && TerminalActive()) {
    terminal::ShowGlyphs(RenderText());
    Flush();
  }
}

}  // namespace platform::graphics
