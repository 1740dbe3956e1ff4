// The start of setup: the identification against record 0, the hand-over
// from the till that lets "/master" skip it, and the files opened at start.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "common/handover.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/private_files.h"
#include "tests/setup/setup_fixture.h"

namespace setuptest {
namespace {

using namespace verkado;
using platform::key::Left;

// Left from menu 1 lands on ENDE, Enter there ends setup.
void PushLeave() {
  SetupTest::Arrow(Left);
  platform::headless::PushKey(13);
}

struct IdentCase {
  const char* what;
  std::vector<UserRecord> users;
  std::vector<std::string> typed;  // each followed by Enter
  int exitCode;
};

void PrintTo(const IdentCase& c, std::ostream* os) { *os << c.what; }

class Identification : public SetupTest, public ::testing::WithParamInterface<IdentCase> {};

TEST_P(Identification, EndsAsExpected) {
  const IdentCase& c = GetParam();
  WriteUsers(c.users);
  for (const std::string& t : c.typed) Type(t);
  if (c.exitCode == 0) PushLeave();
  EXPECT_EQ(Run(), c.exitCode) << c.what;
  EXPECT_EQ(platform::headless::PendingKeys(), 0u) << c.what;
  if (c.exitCode == 3) {
    EXPECT_EQ(Row(1), std::string(80, ' ')) << c.what;
  } else {
    EXPECT_EQ(Text(1, 1, 34), "Setup wurde ordnungsgem\x84\xe1 beendet!") << c.what;
  }
}

const std::vector<UserRecord> kEmptyCode = {{"0", "Anna", "Meier", ""}};

// A wrong name goes back to the name without asking the code; a wrong code
// goes back to the name; only the empty name leaves (exit code 3).
INSTANTIATE_TEST_SUITE_P(
    Cases, Identification,
    ::testing::Values(IdentCase{"empty name", kUsers, {""}, 3},
                      IdentCase{"master in any case", kUsers, {"mEIER", "1000"}, 0},
                      IdentCase{"code letters in any case", {{"0", "A", "Meier", "ab1"}}, {"meier", "AB1"}, 0},
                      IdentCase{"wrong name", kUsers, {"Schulz", ""}, 3},
                      IdentCase{"wrong code", kUsers, {"Meier", "2000", ""}, 3},
                      IdentCase{"longer code", kUsers, {"Meier", "10000", ""}, 3},
                      IdentCase{"second try", kUsers, {"Meier", "9", "Meier", "1000"}, 0},
                      IdentCase{"empty code never", kEmptyCode, {"Meier", "", ""}, 3},
                      IdentCase{"no user yet: an empty owner name leaves", {}, {""}, 3},
                      IdentCase{"no user yet: the owner, then the menu", {}, {"Meier", "Anna", "12", "12"}, 0},
                      IdentCase{"no user yet: codes differ, asked again", {}, {"Meier", "", "1", "2", "3", "3"}, 0}),
    [](const ::testing::TestParamInfo<IdentCase>& p) { return ReadableName(p.param.what); });

TEST_F(SetupTest, WithoutUsersTheOwnerBecomesTheMaster) {
  Type("M\x81ller");  // typed as the console delivers it: code page 437
  Type("Anna");
  Type("4711");
  Type("4711");
  EXPECT_EQ(Run(), -1);  // the keys run out in the menu
  const std::vector<UserRecord> users = Users();
  ASSERT_EQ(users.size(), 1u);
  EXPECT_EQ(users[0].number, "0");
  EXPECT_EQ(users[0].name, "M\x81ller");
  EXPECT_EQ(users[0].firstName, "Anna");
  EXPECT_EQ(users[0].code, "4711");
  struct stat st {};
  ASSERT_EQ(stat("USRDAT.SDB", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A directory or a FIFO where setup's optional files belong is no file:
// setup neither stops nor waits on it, makes the owner, runs to its end and
// leaves the thing as it found it.
TEST_F(SetupTest, ADirectoryOrFifoInPlaceOfAnOptionalFileIsSkipped) {
  namespace fs = std::filesystem;
  for (const char* name : {"verkado.ini", "shoplog.txt"}) {
    for (const bool fifo : {false, true}) {
      SCOPED_TRACE(std::string(name) + (fifo ? " as a FIFO" : " as a directory"));
      for (const char* old : {"USRDAT.SDB", "verkado.ini", "shoplog.txt"}) fs::remove(old);
      if (fifo) {
        ASSERT_EQ(::mkfifo(name, 0600), 0);
      } else {
        ASSERT_TRUE(fs::create_directory(name));
      }
      Type("Meier");
      Type("Anna");
      Type("4711");
      Type("4711");
      PushLeave();
      EXPECT_EQ(Run(), 0);
      ASSERT_EQ(Users().size(), 1u);
      EXPECT_EQ(Users()[0].name, "Meier");
      EXPECT_EQ(fs::status(name).type(), fifo ? fs::file_type::fifo : fs::file_type::directory);
      fs::remove(name);
    }
  }
}

TEST_F(SetupTest, WrongNameShowsTheErrorInLightRed) {
  WriteUsers(kUsers);
  Type("Nobody");  // the keys run out while the form asks again
  EXPECT_EQ(Run(), -1);
  // The form is drawn again over the message: the name row is empty again.
  EXPECT_EQ(Text(28, 10, 24), "SETUP \xf0\xc4 Identifikation ");
  EXPECT_EQ(platform::CellAt(28, 10).attr, Attr(15, 4));
  EXPECT_EQ(Text(28, 11, 24), "NAME:                   ");
  EXPECT_EQ(platform::CellAt(28, 11).attr, Attr(14, 1));
}

TEST_F(SetupTest, MissingUserAndCustomerFilesAreCreatedEmpty) {
  Type("");
  EXPECT_EQ(Run(), 3);
  EXPECT_EQ(dos::FileSize("usrdat.SDB"), 0);
  EXPECT_EQ(dos::FileSize("kunden.sdb"), 0);
  EXPECT_FALSE(dos::FileExists("ABASE.SDB"));  // not created at start
}

// --- "/master" and the hand-over ---

// The secret a launcher hands to the till and setup of one round.
void NewRound(const std::string& secret) { ::setenv(platform::kLauncherSecretVariable, secret.c_str(), 1); }

const std::string kRound1(32, '1');
const std::string kRound2(32, '2');

class Handover : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    WriteUsers(kUsers);
    NewRound(kRound1);
  }
  void TearDown() override {
    ::unsetenv(platform::kLauncherSecretVariable);
    SetupTest::TearDown();
  }
  static int64_t Now() { return ClockSeconds(platform::Now()); }
  static void WriteHandover(int64_t written, const std::string& secret = kRound1) {
    ASSERT_TRUE(platform::WritePrivateFile(kHandoverFileName,
                                           HandoverText(written, std::string(32, 'a'), secret)));
  }
};

// Keys that do not come from this round's till: each asks for the
// identification and is gone afterwards.
TEST_F(Handover, ForgedReplayedOrBlockingKeysOpenNothing) {
  struct Case {
    const char* what;
    std::function<void()> plant;
  };
  std::string saved;
  const Case cases[] = {
      {"hand-written random content", [] { ASSERT_TRUE(platform::WritePrivateFile(kHandoverFileName,
                                            "VERKADO-SETUP " + std::string(32, 'f') + " " +
                                            std::to_string(Now()) + "\n")); }},
      {"made with another secret", [] { WriteHandover(Now(), std::string(32, '9')); }},
      {"a copy saved in the round before", [&] {
         NewRound(kRound1);
         ASSERT_TRUE(WriteMasterHandover());
         saved = verkado::testing::Slurp(dos::ExistingPath(kHandoverFileName));
         NewRound(kRound2);
         ASSERT_TRUE(platform::WritePrivateFile(kHandoverFileName, saved));
       }},
      {"no launcher behind setup", [] {
         WriteHandover(Now());
         ::unsetenv(platform::kLauncherSecretVariable);
       }},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo(kHandoverFileName.data(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRound(kRound1);
    c.plant();
    Type("");
    EXPECT_EQ(Run({"/master"}), 3);
    EXPECT_TRUE(dos::ExistingPath(kHandoverFileName).empty());
  }
}

TEST_F(Handover, TheTillsHandoverLetsMasterSkipTheIdentificationOnce) {
  ASSERT_TRUE(WriteMasterHandover());
  PushLeave();
  EXPECT_EQ(Run({"/master"}), 0);
  EXPECT_FALSE(dos::FileExists(kHandoverFileName));
  // The second start finds none: the identification comes.
  Type("");
  EXPECT_EQ(Run({"/master"}), 3);
}

TEST_F(Handover, WithoutAFreshPrivateHandoverMasterAsksTheIdentification) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int64_t age;  // seconds; < 0: no file
    unsigned mode;
  };
  const Case cases[] = {
      {"no hand-over", {"/master"}, -1, 0600},
      {"upper case switch", {"/MASTER"}, 0, 0600},
      {"no switch", {}, 0, 0600},
      {"too old", {"/master"}, kHandoverSeconds + 1, 0600},
      {"readable by others", {"/master"}, 0, 0644},
  };
  for (const Case& c : cases) {
    if (c.age >= 0) {
      WriteHandover(Now() - c.age);
      ASSERT_EQ(::chmod(dos::ExistingPath(kHandoverFileName).c_str(), c.mode), 0);
    }
    Type("");
    EXPECT_EQ(Run(c.args), 3) << c.what;
    EXPECT_FALSE(dos::FileExists(kHandoverFileName)) << c.what;  // used up either way
  }
}

TEST_F(Handover, AFileWrittenAMinuteAgoStillCounts) {
  WriteHandover(Now() - 60);
  PushLeave();
  EXPECT_EQ(Run({"/master"}), 0);
}

TEST(HandoverText, OnlyTheWellFormedFreshTextOfTheRoundIsValid) {
  const std::string hex(32, '0');
  const std::string& s = kRound1;
  EXPECT_TRUE(HandoverValid(HandoverText(1000, hex, s), 1000, s));
  EXPECT_TRUE(HandoverValid(HandoverText(1000, hex, s), 1000 + kHandoverSeconds, s));
  EXPECT_FALSE(HandoverValid(HandoverText(1000, hex, s), 1001 + kHandoverSeconds, s));
  EXPECT_FALSE(HandoverValid(HandoverText(1001, hex, s), 1000, s));  // from the future
  EXPECT_FALSE(HandoverValid(HandoverText(1000, hex, s), 1000, kRound2));
  EXPECT_FALSE(HandoverValid(HandoverText(1000, hex, s), 1000, ""));
  EXPECT_FALSE(HandoverValid(HandoverText(1000, std::string(31, '0'), s), 1000, s));
  EXPECT_FALSE(HandoverValid(HandoverText(1000, std::string(32, 'X'), s), 1000, s));
  EXPECT_FALSE(HandoverValid("", 1000, s));
  EXPECT_FALSE(HandoverValid("VERKADO-SETUP " + hex + " 1000x\n", 1000, s));
  // The secret itself never stands in the file.
  EXPECT_EQ(HandoverText(1000, hex, s).find(s), std::string::npos);
}

TEST(HandoverText, TwoHandoversDiffer) {
  verkado::testing::TempDir dir;
  NewRound(kRound1);
  ASSERT_TRUE(WriteMasterHandover());
  const std::string first = verkado::testing::Slurp(dos::ExistingPath(kHandoverFileName));
  ASSERT_TRUE(WriteMasterHandover());
  const std::string second = verkado::testing::Slurp(dos::ExistingPath(kHandoverFileName));
  EXPECT_NE(first, second);
  struct stat st {};
  ASSERT_EQ(::stat(dos::ExistingPath(kHandoverFileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ::unsetenv(platform::kLauncherSecretVariable);
}

}  // namespace
}  // namespace setuptest
