// The daily close at the till's end: the question, the day's turnover report
// and its print, recorded in the event log, and a backup when one is set.
#include <string>

#include "backup/generations.h"
#include "common/config.h"
#include "common/log.h"
#include "common/question.h"
#include "common/reportstore.h"
#include "common/screen.h"
#include "common/texts.h"
#include "journal/journal_file.h"
#include "journal/verify_report.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "reports/daily_close.h"
#include "reports/make_report.h"
#include "reports/report_print.h"

namespace verkado {
namespace {

// Three rows at column 23 from row 16, yellow on red, each filled to 38.
void Box(const std::string (&rows)[3]) {
  platform::TextColor(platform::Yellow);
  platform::TextBackground(platform::Red);
  for (int i = 0; i < 3; ++i) {
    std::string row = rows[i];
    if (row.size() < 38) row.resize(38, ' ');
    platform::WriteAt(23, 16 + i, row);
  }
  platform::Flush();
}

// The close goes into the fiscal journal, and the journal's count and head
// after it onto the report's paper: a journal cut back or rewritten later no
// longer matches what was printed. False when the journal lacks the close.
bool AddJournalAnchor() {
  const bool entered = journal::AppendEntry(
      journal::NewEntry("TAGESABSCHLUSS", platform::cp437::ToUtf8(LogUser()), {{"datum", DateText()}}));
  if (!entered) {
    LogEvent("902", "FEHLER: Journal FISKAL.JNL nicht beschreibbar", "TAGESABSCHLUSS");
    LogErrorText("FEHLER: Journal FISKAL.JNL nicht beschreibbar - Eintrag TAGESABSCHLUSS fehlt");
  }
  if (ContinueReport()) {
    AddReportLine("");
    AddReportLine(journal::AnchorLine());
    EndReport();
  }
  return entered;
}

// The close is made and printed, but the journal does not hold it: the
// cashier is told and acknowledges it.
void ShowCloseNotJournaled() {
  AttentionTone();
  ShowAlertBox(20, {"JOURNAL FISKAL.JNL NICHT BESCHREIBBAR!", "Der Tagesabschluss fehlt im Journal.",
                    "Bitte den Fehler beheben lassen.", "Weiter mit einer Taste..."});
  platform::Flush();
  WaitForAnyKey();
}

// With a backup folder set, the close ends with a checked backup generation.
// The till holds the shop's lock all along, so nothing writes meanwhile and
// the backup runs under that lock. A failed backup leaves the close made,
// but it is logged and waits for the cashier's key, never passing as done.
void BackupAtClose() {
  const std::string folder = SicherungFrom(ReadConfigLines());
  if (folder.empty()) return;
  Box({"   Die Sicherung wird geschrieben... ", "", ""});
  std::string generation, message;
  const int code = backup::MakeBackup(".", folder, backup::kDefaultGenerations, generation, message,
                                      backup::ShopLocking::HeldByCaller);
  const std::string text = platform::cp437::FromUtf8(message);
  if (code == 0) {
    LogEvent("301", "Sicherung geschrieben", generation);
    Box({"   Sicherung geschrieben:", "   " + generation, "   " + text.substr(0, 35)});
    return;
  }
  LogEvent("904", "FEHLER: Sicherung nicht geschrieben", folder + ": " + text);
  AttentionTone();
  const auto part = [&](size_t i) { return i * 38 < text.size() ? text.substr(i * 38, 38) : std::string(); };
  ShowAlertBox(21, {"SICHERUNG FEHLGESCHLAGEN!", part(0), part(1), part(2),
                    "Bitte eine Taste dr\x81" "cken."});
  platform::Flush();
  WaitForAnyKey();
}

}  // namespace

void DailyClose() {
  // A small question mark of half blocks (four cells and the text's leading
  // blank) in front of the question.
  Box({" \xdc\xdf\xdc Sie m\x94" "chten das Programm beenden.", "  \xdc\xdf Soll nun der Tagesabschluss",
       "  \xdc  gedruckt werden ?  (J/N)"});
  platform::TextColor(platform::White);
  platform::TextBackground(platform::LightGray);
  CursorOff();
  const char answer = ReadYesNo();
  CursorOn();
  if (answer == 'N') return;
  Box({"   Der Tagesabschluss wird erstellt. ", "   BITTE GEDULDEN SIE SICH EINEN     ",
       "   AUGENBLICK...                     "});
  // Without a cash book there is no daily report, and an older document of
  // the store must not go to paper as if it were one.
  if (!MakeReport(DailyReport)) return;
  const bool journaled = AddJournalAnchor();
  if (PrintReport()) LogEvent("300", "Tagesabschluss gedruckt", "");
  if (!journaled) ShowCloseNotJournaled();
  BackupAtClose();
}

}  // namespace verkado
