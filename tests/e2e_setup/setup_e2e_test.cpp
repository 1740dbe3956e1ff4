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
    ASSERT_TRUE(fs::exists(build_ / "setup" / "setup"));
  }

  void LoginAndCtrlF10(int downs, const std::string& code) {
    StartTill();
    ASSERT_TRUE(WaitForScreen("MODUS:Kasse"));  // the demo shop keeps stock
    Tmux("send-keys Enter");
    ASSERT_TRUE(WaitForScreen("NAME :Meier"));
    for (int i = 0; i < downs; ++i) Tmux("send-keys Down");
    Tmux("send-keys Enter");
    ASSERT_TRUE(WaitForScreen("CODE :"));
    Tmux("send-keys " + code + " Enter");
    ASSERT_TRUE(WaitForScreen("BENUTZER:"));
    Tmux("send-keys C-F10");
    ASSERT_TRUE(WaitForScreen("Benutzer  abgemeldet"));
  }

  std::string Log() { return ReadAll(shop_ / "SHOPLOG.TXT"); }
};

TEST_F(SetupEndToEnd, MastersCtrlF10GoesStraightToTheMenuAndBack) {
  ASSERT_NO_FATAL_FAILURE(LoginAndCtrlF10(0, "1000"));
  ASSERT_TRUE(WaitForScreen("Setup 2.02"));
  const std::string menu = Screen();
  EXPECT_EQ(menu.find("Identifikation"), std::string::npos) << menu;
  EXPECT_NE(menu.find("Verkado  IMPORT  EXPORT  REPORTS"), std::string::npos) << menu;
  EXPECT_FALSE(fs::exists(shop_ / "SETUP.KEY"));  // used up
  Tmux("send-keys Left Enter");  // "Setup beenden!"
  ASSERT_NO_FATAL_FAILURE(EndTheTillAgain());
  const std::string log = Log();
  const size_t handedOver = log.find(";MEIER;000;Setup aufgerufen;;");
  ASSERT_NE(handedOver, std::string::npos) << log;
  const size_t again = log.find("Programmstart", handedOver);
  ASSERT_NE(again, std::string::npos) << log;
  EXPECT_NE(log.find(";100;Benutzer ohne Anmeldung;;", again), std::string::npos) << log;
}

TEST_F(SetupEndToEnd, ACashiersCtrlF10MeetsTheIdentification) {
  ASSERT_NO_FATAL_FAILURE(LoginAndCtrlF10(1, "2000"));
  ASSERT_TRUE(WaitForScreen("Identifikation"));
  Tmux("send-keys Enter");  // an empty name leaves setup with exit code 3
  ASSERT_NO_FATAL_FAILURE(EndTheTillAgain());
}

}  // namespace
