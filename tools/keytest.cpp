// Shows the DOS key codes each key gives on this terminal, one line per key;
// 'q' ends it. For checking a terminal or keymap by hand and in the key tests.
#include <exception>
#include <iostream>
#include <string>

#include "platform/console.h"

int main() {
  try {
    platform::TerminalSession session;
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
