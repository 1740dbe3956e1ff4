// Shared set-up of the report tests: a temporary shop, the headless console,
// a fixed clock (20.06.2000 14:30), and helpers to write the input files and
// read the report store back.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "common/records.h"
#include "common/reportstore.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tests/screen/screen_fixture.h"
#include "tests/support/shop_files.h"
#include "tests/support/temp_dir.h"
#include "tests/support/paths.h"

namespace verkado::testing {

inline CashBookRecord Booking(std::string text, double amount, int quantity, int vat,
                              std::string date = "20.06.2000", std::string sign = "ANNA") {
  CashBookRecord c;
  c.bookingNumber = "00000001/2000";
  c.amount = amount;
  c.quantity = static_cast<int16_t>(quantity);
  c.vatRate = static_cast<int16_t>(vat);
  c.text = std::move(text);
  c.sign = std::move(sign);
  c.date = std::move(date);
  c.time = "10:00";
  c.receiptNumber = "0000001020062000";
  return c;
}

// An article name as a report lists it: 30 characters, blank-filled.
inline std::string Name30(std::string name) {
  name.resize(30, ' ');
  return name;
}

inline UserRecord User(std::string number, std::string firstName, std::string name) {
  return {std::move(number), std::move(firstName), std::move(name), "code"};
}

inline std::vector<std::string> StoreLines() {
  std::vector<std::string> lines;
  for (const auto& r : ReadRecords<ReportLineRecord>(files::kReportStore)) lines.push_back(r.text);
  return lines;
}

// The store as one text, a line end after each line: the golden-file form.
inline std::string StoreText() {
  std::string text;
  for (const std::string& line : StoreLines()) text += line + "\n";
  return text;
}

// Whether screen row y shows `expected` from screen column x.
inline ::testing::AssertionResult RowShows(int x, int y, std::string_view expected) {
  const std::string seen = platform::RowText(y).substr(static_cast<size_t>(x - 1), expected.size());
  if (seen == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << y << " shows \"" << seen << "\"";
}

inline std::string Golden(const std::string& name) {
  std::ifstream in(verkado::testing::SourceDir() + "/tests/reports/golden/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ReportTest : public verkado::test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    platform::DateTime now;
    now.year = 2000;
    now.month = 6;
    now.day = 20;
    now.hour = 14;
    now.minute = 30;
    platform::testclock::Set(now);
  }
  void TearDown() override {
    ::unsetenv("VERKADO_LPT1");
    ScreenTest::TearDown();
  }
  // Printing goes to a file of the shop directory.
  std::string PrintToFile() {
    const std::string path = dir_.path + "/lpt1.out";
    ::setenv("VERKADO_LPT1", path.c_str(), 1);
    return path;
  }
  TempDir dir_;
};

}  // namespace verkado::testing
