// Launcher: plays the batch-file chain of the till on Linux. Starts Verkado in
// the shop directory and, when its exit batch file asks for setup, runs
// "setup /master" and then the till again. Runs only the suite's own programs.
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/private_files.h"
#include "platform/shop_lock.h"
#include "tools/launcher/exit_batch.h"

namespace fs = std::filesystem;

namespace {

// The launcher's own file, found before the shop directory becomes current:
// the system's record of the running program, else the way it was called (a
// path, or the first absolute PATH entry that holds it). "" when unknown.
fs::path SelfPath(const char* argv0) {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (!error) return self;
  const std::string called = argv0 != nullptr ? argv0 : "";
  if (called.find('/') != std::string::npos) return fs::weakly_canonical(called, error);
  const char* path = std::getenv("PATH");
  std::string entries = path != nullptr ? path : "";
  for (size_t at = 0; at <= entries.size();) {
    size_t end = entries.find(':', at);
    if (end == std::string::npos) end = entries.size();
    const fs::path dir = entries.substr(at, end - at);
    // A relative entry would be looked up in whatever directory is current.
    if (dir.is_absolute() && !called.empty() && access((dir / called).c_str(), X_OK) == 0)
      return fs::weakly_canonical(dir / called, error);
    at = end + 1;
  }
  return {};
}

// The suite's program: next to the launcher (installed), or in its folder of
// the build tree; never one that lies in the shop directory.
fs::path SuiteProgram(const fs::path& launcherDir, const std::string& name, const std::string& buildFolder) {
  if (launcherDir.empty()) return {};
  std::error_code error;
  const fs::path shop = fs::canonical(fs::current_path(), error);
  for (const fs::path& candidate : {launcherDir / name, launcherDir.parent_path() / buildFolder / name}) {
    if (access(candidate.c_str(), X_OK) != 0) continue;
    if (fs::canonical(candidate, error).parent_path() == shop || candidate.parent_path() == shop) continue;
    return candidate;
  }
  return {};
}

// A new secret for each round of till and setup: a hand-over proves itself
// with it, so it works for this round's setup only. Without one, setup asks
// for the identification.
void NewRoundSecret() {
  std::array<uint8_t, 16> random{};
  if (!platform::RandomBytes(random)) {
    unsetenv(platform::kLauncherSecretVariable);
    return;
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : random) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  setenv(platform::kLauncherSecretVariable, hex.c_str(), 1);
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

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

constexpr const char* kUsage =
    "Aufruf: verkado-shop [LADENVERZEICHNIS] [/time VON BIS | /d | /?]\n"
    "Startet die Kasse Verkado im Ladenverzeichnis (ohne Angabe: im aktuellen\n"
    "Verzeichnis) und nach Strg+F10 des Chefs setup und wieder die Kasse.\n"
    "Die Schalter gehen an die Kasse: /time VON BIS zeigt die Arbeitszeit in\n"
    "der Bildschirmschoner-Uhr, /d startet mit Fehlersuche, /? zeigt die Version.\n"
    "Solange die Kette läuft, hält der Starter das Ladenverzeichnis belegt.\n";

struct Launch {
  std::string dir;
  std::vector<std::string> tillArgs;
};

bool IsNumber(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// The till's switches pass on; the one other word is the shop directory
// (an absolute path begins with "/" too, so only the till's own switches
// count as switches).
bool ParseArguments(int argc, char** argv, Launch& launch) {
  bool haveDir = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string lower = Lower(arg);
    if (lower == "/time") {
      launch.tillArgs.push_back(lower);
      for (int n = 0; n < 2 && i + 1 < argc && IsNumber(argv[i + 1]); ++n) launch.tillArgs.push_back(argv[++i]);
    } else if (lower == "/d" || lower == "/?") {
      launch.tillArgs.push_back(lower);
    } else if (arg.starts_with("-") || haveDir) {
      return false;
    } else {
      launch.dir = arg;
      haveDir = true;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  Launch launch;
  if (!ParseArguments(argc, argv, launch)) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  const fs::path self = SelfPath(argv[0]);
  const fs::path launcherDir = self.empty() ? fs::path() : self.parent_path();
  if (!launch.dir.empty() && chdir(launch.dir.c_str()) != 0) {
    std::fprintf(stderr, "verkado-shop: Verzeichnis %s nicht erreichbar.\n", launch.dir.c_str());
    return 1;
  }
  const fs::path till = SuiteProgram(launcherDir, "Verkado", "pos");
  if (till.empty()) {
    std::fprintf(stderr, "verkado-shop: Verkado ist nicht neben dem Starter installiert.\n");
    return 1;
  }
  // The launcher holds the shop directory across the whole chain, so no
  // other till slips in between the till's end and setup's start.
  platform::ShopLock lock;
  const bool versionOnly = !launch.tillArgs.empty() && launch.tillArgs[0] == "/?";
  if (!versionOnly) {
    std::string holder;
    const auto outcome = lock.Take("verkado-shop", holder);
    if (outcome != platform::ShopLock::Outcome::Taken) {
      std::fprintf(stderr, "verkado-shop: Dieses Ladenverzeichnis ist schon in Benutzung:\n  %s\n", holder.c_str());
      return platform::kShopHeldExitCode;
    }
    lock.PassToChildren();
  }
  for (;;) {
    NewRoundSecret();
    const int code = Run(till, launch.tillArgs);
    if (code != 0 || !launcher::ExitFileAsksForSetup()) return code;
    const fs::path setup = SuiteProgram(launcherDir, "setup", "setup");
    if (setup.empty()) {
      std::fprintf(stderr, "verkado-shop: setup ist nicht installiert; Verkado startet wieder.\n");
    } else {
      Run(setup, {"/master"});
    }
  }
}
