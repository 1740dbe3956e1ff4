// The database check screen: the file list with its marks and counts and
// the version list of the shared units.
#include <string>

#include "common/config.h"
#include "common/messages.h"
#include "common/screen.h"
#include "common/users.h"
#include "platform/console.h"
#include "reports/make_report.h"
#include "setup/data_check.h"
#include "setup/setup.h"
#include "setup/setup_screen.h"

namespace verkado {
namespace {

using namespace platform;

// The order in which the files are tried.
constexpr std::string_view kTryOrder[] = {"CBASE2.sdb",   "usrdat.SDB",   "ABASE.SDB",
                                          "kunden.sdb",   "exproduk.csv", "improduk.csv",
                                          "exkunden.csv", "werbung.txt",  "exkasse.csv",
                                          "LBASE.SDB"};

// Pads the name to 40 columns, adds " - " and the description, then pads or cuts to 72. That
// matches the rule width, so each row overwrites the whole width of the list. With 43 columns used
// up, a description keeps at most 29 characters.
std::string ListLine(const CheckedFile& f) {
  std::string line(f.listName);
  line.resize(40, ' ');
  line += " - ";
  line += f.description;
  line.resize(72, ' ');
  return line;
}

// Status column 17 lies inside the padded name area of the list line. Green marks a file that
// opened; blinking light red marks one that did not. The colour goes back to light gray
// afterwards.
void ShowStatus(const CheckedFile& f) {
  const auto result = CheckFile(f);
  TextColor(result ? LightGreen : LightRed | Blink);
  WriteAt(17, f.row, StatusText(f, result));
  TextColor(LightGray);
}

}  // namespace

// The user list is closed for the whole check, while its file is tried like the others. The setup
// files are opened again only after Esc.
void DatabaseCheck() {
  CloseUserFile();
  ClrScr();
  TextColor(Blue);
  WriteLn(" Setup" + std::string(10, ' ') +
          "\xc4\xf0\xc4\xc4 Datenbanken \x81" "berpr\x81" "fen \xc4\xf0\xc4\xc4");
  TextColor(Black);
  TextBackground(LightGray);
  // One rule of 72 characters is drawn at rows 3, 14 and 20, framing the file rows and the version
  // rows 15 to 19.
  const std::string rule(72, '\xc4');
  WriteAt(2, 3, rule);
  for (const CheckedFile& f : CheckedFiles()) WriteAt(2, f.row, ListLine(f));
  WriteAt(2, 14, rule);
  // Files are tried in `kTryOrder`, not in table order. Each name must equal an `openName`
  // exactly, case included; a name with no match shows no status.
  for (const std::string_view name : kTryOrder)
    for (const CheckedFile& f : CheckedFiles())
      if (f.openName == name) ShowStatus(f);
  TextColor(Black);
  WriteAt(2, 15, "Programmversionen");
  WriteAt(2, 16, "Mreports     (REPORTGENERATOR)           - " + std::string(kMreportsVersion));
  WriteAt(2, 17, "KERNwerk     (Verkado KERNPROGAMM)       - " + std::string(kKernwerkVersion));
  WriteAt(2, 18, "INIreader    (AUSWERTUNG DER INI-DATEI)  - " + std::string(kIniReaderVersion));
  WriteAt(2, 19, "NEWS         (NACHRICHTENSYSTEM)         - " + std::string(kNewsVersion));
  WriteAt(2, 20, rule);
  TextColor(LightRed);
  WriteAt(69, 20, "[ESC]");
  WaitForEsc();
  OpenSetupFiles();
}

}  // namespace verkado
