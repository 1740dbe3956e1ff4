// Internal link between the console's cell model and the ncurses terminal
// backend; nothing outside platform/ includes this.
#pragma once
#include <deque>
#include <span>

#include "platform/console.h"
#include "platform/graphics.h"

namespace platform::terminal {

void ShowCell(int x, int y, Cell cell);  // screen coordinates, 1-based
// The whole 80x25 screen in any characters (terminals with eight colours
// show backgrounds 8-15 dark).
void ShowGlyphs(std::span<const graphics::TextGlyph> cells);
void Repaint();                                 // every cell again from the model
void Bell();
void Flush(int cursorX, int cursorY, bool cursorVisible);  // screen coordinates
// Waits up to timeoutMs for typed input and appends the DOS key codes it
// decodes to keys.
void ReadInput(std::deque<unsigned char>& keys, int timeoutMs);

}  // namespace platform::terminal
