// The report printer: the store on LPT1, 59 lines a page, every page after
// the first headed with its number.
#include <cstdint>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "common/printer.h"
#include "common/record_scan.h"
#include "common/records.h"
#include "common/reportstore.h"
#include "platform/console.h"
#include "platform/files.h"
#include "reports/report_print.h"

namespace verkado {
namespace {

constexpr int kLinesPerPage = 59;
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
  bool printed = true;
  ForEachRecord(store, [&](int64_t, Bytes record) {
    printed = Print(Decode<ReportLineRecord>(record).text);
    if (!printed || ++counter < kLinesPerPage) return printed;
    ++page;
    counter = 0;
    printed = Print("\x0c") && Print("VerkReport               Seite " + std::to_string(page));
    return printed;
  });
  return printed;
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
