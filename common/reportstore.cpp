// Filling the report store line by line.
#include "common/filenames.h"
#include "common/reportstore.h"

#include <vector>

#include "common/records.h"
#include "platform/files.h"

namespace verkado {
namespace {

dos::RecordFile& store() {
  static dos::RecordFile f;
  return f;
}

std::array<uint8_t, ReportLineRecord::kSize> LineRecord(std::string_view text) {
  return Encode(ReportLineRecord{std::string(text.substr(0, 75))});
}

}  // namespace

void StartReport() {
  dos::RecordFile& f = store();
  if (f.IsOpen()) f.Close();
  f.Create(files::kReportStore, ReportLineRecord::kSize);
}

void AddReportLine(std::string_view text) {
  if (store().IsOpen()) store().Append(LineRecord(text));
}

void AddReportLines(std::span<const std::string> texts) {
  if (!store().IsOpen() || texts.empty()) return;
  std::vector<uint8_t> bytes;
  bytes.reserve(texts.size() * ReportLineRecord::kSize);
  for (const std::string& t : texts) {
    const auto r = LineRecord(t);
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  store().AppendBlock(bytes);
}

void PutReportLine(int64_t position, std::string_view text) {
  dos::RecordFile& f = store();
  if (!f.IsOpen() || position < 0) return;
  const auto empty = LineRecord("");
  for (int64_t i = f.Count(); i < position; ++i) f.Write(i, empty);
  f.Write(position, LineRecord(text));
}

void EndReport() {
  if (store().IsOpen()) store().Close();
}

}  // namespace verkado
