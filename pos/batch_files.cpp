// The batch files around the till, each written whole through a scratch file.
#include "pos/batch_files.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include "common/filenames.h"
#include "common/rewrite.h"
#include "platform/files.h"

namespace verkado {
namespace {

constexpr std::string_view kBatchComment = "@REM Verkado Startprogramm - geschrieben von Verkado";

// Through a scratch file, so a full disk leaves the old batch file whole.
void WriteBatch(std::string_view name, std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) (text += line) += "\r\n";
  // An unwritable directory is reported by the event log.
  RewriteTextFile(name, files::kBatchScratch, text);
}

}  // namespace

void WriteStartBatch() {
  // Only whether the file can be opened for reading matters.
  if (dos::TextFile existing; existing.OpenRead(files::kStartBatch)) return;
  WriteBatch(files::kStartBatch, {"@ECHO OFF", kBatchComment, "@Verkado.EXE", "@CALL VerkExit.BAT"});
}

void WriteExitBatch(bool setup) {
  if (setup) {
    WriteBatch(files::kExitBatch, {"@ECHO OFF", kBatchComment, "@ECHO Starte Setup.exe...",
                                "@setup.exe /master", "@ECHO Starte Verkado.exe...",
                                "@CALL Verkado.bat"});
  } else {
    WriteBatch(files::kExitBatch, {"@ECHO OFF", kBatchComment});
  }
}

}  // namespace verkado
