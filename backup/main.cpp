// verkado-backup: a checked copy of a shop directory per run, the list of
// generations, and putting one back.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "backup/generations.h"

namespace {

using namespace verkado::backup;

// Printed to stdout for --help and to stderr on a wrong call.
constexpr const char* kUsageText =
    "Aufruf:\n"
    "  verkado-backup LADEN SICHERUNGSVERZEICHNIS [--keep N]\n"
    "      sichert das Ladenverzeichnis als SICHERUNG-JJJJMMTT-HHMMSS.TAR, pr\xc3\xbc" "ft die\n"
    "      Kopie und beh\xc3\xa4lt die neuesten N Sicherungen (ohne Angabe 7).\n"
    "  verkado-backup --list SICHERUNGSVERZEICHNIS\n"
    "      zeigt jede Sicherung und ob sie vollst\xc3\xa4ndig ist.\n"
    "  verkado-backup --restore SICHERUNGSVERZEICHNIS SICHERUNG LADEN\n"
    "      legt eine gepr\xc3\xbc" "fte Sicherung ins Ladenverzeichnis zur\xc3\xbc" "ck.\n"
    "Solange eine Kasse oder setup im Laden l\xc3\xa4uft, endet verkado-backup mit 5.\n"
    "Exit-Code 0 nur f\xc3\xbcr eine ganze, gepr\xc3\xbc" "fte Kopie; 3: Ladendaten besch\xc3\xa4" "digt,\n"
    "4: Sicherung nicht geschrieben oder nicht in Ordnung.\n";

int Usage() {
  std::fputs(kUsageText, stderr);
  return kUsage;
}

// Exits 0 only when every listed generation is whole; an empty or missing directory lists nothing
// and also gives 0.
int List(const std::string& dir) {
  bool allWhole = true;
  for (const Generation& g : ListGenerations(dir)) {
    std::printf("%s  %s\n", g.name.c_str(), g.state.c_str());
    allWhole = allWhole && g.whole;
  }
  return allWhole ? 0 : kNotWritten;
}

// Success goes to stdout, failure to stderr; the code passes through as the exit code.
int Report(int code, const std::string& message) {
  std::fprintf(code == 0 ? stdout : stderr, "verkado-backup: %s\n", message.c_str());
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsageText, stdout);
    return 0;
  }
  // Forms are told apart by argument count and first argument; four-argument --restore is tested
  // before the --keep form, so it is never taken for a backup.
  if (args.size() == 2 && args[0] == "--list") return List(args[1]);
  std::string message;
  if (args.size() == 4 && args[0] == "--restore") return Report(RestoreBackup(args[1], args[2], args[3], message), message);
  int keep = kDefaultGenerations;
  // from_chars must consume the whole argument and give at least 1: "3x" stops at x and "0" is
  // below 1, both giving usage.
  if (args.size() == 4 && args[2] == "--keep") {
    const char* text = args[3].c_str();
    const auto [end, error] = std::from_chars(text, text + std::strlen(text), keep);
    if (error != std::errc() || *end != '\0' || keep < 1) return Usage();
  } else if (args.size() != 2 || args[0].starts_with("-")) {
    return Usage();
  }
  std::string generation;
  const int code = MakeBackup(args[0], args[1], keep, generation, message);
  if (code != 0) return Report(code, message);
  // Only the generation's name goes to stdout, so a script can capture it; the summary goes to
  // stderr.
  std::printf("%s\n", generation.c_str());
  std::fprintf(stderr, "verkado-backup: %s\n", message.c_str());
  return 0;
}
