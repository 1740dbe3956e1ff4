// The maintenance program.
#include "common/program.h"
#include "setup/setup.h"

int main(int argc, char** argv) {
  return verkado::RunProgram(argc, argv, "setup", [](const std::vector<std::string>& args) {
    return verkado::RunSetup(args);
  });
}
