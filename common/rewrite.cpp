// Whole-file rewrites through a scratch file, with one failure policy.
#include "common/rewrite.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "common/log.h"
#include "common/record_scan.h"

namespace verkado {
namespace {


RewriteResult Failed(RewriteStep step, int code) {
  RewriteResult r;
  r.failed = step;
  // A zero code means the failing call gave no I/O number. DiskWriteError is used instead, so
  // every failed result carries a nonzero code.
  r.code = code != 0 ? code : dos::DiskWriteError;
  return r;
}

// The scratch file takes the target's permission bits; a target that is no
// regular file (missing, or a directory in its way) has none to give.
unsigned ScratchMode(std::string_view target, unsigned newFileMode) {
  const int mode = dos::FileMode(target);
  // A negative mode or a missing target falls back to newFileMode. Otherwise masking with 0777
  // keeps only the read, write and execute bits.
  return mode < 0 || !dos::FileExists(target) ? newFileMode : static_cast<unsigned>(mode) & 0777u;
}

// Drops the scratch file after a failure; the old file was never touched.
RewriteResult Abandon(const std::string& scratchPath, RewriteResult r) {
  // scratchLeft is set only when the scratch file exists and cannot be deleted.
  if (dos::FileExists(scratchPath) && !dos::DeleteFile(scratchPath)) r.scratchLeft = true;
  return r;
}

// Writes the scratch file completely and puts it in place.
RewriteResult WriteAndReplace(std::string_view target, std::string_view scratchName, size_t recordSize,
                              const ScratchWriter& write, unsigned newFileMode) {
  ScratchFile scratch;
  if (!scratch.file.CreateNew(scratchName, recordSize, ScratchMode(target, newFileMode)))
    return Abandon(dos::PathForCreate(scratchName), Failed(RewriteStep::Create, dos::LastIoCode()));
  const std::string scratchPath = scratch.file.Path();
  // The writer returns nothing. Its failures reach this function only through scratch.failure, set
  // by Append.
  write(scratch);
  try {
    scratch.file.Close();
  } catch (const dos::IoError& e) {
    // Close can throw while flushing. Its code is kept only when no append failed earlier, so the
    // first failure is the one reported.
    if (scratch.failure == 0) scratch.failure = e.code;
  }
  if (scratch.failure != 0) return Abandon(scratchPath, Failed(RewriteStep::Write, scratch.failure));
  if (!dos::ReplaceFile(scratchPath, target)) {
    RewriteResult r = Failed(RewriteStep::Replace, dos::LastIoCode());
    // Only the directory's flush failed when the rename has happened.
    r.newInPlace = !dos::FileExists(scratchPath);
    // If the rename happened, the scratch file is gone and nothing is deleted. Otherwise the
    // scratch file is removed and the old file stays.
    return r.newInPlace ? r : Abandon(scratchPath, r);
  }
  RewriteResult done;
  done.newInPlace = true;
  return done;
}

}  // namespace

void ScratchFile::Append(std::span<const uint8_t> block) {
  // After the first failure, later blocks are skipped and the first failing append's code is kept.
  if (failure != 0 || block.empty()) return;
  try {
    file.AppendBlock(block);
  } catch (const dos::IoError& e) {
    failure = e.code;
  }
}

RewriteResult RewriteFile(std::string_view target, std::string_view scratchName, size_t recordSize,
                          const ScratchWriter& write, unsigned newFileMode) {
  return WriteAndReplace(target, scratchName, recordSize, write, newFileMode);
}

RewriteResult RewriteFile(std::string_view target, std::string_view scratchName, size_t recordSize,
                          std::span<const uint8_t> contents, unsigned newFileMode) {
  return RewriteFile(target, scratchName, recordSize, [&](ScratchFile& out) { out.Append(contents); },
                     newFileMode);
}

RewriteResult RewriteHeldFile(dos::RecordFile& file, std::string_view scratchName, const ScratchWriter& write) {
  // Path and record size are read first so the held handle can be opened again on the new file
  // under the same name.
  const std::string path = file.Path();
  const size_t size = file.RecordSize();
  const RewriteResult r = WriteAndReplace(path, scratchName, size, write, kNewFileMode);
  if (r.newInPlace && !file.Open(path, size)) {
    RewriteResult lost = Failed(RewriteStep::Reopen, dos::LastIoCode());
    // newInPlace stays true here: the new data is in place, and only the handle on it is lost.
    lost.newInPlace = true;
    return lost;
  }
  return r;
}

void CopyRecords(dos::RecordFile& source, ScratchFile& out, const RecordFilter& drop) {
  const size_t size = source.RecordSize();
  std::vector<uint8_t> kept;
  ForEachBlock(source, 0, source.Count(), [&](int64_t first, std::span<const uint8_t> block) {
    kept.clear();
    for (size_t at = 0; at < block.size(); at += size) {
      const std::span<const uint8_t> record = block.subspan(at, size);
      // Index is the block's first record plus the offset divided by the size. For example, with
      // 102-byte records, offset 204 in a block starting at record 100 is record 102. Records for
      // which drop returns true are left out.
      if (!drop(first + static_cast<int64_t>(at / size), record)) kept.insert(kept.end(), record.begin(), record.end());
    }
    out.Append(kept);
  });
}

bool RewriteRecordFile(dos::RecordFile& file, std::string_view scratchName, const ScratchWriter& write) {
  const std::string path = file.Path();
  const RewriteResult r = RewriteHeldFile(file, scratchName, write);
  // Only a lost reopen is fatal, reported with the path read before the rewrite. Every other
  // failure just returns false.
  if (r.failed == RewriteStep::Reopen) dos::RunTimeError(r.code, path);
  return r.Ok();
}

bool RewriteRecordFile(dos::RecordFile& file, std::string_view scratchName, std::span<const uint8_t> records) {
  return RewriteRecordFile(file, scratchName, [&](ScratchFile& out) { out.Append(records); });
}

bool RewriteTextFile(std::string_view target, std::string_view scratchName, std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  // A record size of 1 makes text of any length a whole number of records.
  return RewriteFile(target, scratchName, 1, std::span(bytes, text.size())).Ok();
}

void RemoveScratchLeftovers() {
  for (const std::string_view name : files::kScratchNames) {
    const std::string path = dos::ExistingPath(name);
    // Names that are not found, or that are directories, are skipped. A failed delete is logged
    // and the loop goes on.
    if (path.empty() || dos::IsDirectory(path)) continue;
    if (dos::DeleteFile(path))
      LogEvent("001", "Arbeitsdatei eines Abbruchs entfernt:", path);
    else
      LogFileError(FileErrorDelete);
  }
}

}  // namespace verkado
