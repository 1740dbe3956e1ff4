// The sale cycles of the till, the entry line's key loop with its clock and
// idle timer, and the command keys.
#include "pos/main_loop.h"

#include <string>

#include "common/basket.h"
#include "common/filenames.h"
#include "common/log.h"
#include "common/question.h"
#include "common/records.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/texts.h"
#include "news/read_messages.h"
#include "news/write_message.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "pos/article_search.h"
#include "pos/basket_entry.h"
#include "pos/basket_view.h"
#include "pos/cancellation.h"
#include "pos/checkout.h"
#include "pos/customer_screens.h"
#include "pos/login.h"
#include "pos/main_screen.h"
#include "pos/sale_journal.h"
#include "pos/screen_saver.h"
#include "pos/session.h"
#include "pos/shutdown.h"
#include "pos/supplier_screens.h"
#include "pos/working_time.h"
#include "reports/help_and_log.h"
#include "reports/report_view.h"

namespace verkado {
namespace {

using namespace platform;

// The entry text starts right after the 22-character prompt kEntryPrompt. EraseCharacter never
// moves the cursor left of this column.
constexpr int kEntryColumn = 23;
// The cursor never goes past this column. Typing beyond it rings the bell and keeps the cursor
// here, while the entry string still grows.
constexpr int kLastColumn = 76;
constexpr int kPollMs = 10;  // between looks at the keyboard while idle

// Reads characters 2 and 3 of the compact time as the minute, the same part ShowClock prints in
// yellow. For example, "0947" gives 47.
int MinuteOf(const std::string& timeCompact) { return std::stoi(timeCompact.substr(2, 2)); }

// The clock in the status line: hours in blue, minutes in yellow.
void ShowClock(const std::string& timeCompact) {
  TextBackground(settings().colourPanel);
  TextColor(Blue);
  WriteAt(35, 21, timeCompact.substr(0, 2));
  TextColor(Yellow);
  WriteAt(37, 21, timeCompact.substr(2, 2));
  TextColor(LightGray);
}

// Shows the clock and starts the screen saver until a key is there (or an
// automatic Enter is pending).
void WaitForKey(IdleTimer& idle, int column, bool autoEnter) {
  // Starts empty, so the first pass always draws the clock.
  std::string shown;
  for (;;) {
    const std::string now = TimeCompact();
    // The clock and the idle check run only when the time text changes, not on every 10 ms poll.
    if (now != shown) {
      CursorOff();
      ShowClock(now);
      shown = now;
      // Because the check runs only on a change, Due is asked at most once for each new time text.
      if (idle.Due(MinuteOf(now), session().screenSaverEnabled)) {
        RunScreenSaver();
        // The screen saver drew over the screen, so clearing shown forces the clock to be drawn
        // again on the next pass.
        shown.clear();
      }
      CursorOn();
      // Puts the cursor back at the entry column of row 8 so that typing goes on where it stopped.
      GotoXY(column, 8);
      Flush();
    }
    // A pending automatic Enter returns without waiting for the keyboard.
    if (autoEnter || KeyPressed()) return;
    Delay(kPollMs);
  }
}

void TypeCharacter(unsigned char key, int& column, bool& autoEnter) {
  SessionState& st = session();
  const Settings& s = settings();
  // The character is stored even when the screen column is already held at kLastColumn.
  st.entry += static_cast<char>(key);
  // With livesuche the article search runs again on every typed character with the whole entry so
  // far.
  if (s.livesuche) SearchArticle(st.entry);
  TextColor(s.colourInput);
  GotoXY(column, 8);
  Write(std::string(1, static_cast<char>(key)));
  if (++column > kLastColumn) {
    column = kLastColumn;
    Write("\a");
  }
  // With barcodeautoreturn 13, the 13th character sets autoEnter. Entries that start with '#'
  // never trigger it, and a value of 0 turns it off.
  if (s.barcodeautoreturn > 0 && st.entry.size() == static_cast<size_t>(s.barcodeautoreturn) &&
      st.entry[0] != '#') {
    autoEnter = true;
  }
}

void EraseCharacter(int& column) {
  SessionState& st = session();
  // Backspace at the first entry column does nothing, so the cursor can never move into the
  // prompt.
  if (column <= kEntryColumn) return;
  if (!st.entry.empty()) st.entry.pop_back();
  // Redraws the whole line from the shortened entry, which is what removes the erased character
  // from the screen.
  DrawEntryLine();
  --column;
  if (settings().livesuche) SearchArticle(st.entry);
  TextColor(settings().colourInput);
}

void ToggleDiscount() {
  settings().rabatt = !settings().rabatt;
  WriteDiscountIndicator();
}

void ToggleSingleQuantity() {
  settings().barcodeautoeinzel = !settings().barcodeautoeinzel;
  WriteSingleIndicator();
}

// In debug mode this shows the turnover file. Otherwise it shows today's figures, but only while a
// user is active and goods receipt is off.
void ShowFigures() {
  const SessionState& st = session();
  if (st.debug) {
    ShowTurnoverDebug();
  } else if (st.userActive && !st.goodsReceiptActive) {
    ShowTodayFigures();
  }
}

// There is no partner screen during goods receipt. A mode other than sale or order opens nothing.
void OpenPartnerScreen() {
  const SessionState& st = session();
  if (st.goodsReceiptActive) return;
  if (st.mode == ModeSale) CustomerBrowser();
  if (st.mode == ModeOrder) SupplierDatabase();
}

// Reminders and messages at login draw over the work area: the main screen
// and the basket come back, with the user field as the login left it.
void LoginAgain() {
  RepeatLogin();
  DrawMainScreen();
  ShowBasket();
  const SessionState& st = session();
  // The user field comes from the name the login left. The kNoUserName value shows as a light red
  // warning instead.
  const bool noUser = st.currentUserName == kNoUserName;
  WriteUserField(noUser ? "Kein Benutzer!" : st.currentUserName, noUser);
}

void CancelWholeReceipt() {
  CancelReceipt();
  DrawMainScreen();
  ShowBasket();
}

void ShowHelp() {
  LoadHelpText();
  ShowReport();
  DrawMainScreen();
  ShowAmountLarge(0);
  ShowBasket();
}

void ScrollBasket(int step) {
  session().basketScroll += step;
  ShowBasket();
}

// Writes the question in rows 15 to 18 from column 30. PartnerQuestion blanks these rows again
// after the answer.
void AskPartner(bool customer) {
  const Settings& s = settings();
  TextBackground(s.colourPanel);
  TextColor(Yellow);
  WriteAt(30, 15, customer ? " Es ist kein Kunde  " : " Lieferant ist nicht");
  WriteAt(30, 16, " zugeordnet.M\x94" "chten ");
  WriteAt(30, 17, " Sie dies jetzt     ");
  WriteAt(30, 18, " nachholen  (J)/(N) ");
}

}  // namespace

// The target wraps past the hour. For example, minute 55 with 10 idle minutes gives 65, which
// becomes 5.
void IdleTimer::Restart(int minute, int idleMinutes) {
  target = minute + idleMinutes;
  if (target > 59) target -= 60;
}

// Fires only once. After that the target 99 matches no minute, so the saver waits until the next
// Restart.
bool IdleTimer::Due(int minute, bool saverEnabled) {
  if (minute != target || !saverEnabled) return false;
  target = kStarted;
  return true;
}

void PartnerQuestion() {
  SessionState& st = session();
  const Settings& s = settings();
  // In sale mode without the customer database nobody is asked. Order mode asks either way.
  if (st.mode == ModeSale && !s.kundendatenbank) return;
  bool again = true;
  // The question repeats only while no partner name (line2) is assigned and the sale is not a
  // staff purchase.
  while (again && st.partner.line2.empty() && !st.staffPurchase) {
    AskPartner(st.mode == ModeSale);
    AttentionTone();
    const char answer = ReadYesNo();
    TextBackground(s.colourWork);
    // Blanks the four question rows in the work colour before acting on the answer.
    for (int row = 15; row <= 18; ++row) WriteAt(30, row, kBlank20);
    if (answer == 'J') {
      if (st.mode == ModeSale) CustomerBrowser();
      if (st.mode == ModeOrder) SupplierDatabase();
    }
    // Any answer other than 'N' asks again while the partner is still missing. With
    // kundendatenbank off, order mode asks only once.
    again = answer != 'N' && s.kundendatenbank;
  }
}

// The scan code is the byte ReadKey gives after a 0 prefix.
void RunCommandKey(unsigned char scan) {
  SessionState& st = session();
  switch (scan) {
    case key::F1: ShowHelp(); break;
    case key::F2: LoginAgain(); break;
    case key::F3: Logout(); break;
    case key::F4: OpenPartnerScreen(); break;
    case key::F5:
      // finishInput ends InputCycle and the entry loop of MainLoop, so the sale goes to
      // EndSaleCycle. This is ignored during goods receipt.
      if (!st.goodsReceiptActive) st.finishInput = true;
      break;
    case key::F6: ShowFigures(); break;
    case key::F7: CancelBasketLine(); break;
    case key::F8: ToggleDiscount(); break;
    case key::F9: ToggleSingleQuantity(); break;
    case key::F10: EndTill(false); break;
    case key::Up: ScrollBasket(-1); break;
    case key::Down: ScrollBasket(1); break;
    // Two keys sit at offsets from CtrlF1: +6 cancels the whole receipt, and +9 ends the till with
    // true, where F10 passes false.
    case key::CtrlF1 + 6: CancelWholeReceipt(); break;
    case key::CtrlF1 + 9: EndTill(true); break;
    // The message screens draw over the work area, so the main screen and the basket are drawn
    // again after them.
    case key::CtrlF1: WriteMessage(st.currentUserName); DrawMainScreen(); ShowBasket(); break;
    case key::CtrlF1 + 1: ReadMessages(st.currentUserName, false); DrawMainScreen(); ShowBasket(); break;
    default: break;
  }
}

void InputCycle() {
  SessionState& st = session();
  const Settings& s = settings();
  CursorOff();
  int column = kEntryColumn;
  st.entry.clear();
  bool autoEnter = false;
  // Price editing is switched off at the start of every entry.
  st.priceEditing = false;
  TextBackground(s.colourPanel);
  TextColor(Black);
  GotoXY(kEntryColumn, 8);
  IdleTimer idle;
  for (;;) {
    // Restarted on every pass, so the idle time counts from the last key.
    idle.Restart(MinuteOf(TimeCompact()), s.bildschirmschoner);
    WaitForKey(idle, column, autoEnter);
    unsigned char key;
    // The automatic Enter is used only in barcode mode. Otherwise autoEnter stays set, WaitForKey
    // returns at once, and ReadKey waits as usual.
    if (autoEnter && s.barcodemodus) {
      key = key::Enter;
      autoEnter = false;
    } else {
      key = ReadKey();
      AttentionTone();
    }
    // A screen that set redraw gets the main screen drawn once before the key is handled.
    if (st.redraw) DrawMainScreen();
    // A 0 byte starts an extended key, and the next ReadKey gives its scan code.
    if (key == 0) {
      RunCommandKey(ReadKey());
      // Only F5 ends the cycle here. Other command keys go on with the same entry.
      if (st.finishInput) return;
    } else if (key == key::Backspace) {
      EraseCharacter(column);
    } else if (key == key::Tab) {
      // Tab leaves without accepting anything, and MainLoop starts the next entry with an empty
      // line.
      return;
    } else if (key == key::Enter) {
      AcceptArticle();
      return;
    } else if (key > 31) {
      TypeCharacter(key, column, autoEnter);
    }
  }
}

// Three nested loops: the outer one starts a basket for each sale, the middle one repeats the
// checkout, and the inner one reads entries until F5.
void MainLoop() {
  SessionState& st = session();
  st.endRequested = false;
  do {
    st.finishInput = false;
    // Each sale starts with an empty stock-taken list, a new basket and a zero amount.
    st.stockTaken.clear();
    StartBasket();
    st.basketNotEmpty = false;
    DrawMainScreen();
    ShowAmountLarge(0);
    // A sale that could not be booked goes back to the entry with its basket.
    do {
      st.finishInput = false;
      do {
        st.entry.clear();
        DrawEntryLine();
        InputCycle();
      } while (!st.finishInput);
    } while (!EndSaleCycle());
  } while (!st.endRequested);
}

bool EndSaleCycle() {
  SessionState& st = session();
  if (st.userActive && st.basketNotEmpty) {
    PartnerQuestion();
    ShowBasket();
    if (!Checkout()) {
      DrawMainScreen();
      ShowBasket();
      return false;
    }
    // The staff-purchase flag is cleared only after a booked checkout, so a failed one keeps it.
    st.staffPurchase = false;
  } else if (st.basketNotEmpty) {
    // Nobody may check this basket out: its lines go, so their stock comes back.
    GiveBackBasketStock();
  }
  // Both paths, the checkout and the returned stock, end the sale journal and drop the basket
  // file.
  EndSaleJournal();
  DiscardBasket();
  return true;
}

void ShowTurnoverDebug() {
  dos::RecordFile file;
  // If the turnover file cannot be opened, nothing is shown.
  if (!file.Open(files::kTurnover, UserTurnoverRecord::kSize)) return;
  std::vector<uint8_t> bytes(UserTurnoverRecord::kSize);
  for (int64_t i = 0, n = file.Count(); i < n; ++i) {
    file.Read(i, bytes);
    const auto r = Decode<UserTurnoverRecord>(bytes);
    GotoXY(1, 2);
    WriteLn("DEBUGGER - Verkado debugmode USERX1.sdb");
    GotoXY(1, 3);
    WriteLn(r.date + "//" + r.userNumber + "//" + FormatAmount(r.turnover));
    // Each record stays on screen until the space key is pressed. Other keys are read and ignored.
    while (ReadKey() != ' ') {
    }
  }
  file.Close();
}

}  // namespace verkado
