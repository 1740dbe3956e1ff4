// Imports of files a spreadsheet saved: UTF-8 with or without a byte-order
// mark becomes code page 437, a character it lacks becomes "?" and is
// counted; a code-page-437 file stays as it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/buffers.h"
#include "setup/csv_import.h"
#include "tests/support/shop_files.h"

namespace verkado {
namespace {

using testing::ReadRecords;
using testing::Spit;

// Stored names are 30-character fields padded with spaces, so the expected names are padded the
// same way.
std::string Name30(std::string name) {
  name.resize(30, ' ');
  return name;
}

// Each case gets its own temporary directory, so every import starts from no article file.
TEST(Utf8Import, ArticlesFromEveryKindOfFile) {
  struct Case {
    const char* why;
    std::string file;
    std::vector<std::string> names;
    size_t replaced;
  };
  const Case cases[] = {
      {"UTF-8 with mark, umlauts and euro",
       "\xef\xbb\xbf" "1;\xc3\x84pfel 1 kg;7;2,49;\r\n2;Wei\xc3\x9f" "wein 5 \xe2\x82\xac;19;4,99;\r\n",
       {"\x8epfel 1 kg", "Wei\xe1wein 5 ?"}, 1},
      {"UTF-8 without mark", "1;K\xc3\xa4se;7;1;\n2;M\xc3\xbcsli \xe2\x80\x9e" "Bio\xe2\x80\x9c;7;2;\n",
       {"K\x84se", "M\x81sli ?Bio?"}, 2},
      {"code page 437 stays", "1;K\x84se;7;1;\r\n2;M\x81sli;7;2;\r\n", {"K\x84se", "M\x81sli"}, 0},
      {"mark only before plain ASCII", "\xef\xbb\xbf" "1;Seife;7;1;\r\n", {"Seife"}, 0},
      {"plain ASCII lines before UTF-8", "1;Seife;7;1;\r\n2;K\xc3\xa4se;7;1;\r\n", {"Seife", "K\x84se"}, 0},
      {"plain ASCII lines around code page 437", "1;Seife;7;1;\r\n2;K\x84se;7;1;\r\n3;Tee;7;1;\r\n",
       {"Seife", "K\x84se", "Tee"}, 0},
      {"UTF-8 before a code page 437 line: all stay", "1;K\xc3\xa4se;7;1;\r\n2;M\x81sli;7;2;\r\n",
       {"K\xc3\xa4se", "M\x81sli"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    testing::TempDir dir;
    Spit("improduk.csv", c.file);
    ImportProgress progress;
    // The count starts at 99 so that the expected zero can only come from a call of the callback.
    size_t replaced = 99;
    progress.replaced = [&](size_t n) { replaced = n; };
    ASSERT_EQ(ImportArticles(progress), ImportResult::Done);
    // Each character without a code page 437 equivalent becomes "?" and is counted: the euro gives
    // 1 in the first case, the two quote marks give 2 in the second.
    EXPECT_EQ(replaced, c.replaced);
    const auto got = ReadRecords<ArticleRecord>("ABASE.SDB");
    ASSERT_EQ(got.size(), c.names.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].name, Name30(c.names[i]));
    EXPECT_EQ(got[0].number, "1") << "the mark must not stick to the first field";
  }
}

TEST(Utf8Import, CustomersAndUsersToo) {
  testing::TempDir dir;
  // Both buffers are cleared so that no record left from an earlier test reaches these imports.
  CustomerBuffer() = {};
  UserBuffer() = {};
  // The customer file starts with a byte-order mark and a header line; only the one data line
  // becomes a record.
  Spit("exkunden.csv", "\xef\xbb\xbfNr;Anrede;Vorname;Name\r\n7;Frau;J\xc3\xbcrgen;Gro\xc3\x9f\r\n");
  ImportProgress progress;
  ASSERT_EQ(ImportCustomers(progress), ImportResult::Done);
  const auto customers = ReadRecords<CustomerRecord>("KUNDEN.SDB");
  ASSERT_EQ(customers.size(), 1u);
  EXPECT_EQ(customers[0].firstName, "J\x81rgen");
  EXPECT_EQ(customers[0].lastName, "Gro\xe1");
  Spit("imuser.csv", "0;\xc3\x96zlem;\xc3\x96zt\xc3\xbcrk;12\xe2\x82\xac\r\n");
  size_t replaced = 0;
  // The callback is set only before the user import, so the count of 1 comes from the "?" in the
  // user's code alone.
  progress.replaced = [&](size_t n) { replaced = n; };
  ASSERT_EQ(ImportUsers(progress), ImportResult::Done);
  const auto users = ReadRecords<UserRecord>("USRDAT.SDB");
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].name, "\x99zt\x81rk");
  EXPECT_EQ(users[0].code, "12?");
  EXPECT_EQ(replaced, 1u);
}

}  // namespace
}  // namespace verkado
