// The help text and the event log put into the report store for the viewer;
// the log newest entry first, directly under its header line.
#include <string>
#include <vector>

#include "common/filenames.h"
#include "common/log.h"
#include "common/reportstore.h"
#include "platform/files.h"
#include "reports/help_and_log.h"

namespace verkado {
namespace {

// Every line of a text file, or nothing when it cannot be opened.
bool ReadAllLines(std::string_view name, std::vector<std::string>& lines) {
  dos::TextFile file;
  if (!file.OpenRead(name)) return false;
  std::string line;
  while (file.ReadLine(line)) lines.push_back(line);
  file.Close();
  return true;
}

void StoreDocument(const std::vector<std::string>& lines) {
  StartReport();
  AddReportLines(lines);
  EndReport();
}

}  // namespace

void LoadHelpText() {
  std::vector<std::string> lines;
  if (!ReadAllLines(files::kHelpText, lines))
    lines = {"Die Hilfedatei HILFE.TXT ist nicht vorhanden. [ESC] "};
  StoreDocument(lines);
}

void LoadEventLogView() {
  std::vector<std::string> lines;
  if (!ReadAllLines(files::kEventLog, lines)) {
    StoreDocument({"Die Log-Datei shoplog.txt ist nicht vorhanden. [ESC] "});
    return;
  }
  // The header stays first; the entries follow from the newest back. The
  // reversal happens in memory, so no "REPORTS.TMP" is needed.
  std::vector<std::string> view;
  view.reserve(lines.size());
  if (!lines.empty()) view.push_back(lines.front());
  for (size_t i = lines.size(); i-- > 1;) view.push_back(std::move(lines[i]));
  StoreDocument(view);
}

}  // namespace verkado
