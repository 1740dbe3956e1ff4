// Cancelling one line of the basket before checkout (F7) and every booking of
// a receipt already in the cash book (Ctrl+F7).
#include <string>
#include <vector>

#include "common/articles.h"
#include "common/basket.h"
#include "common/cashbook.h"
#include "common/filenames.h"
#include "common/log.h"
#include "common/question.h"
#include "common/record_scan.h"
#include "common/records.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/texts.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/sound.h"
#include "pos/basket_entry.h"
#include "pos/basket_view.h"
#include "pos/cancellation.h"
#include "pos/fiscal_entries.h"
#include "pos/main_screen.h"
#include "pos/session.h"
#include "pos/shutdown.h"

namespace verkado {
namespace {

using namespace platform;

constexpr int kStrikeColumns = 73;
constexpr int kStrikePauseMs = 200;
constexpr int kNoticeSeconds = 2;  // a notice on row 7 stays this long without a key
constexpr std::string_view kWrongNumber = "Fehlerhafte Artikelsatz-Nummer!";

void ClearedRow(int row, int fg, int bg) {
  GotoXY(1, row);
  TextBackground(bg);
  TextColor(fg);
  ClrEol();
}

void MessageRow7(int fg, std::string_view text) {
  ClearedRow(7, fg, Magenta);
  Write(text);
}

// A yellow "X" after the other across row 7, so the cashier sees the cancellation happen.
void StrikeThrough(int background) {
  TextBackground(background);
  TextColor(Yellow);
  for (int x = 1; x <= kStrikeColumns; ++x) {
    WriteAt(x, 7, "X");
    Flush();
    Delay(kStrikePauseMs);
  }
}

// The line index chosen by the cashier, or -1 to leave without a change.
int64_t ChooseLine(int64_t count) {
  if (count == 1) return 0;
  for (;;) {
    ClearedRow(8, Red, settings().colourPanel);
    Write("STORNO - Artikelsatz Nr.:");
    TextColor(White);
    const int64_t index = count - EditNumber(26, 8);
    if (index < 0) return -1;
    if (index <= count - 1) return index;
    MessageRow7(LightGreen, kWrongNumber);
    AttentionTone();
  }
}

std::string LineText(const BasketRecord& line) {
  const std::string& currency = settings().currencyText;
  return "Artikel:" + line.name + "( " + FormatAmount(line.unitPrice) + currency + "), " +
         std::to_string(line.quantity) + " St\x81" "ck, " + FormatAmount(line.lineTotal) + currency;
}

void RedrawAfterLineCancel() {
  DrawMainScreen();
  DrawEntryLine();
  ShowBasket();
}

// Keeps a notice up until a key is there or its time is over; the key stays
// for the main screen, as after every message.
void HoldNotice() { WaitSecondsOrKey(kNoticeSeconds, WaitCount::Elapsed); }

std::vector<int64_t> BookingsOf(dos::RecordFile& book, std::string_view receipt) {
  std::vector<int64_t> found;
  ForEachRecord(book, [&](int64_t index, Bytes bytes) {
    if (Decode<CashBookRecord>(bytes).receiptNumber == receipt) found.push_back(index);
  });
  return found;
}

}  // namespace

void CancelBasketLine() {
  SessionState& st = session();
  const int64_t count = BasketCount();
  if (count == 0) return;
  const int64_t index = ChooseLine(count);
  if (index < 0) {
    RedrawAfterLineCancel();
    return;
  }
  MessageRow7(White, LineText(ReadBasketLine(index)));
  ClearedRow(8, Black, settings().colourPanel);
  Write(st.mode == ModeSale ? "Den Kauf dieses Artikels stornieren? (J/N)"
                            : "Die Bestellung dieses Artikels stornieren? (J/N)");
  if (ReadYesNo() == 'J') {
    StrikeThrough(settings().colourWork);
    const BasketRecord line = ReadBasketLine(index);
    // Exactly what entering the line took, whatever its price: as F10 and recovery.
    if (st.mode == ModeSale) GiveBackLineStock(line);
    LogEvent("007", "STORNO", line.name);
    if (st.mode == ModeSale) JournalLineCancelled(line);
    MarkLineCancelled(index);
    RemoveCancelledLines();
    st.basketNotEmpty = !SaleLines().empty();
  }
  RedrawAfterLineCancel();
}

void CancelReceipt() {
  dos::RecordFile book;
  if (!book.Open(files::kCashBook, CashBookRecord::kSize)) return;
  ClearedRow(8, Red, LightGray);
  Write("STORNO - Belegnummer:#00");
  TextColor(White);
  const std::string key = EditText(25, 8).substr(0, 16);
  const std::vector<int64_t> bookings = BookingsOf(book, key);
  if (bookings.empty()) {
    MessageRow7(LightGreen, kWrongNumber);
    AttentionTone();
    HoldNotice();  // the main screen drawn next would hide it at once
    book.Close();
    return;
  }
  MessageRow7(LightGreen, "* " + std::to_string(bookings.size()) + " Artikel auf diesem Beleg. Alle stornieren? (J/N)");
  if (ReadYesNo() == 'J') {
    // The journal first: a cancellation it cannot record is not made.
    if (!JournalReceiptCancellation(book, key, bookings)) {
      MessageRow7(LightRed, "STORNO NICHT M\x99GLICH: Journal FISKAL.JNL nicht beschreibbar!");
      AttentionTone();
      HoldNotice();
      book.Close();
      return;
    }
    StrikeThrough(LightGray);
    for (int64_t i : bookings) MarkBookingCancelled(book, i);
    book.Sync();
    // Logged with whoever is at the till, "Kein Benutzer" included.
    LogEvent("007", "BELEGSTORNO Beleg #00" + key, std::to_string(bookings.size()));
    MessageRow7(LightGreen, "BELEG STORNIERT.");
    HoldNotice();
  }
  book.Close();
}

}  // namespace verkado
