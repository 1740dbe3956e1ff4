// Backups: a generation is a whole, checked copy or is never taken for one
// (cut at every step, full disk at every write, damaged afterwards); a
// restore gives back byte-identical files; a held shop is left alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "backup/archive.h"
#include "backup/generations.h"
#include "common/records.h"
#include "platform/clock.h"
#include "platform/shop_lock.h"
#include "tests/support/fault_seam.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
namespace faults = verkado::testing::faults;
using namespace verkado::backup;
using verkado::testing::Slurp;
using verkado::testing::Spit;
using verkado::testing::TempDir;

struct Saved {
  std::string bytes;
  unsigned mode;
  bool operator==(const Saved&) const = default;
};
using Contents = std::map<std::string, Saved>;

Contents Files(const std::string& dir) {
  Contents files;
  for (const auto& e : fs::directory_iterator(dir)) {
    // The lock names its holder and the link is the program: neither is data.
    if (e.is_symlink() || !e.is_regular_file() || e.path().filename() == "VERKADO.LCK") continue;
    const unsigned mode = static_cast<unsigned>(e.status().permissions() & fs::perms::mask);
    files[e.path().filename().string()] = {Slurp(e.path().string()), mode};
  }
  return files;
}

// A small shop: record files of whole records, the owner-only user list,
// a text file, the lock file and the link to the program.
void MakeShop() {
  fs::create_directory("laden");
  Spit("laden/ABASE.SDB", std::string(3 * verkado::ArticleRecord::kSize, 'a'));
  Spit("laden/CBASE2.SDB", std::string(2 * verkado::CashBookRecord::kSize, 'c'));
  Spit("laden/USRDAT.SDB", std::string(verkado::UserRecord::kSize, 'u'));
  ::chmod("laden/USRDAT.SDB", 0600);
  Spit("laden/verkado.ini", "waehrung=EUR\r\n");
  Spit("laden/VERKADO.LCK", "");
  fs::create_symlink("/bin/true", "laden/Verkado.EXE");
}

std::vector<Generation> Whole(const std::string& dir) {
  std::vector<Generation> whole;
  for (const Generation& g : ListGenerations(dir)) {
    if (g.whole) whole.push_back(g);
  }
  return whole;
}

void SetClock(int second) { platform::testclock::Set({2026, 12, 16, 18, 0, second, 0, 3}); }

TEST(Backup, ARestoreGivesBackByteIdenticalFiles) {
  TempDir dir;
  MakeShop();
  SetClock(1);
  const Contents before = Files("laden");
  std::string generation, message;
  ASSERT_EQ(MakeBackup("laden", "sicherung", 7, generation, message), 0) << message;
  EXPECT_EQ(generation, "SICHERUNG-20261216-180001.TAR");
  ASSERT_EQ(Whole("sicherung").size(), 1u);
  EXPECT_EQ(Whole("sicherung")[0].state, "vollst\xc3\xa4ndig (4 Dateien)");  // no lock, no link

  Spit("laden/ABASE.SDB", std::string(verkado::ArticleRecord::kSize, 'x'));
  fs::remove("laden/USRDAT.SDB");
  Spit("laden/CBASE2.SDB", "");
  ASSERT_EQ(RestoreBackup("sicherung", generation, "laden", message), 0) << message;
  Contents after = Files("laden");
  EXPECT_EQ(after, before);
  platform::testclock::Release();
}

TEST(Backup, OnlyTheNewestGenerationsStay) {
  TempDir dir;
  MakeShop();
  std::string generation, message;
  for (int second = 1; second <= 4; ++second) {
    SetClock(second);
    ASSERT_EQ(MakeBackup("laden", "sicherung", 2, generation, message), 0) << message;
  }
  SetClock(4);  // the same second again gets a name of its own
  ASSERT_EQ(MakeBackup("laden", "sicherung", 3, generation, message), 0) << message;
  EXPECT_EQ(generation, "SICHERUNG-20261216-180004-2.TAR");
  const std::vector<Generation> left = ListGenerations("sicherung");
  ASSERT_EQ(left.size(), 3u);
  EXPECT_EQ(left[0].name, "SICHERUNG-20261216-180003.TAR");
  platform::testclock::Release();
}

// A power cut at every step of a backup, and each write or flush failing in
// turn: whatever the disk holds afterwards, a generation counted as whole is
// a byte-exact copy of the shop, and a failed run never says 0.
TEST(Backup, ACutOrFullDiskIsNeverTakenForAWholeCopy) {
  TempDir dir;
  MakeShop();
  fs::create_directory("sicherung");
  const Contents shop = Files("laden");
  const auto checkWhole = [&](const std::string& why) {
    for (const Generation& g : Whole("sicherung")) {
      std::vector<Member> members;
      std::string problem;
      ASSERT_TRUE(ReadArchive("sicherung/" + g.name, members, problem)) << why;
      for (const Member& m : members) EXPECT_EQ(shop.at(m.name).bytes, m.bytes) << why << " " << m.name;
      EXPECT_EQ(members.size(), 4u) << why;
    }
  };
  std::string generation, message;
  for (int step = 1; step <= 40; ++step) {
    SetClock(step % 60);
    faults::Start({"sicherung"});
    faults::CutAtStep(step);
    int code = -1;
    try {
      code = MakeBackup("laden", "sicherung", 100, generation, message);
    } catch (const faults::PowerCut&) {
    }
    const bool finished = !faults::PowerIsOff() && faults::Steps() < step;
    faults::CutPower();
    faults::Stop();
    checkWhole("cut at step " + std::to_string(step));
    if (finished) {  // a run that said 0 survives the power cut right after it
      EXPECT_EQ(code, 0);
      const std::vector<Generation> whole = Whole("sicherung");
      EXPECT_TRUE(std::any_of(whole.begin(), whole.end(), [&](const Generation& g) { return g.name == generation; }))
          << "a reported backup was lost";
      break;
    }
  }
  for (const auto op : {dos::FileOp::Create, dos::FileOp::Write, dos::FileOp::Flush, dos::FileOp::Rename,
                        dos::FileOp::FlushDir}) {
    SCOPED_TRACE(static_cast<int>(op));
    SetClock(59);
    const size_t wholeBefore = Whole("sicherung").size();
    faults::Start({"sicherung"});
    faults::FailNth(op, 1, ENOSPC);
    const int code = MakeBackup("laden", "sicherung", 100, generation, message);
    faults::Stop();
    EXPECT_NE(code, 0) << "a failed write reported as a backup";
    EXPECT_EQ(Whole("sicherung").size(), wholeBefore);
    checkWhole("failing op " + std::to_string(static_cast<int>(op)));
  }
  platform::testclock::Release();
}

TEST(Backup, DamagedArchivesAreRefusedAndTheShopStaysAsItIs) {
  TempDir dir;
  MakeShop();
  SetClock(1);
  std::string generation, message;
  ASSERT_EQ(MakeBackup("laden", "sicherung", 7, generation, message), 0) << message;
  const std::string whole = Slurp("sicherung/" + generation);
  Spit("laden/ABASE.SDB", "now different");
  const Contents shop = Files("laden");
  struct Case { const char* why; std::string bytes; };
  std::string flipped = whole;
  flipped[600] ^= 1;  // inside the first member's data
  std::string badHeader = whole;
  badHeader[10] ^= 1;
  const Case cases[] = {
      {"cut in the middle", whole.substr(0, whole.size() / 2 / 512 * 512)},
      {"cut before the end blocks", whole.substr(0, whole.size() - 1024)},
      {"cut off mid-block", whole.substr(0, whole.size() - 100)},
      {"a byte of data changed", flipped},
      {"a header changed", badHeader},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Spit("sicherung/" + generation, c.bytes);
    EXPECT_FALSE(Whole("sicherung").size() == 1);
    EXPECT_EQ(RestoreBackup("sicherung", generation, "laden", message), kNotWritten) << message;
    EXPECT_EQ(Files("laden"), shop);
  }
  platform::testclock::Release();
}

TEST(Backup, AHeldShopIsNeitherCopiedNorRestored) {
  TempDir dir;
  MakeShop();
  SetClock(1);
  std::string generation, message;
  ASSERT_EQ(MakeBackup("laden", "sicherung", 7, generation, message), 0) << message;
  Spit("laden/ABASE.SDB", "");
  const Contents shop = Files("laden");
  fs::current_path("laden");
  platform::ShopLock till;
  std::string holder;
  ASSERT_EQ(till.Take("Verkado", holder), platform::ShopLock::Outcome::Taken);
  fs::current_path("..");
  SetClock(2);
  std::string second;
  EXPECT_EQ(MakeBackup("laden", "sicherung", 7, second, message), platform::kShopHeldExitCode);
  EXPECT_NE(message.find("Verkado, Prozess"), std::string::npos) << message;
  EXPECT_EQ(RestoreBackup("sicherung", generation, "laden", message), platform::kShopHeldExitCode);
  EXPECT_EQ(ListGenerations("sicherung").size(), 1u);
  EXPECT_EQ(Files("laden"), shop);
  platform::testclock::Release();
}

// The till's daily close backs up while the till holds the lock: taking it a
// second time in the same process is refused, so the holder runs under its
// own lock, and still holds it afterwards.
TEST(Backup, TheLockHolderBacksUpUnderItsOwnLock) {
  TempDir dir;
  MakeShop();
  SetClock(1);
  const Contents shop = Files("laden");
  fs::current_path("laden");
  platform::ShopLock till;
  std::string holder, generation, message;
  ASSERT_EQ(till.Take("Verkado", holder), platform::ShopLock::Outcome::Taken);
  EXPECT_EQ(MakeBackup(".", "../sicherung", 7, generation, message), platform::kShopHeldExitCode);
  ASSERT_EQ(MakeBackup(".", "../sicherung", 7, generation, message, ShopLocking::HeldByCaller), 0) << message;
  platform::ShopLock other;
  EXPECT_EQ(other.Take("setup", holder), platform::ShopLock::Outcome::Held);
  fs::current_path("..");
  ASSERT_EQ(Whole("sicherung").size(), 1u);
  EXPECT_EQ(Whole("sicherung")[0].name, generation);
  std::vector<Member> members;
  std::string why;
  ASSERT_TRUE(ReadArchive("sicherung/" + generation, members, why)) << why;
  Contents copied;
  for (const Member& m : members) copied[m.name] = {m.bytes, m.mode};
  EXPECT_EQ(copied, shop);
  platform::testclock::Release();
}

TEST(Backup, ATornRecordFileOfTheShopIsReportedNotCopied) {
  TempDir dir;
  MakeShop();
  Spit("laden/CBASE2.SDB", std::string(verkado::CashBookRecord::kSize + 7, 'c'));
  std::string generation, message;
  EXPECT_EQ(MakeBackup("laden", "sicherung", 7, generation, message), kShopDamaged);
  EXPECT_NE(message.find("CBASE2.SDB"), std::string::npos) << message;
  EXPECT_TRUE(ListGenerations("sicherung").empty());
}

}  // namespace
