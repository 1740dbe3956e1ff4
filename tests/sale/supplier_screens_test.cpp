// The supplier screens: the list with its arrows and cut lines, choosing the
// order's supplier, the new-supplier form and editing.
#include "common/records.h"
#include "common/suppliers.h"
#include "pos/supplier_screens.h"
#include "sale_fixture.h"

namespace verkado::testing {
namespace {

using platform::headless::KeysExhausted;
using platform::headless::PushExtended;
using platform::headless::PushKeys;
namespace key = platform::key;

// The id is made from company before company is moved into the record. The 17-character customer
// number lets tests see it cut to 14.
SupplierRecord Supplier(std::string company, std::string city = "Kiel", std::string contact = "Frau Ott") {
  SupplierRecord s;
  s.id = "ID-" + company;
  s.company = std::move(company);
  s.city = std::move(city);
  s.contact = std::move(contact);
  s.street = "Kai 1";
  s.postcode = "24103";
  s.poBox = "PF 12";
  s.country = "D";
  s.customerNumber = "K-123456789012345";
  return s;
}

// Order mode, in which choosing a supplier fills the session's partner.
class SupplierScreenTest : public SaleTest {
 protected:
  void SetUp() override {
    SaleTest::SetUp();
    session().mode = ModeOrder;
  }
  // Appends suppliers named "Firma 0" to "Firma count-1".
  void Suppliers(int count) {
    for (int i = 0; i < count; ++i) AppendSupplier(Supplier("Firma " + std::to_string(i)));
  }
};

// Each case starts from an empty supplier file and presses Down the given number of times.
// SupplierDatabase throws KeysExhausted once the queued keys run out, which leaves the screen as
// it was last drawn. The top row's expected index is min(downs, suppliers-1), so 20 Downs over 10
// suppliers expect "Firma 9".
TEST_F(SupplierScreenTest, ListArrowsFollowThePosition) {
  const struct { int suppliers, downs; unsigned char mark; } cases[] = {
      {1, 0, 24}, {10, 0, 25}, {10, 4, 18}, {10, 8, 24}, {10, 20, 24}};
  for (const auto& c : cases) {
    // Removing the file and closing the handle before Create gives each case an empty file.
    std::filesystem::remove(dos::ExistingPath("LBASE.SDB"));
    SupplierFile().Close();
    ASSERT_TRUE(SupplierFile().Create("LBASE.SDB", SupplierRecord::kSize));
    Suppliers(c.suppliers);
    for (int i = 0; i < c.downs; ++i) PushExtended(key::Down);
    EXPECT_THROW(SupplierDatabase(), KeysExhausted);
    EXPECT_EQ(CellAt(41, 16).ch, c.mark) << c.suppliers << " " << c.downs;
    const int top = std::min(c.downs, c.suppliers - 1);
    EXPECT_EQ(Row(14).substr(0, 8), "Firma " + std::to_string(top) + ",") << c.downs;
  }
  EXPECT_EQ(Row(13).find("LIEFERANTEN-Datenbank"), 0u);
  EXPECT_EQ(Row(14).substr(40, 36), " Bitte w\x84hlen Sie einen Lieferanten!");
}

// The 38-character line is padded with spaces, while the 40-character one is cut to 36 characters
// plus "..." and a space.
TEST_F(SupplierScreenTest, ListLinesAreFilledTo39OrCutAt40) {
  AppendSupplier(Supplier("Meyer Handel GmbH", "Hamburg", "Herr Schmidt"));       // 38 characters
  AppendSupplier(Supplier("Meyer Handel GmbH", "Hamburg", "Herr Schmidtke"));     // 40 characters
  EXPECT_THROW(SupplierDatabase(), KeysExhausted);
  EXPECT_EQ(Row(14).substr(0, 40), "Meyer Handel GmbH,Hamburg,Herr Schmidt  ");
  EXPECT_EQ(CellAt(39, 14).attr, platform::Yellow | platform::Red << 4);  // filled to 39
  EXPECT_EQ(Row(15).substr(0, 40), "Meyer Handel GmbH,Hamburg,Herr Schmi... ");
}

// One Down and then Enter choose index 1. The 17-character customer number reaches the partner cut
// to 14, and the choice is logged with ";012;".
TEST_F(SupplierScreenTest, EnterMakesItTheOrdersSupplier) {
  Suppliers(3);
  PushExtended(key::Down);
  PushKeys("\r");
  SupplierDatabase();
  const Partner& p = session().partner;
  EXPECT_EQ(p.salutation, "Firma 1");
  EXPECT_EQ(p.line2, "Frau Ott");
  EXPECT_EQ(p.line3, "Kai 1");
  EXPECT_EQ(p.line4, "24103 Kiel");
  EXPECT_EQ(p.shopCustomerNumber, "K-123456789012");  // 14 characters
  EXPECT_EQ(p.supplierId, "ID-Firma 1");
  EXPECT_EQ(p.customerIndex, 1);
  EXPECT_EQ(p.customerNumber, 0);  // no "Kundennummer:" on the order
  EXPECT_EQ(Row(21).substr(0, 32), "LIEF.:Firma 1 Frau Ott          ");
  EXPECT_NE(ShopLog().find(";012;Lieferant:Firma 1 Frau Ott;;"), std::string::npos);
}

// F1 opens the form. The record's id comes from the fixture's fixed clock, and the empty Enters
// leave the other fields empty.
TEST_F(SupplierScreenTest, NewSupplierIsStoredWithTheMomentAsIdAndChosen) {
  Suppliers(2);
  PushExtended(key::F1);
  PushKeys("Neue Firma\rHerr Kurz\r\r\r\r\r4711\r\r\r\r\r\r");
  SupplierDatabase();
  ASSERT_EQ(SupplierFile().Count(), 3);
  const SupplierRecord r = ReadSupplier(2);
  EXPECT_EQ(r.company, "Neue Firma");
  EXPECT_EQ(r.customerNumber, "4711");
  EXPECT_EQ(r.id, "0703050915072000");
  EXPECT_TRUE(r.poBox.empty());
  EXPECT_EQ(session().partner.supplierId, "0703050915072000");
  EXPECT_EQ(session().partner.customerIndex, 2);
  EXPECT_EQ(ShopLog().find(";012;"), std::string::npos);  // a new supplier is not logged as chosen
}

// Neither Escape in the third field nor twelve empty Enters stores a record, and both clear the
// partner fields set before the call. Since the file starts empty, the form opens at once, and no
// keys are left afterwards.
TEST_F(SupplierScreenTest, EscapeInTheThirdFieldOrNoCompanyStoresNothing) {
  for (const char* keys : {"Neue Firma\rHerr Kurz\r\x1b", "\r\r\r\r\r\r\r\r\r\r\r\r"}) {
    Partner& p = session().partner;
    p.salutation = "Alt GmbH";
    p.line2 = p.line3 = p.line4 = "alt";
    p.supplierId = "ALT";
    p.shopCustomerNumber = "K-1";
    PushKeys(keys);
    SupplierDatabase();  // an empty file leads straight to the form
    EXPECT_EQ(SupplierFile().Count(), 0) << keys;
    EXPECT_TRUE(p.salutation.empty() && p.line2.empty() && p.line3.empty() && p.line4.empty()) << keys;
    EXPECT_TRUE(p.supplierId.empty() && p.shopCustomerNumber.empty()) << keys;
    EXPECT_EQ(platform::headless::PendingKeys(), 0u) << keys;
  }
}

// Two Ups from field 2 wrap round to field 12, the remark, which takes all 50 characters. Fields
// the form does not edit keep their stored values.
TEST_F(SupplierScreenTest, EditKeepsIdPoBoxAndCountryAndCutsToTheStoredLength) {
  Suppliers(2);
  PushExtended(key::Down);
  PushExtended(key::F2);
  PushKeys("\rX\r");                               // field 1: company + "X"
  PushExtended(key::Up);
  PushExtended(key::Up);                           // from field 2 back round to field 12
  PushKeys("\r" + std::string(50, 'r') + "\r");    // the remark editor takes 50
  PushKeys("\x1b\x1b");                            // leave the form, then the list
  SupplierDatabase();
  const SupplierRecord r = ReadSupplier(1);
  EXPECT_EQ(r.company, "Firma 1X");
  EXPECT_EQ(r.remark, std::string(50, 'r'));
  EXPECT_EQ(r.id, "ID-Firma 1");
  EXPECT_EQ(r.poBox, "PF 12");
  EXPECT_EQ(r.country, "D");
  EXPECT_EQ(ReadSupplier(0).company, "Firma 0");
}

// Escaping straight out of the form leaves the three stored records byte for byte as they were,
// and the list is drawn again from its first supplier.
TEST_F(SupplierScreenTest, EditLeftAtOnceWritesBackAndShowsTheListFromTheStart) {
  Suppliers(3);
  const std::vector<uint8_t> before = [] {
    std::vector<uint8_t> b;
    SupplierFile().ReadBlock(0, 3, b);
    return b;
  }();
  PushExtended(key::Down);
  PushExtended(key::Down);
  PushExtended(key::F2);
  PushKeys("\x1b");
  EXPECT_THROW(SupplierDatabase(), KeysExhausted);
  EXPECT_EQ(Row(14).substr(0, 8), "Firma 0,");  // the first supplier again
  std::vector<uint8_t> after;
  SupplierFile().ReadBlock(0, 3, after);
  EXPECT_EQ(after, before);
}

// Escape restores only the field being typed into. Typing in the contact field adds to its stored
// text, so "Herr Lang" follows "Frau Ott".
TEST_F(SupplierScreenTest, FieldEscapeRestoresOnlyThatField) {
  Suppliers(1);
  PushExtended(key::F2);
  PushKeys("\rNeu\x1b");  // typed into the company, then Escape
  PushKeys("\rHerr Lang\r\x1b\x1b");
  SupplierDatabase();
  EXPECT_EQ(ReadSupplier(0).company, "Firma 0");
  EXPECT_EQ(ReadSupplier(0).contact, "Frau OttHerr Lang");
}

}  // namespace
}  // namespace verkado::testing
