// Internal link between the console's cell model and the ncurses terminal
// backend; nothing outside platform/ includes this.
#pragma once
#include <deque>
#include <span>

#include "platform/console.h"

namespace platform::terminal {

// A cell as the graphics screen shows it: any Unicode character in colour.
struct Glyph {
  char32_t ch = U' ';
  unsigned char fg = 7;  // 0-15
  unsigned char bg = 0;  // 0-15 (terminals with eight colours show 8-15 dark)
};

void ShowCell(int x, int y, Cell cell);  // screen coordinates, 1-based
void ShowGlyphs(std::span<const Glyph> cells);  // the whole 80x25 screen
void Repaint();                                 // every cell again from the model
void Bell();
void Flush(int cursorX, int cursorY, bool cursorVisible);  // screen coordinates
// Waits up to timeoutMs for typed input and appends the DOS key codes it
// decodes to keys.
void ReadInput(std::deque<unsigned char>& keys, int timeoutMs);

}  // namespace platform::terminal
