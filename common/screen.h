// The text-screen toolkit KERNwerk: tones, line editors, the main frame,
// cursor switching, clearing, whole-second waits and the large amount display.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace verkado {

inline constexpr std::string_view kKernwerkVersion = "23.06.2000 / V3.22";
std::string KernwerkVersion();

// --- Tones ---
void KeyClick();       // 700 Hz, 30 ms
void AttentionTone();  // 1230 Hz, 30 ms

// --- Line editors (x, y in the active window; read until Enter or Esc) ---
// Digits and "," or "." (kept as "."); Esc gives 0.
double EditAmount(int x, int y);
// The same entry with what it was: a number (its value), an empty entry,
// Esc, or a text that is no number ("20..") - the last three with value 0.
struct AmountEntry {
  enum Kind { Number, Empty, Escape, NotANumber } kind;
  double value;
};
AmountEntry EditAmountEntry(int x, int y);
// As EditAmount, rounded half away from zero and held to -32768..32767.
std::int16_t EditNumber(int x, int y);
// Characters from 32 up; Esc gives the one-character text "\x1b".
std::string EditText(int x, int y);
// The line editor under the text inputs: printable keys, Backspace, held
// left of column 74; an extended key is ignored whole. Ends at Enter or Esc.
struct LineEntry {
  std::string text;
  bool escaped = false;
};
LineEntry EditLine(int x, int y, bool masked);
// As EditText, but shows one "#" per character.
std::string EditMasked(int x, int y);
// Edits `initial` in a field of `width` cells; after Esc the result is the
// initial text followed by "\x1b".
std::string EditField(int x, int y, std::string_view initial, int width);
// Blue on light grey; afterwards the text colour is black.
void ShowField(int x, int y, std::string_view text, int width);
// White on cyan when selected, else as ShowField; afterwards black on light grey.
void ShowFieldSelected(int x, int y, std::string_view text, int width, bool selected);

// --- Screen ---
// The main screen's frame in screen coordinates; style "d" is double, any
// other single. Leaves the one-cell window (80, 25) active.
void DrawFrame(int top, int left, int bottom, int right, std::string_view style);
// The outline alone, double or single, in the current colours and window;
// every cell inside columns 1-79 and rows 1-24.
void DrawOutline(int top, int left, int bottom, int right, bool isDouble);
void CursorOff();
void CursorOn();
// Blue on light grey, then rows 10 to 20 of the window cleared.
void ClearRows10To20();
// How a timed wait counts its time.
enum class WaitCount {
  ClockSecond,  // until the clock's seconds value is n further on (n-1 to n s)
  Elapsed,      // until n whole seconds have passed, counted in hundredths
};
// Shows what was written, then polls the clock until n seconds are over as
// `count` measures them, or until a key is waiting: that key stays queued for
// the caller. Should a busy machine pass over the second awaited, the wait
// still ends once n seconds have passed.
void WaitSecondsOrKey(int n, WaitCount count);
// The same wait by the clock's seconds value, deaf to keys.
void WaitSeconds(int n);
// The message of error code FE001..FE022 (ErrorCodeText) yellow on red after a
// click, then light grey on black; an unknown code only clicks.
void ShowErrorCode(int code);
// Writes text at column 1 of screen row 25 in the alert colours and restores
// window, cursor and colour: the last resort for failures with no message of
// their own.
void ShowMessageRow(std::string_view text);
// From now on ShowMessageRow writes its line at the cursor of the active
// window instead: for a program whose frame ends above row 25 (setup).
void ShowMessagesAtCursor();
// The red alert box of the till's work window: rows 15 to `bottom` of
// columns 20-62, its lines in yellow from row 16 on at column 23.
void ShowAlertBox(int bottom, std::initializer_list<std::string_view> lines);
// Waits for one key, both bytes of an extended one, and clicks.
void WaitForAnyKey();
// A list of `count` entries walked with the arrows: draw(top) shows it with
// entry `top` chosen; Down and Up move it, held inside the list. Enter gives
// that entry, Esc nothing; other keys are passed over.
std::optional<int> ChooseListEntry(int count, const std::function<void(int top)>& draw);

// --- Large amount display (top of the till's work window) ---
// Builds the glyph tables; the till calls it at start, ShowAmountLarge
// builds them itself if that has not happened yet.
void BuildAmountGlyphs();
void ShowAmountLarge(double amount);

}  // namespace verkado
