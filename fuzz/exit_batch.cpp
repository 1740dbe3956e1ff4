// Arbitrary text as the exit batch file the launcher reads after the till:
// it asks for setup only when the text names setup at all.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_shop.h"
#include "tools/launcher/exit_batch.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzshop::EnterScratchShop();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzshop::PutFile("VerkExit.BAT", std::span<const uint8_t>(data, size));
  std::string lower(fuzzshop::Text({data, size}));
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const bool names = lower.find("setup") != std::string::npos && lower.find("/master") != std::string::npos;
  fuzzshop::Require(!launcher::ExitFileAsksForSetup() || names, "setup asked for by a file that never names it");
  return 0;
}
