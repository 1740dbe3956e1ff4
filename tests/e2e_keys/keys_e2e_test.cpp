// The terminal backend end to end: keytest runs in tmux, keys go in through
// send-keys and their DOS codes must come out on the screen; then the exit
// code, the restored terminal, and a too-small terminal growing.
#include <signal.h>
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
#include <string>
#include <thread>

namespace {

using verkado::testing::Output;
using verkado::testing::Quoted;

namespace fs = std::filesystem;

// Fixture that starts a tmux server named "keys" with tmux's extended-keys option on. SetUp stops
// early when IsSkipped() reports true, so it only requires the keytest binary under the build's
// tools directory when the server is up.
class KeysEndToEnd : public verkado::testing::TmuxTest {
 protected:
  void SetUp() override {
    StartServer("keys", "set -g extended-keys on\n");
    if (IsSkipped()) return;
    keytest_ = build_ / "tools" / "keytest";
    ASSERT_TRUE(fs::exists(keytest_)) << keytest_;
  }

  // `options` is appended right after the quoted path, so it must begin with a space, as in "
  // --glyphs". The pane shows "keytest-exit=<code>" once keytest ends.
  void Start(int width, int height, const std::string& term = "tmux-256color",
             const std::string& options = "") {
    StartSession("env TERM=" + term + " LANG=C.UTF-8 " + Quoted(keytest_.string()) + options, "keytest-exit",
                 width, height);
  }

  fs::path keytest_;
};

TEST_F(KeysEndToEnd, KeysArriveAsDosCodesAndTheTerminalIsRestored) {
  Start(100, 30);
  ASSERT_TRUE(WaitForScreen("bereit"));
  struct Case { std::string keys; std::string codes; };
  const Case cases[] = {
      {"F1", "0 59"},    {"F2", "0 60"},    {"F3", "0 61"},       {"F4", "0 62"},
      {"F5", "0 63"},    {"F6", "0 64"},    {"F7", "0 65"},       {"F8", "0 66"},
      {"F9", "0 67"},    {"F10", "0 68"},   {"C-F1", "0 94"},     {"C-F2", "0 95"},
      {"C-F7", "0 100"}, {"C-F10", "0 103"}, {"Up", "0 72"},      {"Down", "0 80"},
      {"Left", "0 75"},  {"Right", "0 77"}, {"BSpace", "8"},      {"Escape", "27"},
      {"Tab", "9"},      {"Enter", "13"},   {"-l \xc3\xa4", "132"}, {"C-c", "3"},
  };
  int count = 0;
  for (const Case& c : cases) {
    Tmux("send-keys " + c.keys);
    // `count` numbers the lines keytest prints, one per key. F1, the first case, must show "\n1: 0
    // 59\n"; the newlines on both sides keep "1: 0 59" from matching inside "11: 0 59". A key that
    // prints nothing puts every later line off by one, so all following checks fail.
    const std::string expected = "\n" + std::to_string(++count) + ": " + c.codes + "\n";
    EXPECT_TRUE(WaitForScreen(expected)) << c.keys << " should give " << c.codes;
  }
  Tmux("send-keys q");
  ASSERT_TRUE(WaitForScreen("keytest-exit=0"));
  // Back on the shell's screen: the program's cells went with its screen.
  const std::string after = Screen();
  // Neither the ready text nor the first key line may stay on the shell's screen after exit.
  EXPECT_EQ(after.find("bereit"), std::string::npos) << after;
  EXPECT_EQ(after.find("1: 0 59"), std::string::npos) << after;
}

TEST_F(KeysEndToEnd, GlyphsAndColoursReachTheTerminal) {
  struct Case { std::string term, colours; };
  // Sixteen foregrounds where the terminal has them (93 bright yellow),
  // bold yellow where it has eight.
  const Case cases[] = {{"tmux-256color", "\x1b[93m\x1b[44m"}, {"linux", "\x1b[1m\x1b[33m\x1b[44m"}};
  for (const Case& c : cases) {
    Start(100, 30, c.term, " --glyphs");
    ASSERT_TRUE(WaitForScreen("bereit"));
    // The -e flag keeps escape sequences in the capture, so colour codes can be matched.
    const std::string screen = Tmux("capture-pane -p -e");
    const std::string glyphs =
        "\u263a\u2191\u2193\u2190\u2302\u2554\u2550\u2557\u00e4\u00df\u2591\u2588\u00a0|";
    // The colour codes must come directly before the glyph row, with nothing between them.
    EXPECT_NE(screen.find(c.colours + glyphs), std::string::npos) << c.term << "\n" << screen;
    EXPECT_NE(screen.find("\x1b[5m"), std::string::npos) << c.term << "\n" << screen;
    Tmux("send-keys q");
    EXPECT_TRUE(WaitForScreen("keytest-exit=0"));
    // The server is killed after each case, so the next Start begins in a fresh session with the
    // other TERM.
    KillServer();
  }
}

TEST_F(KeysEndToEnd, SmallTerminalShowsHintUntilItGrows) {
  Start(60, 20);
  // At 60x20 the window is under the 80x25 minimum named in the hint.
  ASSERT_TRUE(WaitForScreen("Bitte das Terminal auf mindestens 80x25 Zeichen vergr\xc3\xb6\xc3\x9f" "ern"));
  Tmux("resize-window -x 100 -y 30");
  ASSERT_TRUE(WaitForScreen("bereit"));
  EXPECT_EQ(Screen().find("Bitte"), std::string::npos);
  Tmux("send-keys F12");
  // Numbering starts at 1 here, because F12 is the first key after the window grows.
  EXPECT_TRUE(WaitForScreen("\n1: 0 134\n"));
  Tmux("send-keys q");
  EXPECT_TRUE(WaitForScreen("keytest-exit=0"));
}

TEST_F(KeysEndToEnd, SignalsRestoreAndExitWith128PlusSignal) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    Start(100, 30);
    ASSERT_TRUE(WaitForScreen("bereit"));
    // The pane's shell started keytest: signal exactly that child.
    const std::string shell = Tmux("display-message -p '#{pane_pid}'");
    const std::string pid =
        Output("pgrep -P " + std::to_string(std::atoi(shell.c_str())) + " -x keytest");
    // A failed lookup gives atoi 0, and kill(0, sig) would signal the whole process group, so a
    // positive pid is required first.
    ASSERT_GT(std::atoi(pid.c_str()), 0) << shell;
    ASSERT_EQ(kill(std::atoi(pid.c_str()), sig), 0);
    // For SIGTERM (15) the pane must show keytest-exit=143.
    ASSERT_TRUE(WaitForScreen("keytest-exit=" + std::to_string(128 + sig))) << sig;
    EXPECT_EQ(Screen().find("bereit"), std::string::npos) << sig;
    KillServer();
  }
}

}  // namespace
