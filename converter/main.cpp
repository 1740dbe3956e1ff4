// BUCHWAND: converts the old cash book of the current directory once, by hand.
#include <string>
#include <vector>

#include "common/help.h"
#include "common/program.h"
#include "converter/buchwand_screen.h"

namespace {
int Buchwand(const std::vector<std::string>&) { return verkado::RunBuchwand(); }
constexpr std::string_view kHelp =
    "Aufruf: BUCHWAND   (im Ladenverzeichnis; installiert als verkado-buchwand)\n"
    "Wandelt das alte Kassenbuch CBASE.SDB einmalig in CBASE2.SDB um.\n";
}  // namespace

int main(int argc, char** argv) {
  if (verkado::AnswerHelp(argc, argv, kHelp)) return 0;
  return verkado::RunProgram(argc, argv, "BUCHWAND", Buchwand);
}
