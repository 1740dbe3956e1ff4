// The record conversion of BUCHWAND: the old booking's bytes are kept as
// they are (texts with whatever follows their length, amounts bit for bit).
#include "converter/convert.h"

#include <algorithm>
#include <vector>

#include "common/record_scan.h"
#include "common/log.h"
#include "journal/journal_file.h"
#include "platform/cp437.h"
#include "common/records.h"
#include "common/rewrite.h"
#include "platform/files.h"

namespace verkado {

namespace {

constexpr size_t kOldSize = LegacyCashBookRecord::kSize;
constexpr size_t kNewSize = CashBookRecord::kSize;

}  // namespace

void ConvertLegacyBooking(std::span<const uint8_t> legacy, std::span<uint8_t> out) {
  std::copy_n(legacy.begin(), kOldSize, out.begin());
  out[kOldSize] = 16;
  std::fill_n(out.begin() + kOldSize + 1, 16, static_cast<uint8_t>('0'));
}

ConvertResult ConvertCashBook(int64_t* records, void (*started)(), int64_t* brokenTail, bool* notJournaled) {
  dos::RecordFile source;
  if (!source.Open(files::kLegacyCashBook, kOldSize)) return ConvertResult::SourceMissing;
  const int64_t count = source.Count();
  const int64_t tail = dos::FileSize(source.Path()) - count * static_cast<int64_t>(kOldSize);
  const auto write = [&](ScratchFile& out) {
    if (started) started();
    std::vector<uint8_t> converted;
    ForEachBlock(source, 0, count, [&](int64_t, Bytes in) {
      const size_t n = in.size() / kOldSize;
      converted.resize(n * kNewSize);
      for (size_t k = 0; k < n; ++k)
        ConvertLegacyBooking(in.subspan(k * kOldSize, kOldSize), std::span(converted).subspan(k * kNewSize, kNewSize));
      out.Append(converted);
    });
  };
  // The shared rewrite keeps the old cash book until the new one is whole; a
  // read error thrown half-way removes the scratch file as well.
  RewriteResult r;
  try {
    r = RewriteFile(files::kCashBook, kCashBookScratchName, kNewSize, write);
  } catch (...) {
    dos::DeleteFile(kCashBookScratchName);
    throw;
  }
  if (!r.Ok() && !r.newInPlace) return ConvertResult::TargetFailed;
  if (records) *records = count;
  if (brokenTail) *brokenTail = tail > 0 ? tail : 0;
  // The cash book was replaced as a whole: the journal says so.
  const bool journaled = journal::AppendEntry(
      journal::NewEntry("BUCHWAND", platform::cp437::ToUtf8(LogUser()), {{"saetze", std::to_string(count)}}));
  if (!journaled) LogErrorText("FEHLER: Journal FISKAL.JNL nicht beschreibbar - Eintrag BUCHWAND fehlt");
  if (notJournaled) *notJournaled = !journaled;
  return ConvertResult::Done;
}

}  // namespace verkado
