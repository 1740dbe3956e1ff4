// The advertising-text editor: shows the three lines of "werbung.txt" and
// replaces them when the owner answers "J".
#include <string>

#include "common/screen.h"
#include "platform/console.h"
#include "setup/advertising.h"
#include "setup/setup_screen.h"

namespace verkado {
namespace {

using namespace platform;

// One line typed with echo until Enter; Backspace takes back a character.
std::string ReadEchoLine() {
  std::string line;
  for (;;) {
    const unsigned char k = ReadKey();
    if (k == 0) {
      ReadKey();
      continue;
    }
    if (k == key::Enter) return line;
    if (k == key::Backspace) {
      if (line.empty()) continue;
      line.pop_back();
      if (WhereX() > 1) {
        GotoXY(WhereX() - 1, WhereY());
        Write(" ");
        GotoXY(WhereX() - 1, WhereY());
      }
      continue;
    }
    if (k < 32 || line.size() >= 255) continue;
    line += static_cast<char>(k);
    Write(std::string(1, static_cast<char>(k)));
  }
}

void DrawEditor(const AdvertisingLines& lines) {
  ClrScr();
  WriteLn(" Setup" + std::string(12, ' ') + "\xc4\xf0\xc4\xc4 Werbetext-Editor \xc4\xf0\xc4\xc4");
  TextColor(Black);
  TextBackground(LightGray);
  WriteAt(2, 2, "Aktueller Werbetext (3 Zeilen \xa0 80 Zeichen):");
  const std::string rule(72, '\xc4');
  for (const int row : {3, 7, 12}) WriteAt(2, row, rule);
  TextBackground(Red);
  for (const int row : {9, 10, 11}) WriteAt(1, row, std::string(76, ' '));
  TextColor(Blue);
  TextBackground(LightGray);
  for (int i = 0; i < 3; ++i) WriteAt(2, 4 + i, lines[static_cast<size_t>(i)]);
}

}  // namespace

void AdvertisingEditor() {
  DrawEditor(ReadAdvertising());
  TextColor(Black);
  WriteAt(2, 8, "M\x94" "chten Sie den aktuellen Werbetext jetzt \x84ndern? (J/N)");
  const std::string answer = ReadEchoLine();
  if (!answer.empty() && (answer[0] == 'J' || answer[0] == 'j')) {
    GotoXY(2, 8);
    ClrEol();
    Write("Neuer Werbetext:");
    TextColor(Yellow);
    TextBackground(Red);
    AdvertisingLines lines;
    for (int i = 0; i < 3; ++i) {
      GotoXY(1, 9 + i);
      lines[static_cast<size_t>(i)] = ReadEchoLine().substr(0, 80);
    }
    WriteAdvertising(lines);  // a file that cannot be made keeps the old text
  }
  TextColor(Black);
  TextBackground(LightGray);
  ClrScr();
}

}  // namespace verkado
