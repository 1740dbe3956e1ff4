// Basket file operations: insertion at the front, cancellation marks and
// their removal, each rewrite replacing the basket in one step.
#include "common/filenames.h"
#include "common/basket.h"

#include "common/log.h"

namespace verkado {
namespace {
constexpr std::string_view kBasket = files::kBasket;
constexpr std::string_view kScratch = files::kBasketScratch;

// Puts the complete, flushed scratch file in place of the basket and opens
// the basket again; each failed step goes to the file-error log.
void ReplaceBasket(dos::RecordFile& scratch) {
  scratch.Sync();
  const std::string scratchPath = scratch.Path();
  scratch.Close();
  dos::RecordFile& basket = BasketFile();
  if (basket.IsOpen()) basket.Close();
  if (!dos::ReplaceFile(scratchPath, kBasket)) {
    LogFileError(FileErrorRename);
    if (!dos::DeleteFile(scratchPath)) LogFileError(FileErrorDelete);
  }
  if (!basket.Open(kBasket, BasketRecord::kSize)) LogFileError(FileErrorOpen);
}

std::vector<uint8_t> BasketBytes() {
  std::vector<uint8_t> bytes;
  dos::RecordFile& basket = BasketFile();
  basket.ReadBlock(0, basket.Count(), bytes);
  return bytes;
}

}  // namespace

dos::RecordFile& BasketFile() {
  static dos::RecordFile file;
  return file;
}

bool StartBasket() { return BasketFile().Create(kBasket, BasketRecord::kSize); }
int64_t BasketCount() { return BasketFile().Count(); }

BasketRecord ReadBasketLine(int64_t index) {
  std::array<uint8_t, BasketRecord::kSize> bytes{};
  BasketFile().Read(index, bytes);
  return Decode<BasketRecord>(bytes);
}

std::vector<BasketRecord> ReadBasket() {
  const std::vector<uint8_t> bytes = BasketBytes();
  std::vector<BasketRecord> lines;
  for (size_t at = 0; at < bytes.size(); at += BasketRecord::kSize)
    lines.push_back(Decode<BasketRecord>(Bytes(bytes).subspan(at, BasketRecord::kSize)));
  return lines;
}

bool IsCancelledLine(const BasketRecord& line) { return line.name == kCancelledLineName; }

bool InsertBasketLine(const BasketRecord& line) {
  const auto first = Encode(line);  // an unstorable amount throws before any file is touched
  dos::RecordFile scratch;
  if (!scratch.Create(kScratch, BasketRecord::kSize)) return false;
  const std::vector<uint8_t> old = BasketBytes();
  std::vector<uint8_t> bytes;
  bytes.reserve(BasketRecord::kSize + old.size());
  bytes.insert(bytes.end(), first.begin(), first.end());
  bytes.insert(bytes.end(), old.begin(), old.end());
  scratch.AppendBlock(bytes);
  ReplaceBasket(scratch);
  return true;
}

void MarkLineCancelled(int64_t index) {
  BasketRecord marker;
  marker.name = kCancelledLineName;
  BasketFile().Write(index, Encode(marker));
}

void RemoveCancelledLines() {
  dos::RecordFile scratch;
  if (!scratch.Create(kScratch, BasketRecord::kSize)) {
    // The marker stays in the basket; every reader passes over it.
    LogFileError(FileErrorCreate);
    return;
  }
  const std::vector<uint8_t> old = BasketBytes();
  std::vector<uint8_t> kept;
  kept.reserve(old.size());
  for (size_t at = 0; at < old.size(); at += BasketRecord::kSize) {
    const Bytes record = Bytes(old).subspan(at, BasketRecord::kSize);
    if (!IsCancelledLine(Decode<BasketRecord>(record))) kept.insert(kept.end(), record.begin(), record.end());
  }
  scratch.AppendBlock(kept);
  ReplaceBasket(scratch);
}

void DiscardBasket() {
  dos::RecordFile& basket = BasketFile();
  if (basket.IsOpen()) basket.Close();
  if (!dos::DeleteFile(kBasket)) LogFileError(FileErrorDelete);
}

}  // namespace verkado
