// The till program.
#include "common/help.h"
#include "common/program.h"
#include "pos/startup.h"

namespace {
constexpr std::string_view kHelp =
    "Aufruf: Verkado [/time VON BIS | /d | /?]\n"
    "Die Kasse; sie arbeitet im aktuellen Verzeichnis, dem Ladenverzeichnis, und wird\n"
    "gew\xc3\xb6hnlich mit verkado-shop gestartet. /time VON BIS: Arbeitszeit in der\n"
    "Bildschirmschoner-Uhr, /d: Fehlersuche, /?: Version.\n"
    "Exit-Code 5: eine andere Kasse oder setup arbeitet schon im Laden.\n";
}  // namespace

int main(int argc, char** argv) {
  // When AnswerHelp returns true the program ends at once with 0, before RunProgram runs and
  // before any till work starts.
  if (verkado::AnswerHelp(argc, argv, kHelp)) return 0;
  // RunProgram gets the arguments and the name "Verkado"; the lambda hands its argument vector to
  // RunVerkado, and main returns whatever RunProgram returns.
  return verkado::RunProgram(argc, argv, "Verkado", [](const std::vector<std::string>& args) {
    return verkado::RunVerkado(args);
  });
}
