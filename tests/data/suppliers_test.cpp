// Suppliers: the moment-stamp id, append, update and delete.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/moment.h"
#include "common/suppliers.h"
#include "tests/support/temp_dir.h"

namespace verkado {
namespace {

using testing::TempDir;

// The stamp is hundredths, seconds, minutes, hour, day, month and year, two digits each and four
// for the year: 13:45:12.07 on 15 June 2000 gives 07 12 45 13 15 06 2000.
TEST(Suppliers, IdIsTheMomentStamp) {
  const struct { platform::DateTime t; const char* id; } cases[] = {
      {{2001, 3, 1, 9, 5, 3, 40}, "4003050901032001"},
      {{2000, 6, 15, 13, 45, 12, 7}, "0712451315062000"},
      {{1999, 12, 31, 23, 59, 59, 99}, "9959592331121999"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NewSupplierId(c.t), c.id);
    EXPECT_EQ(MomentStamp(c.t).size(), 16u);
  }
}

// Every supplier gets the same id, so the tests tell records apart by company.
SupplierRecord Supplier(const std::string& company) {
  SupplierRecord s;
  s.id = "4003050901032001";
  s.company = company;
  s.poBox = "PF 12";
  s.country = "D";
  s.customerNumber = "K-77";
  return s;
}

std::vector<std::string> Companies(dos::RecordFile& f) {
  std::vector<std::string> out;
  for (int64_t i = 0; i < f.Count(); ++i) out.push_back(ReadSupplier(i, f).company);
  return out;
}

// UpdateSupplier overwrites record 1 in place: the edited company and phone change, the id, PO box
// and country carry over, and record 0 stays as it was.
TEST(Suppliers, AppendAndUpdateInPlace) {
  TempDir shop;
  dos::RecordFile f;
  ASSERT_TRUE(f.Create("LBASE.SDB", SupplierRecord::kSize));
  AppendSupplier(Supplier("Alpha GmbH"), f);
  AppendSupplier(Supplier("Beta KG"), f);
  SupplierRecord edited = ReadSupplier(1, f);
  edited.company = "Beta & Co. KG";
  edited.phone = "0711 123";
  UpdateSupplier(1, edited, f);
  EXPECT_EQ(Companies(f), (std::vector<std::string>{"Alpha GmbH", "Beta & Co. KG"}));
  const SupplierRecord r = ReadSupplier(1, f);
  EXPECT_EQ(r.id, "4003050901032001");
  EXPECT_EQ(r.poBox, "PF 12");
  EXPECT_EQ(r.country, "D");
  EXPECT_EQ(r.phone, "0711 123");
}

// Indices 3 and -1 are refused and the count stays 3. Deleting index 1 moves C down with all its
// fields and leaves no LBASE.TMP. Three deletions at index 0 then empty the file through the same
// handle.
TEST(Suppliers, DeleteKeepsTheOthersInOrder) {
  TempDir shop;
  dos::RecordFile f;
  ASSERT_TRUE(f.Create("LBASE.SDB", SupplierRecord::kSize));
  for (const char* c : {"A", "B", "C"}) AppendSupplier(Supplier(c), f);
  EXPECT_FALSE(DeleteSupplier(3, f));
  EXPECT_FALSE(DeleteSupplier(-1, f));
  EXPECT_EQ(f.Count(), 3);
  ASSERT_TRUE(DeleteSupplier(1, f));
  EXPECT_EQ(Companies(f), (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(ReadSupplier(1, f).customerNumber, "K-77");
  EXPECT_FALSE(std::filesystem::exists("LBASE.TMP"));
  AppendSupplier(Supplier("D"), f);  // the handle is on the new file
  EXPECT_EQ(Companies(f), (std::vector<std::string>{"A", "C", "D"}));
  ASSERT_TRUE(DeleteSupplier(0, f));
  ASSERT_TRUE(DeleteSupplier(0, f));
  ASSERT_TRUE(DeleteSupplier(0, f));
  EXPECT_EQ(f.Count(), 0);
}

}  // namespace
}  // namespace verkado
