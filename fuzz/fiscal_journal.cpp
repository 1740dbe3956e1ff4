// Arbitrary bytes as the fiscal journal "FISKAL.JNL": the scan, the check of
// its end, the verifier and the tax export read it without failing, and what
// they report stays inside the bytes they were given.
#include <cstdint>
#include <span>
#include <string_view>

#include "fuzz/fuzz_shop.h"
#include "journal/dsfinvk.h"
#include "journal/verify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace verkado::journal;
  const std::string_view bytes = fuzzshop::Text(std::span<const uint8_t>(data, size));
  const auto total = static_cast<int64_t>(size);

  const ScanResult scan = ScanJournal(bytes);
  fuzzshop::Require(scan.goodEnd >= 0 && scan.goodEnd <= total, "the good end lies outside the journal");
  fuzzshop::Require(scan.entries <= total, "more entries than bytes");
  for (const Problem& p : scan.problems) {
    fuzzshop::Require(p.offset >= 0 && p.offset <= total, "a problem lies outside the journal");
  }

  const TailState tail = ScanTail(bytes, 0);
  fuzzshop::Require(tail.complete, "the whole file read as a tail asks for more");
  fuzzshop::Require(tail.goodEnd >= 0 && tail.goodEnd <= total, "the tail's good end lies outside the journal");

  const Verification check = VerifyJournal(bytes, {});
  fuzzshop::Require(check.scan.entries == scan.entries, "the verifier reads other entries than the scan");
  fuzzshop::Require(check.Agrees() == check.findings.empty(), "agreement and findings differ");

  ExportSettings settings;
  settings.from = "1990-01-01";
  settings.to = "2099-12-31";
  const ExportResult exported = ExportDsfinvk(bytes, settings);
  fuzzshop::Require(exported.closings >= 0 && exported.transactions >= 0, "a negative count in the export");
  return 0;
}
