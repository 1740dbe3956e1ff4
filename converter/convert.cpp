// The record conversion of BUCHWAND: the old booking's bytes are kept as
// they are (texts with whatever follows their length, amounts bit for bit).
#include "converter/convert.h"

#include <algorithm>
#include <vector>

#include "common/records.h"
#include "platform/files.h"

namespace verkado {

namespace {

constexpr size_t kOldSize = LegacyCashBookRecord::kSize;
constexpr size_t kNewSize = CashBookRecord::kSize;
constexpr int64_t kBlockRecords = 4096;

// Closes and removes the scratch file when the conversion does not finish.
struct Scratch {
  dos::RecordFile file;
  bool placed = false;
  ~Scratch() {
    if (placed) return;
    if (file.IsOpen()) file = dos::RecordFile{};
    dos::DeleteFile(kCashBookScratchName);
  }
};

}  // namespace

void ConvertLegacyBooking(std::span<const uint8_t> legacy, std::span<uint8_t> out) {
  std::copy_n(legacy.begin(), kOldSize, out.begin());
  out[kOldSize] = 16;
  std::fill_n(out.begin() + kOldSize + 1, 16, static_cast<uint8_t>('0'));
}

ConvertResult ConvertCashBook(int64_t* records, void (*started)()) {
  dos::RecordFile source;
  if (!source.Open(files::kLegacyCashBook, kOldSize)) return ConvertResult::SourceMissing;
  Scratch scratch;
  if (!scratch.file.Create(kCashBookScratchName, kNewSize)) return ConvertResult::TargetFailed;
  if (started) started();

  const int64_t count = source.Count();
  std::vector<uint8_t> in;
  std::vector<uint8_t> out;
  for (int64_t first = 0; first < count; first += kBlockRecords) {
    const int64_t n = std::min(kBlockRecords, count - first);
    source.ReadBlock(first, n, in);
    out.resize(static_cast<size_t>(n) * kNewSize);
    for (int64_t i = 0; i < n; ++i) {
      const auto k = static_cast<size_t>(i);
      ConvertLegacyBooking(std::span(in).subspan(k * kOldSize, kOldSize),
                           std::span(out).subspan(k * kNewSize, kNewSize));
    }
    scratch.file.AppendBlock(out);
  }
  source.Close();
  scratch.file.Sync();
  scratch.file.Close();
  if (!dos::ReplaceFile(kCashBookScratchName, files::kCashBook))
    return ConvertResult::TargetFailed;
  scratch.placed = true;
  if (records) *records = count;
  return ConvertResult::Done;
}

}  // namespace verkado
