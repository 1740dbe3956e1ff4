// The event log "shoplog.txt", the error log "fehler.txt" and the error-code
// messages FE001 to FE022.
#pragma once
#include <string>
#include <string_view>

#include "common/filenames.h"
#include "platform/files.h"

namespace verkado {

// Kinds of LogFileError.
enum FileErrorKind : int { FileErrorCreate = 0, FileErrorOpen = 1, FileErrorDelete = 2, FileErrorRename = 3 };

inline constexpr std::string_view kEventLogHeader = "Datum;Zeit;Benutzer;Code;Aktion;Daten;";
inline constexpr std::string_view kNoUser = "Kein Benutzer";

// The name written into every event-log line ("Kein Benutzer" when nobody is logged in).
void SetLogUser(std::string_view name);
// That name ("Kein Benutzer" when nobody is logged in).
const std::string& LogUser();

// Opens the log (created with its header when missing) and opens, or creates
// empty, the four record files held for the whole run, then logs the start.
// false: the log, or one of the record files, can be neither opened nor
// created (the caller shows FE004, exit code 2).
bool OpenEventLog();
// After OpenEventLog failed: the name of the file it could not open.
std::string UnopenedStartFile();
// One line "date;time;user;code;action;data;", cut at 255 characters. When a
// line cannot be written, the failure notice says so once and the program goes on.
void LogEvent(std::string_view code, std::string_view action, std::string_view data);
// The whole line LogEvent writes, for the current moment and user.
std::string EventLine(std::string_view code, std::string_view action, std::string_view data);
void CloseEventLog();
// One line appended to the event log by a program that does not hold it open
// (created with its header when missing); false when it cannot be written.
bool AppendEventLine(std::string_view code, std::string_view action, std::string_view data);
bool EventLogOpen();
void LogFileError(int kind);
// One line of our own in "fehler.txt", for failures the fixed kinds do not name.
void LogErrorText(std::string_view line);
std::string ErrorCodeText(int code);  // "" outside 1..22

// How a program says that the event log or the error log cannot be written
// (once for each per run): RunProgram gives the screen's message row. Without
// one the failure goes unsaid; the work goes on either way.
using LogFailureNotice = void (*)(std::string_view text);
void SetLogFailureNotice(LogFailureNotice notice);
inline constexpr std::string_view kEventLogWriteFailed =
    "Ereignisprotokoll shoplog.txt kann nicht geschrieben werden!";
inline constexpr std::string_view kErrorLogWriteFailed =
    "Fehlerprotokoll fehler.txt kann nicht geschrieben werden!";

}  // namespace verkado
