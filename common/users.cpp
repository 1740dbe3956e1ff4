// Users, working time and daily turnover: lookups, file opening and the
// time-text arithmetic.
#include "common/filenames.h"
#include "common/users.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/log.h"
#include "common/texts.h"
#include "platform/console.h"

namespace verkado {
namespace {
constexpr std::string_view kUsers = files::kUsers;
constexpr std::string_view kTimes = files::kTimes;
constexpr std::string_view kTurnover = files::kTurnover;

// One part of a time text as a number; not a number (or missing) gives 0.
int32_t TimePart(std::string_view text, size_t at) {
  if (text.size() < at + 2) return 0;
  const char a = text[at], b = text[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return 0;
  return (a - '0') * 10 + (b - '0');
}

std::string Padded(int32_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

void TurnoverFailure(std::string_view text) {
  platform::GotoXY(1, 2);
  platform::WriteLn(text);
}

bool BuildTurnoverFile() {
  dos::RecordFile file;
  if (!file.Create(kTurnover, UserTurnoverRecord::kSize)) return false;
  std::vector<uint8_t> users;
  UserFile().ReadBlock(0, UserFile().Count(), users);
  std::vector<uint8_t> block;
  UserTurnoverRecord record;
  record.date = DateText();
  for (size_t at = 0; at < users.size(); at += UserRecord::kSize) {
    record.userNumber = Decode<UserRecord>(Bytes(users).subspan(at, UserRecord::kSize)).number;
    const auto bytes = Encode(record);
    block.insert(block.end(), bytes.begin(), bytes.end());
  }
  file.AppendBlock(block);
  file.Sync();
  file.Close();
  return true;
}

}  // namespace

dos::RecordFile& UserFile() {
  static dos::RecordFile file;
  return file;
}

bool OpenUserFile(bool& created) {
  return OpenOrCreateRecordFile(UserFile(), kUsers, UserRecord::kSize, created, kUserFileMode);
}

void CloseUserFile() {
  if (UserFile().IsOpen()) UserFile().Close();
}

bool UserNameMatches(const UserRecord& user, std::string_view typedName) {
  return UpperText(user.name) == UpperText(typedName);
}

bool UserCodeMatches(const UserRecord& user, std::string_view typedCode) {
  return !typedCode.empty() && typedCode.size() == user.code.size() &&
         UpperText(user.code) == UpperText(typedCode);
}

int64_t FindUserByName(dos::RecordFile& users, std::string_view typedName) {
  std::vector<uint8_t> bytes;
  users.ReadBlock(0, users.Count(), bytes);
  for (size_t at = 0; at < bytes.size(); at += UserRecord::kSize) {
    if (UserNameMatches(Decode<UserRecord>(Bytes(bytes).subspan(at, UserRecord::kSize)), typedName))
      return static_cast<int64_t>(at / UserRecord::kSize);
  }
  return -1;
}

bool OpenTimeFile(dos::RecordFile& file) {
  return file.Open(kTimes, TimeRecord::kSize) || file.Create(kTimes, TimeRecord::kSize);
}

dos::RecordFile& TurnoverFile() {
  static dos::RecordFile file;
  return file;
}

bool EnsureTurnoverFile() {
  dos::RecordFile& file = TurnoverFile();
  if (file.Open(kTurnover, UserTurnoverRecord::kSize)) return true;
  if (!BuildTurnoverFile()) {
    TurnoverFailure("FEHLER: Umsatzanalyse (1)");
    return false;
  }
  if (!file.Open(kTurnover, UserTurnoverRecord::kSize)) {
    TurnoverFailure("FEHLER: Umsatzanalyse (2)");
    return false;
  }
  return true;
}

void AddSaleToTurnover(double saleTotal, std::string_view userNumber) {
  if (!EnsureTurnoverFile()) return;
  dos::RecordFile& file = TurnoverFile();
  const std::string today = DateText();
  std::array<uint8_t, UserTurnoverRecord::kSize> bytes{};
  for (int64_t i = 0, n = file.Count(); i < n; ++i) {
    file.Read(i, bytes);
    UserTurnoverRecord record = Decode<UserTurnoverRecord>(bytes);
    if (record.userNumber != userNumber) continue;
    if (record.date != today) {
      record.date = today;
      record.turnover = saleTotal;
      record.salesCount = 1;
    } else {
      record.turnover += saleTotal;
      record.salesCount = static_cast<int16_t>(record.salesCount + 1);
    }
    file.Write(i, Encode(record));
  }
  file.Close();
}

// Hours of a summed working time can pass 99 ("150:00:00"); they are read
// in full so that monthly sums stay right. Two-digit hours are read by
// their fixed positions.
int32_t ParseTime(std::string_view t) {
  const size_t colon = t.find(':');
  if (colon != std::string_view::npos && colon > 2 && colon <= 6) {
    int64_t hours = 0;
    for (size_t i = 0; i < colon; ++i) {
      if (t[i] < '0' || t[i] > '9') return TimePart(t, colon + 1) * 60 + TimePart(t, colon + 4);
      hours = hours * 10 + (t[i] - '0');
    }
    const int64_t total = hours * 3600 + TimePart(t, colon + 1) * 60 + TimePart(t, colon + 4);
    return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
  }
  return TimePart(t, 0) * 3600 + TimePart(t, 3) * 60 + TimePart(t, 6);
}

std::string FormatDuration(int32_t seconds) {
  // A clock set back between login and logout must not give a negative time.
  if (seconds < 0) seconds = 0;
  const int32_t hours = seconds / 3600;
  const int32_t minutes = (seconds - hours * 3600) / 60;
  return Padded(hours) + ":" + Padded(minutes) + ":" + Padded(seconds % 60);
}

std::string AddLoginPeriod(std::string_view loginTime, std::string_view logoutTime,
                           std::string_view workTime) {
  return FormatDuration(ParseTime(logoutTime) - ParseTime(loginTime) + ParseTime(workTime));
}

std::string AddTimes(std::string_view a, std::string_view b) {
  return FormatDuration(ParseTime(a) + ParseTime(b));
}

}  // namespace verkado
