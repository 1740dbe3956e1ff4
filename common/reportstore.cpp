// Filling the report store line by line.
#include "common/reportstore.h"

#include <vector>

#include "common/filenames.h"
#include "common/records.h"
#include "common/shortstring.h"
#include "platform/files.h"
#include "platform/process_state.h"

namespace verkado {
namespace {

// The store's one handle, created on first use. Every function below checks IsOpen before writing,
// so lines given while no store is open are dropped without notice.
dos::RecordFile& store() {
  static dos::RecordFile f;
  return f;
}
// The process-state reset assigns a default, closed RecordFile to the handle.
[[maybe_unused]] const bool registered =
    platform::RegisterProcessState("report store", [] { store() = dos::RecordFile{}; });

// Only the first 75 characters are kept. For example, an 80-character text is stored as its first
// 75.
std::array<uint8_t, ReportLineRecord::kSize> LineRecord(std::string_view text) {
  return Encode(ReportLineRecord{std::string(text.substr(0, 75))});
}

}  // namespace

void StartReport() {
  dos::RecordFile& f = store();
  // An open handle is closed before the file is created again, so the store starts from a closed
  // state.
  if (f.IsOpen()) f.Close();
  f.CreateReplacing(files::kReportStore, ReportLineRecord::kSize);
}

bool ContinueReport() {
  dos::RecordFile& f = store();
  // An open handle is kept as it is. Otherwise the existing file is opened, and false means it
  // could not be.
  return f.IsOpen() || f.Open(files::kReportStore, ReportLineRecord::kSize);
}

void AddReportLine(std::string_view text) {
  if (store().IsOpen()) store().Append(LineRecord(text));
}

void AddReportLines(std::span<const std::string> texts) {
  if (!store().IsOpen() || texts.empty()) return;
  // Encoded in place: long reports write a hundred thousand lines and more.
  std::vector<uint8_t> bytes(texts.size() * ReportLineRecord::kSize);
  // Record i fills bytes i*76 to i*76+75 of the one buffer, which AddReportRecords then writes as
  // a single block.
  for (size_t i = 0; i < texts.size(); ++i)
    EncodeReportLine(texts[i], std::span<uint8_t>(bytes.data() + i * ReportLineRecord::kSize, ReportLineRecord::kSize));
  AddReportRecords(bytes);
}

void EncodeReportLine(std::string_view text, std::span<uint8_t> record) {
  EncodeShortString(text.substr(0, 75), record);
}

void AddReportRecords(std::span<const uint8_t> records) {
  if (store().IsOpen() && !records.empty()) store().AppendBlock(records);
}

void PutReportLine(int64_t position, std::string_view text) {
  dos::RecordFile& f = store();
  if (!f.IsOpen() || position < 0) return;
  const auto empty = LineRecord("");
  // Pads with empty lines from the current count up to the position. For example, with 3 lines and
  // position 6, empty lines go to 3, 4 and 5 and the text to 6. A position below the count
  // overwrites that line.
  for (int64_t i = f.Count(); i < position; ++i) f.Write(i, empty);
  f.Write(position, LineRecord(text));
}

void EndReport() {
  if (store().IsOpen()) store().Close();
}

}  // namespace verkado
