// The screen of BUCHWAND: title, file panel, progress text, messages, and
// the wait for Esc that ends it.
#include "converter/buchwand_screen.h"

#include <string>

#include "common/program.h"
#include "converter/convert.h"
#include "platform/console.h"
#include "platform/shop_lock.h"

namespace verkado {

namespace {

using namespace platform;

const std::string kRule(72, '\xc4');

std::string Padded(std::string text) {
  text.resize(72, ' ');
  return text;
}

void WaitForEsc() {
  for (;;) {
    const unsigned char k = ReadKey();
    if (k == 0) ReadKey();  // an extended key is read whole and ignored
    else if (k == key::Esc) return;
  }
}

void DrawConverterScreen() {
  Window(1, 1, kScreenWidth, kScreenHeight);
  TextColor(LightGray);
  TextBackground(Black);
  ClrScr();
  TextColor(Black);
  TextBackground(LightGray);
  WriteAt(1, 1, " Verkado  \xc4\xf0\xc4\xc4 Kassenbuch Converter CBASE.SDB -> CBASE2.SDB "
                "\xc4\xf0\xc4\xc4");
  TextColor(Yellow);
  TextBackground(Red);
  WriteAt(2, 3, kRule);
  WriteAt(2, 4, Padded("  Quelldatei: CBASE.SDB"));
  WriteAt(2, 5, Padded("  Zieldatei : CBASE2.SDB"));
  WriteAt(2, 6, kRule);
  WriteLn();
  TextColor(Black);
  TextBackground(LightGray);
}

void ShowProgressText() {
  TextColor(Black);
  WriteAt(25, 12, "EXPORT...\xc3" + std::string(21, '\xb0') + "\xb4");
  Flush();  // seen while a long cash book is converted
}

void Failure(std::string_view file) {
  WriteLn("SORRY! Die Datei " + std::string(file) + " konnte im aktuellen");
  WriteLn("Verzeichnis nicht gefunden werden. [ESC]");
  WaitForEsc();
  TextColor(LightGray);
  TextBackground(Black);
  ClrScr();
}

// A torn last record (a copy cut short, a crash while booking) cannot be
// carried over; the owner is told instead of losing it unseen.
void ShowBrokenTail(int64_t bytes) {
  TextColor(LightRed);
  WriteAt(2, 14, "Achtung: Der letzte Datensatz von CBASE.SDB ist unvollst\x84ndig");
  WriteAt(2, 15, "(" + std::to_string(bytes) + " Bytes) und wurde nicht \x81" "bernommen.");
}

// The conversion stands, but the fiscal journal does not record it: said
// beside the success, never left out of it.
void ShowNotJournaled() {
  TextColor(LightRed);
  WriteAt(2, 16, "FEHLER: Journal FISKAL.JNL nicht beschreibbar - Umwandlung nicht eingetragen!");
}

}  // namespace

int RunBuchwand() {
  // Held until the converter ends: it rewrites the cash book a till or setup
  // may be using, and a second program is sent away before any file is read.
  platform::ShopLock shopLock;
  LockShopOrEnd(shopLock, "BUCHWAND");
  DrawConverterScreen();
  int64_t brokenTail = 0;
  bool notJournaled = false;
  switch (ConvertCashBook(nullptr, ShowProgressText, &brokenTail, &notJournaled)) {
    case ConvertResult::SourceMissing:
      Failure("Cbase.sdb");
      return 0;
    case ConvertResult::TargetFailed:
      Failure("Cbase2.sdb");
      return 0;
    case ConvertResult::Done:
      break;
  }
  if (brokenTail > 0) ShowBrokenTail(brokenTail);
  if (notJournaled) ShowNotJournaled();
  TextColor(LightGreen);
  WriteAt(25, 12, "BUCHWAND erfolgreich beendet![ESC]       ");
  WaitForEsc();
  return 0;
}

}  // namespace verkado
