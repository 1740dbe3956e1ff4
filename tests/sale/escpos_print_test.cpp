// The till's documents on an ESC/POS printer: the same text as the plain
// documents in the printer's table, cut after each page, the drawer through
// the printer, and the status asked before and after on a simulated printer.
#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <cstdlib>

#include "common/escpos.h"
#include "common/printer.h"
#include "pos/basket_view.h"
#include "pos/checkout.h"
#include "pos/main_screen.h"
#include "pos/receipt.h"
#include "sale_fixture.h"
#include "tests/support/escpos_decoder.h"
#include "tests/support/sim_printer.h"

namespace verkado::testing {
namespace {

using platform::headless::PushKeys;

// Points LPT1 at a file in the test directory and makes the receipt printer an ESC/POS one, so
// each document the till prints can be decoded back into printer events.
class EscPosPrintTest : public SaleTest {
 public:
  void SetUp() override {
    SaleTest::SetUp();
    // Printed() reads this same path; the environment variables set here and in single tests are
    // removed in TearDown, so no later test inherits a device.
    printerFile_ = (dir_ / "printer.out").string();
    ::setenv("VERKADO_LPT1", printerFile_.c_str(), 1);
    settings().bondrucker.kind = PrinterKind::EscPos;
    settings().bondrucker.width = 80;  // the documents' own layout
    session().advertising[0] = "Werbung eins";
    session().advertising[2] = "Zeile drei";
  }
  void TearDown() override {
    ::unsetenv("VERKADO_LPT1");
    ::unsetenv("VERKADO_COM2");
    SaleTest::TearDown();
  }
  // Three lines: 2 × 2.50, 1 × 3.20 with two extra fields, and 1 × 4.30. They are shown as the
  // main loop shows them before checkout.
  void ThreeLines() {
    Basket({Line(Name30("Seife"), 2.5, 2), Line(Name30("Brot"), 3.2, 1, 7, "BR-001"), Line(Name30("Tee"), 4.3, 1)});
    ShowBasket();
  }
  // A trailing "x" is queued after the case's keys for the last key the checkout waits for, so a
  // case needs only its payment keys.
  void RunCheckout(const char* keys) {
    PushKeys(keys);
    PushKeys("x");
    Checkout();
  }
  std::string Printed() { return ReadFile(printerFile_); }
  std::string printerFile_;
};

// Every document starts the printer and selects the table, then carries
// exactly the plain document's text, cut where a page ends.
void ExpectGoldenOnPaper(const std::string& stream, const std::string& golden, int table) {
  // At least two events are needed before Init and Table are read by index, so ASSERT stops the
  // check on a short stream.
  const auto events = DecodeEscPos(stream);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0].kind, PrinterEvent::Init);
  EXPECT_EQ(events[1].kind, PrinterEvent::Table);
  EXPECT_EQ(events[1].args, std::vector<int>{table});
  // Lines are compared up to the shorter list, so an extra or missing line shows as a size
  // mismatch plus the differing lines, never as an out-of-range read.
  const auto printed = PrintedLines(events), plain = PlainLines(golden);
  EXPECT_EQ(printed.size(), plain.size());
  for (size_t i = 0; i < std::min(printed.size(), plain.size()); ++i) EXPECT_EQ(printed[i], plain[i]) << "line " << i;
  // Every cut must come straight after a feed and be a full cut (argument 0). ASSERT_GT guards
  // events[i - 1] when a cut is the first event.
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].kind != PrinterEvent::Cut) continue;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(events[i - 1].kind, PrinterEvent::Feed) << "cut " << i << " without a feed past the cutter";
    EXPECT_EQ(events[i].args, std::vector<int>{0});
  }
  // Any sequence the decoder does not know fails the test with its text.
  for (const PrinterEvent& e : events) EXPECT_NE(e.kind, PrinterEvent::Unknown) << e.text;
}

// Each document of the plain goldens is printed through checkout on the ESC/POS printer and must
// match its golden text, in table 19.
TEST_F(EscPosPrintTest, EveryDocumentCarriesTheGoldenTextInTheTable) {
  struct Case {
    const char* golden;
    std::function<void(EscPosPrintTest&)> arrange;
    const char* keys;
  } cases[] = {
      {"receipt_dm.txt",
       [](EscPosPrintTest& t) {
         t.ThreeLines();
         session().partner.salutation = "Herr";
         session().partner.customerDiscount = 10;
       },
       "20\r"},
      {"receipt_27_lines.txt",
       [](EscPosPrintTest&) {
         // Twenty-seven lines of 1.00 each with the discount off give a total of 27.00, so the
         // payment "27" pays it exactly.
         std::vector<BasketRecord> lines;
         for (int i = 1; i <= 27; ++i) lines.push_back(Line(Name30("Artikel " + std::to_string(i)), 1.0, 1));
         for (const BasketRecord& b : lines) ASSERT_TRUE(InsertBasketLine(b));
         session().basketNotEmpty = true;
         settings().rabatt = false;
         ShowBasket();
       },
       "27\r"},
      {"delivery_note.txt",
       [](EscPosPrintTest&) {
         for (const BasketRecord& b : {Line(Name30("Seife"), 2.5, 2), Line(Name30("Brot"), 3.2, 1, 7, "BR-001")})
           ASSERT_TRUE(InsertBasketLine(b));
         ShowBasket();
         // The staff purchase is set after the basket is shown. Its checkout gets no payment keys,
         // only the trailing "x".
         session().staffPurchase = true;
       },
       ""},
      {"order_list.txt",
       [](EscPosPrintTest&) {
         session().mode = ModeOrder;
         // The middle line is a cancelled one with price, quantity and third field 0. The order
         // list is printed with it among the other lines.
         for (const BasketRecord& b : {Line(Name30("Seife"), 1.0, 12), Line("- Storno -", 0, 0, 0),
                                       Line(Name30("Brot"), 1.0, 5, 7, "BR-001")})
           ASSERT_TRUE(InsertBasketLine(b));
         Partner& p = session().partner;
         p.salutation = "Frau";
         p.line2 = "Gro\xe1handel Meier";
         p.line3 = "Hafenstr. 1";
         p.line4 = "20095 Hamburg";
         p.supplierId = "MEIER";
         p.shopCustomerNumber = "K-4711";
       },
       ""},
  };
  // Each case starts from a removed printer file and a new basket. It also resets staffPurchase,
  // which the delivery-note case sets, so no case carries state into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    std::filesystem::remove(printerFile_);
    DiscardBasket();
    ASSERT_TRUE(StartBasket());
    session().staffPurchase = false;
    c.arrange(*this);
    RunCheckout(c.keys);
    ExpectGoldenOnPaper(Printed(), Golden(c.golden), 19);
  }
}

TEST_F(EscPosPrintTest, EuroDocumentsPrintTheEuroSignInTheCurrencyColumns) {
  settings().betrag = Currency::EUR;
  settings().currencyText = "EUR";
  ThreeLines();
  RunCheckout("0\r0\r\r");
  std::string expected = Golden("receipt_eur.txt");
  // Each "EUR" becomes the byte \xd5 and two blanks, so the currency column keeps three
  // characters. The search restarts from the front and ends because the replacement holds no
  // "EUR".
  for (size_t at; (at = expected.find("EUR")) != std::string::npos;) expected.replace(at, 3, "\xd5  ");
  ExpectGoldenOnPaper(Printed(), expected, 19);
}

// With the default printer kind, width 32, drawer pin 2 and partial cut are set, yet the bytes
// still equal the EUR golden exactly, so none of them changes plain output.
TEST_F(EscPosPrintTest, OtherKeysLeaveThePlainKindAsSpecified) {
  settings().bondrucker = ReceiptPrinter{};
  settings().bondrucker.width = 32;
  settings().bondrucker.drawerPin = 2;
  settings().bondrucker.cut = PaperCut::Partial;
  settings().betrag = Currency::EUR;
  settings().currencyText = "EUR";
  ThreeLines();
  RunCheckout("0\r0\r\r");
  EXPECT_EQ(Printed(), Golden("receipt_eur.txt"));
}

// For each paper width, every text event must fit within the width, and every cut must be partial
// (argument 1). There must be more than 40 text events, and the closing sentence must appear once,
// unbroken. The basket is renewed at the end so the next width starts clean.
TEST_F(EscPosPrintTest, NarrowPaperTakesEveryLineWithinItsWidth) {
  for (const int width : {48, 42, 32}) {
    std::filesystem::remove(printerFile_);
    settings().bondrucker.width = width;
    settings().bondrucker.cut = PaperCut::Partial;
    settings().rabatt = false;
    ThreeLines();
    RunCheckout("20\r");
    const auto events = DecodeEscPos(Printed());
    size_t text = 0, words = 0;
    for (const PrinterEvent& e : events) {
      if (e.kind == PrinterEvent::Cut) {
        EXPECT_EQ(e.args, std::vector<int>{1});
      }
      if (e.kind != PrinterEvent::Text) continue;
      ++text;
      EXPECT_LE(e.text.size(), size_t(width)) << e.text;
      if (e.text.find("BESUCHEN SIE UNS BALD WIEDER.") != std::string::npos) ++words;
    }
    EXPECT_GT(text, 40u);
    EXPECT_EQ(words, 1u) << width;
    DiscardBasket();
    ASSERT_TRUE(StartBasket());
  }
}

// The drawer opens through the printer: pin 5 is sent as 1, and the times are given in 2 ms units,
// so 60 ms and 300 ms become 30 and 150. The pulse is its own job before the receipt's Init, and
// the COM2 file must never be created.
TEST_F(EscPosPrintTest, DrawerPulseGoesThroughThePrinterBeforeTheReceipt) {
  settings().schublade = true;
  settings().bondrucker.drawerPin = 5;
  settings().bondrucker.pulseOnMs = 60;
  settings().bondrucker.pulseOffMs = 300;
  const std::string com2 = (dir_ / "com2.out").string();
  ::setenv("VERKADO_COM2", com2.c_str(), 1);
  ThreeLines();
  settings().rabatt = false;
  RunCheckout("20\r");
  const auto events = DecodeEscPos(Printed());
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].kind, PrinterEvent::Pulse);
  EXPECT_EQ(events[0].args, (std::vector<int>{1, 30, 150}));
  EXPECT_EQ(events[1].kind, PrinterEvent::Init);  // the receipt follows as its own job
  EXPECT_FALSE(std::filesystem::exists(com2)) << "the serial drawer stays untouched";
  EXPECT_NE(ShopLog().find("Kassenschublade offen"), std::string::npos);
}

// One printer scenario: the line type, the states the simulated printer reports in turn, the keys
// for the not-ready dialogue and the receipts expected on paper.
struct StatusCase {
  const char* name;
  SimPrinter::Line line;
  std::vector<SimState> script;
  const char* keys;       // answers to the not-ready dialogue
  int copies;             // receipts that reached the printer
};

// Gives gtest the case name to print in place of the struct's bytes.
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class EscPosStatusTest : public EscPosPrintTest, public ::testing::WithParamInterface<StatusCase> {};

// Prints one receipt against the simulated printer and checks that the keys were used, the time
// spent, the receipts that arrived and the log's "gedruckt" entry.
TEST_P(EscPosStatusTest, TheTillReactsToThePrintersState) {
  const StatusCase& c = GetParam();
  SimPrinter sim(c.line, c.script);
  ::setenv("VERKADO_LPT1", sim.Target().c_str(), 1);
  ThreeLines();
  settings().rabatt = false;
  PushKeys(c.keys);
  // The whole print is timed so a printer that never answers fails the two-second bound instead of
  // blocking the run.
  const auto start = std::chrono::steady_clock::now();
  PrintReceipt();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
  // A silent printer costs one short wait, never a hang.
  EXPECT_LT(took, std::chrono::seconds(2));
  // Output can arrive after PrintReceipt returns. The loop polls up to 100 times at 10 ms, about
  // one second, until copies × 40 lines are decoded; with 2 copies, that is 80 lines.
  for (int tries = 0; tries < 100 && PrintedLines(DecodeEscPos(sim.Received())).size() < size_t(c.copies) * 40; ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto lines = PrintedLines(DecodeEscPos(sim.Received()));
  // Each receipt ends with this closing line after 17 blanks, so its count is the number of
  // receipts the printer got.
  const auto first = std::count(lines.begin(), lines.end(), std::string(17, ' ') + "BESUCHEN SIE UNS BALD WIEDER. VIELEN DANK!");
  EXPECT_EQ(first, c.copies);
  EXPECT_EQ(ShopLog().find("gedruckt") != std::string::npos, c.copies > 0);
}

// The name field becomes the test name, so each scenario reports on its own.
INSTANTIATE_TEST_SUITE_P(
    Printers, EscPosStatusTest,
    ::testing::Values(
        StatusCase{"ReadyPty", SimPrinter::Line::Pty, {kSimReady}, "", 1},
        StatusCase{"ReadyTcp", SimPrinter::Line::Tcp, {kSimReady}, "", 1},
        StatusCase{"SilentPrintsPlainly", SimPrinter::Line::Pty, {kSimSilent}, "", 1},
        StatusCase{"PaperEndGivenUp", SimPrinter::Line::Pty, {kSimPaperEnd}, "\x1b", 0},
        StatusCase{"CoverOpenThenClosed", SimPrinter::Line::Tcp, {kSimCoverOpen, kSimReady}, "\r", 1},
        StatusCase{"PaperEndAfterTheReceiptPrintsItAgain", SimPrinter::Line::Tcp,
                   {kSimReady, kSimPaperEnd, kSimReady}, "\r", 2}),
    [](const ::testing::TestParamInfo<StatusCase>& p) { return std::string(p.param.name); });

// The question waits (the keys run out there): row 21 names the device and
// the cause, row 22 keeps the question as it was.
TEST_F(EscPosPrintTest, NotReadyDialogueNamesTheDeviceAndTheCause) {
  // Each state is paired with the cause the dialogue must name for it.
  struct Case { SimPrinter::Line line; SimState state; const char* cause; } cases[] = {
      {SimPrinter::Line::Pty, kSimPaperEnd, "Papierende"},
      {SimPrinter::Line::Tcp, kSimCoverOpen, "Deckel offen"},
      {SimPrinter::Line::Pty, SimState{0x1A, 0x12, 0x12}, "offline"},
  };
  // No keys are queued, so OpenPrinter throws while the dialogue waits, which leaves rows 21 and
  // 22 on screen for the checks.
  for (const Case& c : cases) {
    SimPrinter sim(c.line, {c.state});
    ::setenv("VERKADO_LPT1", sim.Target().c_str(), 1);
    EXPECT_THROW(OpenPrinter(), platform::headless::KeysExhausted);
    EXPECT_EQ(Row(21).find("Drucker LPT1 = " + sim.Target() + ": " + c.cause), 0u) << Row(21);
    EXPECT_EQ(Row(22).find(">>>>>>> BITTE \x9a" "BERPR\x9a" "FEN SIE IHREN DRUCKER!"), 0u) << Row(22);
  }
  // Plain printing names the device it tried as well.
  settings().bondrucker = ReceiptPrinter{};
  // A path under a directory that does not exist gives the plain printer's "nicht vorhanden"
  // cause.
  const std::string missing = (dir_ / "no" / "lp0").string();
  ::setenv("VERKADO_LPT1", missing.c_str(), 1);
  EXPECT_THROW(OpenPrinter(), platform::headless::KeysExhausted);
  EXPECT_EQ(Row(21).find("Drucker LPT1 = " + missing + ": nicht vorhanden"), 0u) << Row(21);
}

// The near-end note appears on the first main-screen draw after the print and not on the next. A
// second receipt on the same roll does not bring it back.
TEST_F(EscPosPrintTest, PaperNearEndIsNotedOnTheMainScreenOnce) {
  SimPrinter sim(SimPrinter::Line::Pty, {kSimNearEnd});
  ::setenv("VERKADO_LPT1", sim.Target().c_str(), 1);
  ThreeLines();
  PrintReceipt();
  platform::Window(2, 2, 77, 23);
  DrawMainScreen();
  EXPECT_NE(Row(7).find("Bonrolle geht zu Ende"), std::string::npos) << Row(7);
  DrawMainScreen();
  EXPECT_EQ(Row(7).find("Bonrolle geht zu Ende"), std::string::npos) << "shown once";
  PrintReceipt();
  DrawMainScreen();
  EXPECT_EQ(Row(7).find("Bonrolle geht zu Ende"), std::string::npos) << "the same roll is not noted again";
}

}  // namespace
}  // namespace verkado::testing
