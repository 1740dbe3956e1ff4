// The main wrapper: every program's main is one call of RunProgram.
#include "common/program.h"

#include <cstdio>
#include <exception>

#include "common/log.h"
#include "common/screen.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/shop_lock.h"

namespace verkado {
namespace {

// The rows of the screen down to the last one that holds text, blanks at the
// right cut off, as UTF-8.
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

void LockShopOrEnd(platform::ShopLock& lock, std::string_view program) {
  std::string holder;
  const auto outcome = lock.Take(program, holder);
  if (outcome == platform::ShopLock::Outcome::Taken) return;
  platform::Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  platform::TextColor(platform::LightGray);
  platform::TextBackground(platform::Black);
  platform::ClrScr();
  if (outcome == platform::ShopLock::Outcome::Held) {
    platform::WriteLn(std::string(program) + ": Dieses Ladenverzeichnis ist schon in Benutzung:");
    platform::WriteLn("  " + holder);
    platform::WriteLn("Bitte das andere Programm zuerst beenden.");
  } else {
    platform::WriteLn(std::string(program) + ": Das Ladenverzeichnis kann nicht gesperrt werden:");
    platform::WriteLn("  " + holder);
  }
  throw ProgramEnd{platform::kShopHeldExitCode};
}

int RunProgram(int argc, char** argv, const char* name, ProgramBody body) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  int exitCode = 0;
  std::vector<std::string> screen;
  try {
    platform::TerminalSession terminal;
    SetLogFailureNotice(ShowMessageRow);
    try {
      exitCode = body(args);
    } catch (const ProgramEnd& end) {
      exitCode = end.code;
    }
    screen = LastScreen();
  } catch (const dos::IoError& e) {
    platform::RestoreTerminal();
    std::fprintf(stderr, "%s\n", dos::RunTimeErrorText(e).c_str());
    return e.code;
  } catch (const std::exception& e) {
    platform::RestoreTerminal();
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  }
  // A terminal without an alternate screen still shows it: printing it again
  // would show it twice.
  if (!platform::TerminalKeepsLastScreen())
    for (const std::string& row : screen) std::printf("%s\n", row.c_str());
  return exitCode;
}

}  // namespace verkado
