// A temporary shop directory, the headless console, a running test clock and
// recorded tones for every setup screen test, and helpers to read what setup
// left on the screen and on disk.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "tests/support/shop_files.h"
#include "tests/support/temp_dir.h"

namespace setuptest {

using verkado::testing::ReadRecords;
using verkado::testing::TextLines;
using verkado::testing::WriteRecords;

// The master (record 0) and one cashier.
inline const std::vector<verkado::UserRecord> kUsers = {{"0", "Anna", "Meier", "1000"},
                                                        {"1", "Bernd", "Schulz", "2000"}};

// A test name made of `text`: letters and digits kept, every run of other
// characters one "_" (gtest names allow nothing else).
inline std::string ReadableName(std::string_view text) {
  std::string name;
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain) name += c;
    else if (!name.empty() && name.back() != '_') name += '_';
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "_" : name;
}

inline unsigned char Attr(int fg, int bg) { return static_cast<unsigned char>(fg | (bg << 4)); }

class SetupTest : public ::testing::Test {
 public:
  void SetUp() override;
  void TearDown() override;

  static void WriteUsers(const std::vector<verkado::UserRecord>& users);
  static std::vector<verkado::UserRecord> Users();
  static void WriteArticles(const std::vector<verkado::ArticleRecord>& articles);
  static std::vector<verkado::ArticleRecord> Articles();
  // Runs setup; -1 when the keys ran out before it ended. The held files
  // are closed afterwards, as at the end of the process.
  static int Run(std::vector<std::string> args = {});
  // Screen row y (1-based) as text, and `len` characters of it from column x.
  static std::string Row(int y);
  static std::string Text(int x, int y, int len);
  // Keys: the typed text, then Enter.
  static void Type(const std::string& text);
  static void Arrow(unsigned char scan, int times = 1);
  // The master's name and code.
  static void PushIdentification();

 private:
  verkado::testing::TempDir dir_;
};

}  // namespace setuptest
