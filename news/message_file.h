// The message file as the message screens and the reminders use it: opened
// (or created) by name, scanned record by record in file order.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "common/filenames.h"
#include "common/records.h"
#include "platform/files.h"

namespace verkado {

// Opens the message file; with `create`, creates it empty when it cannot be
// opened. false when that fails too.
bool OpenMessageFile(dos::RecordFile& file, bool create);
// Every whole record from the first to the last, read in one block.
void ForEachMessage(dos::RecordFile& file,
                    const std::function<void(int64_t index, const MessageRecord&)>& visit);
MessageRecord ReadMessage(dos::RecordFile& file, int64_t index);

}  // namespace verkado
