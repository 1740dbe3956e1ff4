// The classic 80x25 text console: cells of a code-page-437 byte and an
// attribute, an active window, a cursor relative to it, and DOS key codes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr int kScreenWidth = 80;
inline constexpr int kScreenHeight = 25;

// Colours of the text console.
enum Colour : int {
  Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5, Brown = 6, LightGray = 7,
  DarkGray = 8, LightBlue = 9, LightGreen = 10, LightCyan = 11, LightRed = 12,
  LightMagenta = 13, Yellow = 14, White = 15, Blink = 128
};

// Key codes as ReadKey delivers them. An extended key is 0, then its scan code.
namespace key {
inline constexpr unsigned char Enter = 13, Esc = 27, Backspace = 8, Tab = 9;
inline constexpr unsigned char F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65,
                               F8 = 66, F9 = 67, F10 = 68;
inline constexpr unsigned char ShiftF1 = 84, CtrlF1 = 94, AltF1 = 104;  // +0..9 for F1..F10
inline constexpr unsigned char F11 = 133, F12 = 134;
inline constexpr unsigned char Up = 72, Down = 80, Left = 75, Right = 77, Home = 71, End = 79,
                               PgUp = 73, PgDn = 81, Ins = 82, Del = 83;
}  // namespace key

struct Cell {
  unsigned char ch = ' ';
  unsigned char attr = 0x07;  // low nibble foreground, bits 4-6 background, bit 7 blink
};

// --- Text output (all positions 1-based) ---
void Window(int left, int top, int right, int bottom);  // screen coordinates
struct WindowRect { int left, top, right, bottom; };
WindowRect CurrentWindow();
void GotoXY(int x, int y);  // relative to the window; ignored when outside it
int WhereX();
int WhereY();
void TextColor(int colour);       // 0-15, plus Blink
void TextBackground(int colour);  // 0-7
unsigned char TextAttr();
void SetTextAttr(unsigned char attr);
void Write(std::string_view cp437);  // wraps at the window's right edge, scrolls at its bottom
void WriteLn(std::string_view cp437 = {});
void WriteAt(int x, int y, std::string_view cp437);  // GotoXY, then Write
void ClrScr();  // clears the window in the current attribute, cursor to 1,1
void ClrEol();  // clears from the cursor to the window's right edge
void CursorOff();
void CursorOn();
bool CursorVisible();
void Flush();  // shows what was written (the terminal backend batches output)

// --- Keys ---
bool KeyPressed();       // never blocks
unsigned char ReadKey(); // blocks; extended keys give 0 and then their scan code

// --- The whole screen, for tests and for redrawing ---
Cell CellAt(int x, int y);  // screen coordinates
std::string RowText(int y);  // screen row y as 80 code-page-437 bytes
std::vector<Cell> SaveScreen();
void RestoreScreen(const std::vector<Cell>& cells);

// --- Backends ---
// The headless backend is the default: cells in memory, keys from a queue.
// Opening the terminal backend switches to the real terminal until the
// returned guard ends (or the process ends on any path).
class TerminalSession {
 public:
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
};
bool TerminalActive();
// Shows what was written last and puts the terminal back; safe to call more
// than once, and from a signal-handling path.
void RestoreTerminal();
// The last terminal opened has no screen of its own for the program (no
// alternate screen): what the program showed last stays on it afterwards.
bool TerminalKeepsLastScreen();

namespace headless {
// Fresh screen (light grey on black, blanks), window 1,1-80,25, empty queue.
void Reset();
// Queue typed bytes (code page 437) and extended keys.
void PushKeys(std::string_view cp437);
void PushKey(unsigned char code);
void PushExtended(unsigned char scan);
size_t PendingKeys();
// ReadKey on an empty queue, or too many KeyPressed polls in a row on an
// empty queue, throws this instead of hanging the test.
struct KeysExhausted { };
void SetIdlePollLimit(long polls);  // default 1'000'000
// How often the bell character (7) was written since Reset.
size_t Bells();
}  // namespace headless

}  // namespace platform
