// The ncurses terminal backend. Interim: not built yet, opening it fails loudly.
#include <stdexcept>

#include "platform/terminal.h"

namespace platform {

TerminalSession::TerminalSession() { throw std::runtime_error("terminal backend not available yet"); }
TerminalSession::~TerminalSession() = default;
bool TerminalActive() { return false; }
void RestoreTerminal() {}

namespace terminal {
void ShowCell(int, int, Cell) {}
void ShowGlyphs(std::span<const graphics::TextGlyph>) {}
void Repaint() {}
void Bell() {}
void Flush(int, int, bool) {}
void ReadInput(std::deque<unsigned char>&, int) {}
}  // namespace terminal

}  // namespace platform
