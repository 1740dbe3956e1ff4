// The till end to end: the launcher starts the built Verkado in tmux on a
// prepared demo shop; a cashier logs in, shows and hides the day's figures and
// ends; the screen, the event log and the exit code are checked.
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/tmux_shop.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using verkado::testing::Output;
using verkado::testing::Quoted;

namespace fs = std::filesystem;

class TillEndToEnd : public verkado::testing::TmuxShopTest {
 protected:
  void SetUp() override {
    PrepareShop("till");
    setup_ = build_ / "setup" / "setup";
  }

  void Start() { StartTill(); }

  // Polls the screen for up to `seconds`; the status lines and the logout
  // message take their time.
  bool WaitForText(const std::string& text, std::string* last, int seconds = 15,
                   bool present = true) {
    std::string screen;
    for (int i = 0; i < seconds * 20; ++i) {
      screen = Screen();
      if ((screen.find(text) != std::string::npos) == present) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    *last = screen;
    return false;
  }

  std::string Log() {
    std::ifstream in(shop_ / "SHOPLOG.TXT");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  fs::path setup_;
};

TEST_F(TillEndToEnd, LoginFiguresTwiceAndEnd) {
  Start();
  std::string last;
  ASSERT_TRUE(WaitForText("NAME :Meier", &last)) << last;
  Tmux("send-keys Enter");
  ASSERT_TRUE(WaitForText("CODE :", &last)) << last;
  Tmux("send-keys 1000 Enter");
  ASSERT_TRUE(WaitForText("BENUTZER:MEIER", &last)) << last;
  Tmux("send-keys F6");
  ASSERT_TRUE(WaitForText("Ihr heutiger Umsatz:", &last)) << last;
  EXPECT_NE(Screen().find("DM 0.00"), std::string::npos);
  Tmux("send-keys F6");
  ASSERT_TRUE(WaitForText("Ihr heutiger Umsatz:", &last, 5, false)) << last;
  Tmux("send-keys F10");
  ASSERT_TRUE(WaitForText("Benutzer  abgemeldet", &last)) << last;
  ASSERT_TRUE(WaitForText("till-exit=0", &last)) << last;
  EXPECT_NE(Screen().find("Verkado wurde ordnungsgem\xc3\xa4\xc3\x9f beendet."), std::string::npos);

  const std::string log = Log();
  for (const char* entry : {";Kein Benutzer;000;Programmstart;;", ";MEIER;000;Benutzer angemeldet;;",
                            ";Kein Benutzer;000;Benutzer abgemeldet;;", ";Kein Benutzer;000;Programm beendet;;"}) {
    EXPECT_NE(log.find(entry), std::string::npos) << entry << "\n" << log;
  }
}

TEST_F(TillEndToEnd, CtrlF10EndsAndTheLauncherStartsTheTillAgain) {
  if (fs::exists(setup_)) GTEST_SKIP() << "setup is built: it would take over the terminal here";
  Start();
  std::string last;
  ASSERT_TRUE(WaitForText("NAME :Meier", &last)) << last;
  Tmux("send-keys Enter 1000 Enter");
  ASSERT_TRUE(WaitForText("BENUTZER:MEIER", &last)) << last;
  Tmux("send-keys C-F10");
  ASSERT_TRUE(WaitForText("Benutzer  abgemeldet", &last)) << last;
  ASSERT_TRUE(WaitForText("Benutzer  abgemeldet", &last, 15, false)) << last;
  // Without a setup program the launcher says so and starts the till again;
  // the configuration written at the first start now offers the mode choice.
  ASSERT_TRUE(WaitForText("MODUS:Kasse", &last)) << last;
  Tmux("send-keys Enter");
  ASSERT_TRUE(WaitForText("NAME :Meier", &last)) << last;
  Tmux("send-keys Escape");
  ASSERT_TRUE(WaitForText("Unbekannter Benutzer", &last)) << last;
  ASSERT_TRUE(WaitForText("Unbekannter Benutzer", &last, 5, false)) << last;
  Tmux("send-keys F10");
  ASSERT_TRUE(WaitForText("till-exit=0", &last, 20)) << last;
  const std::string log = Log();
  EXPECT_NE(log.find(";MEIER;000;Setup aufgerufen;;"), std::string::npos) << log;
  EXPECT_NE(log.find("Programmstart", log.find("Setup aufgerufen")), std::string::npos) << log;
}

}  // namespace
