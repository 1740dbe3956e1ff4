// Shared set-up of the toolkit tests: a fresh headless screen, recorded tones,
// default settings, and helpers to read cells back.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "common/settings.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/sound.h"

namespace verkado::test {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::Reset();
    platform::headless::SetIdlePollLimit(10'000);
    platform::testsound::Record(true);
    platform::testsound::Clear();
    settings() = Settings{};
  }
  void TearDown() override {
    platform::testsound::Clear();
    platform::testsound::Record(false);
    platform::testclock::Release();
  }
};

// `len` characters of screen row y from screen column x.
inline std::string ScreenText(int x, int y, int len) {
  return platform::RowText(y).substr(static_cast<std::size_t>(x - 1),
                                     static_cast<std::size_t>(len));
}

inline unsigned char Attr(int x, int y) { return platform::CellAt(x, y).attr; }

constexpr unsigned char MakeAttr(int text, int background) {
  return static_cast<unsigned char>((background << 4) | text);
}

// The block-letter notation of the glyph tables: F full, U upper half,
// L lower half, "." blank.
inline std::string Blocks(std::string_view pattern) {
  std::string out;
  for (const char c : pattern) {
    if (c == 'F') out += '\xdb';
    else if (c == 'U') out += '\xdf';
    else if (c == 'L') out += '\xdc';
    else if (c == '.') out += ' ';
    else out += c;
  }
  return out;
}

}  // namespace verkado::test
