// The report viewer: the store shown twenty lines at a time, Up and Down to
// move, Esc to leave.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/filenames.h"
#include "common/records.h"
#include "common/reportstore.h"
#include "platform/console.h"
#include "platform/files.h"
#include "reports/report_view.h"

namespace verkado {
namespace {

// Rows 1 to 20 hold report lines; the page arrow shares row 20.
constexpr int64_t kPageRows = 20;

void ShowNoReport() {
  platform::WriteLn();
  platform::WriteLn(" * * * * VerkReport Version 1.0 * * * Kein Report verf\x81gbar... * * * * ");
  platform::WriteLn();
  platform::WriteLn();
  platform::WriteLn("  Weiter mit <ESC>...");
  while (platform::ReadKey() != platform::key::Esc) {
  }
}

// The arrow at the foot of the page: what lies beyond it.
const char* PageArrow(int64_t top, int64_t count) {
  // On the first page an arrow appears only when lines lie below: count 15 with top 0 shows none.
  const bool more = top + kPageRows < count;
  if (top == 0) return more ? "\x19" : nullptr;
  return more ? "\x12" : "\x18";
}

void DrawPage(dos::RecordFile& store, int64_t top, int64_t count) {
  // Every row is blanked first, so a short page leaves nothing of the previous one.
  for (int row = 1; row <= kPageRows; ++row) {
    platform::GotoXY(1, row);
    platform::ClrEol();
  }
  // Count 25 and top 5 give 20 lines; an empty store gives 0, and no block is read.
  const int64_t shown = std::min(kPageRows, count - top);
  std::vector<uint8_t> bytes;
  if (shown > 0) store.ReadBlock(top, shown, bytes);
  for (int64_t i = 0; i < shown; ++i) {
    const Bytes record(bytes.data() + i * ReportLineRecord::kSize, ReportLineRecord::kSize);
    platform::WriteAt(1, static_cast<int>(i + 1), Decode<ReportLineRecord>(record).text);
  }
  if (const char* arrow = PageArrow(top, count)) {
    // Saved and restored so later text keeps the viewer's colours.
    const unsigned char colours = platform::TextAttr();
    platform::TextColor(platform::LightRed);
    platform::WriteAt(76, static_cast<int>(kPageRows), arrow);
    platform::SetTextAttr(colours);
  }
}

// The key's value, or the scan code after a 0.
unsigned char ReadScan() {
  const unsigned char k = platform::ReadKey();
  // Arrow keys arrive as a 0 followed by their scan code, which is what Up and Down are compared
  // with.
  return k == 0 ? platform::ReadKey() : k;
}

}  // namespace

void ShowReport() {
  platform::TextColor(platform::Black);
  platform::TextBackground(platform::LightGray);
  dos::RecordFile store;
  if (!store.Open(files::kReportStore, ReportLineRecord::kSize)) {
    ShowNoReport();
    return;
  }
  const int64_t count = store.Count();
  int64_t top = 0;
  for (;;) {
    // Holds top in 0..count-20: count 25 allows 0 to 5, and 20 or fewer lines keep it 0, so Up and
    // Down then do nothing.
    top = std::clamp<int64_t>(top, 0, std::max<int64_t>(0, count - kPageRows));
    DrawPage(store, top, count);
    platform::Flush();
    const unsigned char k = ReadScan();
    if (k == platform::key::Esc) break;
    if (k == platform::key::Up) --top;
    if (k == platform::key::Down) ++top;
  }
  platform::ClrScr();
  store.Close();
}

}  // namespace verkado
