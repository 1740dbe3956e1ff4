// The event log "shoplog.txt", the error log "fehler.txt" and the error-code
// messages FE001 to FE022.
#pragma once
#include <string>
#include <string_view>

namespace verkado {

// Kinds of LogFileError.
enum FileErrorKind : int { FileErrorCreate = 0, FileErrorOpen = 1, FileErrorDelete = 2, FileErrorRename = 3 };

// The name written into every event-log line ("Kein Benutzer" when nobody is logged in).
void SetLogUser(std::string_view name);

bool OpenEventLog();  // false: neither opened nor created (the caller shows FE004, exit code 2)
void LogEvent(std::string_view code, std::string_view action, std::string_view data);
void CloseEventLog();
void LogFileError(int kind);
void ShowErrorCode(int code);

}  // namespace verkado
