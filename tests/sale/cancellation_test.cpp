// Cancelling basket lines (F7) and booked receipts (Ctrl+F7): the prompts,
// the stock given back, the marks in the cash book and the notice left shown.
#include "common/cashbook.h"
#include "common/records.h"
#include "journal/entry.h"
#include "journal/journal_file.h"
#include "pos/basket_view.h"
#include "pos/cancellation.h"
#include "pos/main_loop.h"
#include "sale_fixture.h"

namespace verkado::testing {
namespace {

using platform::headless::KeysExhausted;
using platform::headless::PushKeys;

int Tones(int hz) {
  int n = 0;
  for (const auto& t : platform::testsound::Tones()) n += t.hz == hz;
  return n;
}

// Runs a cancellation until it waits for a key and returns rows 7 and 8 then.
std::pair<std::string, std::string> Question(void (*cancel)(), const char* keys) {
  PushKeys(keys);
  EXPECT_THROW(cancel(), KeysExhausted);
  auto row = [](int r) { return platform::RowText(r + 1).substr(1, 76); };
  return {row(7), row(8)};
}

class CancelTest : public SaleTest {
 protected:
  void ThreeLines() {
    settings().warenwirtschaft = true;
    Master({Article("1", Name30("Seife"), 2.5, 8), Article("2", Name30("Brot"), 3.2, 8),
            Article("3", Name30("Tee"), 4.3, 8), Article("4", Name30("Seife"), 2.5, 1)});
    Basket({Line(Name30("Seife"), 2.5, 2), Line(Name30("Brot"), 3.2, 1), Line(Name30("Tee"), 4.3, 3)});
    // What entering those lines took: the first "Seife" was sold, not the second.
    session().stockTaken = {{"1", Name30("Seife"), 2, 2}, {"2", Name30("Brot"), 1, 1}, {"3", Name30("Tee"), 3, 3}};
  }
  static std::vector<std::string> BasketNames() {
    std::vector<std::string> names;
    for (const BasketRecord& b : ReadBasket()) names.push_back(b.name);
    return names;
  }
};

TEST_F(CancelTest, LineOneOfThreeGoesAndItsStockComesBackToTheArticleSold) {
  ThreeLines();
  PushKeys("1\rJ");
  CancelBasketLine();
  EXPECT_EQ(BasketNames(), (std::vector<std::string>{Name30("Tee"), Name30("Brot")}));
  EXPECT_EQ(ReadArticle(0).stock, 10);
  EXPECT_EQ(ReadArticle(3).stock, 1);  // the same name, but not what was sold
  EXPECT_EQ(ReadArticle(1).stock, 8);
  EXPECT_EQ(session().stockTaken.size(), 2u);  // given back once, not again at the end
  EXPECT_TRUE(session().basketNotEmpty);
  EXPECT_NE(ShopLog().find(";007;STORNO;" + Name30("Seife") + ";"), std::string::npos);
  EXPECT_EQ(Row(10).substr(1, 8), "02 Tee  ");  // renumbered on the redrawn basket
  EXPECT_EQ(Row(11).substr(1, 8), "01 Brot ");
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
}

TEST_F(CancelTest, ZeroAndEscapeAskAgainAndANumberAboveTheLinesLeavesSilently) {
  ThreeLines();
  const auto [row7, row8] = Question(CancelBasketLine, "0\r\x1b" "2\r");
  EXPECT_EQ(row7.find("Fehlerhafte Artikelsatz-Nummer!"), std::string::npos);  // the chosen line replaced it
  EXPECT_EQ(row7.find("Artikel:" + Name30("Brot") + "( 3.20DM ), 1 St\x81" "ck, 3.20DM "), 0u);
  EXPECT_EQ(row8.find("Den Kauf dieses Artikels stornieren? (J/N)"), 0u);
  EXPECT_EQ(Tones(1230), 2);  // one attention tone per wrong number
  platform::testsound::Clear();
  PushKeys("9\r");
  CancelBasketLine();
  EXPECT_EQ(BasketCount(), 3);
  EXPECT_EQ(Tones(1230), 0);
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
  EXPECT_EQ(ShopLog().find(";007;"), std::string::npos);
}

TEST_F(CancelTest, ZeroShowsTheWrongNumberMessageAndThePromptAgain) {
  ThreeLines();
  const auto [row7, row8] = Question(CancelBasketLine, "0\r");
  EXPECT_EQ(row7.find("Fehlerhafte Artikelsatz-Nummer!"), 0u);
  EXPECT_EQ(row8.find("STORNO - Artikelsatz Nr.:"), 0u);
}

TEST_F(CancelTest, OneLineIsAskedAboutWithoutANumberAndNoKeepsIt) {
  settings().warenwirtschaft = true;
  Master({Article("1", Name30("Seife"), 2.5, 8)});
  Basket({Line(Name30("Seife"), 2.5, 2)});
  session().stockTaken = {{"1", Name30("Seife"), 2, 2}};
  PushKeys("xN");
  CancelBasketLine();
  EXPECT_EQ(BasketCount(), 1);
  PushKeys("j");
  CancelBasketLine();
  EXPECT_EQ(BasketCount(), 0);
  EXPECT_FALSE(session().basketNotEmpty);
  EXPECT_EQ(ReadArticle(0).stock, 10);
}

TEST_F(CancelTest, DepositAndOrderLinesGiveNoStockBack) {
  settings().warenwirtschaft = true;
  const struct { int mode; double price; const char* question; } cases[] = {
      {ModeSale, -0.15, "Den Kauf dieses Artikels stornieren? (J/N)"},
      {ModeOrder, 2.5, "Die Bestellung dieses Artikels stornieren? (J/N)"},
  };
  for (const auto& c : cases) {
    Master({Article("1", Name30("Pfand"), c.price, 4)});
    session().mode = c.mode;
    Basket({Line(Name30("Pfand"), c.price, 3)});
    EXPECT_EQ(Question(CancelBasketLine, "").second.find(c.question), 0u) << c.mode;
    PushKeys("J");
    CancelBasketLine();
    EXPECT_EQ(BasketCount(), 0) << c.mode;
    EXPECT_EQ(ReadArticle(0).stock, 4) << c.mode;
  }
}

// F7 through the key table gives back exactly what the line took, also for
// a line sold at price 0 (an open price given as 0), as F10 and recovery do.
TEST_F(CancelTest, F7GivesBackWhatALineSoldAtPriceZeroTook) {
  settings().warenwirtschaft = true;
  settings().barcodeautoeinzel = false;
  Master({Article("5", Name30("Blumen"), 0.0, 4)});
  PushKeys("#5\r2\r0\r");  // quantity 2, open price 0
  InputCycle();
  ASSERT_EQ(BasketCount(), 1);
  ASSERT_EQ(ReadArticle(0).stock, 2);
  platform::headless::PushExtended(platform::key::F7);
  PushKeys("J\t");  // one line: asked without a number
  InputCycle();
  EXPECT_EQ(BasketCount(), 0);
  EXPECT_EQ(ReadArticle(0).stock, 4);
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
}

TEST_F(CancelTest, EmptyBasketDoesNothing) {
  CancelBasketLine();
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
  EXPECT_EQ(ShopLog().find(";007;"), std::string::npos);
}

class ReceiptCancelTest : public SaleTest {
 protected:
  void SetUp() override {
    SaleTest::SetUp();
    dos::RecordFile book;
    ASSERT_TRUE(book.Create("CBASE2.SDB", CashBookRecord::kSize));
    const char* receipts[] = {"1111111111112000", "0703050915072000", "0703050915072000", "2222222222222000",
                              "0703050915072000", "0703050915072000"};
    for (const char* r : receipts) {
      CashBookRecord c;
      c.bookingNumber = "00000001/2000";
      c.amount = 2.5;
      c.text = "Seife";
      c.sign = "Anna";
      c.receiptNumber = r;
      book.Append(Encode(c));
    }
  }
  static std::vector<CashBookRecord> Book() {
    dos::RecordFile book;
    EXPECT_TRUE(book.Open("CBASE2.SDB", CashBookRecord::kSize));
    std::vector<CashBookRecord> all;
    std::vector<uint8_t> bytes(CashBookRecord::kSize);
    for (int64_t i = 0; i < book.Count(); ++i) {
      book.Read(i, bytes);
      all.push_back(Decode<CashBookRecord>(bytes));
    }
    return all;
  }
};

TEST_F(ReceiptCancelTest, FourBookingsAreCountedAndMarkedAndTheNoticeWaitsForAKey) {
  const auto [row7, row8] = Question(CancelReceipt, "0703050915072000\r");
  EXPECT_EQ(row8.find("STORNO - Belegnummer:#000703050915072000"), 0u);
  EXPECT_EQ(row7.find("* 4 Artikel auf diesem Beleg. Alle stornieren? (J/N)"), 0u);
  PushKeys("0703050915072000\rJx");
  CancelReceipt();
  EXPECT_EQ(Row(7).find("BELEG STORNIERT."), 0u);  // still there when the caller redraws
  EXPECT_EQ(platform::headless::PendingKeys(), 1u);  // the key that ended the notice is the main screen's
  platform::ReadKey();
  const std::vector<CashBookRecord> book = Book();
  for (size_t i : {1u, 2u, 4u, 5u}) {
    EXPECT_EQ(book[i].amount, 0) << i;
    EXPECT_EQ(book[i].text, "#Seife") << i;
    EXPECT_EQ(book[i].sign, "Anna(BELEGSTORNO)") << i;
  }
  for (size_t i : {0u, 3u}) EXPECT_EQ(book[i].amount, 2.5) << i;
  PushKeys("0703050915072000\rJx");
  CancelReceipt();
  EXPECT_EQ(Book()[1].text, "##Seife");
}

// The cancellation is a new journal entry naming the receipt and each
// booking with its amount before; the cash book is marked as before.
TEST_F(ReceiptCancelTest, CancellationIsEnteredInTheJournal) {
  PushKeys("2222222222222000\rJx");
  CancelReceipt();
  std::vector<std::vector<std::string>> bookings;
  const journal::ScanResult r = journal::ScanJournal(journal::ReadJournalBytes(), [&](const journal::EntryView& e) {
    EXPECT_EQ(e.kind, "BELEGSTORNO");
    EXPECT_EQ(journal::Value(e.data, "bon"), "2222222222222000");
    for (auto b : journal::RawValues(e.data, "b")) bookings.push_back(journal::SplitParts(b));
  });
  EXPECT_EQ(r.entries, 1);
  EXPECT_EQ(bookings, (std::vector<std::vector<std::string>>{{"00000001/2000", "2.5"}}));
  EXPECT_EQ(Book()[3].amount, 0);
}

// A journal that cannot be written: the receipt is not cancelled.
TEST_F(ReceiptCancelTest, UnwritableJournalRefusesTheCancellation) {
  std::filesystem::create_directory("FISKAL.JNL");
  PushKeys("2222222222222000\rJx");
  CancelReceipt();
  EXPECT_EQ(Row(7).find("STORNO NICHT M\x99GLICH: Journal FISKAL.JNL"), 0u) << Row(7);
  EXPECT_EQ(Book()[3].amount, 2.5);
  EXPECT_NE(ShopLog().find(";902;FEHLER: Journal FISKAL.JNL nicht beschreibbar;BELEGSTORNO;"), std::string::npos);
}

TEST_F(ReceiptCancelTest, NoticeEndsAfterTwoSecondsWithoutAKey) {
  platform::testclock::Set({2000, 7, 15, 9, 5, 3, 7, 6}, 1);  // a hundredth per look at the clock
  PushKeys("2222222222222000\rJ");
  CancelReceipt();
  EXPECT_EQ(Row(7).find("BELEG STORNIERT."), 0u);
  EXPECT_EQ(Book()[3].amount, 0);
}

TEST_F(ReceiptCancelTest, UnknownNumberOrEscapeChangesNothing) {
  platform::testclock::Set({2000, 7, 15, 9, 5, 3, 7, 6}, 1);  // the notice ends after 2 s
  for (const char* keys : {"9999\r", "\x1b"}) {
    platform::testsound::Clear();
    PushKeys(keys);
    CancelReceipt();
    EXPECT_EQ(Row(7).find("Fehlerhafte Artikelsatz-Nummer!"), 0u) << keys;
    EXPECT_EQ(Tones(1230), 1) << keys;
    EXPECT_EQ(platform::headless::PendingKeys(), 0u);
  }
  for (const CashBookRecord& c : Book()) EXPECT_EQ(c.amount, 2.5);
}

// Ctrl+F7 through the key table: after a cancellation, or a wrong number or
// Escape at its prompt, the main screen and the basket are drawn again, and
// the key that ended the notice is handled by the main screen (here Tab).
TEST_F(ReceiptCancelTest, CtrlF7RedrawsTheBasketAndLeavesTheLastKeyToTheMainScreen) {
  for (const char* keys : {"0703050915072000\rJ", "9999\r", "\x1b"}) {
    ASSERT_TRUE(StartBasket());
    Basket({Line(Name30("Brot"), 3.2, 1), Line(Name30("Tee"), 4.3, 3)});
    ShowBasket();
    platform::headless::PushExtended(platform::key::CtrlF1 + 6);
    PushKeys(keys);
    PushKeys("\t");
    InputCycle();
    EXPECT_EQ(platform::headless::PendingKeys(), 0u) << keys;
    EXPECT_EQ(Row(10).substr(0, 7), " 02 Tee") << keys;
    EXPECT_EQ(Row(11).substr(0, 8), " 01 Brot") << keys;
    std::string display;
    for (int r = 1; r <= 5; ++r) display += Row(r).substr(20);
    EXPECT_NE(display.find_first_not_of(' '), std::string::npos) << keys << ": the total 16.10 is shown";
  }
}

// The wrong-number notice stays up while the till waits (a key or 2 s), as
// "BELEG STORNIERT." does, instead of being painted over at once.
TEST_F(ReceiptCancelTest, WrongNumberNoticeStaysUntilAKey) {
  platform::headless::PushExtended(platform::key::CtrlF1 + 6);
  PushKeys("9999\r");
  EXPECT_THROW(InputCycle(), KeysExhausted);  // the clock stands still: only a key ends it
  EXPECT_EQ(Row(7).find("Fehlerhafte Artikelsatz-Nummer!"), 0u) << Row(7);
}

// A receipt cancellation is logged with its receipt number, the number of
// bookings and whoever is at the till, "Kein Benutzer" included.
TEST_F(ReceiptCancelTest, ReceiptCancellationIsLoggedWithTheUserOrKeinBenutzer) {
  struct Case {
    const char* user;
    const char* receipt;
    const char* line;
  } cases[] = {
      {"ANNA", "0703050915072000", "ANNA;007;BELEGSTORNO Beleg #000703050915072000;4;"},
      {"", "1111111111112000", "Kein Benutzer;007;BELEGSTORNO Beleg #001111111111112000;1;"},
  };
  for (const Case& c : cases) {
    SetLogUser(*c.user ? c.user : kNoUser);
    PushKeys(std::string(c.receipt) + "\rJx");
    CancelReceipt();
    platform::ReadKey();
    EXPECT_NE(ShopLog().find(c.line), std::string::npos) << ShopLog();
  }
}

TEST_F(SaleTest, ReceiptCancelWithoutCashBookReturnsAtOnce) {
  PushKeys("x");
  CancelReceipt();
  EXPECT_EQ(platform::headless::PendingKeys(), 1u);
}

}  // namespace
}  // namespace verkado::testing
