// The till end to end: the launcher starts the built Verkado in tmux on a
// prepared demo shop; a cashier logs in, shows and hides the day's figures and
// ends; Ctrl+F10 goes to setup (or, without one, back to the till). The
// screen, the event log and the exit code are checked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/tmux_shop.h"

namespace {

namespace fs = std::filesystem;

class TillEndToEnd : public verkado::testing::TmuxShopTest {
 protected:
  void SetUp() override { PrepareShop("till"); }

  std::string Log() {
    std::ifstream in(shop_ / "SHOPLOG.TXT");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(TillEndToEnd, LoginFiguresTwiceAndEnd) {
  StartTill();
  ASSERT_TRUE(LogIn());
  Tmux("send-keys F6");
  ASSERT_TRUE(WaitForScreen("Ihr heutiger Umsatz:"));
  EXPECT_NE(Screen().find("DM 0.00"), std::string::npos);
  Tmux("send-keys F6");
  ASSERT_TRUE(WaitUntilGone("Ihr heutiger Umsatz:", 5));
  Tmux("send-keys F10");
  ASSERT_TRUE(WaitForScreen("Benutzer  abgemeldet"));
  ASSERT_TRUE(WaitForScreen("till-exit=0"));
  EXPECT_NE(Screen().find("Verkado wurde ordnungsgem\xc3\xa4\xc3\x9f beendet."), std::string::npos);

  const std::string log = Log();
  for (const char* entry : {";Kein Benutzer;000;Programmstart;;", ";MEIER;000;Benutzer angemeldet;;",
                            ";Kein Benutzer;000;Benutzer abgemeldet;;", ";Kein Benutzer;000;Programm beendet;;"}) {
    EXPECT_NE(log.find(entry), std::string::npos) << entry << "\n" << log;
  }
}

// Both states of the launcher, whatever the build holds: a copy of the
// launcher beside the till, once alone and once with a stand-in setup that
// notes its arguments in the shop. Either way the till starts again.
TEST_F(TillEndToEnd, CtrlF10RunsSetupWhereThereIsOneAndThenTheTillAgain) {
  struct Case { const char* name; bool withSetup; };
  for (const Case c : {Case{"without setup", false}, {"with setup", true}}) {
    SCOPED_TRACE(c.name);
    const fs::path bin = shop_ / (std::string("bin-") + (c.withSetup ? "setup" : "alone"));
    fs::create_directories(bin);
    fs::copy_file(launcher_, bin / "verkado-shop");
    fs::create_symlink(build_ / "pos" / "Verkado", bin / "Verkado");
    if (c.withSetup) {
      std::ofstream(bin / "setup") << "#!/bin/sh\necho \"$@\" >> setup-ran.txt\n";
      fs::permissions(bin / "setup", fs::perms::owner_all);
    }
    launcher_ = bin / "verkado-shop";
    fs::remove(shop_ / "setup-ran.txt");

    StartTill();
    ASSERT_TRUE(LogIn());
    Tmux("send-keys C-F10");
    ASSERT_TRUE(WaitForScreen("Benutzer  abgemeldet"));
    ASSERT_TRUE(WaitUntilGone("Benutzer  abgemeldet"));
    ASSERT_TRUE(WaitForScreen("MODUS:Kasse"));  // the till again
    std::ifstream ran(shop_ / "setup-ran.txt");
    std::string args;
    std::getline(ran, args);
    EXPECT_EQ(args, c.withSetup ? "/master" : "");
    Tmux("send-keys Enter");
    ASSERT_NO_FATAL_FAILURE(LeaveTheUserList());
    Tmux("send-keys F10");
    ASSERT_TRUE(WaitForScreen("till-exit=0", 20));
    KillServer();
    const std::string log = Log();
    const size_t setupCalled = log.rfind(";MEIER;000;Setup aufgerufen;;");
    ASSERT_NE(setupCalled, std::string::npos) << log;
    EXPECT_NE(log.find("Programmstart", setupCalled), std::string::npos) << log;
    // The Esc in the user list, whose message the screen polls need not catch.
    EXPECT_NE(log.find(";100;Benutzer ohne Anmeldung;;", setupCalled), std::string::npos) << log;
  }
}

}  // namespace
