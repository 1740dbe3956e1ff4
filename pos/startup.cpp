// Start of the till: checks, start values, configuration, batch files, logo
// and status lines, the first login, and the run up to its exit code.
#include "common/filenames.h"
#include "pos/fiscal_entries.h"
#include "pos/startup.h"
#include "pos/batch_files.h"

#include <charconv>

#include "common/config.h"
#include "common/log.h"
#include "common/rewrite.h"
#include "common/screen.h"
#include "common/settings.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/shop_lock.h"
#include "platform/sound.h"
#include "pos/article_search.h"
#include "pos/login.h"
#include "pos/main_loop.h"
#include "pos/main_screen.h"
#include "pos/recovery.h"
#include "pos/sale_journal.h"
#include "pos/session.h"

namespace verkado {
namespace {

using namespace platform;

std::string Padded(std::string_view text, size_t width) {
  std::string s(text);
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

// Only whether the file can be opened for reading matters.
bool FileOpens(std::string_view name) {
  dos::TextFile file;
  return file.OpenRead(name);
}

// A whole number, or 0 when the text is none.
int HourArgument(std::span<const std::string> args, size_t index) {
  if (index >= args.size()) return 0;
  const std::string& text = args[index];
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The program's name in block letters, four rows of 39 cells.
constexpr std::string_view kLettering[4] = {
    "\xdb   \xdb \xdb\xdb\xdb\xdb \xdb\xdb\xdb  \xdb  \xdb  \xdb\xdb\xdb  \xdb\xdb\xdb\xdb   \xdb\xdb\xdb  ",
    "\xdb   \xdb \xdb    \xdb  \xdb \xdb \xdb  \xdb   \xdb \xdb   \xdb \xdb   \xdb ",
    " \xdb \xdb  \xdb\xdb\xdb  \xdb\xdb\xdb  \xdb\xdb\xdb  \xdb\xdb\xdb\xdb\xdb \xdb   \xdb \xdb   \xdb ",
    "  \xdb   \xdb\xdb\xdb\xdb \xdb  \xdb \xdb  \xdb \xdb   \xdb \xdb\xdb\xdb\xdb   \xdb\xdb\xdb  ",
};

void ClearWholeScreen() {
  Window(1, 1, kScreenWidth, kScreenHeight);
  TextColor(LightGray);
  TextBackground(Black);
  ClrScr();
}

void RunTill(std::span<const std::string> args) {
  platform::ShopLock shopLock;  // held until the till ends, however it ends
  SessionState& st = session();
  Settings& s = settings();
  ClearWholeScreen();
  st.mode = ModeSale;
  if (!FileOpens("Verkado.EXE")) {
    ShowDirectoryProblem();
    throw ProgramEnd{2};
  }
  FillMessageTable();
  if (!args.empty() && args[0] == "/?") {
    ShowVersionScreen();
    throw ProgramEnd{0};
  }
  LockShopOrEnd(shopLock, "Verkado");
  SetStartValues();
  ApplyArguments(args);
  ReadConfiguration();
  if (s.bildschirmschoner == 0) st.screenSaverEnabled = false;
  BuildAmountGlyphs();
  ReadAdvertising();
  if (!FileOpens("egavga.bgi")) {
    s.logo = false;
    st.screenSaverEnabled = false;
  }
  s.currencyText = s.betrag == Currency::DM ? "DM " : "EUR";
  st.mode = ModeSale;
  WriteStartBatch();
  WriteExitBatch(false);
  if (s.logo) {
    ShowStartLogo();
    ShowStartStatus("Starte Verkado...");
    ShowStartStatus("Version 2.1-free vom 16.07.2000...");
    ShowStartStatus(ConfigExists() ? "Lese Voreinstellungen..." : "Erstelle Anwendungsumgebung...");
    ShowStartStatus("Grafik-Modus bereit...");
  }
  if (!OpenEventLog()) {
    ClearWholeScreen();  // the message must not wrap into the logo
    ShowErrorCode(4);
    // Which file it is, since the fixed text speaks of the whole directory.
    WriteLn("Datei: " + UnopenedStartFile() + " (Fehler " + std::to_string(dos::LastIoCode()) + ")");
    throw ProgramEnd{2};
  }
  if (s.logo) ShowStartStatus("Datenbanken initialisiert...");
  if (st.debug) ShowStartStatus("Verkado DEBUG geladen...");
  DrawMainScreen();
  ShowAmountLarge(0);
  if (RecoverInterruptedSale()) {
    DrawMainScreen();
    ShowAmountLarge(0);
  }
  // After the recovery, which may still complete a sale's journal entry.
  CheckFiscalJournalAtStart();
  RemoveScratchLeftovers();
  StartStockJournal();
  StartArticleSearch();  // read while the login box waits; until then the search scans the file
  RepeatLogin();
  DrawMainScreen();
  ShowAmountLarge(0);
  MainLoop();
}

}  // namespace

void ShowVersionScreen() {
  Window(1, 1, kScreenWidth, kScreenHeight);
  TextColor(LightGray);
  TextBackground(Black);
  ClrScr();
  WriteLn("Verkado");
  WriteLn("~~~~~~~");
  WriteLn("Kassensystem f\x81r MS-DOS");
  WriteLn("Version: " + std::string(kProgramVersion) + " Release " + "2" + " - Stand: " +
          std::string(kProgramDate));
  WriteLn("~~~~~~~~ " + std::string(kKernwerkVersion) + " // " + std::string(kIniReaderVersion));
  WriteLn(std::string(79, '_'));
  WriteLn();
  WriteLn(std::string(79, '-'));
  WriteLn("Im Internet: http://www.verkado.example/");
  WriteLn(Padded("Mehr zum Programm: liesmich.txt oder liesmich.htm im akt. Verzeichnis", 79));
}

void ShowDirectoryProblem() {
  static constexpr std::string_view kSign[4] = {"*******", " * ", "  * *  ", "   *   "};
  static constexpr std::string_view kText[4] = {
      "          in ein Verzeichnis mit kurzem Verzeichnisnamen und einem",
      "          m\x94glichst kurzem Pfad. ( Idealerweise in C:\\Verkado)   ",
      "          Sollte dieser Hinweis dennoch auftreten, sollten Sie   ",
      "          \x81" "berpr\x81" "fen, ob ein Problem mit der Festplatte besteht. "};
  TextColor(LightGray);
  WriteLn(Padded("Verkado - Ein Problem mit dem aktuellen Verzeichnis trat auf!", 73));
  WriteLn("~~~~~~~   L\x99SUNG: Bitte kopieren Sie alle Dateien dieses Verzeichnisses  ");
  for (int i = 0; i < 4; ++i) {
    TextColor(LightRed);
    Write(kSign[i]);
    if (i == 1) {
      TextColor(White);
      Write("!");
      TextColor(LightRed);
      Write(" * ");
    }
    TextColor(LightGray);
    WriteLn(kText[i]);
  }
  // On Linux the cause is nearly always the folder it was started in.
  WriteLn("HINWEIS: Starten Sie Verkado im Ladenverzeichnis (dort liegt Verkado.EXE, ");
  WriteLn("         angelegt mit verkado-prepare-shop), am besten mit               ");
  WriteLn("         verkado-shop LADENVERZEICHNIS.                                 ");
  WriteLn("Verkado 2.1-free - Kassensystem f\x81r den Einzelhandel.");
  WriteLn("Hilfe: liesmich.txt im Programmverzeichnis.");
}

void SetStartValues() {
  SessionState& st = session();
  st = SessionState{};
  st.currentLoginTime = "00:00:00";
  SetCurrentUser(kNoUserName);
  Settings& s = settings();
  s = Settings{};
  ApplyColourScheme(s);
}

void ApplyArguments(std::span<const std::string> args) {
  SessionState& st = session();
  if (args.empty()) return;
  st.debug = args[0] == "/d";
  if (args[0] != "/time") return;
  st.timeBar = true;
  if (args.size() >= 2) {
    st.timeFrom = HourArgument(args, 1);
    st.timeTo = HourArgument(args, 2);
  }
}

void ReadConfiguration() {
  if (ConfigExists()) {
    ReadSettings(settings());
  } else {
    // The start values stay in force; the new file counts from the next start.
    if (!WriteDefaultConfig()) Write(kConfigWriteErrorText);
  }
}

void ReadAdvertising() {
  dos::TextFile file;
  if (!file.OpenRead(files::kAdvertising)) {
    // Optional: only something there that cannot be read is worth a word.
    if (!dos::ExistingPath(files::kAdvertising).empty()) {
      LogErrorText("FEHLER: werbung.txt nicht lesbar - ohne Werbetext weiter");
      ShowMessageRow("werbung.txt nicht lesbar - ohne Werbetext weiter");
    }
    return;
  }
  std::string line;
  for (int n = 0; file.ReadLine(line); ++n) {
    if (n < 3) session().advertising[n] = line.substr(0, 80);
  }
  file.Close();
}

void ShowStartLogo() {
  Window(1, 1, kScreenWidth, kScreenHeight);
  TextColor(LightGray);
  TextBackground(Black);
  ClrScr();
  TextColor(DarkGray);
  TextBackground(LightGray);
  const std::string full(1, '\xdb');
  for (int row = 7; row <= 15; ++row) {
    char fill = ' ';
    if (row == 7) fill = '\xdf';
    if (row == 12 || row == 15) fill = '\xdc';
    WriteAt(16, row, full + std::string(41, fill) + full);
  }
  TextColor(LightCyan);
  for (int i = 0; i < 4; ++i) WriteAt(18, 8 + i, kLettering[i]);
  TextColor(DarkGray);
  WriteAt(17, 13, "\xc4\xc4\xc4   Kassensystem Verkado 2.1-free   \xc4\xc4\xc4");
  TextColor(LightGray);
  TextBackground(Black);
}

void ShowStartStatus(std::string_view text) {
  Window(1, 1, kScreenWidth, kScreenHeight);
  TextColor(DarkGray);
  TextBackground(LightGray);
  WriteAt(17, 14, std::string(41, ' '));
  WriteAt(17, 14, text.substr(0, 41));
  TextColor(LightGray);
  TextBackground(Black);
  WaitSeconds(1);
}

int RunVerkado(std::span<const std::string> args) {
  try {
    RunTill(args);
  } catch (const ProgramEnd& end) {
    return end.code;
  }
  return 0;  // the main loop ends through the end sequence only
}

}  // namespace verkado
