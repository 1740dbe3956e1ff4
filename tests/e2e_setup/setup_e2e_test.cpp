// The launcher's chain end to end in tmux: the till, Ctrl+F10, setup, its
// end, and the till again. Only the master's Ctrl+F10 skips setup's
// identification.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/tmux_shop.h"

namespace {

namespace fs = std::filesystem;

class SetupEndToEnd : public verkado::testing::TmuxShopTest {
 protected:
  void SetUp() override {
    PrepareShop("setup");
    if (!fs::exists(build_ / "setup" / "setup")) GTEST_SKIP() << "setup is not built";
  }

  // Polls the screen for up to `seconds` until `text` is there (or gone).
  bool WaitFor(const std::string& text, int seconds = 20, bool present = true) {
    for (int i = 0; i < seconds * 20; ++i) {
      last_ = Screen();
      if ((last_.find(text) != std::string::npos) == present) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  void LoginAndCtrlF10(int downs, const std::string& code) {
    StartTill();
    ASSERT_TRUE(WaitFor("NAME :Meier")) << last_;
    for (int i = 0; i < downs; ++i) Tmux("send-keys Down");
    Tmux("send-keys Enter");
    ASSERT_TRUE(WaitFor("CODE :")) << last_;
    Tmux("send-keys " + code + " Enter");
    ASSERT_TRUE(WaitFor("BENUTZER:")) << last_;
    Tmux("send-keys C-F10");
    ASSERT_TRUE(WaitFor("Benutzer  abgemeldet")) << last_;
  }

  // The till after setup: the mode choice, the user list, Esc, F10.
  void EndTheTillAgain() {
    ASSERT_TRUE(WaitFor("MODUS:Kasse")) << last_;
    Tmux("send-keys Enter");
    ASSERT_TRUE(WaitFor("NAME :Meier")) << last_;
    Tmux("send-keys Escape");
    ASSERT_TRUE(WaitFor("Unbekannter Benutzer")) << last_;
    ASSERT_TRUE(WaitFor("Unbekannter Benutzer", 10, false)) << last_;
    Tmux("send-keys F10");
    ASSERT_TRUE(WaitFor("till-exit=0", 30)) << last_;
  }

  std::string Log() {
    std::ifstream in(shop_ / "SHOPLOG.TXT");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string last_;
};

TEST_F(SetupEndToEnd, MastersCtrlF10GoesStraightToTheMenuAndBack) {
  LoginAndCtrlF10(0, "1000");
  ASSERT_TRUE(WaitFor("Setup 2.02")) << last_;
  EXPECT_EQ(last_.find("Identifikation"), std::string::npos) << last_;
  EXPECT_NE(last_.find("Verkado  IMPORT  EXPORT  REPORTS"), std::string::npos) << last_;
  EXPECT_FALSE(fs::exists(shop_ / "SETUP.KEY"));  // used up
  Tmux("send-keys Left Enter");  // "Setup beenden!"
  EndTheTillAgain();
  const std::string log = Log();
  const size_t handedOver = log.find(";MEIER;000;Setup aufgerufen;;");
  ASSERT_NE(handedOver, std::string::npos) << log;
  EXPECT_NE(log.find("Programmstart", handedOver), std::string::npos) << log;
}

TEST_F(SetupEndToEnd, ACashiersCtrlF10MeetsTheIdentification) {
  LoginAndCtrlF10(1, "2000");
  ASSERT_TRUE(WaitFor("Identifikation")) << last_;
  Tmux("send-keys Enter");  // an empty name leaves setup with exit code 3
  EndTheTillAgain();
}

}  // namespace
