// Ctrl+F10 hands over to setup: only the master's leaves the one-time file
// that lets "setup /master" skip the identification.
#include <sys/stat.h>

#include <cstdlib>

#include "common/handover.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/private_files.h"
#include "till_fixture.h"

namespace tilltest {
namespace {

using namespace platform;

bool HandoverThere() { return dos::FileExists(verkado::kHandoverFileName); }

// The secret the launcher gives the till of this round.
const std::string kRound(32, '7');
struct LauncherRound {
  LauncherRound() { ::setenv(platform::kLauncherSecretVariable, kRound.c_str(), 1); }
  ~LauncherRound() { ::unsetenv(platform::kLauncherSecretVariable); }
};

TEST_F(TillTest, MastersCtrlF10LeavesAFreshPrivateHandover) {
  const LauncherRound round;
  PrepareShop();
  WriteUsers(kUsers);
  PushLogin("1000");
  headless::PushExtended(key::CtrlF1 + 9);
  EXPECT_EQ(Run(), 0);
  ASSERT_TRUE(HandoverThere());
  const std::string path = dos::ExistingPath(verkado::kHandoverFileName);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  dos::TextFile f;
  ASSERT_TRUE(f.OpenRead(path));
  std::string line;
  ASSERT_TRUE(f.ReadLine(line));
  EXPECT_TRUE(verkado::HandoverValid(line + "\n", verkado::ClockSeconds(Now()), kRound));
}

// A till started without the launcher has no secret to prove a hand-over
// with: it leaves none, and setup will ask for the identification.
TEST_F(TillTest, NoHandoverWithoutTheLauncher) {
  PrepareShop();
  WriteUsers(kUsers);
  PushLogin("1000");
  headless::PushExtended(key::CtrlF1 + 9);
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(HandoverThere());
}

// An old hand-over is there; the end takes it away.
void EndWithoutHandover(TillTest& t, const std::string& code, int downs, unsigned char endKey) {
  const LauncherRound round;
  TillTest::PrepareShop();
  TillTest::WriteUsers(kUsers);
  ASSERT_TRUE(verkado::WriteMasterHandover());
  TillTest::PushLogin(code, downs);
  headless::PushExtended(endKey);
  EXPECT_EQ(t.Run(), 0);
  EXPECT_FALSE(HandoverThere());
}

TEST_F(TillTest, NoHandoverForACashiersCtrlF10) { EndWithoutHandover(*this, "2000", 1, key::CtrlF1 + 9); }

TEST_F(TillTest, NoHandoverForTheMastersPlainEnd) { EndWithoutHandover(*this, "1000", 0, key::F10); }

}  // namespace
}  // namespace tilltest
