// Basket file operations: insertion at the front, cancellation marks and
// their removal, each rewrite replacing the basket in one step.
#include "common/basket.h"

#include "common/filenames.h"
#include "common/log.h"
#include "common/rewrite.h"

namespace verkado {
namespace {
constexpr std::string_view kBasket = files::kBasket;
constexpr std::string_view kScratch = files::kBasketScratch;

std::vector<uint8_t> BasketBytes() {
  std::vector<uint8_t> bytes;
  dos::RecordFile& basket = BasketFile();
  if (basket.IsOpen()) basket.ReadBlock(0, basket.Count(), bytes);
  return bytes;
}

// Rewrites the basket through the scratch file: `front`, then the old lines
// that `drop` does not select. Create and write failures are the caller's to
// report; the later steps go to the file-error log.
RewriteResult RewriteBasket(Bytes front, const RecordFilter& drop) {
  dos::RecordFile& basket = BasketFile();
  const RewriteResult r = RewriteHeldFile(basket, kScratch, [&](ScratchFile& out) {
    out.Append(front);
    CopyRecords(basket, out, drop);
  });
  if (r.failed == RewriteStep::Replace) LogFileError(FileErrorRename);
  if (r.failed == RewriteStep::Reopen) LogFileError(FileErrorOpen);
  if (r.scratchLeft) LogFileError(FileErrorDelete);
  return r;
}

bool ScratchNotMade(const RewriteResult& r) {
  return r.failed == RewriteStep::Create || r.failed == RewriteStep::Write;
}

}  // namespace

dos::RecordFile& BasketFile() {
  static dos::RecordFile& file = HeldRecordFile(kBasket);
  return file;
}

// Each sale cycle starts a new basket file; a leftover is never opened.
bool StartBasket() { return BasketFile().CreateNew(kBasket, BasketRecord::kSize, 0644); }
// A basket that could not be made holds nothing; it is no run-time error.
int64_t BasketCount() { return BasketFile().IsOpen() ? BasketFile().Count() : 0; }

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

std::vector<BasketRecord> SaleLines() {
  std::vector<BasketRecord> lines = ReadBasket();
  std::erase_if(lines, IsCancelledLine);
  return lines;
}

bool InsertBasketLine(const BasketRecord& line) {
  const auto first = Encode(line);  // an unstorable amount throws before any file is touched
  return RewriteBasket(first, [](int64_t, Bytes) { return false; }).Ok();
}

void MarkLineCancelled(int64_t index) {
  BasketRecord marker;
  marker.name = kCancelledLineName;
  BasketFile().Write(index, Encode(marker));
}

bool RemoveCancelledLines() {
  const RewriteResult r = RewriteBasket({}, [](int64_t, Bytes record) {
    return IsCancelledLine(Decode<BasketRecord>(record));
  });
  // The marker stays in the basket; every reader passes over it.
  if (ScratchNotMade(r)) LogFileError(FileErrorCreate);
  return r.Ok();
}

void DiscardBasket() {
  dos::RecordFile& basket = BasketFile();
  CloseHeldFile(basket);
  if (!dos::DeleteFile(kBasket)) LogFileError(FileErrorDelete);
}

}  // namespace verkado
