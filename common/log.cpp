// The event log, the error log, the error-code messages and the record files
// held open from start to end of the till.
#include "common/log.h"

#include "common/articles.h"
#include "common/settings.h"
#include "common/texts.h"
#include "common/users.h"
#include "platform/console.h"
#include "platform/sound.h"

namespace verkado {
namespace {

struct LogState {
  dos::TextFile log;
  std::string user{kNoUser};
  bool logFailureShown = false;
  bool errorLogFailureShown = false;
  dos::RecordFile suppliers, customers;
};

LogState& state() {
  static LogState s;
  return s;
}

struct HeldFile {
  dos::RecordFile& file;
  std::string_view name;
  size_t recordSize;
  std::string_view createdText;
  unsigned privateMode;  // 0: the usual bits
};

// Opens a record file for the run; a missing one is created empty and logged.
bool OpenHeld(const HeldFile& h) {
  if (h.file.IsOpen() || h.file.Open(h.name, h.recordSize)) return true;
  const bool created = h.privateMode != 0 ? h.file.Create(h.name, h.recordSize, h.privateMode)
                                          : h.file.Create(h.name, h.recordSize);
  if (!created) return false;
  LogEvent("001", h.createdText, "");
  return true;
}

bool OpenLogFile(dos::TextFile& log) {
  if (log.OpenAppend(kEventLogName)) return true;
  dos::TextFile fresh;
  if (!fresh.Create(kEventLogName)) return false;
  try {
    fresh.WriteLine(kEventLogHeader);
    fresh.Close();
  } catch (const dos::IoError&) {
    return false;
  }
  return log.OpenAppend(kEventLogName);
}

void CloseHeld(dos::RecordFile& f) {
  if (f.IsOpen()) f.Close();
}

}  // namespace

void SetLogUser(std::string_view name) { state().user = std::string(name.substr(0, 20)); }

dos::RecordFile& SupplierFile() { return state().suppliers; }
dos::RecordFile& CustomerFile() { return state().customers; }

bool OpenEventLog() {
  LogState& s = state();
  s.logFailureShown = false;
  s.errorLogFailureShown = false;
  if (!s.log.IsOpen() && !OpenLogFile(s.log)) return false;
  const HeldFile held[] = {
      {ArticleFile(), "ABASE.SDB", ArticleRecord::kSize, "ABASE.SDB angelegt", 0},
      {s.suppliers, "LBASE.SDB", SupplierRecord::kSize, "LBASE.SDB angelegt", 0},
      {s.customers, "kunden.sdb", CustomerRecord::kSize, "KUNDEN.SDB angelegt", 0},
      // The user file holds the access codes in the clear: owner only.
      {UserFile(), "usrdat.SDB", UserRecord::kSize, "USRDAT.SDB angelegt", kUserFileMode},
  };
  for (const HeldFile& h : held) {
    if (!OpenHeld(h)) return false;
  }
  NoteArticleFileOpened();  // copies of the master taken before are stale now
  LogEvent("000", "Programmstart", "");
  return true;
}

bool EventLogOpen() { return state().log.IsOpen(); }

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
    if (!s.logFailureShown) ShowMessageRow(kEventLogWriteFailed);
    s.logFailureShown = true;
  }
}

void CloseEventLog() {
  LogState& s = state();
  CloseHeld(UserFile());
  CloseHeld(s.customers);
  CloseHeld(ArticleFile());
  CloseHeld(s.suppliers);
  LogEvent("000", "Programm beendet", "");
  if (s.log.IsOpen()) {
    try {
      s.log.Close();
    } catch (const dos::IoError&) {
      if (!s.logFailureShown) ShowMessageRow(kEventLogWriteFailed);
      s.logFailureShown = true;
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
  bool ok = f.OpenAppend(kErrorLogName) || f.Create(kErrorLogName);
  if (ok) {
    try {
      if (!line.empty()) f.WriteLine(line);
      f.Close();
    } catch (const dos::IoError&) {
      ok = false;
    }
  }
  if (!ok && !s.errorLogFailureShown) {
    ShowMessageRow(kErrorLogWriteFailed);
    s.errorLogFailureShown = true;
  }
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

void ShowErrorCode(int code) {
  platform::TextColor(platform::Yellow);
  platform::TextBackground(platform::Red);
  platform::Sound(5000);
  platform::NoSound();
  const std::string text = ErrorCodeText(code);
  if (!text.empty()) platform::WriteLn(text);
  platform::TextColor(platform::LightGray);
  platform::TextBackground(platform::Black);
}

void ShowMessageRow(std::string_view text) {
  const platform::WindowRect w = platform::CurrentWindow();
  const int x = platform::WhereX();
  const int y = platform::WhereY();
  const unsigned char attr = platform::TextAttr();
  platform::Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  platform::GotoXY(1, platform::kScreenHeight);
  platform::TextColor(settings().colourAlertText);
  platform::TextBackground(settings().colourAlertBack);
  // Never the last cell: writing there would scroll the whole screen.
  platform::Write(text.substr(0, platform::kScreenWidth - 1));
  platform::ClrEol();
  platform::Window(w.left, w.top, w.right, w.bottom);
  platform::GotoXY(x, y);
  platform::SetTextAttr(attr);
  platform::Flush();
}

}  // namespace verkado
