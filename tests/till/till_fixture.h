// A fresh shop directory, the headless console, a fixed clock and silent
// tones for every till test, and helpers to read what the till left behind.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/records.h"
#include "platform/clock.h"
#include "tests/support/shop_files.h"
#include "tests/support/temp_dir.h"

namespace tilltest {

using verkado::testing::ReadRecords;
using verkado::testing::TextLines;
using verkado::testing::WriteRecords;

// The two cashiers most tests log in with.
inline const std::vector<verkado::UserRecord> kUsers = {{"0", "Anna", "Meier", "1000"},
                                                        {"1", "Bernd", "Schulz", "2000"}};

// A cell attribute: foreground in the low nibble, background above it.
inline unsigned char Attr(int fg, int bg) { return static_cast<unsigned char>(fg | (bg << 4)); }

class TillTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  // "Verkado.EXE" and "egavga.bgi" as a prepared shop has them.
  static void PrepareShop(bool graphics = true);
  static void WriteUsers(const std::vector<verkado::UserRecord>& users);
  static void Touch(const std::string& name, const std::string& text = "x");
  // Log lines without date and time: "user;code;action;data;".
  static std::vector<std::string> LogEntries();
  static std::vector<verkado::TimeRecord> TimeRecords();
  // Screen row (1-based screen coordinates) as text.
  static std::string Row(int y);
  static void SetClock(int hour, int minute);
  int Run(std::vector<std::string> args = {});
  // Keys for: pick the first user of the list, type the code, Enter.
  static void PushLogin(const std::string& code, int downs = 0);

 private:
  verkado::testing::TempDir shop_;  // current for the whole test
};

}  // namespace tilltest
