// The new-user form: appends a user to "usrdat.SDB" and starts the user's
// turnover record in "USERX1.SDB".
#include "common/filenames.h"
#include "common/records.h"
#include "common/screen.h"
#include "common/texts.h"
#include "common/users.h"
#include "platform/console.h"
#include "platform/files.h"
#include "setup/setup.h"
#include "setup/setup_screen.h"

namespace verkado {
namespace {

using namespace platform;

const std::string kRule(76, '\xc4');

std::string FormLine(std::string_view label) {
  std::string middle(label);
  middle.resize(59, ' ');
  return std::string(7, '\xc4') + middle + std::string(10, '\xc4');
}

void DrawUserForm() {
  ClrScr();
  TextColor(Blue);
  TextBackground(LightGray);
  WriteAt(1, 1, kRule);
  WriteAt(1, 2, "Einen neuen Benutzer zur Datenbank hinzuf\x81gen...");
  WriteAt(1, 3, kRule);
  WriteAt(1, 4, kRule);
  WriteAt(1, 5, FormLine(" Vorname des neuen Benutzers:"));
  WriteAt(1, 6, FormLine("*Name des neuen Benutzers   :"));
  WriteAt(1, 7, FormLine("*Passwort                   :"));
  WriteAt(1, 8, FormLine(" Passwort wiederholen       :"));
  for (int row = 9; row <= 12; ++row) WriteAt(1, row, kRule);
  TextColor(Black);
}

// The code typed twice alike. Esc gives the Esc character as text, which a
// later Esc at a code prompt would match: it counts as no code.
std::string AskCodeTwice() {
  for (;;) {
    const std::string first = EditMasked(37, 7).substr(0, 20);
    const std::string second = EditMasked(37, 8).substr(0, 20);
    if (first != second) {
      Write("Fehler bei der Wiederholung!");
      continue;
    }
    const std::string code = first.substr(0, 10);
    if (!code.empty() && code.find('\x1b') == std::string::npos) return code;
  }
}

// A turnover file that is not there yet is built as the till builds it, with
// a record for every user (the new one is in the list already), so that the
// earlier users get their totals too.
void AppendTurnoverRecord(const std::string& number) {
  dos::RecordFile file;
  if (!file.Open(files::kTurnover, UserTurnoverRecord::kSize)) {
    if (const TurnoverOpening opening = EnsureTurnoverFile(); !opening) {
      platform::GotoXY(1, 2);
      platform::WriteLn(opening.failure);
      dos::RunTimeError(dos::LastIoCode() != 0 ? dos::LastIoCode() : dos::AccessDenied, files::kTurnover);
    }
    TurnoverFile().Close();
    return;
  }
  const UserTurnoverRecord record{DateText(), number, 0, 0};
  file.Append(Encode(record));
  file.Close();
}

}  // namespace

void NewUserForm() {
  DrawUserForm();
  UserRecord user;
  user.firstName = ReadLineField(37, 5).substr(0, 20);
  if (user.firstName.empty()) return;
  user.name = ReadLineField(37, 6).substr(0, 20);
  if (user.name.empty()) return;
  user.code = AskCodeTwice();
  ReopenSetupUserFile();
  dos::RecordFile& users = UserFile();
  user.number = std::to_string(users.Count());
  users.Append(Encode(user));
  users.Sync();
  AppendTurnoverRecord(user.number);
  WriteAt(15, 12, "* NEUER BENUTZER WURDE GESPREICHERT! [ESC] *");
  WaitForEsc();
  ClrScr();
}

}  // namespace verkado
