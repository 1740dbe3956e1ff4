// Whole-file rewrites of record files through a scratch file.
#include "common/rewrite.h"

#include <string>

namespace verkado {

bool RewriteRecordFile(dos::RecordFile& file, std::string_view scratchName,
                       std::span<const uint8_t> records) {
  const std::string path = file.Path();
  const size_t size = file.RecordSize();
  dos::RecordFile scratch;
  if (!scratch.Create(scratchName, size)) return false;
  if (!records.empty()) scratch.AppendBlock(records);
  scratch.Sync();
  scratch.Close();
  file.Close();
  const bool replaced = dos::ReplaceFile(scratchName, path);
  if (!replaced) dos::DeleteFile(scratchName);
  // The file was there a moment ago; not finding it now is a run-time error.
  if (!file.Open(path, size)) dos::RunTimeError(dos::FileNotFound, path);
  return replaced;
}

void ScratchFile::Append(std::span<const uint8_t> block) {
  if (failure != 0 || block.empty()) return;
  try {
    file.AppendBlock(block);
  } catch (const dos::IoError& e) {
    failure = e.code;
  }
}

bool RewriteRecordFile(dos::RecordFile& file, std::string_view scratchName, const ScratchWriter& write) {
  const std::string path = file.Path();
  const size_t size = file.RecordSize();
  ScratchFile scratch;
  if (!scratch.file.Create(scratchName, size)) return false;
  write(scratch);
  if (scratch.failure == 0) {
    try {
      scratch.file.Sync();
      scratch.file.Close();
    } catch (const dos::IoError& e) {
      scratch.failure = e.code;
    }
  }
  if (scratch.failure != 0) {
    if (scratch.file.IsOpen()) scratch.file = dos::RecordFile{};
    dos::DeleteFile(scratchName);
    return false;
  }
  file.Close();
  const bool replaced = dos::ReplaceFile(scratchName, path);
  if (!replaced) dos::DeleteFile(scratchName);
  // The file was there a moment ago; not finding it now is a run-time error.
  if (!file.Open(path, size)) dos::RunTimeError(dos::FileNotFound, path);
  return replaced;
}

}  // namespace verkado
