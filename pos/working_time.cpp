// Working time and turnover of the day: the TimeRecord kept at login and
// completed at logout, and the F6 display.
#include "common/filenames.h"
#include "pos/working_time.h"

#include <vector>

#include "common/records.h"
#include "common/settings.h"
#include "common/texts.h"
#include "common/users.h"
#include "platform/console.h"
#include "pos/session.h"

namespace verkado {
namespace {

using namespace platform;

// Reads R::kSize bytes at position index and decodes them as an R.
template <class R>
R ReadRecord(dos::RecordFile& file, int64_t index) {
  std::vector<uint8_t> bytes(R::kSize);
  file.Read(index, bytes);
  return Decode<R>(bytes);
}

template <class R>
void WriteRecord(dos::RecordFile& file, int64_t index, const R& record) {
  file.Write(index, Encode(record));
}

// A record matches on the exact date text and the logged-in user's number.
bool IsTodayOfCurrentUser(const TimeRecord& r, std::string_view today) {
  return r.date == today && r.userNumber == session().currentUserNumber;
}

}  // namespace

// On failure, the failure text is printed at row 2; the caller gets only whether the file is open.
bool OpenTurnoverFile() {
  const TurnoverOpening opening = EnsureTurnoverFile();
  if (!opening) {
    platform::GotoXY(1, 2);
    platform::WriteLn(opening.failure);
  }
  return opening.open;
}

namespace {

// The day's turnover and sales of the current user into the time record;
// left as they are when the turnover file cannot be had.
void CopyTurnover(TimeRecord& record, std::string_view today) {
  // Every matching turnover record is copied in turn, so if several match, the last one wins.
  if (!OpenTurnoverFile()) return;
  dos::RecordFile& turnover = TurnoverFile();
  for (int64_t i = 0, n = turnover.Count(); i < n; ++i) {
    const auto t = ReadRecord<UserTurnoverRecord>(turnover, i);
    if (t.userNumber != session().currentUserNumber || t.date != today) continue;
    record.turnover = AmountText(t.turnover);
    record.salesCount = t.salesCount;
  }
  turnover.Close();
}

// Row 3 is blanked to 20 cells before the amount goes there, so a shorter amount leaves no digits
// from an earlier one.
void ShowTurnover(double amount) {
  const Settings& s = settings();
  TextColor(s.colourAlertText);
  TextBackground(s.colourAlertBack);
  GotoXY(1, 2);
  WriteLn("Ihr heutiger Umsatz:");
  GotoXY(1, 3);
  WriteLn("                    ");
  GotoXY(1, 3);
  WriteLn(s.currencyText + FormatAmount(amount));
}

std::string LeadingZero(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// Reads count digits starting at from, and gives 0 for text that is too short or holds a
// non-digit. Number("14:05:00", 3, 2) gives 5.
int Number(std::string_view text, size_t from, size_t count) {
  if (text.size() < from + count) return 0;
  int n = 0;
  for (char c : text.substr(from, count)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

// A record already set for today keeps its first login time, and a later login neither overwrites
// it nor adds a record. Only when no record of today exists is one appended, with a work time of
// 00:00:00 and a turnover of "0".
void RecordLoginTime(dos::RecordFile& file) {
  const std::string today = DateText();
  bool found = false;
  for (int64_t i = 0, n = file.Count(); i < n; ++i) {
    auto record = ReadRecord<TimeRecord>(file, i);
    if (!IsTodayOfCurrentUser(record, today)) continue;
    found = true;
    if (!record.loginTime.empty()) break;
    record.loginTime = TimeTextSeconds();
    WriteRecord(file, i, record);
  }
  if (found) return;
  TimeRecord record;
  record.userNumber = session().currentUserNumber;
  record.date = today;
  record.loginTime = TimeTextSeconds();
  record.workTime = "00:00:00";
  record.turnover = "0";
  file.Append(Encode(record));
}

void RecordLogoutTime() {
  dos::RecordFile file;
  if (!file.Open(files::kTimes, TimeRecord::kSize)) return;  // exists after any login
  const std::string today = DateText();
  for (int64_t i = 0, n = file.Count(); i < n; ++i) {
    auto record = ReadRecord<TimeRecord>(file, i);
    if (!IsTodayOfCurrentUser(record, today)) continue;
    // AddLoginPeriod is given this session's own login time, not the record's first one, together
    // with the work time stored so far.
    CopyTurnover(record, today);
    record.logoutTime = TimeTextSeconds();
    record.workTime = AddLoginPeriod(session().currentLoginTime, record.logoutTime, record.workTime);
    WriteRecord(file, i, record);
  }
  file.Close();
}

// F6 toggles the display. A second press blanks rows 2 to 4. The first press shows the user's
// turnover, but a record from another day is first reset to zero and written back, and then only 0
// is shown, without the working time.
void ShowTodayFigures() {
  SessionState& st = session();
  if (st.figuresShown) {
    TextBackground(settings().colourPanel);
    for (int row = 2; row <= 4; ++row) {
      GotoXY(1, row);
      WriteLn("                    ");
    }
    st.figuresShown = false;
    return;
  }
  if (!OpenTurnoverFile()) return;
  dos::RecordFile& turnover = TurnoverFile();
  const std::string today = DateText();
  for (int64_t i = 0, n = turnover.Count(); i < n; ++i) {
    auto record = ReadRecord<UserTurnoverRecord>(turnover, i);
    if (record.userNumber != st.currentUserNumber) continue;
    if (record.date != today) {
      // Yesterday's totals start afresh.
      record.date = today;
      record.turnover = 0;
      record.salesCount = 0;
      ShowTurnover(0);
      st.figuresShown = true;
      WriteRecord(turnover, i, record);
    } else {
      ShowTurnover(record.turnover);
      ShowWorkingTime(today, st.currentUserNumber);
      st.figuresShown = true;
    }
  }
  turnover.Close();
}

// Only hours and minutes count, and seconds are ignored. Logging in at 08:15 and asking at 13:40
// gives 820 - 495 = 325 minutes, which is "05:25".
std::string WorkingTimeText(std::string_view loginTime, std::string_view now) {
  const int from = Number(loginTime, 0, 2) * 60 + Number(loginTime, 3, 2);
  const int to = Number(now, 0, 2) * 60 + Number(now, 3, 2);
  const int minutes = to - from;
  return LeadingZero(minutes / 60) + ":" + LeadingZero(minutes % 60);
}

// Each matching record writes row 4 again, so the last match stays on the screen.
void ShowWorkingTime(std::string_view date, std::string_view userNumber) {
  dos::RecordFile file;
  if (!OpenTimeFile(file)) return;
  for (int64_t i = 0, n = file.Count(); i < n; ++i) {
    const auto record = ReadRecord<TimeRecord>(file, i);
    if (record.date != date || record.userNumber != userNumber) continue;
    GotoXY(1, 4);
    WriteLn("Arbeitszeit: " + WorkingTimeText(record.loginTime, TimeText()) + " h");
  }
  file.Close();
}

}  // namespace verkado
