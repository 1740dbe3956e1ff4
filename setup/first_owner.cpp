// A new shop's first start: with no user to identify against, setup asks for
// the owner, who becomes the master (record 0), instead of an identification
// nobody could pass.
#include "common/screen.h"
#include "common/users.h"
#include "platform/console.h"
#include "setup/setup.h"
#include "setup/setup_screen.h"

namespace verkado {
namespace {

using namespace platform;

void DrawFirstOwnerForm() {
  TextBackground(Blue);
  ClrScr();
  TextColor(White);
  TextBackground(Red);
  WriteAt(24, 8, "SETUP \xf0\xc4 Erster Start: der Inhaber        ");
  TextColor(Yellow);
  TextBackground(Blue);
  WriteAt(24, 9, "Noch kein Benutzer angelegt. Der Inhaber");
  WriteAt(24, 10, "wird der Chef (Benutzer 0).             ");
  WriteAt(24, 11, "NAME   :                                ");
  WriteAt(24, 12, "VORNAME:                                ");
  WriteAt(24, 13, "CODE   :                                ");
  WriteAt(24, 14, "CODE   :            (wiederholen)       ");
}

void ShowFormError(std::string_view text) {
  TextColor(LightRed);
  TextBackground(Blue);
  WriteAt(24, 16, text);
  Flush();
  WaitSeconds(2);
  WriteAt(24, 16, std::string(text.size(), ' '));
}

// The code typed twice alike; Esc counts as no code.
std::string AskOwnerCode() {
  for (;;) {
    TextColor(Yellow);
    TextBackground(Blue);
    WriteAt(32, 13, std::string(11, ' '));
    WriteAt(32, 14, std::string(11, ' '));
    const std::string first = EditMasked(33, 13);
    const std::string second = EditMasked(33, 14);
    if (first != second) {
      ShowFormError("Fehler bei der Wiederholung!");
    } else if (first.empty() || first.size() > 10 || first.find('\x1b') != std::string::npos) {
      ShowFormError("Der Code hat 1 bis 10 Zeichen.");
    } else {
      return first;
    }
  }
}

}  // namespace

bool FirstOwnerForm() {
  Window(1, 1, kScreenWidth, kScreenHeight);
  DrawFirstOwnerForm();
  FirstOwner owner;
  // As at the identification, an empty name leaves setup.
  owner.name = ReadLineField(33, 11).substr(0, 20);
  if (owner.name.empty()) return false;
  owner.firstName = ReadLineField(33, 12).substr(0, 20);
  owner.code = AskOwnerCode();
  if (WriteFirstOwner(owner) == FirstOwnerResult::Written) return true;
  ShowFormError("Benutzerliste kann nicht geschrieben werden!");
  return false;
}

}  // namespace verkado
