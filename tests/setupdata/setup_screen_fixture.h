// Screen tests of the setup data functions: a temporary shop, a fresh
// headless screen with the work window of the menu, a fixed clock.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/sound.h"
#include "tests/support/shop_files.h"

namespace verkado::testing {

class SetupScreenTest : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    platform::headless::Reset();
    platform::headless::SetIdlePollLimit(10'000);
    platform::testsound::Record(true);
    platform::testclock::Set({2001, 3, 5, 9, 7, 3, 4, 1}, 1);
    // The work window an action runs in.
    platform::Window(2, 3, 77, 23);
    platform::TextBackground(platform::LightGray);
    platform::TextColor(platform::Black);
    platform::ClrScr();
  }
  void TearDown() override {
    platform::testsound::Clear();
    platform::testsound::Record(false);
    platform::testclock::Release();
  }
  static void Keys(std::string_view typed) { platform::headless::PushKeys(typed); }
  static void Extended(unsigned char scan) { platform::headless::PushExtended(scan); }
  static void Esc() { platform::headless::PushKey(27); }
};

// `len` characters at window column x, row y of the work window.
inline std::string WorkText(int x, int y, size_t len) {
  return platform::RowText(y + 2).substr(static_cast<size_t>(x), len);
}
inline unsigned char WorkAttr(int x, int y) { return platform::CellAt(x + 1, y + 2).attr; }

}  // namespace verkado::testing
