// Arbitrary bytes as the sale journal "VERKAUF.JNL" the till reads at start
// after a crash: reading it never fails, whatever it holds.
#include <cstdint>
#include <span>

#include "fuzz/fuzz_shop.h"
#include "pos/sale_journal.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzshop::EnterScratchShop();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzshop::PutFile(verkado::kSaleJournal, std::span<const uint8_t>(data, size));
  const verkado::JournalContents journal = verkado::ReadSaleJournal();
  fuzzshop::Require(journal.exists, "the journal was not found");
  fuzzshop::Require(!journal.planComplete || size > 0, "an empty journal holds a plan");
  return 0;
}
