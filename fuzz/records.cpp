// Every record kind decoded from arbitrary bytes: decoding never fails, and
// what it gives encodes to bytes that decode to the same record again.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "common/records.h"
#include "fuzz/fuzz_shop.h"

namespace {

using namespace verkado;

template <class R> void CheckKind(std::span<const uint8_t> data) {
  std::array<uint8_t, R::kSize> bytes{};
  std::copy_n(data.begin(), std::min(data.size(), bytes.size()), bytes.begin());
  const auto once = Encode(Decode<R>(bytes));
  const auto twice = Encode(Decode<R>(once));
  fuzzshop::Require(once == twice, "a decoded record does not encode to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  CheckKind<ArticleRecord>(bytes);
  CheckKind<BasketRecord>(bytes);
  CheckKind<CashBookRecord>(bytes);
  CheckKind<LegacyCashBookRecord>(bytes);
  CheckKind<UserRecord>(bytes);
  CheckKind<TimeRecord>(bytes);
  CheckKind<UserTurnoverRecord>(bytes);
  CheckKind<CustomerRecord>(bytes);
  CheckKind<MessageRecord>(bytes);
  CheckKind<ReportLineRecord>(bytes);
  CheckKind<SupplierRecord>(bytes);
  return 0;
}
