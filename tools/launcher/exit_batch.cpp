// The launcher's reading of the exit batch file the till leaves behind.
#include "tools/launcher/exit_batch.h"

#include <string>
#include <vector>

#include "platform/files.h"

namespace launcher {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    // CR counts as a blank, so a line ending in CR LF gives no trailing word that holds a CR.
    if (c == ' ' || c == '\t' || c == '\r') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

std::string WithoutSuffix(std::string word, const std::string& suffix) {
  // Only a strictly longer word loses the suffix, so a bare ".exe" stays as it is.
  if (word.size() > suffix.size() && word.ends_with(suffix)) word.resize(word.size() - suffix.size());
  return word;
}

}  // namespace

bool ExitFileAsksForSetup() {
  dos::TextFile file;
  if (!file.OpenRead("VerkExit.BAT")) return false;
  bool setup = false;
  bool again = false;
  std::string line;
  while (file.ReadLine(line)) {
    // A leading '@' is dropped, so "@setup /master" counts like "setup /master".
    if (!line.empty() && line[0] == '@') line.erase(0, 1);
    std::vector<std::string> words = Words(Lower(line));
    if (words.empty()) continue;
    if (words[0] == "call" && words.size() > 1) words.erase(words.begin());
    // "CALL Verkado.BAT" becomes "call verkado.bat", loses "call" and ends as "verkado";
    // "SETUP.EXE" ends as "setup".
    const std::string program = WithoutSuffix(WithoutSuffix(words[0], ".exe"), ".bat");
    if (program == "setup" && words.size() > 1 && words[1] == "/master") setup = true;
    // A till call counts only after a setup line, so the reverse order gives false.
    if (program == "verkado" && setup) again = true;
  }
  return setup && again;
}

}  // namespace launcher
