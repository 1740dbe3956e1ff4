// Stand-ins for the error log and the screen output while the real units
// are not linked into this test program; weak, so the real ones win.
#include <string>
#include <string_view>

#include "common/log.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tests/records/doubles.h"

namespace verkado {

__attribute__((weak)) void LogFileError(int kind) {
  static const char* const texts[] = {"FEHLER: Datei erzeugen", "FEHLER: Datei oeffnen",
                                      "FEHLER: Datei loeschen", "FEHLER: Datei umbenennen"};
  dos::TextFile log;
  if (!log.OpenAppend("fehler.txt") && !log.Create("fehler.txt")) return;
  if (kind >= 0 && kind < 4) log.WriteLine(texts[kind]);
  log.Close();
}

}  // namespace verkado

namespace platform {

__attribute__((weak)) void GotoXY(int, int) {}
__attribute__((weak)) void Write(std::string_view cp437) { testscreen::Text() += cp437; }
__attribute__((weak)) void WriteLn(std::string_view cp437) {
  testscreen::Text() += cp437;
  testscreen::Text() += "\n";
}

}  // namespace platform

namespace testscreen {
std::string& Text() {
  static std::string text;
  return text;
}
}  // namespace testscreen
