// The till program.
#include "common/program.h"
#include "pos/startup.h"

int main(int argc, char** argv) {
  return verkado::RunProgram(argc, argv, "Verkado", [](const std::vector<std::string>& args) {
    return verkado::RunVerkado(args);
  });
}
