// The report printer: the store on LPT1, 59 lines a page, every page after
// the first headed with its number.
#include <cstdint>
#include <string>
#include <vector>

#include "common/records.h"
#include "common/reportstore.h"
#include "platform/console.h"
#include "platform/devices.h"
#include "platform/files.h"
#include "reports/reports.h"

namespace verkado {
namespace {

constexpr int kLinesPerPage = 59;
constexpr int64_t kBlockLines = 4096;

void Row22(std::string_view text) {
  const unsigned char colours = platform::TextAttr();
  platform::GotoXY(1, 22);
  platform::TextColor(platform::LightRed);
  platform::Write(text);
  platform::SetTextAttr(colours);
  platform::Flush();
}

// Enter: try again; Esc: give up.
bool AskPrinterReady() {
  Row22("Bitte machen Sie den Drucker an LPT1 bereit! (Return=OK / ESC=Abbruch)");
  for (;;) {
    const unsigned char k = platform::ReadKey();
    if (k == platform::key::Enter) return true;
    if (k == platform::key::Esc) return false;
  }
}

// The report printer always uses LPT1, whatever "druckerport" says.
bool OpenReportPrinter(platform::Port& port) {
  bool asked = false;
  while (!port.Open("LPT1")) {
    if (!AskPrinterReady()) return false;
    asked = true;
  }
  if (asked) {
    platform::GotoXY(1, 22);
    platform::ClrEol();
  }
  return true;
}

// A line the device refused is offered again until it takes it or the user
// gives up, so that no line goes missing from the paper unnoticed.
bool Print(platform::Port& port, std::string_view text) {
  std::string bytes(text);
  bytes += "\r\n";
  while (!port.Write(bytes))
    if (!AskPrinterReady()) return false;
  return true;
}

bool PrintStore(platform::Port& port, dos::RecordFile& store) {
  int page = 1;
  int counter = 0;
  std::vector<uint8_t> block;
  const int64_t count = store.Count();
  for (int64_t first = 0; first < count; first += kBlockLines) {
    const int64_t n = std::min(kBlockLines, count - first);
    store.ReadBlock(first, n, block);
    for (int64_t i = 0; i < n; ++i) {
      const Bytes record(block.data() + i * ReportLineRecord::kSize, ReportLineRecord::kSize);
      if (!Print(port, Decode<ReportLineRecord>(record).text)) return false;
      if (++counter < kLinesPerPage) continue;
      ++page;
      counter = 0;
      if (!Print(port, "\x0c") || !Print(port, "VerkReport               Seite " + std::to_string(page)))
        return false;
    }
  }
  return true;
}

}  // namespace

bool PrintReport() {
  dos::RecordFile store;
  if (!store.Open(kReportStoreName, ReportLineRecord::kSize)) {
    // Nothing to print; the printer is not even asked for.
    Row22("Es ist kein Report zum Drucken vorhanden. Weiter mit <ESC>...");
    while (platform::ReadKey() != platform::key::Esc) {
    }
    return false;
  }
  platform::Port port;
  if (!OpenReportPrinter(port)) return false;
  const bool printed = PrintStore(port, store);
  port.Close();
  store.Close();
  return printed;
}

}  // namespace verkado
