// Launcher: plays the batch-file chain of the till on Linux. Starts Verkado in
// the shop directory and, when its exit batch file asks for setup, runs
// "setup /master" and then the till again. Runs only the suite's own programs.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tools/launcher/exit_batch.h"

namespace fs = std::filesystem;

namespace {

fs::path LauncherDir() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : self.parent_path();
}

// The suite's program: next to the launcher (installed), or in its folder of
// the build tree.
fs::path SuiteProgram(const std::string& name, const std::string& buildFolder) {
  const fs::path dir = LauncherDir();
  for (const fs::path& candidate : {dir / name, dir.parent_path() / buildFolder / name}) {
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Runs the program with its arguments, no shell in between; gives its exit code.
int Run(const fs::path& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string name = program.string();
  argv.push_back(name.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    execv(name.c_str(), argv.data());
    std::fprintf(stderr, "verkado-shop: %s kann nicht gestartet werden.\n", name.c_str());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && std::string(argv[1]).starts_with("-"))) {
    std::fprintf(stderr, "Aufruf: verkado-shop [LADENVERZEICHNIS]\n");
    return 1;
  }
  if (argc == 2 && chdir(argv[1]) != 0) {
    std::fprintf(stderr, "verkado-shop: Verzeichnis %s nicht erreichbar.\n", argv[1]);
    return 1;
  }
  const fs::path till = SuiteProgram("Verkado", "pos");
  if (till.empty()) {
    std::fprintf(stderr, "verkado-shop: Verkado ist nicht neben dem Starter installiert.\n");
    return 1;
  }
  for (;;) {
    const int code = Run(till, {});
    if (code != 0 || !launcher::ExitFileAsksForSetup()) return code;
    const fs::path setup = SuiteProgram("setup", "setup");
    if (setup.empty()) {
      std::fprintf(stderr, "verkado-shop: setup ist nicht installiert; Verkado startet wieder.\n");
    } else {
      Run(setup, {"/master"});
    }
  }
}
