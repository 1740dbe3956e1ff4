// The report printer: the store on LPT1, 59 lines a page, every page after
// the first headed with its number.
#include <cstdint>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "common/printer.h"
#include "common/records.h"
#include "common/reportstore.h"
#include "platform/console.h"
#include "platform/files.h"
#include "reports/reports.h"

namespace verkado {
namespace {

constexpr int kLinesPerPage = 59;
constexpr int64_t kBlockLines = 4096;
constexpr std::string_view kNotReady = "Bitte machen Sie den Drucker an LPT1 bereit! (Return=OK / ESC=Abbruch)";

// A line the device refused is offered again until it takes it or the user
// gives up, so that no line goes missing from the paper unnoticed.
bool Print(std::string_view text) {
  while (!PrintLine(text))
    if (!AskPrinterRetry(kNotReady, platform::LightRed)) return false;
  return true;
}

bool PrintStore(dos::RecordFile& store) {
  int page = 1;
  int counter = 0;
  std::vector<uint8_t> block;
  const int64_t count = store.Count();
  for (int64_t first = 0; first < count; first += kBlockLines) {
    const int64_t n = std::min(kBlockLines, count - first);
    store.ReadBlock(first, n, block);
    for (int64_t i = 0; i < n; ++i) {
      const Bytes record(block.data() + i * ReportLineRecord::kSize, ReportLineRecord::kSize);
      if (!Print(Decode<ReportLineRecord>(record).text)) return false;
      if (++counter < kLinesPerPage) continue;
      ++page;
      counter = 0;
      if (!Print("\x0c") || !Print("VerkReport               Seite " + std::to_string(page))) return false;
    }
  }
  return true;
}

}  // namespace

bool PrintReport() {
  dos::RecordFile store;
  if (!store.Open(files::kReportStore, ReportLineRecord::kSize)) {
    // Nothing to print: the printer is not even asked for.
    ShowPrinterStatus(platform::LightRed, "Es ist kein Report zum Drucken vorhanden. Weiter mit <ESC>...");
    while (platform::ReadKey() != platform::key::Esc) {
    }
    return false;
  }
  // The report printer always uses LPT1, whatever "druckerport" says.
  if (!OpenPrinterPort("LPT1", kNotReady, platform::LightRed)) return false;
  const bool printed = PrintStore(store);
  ClosePrinter();
  store.Close();
  return printed;
}

}  // namespace verkado
