// Messages: appending, and deleting through a scratch copy.
#include "common/filenames.h"
#include "common/messages.h"

#include "common/record_fields.h"
#include "common/rewrite.h"
#include "common/texts.h"

namespace verkado {
namespace {

constexpr size_t kSize = MessageRecord::kSize;
constexpr size_t kDeletedOffset = FieldOffset<MessageRecord>("deleted");

}  // namespace

MessageRecord NewMessage(std::string_view sender, std::string_view recipient,
                         const std::array<std::string, 5>& lines) {
  const platform::DateTime now = platform::Now();
  MessageRecord m;
  m.sender = std::string(sender);
  m.recipient = UpperText(recipient).substr(0, 15);
  m.date = DateText(now);
  m.time = TwoDigits(now.hour) + "." + TwoDigits(now.minute);
  m.line1 = lines[0];
  m.line2 = lines[1];
  m.line3 = lines[2];
  m.line4 = lines[3];
  m.line5 = lines[4];
  return m;
}

bool AppendMessage(const MessageRecord& message) {
  dos::RecordFile f;
  if (!f.Open(files::kMessages, kSize) && !f.Create(files::kMessages, kSize)) return false;
  f.Write(f.Count(), Encode(message));
  f.Close();
  return true;
}

bool DeleteMessage(dos::RecordFile& file, int64_t index) {
  if (index < 0 || index >= file.Count()) dos::RunTimeError(dos::DiskReadError, file.Path());
  // The copy leaves the message out; marking it in place first would leave
  // it marked in the old file when the copy fails.
  return RewriteRecordFile(file, files::kMessageScratch, [&](ScratchFile& out) {
    CopyRecords(file, out, [&](int64_t i, Bytes m) { return i == index || m[kDeletedOffset] != 0; });
  });
}

}  // namespace verkado
