// The one way a file is rewritten whole: through a scratch file that takes
// its place in one step, so that a crash, a power cut or a full disk leaves
// either the whole old or the whole new file under the real name.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/files.h"

namespace verkado {

// The step a rewrite failed at. Before Replace the old file is untouched and
// the scratch file is gone (unless `scratchLeft`). A failed Replace leaves
// the old file too, except when only the final flush of the directory
// failed: then the new file is in place and the held file is reopened on it.
// Reopen: the new file is in place, the held file could not be opened again.
enum class RewriteStep { Done, Create, Write, Replace, Reopen };

struct RewriteResult {
  RewriteStep failed = RewriteStep::Done;
  int code = 0;              // the classic I/O number of the failure
  bool scratchLeft = false;  // the scratch file could not be deleted afterwards
  bool newInPlace = false;   // the new file stands under the real name
  bool Ok() const { return failed == RewriteStep::Done; }
};

// The scratch file while it is written. Append streams one block of whole
// records; after a failed append the rest are dropped and the rewrite ends
// with RewriteStep::Write.
struct ScratchFile {
  dos::RecordFile file;
  int failure = 0;
  void Append(std::span<const uint8_t> block);
};

using ScratchWriter = std::function<void(ScratchFile&)>;
using RecordFilter = std::function<bool(int64_t index, std::span<const uint8_t> record)>;

// Creates `scratchName` with the permission bits of `target` (`newFileMode`
// when there is none yet), lets `write` fill it and puts it in place of
// `target` (dos::ReplaceFile: flush, rename, flush of the directory).
inline constexpr unsigned kNewFileMode = 0644;
RewriteResult RewriteFile(std::string_view target, std::string_view scratchName, size_t recordSize,
                          const ScratchWriter& write, unsigned newFileMode = kNewFileMode);
RewriteResult RewriteFile(std::string_view target, std::string_view scratchName, size_t recordSize,
                          std::span<const uint8_t> contents, unsigned newFileMode = kNewFileMode);

// The same for a held file: `write` may read `file`, which stays open on the
// old file on failure and is open on the new one after success.
RewriteResult RewriteHeldFile(dos::RecordFile& file, std::string_view scratchName, const ScratchWriter& write);

// Copies the records of `source` to `out` block by block, leaving out those
// `drop` selects.
void CopyRecords(dos::RecordFile& source, ScratchFile& out, const RecordFilter& drop);

// A held record file rewritten by `write`, or with `records`. false: the old
// file stays. Not finding the new file again is a run-time error at once.
bool RewriteRecordFile(dos::RecordFile& file, std::string_view scratchName, const ScratchWriter& write);
bool RewriteRecordFile(dos::RecordFile& file, std::string_view scratchName, std::span<const uint8_t> records);

// A text file (configuration, batch file) written whole: a full disk leaves
// the old file, never an empty or half-written one. false: not written.
bool RewriteTextFile(std::string_view target, std::string_view scratchName, std::string_view text);

// Removes what a crash left under the suite's scratch names (a file or a
// link, never a directory) and logs each one; call at start, after recovery.
void RemoveScratchLeftovers();

}  // namespace verkado
