// Arbitrary bytes as "verkado.ini": every setting is read from it, and what
// is read lies within what the programs can use.
#include <cstdint>
#include <span>

#include "common/config.h"
#include "common/settings.h"
#include "fuzz/fuzz_shop.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzshop::EnterScratchShop();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzshop::PutFile("VERKADO.INI", std::span<const uint8_t>(data, size));
  for (const std::string& line : verkado::ReadConfigLines())
    fuzzshop::Require(line.size() <= 255, "a configuration line longer than 255 characters");
  verkado::Settings s;
  verkado::ReadSettings(s);
  fuzzshop::Require(s.currencyText.size() == 3, "no currency text");
  return 0;
}
