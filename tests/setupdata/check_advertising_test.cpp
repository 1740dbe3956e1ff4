// Data check counts and marks, the advertising lines, and the id and list
// line of a supplier added in setup.
#include <gtest/gtest.h>

#include "setup/advertising.h"
#include "setup/data_check.h"
#include "setup/supplier_manager.h"
#include "tests/support/shop_files.h"

namespace verkado {
namespace {

using testing::Spit;

// CBASE2.SDB holds 1234 whole records of 110 bytes plus 50 spare bytes, and the count reported is
// 1234.
TEST(DataCheck, CountsRecordsAndMarksMissingFiles) {
  testing::TempDir dir;
  Spit("CBASE2.SDB", std::string(1234 * 110 + 50, '\0'));  // a broken tail is no record
  // An empty improduk.csv still shows as OK, but with no count after it.
  Spit("improduk.csv", "");
  const auto files = CheckedFiles();
  ASSERT_EQ(files.size(), 10u);
  for (const CheckedFile& f : files) {
    const auto result = CheckFile(f);
    if (f.listName == "CBASE2.SDB") {
      EXPECT_EQ(f.row, 7);
      EXPECT_EQ(StatusText(f, result), "OK  (1234 Eintr\x84ge)");
    } else if (f.listName == "IMPRODUK.CSV") {
      EXPECT_EQ(StatusText(f, result), "OK");
    } else {
      // Only the two files above were written, so every other one of the ten shows X.
      EXPECT_EQ(StatusText(f, result), "X") << f.listName;
    }
  }
}

TEST(Advertising, FirstThreeLinesCutTo80) {
  testing::TempDir dir;
  // With no werbung.txt, three empty lines come back.
  EXPECT_EQ(ReadAdvertising(), (AdvertisingLines{"", "", ""}));
  // Of five CRLF lines, only the first three are read, and the 100-character second line is cut to
  // 80.
  Spit("werbung.txt", "eins\r\n" + std::string(100, 'z') + "\r\ndrei\r\nvier\r\nfuenf\r\n");
  EXPECT_EQ(ReadAdvertising(), (AdvertisingLines{"eins", std::string(80, 'z'), "drei"}));
  // Writing also cuts each line to 80 and ends every line, the empty third included, with CRLF.
  ASSERT_TRUE(WriteAdvertising({"a", std::string(90, 'b'), ""}));
  EXPECT_EQ(testing::Slurp("werbung.txt"), "a\r\n" + std::string(80, 'b') + "\r\n\r\n");
}

TEST(SupplierManagerData, IdAndListLine) {
  // The third, second and first values come first, then the fourth to sixth, each as two digits
  // except the four-digit first. The seventh is written without a leading zero, so 4 gives a
  // 15-character id and 99 a 16-character one. The eighth value does not appear.
  EXPECT_EQ(ManagerSupplierId({2001, 3, 5, 9, 7, 3, 4, 1}), "050320010907034");
  EXPECT_EQ(ManagerSupplierId({2000, 12, 31, 23, 59, 58, 99, 0}), "3112200023595899");
  // The 21 characters of text are padded with blanks to 69.
  EXPECT_EQ(SupplierListLine("Obst", "123", "Ort", "Frau X"),
            "Obst, 123 Ort, Frau X" + std::string(48, ' '));
  const std::string longLine = SupplierListLine(std::string(40, 'F'), "1234567", std::string(40, 'S'), "Y");
  EXPECT_EQ(longLine.size(), 69u);
  // 40 F, ", ", 1234567 and a blank put the S run at 50, so 60 to 65 are S and the line ends in
  // three dots at 69 characters.
  EXPECT_EQ(longLine.substr(60), "SSSSSS...");
}

}  // namespace
}  // namespace verkado
