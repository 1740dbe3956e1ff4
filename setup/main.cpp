// The maintenance program: runs setup in the terminal and, as DOS did,
// leaves its last screen behind on the way out.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "setup/setup.h"

namespace {

std::vector<std::string> LastScreen() {
  std::vector<std::string> rows;
  for (int y = 1; y <= platform::kScreenHeight; ++y) {
    std::string row = platform::RowText(y);
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(platform::cp437::ToUtf8(row));
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int exitCode = 0;
  std::vector<std::string> screen;
  try {
    platform::TerminalSession terminal;
    exitCode = verkado::RunSetup(args);
    screen = LastScreen();
  } catch (const dos::IoError& e) {
    platform::RestoreTerminal();
    std::fprintf(stderr, "%s\n", dos::RunTimeErrorText(e).c_str());
    return e.code;
  } catch (const std::exception& e) {
    platform::RestoreTerminal();
    std::fprintf(stderr, "setup: %s\n", e.what());
    return 1;
  }
  for (const std::string& row : screen) std::printf("%s\n", row.c_str());
  return exitCode;
}
