// Shows the DOS key codes each key gives on this terminal, one line per key;
// 'q' ends it. For checking a terminal or keymap by hand and in the key tests.
// With --glyphs it first shows some code page 437 graphics in colour.
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace {

void ShowGlyphs() {
  platform::TextColor(platform::Yellow);
  platform::TextBackground(platform::Blue);
  platform::Write("\x01\x18\x19\x1b\x7f\xc9\xcd\xbb\x84\xe1\xb0\xdb\xff|");
  platform::TextColor(platform::LightRed + platform::Blink);
  platform::TextBackground(platform::Black);
  platform::WriteLn("blinkt");
  platform::SetTextAttr(0x07);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    platform::TerminalSession session;
    if (argc > 1 && std::string_view(argv[1]) == "--glyphs") ShowGlyphs();
    platform::WriteLn("bereit");
    for (int count = 1;; ++count) {
      const unsigned char k = platform::ReadKey();
      if (k == 'q') break;
      std::string line = std::to_string(count) + ": " + std::to_string(k);
      if (k == 0) line += " " + std::to_string(platform::ReadKey());
      platform::WriteLn(line);
    }
  } catch (const std::exception& e) {
    platform::RestoreTerminal();
    std::cerr << "keytest: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
