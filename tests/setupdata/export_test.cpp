// The CSV exports: columns and number formats per file, headers, an empty
// source, long lines, and a customer file that comes back the same.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/record_fields.h"
#include "setup/buffers.h"
#include "setup/csv_export.h"
#include "setup/csv_import.h"
#include "tests/support/shop_files.h"

namespace verkado {
namespace {

using testing::ReadRecords;
using testing::TextLines;
using testing::WriteRecords;

// Every exported customer field is set, so the round trip below covers each one.
CustomerRecord Customer(int32_t number, std::string last, double total) {
  CustomerRecord c;
  c.number = number;
  c.salutation = "Herr";
  c.firstName = "Hans";
  c.lastName = std::move(last);
  c.street = "Weg 1";
  c.postcode = "12345";
  c.city = "Ort";
  c.phone = "0123";
  c.email = "h@x.de";
  c.birthday = "01.02.1960";
  c.createdOn = "01.01.2000";
  c.lastPurchase = "02.02.2000";
  c.totalAmount = total;
  c.purchaseCount = 7;
  c.notes = "Stammkunde";
  // A negative discount checks that signs survive export and import.
  c.discount = -3;
  return c;
}

// Fills every text of a record to its width.
struct FillTexts {
  // Only fields passed with a width are texts; the overload below ignores all the others.
  template <class N> void operator()(const char*, std::string& text, N width) const {
    text.assign(static_cast<size_t>(width), 'w');
  }
  template <class T> void operator()(const char*, T&) const {}
};

class ExportTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  // The customer import carries fields from one line's buffer into the next, so each test starts
  // from an empty buffer.
  void SetUp() override { CustomerBuffer() = {}; }
};

TEST_F(ExportTest, ColumnsOfEveryFile) {
  ArticleRecord a;
  a.number = "000001";
  // The name is stored padded to 30 and exported with its blanks.
  a.name = "Apfel klar" + std::string(20, ' ');
  a.vatRate = 7;
  a.price = 12.98;
  a.stock = 100;
  a.supplierId = "99121013040799";
  a.orderNumber = "332211";
  a.purchasePrice = 8.5;
  EXPECT_EQ(ArticleLine(a), "000001;Apfel klar" + std::string(20, ' ') +
                                ";7;12,98;100;99121013040799;332211;;8,50;");
  // The ordered flag is exported as "Bestellt", and negative price and stock keep their signs.
  a.ordered = true;
  a.price = -3.5;
  a.stock = -2;
  EXPECT_NE(ArticleLine(a).find(";-3,50;-2;99121013040799;332211;Bestellt;8,50;"),
            std::string::npos);

  // 123.456 is written rounded as 123,46.
  EXPECT_EQ(CustomerLine(Customer(1001, "Meier", 123.456)),
            "1001;Herr;Hans;Meier;Weg 1;12345;Ort;0123;;h@x.de;01.02.1960;-3;01.01.2000;"
            "02.02.2000;123,46;7;Stammkunde;");

  CashBookRecord b;
  b.bookingNumber = "00000041/2000";
  b.amount = -0.5;
  b.vatRate = 16;
  b.quantity = 3;
  b.text = "Apfel";
  b.sign = "MEIER";
  b.date = "15.07.2000";
  b.time = "09:05";
  b.receiptNumber = "0703050902032000";
  // The VAT rate set on the booking is not among the columns.
  EXPECT_EQ(CashBookLine(b),
            "00000041/2000;-0,50;3;Apfel;MEIER;15.07.2000;09:05;0703050902032000;");

  TimeRecord t;
  t.userNumber = "1";
  t.date = "15.07.2000";
  t.loginTime = "08:00:00";
  t.logoutTime = "";
  t.workTime = "00:00:00";
  t.turnover = "123,45";
  t.salesCount = 4;
  EXPECT_EQ(TimeLine(t), "1;15.07.2000;08:00:00;;00:00:00;123,45;4;");

  SupplierRecord s;
  s.id = "1";
  s.customerNumber = "K9";
  // Unset texts give empty columns, and the customer number is the fifteenth.
  EXPECT_EQ(SupplierLine(s), "1;;;;;;;;;;;;;;K9;");
}

TEST_F(ExportTest, FullSupplierLineIsCutAt255) {
  SupplierRecord s;
  // All texts at full width would make a line longer than 255 characters.
  Fields(s, FillTexts{});
  WriteRecords<SupplierRecord>("LBASE.SDB", {s});
  ASSERT_TRUE(RunExport(ExportKind::Suppliers, {}));
  const auto lines = TextLines("EXLIEFER.CSV");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 255u);
}

TEST_F(ExportTest, EmptySourcesAndMissingOnes) {
  for (const ExportKind kind : {ExportKind::Articles, ExportKind::Customers, ExportKind::CashBook,
                                ExportKind::Suppliers, ExportKind::WorkingTime}) {
    const ExportFiles& f = FilesOf(kind);
    std::filesystem::remove(dos::ExistingPath(f.source));
    testing::Spit(std::string(f.target), "old");
    // A missing source fails, and the target keeps its old content.
    EXPECT_FALSE(RunExport(kind, {})) << f.source;
    EXPECT_EQ(testing::Slurp(std::string(f.target)), "old");  // not touched

    testing::Spit(std::string(f.source), "");
    int steps = 0;
    int64_t n = -1;
    // An empty source succeeds with no records and no step call, and leaves only the header, if
    // the kind has one.
    ASSERT_TRUE(RunExport(kind, {nullptr, [&](int64_t, int64_t) { ++steps; }}, &n));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(steps, 0);
    const auto lines = TextLines(dos::ExistingPath(f.target));
    if (f.header.empty()) EXPECT_TRUE(lines.empty()) << f.source;
    else EXPECT_EQ(lines, std::vector<std::string>{std::string(f.header)}) << f.source;
  }
}

TEST_F(ExportTest, CustomersComeBackTheSame) {
  std::vector<CustomerRecord> customers = {Customer(1001, "Meier", 12.5),
                                           Customer(1002, "Schulz", -7.25),
                                           Customer(-5, "", 0)};
  customers[2].notes = "";
  customers[2].salutation = "";
  WriteRecords("KUNDEN.SDB", customers);
  std::vector<std::pair<int64_t, int64_t>> steps;
  ASSERT_TRUE(RunExport(ExportKind::Customers,
                        {nullptr, [&](int64_t n, int64_t t) { steps.emplace_back(n, t); }}));
  // The last step reports 3 of 3.
  EXPECT_EQ(steps.back(), (std::pair<int64_t, int64_t>{3, 3}));
  const auto lines = TextLines("EXKUNDEN.CSV");
  // A header plus one line per customer.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], kCustomerHeader);

  CustomerBuffer() = {};
  // The import reads back the file the export just wrote, and each record must encode to the same
  // bytes as before.
  ASSERT_EQ(ImportCustomers({}), ImportResult::Done);
  const auto back = ReadRecords<CustomerRecord>("KUNDEN.SDB");
  ASSERT_EQ(back.size(), customers.size());
  for (size_t i = 0; i < back.size(); ++i)
    EXPECT_EQ(Encode(back[i]), Encode(customers[i])) << "customer " << i;
}

TEST_F(ExportTest, RunningTwiceReplacesTheFile) {
  CashBookRecord b;
  b.bookingNumber = "00000001/2000";
  WriteRecords<CashBookRecord>("CBASE2.SDB", {b, b});
  ASSERT_TRUE(RunExport(ExportKind::CashBook, {}));
  // A header plus two lines. After the second run there are two lines, so the file is replaced and
  // not appended to.
  EXPECT_EQ(TextLines("EXKASSE.CSV").size(), 3u);
  WriteRecords<CashBookRecord>("CBASE2.SDB", {b});
  ASSERT_TRUE(RunExport(ExportKind::CashBook, {}));
  EXPECT_EQ(TextLines("EXKASSE.CSV").size(), 2u);
}

}  // namespace
}  // namespace verkado
