// BUCHWAND: converts the old cash book of the current directory once, by hand.
#include <cstdio>
#include <exception>

#include "converter/buchwand_screen.h"
#include "platform/console.h"
#include "platform/files.h"

int main() {
  try {
    platform::TerminalSession terminal;
    return verkado::RunBuchwand();
  } catch (const dos::IoError& e) {
    platform::RestoreTerminal();
    std::fprintf(stderr, "%s\n", dos::RunTimeErrorText(e).c_str());
    return e.code;
  } catch (const std::exception& e) {
    platform::RestoreTerminal();
    std::fprintf(stderr, "BUCHWAND: %s\n", e.what());
    return 1;
  }
}
