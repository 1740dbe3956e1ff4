// The till's start among damaged surroundings: a directory where an optional
// file belongs, scratch files a crash left behind, a user file others may read.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/console.h"
#include "platform/files.h"
#include "till_fixture.h"

namespace tilltest {
namespace {

using namespace platform;
namespace fs = std::filesystem;

bool Logged(const std::string& entry) {
  const auto log = TillTest::LogEntries();
  return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(entry) != std::string::npos; });
}

// A directory under the name of an optional file is an unreadable file: the
// till says so and goes on to a normal day.
TEST_F(TillTest, DirectoryWhereTheAdvertisingTextBelongsIsPassedOver) {
  PrepareShop();
  WriteUsers(kUsers);
  ASSERT_TRUE(fs::create_directory("WERBUNG.TXT"));
  PushLogin("1000");
  headless::PushExtended(key::F10);
  EXPECT_EQ(Run(), 0);
  std::ifstream errors("FEHLER.TXT");
  const std::string text((std::istreambuf_iterator<char>(errors)), {});
  EXPECT_NE(text.find("werbung.txt nicht lesbar"), std::string::npos) << text;
}

TEST_F(TillTest, DirectoryWhereTheSaleJournalBelongsIsSetAside) {
  PrepareShop();
  WriteUsers(kUsers);
  ASSERT_TRUE(fs::create_directory("VERKAUF.JNL"));
  headless::PushKey(' ');  // closes the box about the journal
  PushLogin("1000");
  headless::PushExtended(key::F10);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(Logged(";902;Verkaufsjournal VERKAUF.JNL beschaedigt;"));
  EXPECT_TRUE(fs::is_directory("VERKAUF.DEF"));
  EXPECT_FALSE(fs::exists("VERKAUF.JNL"));
}

// Scratch files of an earlier crash go at start (links too, never followed);
// a directory under such a name is left alone.
TEST_F(TillTest, ScratchLeftoversAreRemovedAtStart) {
  PrepareShop();
  WriteUsers(kUsers);
  Touch("ARTIKEL.TMP");
  std::ofstream("korb.tmp") << "x";  // any case is ours
  Touch("KUNDEN.TMP");
  const fs::path outside = fs::current_path().string() + ".outside";
  std::ofstream(outside) << "keep";
  fs::create_symlink(outside, "NBASE.TMP");
  ASSERT_TRUE(fs::create_directory("LBase.TMP"));
  PushLogin("1000");
  headless::PushExtended(key::F10);
  EXPECT_EQ(Run(), 0);
  for (const char* name : {"ARTIKEL.TMP", "korb.tmp", "KUNDEN.TMP", "NBASE.TMP"}) {
    EXPECT_FALSE(fs::exists(fs::symlink_status(name))) << name;
    EXPECT_TRUE(Logged(std::string(";001;Arbeitsdatei eines Abbruchs entfernt:;") + name)) << name;
  }
  EXPECT_TRUE(fs::is_directory("LBase.TMP"));
  EXPECT_TRUE(fs::exists(outside));
  fs::remove(outside);
}

// A user file that others may read is made private at start, and logged.
TEST_F(TillTest, UserFileReadableByOthersIsMadePrivate) {
  PrepareShop();
  WriteUsers(kUsers);
  ASSERT_EQ(::chmod(dos::ExistingPath("usrdat.SDB").c_str(), 0644), 0);
  PushLogin("1000");
  headless::PushExtended(key::F10);
  EXPECT_EQ(Run(), 0);
  struct stat st {};
  ASSERT_EQ(::stat(dos::ExistingPath("usrdat.SDB").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(Logged(";001;USRDAT.SDB Zugriffsrechte 0644 auf 0600 eingeschraenkt;"));
}

// A record file that cannot be opened at start is named beside the fixed
// message about the directory.
TEST_F(TillTest, UnopenableRecordFileIsNamed) {
  PrepareShop();
  WriteUsers(kUsers);
  ASSERT_TRUE(fs::create_directory("ABASE.SDB"));
  EXPECT_EQ(Run(), 2);
  bool named = false;
  for (int y = 1; y <= kScreenHeight; ++y) named = named || RowText(y).find("Datei: ABASE.SDB") != std::string::npos;
  EXPECT_TRUE(named);
  EXPECT_TRUE(Logged(";001;FEHLER: Datei kann nicht geoeffnet werden:ABASE.SDB;"));
}

}  // namespace
}  // namespace tilltest
