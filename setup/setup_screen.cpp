// The frame, the line and number inputs and the transfer-screen layout that
// the setup functions share.
#include "setup/setup_screen.h"

#include <cmath>
#include <cstdlib>

#include "common/screen.h"
#include "platform/console.h"
#include "platform/process_state.h"

namespace verkado {
namespace {

using namespace platform;

constexpr int kLastInputColumn = 73;
constexpr int kNumberTextLength = 6;
constexpr int kBarFirstColumn = 35;
constexpr int kBarCells = 20;  // columns 35 to 55: one more cell than steps

struct BoxChars {
  char topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
constexpr BoxChars kDoubleBox{'\xc9', '\xbb', '\xc8', '\xbc', '\xcd', '\xba'};
constexpr BoxChars kSingleBox{'\xda', '\xbf', '\xc0', '\xd9', '\xc4', '\xb3'};

// Rows stop at 24 and columns at 79 so that a double box's shadow, one row below and one column to
// the right, still lands on the screen.
bool BoxFits(int top, int left, int bottom, int right) {
  return top <= 24 && bottom <= 24 && left <= 79 && right <= 79 && top >= 1 && left >= 1 &&
         bottom >= 1 && right >= 1 && top <= bottom && left <= right;
}

void PutAt(int x, int y, char ch) {
  // Writing the screen's last cell would scroll the whole screen up a row.
  if (x == kScreenWidth && y == kScreenHeight) return;
  WriteAt(x, y, std::string(1, ch));
}

// This leaves the colours blue on black; DrawBox sets them back afterwards.
void DrawBoxShadow(int top, int left, int bottom, int right) {
  TextColor(Blue);
  TextBackground(Black);
  for (int row = top + 1; row <= bottom; ++row) PutAt(right + 1, row, ' ');
  for (int column = left + 1; column <= right + 1; ++column) PutAt(column, bottom + 1, '\xdc');
}

// The text of a field redrawn after a key: the old cells blanked, the key
// applied, the text held left of column 74.
void RedrawField(int x, int y, std::string& text, unsigned char key, bool masked) {
  // Blanks one cell beyond the text, which covers every cell the text used before this key.
  WriteAt(x, y, std::string(text.size() + 1, ' '));
  if (key == key::Backspace && !text.empty()) text.pop_back();
  // Only one character is dropped, which is enough since each key adds at most one. At x=13 the
  // text stops at 60 characters.
  if (x + static_cast<int>(text.size()) > kLastInputColumn && !text.empty()) text.pop_back();
  WriteAt(x, y, masked ? std::string(text.size(), '#') : text);
}

// Gives -1 when nothing is done or the total is not positive. Otherwise it gives the done share of
// 20 cells, rounded half away from zero, so 1 of 3 gives 7.
int BarFill(int64_t done, int64_t total) {
  if (total <= 0 || done <= 0) return -1;
  return static_cast<int>(std::lround(static_cast<double>(kBarCells) * static_cast<double>(done) /
                                      static_cast<double>(total)));
}

}  // namespace

// One SetupInput is shared by every input routine and made on first use.
SetupInput& setupInput() {
  static SetupInput input;
  return input;
}
namespace {
// Registers, under "setup input", a reset that replaces the shared input with a fresh SetupInput.
[[maybe_unused]] const bool registered =
    platform::RegisterProcessState("setup input", [] { setupInput() = SetupInput{}; });
}  // namespace

void DrawBox(int top, int left, int bottom, int right, char style) {
  if (!BoxFits(top, left, bottom, right)) return;
  // Drawing happens in whole-screen coordinates; the caller's window is saved here and set back at
  // the end.
  const WindowRect old = CurrentWindow();
  Window(1, 1, kScreenWidth, kScreenHeight);
  const bool isDouble = style == 'd';
  const BoxChars& c = isDouble ? kDoubleBox : kSingleBox;
  TextColor(Black);
  TextBackground(LightGray);
  PutAt(left, top, c.topLeft);
  PutAt(right, top, c.topRight);
  PutAt(left, bottom, c.bottomLeft);
  PutAt(right, bottom, c.bottomRight);
  for (int column = left + 1; column <= right - 1; ++column) {
    PutAt(column, top, c.horizontal);
    PutAt(column, bottom, c.horizontal);
  }
  for (int row = top + 1; row <= bottom - 1; ++row) {
    PutAt(left, row, c.vertical);
    PutAt(right, row, c.vertical);
  }
  if (isDouble) DrawBoxShadow(top, left, bottom, right);
  TextColor(Black);
  TextBackground(LightGray);
  Window(old.left, old.top, old.right, old.bottom);
}

// fieldText is cleared on entry but fieldCancelled is not, so a caller that tests for Esc clears
// the flag first. The result refers to the shared text, which the next call overwrites.
const std::string& ReadLineField(int x, int y) {
  SetupInput& in = setupInput();
  in.fieldText.clear();
  GotoXY(x, y);
  for (;;) {
    const unsigned char key = ReadKey();
    if (key == 0) {
      ReadKey();  // an extended key is ignored whole
      continue;
    }
    KeyClick();
    // Keys below 32 are not stored; they act only through RedrawField and the checks below.
    if (key >= 32) in.fieldText += static_cast<char>(key);
    RedrawField(x, y, in.fieldText, key, false);
    if (key == key::Enter) break;
    if (key == key::Esc) {
      in.fieldCancelled = true;
      break;
    }
  }
  return in.fieldText;
}

// Only the first six characters count, and all of them must form the number. "12.5" gives 12.5,
// while "1-2", "-" and "" give 0, as does a non-finite result.
double NumberFieldValue(std::string_view text) {
  const std::string s(text.substr(0, kNumberTextLength));
  if (s.empty()) return 0;
  char* end = nullptr;
  const double value = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(value)) return 0;
  return value;
}

// The low 16 bits are read as signed, so 2.5 gives 3 and 40000 gives -25536.
int16_t NumberFieldInteger(double value) {
  const auto whole = static_cast<int64_t>(std::llround(value));
  return static_cast<int16_t>(static_cast<uint16_t>(whole & 0xFFFF));
}

void ReadNumberField(int x, int y) {
  SetupInput& in = setupInput();
  std::string text;
  GotoXY(x, y);
  for (;;) {
    const unsigned char key = ReadKey();
    if (key == 0) continue;  // the scan code comes as a key of its own
    if (key >= '0' && key <= '9') text += static_cast<char>(key);
    if (key == ',' || key == '.') text += '.';
    if (key == '-') text += '-';
    // 75 is the Left key's scan code (and the letter K): it deletes too.
    RedrawField(x, y, text, key == key::Left ? key::Backspace : key, false);
    if (key == key::Enter) break;
    if (key == key::Esc) {
      in.fieldCancelled = true;
      break;
    }
  }
  // These are set also when Esc ended the input, from whatever was typed so far.
  in.fieldNumber = NumberFieldValue(text);
  in.fieldInteger = NumberFieldInteger(in.fieldNumber);
}

void WaitForEsc() {
  while (ReadKey() != key::Esc) {
  }
}

// Draws in the current window after clearing it. The two file lines are cut or padded to the
// panel's 72 columns.
void DrawTransferScreen(std::string_view functionName, std::string_view sourceFile,
                        std::string_view targetFile) {
  const std::string mark = "\xc4\xf0\xc4\xc4";
  TextColor(Black);
  TextBackground(LightGray);
  ClrScr();
  WriteLn(" Setup" + std::string(12, ' ') + mark + " " + std::string(functionName) + " " + mark);
  const auto panelLine = [](std::string text) {
    text.resize(72, ' ');
    return text;
  };
  TextColor(Yellow);
  TextBackground(Red);
  WriteAt(2, 3, std::string(72, '\xc4'));
  WriteAt(2, 4, panelLine("  Quelldatei: " + std::string(sourceFile)));
  WriteAt(2, 5, panelLine("  Zieldatei : " + std::string(targetFile)));
  WriteAt(2, 6, std::string(72, '\xc4'));
  TextColor(Black);
  TextBackground(LightGray);
}

void ShowTransferError(std::string_view line1, std::string_view line2) {
  WriteLn(line1);
  WriteLn(line2);
  WaitForEsc();
  ClrScr();
}

// For "IMPORT", the word and dots take columns 25 to 33 and the bar's ends take 34 and 56. Its 21
// cells, 35 to 55, are where ShowTransferProgress fills.
void DrawTransferProgress(std::string_view word) {
  TextColor(Black);
  WriteAt(25, 12, std::string(word) + "...\xc3" + std::string(21, '\xb0') + "\xb4");
}

// Only the cells between the previous item's fill and this one are written. With 40 items, item 3
// writes column 37 alone (fill 2 after 1), while item 1 writes 35 and 36 since nothing comes
// before it.
void ShowTransferProgress(int64_t done, int64_t total, int colour) {
  const int fill = BarFill(done, total);
  if (fill < 0) return;
  const int before = BarFill(done - 1, total);
  const unsigned char attr = TextAttr();
  TextColor(colour);
  for (int column = kBarFirstColumn + before + 1; column <= kBarFirstColumn + fill; ++column)
    WriteAt(column, 12, "\xdb");
  SetTextAttr(attr);
}

void ShowTransferSuccess(std::string_view text) {
  TextColor(LightGreen);
  WriteAt(25, 12, text);
  WaitForEsc();
}

}  // namespace verkado
