// The end of the till: confirmation with the basket's stock given back,
// daily close, logout, the goodbye line and the exit batch file.
#include "pos/fiscal_entries.h"
#include "pos/shutdown.h"

#include <algorithm>
#include <vector>

#include "common/articles.h"
#include "common/basket.h"
#include "common/handover.h"
#include "common/log.h"
#include "common/program.h"
#include "common/question.h"
#include "common/records.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/users.h"
#include "platform/console.h"
#include "pos/article_search.h"
#include "pos/basket_entry.h"
#include "pos/basket_view.h"
#include "pos/batch_files.h"
#include "pos/login.h"
#include "pos/main_screen.h"
#include "pos/sale_journal.h"
#include "pos/session.h"
#include "reports/daily_close.h"

namespace verkado {
namespace {

using namespace platform;

void ShowEndQuestion() {
  ShowAlertBox(19, {"IM WARENKORB BEFINDEN SICH ARTIKEL! ", "M\x94" "chten Sie diese wirklich verwerfen",
                    "und das Programm beenden?   (J/N)   "});
}

void ShowEndingNotice() {
  WriteAt(23, 16, "   Das Programm wird nun beendet!    ");
  WriteAt(23, 17, "   BITTE GEDULDEN SIE SICH EINEN     ");
  WriteAt(23, 18, "   AUGENBLICK...                     ");
}

}  // namespace

bool ConfirmEnd() {
  if (!session().basketNotEmpty) return true;
  ShowEndQuestion();
  CursorOff();
  const char answer = ReadYesNo();
  CursorOn();
  if (answer == 'N') {
    ClearRows10To20();
    DrawEntryLine();
    ShowAmountLarge(0);
    ShowBasket();
    return false;
  }
  ShowEndingNotice();
  GiveBackBasketStock();
  return true;
}

void EndTill(bool setup) {
  SessionState& st = session();
  if (setup) {
    LogEvent("000", "Setup aufgerufen", "");
    st.setupRequested = true;
  } else {
    st.setupRequested = false;
  }
  if (!ConfirmEnd()) return;
  EndSaleJournal();  // the basket's stock is back: nothing is left to recover
  st.endRequested = true;
  // Only the master's Ctrl+F10 lets setup skip its identification.
  if (setup && st.currentUserIndex == kMasterUserIndex) {
    WriteMasterHandover();
  } else {
    DropMasterHandover();
  }
  BasketFile().Close();  // it stays on disk; the next start empties it
  if (!setup && settings().tagesabschluss) DailyClose();
  JournalEvent("ENDE", {{"programm", "Verkado"}});
  Logout();
  EndProgram();
}

void EndProgram() {
  StopArticleSearch();  // no thread reads the master while setup takes over
  CloseEventLog();
  Window(1, 1, kScreenWidth, kScreenHeight);
  TextColor(LightGray);
  TextBackground(Black);
  ClrScr();
  WriteLn("Verkado wurde ordnungsgem\x84\xe1 beendet.");
  CursorOn();
  WriteExitBatch(session().setupRequested);
  throw ProgramEnd{0};
}

}  // namespace verkado
