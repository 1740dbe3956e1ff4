// End-to-end tests in a tmux server of the test's own: sending keys, reading
// the screen and waiting for it; and a demo shop in a temporary directory in
// which the launcher runs the till.
#pragma once
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/paths.h"

namespace verkado::testing {

class TmuxTest : public ::testing::Test {
 protected:
  // `name` keeps the socket of one test program apart from another's;
  // `options` are further lines of the server's configuration.
  void StartServer(const std::string& name, const std::string& options = "") {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux not installed";
    const char* build = std::getenv("VERKADO_BUILD_DIR");
    build_ = std::filesystem::path(build != nullptr ? std::string(build) : BuildDir());
    socket_ = "verkado_" + name + "_" + std::to_string(getpid());
    NewServerName();
    config_ = std::filesystem::temp_directory_path() / (socket_ + ".conf");
    std::ofstream(config_) << "set -g default-terminal tmux-256color\n"
                              "set -g xterm-keys on\n"
                              "set -g status off\n"
                           << options;
  }

  void TearDown() override {
    if (!server_.empty()) KillServer();
    if (!config_.empty()) std::filesystem::remove(config_);
  }

  std::string Tmux(const std::string& args) {
    return Output("tmux -L " + server_ + " -f " + Quoted(config_.string()) + " " + args);
  }

  // kill-server returns before the server has gone; a command sent to its
  // socket meanwhile meets the dying server ("server exited unexpectedly").
  // So the next session always gets a server under a name of its own.
  void KillServer() {
    Tmux("kill-server 2>/dev/null");
    NewServerName();
  }

  // Runs `command` in a new session; the pane stays after the end and shows
  // "<exitTag>=<exit code>".
  void StartSession(const std::string& command, const std::string& exitTag, int width = 100,
                    int height = 30) {
    const std::string inner = command + "; echo " + exitTag + "=$?; sleep 60";
    Tmux("new-session -d -x " + std::to_string(width) + " -y " + std::to_string(height) + " " +
         Quoted(inner));
  }

  std::string Screen() { return Tmux("capture-pane -p"); }

  // Polls the screen for at most `seconds` until `shown` holds; the last
  // screen is in the failure message.
  ::testing::AssertionResult WaitForScreen(const std::function<bool(const std::string&)>& shown,
                                           const std::string& what, int seconds = 15) {
    std::string screen;
    for (int i = 0; i < seconds * 20; ++i) {
      screen = Screen();
      if (shown(screen)) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ::testing::AssertionFailure() << what << ", but the screen is:\n" << screen;
  }
  ::testing::AssertionResult WaitForScreen(const std::string& text, int seconds = 15) {
    return WaitForScreen([&](const std::string& s) { return s.find(text) != std::string::npos; },
                         "no \"" + text + "\" on the screen", seconds);
  }
  static std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Polls the file for at most `seconds` until it holds `text`.
  ::testing::AssertionResult FileHolds(const std::filesystem::path& path, const std::string& text,
                                       int seconds = 8) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (ReadAll(path).find(text) != std::string::npos) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ::testing::AssertionFailure() << path << " does not hold \"" << text << "\":\n" << ReadAll(path);
  }

  ::testing::AssertionResult WaitUntilGone(const std::string& text, int seconds = 15) {
    return WaitForScreen([&](const std::string& s) { return s.find(text) == std::string::npos; },
                         "\"" + text + "\" stays on the screen", seconds);
  }

  // Esc in the demo till's user list, then the main screen without a user.
  // Waits for the state after "Unbekannter Benutzer" rather than for the
  // message itself: at a faster clock it may stand too briefly for a poll on
  // a loaded machine. Once the list is gone the Esc has been read, so the
  // next key cannot run into its escape sequence.
  void LeaveTheUserList() {
    ASSERT_TRUE(WaitForScreen("NAME :Meier"));
    Tmux("send-keys Escape");
    ASSERT_TRUE(WaitForScreen(
        [](const std::string& s) {
          return s.find("NAME :Meier") == std::string::npos &&
                 s.find("Unbekannter Benutzer") == std::string::npos;
        },
        "the user list or its message stays"));
  }

  // The demo till after setup: the mode choice, the user list, Esc, F10, its end.
  void EndTheTillAgain() {
    ASSERT_TRUE(WaitForScreen("MODUS:Kasse", 30));
    Tmux("send-keys Enter");
    ASSERT_NO_FATAL_FAILURE(LeaveTheUserList());
    Tmux("send-keys F10");
    ASSERT_TRUE(WaitForScreen("till-exit=0", 30));
  }

  // The variables that run the programs' clock `rate` times as fast
  // (platform/clock.h); every program of the run shares one start of it.
  static std::string ClockEnv(int rate = kClockRate) {
    return "VERKADO_TEST_CLOCK_RATE=" + std::to_string(rate) +
           " VERKADO_TEST_CLOCK_START=" + std::to_string(std::time(nullptr)) + " ";
  }
  // Fast enough to spare most of the waiting, slow enough that a message of
  // 2 s stays half a second for the screen polls to see.
  static constexpr int kClockRate = 4;

  std::filesystem::path build_, config_;
  std::string socket_;  // names this test's files; stays for the whole test

 private:
  void NewServerName() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    server_ = socket_ + "_" + std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
  }
  std::string server_;
};

class TmuxShopTest : public TmuxTest {
 protected:
  // A demo shop of its own, prepared as a new user prepares one.
  void PrepareShop(const std::string& name) {
    StartServer(name);
    if (IsSkipped()) return;
    launcher_ = build_ / "tools" / "verkado-shop";
    ASSERT_TRUE(std::filesystem::exists(launcher_)) << launcher_;
    shop_ = std::filesystem::temp_directory_path() / socket_;
    std::filesystem::remove_all(shop_);
    const std::string prepare =
        Quoted((build_ / "tools" / "prepare-shop").string()) + " --demo " + Quoted(shop_.string());
    ASSERT_EQ(std::system((prepare + " >/dev/null").c_str()), 0);
  }

  void TearDown() override {
    TmuxTest::TearDown();
    if (!shop_.empty()) std::filesystem::remove_all(shop_);
  }

  // Starts the till through the launcher; `env` adds variables ("NAME=value ").
  // The programs' clock runs `clockRate` times as fast, so that their pauses
  // do not hold the test up.
  void StartTill(const std::string& env = "", int clockRate = kClockRate) {
    StartSession("env TERM=tmux-256color LANG=C.UTF-8 " + ClockEnv(clockRate) + env +
                     Quoted(launcher_.string()) + " " + Quoted(shop_.string()),
                 "till-exit");
  }

  // The demo shop keeps stock, so the login first offers the working mode.
  ::testing::AssertionResult LogIn(const std::string& code = "1000") {
    if (auto shown = WaitForScreen("MODUS:Kasse"); !shown) return shown;
    Tmux("send-keys Enter");
    if (auto shown = WaitForScreen("NAME :Meier"); !shown) return shown;
    Tmux("send-keys Enter");
    if (auto shown = WaitForScreen("CODE :"); !shown) return shown;
    Tmux("send-keys " + code + " Enter");
    return WaitForScreen("BENUTZER:MEIER");
  }

  std::filesystem::path launcher_, shop_;
};

}  // namespace verkado::testing
