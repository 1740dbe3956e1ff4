// Rewriting a held record file whole through a scratch file, so that a crash
// at any moment leaves either the old or the new file complete.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/files.h"

namespace verkado {

// Writes `records` to the scratch file, flushes it, puts it in place of the
// file `file` is open on and opens `file` on the result. false: the scratch
// file could not be created or put in place; the old file stays as it was.
bool RewriteRecordFile(dos::RecordFile& file, std::string_view scratchName,
                       std::span<const uint8_t> records);

// The scratch file while it is written. Append streams one block of whole
// records; after a failed append the rest are dropped and the rewrite fails.
struct ScratchFile {
  dos::RecordFile file;
  int failure = 0;
  void Append(std::span<const uint8_t> block);
};
using ScratchWriter = std::function<void(ScratchFile&)>;

// As above, but `write` streams the records into the scratch file; it may
// read `file`, which is still open on the old file while it runs.
bool RewriteRecordFile(dos::RecordFile& file, std::string_view scratchName, const ScratchWriter& write);

}  // namespace verkado
