// Login: mode choice, user list, code check; and logout.
#include "pos/login.h"

#include <algorithm>
#include <vector>

#include "common/filenames.h"
#include "common/log.h"
#include "common/program.h"
#include "common/records.h"
#include "common/screen.h"
#include "common/settings.h"
#include "common/texts.h"
#include "common/users.h"
#include "news/birthdays.h"
#include "news/read_messages.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "pos/basket_view.h"
#include "pos/main_screen.h"
#include "pos/session.h"
#include "pos/working_time.h"

namespace verkado {
namespace {

using namespace platform;

// The pause after a login message is 2 s, and after logging out it is 7 s.
constexpr std::string_view kUserFileName = files::kUsers;
constexpr int kMessageMs = 2000;
constexpr int kLogoutMs = 7000;

// Shows what was written, then waits: a message must be seen while it stands.
void ShowFor(int ms) {
  Flush();
  Delay(ms);
}

void AlertColours() {
  TextColor(settings().colourAlertText);
  TextBackground(settings().colourAlertBack);
}

// Each text has the same width, so it overwrites the one before. An unknown mode reads as Kasse.
std::string_view ModeChoiceText(int mode) {
  switch (mode) {
    case ModeOrder: return "MODUS:Bestellung   ";
    case ModeGoodsReceipt: return "MODUS:Wareneingang ";
    case ModePriceEditor: return "MODUS:Preis-Editor ";
    default: return "MODUS:Kasse        ";
  }
}

void DrawModeChoice(int mode) {
  TextBackground(Blue);
  TextColor(White);
  WriteAt(1, 2, ModeChoiceText(mode));
  TextColor(LightBlue);
  WriteAt(20, 2, "\x12");
}

// Up and Down walk through the four modes until Enter.
void ChooseMode() {
  SessionState& st = session();
  CursorOff();
  DrawModeChoice(st.mode);
  for (;;) {
    const unsigned char key = ReadKey();
    if (key == key::Enter) break;
    if (key == 0) {
      const unsigned char scan = ReadKey();
      // Modes are taken as 1 to 4. Down gives 1→2→3→4→1, and Up, through (mode+2)%4+1, gives 1→4,
      // 2→1, 3→2, 4→3. Any other key only redraws.
      if (scan == key::Down) st.mode = st.mode % 4 + 1;
      if (scan == key::Up) st.mode = (st.mode + 2) % 4 + 1;
    }
    DrawModeChoice(st.mode);
  }
  TextBackground(Blue);
  WriteAt(20, 2, " ");
  LogEvent("000", "Modus", std::to_string(st.mode));
}

// Without warenwirtschaft no mode is offered and the mode stays as Login set it. With a basket
// that is not empty, the mode is not asked, so the open sale keeps its mode. The price editor mode
// is not rewritten on row 2.
void ModeStep() {
  if (!settings().warenwirtschaft) {
    TextColor(Yellow);
    TextBackground(Red);
    WriteAt(1, 2, "     ANMELDEN       ");
    return;
  }
  AlertColours();
  WriteAt(1, 1, "      Anmelden      ");
  const int mode = session().mode;
  TextBackground(Blue);
  TextColor(White);
  if (mode != ModePriceEditor) WriteAt(1, 2, std::string(ModeChoiceText(mode)) + " ");
  if (!session().basketNotEmpty) ChooseMode();
}

// Closes and reopens the shared user file, and logs event 001 when the open created it.
void ReopenUserFile() {
  UserFile().Close();
  bool created = false;
  if (OpenUserFile(created) && created) LogEvent("001", "USRDAT.SDB angelegt", "");
}

void ShowNameAndCodePrompt(std::string_view name) {
  CursorOn();
  TextColor(White);
  TextBackground(Black);
  WriteAt(1, 3, "NAME :              ");
  WriteAt(1, 3, "NAME :" + std::string(name));
  AlertColours();
  WriteAt(1, 4, "CODE :              ");
  TextBackground(settings().colourPanel);
  WriteAt(1, 5, kBlank20);
}

// The masked input is returned even when it is the Escape text, and then it is also compared as a
// code.
std::string AskCode() {
  AlertColours();
  WriteAt(1, 4, "CODE :              ");
  TextColor(LightRed);
  std::string code = EditMasked(7, 4);
  if (code == kEscText) session().escapePressed = true;
  return code;
}

// The login time is recorded only if the time file opens. In goods receipt mode the user is taken
// but userActive is reset, and the staff purchase ends.
void AcceptUser(std::string_view name, const UserRecord& user, int64_t index) {
  SessionState& st = session();
  SetCurrentUser(name);
  st.currentUserNumber = user.number;
  st.currentUserIndex = index;
  LogEvent("000", "Benutzer angemeldet", "");
  st.loginFailed = false;
  st.userActive = true;
  dos::RecordFile timeFile;
  if (OpenTimeFile(timeFile)) {
    RecordLoginTime(timeFile);
    timeFile.Close();
  }
  st.currentLoginTime = TimeTextSeconds();
  WriteUserField(st.currentUserName, false);
  if (st.mode == ModeGoodsReceipt) {
    st.goodsReceiptActive = true;
    st.staffPurchase = false;
    WriteModeStatus();
    st.userActive = false;
  }
}

// Sets loginFailed, clears rows 1 to 4 around the message and holds it for 2 s.
void RefuseCode() {
  SessionState& st = session();
  st.loginFailed = true;
  st.userActive = false;
  AlertColours();
  WriteAt(1, 1, kBlank20);
  WriteAt(1, 2, "*  Falscher CODE!  *");
  WriteAt(1, 3, kBlank20);
  WriteAt(1, 4, kBlank20);
  ShowFor(kMessageMs);
}

// Asks the code of every user of that name; true when one was found.
bool CheckCodes(std::string_view name) {
  dos::RecordFile& users = UserFile();
  bool found = false;
  std::vector<uint8_t> bytes(UserRecord::kSize);
  const int64_t count = users.IsOpen() ? users.Count() : 0;
  for (int64_t i = 0; i < count; ++i) {
    users.Read(i, bytes);
    const UserRecord user = Decode<UserRecord>(bytes);
    if (!UserNameMatches(user, name)) continue;
    found = true;
    if (UserCodeMatches(user, AskCode())) {
      AcceptUser(name, user, i);
    } else {
      RefuseCode();
    }
  }
  return found;
}

void EndWithoutUser() {
  SessionState& st = session();
  st.loginFailed = true;
  st.userActive = false;
  st.currentUserIndex = -1;
  SetCurrentUser(kNoUserName);
  WriteUserField("Kein Benutzer!", true);
  LogEvent("100", "Benutzer ohne Anmeldung", "");
}

// With a basket that is not empty, the screen is not redrawn, so the open sale stays in view.
// Birthday reminders run only for a setting above 0.
void FinishLogin() {
  SessionState& st = session();
  ClearDialogArea();
  if (!st.basketNotEmpty) {
    FillMessageTable();
    DrawMainScreen();
    ShowAmountLarge(0);
  }
  if (settings().geburtstagsmail > 0) BirthdayReminders(settings().geburtstagsmail, st.currentUserName);
  ReadMessages(st.currentUserName, true);
}

void ShowUserListError() {
  WriteLn();
  WriteLn("FEHLER: Auf die Benutzerdatenbank kann nicht zugegriffen werden ! ");
  WriteLn("        Bitte legen Sie die Datenbank mit \"setup\" neu an oder     ");
  WriteLn("        installieren Sie Verkado erneut.");
}

// Always 13 cells wide. A longer name keeps 11 characters plus "..", so "ABCDEFGHIJKLMNO" becomes
// "ABCDEFGHIJK..". A shorter one is padded with spaces.
std::string ListName(std::string_view name) {
  if (name.size() > 13) return std::string(name.substr(0, 11)) + "..";
  std::string s(name);
  s.resize(13, ' ');
  return s;
}

// The first glyph is shown at the top of the list or within its last three entries, and the third
// glyph in between.
std::string_view ListArrow(int64_t top, int64_t count) {
  if (top == 0 || count - top < 3) return "\x19";
  if (top == count - 1) return "\x18";
  return "\x12";
}

// Shows up to three names from top, on rows 3 to 5, with the top one in white.
void DrawUserList(const std::vector<std::string>& names, int64_t top) {
  const auto count = static_cast<int64_t>(names.size());
  TextColor(White);
  TextBackground(Black);
  WriteAt(1, 3, "NAME :              ");
  WriteAt(7, 4, std::string(14, ' '));
  WriteAt(7, 5, std::string(14, ' '));
  const int64_t bottom = std::min(top + 2, count - 1);
  TextColor(LightRed);
  WriteAt(20, 3, ListArrow(top, count));
  for (int64_t i = top; i <= bottom; ++i) {
    TextColor(i == top ? White : LightGray);
    WriteAt(7, 3 + static_cast<int>(i - top), ListName(names[static_cast<size_t>(i)]));
  }
}

}  // namespace

// Keeps the session name and the log's user name the same.
void SetCurrentUser(std::string_view name) {
  session().currentUserName = std::string(name);
  SetLogUser(name);
}

// A missing or empty user file shows the error text and ends the program with code 4. Leaving the
// list returns the Escape text. Names are cut to 15 characters.
std::string SelectUserName() {
  dos::RecordFile users;
  if (!users.Open(kUserFileName, UserRecord::kSize) || users.Count() == 0) {
    ShowUserListError();
    throw ProgramEnd{4};
  }
  const std::vector<std::string> names = UserNames(users);
  const std::optional<int> entry =
      ChooseListEntry(static_cast<int>(names.size()), [&](int top) { DrawUserList(names, top); });
  return entry ? names[static_cast<size_t>(*entry)].substr(0, 15) : std::string(kEscText);
}

// Resets the user, mode and shop customer number for a new login. The loop repeats after an
// unknown name until a name is found or Escape was pressed.
void Login() {
  SessionState& st = session();
  st.goodsReceiptActive = false;
  SetCurrentUser(kNoUserName);
  st.escapePressed = false;
  st.partner.shopCustomerNumber.clear();
  st.mode = ModeSale;
  {
    dos::RecordFile timeFile;
    // The file closes when this scope ends.
    OpenTimeFile(timeFile);  // only made sure to exist here
  }
  for (;;) {
    ModeStep();
    const std::string name = UpperText(SelectUserName()).substr(0, 15);
    ReopenUserFile();
    ShowNameAndCodePrompt(name);
    // The Escape text still goes through CheckCodes before the loop ends without a user.
    if (name == kEscText) st.escapePressed = true;
    const bool found = CheckCodes(name);
    if (!found) {
      TextColor(White);
      TextBackground(Black);
      WriteAt(1, 3, "Unbekannter Benutzer\a");
      ShowFor(kMessageMs);
    }
    if (st.escapePressed) {
      EndWithoutUser();
      break;
    }
    if (found) break;
  }
  FinishLogin();
}

// Login itself only returns on a known name or on Escape. This repeats it while a code was refused
// and Escape was not pressed.
void RepeatLogin() {
  SessionState& st = session();
  do {
    st.loginFailed = false;
    Login();
  } while (st.loginFailed && !st.escapePressed);
}

// The logout time is recorded only when a user number is set. The message stands for 7 s before
// the user is cleared and event 000 is logged.
void Logout() {
  SessionState& st = session();
  if (!st.currentUserNumber.empty()) RecordLogoutTime();
  AlertColours();
  WriteAt(1, 1, "      ABMELDEN      ");
  TextColor(White);
  TextBackground(Black);
  WriteAt(1, 2, "Benutzer  abgemeldet");
  ShowFor(kLogoutMs);
  st.userActive = false;
  SetCurrentUser(kNoUserName);
  st.currentUserNumber.clear();
  st.currentUserIndex = -1;
  ClearDialogArea();
  WriteUserField("Kein Benutzer!", true);
  LogEvent("000", "Benutzer abgemeldet", "");
  // A staff purchase ends with the user, and the mode status is redrawn.
  if (st.staffPurchase) {
    st.staffPurchase = false;
    WriteModeStatus();
  }
}

}  // namespace verkado
