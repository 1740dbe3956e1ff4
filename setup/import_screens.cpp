// The screens of the four CSV imports: help lines, the customer import's
// question, progress bar, and the messages of every outcome.
#include <string>
#include <string_view>

#include "common/filenames.h"
#include "common/articles.h"
#include "common/question.h"
#include "common/screen.h"
#include "common/users.h"
#include "platform/console.h"
#include "platform/files.h"
#include "setup/csv_import.h"
#include "setup/data_screens.h"
#include "setup/setup.h"
#include "setup/setup_screen.h"

namespace verkado {
namespace {

using namespace platform;

const std::string kHelpRule = " " + std::string(72, '\xc4');

void WriteLines(std::initializer_list<std::string_view> lines) {
  GotoXY(1, 7);
  for (const std::string_view line : lines) WriteLn(line);
}

// The progress of an import: the bar in blue, the VAT note at the cursor;
// `replaced` gets the characters of a UTF-8 file that code page 437 lacks.
ImportProgress BarProgress(size_t& replaced) {
  ImportProgress p;
  p.reading = [] { Flush(); };  // reading a long file takes a while: the screen shows it
  p.replaced = [&replaced](size_t n) { replaced = n; };
  p.started = [] { DrawTransferProgress("IMPORT"); };
  p.step = [](int64_t n, int64_t total) { ShowTransferProgress(n, total, Blue); };
  p.vatNote = [] { Write(kVatNote); };
  // The records are replaced either way; the missing entry is said below the
  // bar, so the success message below never stands alone.
  p.notJournaled = [] {
    TextColor(LightRed);
    WriteAt(2, 14, "FEHLER: Journal FISKAL.JNL nicht beschreibbar - Import nicht eingetragen!");
    TextColor(Black);
    AttentionTone();
  };
  return p;
}

// The customer import's answer to a missing file, given by every import
// that finds nothing to import: a beep, the line, three seconds.
void NothingFound(std::string_view csvName) {
  Write("\x07 Es wurden keine importierbaren Daten gefunden (" + std::string(csvName) + ")");
  WaitSeconds(3);
}

void CustomerPanel() {
  DrawTransferScreen("Kundendaten IMPORT", "EXKUNDEN.CSV", "  KUNDEN.SDB");
  GotoXY(1, 7);
}

// The success message, and below it how many characters were replaced.
void ShowImportSuccess(size_t replaced) {
  if (replaced > 0) {
    TextColor(Yellow);
    WriteAt(25, 13, std::to_string(replaced) + " Zeichen ohne Entsprechung durch \"" +
                        std::string(1, kMissingCharacter) + "\" ersetzt");
  }
  ShowTransferSuccess("IMPORT erfolgreich beendet![ESC]");
}

}  // namespace

void ArticleImport() {
  DrawTransferScreen("Artikeldaten IMPORT", "IMPRODUK.CSV", "ABASE.SDB");
  WriteLines({"  Aufbau der Quelldatei:",
              "  Artnr.;Bezeichnung;MwSt.;Preis;Stck.;Lieferant;BestellNr.;Bestellt;EK;",
              "  Beispiel:   000001;Apfel klar;7;12,98;100;99121013040799;332211;;8,50;",
              kHelpRule});
  size_t replaced = 0;
  switch (ImportArticles(BarProgress(replaced), &ArticleFile())) {
    case ImportResult::TextMissing:
      ShowTransferError(" SORRY! Die Datei IMPRODUK.CSV konnte im aktuellen ",
                        " Verzeichnis nicht gefunden werden.          [ESC] ");
      return;
    case ImportResult::NothingToImport:
      NothingFound("IMPRODUK.CSV");
      return;
    case ImportResult::TargetFailed:
      ShowTransferError(" SORRY! Die Datei ABASE.SDB konnte im aktuellen ",
                        " Verzeichnis nicht geschrieben werden.    [ESC] ");
      return;
    case ImportResult::Done:
      ShowImportSuccess(replaced);
      return;
  }
}

void SupplierImport() {
  DrawTransferScreen("Lieferanten IMPORT", "IMLIEFER.CSV", "LBASE.SDB");
  WriteLines({" Aufbau der Quelldatei:",
              " NR;Firma;Str;Postf;PLZ;Ort;Land;Tel;Fax;Mail;WEB;Anspr.;D.wahl;Bem;KDnr;",
              " Beispiel:",
              // Short enough for one row: a longer one wraps into the progress row.
              " 99121013040799;Obst AG;Weg 1;;28195;Bremen;D;0421-123;;;;;12;;4711;",
              kHelpRule});
  size_t replaced = 0;
  switch (ImportSuppliers(BarProgress(replaced))) {
    case ImportResult::TextMissing:
      ShowTransferError(" SORRY! Die Datei IMLIEFER.CSV konnte im aktuellen",
                        " Verzeichnis nicht gefunden werden.          [ESC]");
      return;
    case ImportResult::NothingToImport:
      NothingFound("IMLIEFER.CSV");
      return;
    case ImportResult::TargetFailed:
      ShowTransferError(" SORRY! Die Datei LBASE.SDB konnte im aktuellen",
                        " Verzeichnis nicht geschrieben werden.    [ESC]");
      return;
    case ImportResult::Done:
      ShowImportSuccess(replaced);
      return;
  }
}

void CustomerImport() {
  CustomerPanel();
  switch (CheckCustomerFile()) {
    case CustomerFileState::Missing: {
      WriteLn(" Die Datei Kunden.sdb wird neu angelegt!");
      dos::RecordFile created;
      if (!created.Create(files::kCustomers, CustomerRecord::kSize))
        dos::RunTimeError(dos::LastIoCode() ? dos::LastIoCode() : dos::AccessDenied, "kunden.sdb");
      break;
    }
    case CustomerFileState::HasRecords:
      WriteLn(" Es existiert bereits eine Kundendatenbank.");
      WriteLn(" M\x94" "chten Sie diese Datenbank l\x94schen und mit den importierten Kundendaten");
      WriteLn(" \x81" "berschreiben? (J/N)");
      WriteLn(kHelpRule);
      if (ReadYesNo() != 'J') {
        ClrScr();
        return;
      }
      break;
    case CustomerFileState::Empty:
      break;
  }
  ClrScr();
  CustomerPanel();
  size_t replaced = 0;
  int failure = 0;
  ImportProgress progress = BarProgress(replaced);
  progress.failed = [&failure](int code) { failure = code; };
  switch (ImportCustomers(progress)) {
    case ImportResult::TextMissing:
    case ImportResult::NothingToImport:
      NothingFound("EXKUNDEN.CSV");
      return;
    case ImportResult::TargetFailed:
      dos::RunTimeError(failure != 0 ? failure : dos::DiskWriteError, "kunden.sdb");
    case ImportResult::Done:
      ShowImportSuccess(replaced);
      return;
  }
}

void UserImport() {
  DrawTransferScreen("Benutzerdaten IMPORT", "IMUSER.CSV", "USRDAT.SDB");
  GotoXY(1, 7);
  size_t replaced = 0;
  switch (ImportUsers(BarProgress(replaced), &UserFile())) {
    case ImportResult::TextMissing:
      ShowTransferError(" SORRY! Die Datei imuser.csv konnte im aktuellen",
                        " Verzeichnis nicht gefunden werden.        [ESC]");
      return;
    case ImportResult::NothingToImport:
      NothingFound("IMUSER.CSV");
      break;
    case ImportResult::TargetFailed:
      ShowTransferError(" SORRY! Die Datei usrdat.SDB konnte im aktuellen",
                        " Verzeichnis nicht gefunden werden.        [ESC]");
      break;
    case ImportResult::Done:
      ShowImportSuccess(replaced);
      break;
  }
  // The identification and the new-user form need the user list open.
  bool created = false;
  if (!UserFile().IsOpen() && !OpenUserFile(created)) {
    ClrScr();
    GotoXY(1, 1);
    ShowTransferError(" SORRY! Die Datei USRDAT.SDB konnte im aktuellen",
                      " Verzeichnis nicht gefunden werden.        [ESC]");
  }
}

}  // namespace verkado
