// The CSV imports: field rules per record type, the whole file replaced only
// when the import ran to its end, and the held handles open on the result.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "setup/buffers.h"
#include "setup/csv_import.h"
#include "setup/csv_line.h"
#include "tests/support/shop_files.h"

namespace verkado {
namespace {

using testing::ReadRecords;
using testing::Spit;
using testing::WriteRecords;

ArticleRecord Article(std::string_view line, bool* corrected = nullptr) {
  bool c = false;
  ArticleRecord r = ArticleFromFields(ParseCsvLine(line), c);
  if (corrected) *corrected = c;
  return r;
}

TEST(ArticleFields, TheHelpExample) {
  const ArticleRecord r =
      Article("000001;Apfel klar;7;12,98;100;99121013040799;332211;;8,50;");
  EXPECT_EQ(r.number, "000001");
  EXPECT_EQ(r.name, "Apfel klar" + std::string(20, ' '));
  EXPECT_EQ(r.vatRate, 7);
  EXPECT_DOUBLE_EQ(r.price, 12.98);
  EXPECT_EQ(r.stock, 100);
  EXPECT_EQ(r.supplierId, "99121013040799");
  EXPECT_EQ(r.orderNumber, "332211");
  EXPECT_FALSE(r.ordered);
  EXPECT_DOUBLE_EQ(r.purchasePrice, 8.5);
}

TEST(ArticleFields, DefaultsCorrectionsAndOddFields) {
  ArticleRecord r = Article("4711");
  EXPECT_EQ(r.number, "4711");
  EXPECT_EQ(r.name, "");
  EXPECT_EQ(r.vatRate, 7);
  EXPECT_EQ(r.price, 0);
  EXPECT_EQ(r.stock, 1);

  bool corrected = false;
  r = Article("1;x;19;1", &corrected);
  EXPECT_EQ(r.vatRate, 16);
  EXPECT_TRUE(corrected);
  Article("1;x;16;1", &corrected);
  EXPECT_FALSE(corrected);

  r = Article("1;  two blanks;7;12,98 ;5;; 1 2 ;X;");
  EXPECT_EQ(r.name, " two blanks" + std::string(19, ' '));  // only one blank dropped
  EXPECT_EQ(r.price, 0);                                    // trailing blank
  EXPECT_EQ(r.orderNumber, "12");
  EXPECT_TRUE(r.ordered);

  r = Article("");
  EXPECT_EQ(r.number, "");
  EXPECT_EQ(r.stock, 1);
  r = Article(";" + std::string(40, 'N'));
  EXPECT_EQ(r.name, std::string(30, 'N'));
}

// A price the till could not sell in the largest quantity it takes (the
// line's total beyond the 6-byte real) is read like any unreadable number,
// the purchase price (times the stock) as well; the line itself stays.
TEST(ArticleFields, PricesNoLineCouldHoldReadAsZero) {
  const struct {
    const char* amount;
    double read;
  } cases[] = {
      {"1,7e38", 0}, {"-1,7e38", 0}, {"5,2e33", 0}, {"1e39", 0}, {"5e33", 5e33}, {"-5e33", -5e33}, {"12,98", 12.98},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    const ArticleRecord r = Article(std::string("7;Gold;7;") + c.amount + ";3;;;;" + c.amount);
    EXPECT_EQ(r.number, "7");
    EXPECT_EQ(r.stock, 3);
    EXPECT_DOUBLE_EQ(r.price, c.read);
    EXPECT_DOUBLE_EQ(r.purchasePrice, c.read);
  }
}

TEST(CustomerFields, ShortLinesKeepTheBufferOfTheLineBefore) {
  CustomerRecord buffer;
  CustomerFromFields(ParseCsvLine("1001;Herr;Hans;Meier;Weg 1;12345;Ort;1;2;m@x;01.02.1960;5;"
                                  "01.01.2000;02.02.2000;123,45;7;nett;"),
                     buffer);
  EXPECT_EQ(buffer.number, 1001);
  EXPECT_EQ(buffer.discount, 5);
  EXPECT_DOUBLE_EQ(buffer.totalAmount, 123.45);
  EXPECT_EQ(buffer.purchaseCount, 7);
  EXPECT_EQ(buffer.notes, "nett");
  CustomerFromFields(ParseCsvLine("1002;Frau"), buffer);
  EXPECT_EQ(buffer.number, 1002);
  EXPECT_EQ(buffer.salutation, "Frau");
  EXPECT_EQ(buffer.lastName, "Meier");
  EXPECT_EQ(buffer.notes, "nett");
}

class ImportTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  ImportProgress progress;
  std::vector<std::pair<int64_t, int64_t>> steps;
  int notes = 0;
  void SetUp() override {
    progress.step = [this](int64_t n, int64_t total) { steps.emplace_back(n, total); };
    progress.vatNote = [this] { ++notes; };
    CustomerBuffer() = {};
    UserBuffer() = {};
  }
};

TEST_F(ImportTest, ArticlesReplaceTheMasterAndReopenTheHeldHandle) {
  ArticleRecord old;
  old.number = "OLD";
  WriteRecords<ArticleRecord>("ABASE.SDB", {old, old, old});
  dos::RecordFile held;
  ASSERT_TRUE(held.Open("ABASE.SDB", ArticleRecord::kSize));
  Spit("improduk.csv", "000001;Apfel klar;19;12,98;100;;;;8,50;\r\n\r\n4711\n");
  int64_t n = 0;
  ASSERT_EQ(ImportArticles(progress, &held, &n), ImportResult::Done);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(notes, 1);
  EXPECT_EQ(steps, (std::vector<std::pair<int64_t, int64_t>>{{1, 3}, {2, 3}, {3, 3}}));
  const auto got = ReadRecords<ArticleRecord>("ABASE.SDB");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].vatRate, 16);
  EXPECT_EQ(got[1].number, "");  // the empty line: a record of defaults
  EXPECT_EQ(got[1].stock, 1);
  EXPECT_EQ(got[2].number, "4711");
  ASSERT_TRUE(held.IsOpen());
  EXPECT_EQ(held.Count(), 3);
  EXPECT_FALSE(std::filesystem::exists("ABASE.TMP"));
}

TEST_F(ImportTest, FailuresKeepTheOldFile) {
  ArticleRecord old;
  old.number = "KEEP";
  WriteRecords<ArticleRecord>("ABASE.SDB", {old});
  const std::string before = testing::Slurp("ABASE.SDB");
  EXPECT_EQ(ImportArticles(progress), ImportResult::TextMissing);
  EXPECT_EQ(testing::Slurp("ABASE.SDB"), before);

  Spit("improduk.csv", "1;a\n2;b\n");
  std::filesystem::create_directory("ABASE.TMP");  // the scratch file cannot be made
  dos::RecordFile held;
  ASSERT_TRUE(held.Open("ABASE.SDB", ArticleRecord::kSize));
  EXPECT_EQ(ImportArticles(progress, &held), ImportResult::TargetFailed);
  EXPECT_EQ(testing::Slurp("ABASE.SDB"), before);
  EXPECT_TRUE(held.IsOpen());
  EXPECT_TRUE(steps.empty());
}

// A failure half-way (here a conversion that throws, as a read or write
// error would) leaves the old file and no scratch file behind.
TEST_F(ImportTest, FailureHalfWayKeepsTheOldFile) {
  ArticleRecord old;
  old.number = "KEEP";
  WriteRecords<ArticleRecord>("ABASE.SDB", {old});
  const std::string before = testing::Slurp("ABASE.SDB");
  Spit("improduk.csv", "1;a\n2;b\n3;c\n");
  progress.step = [](int64_t n, int64_t) {
    if (n == 2) throw dos::IoError(dos::DiskWriteError, "ABASE.TMP");
  };
  EXPECT_THROW(ImportArticles(progress), dos::IoError);
  EXPECT_EQ(testing::Slurp("ABASE.SDB"), before);
  EXPECT_FALSE(std::filesystem::exists("ABASE.TMP"));
}

// A long file is converted on two threads where there are two cores: the
// records, the VAT notes and the steps are still those of one line after the
// other, reported on the calling thread; a failure in either half (here a
// step that throws) keeps the old file and leaves no scratch file.
TEST_F(ImportTest, LongFilesGiveWhatOneLineAfterTheOtherGives) {
  constexpr int64_t kCount = 3 * 1024 + 5;  // two halves and a short last block
  std::string text;
  std::string expected;
  std::vector<int64_t> expectedEvents;  // -1 a VAT note, n the step of line n
  for (int64_t i = 0; i < kCount; ++i) {
    const std::string line = std::to_string(4000 + i) + "; Artikel " + std::to_string(i) + ";" +
                             (i % 7 == 0 ? "19" : "7") + ";" + std::to_string(i * 37 % 100000) + "," +
                             std::to_string(i % 100) + ";" + std::to_string(i % 300) + ";L" +
                             std::to_string(i % 13) + ";B " + std::to_string(i) + ";" + (i % 5 ? "" : "x") +
                             ";" + std::to_string(i % 1000) + "e-1;";
    text += line + "\r\n";
    bool corrected = false;
    const auto bytes = Encode(ArticleFromFields(ParseCsvLine(line), corrected));
    expected.append(bytes.begin(), bytes.end());
    if (corrected) expectedEvents.push_back(-1);
    expectedEvents.push_back(i + 1);
  }
  Spit("improduk.csv", text);
  const std::string old(ArticleRecord::kSize, 'o');
  for (const int64_t failAt : {int64_t{0}, int64_t{10}, kCount - 2}) {
    SCOPED_TRACE(failAt);
    Spit("ABASE.SDB", old);
    std::vector<int64_t> events;
    int elsewhere = 0;
    const auto caller = std::this_thread::get_id();
    progress.step = [&](int64_t n, int64_t total) {
      EXPECT_EQ(total, kCount);
      if (std::this_thread::get_id() != caller) ++elsewhere;
      if (n == failAt) throw dos::IoError(dos::DiskWriteError, "ABASE.TMP");
      events.push_back(n);
    };
    progress.vatNote = [&] {
      if (std::this_thread::get_id() != caller) ++elsewhere;
      events.push_back(-1);
    };
    if (failAt == 0) {
      int64_t n = 0;
      ASSERT_EQ(ImportArticles(progress, nullptr, &n), ImportResult::Done);
      EXPECT_EQ(n, kCount);
      EXPECT_EQ(events, expectedEvents);
      EXPECT_EQ(testing::Slurp("ABASE.SDB"), expected);
    } else {
      EXPECT_THROW(ImportArticles(progress), dos::IoError);
      EXPECT_EQ(testing::Slurp("ABASE.SDB"), old);
    }
    EXPECT_EQ(elsewhere, 0);
    EXPECT_FALSE(std::filesystem::exists("ABASE.TMP"));
  }
}

// A text file with no line to import (empty, blank, only the header, only
// the DOS end mark) leaves every record file as it was.
TEST_F(ImportTest, NothingImportableKeepsTheOldFile) {
  using Import = ImportResult (*)(const ImportProgress&);
  const struct {
    const char* csv;
    const char* target;
    Import import;
  } imports[] = {
      {"improduk.csv", "ABASE.SDB", [](const ImportProgress& p) { return ImportArticles(p); }},
      {"IMLIEFER.csv", "LBASE.SDB", [](const ImportProgress& p) { return ImportSuppliers(p); }},
      {"imuser.csv", "USRDAT.SDB", [](const ImportProgress& p) { return ImportUsers(p); }},
      {"exkunden.csv", "KUNDEN.SDB", [](const ImportProgress& p) { return ImportCustomers(p); }},
  };
  const std::string old(400, 'o');
  for (const auto& im : imports) {
    const bool header = std::string_view(im.target) == "KUNDEN.SDB";
    for (const std::string text : {"", "\r\n\r\n", "\x1a", "\r\n\x1a" "1;a\r\n"}) {
      SCOPED_TRACE(std::string(im.csv) + " " + ::testing::PrintToString(text));
      Spit(im.target, old);
      Spit(im.csv, header ? "Nr;Anrede;\r\n" + text : text);
      EXPECT_EQ(im.import(progress), ImportResult::NothingToImport);
      EXPECT_EQ(testing::Slurp(im.target), old);
      EXPECT_TRUE(steps.empty());
    }
  }
}

// Ctrl-Z ends the text: the mark at the end of a DOS file is no article.
TEST_F(ImportTest, TheDosEndMarkIsNoLine) {
  Spit("improduk.csv", "1;a\r\n2;b\r\n\x1a");
  int64_t n = 0;
  ASSERT_EQ(ImportArticles(progress, nullptr, &n), ImportResult::Done);
  EXPECT_EQ(n, 2);
  const auto got = ReadRecords<ArticleRecord>("ABASE.SDB");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].number, "2");
}

TEST_F(ImportTest, SuppliersTakeFifteenTextsAndCutLongLines) {
  const std::string line = "99121013040799;Obst GmbH;Allee 5;;12345;Stadt;D;0123;;;;;;" +
                           std::string(300, 'r') + ";K1;";
  Spit("IMLIEFER.csv", line + "\r\n12;\r\n");
  ASSERT_EQ(ImportSuppliers(progress), ImportResult::Done);
  const auto got = ReadRecords<SupplierRecord>("LBASE.SDB");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].id, "99121013040799");
  EXPECT_EQ(got[0].company, "Obst GmbH");
  EXPECT_EQ(got[0].country, "D");
  EXPECT_EQ(got[0].remark, std::string(59, 'r'));
  EXPECT_EQ(got[0].customerNumber, "");  // beyond the 255 characters read
  EXPECT_EQ(got[1].id, "12");
  EXPECT_EQ(got[1].company, "");
}

TEST_F(ImportTest, UsersKeepTheBufferAndStayPrivate) {
  Spit("imuser.csv", "0;Anna;CHEF;geheim\n\n2;Bob\n");
  dos::RecordFile held;
  ASSERT_EQ(ImportUsers(progress, &held), ImportResult::Done);
  const auto got = ReadRecords<UserRecord>("USRDAT.SDB");
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].name, "CHEF");  // an empty line copies the user before it
  EXPECT_EQ(got[1].code, "geheim");
  EXPECT_EQ(got[2].number, "2");
  EXPECT_EQ(got[2].firstName, "Bob");
  EXPECT_EQ(got[2].name, "CHEF");
  EXPECT_TRUE(held.IsOpen());
  struct stat st {};
  ASSERT_EQ(stat("USRDAT.SDB", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ImportTest, CustomersSkipTheHeader) {
  Spit("exkunden.csv", "Nr;Anrede;\r\n1001;Herr;\r\n\r\n");
  EXPECT_EQ(CheckCustomerFile(), CustomerFileState::Missing);
  int64_t n = 0;
  ASSERT_EQ(ImportCustomers(progress, &n), ImportResult::Done);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(steps, (std::vector<std::pair<int64_t, int64_t>>{{2, 3}, {3, 3}}));
  const auto got = ReadRecords<CustomerRecord>("KUNDEN.SDB");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].number, 1001);  // the empty line repeats the buffer
  EXPECT_EQ(CheckCustomerFile(), CustomerFileState::HasRecords);
}

}  // namespace
}  // namespace verkado
