// End-to-end tests of the till: a demo shop in a temporary directory and a
// tmux server of the test's own in which the launcher runs it.
#pragma once
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/process.h"

namespace verkado::testing {

class TmuxShopTest : public ::testing::Test {
 protected:
  // `name` keeps the socket and shop of one test program apart from another's.
  void PrepareShop(const std::string& name) {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux not installed";
    const char* build = std::getenv("VERKADO_BUILD_DIR");
    build_ = std::filesystem::path(build != nullptr ? build : VERKADO_BUILD_DIR);
    launcher_ = build_ / "tools" / "verkado-shop";
    ASSERT_TRUE(std::filesystem::exists(launcher_)) << launcher_;
    socket_ = "verkado_" + name + "_" + std::to_string(getpid());
    shop_ = std::filesystem::temp_directory_path() / socket_;
    std::filesystem::remove_all(shop_);
    const std::string prepare =
        Quoted((build_ / "tools" / "prepare-shop").string()) + " --demo " + Quoted(shop_.string());
    ASSERT_EQ(std::system((prepare + " >/dev/null").c_str()), 0);
    config_ = std::filesystem::temp_directory_path() / (socket_ + ".conf");
    std::ofstream(config_) << "set -g default-terminal tmux-256color\n"
                              "set -g xterm-keys on\n"
                              "set -g status off\n";
  }

  void TearDown() override {
    if (!socket_.empty()) Tmux("kill-server 2>/dev/null");
    if (!config_.empty()) std::filesystem::remove(config_);
    if (!shop_.empty()) std::filesystem::remove_all(shop_);
  }

  std::string Tmux(const std::string& args) {
    return Output("tmux -L " + socket_ + " -f " + Quoted(config_.string()) + " " + args);
  }

  // Starts the till through the launcher; `env` adds variables ("NAME=value ").
  // The pane stays after the end and shows the exit code.
  void StartTill(const std::string& env = "") {
    const std::string inner = "env TERM=tmux-256color LANG=C.UTF-8 " + env + Quoted(launcher_.string()) +
                              " " + Quoted(shop_.string()) + "; echo till-exit=$?; sleep 60";
    Tmux("new-session -d -x 100 -y 30 " + Quoted(inner));
  }

  std::string Screen() { return Tmux("capture-pane -p"); }

  static std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Polls the screen for a few seconds at most.
  ::testing::AssertionResult ShowsText(const std::string& text, int seconds = 8) {
    std::string screen;
    for (int i = 0; i < seconds * 20; ++i) {
      screen = Screen();
      if (screen.find(text) != std::string::npos) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ::testing::AssertionFailure() << "no \"" << text << "\" on the screen:\n" << screen;
  }

  ::testing::AssertionResult FileHolds(const std::filesystem::path& path, const std::string& text,
                                       int seconds = 8) {
    for (int i = 0; i < seconds * 20; ++i) {
      if (ReadAll(path).find(text) != std::string::npos) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ::testing::AssertionFailure() << path << " does not hold \"" << text << "\":\n" << ReadAll(path);
  }

  std::filesystem::path build_, launcher_, shop_, config_;
  std::string socket_;
};

}  // namespace verkado::testing
