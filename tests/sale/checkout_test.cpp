// Checkout: discount, payment, booking files, statistics, the printed
// documents (compared byte for byte), orders and the drawer pulse.
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <sstream>

#include "common/cashbook.h"
#include "common/customers.h"
#include "pos/basket_view.h"
#include "pos/booking_files.h"
#include "pos/checkout.h"
#include "pos/drawer.h"
#include "pos/payment.h"
#include "pos/receipt.h"
#include "sale_fixture.h"

namespace verkado::testing {
namespace {

using platform::headless::PushKeys;

class CheckoutTest : public SaleTest {
 protected:
  void SetUp() override {
    SaleTest::SetUp();
    printerFile_ = (dir_ / "printer.out").string();
    ::setenv("VERKADO_LPT1", printerFile_.c_str(), 1);
    session().advertising[0] = "Werbung eins";
    session().advertising[2] = "Zeile drei";
  }
  void TearDown() override {
    ::unsetenv("VERKADO_LPT1");
    SaleTest::TearDown();
  }
  void ThreeLines() {
    // Three lines worth 2 × 2.50 + 3.20 + 4.30 = 12.50; the tests below derive their totals and
    // discounts from this sum.
    Basket({Line(Name30("Seife"), 2.5, 2), Line(Name30("Brot"), 3.2, 1, 7), Line(Name30("Tee"), 4.3, 1)});
    ShowBasket();
  }
  // The key that ends the change display stays for the next cycle.
  void RunCheckout(const char* keys) {
    // The extra "x" is read by nothing in the checkout itself, so exactly one key must be left
    // over; a different count means the checkout read more or fewer keys than the test gave it.
    PushKeys(keys);
    PushKeys("x");
    Checkout();
    EXPECT_EQ(platform::headless::PendingKeys(), 1u) << keys;
  }
  static void SupplierAddress() {
    Partner& p = session().partner;
    p.salutation = "Frau";
    p.line2 = "Gro\xe1handel Meier";
    p.line3 = "Hafenstr. 1";
    p.line4 = "20095 Hamburg";
  }
  // Read in binary so that carriage returns, form feeds and code-page bytes reach the golden
  // comparison unchanged.
  std::string Printed() {
    std::ifstream in(printerFile_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string printerFile_;
};

TEST_F(CheckoutTest, CustomerDiscountReceiptInDm) {
  ThreeLines();
  session().partner.salutation = "Herr";
  session().partner.customerDiscount = 10;
  RunCheckout("20\r");
  // 12.50 less the 10 percent customer discount: 1.25 off, 11.25 to pay.
  EXPECT_NEAR(session().saleTotal, 11.25, 1e-9);
  EXPECT_NEAR(session().discountAmount, 1.25, 1e-9);
  EXPECT_NEAR(session().discountPercent, 10, 1e-9);
  EXPECT_EQ(Printed(), Golden("receipt_dm.txt"));
  // Printing the receipt clears the receipt number and the partner, so the next sale starts
  // without them.
  EXPECT_TRUE(session().receiptNumber.empty());
  EXPECT_TRUE(session().partner.salutation.empty());
  EXPECT_NE(ShopLog().find("Beleg 0703050915072000 gedruckt, Korb leer"), std::string::npos);
  EXPECT_EQ(Row(22).find("F2=Anmelden"), 0u);  // no "Rechnungsdruck" left during the change display
  EXPECT_EQ(Row(22).find("Rechnungsdruck"), std::string::npos);
}

// A negative customer discount (stored before the form refused it) never
// adds to the price.
TEST_F(CheckoutTest, NegativeCustomerDiscountChargesNoMore) {
  settings().rabatt = false;
  ThreeLines();
  session().partner.salutation = "Herr";
  session().partner.line2 = "Klaus Hoffmann";
  session().partner.customerDiscount = -5;
  RunCheckout("20\r");
  // With rabatt off and a discount of −5, the total stays at the undiscounted 12.50 and the
  // discount amount is 0.
  EXPECT_NEAR(session().saleTotal, 12.5, 1e-9);
  EXPECT_NEAR(session().discountAmount, 0, 1e-9);
}

TEST_F(CheckoutTest, ExactPaymentReceiptInEur) {
  settings().betrag = Currency::EUR;
  settings().currencyText = "EUR";
  ThreeLines();
  RunCheckout("0\r0\r\r");  // no discount, no final price, first payment empty
  EXPECT_TRUE(session().exactPayment == false);  // cleared by the receipt
  EXPECT_EQ(Printed(), Golden("receipt_eur.txt"));
}

TEST_F(CheckoutTest, TwentySevenLinesBreakThePageAfterLine26) {
  std::vector<BasketRecord> lines;
  for (int i = 1; i <= 27; ++i) lines.push_back(Line(Name30("Artikel " + std::to_string(i)), 1.0, 1));
  Basket(lines);
  ShowBasket();
  settings().rabatt = false;
  // Twenty-seven lines at 1.00 each add up to 27, so "27" pays the total exactly while rabatt is
  // off.
  RunCheckout("27\r");
  EXPECT_EQ(Printed(), Golden("receipt_27_lines.txt"));
}

// Each case sets amountDue again because all cases share one session.
TEST_F(CheckoutTest, PaymentAddsUpPartialEntries) {
  struct Case {
    const char* keys;
    double due;
    double given;
    double change;
    const char* row4;
  } cases[] = {
      {"10\r10\r", 18.0, 20.0, 2.0, "DM  2.00"},
      {"17,995\r", 18.0, 17.995, -0.005, "DM  -0.01"},
      {"18\r", 18.0, 18.0, 0.0, "DM  0.00"},
  };
  for (const Case& c : cases) {
    PushKeys(c.keys);
    session().amountDue = c.due;
    PaymentDialog();
    EXPECT_NEAR(session().amountPaid, c.given, 1e-9) << c.keys;
    EXPECT_NEAR(session().change, c.change, 1e-9) << c.keys;
    // An entered amount never counts as exact payment, even when it equals what is due, as in the
    // third case.
    EXPECT_FALSE(session().exactPayment);
    EXPECT_EQ(Row(4).substr(0, std::string(c.row4).size()), c.row4) << c.keys;
  }
}

TEST_F(CheckoutTest, AnEntryThatIsNoNumberIsAskedAgainWithTheAttentionTone) {
  struct Case { const char* keys; double given; bool exact; int tones; } cases[] = {
      {"20,,\r20\r", 20.0, false, 1},  // refused, then 20 given
      {".\r1..2\r\r", 0.0, true, 2},   // two refused, then empty: exact payment
      {"0\r", 0.0, true, 0},              // 0 keeps its meaning
      {"\r", 0.0, true, 0},               // so does an empty entry
  };
  for (const Case& c : cases) {
    platform::testsound::Clear();
    PushKeys(c.keys);
    session().amountDue = 18.0;
    PaymentDialog();
    EXPECT_NEAR(session().amountPaid, c.given, 1e-9) << c.keys;
    EXPECT_EQ(session().exactPayment, c.exact) << c.keys;
    int attention = 0;
    // 1230 Hz is the attention tone; each refused entry must add exactly one.
    for (const auto& t : platform::testsound::Tones()) attention += t.hz == 1230 ? 1 : 0;
    EXPECT_EQ(attention, c.tones) << c.keys;
    EXPECT_EQ(platform::headless::PendingKeys(), 0u) << c.keys;
  }
}

TEST_F(CheckoutTest, MissingAmountIsShownAfterAPartialEntry) {
  PushKeys("10\r");
  session().amountDue = 18.0;
  // After 10 of 18 the dialog waits for more, and running out of keys throws, which leaves the
  // screen readable while the dialog is still open.
  EXPECT_THROW(PaymentDialog(), platform::headless::KeysExhausted);
  EXPECT_EQ(Row(4).substr(0, 18), "Es fehlen DM  8.00");
}

TEST_F(CheckoutTest, SaleIsBookedIntoCashBookAndBookingFiles) {
  // abschluss turns on the daily and monthly booking files.
  settings().abschluss = true;
  settings().rabatt = false;
  ThreeLines();
  RunCheckout("20\r");
  dos::RecordFile book;
  ASSERT_TRUE(book.Open("CBASE2.SDB", CashBookRecord::kSize));
  ASSERT_EQ(book.Count(), 3);
  std::vector<uint8_t> bytes(CashBookRecord::kSize);
  book.Read(0, bytes);
  const CashBookRecord first = Decode<CashBookRecord>(bytes);
  // Record 0 holds Tee, the last line given to Basket(), so the cash book is not written in the
  // order the lines were passed.
  EXPECT_EQ(first.text, Name30("Tee"));
  EXPECT_EQ(first.sign, "Anna");
  EXPECT_EQ(first.receiptNumber, "0703050915072000");
  EXPECT_EQ(ReadFile("2000/07/BD150700.csv"), Golden("booking_day.csv"));
  // On the month's first booking the monthly file holds the same lines as the daily one.
  EXPECT_EQ(ReadFile("2000/07/BM0700.csv"), Golden("booking_day.csv"));
  EXPECT_NE(ShopLog().find("Tagesbuchung: Datei erstellt:BD150700.csv"), std::string::npos);
  EXPECT_EQ(BasketCount(), 3);  // the basket is open again for printing
}

TEST_F(CheckoutTest, BookingFilesGrowAndMirrorToDriveA) {
  settings().abschluss = true;
  settings().spiegeldisk = true;
  const std::string driveA = (dir_ / "drive_a").string();
  std::filesystem::create_directories(driveA);
  ::setenv("VERKADO_DRIVE_A", driveA.c_str(), 1);
  Basket({Line(Name30("Seife"), 2.5, 2)});
  // Two writes of the same basket: the header appears once and the row twice, both in the monthly
  // file and in its copy on drive A.
  WriteBookingFiles();
  WriteBookingFiles();
  ::unsetenv("VERKADO_DRIVE_A");
  // Two pieces at 2.50 give the amount 5,00, written with a decimal comma and CRLF line ends.
  const std::string row = "15.07.2000;09:05;Verkauf " + Name30("Seife") + ";16;2;5,00;\r\n";
  const std::string header = "Datum;Buchungszeit;Artikel;Mwst;St\x81" "ckzahl;Summe;\r\n";
  EXPECT_EQ(ReadFile("2000/07/BM0700.csv"), header + row + row);
  std::ifstream mirror(dos::ExistingPath(driveA + "/BM0700.csv"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mirror), {}), header + row + row);
}

// Booking-file events ("001"): what each obstacle logs and where the lines go.
struct BookingCase {
  const char* name;
  // Prepares the shop directory before the booking files are written, for example by putting a
  // file where a directory is needed.
  void (*obstacle)(const std::filesystem::path& dir);
  std::vector<std::string> logged;  // actions of "001" events, in order
  const char* monthlyFile;          // where the monthly lines end up, "" none
};

void Nothing(const std::filesystem::path&) {}
// A plain file named 2000 keeps the year directory from being created.
void YearIsAFile(const std::filesystem::path& dir) { std::ofstream(dir / "2000") << "x"; }
void MonthIsAFile(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "2000");
  std::ofstream(dir / "2000" / "07") << "x";
}
void DailyFileIsADirectory(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "2000" / "07" / "BD150700.csv");
}

// For each log line that contains ";001;", collects the field after it up to the next ';'. For
// example "…;001;Tagesbuchung: Datei erstellt:BD150700.csv;…" yields "Tagesbuchung: Datei
// erstellt:BD150700.csv".
std::vector<std::string> BookingEvents(const std::string& log) {
  std::vector<std::string> actions;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(";001;");
    if (at == std::string::npos) continue;
    // 5 is the length of ";001;", so rest starts at the action text.
    const std::string rest = line.substr(at + 5);
    actions.push_back(rest.substr(0, rest.find(';')));
  }
  return actions;
}

TEST_F(CheckoutTest, BookingFilesLogWhatTheyCreateAndWhatFails) {
  const std::string structure = "FEHLER:Verzeichnisstruktur konnte nicht erstellt werden!";
  // When the year or the month directory cannot be made, the monthly lines fall back to the
  // deepest directory that exists: the shop root, or 2000/. A daily file blocked by a directory
  // does not stop the monthly one.
  const BookingCase cases[] = {
      {"fresh shop", Nothing,
       {"Tagesbuchung: Datei erstellt:BD150700.csv", "Monatsbuchung: Datei erstellt:BM0700.csv",
        "Monatsbuchung: [A:\\] DATEIFEHLER!!!:A:\\BM0700.csv"},
       "2000/07/BM0700.csv"},
      {"year is a file", YearIsAFile,
       {structure, "Tagesbuchung: Datei erstellt:BD150700.csv", "Monatsbuchung: Datei erstellt:BM0700.csv",
        "Monatsbuchung: [A:\\] DATEIFEHLER!!!:A:\\BM0700.csv"},
       "BM0700.csv"},
      {"month is a file", MonthIsAFile,
       {structure, "Tagesbuchung: Datei erstellt:BD150700.csv", "Monatsbuchung: Datei erstellt:BM0700.csv",
        "Monatsbuchung: [A:\\] DATEIFEHLER!!!:A:\\BM0700.csv"},
       "2000/BM0700.csv"},
      {"daily file is a directory", DailyFileIsADirectory,
       {"Tagesbuchung: DATEIFEHLER!!!:BD150700.csv", "Monatsbuchung: Datei erstellt:BM0700.csv",
        "Monatsbuchung: [A:\\] DATEIFEHLER!!!:A:\\BM0700.csv"},
       "2000/07/BM0700.csv"},
  };
  settings().spiegeldisk = true;  // drive A: is not there
  ::unsetenv("VERKADO_DRIVE_A");
  Basket({Line(Name30("Seife"), 2.5, 2)});
  const std::string row = "15.07.2000;09:05;Verkauf " + Name30("Seife") + ";16;2;5,00;\r\n";
  for (const BookingCase& c : cases) {
    const auto shop = dir_ / c.name;
    std::filesystem::create_directories(shop);
    // Each case works in its own shop directory, so the relative year and month paths and the
    // obstacles do not meet.
    std::filesystem::current_path(shop);
    c.obstacle(shop);
    const std::string log = (dir_ / "shoplog.txt").string();
    // Only the log written after this offset is compared, because all cases share one shop log.
    const size_t before = ReadFile(log).size();
    WriteBookingFiles();
    EXPECT_EQ(BookingEvents(ReadFile(log).substr(before)), c.logged) << c.name;
    // WriteBookingFiles must leave the working directory as it found it, even when creating
    // directories failed.
    EXPECT_EQ(std::filesystem::current_path(), shop) << c.name;
    // Everything after the first CRLF, the header line, must be exactly one row.
    EXPECT_EQ(ReadFile(c.monthlyFile).substr(ReadFile(c.monthlyFile).find("\r\n") + 2), row) << c.name;
    std::filesystem::current_path(dir_);
  }
}

TEST_F(CheckoutTest, StaffPurchasePrintsADeliveryNoteWithoutPayment) {
  settings().abschluss = true;
  Basket({Line(Name30("Seife"), 2.5, 2), Line(Name30("Brot"), 3.2, 1, 7, "BR-001")});
  ShowBasket();
  session().staffPurchase = true;  // the customer screen leaves no partner then
  RunCheckout("");  // no discount, no payment: no keys read
  EXPECT_EQ(Printed(), Golden("delivery_note.txt"));
  EXPECT_NE(ReadFile("2000/07/BD150700.csv").find(";Personalkauf " + Name30("Brot")), std::string::npos);
  // A staff purchase leaves no event with code 005 in the log.
  EXPECT_EQ(ShopLog().find(";005;"), std::string::npos);
}

TEST_F(CheckoutTest, OrderMarksEveryArticleOfThatNameAndPrintsTheOrder) {
  Master({Article("1", Name30("Seife"), 2.5), Article("2", Name30("Brot"), 3.2),
          Article("3", Name30("Seife"), 2.9), Article("4", Name30("Tee"), 4.3)});
  session().mode = ModeOrder;
  // The zero "- Storno -" line must neither break the order nor mark any article.
  Basket({Line(Name30("Seife"), 1.0, 12), Line("- Storno -", 0, 0, 0), Line(Name30("Brot"), 1.0, 5, 7, "BR-001")});
  SupplierAddress();
  session().partner.supplierId = "MEIER";
  session().partner.shopCustomerNumber = "K-4711";
  RunCheckout("");
  // Both "Seife" articles are marked, though only one name was ordered, and each marked article
  // receives the supplier id.
  for (int i : {0, 1, 2}) {
    EXPECT_TRUE(ReadArticle(i).ordered) << i;
    EXPECT_EQ(ReadArticle(i).supplierId, "MEIER") << i;
  }
  EXPECT_FALSE(ReadArticle(3).ordered);
  EXPECT_EQ(Printed(), Golden("order_list.txt"));
  EXPECT_NE(ShopLog().find("Bestellung gedruckt, Korb leer"), std::string::npos);
}

TEST_F(CheckoutTest, PrinterNotReadyCanBeAbandoned) {
  settings().druckerport = "/tmp/not-a-port";  // never taken as a path
  ThreeLines();
  PushKeys("\r\x1b");  // try again, then give up
  PrintReceipt();
  EXPECT_EQ(Row(22).find(">>>>>>> BITTE \x9a" "BERPR\x9a" "FEN SIE IHREN DRUCKER!"), 0u);
  // A port name that is not a known port is never opened as a file.
  EXPECT_FALSE(std::filesystem::exists("/tmp/not-a-port"));
  EXPECT_EQ(ShopLog().find("gedruckt"), std::string::npos);
}

// A page goes to the printer in one write after its first line, which is
// written on its own to ask whether the printer is there. A printer that
// refuses in the middle of a page (a file size limit stands in for it) is
// asked about at the next page's top, and the receipt counts as not printed.
TEST_F(CheckoutTest, PrinterFailingInAPageIsAskedAboutAtTheNextPage) {
  std::vector<BasketRecord> lines;
  for (int i = 1; i <= 27; ++i) lines.push_back(Line(Name30("Artikel " + std::to_string(i)), 1.0, 1));
  Basket(lines);
  ASSERT_TRUE(PrintReceipt());
  const std::string whole = Printed();
  const size_t pageEnd = whole.find('\f');
  ASSERT_NE(pageEnd, std::string::npos);
  // The first print found where page one ends; the printer file is removed so the second print
  // starts from an empty file.
  std::filesystem::remove(printerFile_);
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit full = old;
  // 200 bytes before the form feed lies inside the single write that carries the rest of page one.
  full.rlim_cur = static_cast<rlim_t>(pageEnd - 200);  // within the first page's lines
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
  PushKeys("\x1b");  // give up at the question
  const bool printed = PrintReceipt();
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(printed);
  EXPECT_NE(Row(22).find("EIN DRUCKER ANGESCHLOSSEN? IST ER BEREIT?"), std::string::npos) << Row(22);
  // The file keeps exactly the bytes the limit allowed and nothing from a later page.
  EXPECT_EQ(Printed(), whole.substr(0, pageEnd - 200));
}

TEST_F(CheckoutTest, PrintQuestionNoLogsTheRefusal) {
  settings().druckfunktion = false;
  settings().rabatt = false;
  ThreeLines();
  // "20" is the payment, "x" ends the change display and "N" refuses printing at the question that
  // druckfunktion off brings up.
  RunCheckout("20\rxN");
  EXPECT_TRUE(Printed().empty());
  EXPECT_NE(ShopLog().find("Druck verneint."), std::string::npos);
}

// Alt+F3 (0, 'j') at the print question prints nothing; the N after it answers.
TEST_F(CheckoutTest, AnExtendedKeyIsNoAnswerToThePrintQuestion) {
  settings().druckfunktion = false;
  settings().rabatt = false;
  ThreeLines();
  PushKeys("20\rx");
  platform::headless::PushExtended(platform::key::AltF1 + 2);
  RunCheckout("N");
  EXPECT_TRUE(Printed().empty());
  EXPECT_NE(ShopLog().find("Druck verneint."), std::string::npos);
}

TEST_F(CheckoutTest, DrawerPulseReachesTheSerialDevice) {
  int master = -1, slave = -1;
  // A pseudo-terminal pair stands in for the serial port: the till writes to the slave and the
  // test reads from the master.
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string slaveName = ::ttyname(slave);
  ::setenv("VERKADO_COM2", slaveName.c_str(), 1);
  settings().schublade = true;
  settings().anschluss = "com1";  // only the exact "COM1" selects the first port
  OpenCashDrawer();
  ::unsetenv("VERKADO_COM2");
  unsigned char byte = 0;
  ASSERT_EQ(::read(master, &byte, 1), 1);
  EXPECT_EQ(byte, 0x41);
  termios tio{};
  ASSERT_EQ(::tcgetattr(slave, &tio), 0);
  // The drawer code must set 9600 baud and 8 data bits on the port it opens.
  EXPECT_EQ(::cfgetospeed(&tio), B9600);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_NE(ShopLog().find("Kassenschublade offen"), std::string::npos);
  ::close(master);
  ::close(slave);
}

}  // namespace
}  // namespace verkado::testing
