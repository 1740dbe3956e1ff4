// Shared set-up of the message tests: a temporary shop directory made
// current, the headless console in the till's work window, a fixed clock.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "tests/support/shop_files.h"
#include "tests/support/temp_dir.h"

namespace verkado::newstest {

using testing::ReadRecords;
using testing::WriteRecords;

// The messages file every news test reads and writes.
constexpr std::string_view kFile = "Nbase.SDB";

class NewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::headless::Reset();
    platform::headless::SetIdlePollLimit(10'000);
    platform::testsound::Record(true);
    platform::Window(2, 2, 77, 23);
    SetClock(10, 3, 2001, 9, 5);
  }
  void TearDown() override {
    platform::testsound::Record(false);
    platform::testclock::Release();
  }

  static void SetClock(int day, int month, int year, int hour = 9, int minute = 5,
                       int stepHundredths = 0) {
    platform::DateTime t;
    t.day = day;
    t.month = month;
    t.year = year;
    t.hour = hour;
    t.minute = minute;
    platform::testclock::Set(t, stepHundredths);
  }

  static MessageRecord Message(std::string recipient, std::string line1, int read = 0,
                               std::string sender = "BERND") {
    MessageRecord m;
    m.sender = std::move(sender);
    m.recipient = std::move(recipient);
    m.date = "01.03.2001";
    m.time = "08.15";
    m.read = static_cast<uint8_t>(read);
    m.line1 = std::move(line1);
    return m;
  }

  // `len` characters of screen row y from screen column x.
  static std::string ScreenText(int x, int y, int len) {
    return platform::RowText(y).substr(static_cast<size_t>(x - 1), static_cast<size_t>(len));
  }
  // Text at window column x, row y (the work window starts at screen 2,2).
  static std::string WindowText(int x, int y, int len) { return ScreenText(x + 1, y + 1, len); }

  testing::TempDir shop;
};

}  // namespace verkado::newstest
