// Users, working time and daily turnover: lookups, file opening and the
// time-text arithmetic.
#include "common/users.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/filenames.h"
#include "common/log.h"
#include "common/record_scan.h"
#include "common/texts.h"

namespace verkado {
namespace {
constexpr std::string_view kUsers = files::kUsers;
constexpr std::string_view kTimes = files::kTimes;
constexpr std::string_view kTurnover = files::kTurnover;

// One part of a time text as a number, blanks around the digits allowed;
// not a number (or missing) gives 0.
int64_t TimePart(std::string_view part) {
  // A part that is only blanks, or empty, counts as 0.
  const size_t first = part.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  part = part.substr(first, part.find_last_not_of(' ') - first + 1);
  int64_t value = 0;
  for (const char c : part) {
    // Any other character, even a blank between digits as in "1 2", makes the whole part 0.
    if (c < '0' || c > '9') return 0;
    // Held at INT32_MAX while reading, so a long run of digits such as "99999999999" gives
    // 2147483647 instead of overflowing.
    value = std::min<int64_t>(value * 10 + (c - '0'), INT32_MAX);
  }
  return value;
}

// Two digits below 10, otherwise every digit, so 150 hours stays "150".
std::string Padded(int32_t n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

// Needs the user list open: each user gets one record carrying today's date and its number, and
// the other fields stay as a fresh UserTurnoverRecord holds them.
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
  // All records go out in one write, then the local handle is closed; EnsureTurnoverFile reopens
  // the file through the held handle.
  file.AppendBlock(block);
  file.Sync();
  file.Close();
  return true;
}

}  // namespace

dos::RecordFile& UserFile() {
  static dos::RecordFile& file = HeldRecordFile(kUsers);
  return file;
}

bool OpenUserFile(bool& created) {
  if (!OpenOrCreateRecordFile(UserFile(), kUsers, UserRecord::kSize, created, kUserFileMode)) return false;
  // Runs after every successful open, whether the file was found or just created.
  KeepUserFilePrivate();
  return true;
}

void KeepUserFilePrivate() {
  dos::RecordFile& file = UserFile();
  const int mode = file.Mode();
  // No group or other permission bits are set, so there is nothing to change and nothing is
  // logged.
  if ((mode & 077) == 0) return;
  // An older install or a hand-made file may let others read the codes.
  char old[16];
  // The old mode as four octal digits, such as "0644", for the log line.
  std::snprintf(old, sizeof old, "%04o", static_cast<unsigned>(mode));
  const bool ok = file.SetMode(kUserFileMode);
  const std::string what = std::string("USRDAT.SDB Zugriffsrechte ") + old + (ok ? " auf 0600 eingeschraenkt" : " nicht aenderbar");
  LogEvent("001", what, "");
  // The same text goes to the error log, marked "FEHLER: " only when the mode could not be
  // changed.
  LogErrorText((ok ? "" : "FEHLER: ") + what);
}

void CloseUserFile() {
  CloseHeldFile(UserFile());
}

bool FirstOwnerValid(const FirstOwner& owner) {
  const auto printable = [](std::string_view text) {
    for (const char c : text) {
      // Control characters and DEL are refused; bytes from 128 up pass, so umlauts are allowed.
      if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    }
    return true;
  };
  // The first name may be empty; the name and the code may not.
  return !owner.name.empty() && owner.name.size() <= 20 && owner.firstName.size() <= 20 && !owner.code.empty() &&
         owner.code.size() <= 10 && printable(owner.name) && printable(owner.firstName) && printable(owner.code);
}

FirstOwnerResult WriteFirstOwner(const FirstOwner& owner) {
  if (!FirstOwnerValid(owner)) return FirstOwnerResult::Invalid;
  bool created = false;
  dos::RecordFile& users = UserFile();
  // The list is opened only when it is not open yet; whether it had to be created does not matter
  // here.
  if (!users.IsOpen() && !OpenUserFile(created)) return FirstOwnerResult::Failed;
  // A list holding any record is left as it is, before anything is closed or created again.
  if (users.Count() != 0) return FirstOwnerResult::UsersExist;
  try {
    // Created again with its mode, so an empty list someone left readable
    // becomes the owner's alone before it holds a code.
    users.Close();
    if (!users.Create(kUsers, UserRecord::kSize, kUserFileMode)) return FirstOwnerResult::Failed;
    // The owner's number is the text of kMasterUserIndex, "0".
    users.Append(Encode(UserRecord{std::to_string(kMasterUserIndex), owner.firstName, owner.name, owner.code}));
    users.Sync();
  } catch (const dos::IoError&) {
    return FirstOwnerResult::Failed;
  }
  // Syncing the directory makes the new file's entry durable; if that fails, Failed is returned
  // even though the record is already written.
  if (!dos::SyncDir()) return FirstOwnerResult::Failed;
  AppendEventLine("000", "Inhaber angelegt", owner.name);
  return FirstOwnerResult::Written;
}

bool UserNameMatches(const UserRecord& user, std::string_view typedName) {
  return UpperText(user.name) == UpperText(typedName);
}

bool UserCodeMatches(const UserRecord& user, std::string_view typedCode) {
  // The length is checked before the upper-cased comparison, so "AB" never matches a stored "ABC".
  return !typedCode.empty() && typedCode.size() == user.code.size() &&
         UpperText(user.code) == UpperText(typedCode);
}

int64_t FindUserByName(dos::RecordFile& users, std::string_view typedName) {
  std::vector<uint8_t> bytes;
  users.ReadBlock(0, users.Count(), bytes);
  for (size_t at = 0; at < bytes.size(); at += UserRecord::kSize) {
    // The first match wins: with two users of the same name, the earlier index is returned.
    if (UserNameMatches(Decode<UserRecord>(Bytes(bytes).subspan(at, UserRecord::kSize)), typedName))
      return static_cast<int64_t>(at / UserRecord::kSize);
  }
  return -1;
}

bool OpenTimeFile(dos::RecordFile& file) {
  // Creating is tried only when opening fails, so an existing file is never emptied.
  return file.Open(kTimes, TimeRecord::kSize) || file.Create(kTimes, TimeRecord::kSize);
}

std::vector<std::string> UserNames(dos::RecordFile& users) {
  std::vector<std::string> names;
  ForEachRecord(users, [&](int64_t, Bytes record) { names.push_back(Decode<UserRecord>(record).name); });
  return names;
}

dos::RecordFile& TurnoverFile() {
  static dos::RecordFile& file = HeldRecordFile(kTurnover);
  return file;
}

TurnoverOpening EnsureTurnoverFile() {
  dos::RecordFile& file = TurnoverFile();
  // An existing file needs no building; the failure text stays empty.
  if (file.Open(kTurnover, UserTurnoverRecord::kSize)) return {true, {}};
  if (!BuildTurnoverFile()) return {false, "FEHLER: Umsatzanalyse (1)"};
  if (!file.Open(kTurnover, UserTurnoverRecord::kSize)) return {false, "FEHLER: Umsatzanalyse (2)"};
  return {true, {}};
}

// The whole file is read at once. Every record whose user number matches gets one change; if none
// matches, the result is empty.
std::vector<RecordChange> PlanTurnover(double saleTotal, std::string_view userNumber, std::string_view today) {
  dos::RecordFile& file = TurnoverFile();
  std::vector<RecordChange> changes;
  std::vector<uint8_t> bytes;
  file.ReadBlock(0, file.Count(), bytes);
  for (size_t at = 0; at < bytes.size(); at += UserTurnoverRecord::kSize) {
    const Bytes old = Bytes(bytes).subspan(at, UserTurnoverRecord::kSize);
    UserTurnoverRecord record = Decode<UserTurnoverRecord>(old);
    if (record.userNumber != userNumber) continue;
    // A record from an older day starts over: 120.00 from 5 sales dated yesterday, plus a sale of
    // 10.00, gives 10.00 from 1 sale.
    if (record.date != today) {
      record.date = std::string(today);
      record.turnover = saleTotal;
      record.salesCount = 1;
    } else {
      record.turnover += saleTotal;
      record.salesCount = static_cast<int16_t>(record.salesCount + 1);
    }
    const auto after = Encode(record);
    // The index is the record's position, at / kSize; `before` keeps the old bytes for the caller.
    changes.push_back({static_cast<int64_t>(at / UserTurnoverRecord::kSize), std::vector<uint8_t>(old.begin(), old.end()),
                       std::vector<uint8_t>(after.begin(), after.end())});
  }
  return changes;
}

void AddSaleToTurnover(double saleTotal, std::string_view userNumber) {
  // If the file cannot be opened, the sale is not counted and nothing is shown.
  if (!EnsureTurnoverFile()) return;
  dos::RecordFile& file = TurnoverFile();
  for (const RecordChange& c : PlanTurnover(saleTotal, userNumber, DateText())) file.Write(c.index, c.after);
  file.Close();
}

// Each part of an H:M:S text is the decimal number its characters hold,
// whatever their count ("8", " 8" and "08" alike); a part that is not a
// number counts as 0. Hours of a summed working time can pass 99
// ("150:00:00") and are read in full so that monthly sums stay right.
int32_t ParseTime(std::string_view t) {
  constexpr int64_t kFactor[] = {3600, 60, 1};
  int64_t total = 0;
  for (int64_t factor : kFactor) {
    // Hours and minutes end at the next colon; the seconds take the whole rest. "8:30" reads as 8
    // h and 30 min, 30600 s, and in "1:2:3:4" the seconds "3:4" count 0.
    const size_t colon = factor == 1 ? std::string_view::npos : t.find(':');
    total += TimePart(t.substr(0, colon)) * factor;
    if (colon == std::string_view::npos) break;
    t.remove_prefix(colon + 1);
  }
  // The sum is held to INT32_MAX before it is narrowed.
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

std::string FormatDuration(int32_t seconds) {
  // A clock set back between login and logout must not give a negative time.
  if (seconds < 0) seconds = 0;
  const int32_t hours = seconds / 3600;
  const int32_t minutes = (seconds - hours * 3600) / 60;
  // For example, 30600 s gives 8 h, 1800 s left over, 30 min and 0 s, so "08:30:00".
  return Padded(hours) + ":" + Padded(minutes) + ":" + Padded(seconds % 60);
}

std::string AddLoginPeriod(std::string_view loginTime, std::string_view logoutTime,
                           std::string_view workTime) {
  // For example, login "08:00:00", logout "12:30:00" and work "01:00:00" give 16200 + 3600 = 19800
  // s, "05:30:00".
  return FormatDuration(ParseTime(logoutTime) - ParseTime(loginTime) + ParseTime(workTime));
}

std::string AddTimes(std::string_view a, std::string_view b) {
  return FormatDuration(ParseTime(a) + ParseTime(b));
}

}  // namespace verkado
