// The screens of the five CSV exports: panel, progress bar and messages
// around the one export loop.
#include <string>
#include <string_view>

#include "platform/console.h"
#include "setup/csv_export.h"
#include "setup/data_screens.h"
#include "setup/setup_screen.h"

namespace verkado {
namespace {

using namespace platform;

// Holds the texts of one export screen: the title, the source and target panel names, the two
// lines shown when the export fails, and the success line.
struct ExportScreen {
  ExportKind kind;
  std::string_view title;
  std::string_view sourcePanel;
  std::string_view targetPanel;
  std::string_view missing1;
  std::string_view missing2;
  std::string_view success;
};

// Draws the panel, starts the export with two callbacks, then shows either the failure lines or
// the success line. `started` draws the progress frame once. `step` draws the bar for n of total
// in `barColour`.
void RunExportScreen(const ExportScreen& s, int barColour, bool tillTitle = false) {
  DrawTransferScreen(s.title, s.sourcePanel, s.targetPanel);
  if (tillTitle) {
    // The cash book's export names the till in its title line.
    TextColor(Black);
    TextBackground(LightGray);
    // Overwrites screen row 1 in black on light gray. It puts the export's title between the frame
    // characters.
    WriteAt(1, 1, " Verkado" + std::string(12, ' ') + "\xc4\xf0\xc4\xc4 " + std::string(s.title) +
                      " \xc4\xf0\xc4\xc4");
  }
  GotoXY(1, 7);
  ExportProgress progress;
  progress.started = [] { DrawTransferProgress("EXPORT"); };
  progress.step = [barColour](int64_t n, int64_t total) {
    ShowTransferProgress(n, total, barColour);
  };
  // Any false result from `RunExport` shows `missing1` and `missing2`, which name the source file
  // as not found.
  if (!RunExport(s.kind, progress)) {
    ShowTransferError(s.missing1, s.missing2);
    return;
  }
  ShowTransferSuccess(s.success);
}

}  // namespace

// Articles: ABASE.SDB to EXPRODUK.CSV, with a blue bar.
void ArticleExport() {
  RunExportScreen({ExportKind::Articles, "Artikeldaten EXPORT", "ABASE.SDB", "EXPRODUK.CSV",
                   " SORRY! Die Datei ABASE.SDB konnte im aktuellen",
                   " Verzeichnis nicht gefunden werden.       [ESC]",
                   "EXPORT erfolgreich beendet![ESC]"},
                  Blue);
}

// Customers: KUNDEN.SDB to EXKUNDEN.CSV, with a blue bar.
void CustomerExport() {
  RunExportScreen({ExportKind::Customers, "Kundendaten EXPORT", "KUNDEN.SDB", "EXKUNDEN.CSV",
                   "SORRY! Die Datei Kunden.sdb konnte im aktuellen",
                   "Verzeichnis nicht gefunden werden. [ESC]",
                   "EXPORT erfolgreich beendet![ESC]             "},
                  Blue);
}

// This is the only export with a light green bar and a rewritten title line.
void CashBookExport() {
  RunExportScreen({ExportKind::CashBook, "Kassenbuch EXPORT", "CBASE2.SDB", "EXKASSE.CSV",
                   "SORRY! Die Datei Cbase2.sdb konnte im aktuellen",
                   "Verzeichnis nicht gefunden werden. [ESC]",
                   "EXPORT erfolgreich beendet![ESC]       "},
                  LightGreen, true);
}

// Suppliers: LBASE.SDB to EXLIEFER.csv, with a blue bar.
void SupplierExport() {
  RunExportScreen({ExportKind::Suppliers, "Lieferanten EXPORT", "LBASE.SDB", "EXLIEFER.csv",
                   "SORRY! Die Datei LBASE.SDB konnte im aktuellen",
                   "Verzeichnis nicht gefunden werden. [ESC]",
                   "EXPORT erfolgreich beendet! [ESC]         "},
                  Blue);
}

// Working time: TBASE.SDB to EXTIME.csv, with a blue bar.
void WorkingTimeExport() {
  RunExportScreen({ExportKind::WorkingTime, "Arbeitszeiten EXPORT", "TBASE.SDB", "EXTIME.csv",
                   "SORRY! Die Datei TBASE.SDB konnte im aktuellen",
                   "Verzeichnis nicht gefunden werden. [ESC]",
                   "EXPORT erfolgreich beendet! [ESC]         "},
                  Blue);
}

}  // namespace verkado
