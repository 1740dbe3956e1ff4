// Arbitrary lines as "sdbtool load" input of each record kind (the first byte
// picks the kind): each line is refused with a reason or gives exactly one
// whole record; nothing else may come out of it.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "fuzz/fuzz_shop.h"
#include "tools/sdbtool/json_lines.h"

namespace {

using namespace verkado;
using LoadLine = void (*)(std::string_view, std::vector<uint8_t>&);

// kKinds and kSizes must stay in the same order: index k pairs a loader with the size of the
// record it appends.
constexpr LoadLine kKinds[] = {
    &sdbtool::AppendRecord<ArticleRecord>,  &sdbtool::AppendRecord<BasketRecord>,
    &sdbtool::AppendRecord<CashBookRecord>, &sdbtool::AppendRecord<LegacyCashBookRecord>,
    &sdbtool::AppendRecord<UserRecord>,     &sdbtool::AppendRecord<TimeRecord>,
    &sdbtool::AppendRecord<UserTurnoverRecord>, &sdbtool::AppendRecord<CustomerRecord>,
    &sdbtool::AppendRecord<MessageRecord>,  &sdbtool::AppendRecord<ReportLineRecord>,
    &sdbtool::AppendRecord<SupplierRecord>,
};
constexpr size_t kSizes[] = {ArticleRecord::kSize,     BasketRecord::kSize,   CashBookRecord::kSize,
                             LegacyCashBookRecord::kSize, UserRecord::kSize,  TimeRecord::kSize,
                             UserTurnoverRecord::kSize, CustomerRecord::kSize, MessageRecord::kSize,
                             ReportLineRecord::kSize,   SupplierRecord::kSize};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the kind modulo 11, e.g. a byte of 13 gives 2, the cash book record; the
  // rest is the text.
  const size_t kind = data[0] % std::size(kKinds);
  std::string_view rest = fuzzshop::Text({data + 1, size - 1});
  std::vector<uint8_t> bytes;
  while (!rest.empty()) {
    // Lines split on '\n' only: a '\r' stays in the line, an empty line between two newlines is
    // still loaded, and a final line without '\n' is taken too.
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // The size before each line lets every line be judged on its own.
    const size_t before = bytes.size();
    try {
      kKinds[kind](line, bytes);
      // A line that loads must add exactly one record of its kind, never zero or two.
      fuzzshop::Require(bytes.size() == before + kSizes[kind], "a loaded line is not one record");
    } catch (const sdbtool::LineError&) {
      // Only LineError counts as a refusal, and it must leave the bytes as they were; any other
      // exception escapes the fuzz target.
      fuzzshop::Require(bytes.size() == before, "a refused line left bytes behind");
    }
  }
  return 0;
}
