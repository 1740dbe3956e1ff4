// The event log, the error log and the error-code messages. The start of the
// log opens the record files held for the till's run through their own units.
#include "common/log.h"

#include "common/articles.h"
#include "common/customers.h"
#include "common/filenames.h"
#include "common/suppliers.h"
#include "common/texts.h"
#include "common/users.h"
#include "platform/process_state.h"

namespace verkado {
namespace {

struct LogState {
  dos::TextFile log;
  std::string user{kNoUser};
  bool logFailureShown = false;
  bool errorLogFailureShown = false;
  std::string unopened;  // the file OpenEventLog could not open, for the message
  LogFailureNotice notice = nullptr;
};

LogState& state() {
  static LogState s;
  return s;
}
[[maybe_unused]] const bool registered =
    platform::RegisterProcessState("event log", [] { state() = LogState{}; });

// Says once per log and run that it cannot be written, where the program
// has a place to say it.
void NoteFailure(bool& shown, std::string_view text) {
  if (!shown && state().notice != nullptr) state().notice(text);
  shown = true;
}

// A record file held for the run: its unit opens it, or creates it empty.
struct HeldFile {
  bool (*open)(bool& created);
  std::string_view name;
  std::string_view createdText;
};

bool OpenLogFile(dos::TextFile& log) {
  if (log.OpenAppend(files::kEventLog)) return true;
  dos::TextFile fresh;
  if (!fresh.Create(files::kEventLog)) return false;
  try {
    fresh.WriteLine(kEventLogHeader);
    fresh.Close();
  } catch (const dos::IoError&) {
    return false;
  }
  return log.OpenAppend(files::kEventLog);
}

}  // namespace

void SetLogFailureNotice(LogFailureNotice notice) { state().notice = notice; }

void SetLogUser(std::string_view name) { state().user = std::string(name.substr(0, 20)); }

const std::string& LogUser() { return state().user; }

bool OpenEventLog() {
  LogState& s = state();
  s.logFailureShown = false;
  s.errorLogFailureShown = false;
  s.unopened.clear();
  if (!s.log.IsOpen() && !OpenLogFile(s.log)) {
    s.unopened = "SHOPLOG.TXT";
    return false;
  }
  const HeldFile held[] = {
      {OpenOrCreateArticleFile, "ABASE.SDB", "ABASE.SDB angelegt"},
      {OpenSupplierFile, "LBASE.SDB", "LBASE.SDB angelegt"},
      {OpenCustomerFile, "KUNDEN.SDB", "KUNDEN.SDB angelegt"},
      {OpenUserFile, "USRDAT.SDB", "USRDAT.SDB angelegt"},  // owner-only: it holds the access codes
  };
  for (const HeldFile& h : held) {
    bool created = false;
    if (!h.open(created)) {
      s.unopened = std::string(h.name);
      LogEvent("001", "FEHLER: Datei kann nicht geoeffnet werden:" + s.unopened, std::to_string(dos::LastIoCode()));
      return false;
    }
    if (created) LogEvent("001", h.createdText, "");
  }
  LogEvent("000", "Programmstart", "");
  return true;
}

bool EventLogOpen() { return state().log.IsOpen(); }

std::string UnopenedStartFile() { return state().unopened; }

std::string EventLine(std::string_view code, std::string_view action, std::string_view data) {
  const platform::DateTime now = platform::Now();
  std::string line = DateText(now) + ";" + TimeText(now) + ";" + state().user + ";";
  line.append(code).append(";").append(action).append(";").append(data).append(";");
  if (line.size() > 255) line.resize(255);
  return line;
}

void LogEvent(std::string_view code, std::string_view action, std::string_view data) {
  LogState& s = state();
  if (!s.log.IsOpen()) return;  // programs without an event log
  try {
    s.log.WriteLine(EventLine(code, action, data));
  } catch (const dos::IoError&) {
    // A full disk must not stop a sale: say it once and carry on.
    NoteFailure(s.logFailureShown, kEventLogWriteFailed);
  }
}

bool AppendEventLine(std::string_view code, std::string_view action, std::string_view data) {
  dos::TextFile log;
  if (!OpenLogFile(log)) return false;
  try {
    log.WriteLine(EventLine(code, action, data));
    log.Sync();
    log.Close();
  } catch (const dos::IoError&) {
    return false;
  }
  return true;
}

void CloseEventLog() {
  LogState& s = state();
  CloseUserFile();
  CloseCustomerFile();
  CloseArticleFile();
  CloseSupplierFile();
  LogEvent("000", "Programm beendet", "");
  if (s.log.IsOpen()) {
    try {
      s.log.Close();
    } catch (const dos::IoError&) {
      NoteFailure(s.logFailureShown, kEventLogWriteFailed);
    }
  }
}

void LogFileError(int kind) {
  static constexpr std::string_view lines[] = {
      "FEHLER: Datei erzeugen", "FEHLER: Datei oeffnen", "FEHLER: Datei loeschen",
      "FEHLER: Datei umbenennen"};
  LogErrorText(kind >= 0 && kind <= 3 ? lines[kind] : std::string_view());
}

// An empty line writes nothing but still creates the file, as an unknown kind does.
void LogErrorText(std::string_view line) {
  LogState& s = state();
  dos::TextFile f;
  bool ok = f.OpenAppend(files::kErrorLog) || f.Create(files::kErrorLog);
  if (ok) {
    try {
      if (!line.empty()) f.WriteLine(line);
      f.Close();
    } catch (const dos::IoError&) {
      ok = false;
    }
  }
  if (!ok) NoteFailure(s.errorLogFailureShown, kErrorLogWriteFailed);
}

std::string ErrorCodeText(int code) {
  switch (code) {
    case 1: return "Fehler: Die Datei wurde nicht gefunden. [CODE:FE001]";
    case 2: return "Fehler: Die Datei konnte nicht ge\x94" "ffnet werden. [CODE:FE002]";
    case 3: return "Fehler: Die Datei konnte nicht geschrieben werden. [CODE:FE003]";
    case 4:
      return "Fehler: Auf das Programmverzeichnis kann nicht zugegriffen werden. [CODE:FE004]";
    default: break;
  }
  if (code < 5 || code > 22) return "";
  return "Fehler:  [CODE:FE0" + TwoDigits(code) + "]";
}

}  // namespace verkado
