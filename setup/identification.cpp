// The master identification: name and code against record 0 of the user list.
#include <vector>

#include "common/records.h"
#include "common/screen.h"
#include "common/users.h"
#include "platform/console.h"
#include "setup/setup.h"
#include "setup/setup_screen.h"

namespace verkado {
namespace {

using namespace platform;

// The labels sit at column 28; input starts at column 33, right after "NAME:" and "CODE:".
void DrawIdentificationForm() {
  TextColor(White);
  TextBackground(Red);
  WriteAt(28, 10, "SETUP \xf0\xc4 Identifikation ");
  TextColor(Yellow);
  TextBackground(Blue);
  WriteAt(28, 11, "NAME:                   ");
  WriteAt(28, 12, "CODE:                   ");
}

// Overwrites the label's row with the error mark. Flush makes it visible during the two-second
// wait, and the next pass of the loop redraws the form over it.
void ShowWrong(int row, std::string_view label) {
  TextColor(LightRed);
  WriteAt(28, row, std::string(label) + ":***FEHLER***       ");
  Flush();
  WaitSeconds(2);
}

// Reads the master's record, `kSize` bytes at index `kMasterUserIndex`, and decodes it.
UserRecord MasterRecord() {
  std::vector<uint8_t> bytes(UserRecord::kSize);
  UserFile().Read(kMasterUserIndex, bytes);
  return Decode<UserRecord>(bytes);
}

}  // namespace

// The loop ends only on an empty name, which returns false, or on a matching name and code, which
// returns true. A wrong name asks again before any code is read. A wrong code starts over from the
// name.
bool IdentifyMaster() {
  Window(1, 1, kScreenWidth, kScreenHeight);
  for (;;) {
    DrawIdentificationForm();
    const std::string name = ReadLineField(33, 11);
    if (name.empty()) return false;
    // With no records there is no master to compare with, so the form is simply shown again.
    if (UserFile().Count() == 0) continue;
    const UserRecord master = MasterRecord();
    if (!UserNameMatches(master, name)) {
      ShowWrong(11, "NAME");
      continue;
    }
    const std::string code = EditMasked(33, 12);
    if (!UserCodeMatches(master, code)) {
      ShowWrong(12, "CODE");
      continue;
    }
    return true;
  }
}

}  // namespace verkado
