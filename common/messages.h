// The message file "Nbase.SDB": messages between users and birthday
// reminders, appended in the order of writing and deleted one at a time.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/filenames.h"
#include "common/records.h"
#include "platform/files.h"

namespace verkado {

// The version text of the message system, which setup's data check lists
// without linking the messages' screens.
inline constexpr std::string_view kNewsVersion = "06.02.2000 / V1.00";


// A new message stamped with today's date (DD.MM.YYYY) and time (HH.MM); the
// recipient upper-cased and cut to 15 characters.
MessageRecord NewMessage(std::string_view sender, std::string_view recipient,
                         const std::array<std::string, 5>& lines);

// Opens "Nbase.SDB" (creating it when missing), writes the record after the
// last one and closes. false when the file can be neither opened nor created.
bool AppendMessage(const MessageRecord& message);

// Deletes the message at `index` of the open message file: writes every
// other unmarked record to "NBASE.TMP" and puts that in place of "NBASE.SDB"
// in one step; `file` is open on the new file afterwards. A crash leaves the
// old or the new file whole. false: the scratch file could not be made or put
// in place, and the message file is as it was.
bool DeleteMessage(dos::RecordFile& file, int64_t index);

}  // namespace verkado
