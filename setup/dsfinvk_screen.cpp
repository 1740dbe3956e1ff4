// The DSFinV-K export from setup's EXPORT menu: the date range asked for,
// the export written into the shop's folder "DSFINVK".
#include <exception>
#include <string>

#include "journal/dsfinvk.h"
#include "platform/console.h"
#include "setup/data_screens.h"
#include "setup/setup_screen.h"

namespace verkado {
namespace {

using namespace platform;

// Only the shape is checked: ten characters, '-' at positions 4 and 7, and nothing but digits and
// '-'.
bool IsDate(const std::string& s) {
  return s.size() == 10 && s[4] == '-' && s[7] == '-' && s.find_first_not_of("0123456789-") == std::string::npos;
}

}  // namespace

void DsfinvkExport() {
  DrawTransferScreen("DSFinV-K EXPORT", "FISKAL.JNL", "DSFINVK");
  WriteAt(3, 8, "Tagesabschl\x81sse vom (JJJJ-MM-TT):");
  journal::ExportSettings settings;
  settings.from = ReadLineField(38, 8);
  WriteAt(3, 9, "               bis (JJJJ-MM-TT):");
  settings.to = ReadLineField(38, 9);
  GotoXY(1, 11);
  // A bad date in either field stops here, before the export is called, so nothing is written.
  if (!IsDate(settings.from) || !IsDate(settings.to)) {
    ShowTransferError(" Kein g\x81ltiges Datum (JJJJ-MM-TT).", " Nichts exportiert.               [ESC]");
    return;
  }
  journal::ExportResult result;
  std::string error;
  bool written = false;
  // An exception from the export is turned into the same error text as a false result. Both cases
  // therefore end in one message, with the text cut to 38 characters for its row.
  try {
    written = journal::WriteDsfinvkExport(settings, "DSFINVK", result, error);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!written) {
    ShowTransferError(" SORRY! " + error.substr(0, 38), " Export nicht vollst\x84ndig.       [ESC]");
    return;
  }
  // Row 10 reports the closing and transaction counts from `result` before the success message.
  WriteAt(3, 10, std::to_string(result.closings) + " Abschl\x81sse, " + std::to_string(result.transactions) +
                     " Vorg\x84nge. Ohne TSE.");
  ShowTransferSuccess("EXPORT erfolgreich beendet![ESC]");
}

}  // namespace verkado
