// Arbitrary text as the help file, the event log and the advertising text:
// the report store holds whole lines (none for an empty file), and the
// advertising editor three lines of at most 80 characters.
#include <cstdint>
#include <span>

#include "common/filenames.h"
#include "common/records.h"
#include "fuzz/fuzz_shop.h"
#include "platform/files.h"
#include "reports/help_and_log.h"
#include "setup/advertising.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzshop::EnterScratchShop();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace verkado;
  const std::span<const uint8_t> bytes(data, size);
  const auto storeSize = [] { return dos::FileSize(files::kReportStore); };
  const auto whole = [&] { return storeSize() % static_cast<int64_t>(ReportLineRecord::kSize) == 0; };
  fuzzshop::PutFile(std::string(files::kHelpText), bytes);
  LoadHelpText();
  fuzzshop::Require(storeSize() >= 0 && whole(), "the help text left no whole store");
  fuzzshop::PutFile(std::string(files::kEventLog), bytes);
  LoadEventLogView();
  fuzzshop::Require(storeSize() >= 0 && whole(), "the event log left no whole store");
  fuzzshop::PutFile(std::string(files::kAdvertising), bytes);
  for (const std::string& line : ReadAdvertising())
    fuzzshop::Require(line.size() <= 80, "an advertising line wider than 80");
  return 0;
}
