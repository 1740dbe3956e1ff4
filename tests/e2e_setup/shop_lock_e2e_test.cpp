// Two programs on one shop directory: while the launcher's chain runs (the
// till, or setup after Ctrl+F10), a second till, setup or BUCHWAND ends with code 5,
// names the holder and leaves every file of the shop as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "tests/support/tmux_shop.h"

namespace {

namespace fs = std::filesystem;

struct FileState {
  std::string bytes;
  int64_t modified = 0;
  bool operator==(const FileState&) const = default;
};

class ShopLockEndToEnd : public verkado::testing::TmuxShopTest {
 protected:
  void SetUp() override { PrepareShop("lock"); }

  std::map<std::string, FileState> Snapshot() {
    std::map<std::string, FileState> files;
    for (const auto& entry : fs::directory_iterator(shop_)) {
      struct stat st {};
      if (lstat(entry.path().c_str(), &st) != 0) continue;
      const int64_t modified = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
      files[entry.path().filename().string()] = {ReadAll(entry.path()), modified};
    }
    return files;
  }

  // Runs `command` in the shop directory in a session of its own and gives
  // what it left on its screen once `until` shows (at most 10 s).
  std::string RunSecond(const std::string& command, const std::string& until = "second-exit=") {
    Tmux("new-session -d -s second -x 100 -y 30 " +
         verkado::testing::Quoted("cd " + verkado::testing::Quoted(shop_.string()) +
                                  " && env TERM=tmux-256color LANG=C.UTF-8 " + command +
                                  "; echo second-exit=$?; sleep 60"));
    std::string screen;
    for (int i = 0; i < 200 && screen.find(until) == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      screen = Tmux("capture-pane -p -t second");
    }
    Tmux("kill-session -t second");
    return screen;
  }

  void ExpectRefused(const std::string& program, const std::string& holder) {
    SCOPED_TRACE(program);
    const auto before = Snapshot();
    const std::string screen = RunSecond(verkado::testing::Quoted(program));
    EXPECT_NE(screen.find("second-exit=5"), std::string::npos) << screen;
    EXPECT_NE(screen.find("schon in Benutzung"), std::string::npos) << screen;
    EXPECT_NE(screen.find(holder), std::string::npos) << screen;
    EXPECT_EQ(Snapshot(), before) << "a refused start changed the shop's files";
  }

  void LogInAsMaster() {
    StartTill();
    ASSERT_TRUE(LogIn());
  }
};

TEST_F(ShopLockEndToEnd, ASecondTillOrSetupBesideARunningTillTouchesNothing) {
  ASSERT_NO_FATAL_FAILURE(LogInAsMaster());
  ExpectRefused((build_ / "pos" / "Verkado").string(), "verkado-shop, Prozess");
  ExpectRefused((build_ / "setup" / "setup").string(), "verkado-shop, Prozess");
  ExpectRefused((build_ / "tools" / "verkado-shop").string(), "verkado-shop, Prozess");
  ExpectRefused((build_ / "converter" / "BUCHWAND").string(), "verkado-shop, Prozess");
  // The first till goes on as if nothing had happened.
  Tmux("send-keys F10");
  ASSERT_TRUE(WaitForScreen("till-exit=0", 30));
}

// The launcher keeps the directory across the hand-over: while setup runs
// after Ctrl+F10 nobody else gets in, and the chain itself is not refused.
TEST_F(ShopLockEndToEnd, TheChainHoldsTheDirectoryThroughSetupAndBack) {
  ASSERT_NO_FATAL_FAILURE(LogInAsMaster());
  Tmux("send-keys C-F10");
  ASSERT_TRUE(WaitForScreen("Setup 2.02"));
  ExpectRefused((build_ / "pos" / "Verkado").string(), "verkado-shop, Prozess");
  Tmux("send-keys Left Enter");  // "Setup beenden!"
  ASSERT_NO_FATAL_FAILURE(EndTheTillAgain());
  // Once the chain has ended, the directory is free again.
  const std::string screen = RunSecond(verkado::testing::Quoted((build_ / "setup" / "setup").string()), "Identifikation");
  EXPECT_NE(screen.find("Identifikation"), std::string::npos) << screen;
}

}  // namespace
