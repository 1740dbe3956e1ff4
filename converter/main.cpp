// BUCHWAND: converts the old cash book of the current directory once, by hand.
#include <string>
#include <vector>

#include "common/program.h"
#include "converter/buchwand_screen.h"

namespace {
int Buchwand(const std::vector<std::string>&) { return verkado::RunBuchwand(); }
}  // namespace

int main(int argc, char** argv) { return verkado::RunProgram(argc, argv, "BUCHWAND", Buchwand); }
