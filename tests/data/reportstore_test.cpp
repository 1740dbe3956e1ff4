// The report store: a new document each time, lines cut to 75, fixed positions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "common/records.h"
#include "common/reportstore.h"
#include "platform/files.h"
#include "tests/data/tempshop.h"

namespace verkado {
namespace {

using testing::TempShop;

std::vector<std::string> StoredLines() {
  dos::RecordFile f;
  EXPECT_TRUE(f.Open(files::kReportStore, ReportLineRecord::kSize));
  std::vector<std::string> lines;
  std::array<uint8_t, ReportLineRecord::kSize> bytes{};
  for (int64_t i = 0; i < f.Count(); ++i) {
    f.Read(i, bytes);
    lines.push_back(Decode<ReportLineRecord>(bytes).text);
  }
  return lines;
}

TEST(ReportStore, EachDocumentReplacesTheLastAndLongLinesAreCut) {
  TempShop shop;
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

TEST(ReportStore, FixedPositionsAndLinesAfterThem) {
  TempShop shop;
  StartReport();
  PutReportLine(3, "Titel");
  AddReportLine("danach");
  PutReportLine(1, "Kopf");
  PutReportLine(3, "Neuer Titel");
  EndReport();
  EXPECT_EQ(StoredLines(), (std::vector<std::string>{"", "Kopf", "", "Neuer Titel", "danach"}));
}

TEST(ReportStore, AStoreThatCannotBeCreatedTakesNoLines) {
  TempShop shop;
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
