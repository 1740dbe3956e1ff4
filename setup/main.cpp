// The maintenance program.
#include "common/help.h"
#include "common/program.h"
#include "setup/setup.h"

namespace {
// This text is printed by `AnswerHelp`. It lists the exit codes 0, 3 and 5.
constexpr std::string_view kHelp =
    "Aufruf: setup   (im Ladenverzeichnis; installiert als verkado-setup)\n"
    "Einstellungen, Benutzer, Artikel, Lieferanten, Import, Export und Auswertungen\n"
    "des Ladens. Fragt nach Name und Code des Chefs (Benutzer 0); hat der Laden noch\n"
    "keinen Benutzer, legt es den Inhaber als Chef an.\n"
    "Exit-Code 0: beendet, 3: ohne Anmeldung verlassen, 5: der Laden ist belegt.\n";
}  // namespace

// A help request is answered first, with exit code 0. Otherwise `RunProgram` runs under the name
// "setup" and passes the arguments on to `RunSetup`; its result becomes the exit code.
int main(int argc, char** argv) {
  if (verkado::AnswerHelp(argc, argv, kHelp)) return 0;
  return verkado::RunProgram(argc, argv, "setup", [](const std::vector<std::string>& args) {
    return verkado::RunSetup(args);
  });
}
