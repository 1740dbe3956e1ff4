// Arbitrary text as the till's advertising text: three lines of at most 80
// characters reach the session.
#include <cstdint>
#include <span>

#include "common/filenames.h"
#include "fuzz/fuzz_shop.h"
#include "pos/session.h"
#include "pos/startup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzshop::EnterScratchShop();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace verkado;
  fuzzshop::PutFile(std::string(files::kAdvertising), std::span<const uint8_t>(data, size));
  for (std::string& line : session().advertising) line.clear();
  ReadAdvertising();
  for (const std::string& line : session().advertising)
    fuzzshop::Require(line.size() <= 80, "an advertising line wider than 80");
  return 0;
}
