// The report store: a new document each time, lines cut to 75, fixed positions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "common/records.h"
#include "common/reportstore.h"
#include "platform/files.h"
#include "tests/support/shop_files.h"
#include "tests/support/temp_dir.h"

namespace verkado {
namespace {

using testing::TempDir;

// Returns the text of each record in the report store, in file order.
std::vector<std::string> StoredLines() {
  std::vector<std::string> lines;
  for (const auto& r : testing::ReadRecords<ReportLineRecord>(files::kReportStore)) lines.push_back(r.text);
  return lines;
}

// The second StartReport drops "alt". Lines over 75 characters are cut to 75, an empty line is
// kept, and AddReportLines appends its lines in order.
TEST(ReportStore, EachDocumentReplacesTheLastAndLongLinesAreCut) {
  TempDir shop;
  StartReport();
  AddReportLine("alt");
  EndReport();
  StartReport();
  AddReportLine(std::string(75, 'a') + std::string(25, 'b'));
  AddReportLine("");
  const std::vector<std::string> more = {"eins", std::string(80, 'c')};
  AddReportLines(more);
  EndReport();
  EXPECT_EQ(StoredLines(),
            (std::vector<std::string>{std::string(75, 'a'), "", "eins", std::string(75, 'c')}));
}

// Putting at 3 on an empty report fills 0 to 2 with empty lines, and the next added line goes to
// 4; later puts overwrite positions 1 and 3.
TEST(ReportStore, FixedPositionsAndLinesAfterThem) {
  TempDir shop;
  StartReport();
  PutReportLine(3, "Titel");
  AddReportLine("danach");
  PutReportLine(1, "Kopf");
  PutReportLine(3, "Neuer Titel");
  EndReport();
  EXPECT_EQ(StoredLines(), (std::vector<std::string>{"", "Kopf", "", "Neuer Titel", "danach"}));
}

// With a directory standing at REPORTS.SDB, every call still returns and the directory stays.
TEST(ReportStore, AStoreThatCannotBeCreatedTakesNoLines) {
  TempDir shop;
  std::filesystem::create_directory("REPORTS.SDB");
  StartReport();
  AddReportLine("x");
  PutReportLine(2, "y");
  AddReportLines(std::vector<std::string>{"z"});
  EndReport();
  EXPECT_TRUE(std::filesystem::is_directory("REPORTS.SDB"));
}

}  // namespace
}  // namespace verkado
