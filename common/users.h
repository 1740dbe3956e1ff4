// The user list "USRDAT.SDB", the working-time file "TBASE.SDB", the daily
// turnover "USERX1.SDB" and the HH:MM:SS arithmetic they share.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"
#include "common/records.h"
#include "platform/files.h"

namespace verkado {

// The user list holds the access codes: created readable by the owner only.
inline constexpr unsigned kUserFileMode = 0600;

// Record 0 is the master user, the one setup lets in.
inline constexpr int64_t kMasterUserIndex = 0;

dos::RecordFile& UserFile();  // the user list, held open by both programs
// Opens "usrdat.SDB", creating it empty (mode 0600) when it cannot be
// opened; `created` tells the caller to log it. False when neither works.
bool OpenUserFile(bool& created);
// Takes group and other rights off the open user file (logged), since it
// holds the access codes; called on every open.
void KeepUserFilePrivate();
void CloseUserFile();

// Names compare after UpperText. A code matches only when typed and stored
// code have the same length, and an empty typed code never matches.
bool UserNameMatches(const UserRecord& user, std::string_view typedName);
bool UserCodeMatches(const UserRecord& user, std::string_view typedCode);
// The index of the first user whose name matches, or -1.
int64_t FindUserByName(dos::RecordFile& users, std::string_view typedName);
// Every user's name, in file order.
std::vector<std::string> UserNames(dos::RecordFile& users);

// A new shop's first user, the master: record 0 of an empty user list.
struct FirstOwner {
  std::string firstName, name, code;
};
enum class FirstOwnerResult { Written, UsersExist, Invalid, Failed };
// Name at most 20 characters and not empty, code 1 to 10 characters without
// control characters.
bool FirstOwnerValid(const FirstOwner& owner);
// Writes the owner as record 0 into the missing or empty user list (held
// open afterwards, owner-only, flushed) and logs it. A list with users is
// never touched.
FirstOwnerResult WriteFirstOwner(const FirstOwner& owner);

// "Tbase.SDB", created empty when it cannot be opened; false when neither works.
bool OpenTimeFile(dos::RecordFile& file);

dos::RecordFile& TurnoverFile();  // "USERX1.SDB" after EnsureTurnoverFile
// Whether "USERX1.SDB" is open; when not, the text the caller shows.
struct TurnoverOpening {
  bool open = false;
  std::string_view failure;  // "FEHLER: Umsatzanalyse (1)": not built, "(2)": not opened
  explicit operator bool() const { return open; }
};
// Opens "USERX1.SDB", building it from the open user list when missing.
TurnoverOpening EnsureTurnoverFile();
// Adds one sale of the user `userNumber` to today's totals, starting them
// afresh when the record still carries an older day. Closes the file.
void AddSaleToTurnover(double saleTotal, std::string_view userNumber);

// One record as it is and as it is to become.
struct RecordChange {
  int64_t index = 0;
  std::vector<uint8_t> before, after;
};
// What AddSaleToTurnover would write, read from the open TurnoverFile()
// (after EnsureTurnoverFile); nothing is written.
std::vector<RecordChange> PlanTurnover(double saleTotal, std::string_view userNumber, std::string_view today);

int32_t ParseTime(std::string_view hhmmss);
std::string FormatDuration(int32_t seconds);  // a negative total gives "00:00:00"
std::string AddLoginPeriod(std::string_view loginTime, std::string_view logoutTime,
                           std::string_view workTime);
std::string AddTimes(std::string_view a, std::string_view b);

}  // namespace verkado
