// Links planted under the names of scratch and data files: a scratch file is
// always made new, and no data file is opened through a link.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/basket.h"
#include "common/filenames.h"
#include "common/records.h"
#include "common/rewrite.h"
#include "platform/files.h"
#include "tests/support/temp_dir.h"

namespace verkado::testing {
namespace {

namespace fs = std::filesystem;

std::string Content(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

unsigned Mode(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0;
}

class Links : public ::testing::Test {
 protected:
  // A file that must not change: outside the shop, or another data file.
  fs::path Precious(const fs::path& where) {
    std::ofstream(where, std::ios::binary) << "precious";
    fs::permissions(where, fs::perms::owner_read | fs::perms::owner_write);
    return where;
  }
  void ExpectUntouched(const fs::path& p) {
    EXPECT_EQ(Content(p), "precious") << p;
    EXPECT_EQ(Mode(p), 0600u) << p;
  }
  TempDir shop_;
  fs::path outside_ = fs::path(shop_.path).string() + ".outside";
  void TearDown() override { fs::remove(outside_); }
};

// Each scratch name of the suite with a link under it, to a file outside the
// shop or to the user file: the rewrite writes neither and still succeeds.
TEST_F(Links, ScratchFilesAreMadeNewNeverThroughALink) {
  struct Case {
    const char* target;
    const char* scratch;
    bool toUserFile;
  };
  const Case cases[] = {{"warenkrb.tmp", "KORB.TMP", false},  {"ABASE.SDB", "ARTIKEL.TMP", false},
                        {"CBASE2.SDB", "CBASE2.TMP", true},  {"kunden.sdb", "KUNDEN.TMP", true},
                        {"verkado.ini", "VERKADO.TMP", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scratch);
    const fs::path victim = Precious(c.toUserFile ? fs::path("USRDAT.SDB") : outside_);
    std::ofstream(c.target, std::ios::binary) << "old!";
    fs::create_symlink(fs::absolute(victim), c.scratch);
    const std::string next = "new contents";
    const auto* bytes = reinterpret_cast<const uint8_t*>(next.data());
    EXPECT_TRUE(RewriteFile(c.target, c.scratch, 1, std::span(bytes, next.size())).Ok());
    ExpectUntouched(victim);
    EXPECT_EQ(Content(c.target), next);
    EXPECT_FALSE(fs::exists(fs::symlink_status(c.scratch))) << "the scratch name is left";
    fs::remove(c.target);
  }
}

// A leftover scratch file of a crash is replaced, and the new file has the
// target's bits, not the leftover's.
TEST_F(Links, LeftoverScratchIsReplacedWithTheTargetsMode) {
  std::ofstream("USRDAT.SDB", std::ios::binary) << "users";
  fs::permissions("USRDAT.SDB", fs::perms::owner_read | fs::perms::owner_write);
  std::ofstream("USRDAT.TMP", std::ios::binary) << "a crash left this behind, and more";
  fs::permissions("USRDAT.TMP", fs::perms::all);
  const std::string next = "new users";
  const auto* bytes = reinterpret_cast<const uint8_t*>(next.data());
  ASSERT_TRUE(RewriteFile("USRDAT.SDB", "USRDAT.TMP", 1, std::span(bytes, next.size())).Ok());
  EXPECT_EQ(Content("USRDAT.SDB"), next);
  EXPECT_EQ(Mode("USRDAT.SDB"), 0600u);
}

// A link where a data file belongs is refused by every way of opening it
// for writing; the file it points to stays as it was.
TEST_F(Links, DataFilesAreNeverOpenedThroughALink) {
  Precious(outside_);
  fs::create_symlink(outside_, "ABASE.SDB");
  fs::create_symlink(outside_, "shoplog.txt");
  dos::RecordFile record;
  EXPECT_FALSE(record.Open("ABASE.SDB", 1));
  EXPECT_FALSE(record.Create("abase.sdb", 1));
  EXPECT_FALSE(record.Create("ABASE.SDB", 1, 0600));
  dos::TextFile text;
  EXPECT_FALSE(text.OpenAppend("shoplog.txt"));
  EXPECT_FALSE(text.Create("shoplog.txt"));
  ExpectUntouched(outside_);
}

// The basket of a new sale cycle is a new file, whatever lies under its name.
TEST_F(Links, NewBasketIsNeverALink) {
  Precious(outside_);
  fs::create_symlink(outside_, "WARENKRB.TMP");
  ASSERT_TRUE(StartBasket());
  BasketRecord line;
  line.name = "Seife";
  BasketFile().Append(Encode(line));
  BasketFile().Close();
  ExpectUntouched(outside_);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("WARENKRB.TMP")));
  EXPECT_EQ(fs::file_size("WARENKRB.TMP"), BasketRecord::kSize);
}

}  // namespace
}  // namespace verkado::testing
