// The customer screens: the browser and its keys, the new-customer form with
// its field limits and Escape rules, editing, the "#KD" search, and a new
// customer's statistics at checkout.
#include "common/customers.h"
#include "common/records.h"
#include "common/suppliers.h"
#include "pos/article_search.h"
#include "pos/basket_view.h"
#include "pos/checkout.h"
#include "pos/customer_screens.h"
#include "pos/main_loop.h"
#include "sale_fixture.h"

namespace verkado::testing {
namespace {

using platform::headless::KeysExhausted;
using platform::headless::PushExtended;
using platform::headless::PushKeys;
namespace key = platform::key;

CustomerRecord Customer(int32_t number, std::string lastName, std::string firstName = "Hans") {
  CustomerRecord c;
  c.number = number;
  c.salutation = "Herr";
  c.firstName = std::move(firstName);
  c.lastName = std::move(lastName);
  c.city = "Musterstadt";
  return c;
}

// Salutation, last name, first name, then Enter through the rest; discount 5.
constexpr const char* kAdamForm = "hAdam\rEva\r\r\r\r\r\r\r\r5\r\r";

class CustomerScreenTest : public SaleTest {
 protected:
  void Customers(const std::vector<CustomerRecord>& records) {
    for (const CustomerRecord& c : records) AppendCustomer(c);
  }
  static std::vector<std::string> LastNames() {
    std::vector<std::string> names;
    for (int64_t i = 0; i < CustomerFile().Count(); ++i) names.push_back(ReadCustomer(i).lastName);
    return names;
  }
  static int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(CustomerScreenTest, NewCustomerSortedToTheFrontIsTheOneCheckoutCounts) {
  Customers({Customer(1001, "Meier"), Customer(1500, "Schulz")});
  Basket({Line(Name30("Seife"), 2.5, 4)});
  PushExtended(key::F1);
  PushKeys(kAdamForm);
  CustomerBrowser();
  EXPECT_EQ(LastNames(), (std::vector<std::string>{"Adam", "Meier", "Schulz"}));
  const CustomerRecord adam = ReadCustomer(0);
  EXPECT_EQ(adam.number, 1501);
  EXPECT_EQ(adam.discount, 5);
  EXPECT_EQ(adam.salutation, "Herr");
  EXPECT_EQ(adam.createdOn, "15.07.2000");
  EXPECT_EQ(adam.lastPurchase, "15.07.2000");
  const Partner& p = session().partner;
  EXPECT_EQ(p.customerIndex, 0);
  EXPECT_EQ(p.customerDiscount, 5);
  EXPECT_EQ(p.line2, "Eva Adam");
  EXPECT_EQ(Row(20).find("Kunde wurde neu angelegt."), 0u);
  EXPECT_EQ(Row(21).substr(0, 20), "KUNDE:Herr Eva Adam ");
  EXPECT_NE(ShopLog().find(";011;Kunde gew\x84hlt:Herr Eva Adam;;"), std::string::npos);

  settings().druckfunktion = false;
  PushKeys("20\rNx");  // payment, no print, end of the change display
  ShowBasket();        // as the main loop does before checkout
  Checkout();
  EXPECT_EQ(ReadCustomer(0).purchaseCount, 1);
  EXPECT_NEAR(ReadCustomer(0).totalAmount, 9.5, 1e-9);  // 10.00 less the customer's 5 %
  EXPECT_EQ(ReadCustomer(2).purchaseCount, 0);          // the record now at the old end
}

TEST_F(CustomerScreenTest, BrowserShowsTwoCustomersWithTheUpArrowAndCutsLongEntries) {
  Customers({Customer(1001, "Meier"), Customer(1002, "Schulz-Leutheusser", "Hans-Joachim")});
  EXPECT_THROW(CustomerBrowser(), KeysExhausted);
  EXPECT_EQ(Row(13).find("KUNDENDATENBANK (2 Eintr\x84ge)"), 0u);
  EXPECT_EQ(Row(13).substr(70, 6), "\xb0\xb1\xb1\xb2\xb2\xb2");
  EXPECT_EQ(Row(14).substr(0, 40), "Meier, Herr Hans (Musterstadt)          ");
  EXPECT_EQ(Row(15).substr(0, 40), "Schulz-Leutheusser, Herr Hans-Joachi... ");
  EXPECT_EQ(Row(16).substr(0, 40), std::string(40, ' '));
  EXPECT_EQ(CellAt(41, 16).ch, 24);
  EXPECT_EQ(CellAt(1, 14).attr, platform::Yellow | platform::Red << 4);
  EXPECT_EQ(CellAt(1, 15).attr, platform::Black | platform::LightGray << 4);
}

TEST_F(CustomerScreenTest, BrowserScrollMarksFollowThePosition) {
  Customers({Customer(1, "A"), Customer(2, "B"), Customer(3, "C"), Customer(4, "D")});
  const struct { int downs; unsigned char mark; } cases[] = {{0, 25}, {1, 18}, {2, 24}, {9, 24}};
  for (const auto& c : cases) {
    for (int i = 0; i < c.downs; ++i) PushExtended(key::Down);
    EXPECT_THROW(CustomerBrowser(), KeysExhausted);
    EXPECT_EQ(CellAt(41, 16).ch, c.mark) << c.downs;
  }
}

TEST_F(CustomerScreenTest, EnterAssignsAndF3MakesAStaffPurchase) {
  Customers({Customer(1001, "Meier"), Customer(1500, "Schulz")});
  PushExtended(key::Down);
  PushKeys("\r");
  CustomerBrowser();
  EXPECT_EQ(session().partner.customerNumber, 1500);
  EXPECT_EQ(session().partner.customerIndex, 1);
  EXPECT_EQ(Row(21).substr(0, 23), "KUNDE:Herr Hans Schulz ");
  EXPECT_NE(ShopLog().find(";012;Kunde:Herr Hans Schulz;;"), std::string::npos);
  EXPECT_FALSE(session().staffPurchase);

  PushExtended(key::F3);
  CustomerBrowser();
  EXPECT_TRUE(session().staffPurchase);
  EXPECT_TRUE(session().partner.line2.empty());
  EXPECT_EQ(session().partner.customerIndex, -1);
  EXPECT_EQ(Row(21).substr(6, 12), "PERSONALKAUF");
  EXPECT_NE(ShopLog().find(";012;Kunde:PERSONALKAUF;;"), std::string::npos);

  PushKeys("\x1b");  // any other way out ends the staff purchase
  CustomerBrowser();
  EXPECT_FALSE(session().staffPurchase);
}

TEST_F(CustomerScreenTest, EmptyFileLeadsStraightToTheForm) {
  PushKeys(kAdamForm);
  CustomerBrowser();
  ASSERT_EQ(CustomerFile().Count(), 1);
  EXPECT_EQ(ReadCustomer(0).number, 1001);
  EXPECT_EQ(session().partner.customerIndex, 0);
}

TEST_F(CustomerScreenTest, FormFieldsAreCutToTheirStoredLength) {
  PushKeys("xf" "ABCDEFGHIJKLMNOPQRSTU\r" "\r" "\r" "123456\r" "Oberschleissheim bei Muenchen\r"
           "01.01.20001\r" "\r\r\r" "x5\r" "\r" "\r");
  NewCustomer();
  ASSERT_EQ(CustomerFile().Count(), 1);
  const CustomerRecord c = ReadCustomer(0);
  EXPECT_EQ(c.salutation, "Frau");  // other keys than H and F are ignored
  EXPECT_EQ(c.lastName, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(c.postcode, "12345");
  EXPECT_EQ(c.city, "Oberschleissheim bei");
  EXPECT_EQ(c.birthday, "01.01.2000");
  EXPECT_EQ(c.discount, 0);  // "x5" is refused, the empty entry after it is no discount
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
}

// The discount field takes 0 to 99 only: anything else is refused with the
// attention tone and asked again, so "-5" can never add 5 % at checkout.
TEST_F(CustomerScreenTest, DiscountFieldTakesOnlyZeroToNinetyNine) {
  struct Case {
    const char* keys;  // typed into the discount field
    int stored;
    int refused;
  } cases[] = {
      {"-5\r7\r", 7, 1}, {"x5\r\r", 0, 1}, {"-\r-1\r3\r", 3, 2}, {"99\r", 99, 0}, {"\r", 0, 0}, {"05\r", 5, 0},
  };
  for (const Case& c : cases) {
    platform::testsound::Clear();
    PushKeys(std::string("hAdam\rEva\r\r\r\r\r\r\r\r") + c.keys + "\r");
    NewCustomer();
    EXPECT_EQ(platform::headless::PendingKeys(), 0u) << c.keys;
    EXPECT_EQ(session().partner.customerDiscount, c.stored) << c.keys;
    EXPECT_EQ(ReadCustomer(session().partner.customerIndex).discount, c.stored) << c.keys;
    int tones = 0;
    for (const auto& t : platform::testsound::Tones()) tones += t.hz == 1230;
    EXPECT_EQ(tones, c.refused) << c.keys;
  }
}

// A customer without discount shows an empty discount field when edited, so
// typing 10 stores 10 % (not "01", 1 %).
TEST_F(CustomerScreenTest, EditingAZeroDiscountStartsWithAnEmptyField) {
  Customers({Customer(1001, "Adam")});
  PushExtended(key::F2);
  PushExtended(key::Up);  // from field 1 up to 12, then to 11: the discount
  PushExtended(key::Up);
  PushKeys("\r10\r\x1b\x1b");
  CustomerBrowser();
  EXPECT_EQ(ReadCustomer(0).discount, 10);
}

TEST_F(CustomerScreenTest, EscapeOrNoLastNameStoresNothingAndClearsThePartner) {
  const char* forms[] = {
      "\x1b",                                    // in the salutation
      "hAdam\rEva\x1b",                          // in the third field
      "hABCDEFGHIJKLMNOPQRSTx\x1b",              // with the text already at its length
      "h\rEva\r\r\r\r\r\r\r\r5\r\r",             // no last name
  };
  for (const char* keys : forms) {
    session().partner.line2 = "Eva Alt";
    session().partner.customerIndex = 3;
    PushKeys(keys);
    NewCustomer();
    EXPECT_EQ(CustomerFile().Count(), 0) << keys;
    EXPECT_TRUE(session().partner.line2.empty()) << keys;
    EXPECT_EQ(session().partner.customerIndex, -1) << keys;
    EXPECT_EQ(platform::headless::PendingKeys(), 0u) << keys;
  }
}

TEST_F(CustomerScreenTest, F2EditKeepsThePositionAndEscapeRestoresOnlyThatField) {
  Customers({Customer(1001, "Adam"), Customer(1002, "Meier")});
  PushExtended(key::F2);
  PushExtended(key::Down);
  PushKeys("\r\b\b\b\bZimmer\r");  // field 2: Adam becomes Zimmer
  PushKeys("\rX\x1b");              // field 3: typed, then Escape
  PushKeys("\x1b\x1b");             // leave the form, then the list
  CustomerBrowser();
  EXPECT_EQ(LastNames(), (std::vector<std::string>{"Zimmer", "Meier"}));  // not sorted again
  EXPECT_EQ(ReadCustomer(0).firstName, "Hans");
  EXPECT_EQ(ReadCustomer(0).number, 1001);
  EXPECT_TRUE(session().partner.line2.empty());
}

TEST_F(CustomerScreenTest, HashKdLiveSearchAssignsOnTheLastDigit) {
  Customers({Customer(1001, "Meier"), Customer(1500, "Schulz")});
  PushKeys("#KD1500\t");
  InputCycle();
  EXPECT_EQ(session().partner.customerNumber, 1500);
  EXPECT_EQ(session().partner.customerIndex, 1);
  EXPECT_EQ(Count(ShopLog(), ";012;"), 1);  // "1", "15" and "150" found nobody
  EXPECT_EQ(Row(7).find("Kundensuche..."), 0u);
  EXPECT_EQ(BasketCount(), 0);

  // A customer added later is found too: the numbers held for the search follow the file.
  CustomerRecord adam = Customer(1501, "Adam");
  EXPECT_EQ(AddCustomerSorted(adam), 0);
  SearchArticle("#KD1501");
  EXPECT_EQ(session().partner.customerIndex, 0);
  EXPECT_EQ(session().partner.line2, "Hans Adam");
}

// Row 21's partner field (columns 7 to 31) is blanked to its full width
// whenever it is written: nothing of a customer no longer assigned, and
// "PERSONALKAUF" whole while the staff purchase lasts and gone after it.
TEST_F(CustomerScreenTest, PartnerFieldShowsOnlyWhatApplies) {
  Customers({Customer(1001, "Hoffmann", "Klaus")});
  Master({Article("1", Name30("Seife"), 2.5)});
  settings().rabatt = false;
  settings().barcodeautoeinzel = true;
  const auto field = [] { return Row(21).substr(6, 25); };
  const auto padded = [](std::string text) {
    text.resize(25, ' ');
    return text;
  };
  PushExtended(key::F4);
  PushKeys("\r\t");  // the customer chosen
  InputCycle();
  ASSERT_EQ(field(), padded("Herr Klaus Hoffmann"));
  PushExtended(key::F4);
  PushKeys("\x1b\t");  // the list left: nobody is assigned
  InputCycle();
  EXPECT_EQ(field(), padded(""));
  PushExtended(key::F4);
  PushExtended(key::F3);  // staff purchase
  PushKeys("\t#1\r");   // and a line sold in it
  InputCycle();
  InputCycle();
  EXPECT_EQ(field(), padded("PERSONALKAUF"));
  EXPECT_EQ(CellAt(7, 21).attr & 15, platform::LightRed);
  PushExtended(key::F4);
  PushKeys("\x1b\t");  // the browser used again ends the staff purchase
  InputCycle();
  EXPECT_FALSE(session().staffPurchase);
  EXPECT_EQ(field(), padded(""));
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
}

TEST_F(CustomerScreenTest, CommandKeysReachTheirScreens) {
  Customers({Customer(1001, "Meier")});
  SupplierRecord s;
  s.company = "Molkerei";
  AppendSupplier(s);
  Basket({Line(Name30("Seife"), 2.5, 1)});
  const struct { int mode; unsigned char scan; int row; std::string text; bool waits; } cases[] = {
      {ModeSale, key::F4, 13, "KUNDENDATENBANK (1 Eintr\x84ge)", true},
      {ModeOrder, key::F4, 13, "LIEFERANTEN-Datenbank", true},
      {ModeGoodsReceipt, key::F4, 13, std::string(76, ' '), false},  // nothing opens
      {ModePriceEditor, key::F4, 13, std::string(76, ' '), false},
      {ModeSale, key::F7, 8, "Den Kauf dieses Artikels stornieren? (J/N)", true},
      {ModeSale, key::CtrlF1 + 6, 8, "Artikelnummer/Artikel:", false},  // no cash book: the main screen again
  };
  for (const auto& c : cases) {
    session().mode = c.mode;
    session().goodsReceiptActive = c.mode == ModeGoodsReceipt;
    platform::headless::Reset();
    platform::Window(2, 2, 77, 23);
    if (c.waits) {
      EXPECT_THROW(RunCommandKey(c.scan), KeysExhausted) << c.text;
    } else {
      RunCommandKey(c.scan);
    }
    EXPECT_EQ(Row(c.row).find(c.text), 0u) << c.text;
  }
}

}  // namespace
}  // namespace verkado::testing
