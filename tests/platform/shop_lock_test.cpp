// The shop directory's lock: one holder at a time, named to the next one;
// the launcher's lock handed down only as the real open lock file.
#include "platform/shop_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using platform::ShopLock;
using Outcome = ShopLock::Outcome;
using verkado::testing::Slurp;
using verkado::testing::TempDir;

TEST(ShopLock, OneHolderAtATimeAndTheNextIsToldWho) {
  TempDir dir;
  ShopLock first;
  std::string holder;
  ASSERT_EQ(first.Take("Verkado", holder), Outcome::Taken);
  EXPECT_NE(Slurp("VERKADO.LCK").find("Verkado, Prozess " + std::to_string(getpid())), std::string::npos);

  ShopLock second;
  EXPECT_EQ(second.Take("setup", holder), Outcome::Held);
  EXPECT_FALSE(second.Held());
  EXPECT_NE(holder.find("Verkado, Prozess"), std::string::npos) << holder;
  EXPECT_EQ(Slurp("VERKADO.LCK").find("setup"), std::string::npos) << "the refused one wrote its name";

  first.Release();
  EXPECT_EQ(second.Take("setup", holder), Outcome::Taken);
  EXPECT_NE(Slurp("VERKADO.LCK").find("setup, Prozess"), std::string::npos);
}

TEST(ShopLock, TheLaunchersLockIsTakenOverAndStaysWhenTheChildEnds) {
  TempDir dir;
  ShopLock launcher;
  std::string holder;
  ASSERT_EQ(launcher.Take("verkado-shop", holder), Outcome::Taken);
  ASSERT_TRUE(launcher.PassToChildren());
  // A started program inherits the open lock file, takes it over and ends.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ShopLock inherited;
    std::string ignored;
    const bool taken = inherited.Take("Verkado", ignored) == Outcome::Taken;
    _exit(taken && std::getenv(platform::kShopLockEnv) == nullptr ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child did not take the lock over";
  ::unsetenv(platform::kShopLockEnv);  // the stranger is no child of the launcher
  ShopLock stranger;
  EXPECT_EQ(stranger.Take("Verkado", holder), Outcome::Held) << "the child's end freed the launcher's lock";
  EXPECT_NE(holder.find("verkado-shop"), std::string::npos) << holder;
}

// The variable alone proves nothing: a descriptor of another file, another
// open of the lock file, or no number at all does not get past the lock.
TEST(ShopLock, AForgedHandDownIsRefused) {
  TempDir dir;
  ShopLock holderLock;
  std::string holder;
  ASSERT_EQ(holderLock.Take("Verkado", holder), Outcome::Taken);
  const int other = ::open("/dev/null", O_RDONLY);
  const int sameFile = ::open("VERKADO.LCK", O_RDONLY);
  for (const std::string& forged : {std::to_string(other), std::to_string(sameFile), std::string("0"),
                                   std::string("3x"), std::string("")}) {
    SCOPED_TRACE("VERKADO_SHOP_LOCK=" + forged);
    ::setenv(platform::kShopLockEnv, forged.c_str(), 1);
    ShopLock intruder;
    EXPECT_EQ(intruder.Take("Verkado", holder), Outcome::Held);
  }
  ::close(other);
  ::close(sameFile);
}

TEST(ShopLock, ALockFileThatCannotBeOpenedFails) {
  TempDir dir;
  ::mkdir("VERKADO.LCK", 0755);
  ShopLock lock;
  std::string why;
  EXPECT_EQ(lock.Take("Verkado", why), Outcome::Failed);
  EXPECT_NE(why.find("VERKADO.LCK"), std::string::npos) << why;
}

}  // namespace
