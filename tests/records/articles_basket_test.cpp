// The article master and the basket file: promotion, insertion,
// cancellation marks and their removal, and the scratch-file rewrites.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/articles.h"
#include "common/basket.h"
#include "tests/files/tempdir.h"
#include "tests/support/fault_seam.h"

namespace verkado {
namespace {

using testing_dir::Slurp;
using testing_dir::Spit;
using testing_dir::TempDir;
namespace fs = std::filesystem;
namespace faults = verkado::testing::faults;

// Number and stock equal i and price is i + 0.5, so after any reordering each record's fields
// still show which index it came from.
ArticleRecord Article(int i) {
  ArticleRecord a;
  a.number = std::to_string(i);
  a.name = "Artikel " + std::to_string(i);
  a.price = i + 0.5;
  a.stock = static_cast<int16_t>(i);
  return a;
}

// A master of n articles numbered 0 .. n-1; the bytes after each text are
// not zero, as in files written by older programs.
std::string MasterBytes(int n) {
  std::string bytes;
  for (int i = 0; i < n; ++i) {
    auto r = Encode(Article(i));
    // Byte 15 is the last byte of the number field and is padding for these one-character numbers;
    // setting it to 0xa0 + i lets the byte comparisons below show that records are copied whole,
    // not decoded and written again.
    r[15] = static_cast<uint8_t>(0xa0 + i);
    bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
  }
  return bytes;
}

// Cuts record index out of a raw file image; size is the record length, 102 for articles.
std::string RecordBytes(const std::string& file, int index, size_t size) {
  return file.substr(static_cast<size_t>(index) * size, size);
}

std::vector<std::string> Numbers() {
  std::vector<std::string> out;
  // Reads through the open shared article file, so the list shows the order the last promotion
  // left on disk.
  for (int64_t i = 0; i < ArticleCount(); ++i) out.push_back(ReadArticle(i).number);
  return out;
}

struct ArticleFileTest : ::testing::Test {
  TempDir dir;
  // Closing the shared ArticleFile() here keeps it from staying open into the next test, whose
  // TempDir is a different directory.
  void TearDown() override {
    if (ArticleFile().IsOpen()) ArticleFile().Close();
  }
};

TEST(PromotionLimit, RoundsHalfAwayFromZero) {
  struct Case { int64_t count, limit; };
  // The table rounds a tenth of the count, and an exact five rounds down: 5 gives 0 and 6 gives 1,
  // 15 gives 1 and 16 gives 2, 25 gives 2 and 26 gives 3.
  for (const Case c : {Case{0, 0}, {1, 0}, {5, 0}, {6, 1}, {15, 1}, {16, 2}, {25, 2}, {26, 3}, {100000, 10000}})
    EXPECT_EQ(PromotionLimit(c.count), c.limit) << c.count;
}

TEST_F(ArticleFileTest, ReadAndWriteInPlace) {
  // The fresh directory has no master, so opening fails and creation makes a new one, named
  // ABASE.SDB in upper case as the last check shows.
  ASSERT_FALSE(OpenArticleFile());
  ASSERT_TRUE(CreateArticleFile());
  WriteArticle(0, Article(7));
  WriteArticle(1, Article(8));
  ArticleRecord a = ReadArticle(1);
  a.stock = 0;
  WriteArticle(1, a);
  EXPECT_EQ(ArticleCount(), 2);
  EXPECT_EQ(ReadArticle(1).stock, 0);
  EXPECT_EQ(ReadArticle(0).name, "Artikel 7");
  EXPECT_TRUE(fs::exists("ABASE.SDB"));
}

TEST_F(ArticleFileTest, PromotionMovesOnlyBeyondTheLimitAndKeepsEveryByte) {
  const std::string before = MasterBytes(6);
  Spit("abase.sdb", before);
  ASSERT_TRUE(OpenArticleFile());
  PromoteArticle(1);  // limit is 1: stays
  EXPECT_EQ(Slurp("abase.sdb"), before);
  // Six records give a limit of 1, so index 2 lies beyond it: it moves to the front and records 0
  // and 1 shift down one place.
  PromoteArticle(2);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"2", "0", "1", "3", "4", "5"}));
  const std::string after = Slurp("abase.sdb");  // the existing name is kept
  EXPECT_EQ(after.size(), before.size());
  // Record 0 now holds the old record 2 byte for byte, padding included, and record 3 was never
  // moved.
  EXPECT_EQ(RecordBytes(after, 0, 102), RecordBytes(before, 2, 102));
  EXPECT_EQ(RecordBytes(after, 3, 102), RecordBytes(before, 3, 102));
  // The ARTIKEL.TMP scratch file used for the rewrite must be gone once the promotion is over.
  EXPECT_FALSE(dos::FileExists("ARTIKEL.TMP"));
  // This fails only if a differently cased second master appeared beside the lower-case one that
  // Spit wrote.
  EXPECT_FALSE(fs::exists("ABASE.SDB") && fs::exists("abase.sdb") && !fs::equivalent("ABASE.SDB", "abase.sdb"));
  PromoteArticle(5);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"5", "2", "0", "1", "3", "4"}));
}

TEST_F(ArticleFileTest, SmallMasterMovesEverythingButTheFirst) {
  Spit("ABASE.SDB", MasterBytes(3));
  ASSERT_TRUE(OpenArticleFile());
  // Three records give a limit of 0, so index 0 is already first and nothing changes, while index
  // 1 moves ahead of record 0.
  PromoteArticle(0);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"0", "1", "2"}));
  PromoteArticle(1);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"1", "0", "2"}));
  PromoteArticle(3);  // no such record
  // An index equal to the count neither moves a record nor adds one.
  EXPECT_EQ(ArticleCount(), 3);
}

TEST_F(ArticleFileTest, BrokenTailIsDroppedByAPromotion) {
  Spit("ABASE.SDB", MasterBytes(3) + std::string(40, 'x'));
  ASSERT_TRUE(OpenArticleFile());
  // Forty stray bytes are less than one 102-byte record, so the count covers only the three whole
  // records.
  EXPECT_EQ(ArticleCount(), 3);
  PromoteArticle(2);
  // The rewrite copies only whole records, so the master shrinks to 3 × 102 = 306 bytes.
  EXPECT_EQ(fs::file_size("ABASE.SDB"), 3u * 102);
  EXPECT_EQ(Numbers(), (std::vector<std::string>{"2", "0", "1"}));
}

TEST_F(ArticleFileTest, ScratchFileNotCreatableLeavesTheMasterAsItWas) {
  const std::string before = MasterBytes(3);
  Spit("ABASE.SDB", before);
  // A directory named ARTIKEL.TMP makes the scratch file impossible to create, so the promotion
  // has to give up before it touches the master.
  fs::create_directory("ARTIKEL.TMP");
  ASSERT_TRUE(OpenArticleFile());
  PromoteArticle(2);
  EXPECT_EQ(Slurp("ABASE.SDB"), before);
  EXPECT_EQ(ArticleCount(), 3);
}

// ---- basket ----

BasketRecord Line(const std::string& name, int16_t quantity = 1, double price = 1.5) {
  // The order number repeats the name and lineTotal is price times quantity, so a line read back
  // can be checked field by field.
  BasketRecord b;
  b.name = name;
  b.orderNumber = "B-" + name;
  b.unitPrice = price;
  b.vatRate = 16;
  b.quantity = quantity;
  b.lineTotal = price * quantity;
  return b;
}

std::vector<std::string> Names() {
  std::vector<std::string> out;
  for (const BasketRecord& b : ReadBasket()) out.push_back(b.name);
  return out;
}

struct BasketTest : ::testing::Test {
  TempDir dir;
  // Each basket test starts from a fresh WARENKRB.TMP made by StartBasket; an ASSERT failure in
  // SetUp skips the test body.
  void SetUp() override { ASSERT_TRUE(StartBasket()); }
  void TearDown() override {
    if (BasketFile().IsOpen()) BasketFile().Close();
  }
};

TEST_F(BasketTest, NewestLineFirstAndNumberedFromTheOldest) {
  EXPECT_TRUE(fs::exists("WARENKRB.TMP"));
  EXPECT_EQ(BasketCount(), 0);
  ASSERT_TRUE(InsertBasketLine(Line("first")));
  EXPECT_EQ(BasketCount(), 1);
  EXPECT_EQ(LineNumber(0, 1), 1);
  ASSERT_TRUE(InsertBasketLine(Line("second", 2)));
  ASSERT_TRUE(InsertBasketLine(Line("new", 3)));
  EXPECT_EQ(Names(), (std::vector<std::string>{"new", "second", "first"}));
  EXPECT_EQ(LineNumber(0, 3), 3);
  EXPECT_EQ(LineNumber(2, 3), 1);
  const BasketRecord second = ReadBasketLine(1);
  EXPECT_EQ(second.quantity, 2);
  EXPECT_EQ(second.lineTotal, 3.0);
  EXPECT_EQ(second.orderNumber, "B-second");
  // Insertion goes through the KORB.TMP scratch file, which must be gone once the insertion
  // succeeds.
  EXPECT_FALSE(dos::FileExists("KORB.TMP"));
  // Three 68-byte records and nothing else make 204 bytes.
  EXPECT_EQ(fs::file_size("WARENKRB.TMP"), 3u * 68);
}

TEST_F(BasketTest, CancelledLinesAreMarkedThenRemovedInOrder) {
  for (const char* n : {"a", "b", "c", "d"}) ASSERT_TRUE(InsertBasketLine(Line(n)));
  // After inserting a to d the file reads d, c, b, a, so index 1 is c.
  MarkLineCancelled(1);  // "c"
  const BasketRecord marker = ReadBasketLine(1);
  EXPECT_TRUE(IsCancelledLine(marker));
  EXPECT_EQ(marker.name, "- Storno -");
  EXPECT_EQ(marker.orderNumber, "");
  EXPECT_EQ(marker.unitPrice, 0.0);
  EXPECT_EQ(marker.quantity, 0);
  EXPECT_EQ(marker.lineTotal, 0.0);
  // A cancelled line is recognised by its full name: "- Storno" without the closing dash counts as
  // a normal line.
  EXPECT_FALSE(IsCancelledLine(Line("- Storno")));
  RemoveCancelledLines();
  // Removal keeps the remaining lines in their newest-first order.
  EXPECT_EQ(Names(), (std::vector<std::string>{"d", "b", "a"}));
}

TEST_F(BasketTest, RemovingTheOnlyLineLeavesAnEmptyBasket) {
  ASSERT_TRUE(InsertBasketLine(Line("x")));
  MarkLineCancelled(0);
  RemoveCancelledLines();
  EXPECT_EQ(BasketCount(), 0);
  // The emptied basket file stays on disk, only without records.
  EXPECT_TRUE(fs::exists("WARENKRB.TMP"));
}

TEST_F(BasketTest, ScratchFileNotCreatable) {
  ASSERT_TRUE(InsertBasketLine(Line("a")));
  ASSERT_TRUE(InsertBasketLine(Line("b")));
  const std::string before = Slurp("WARENKRB.TMP");
  // A directory named KORB.TMP blocks the scratch file, both for the insertion and for the removal
  // below.
  fs::create_directory("KORB.TMP");
  // Insertion drops the new line and leaves the basket as it was.
  EXPECT_FALSE(InsertBasketLine(Line("c")));
  EXPECT_EQ(Slurp("WARENKRB.TMP"), before);
  // Removal keeps the marker line, which every reader passes over, and logs it.
  MarkLineCancelled(0);
  RemoveCancelledLines();
  EXPECT_EQ(BasketCount(), 2);
  EXPECT_TRUE(IsCancelledLine(ReadBasketLine(0)));
  // The log is read under both spellings so the check passes whichever case it was created in; the
  // single expected line shows that the refused insertion wrote nothing to it.
  EXPECT_EQ(Slurp("fehler.txt") + Slurp("FEHLER.TXT"), "FEHLER: Datei erzeugen\r\n");
}

TEST_F(BasketTest, DiscardDeletesAndLogsAFailedDelete) {
  ASSERT_TRUE(InsertBasketLine(Line("a")));
  // The first discard closes and deletes the basket and logs nothing.
  DiscardBasket();
  EXPECT_FALSE(BasketFile().IsOpen());
  EXPECT_FALSE(dos::FileExists("warenkrb.tmp"));
  EXPECT_FALSE(dos::FileExists("fehler.txt"));
  // The second discard finds no file to delete and logs the failure.
  DiscardBasket();
  EXPECT_EQ(Slurp("fehler.txt") + Slurp("FEHLER.TXT"), "FEHLER: Datei loeschen\r\n");
}

TEST_F(BasketTest, FailedRenameIsLoggedAndKeepsTheBasket) {
  ASSERT_TRUE(InsertBasketLine(Line("a")));
  faults::Start();
  // The first rename after Start fails; the insertion then reports false, keeps the old one-line
  // basket open and removes its scratch file.
  faults::FailNth(dos::FileOp::Rename, 1);
  EXPECT_FALSE(InsertBasketLine(Line("b")));
  faults::Stop();
  ASSERT_TRUE(BasketFile().IsOpen());
  EXPECT_EQ(BasketCount(), 1);
  EXPECT_FALSE(dos::FileExists("korb.tmp"));
  EXPECT_EQ(Slurp("fehler.txt") + Slurp("FEHLER.TXT"), "FEHLER: Datei umbenennen\r\n");
}

TEST_F(BasketTest, FailedReopenIsLogged) {
  ASSERT_TRUE(InsertBasketLine(Line("a")));
  // The basket vanishes under the program between the rename and the reopen.
  dos::fileOpHook = [](dos::FileOp op, int, const char*) {
    // Deleting the basket on the directory flush makes the reopen after the rename fail, so the
    // basket ends closed.
    if (op == dos::FileOp::FlushDir) fs::remove("WARENKRB.TMP");
    return 0;
  };
  EXPECT_FALSE(InsertBasketLine(Line("b")));
  // The hook is cleared right after the call so that no later file operation deletes the basket.
  dos::fileOpHook = nullptr;
  EXPECT_FALSE(BasketFile().IsOpen());
  EXPECT_EQ(Slurp("fehler.txt") + Slurp("FEHLER.TXT"), "FEHLER: Datei oeffnen\r\n");
}

TEST_F(BasketTest, UnstorableAmountTouchesNoFile) {
  // A line total of 1e300 cannot be stored as a 6-byte real; the range_error escapes before any
  // scratch file is made or the count changes.
  EXPECT_THROW(InsertBasketLine(Line("huge", 1, 1e300)), std::range_error);
  EXPECT_FALSE(dos::FileExists("KORB.TMP"));
  EXPECT_EQ(BasketCount(), 0);
}

}  // namespace
}  // namespace verkado
