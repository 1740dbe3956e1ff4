// Opening and scanning the message file for the message screens and reminders.
#include "news/message_file.h"

#include <span>
#include <vector>

namespace verkado {

bool OpenMessageFile(dos::RecordFile& file, bool create) {
  if (file.Open(files::kMessages, MessageRecord::kSize)) return true;
  // An existing file is never recreated; Create is tried only when opening fails and create is
  // set.
  return create && file.Create(files::kMessages, MessageRecord::kSize);
}

void ForEachMessage(dos::RecordFile& file,
                    const std::function<void(int64_t index, const MessageRecord&)>& visit) {
  std::vector<uint8_t> all;
  // Count is taken once and the whole file is read into one buffer; index is the record number
  // that ReadMessage and Write accept, and an empty file visits nothing.
  const int64_t count = file.Count();
  file.ReadBlock(0, count, all);
  constexpr size_t kSize = MessageRecord::kSize;
  for (int64_t i = 0; i < count; ++i) {
    const std::span<const uint8_t> bytes(all.data() + static_cast<size_t>(i) * kSize, kSize);
    visit(i, Decode<MessageRecord>(bytes));
  }
}

MessageRecord ReadMessage(dos::RecordFile& file, int64_t index) {
  std::vector<uint8_t> bytes(MessageRecord::kSize);
  file.Read(index, bytes);
  return Decode<MessageRecord>(bytes);
}

}  // namespace verkado
