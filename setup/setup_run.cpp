// The run of setup: the files it holds, the hand-over from the till or the
// identification, the menu loop, the about box and the end.
#include <stdexcept>

#include "common/articles.h"
#include "common/filenames.h"
#include "common/handover.h"
#include "common/log.h"
#include "common/program.h"
#include "common/records.h"
#include "common/screen.h"
#include "common/users.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/shop_lock.h"
#include "setup/setup.h"
#include "setup/setup_screen.h"

namespace verkado {
namespace {

using namespace platform;

// The master may skip the identification only when the till handed over to
// setup a moment ago: "/master" alone is something anyone can type.
bool MasterHandedOver(std::span<const std::string> args) {
  const bool asked = !args.empty() && args[0] == "/master";
  const bool handedOver = TakeMasterHandover();  // taken in any case: it works once
  return asked && handedOver;
}

void ThrowIfUnopened(bool ok, std::string_view name) {
  if (!ok) dos::RunTimeError(dos::LastIoCode() != 0 ? dos::LastIoCode() : dos::AccessDenied, name);
}

}  // namespace

void OpenSetupFiles() {
  OpenArticleFile();  // a missing article master is not created here
  dos::RecordFile customers;
  if (!customers.Open(files::kCustomers, CustomerRecord::kSize))
    ThrowIfUnopened(customers.Create(files::kCustomers, CustomerRecord::kSize), files::kCustomers);
  customers.Close();
  ReopenSetupUserFile();
}

void ReopenSetupUserFile() {
  if (UserFile().IsOpen()) return;
  bool created = false;
  ThrowIfUnopened(OpenUserFile(created), files::kUsers);
}

void ShowAboutBox() {
  Window(1, 1, kScreenWidth, kScreenHeight);
  DrawBox(8, 16, 16, 62, 'e');
  Window(17, 9, 61, 15);
  TextBackground(Green);
  ClrScr();
  TextColor(Black);
  WriteLn("                Setup " + std::string(kSetupVersion));
  WriteLn("      Setup f\x81r Verkado ab Version 2.0      ");
  WriteLn("   Einstellungen, Benutzer, Artikel und");
  WriteLn("   Daten des Kassensystems Verkado");
  WriteLn();
  WriteLn("           (Stand:" + std::string(kSetupDate) + ")            ");
  while (!KeyPressed()) {
  }
}

void LeaveSetup() {
  Window(1, 1, kScreenWidth, kScreenHeight);
  TextColor(LightGray);
  TextBackground(Black);
  ClrScr();
  WriteLn("Setup wurde ordnungsgem\x84\xe1 beendet!");
  CloseUserFile();
}

int RunSetup(std::span<const std::string> args) {
  platform::ShopLock shopLock;  // held until setup ends, however it ends
  LockShopOrEnd(shopLock, "setup");
  // Row 25 holds the frame's shadow: messages stay in the work window.
  ShowMessagesAtCursor();
  SetLogFailureNotice(ShowMessageRow);
  OpenSetupFiles();
  const bool handedOver = MasterHandedOver(args);
  const bool firstStart = UserFile().Count() == 0;
  if (!handedOver && !(firstStart ? FirstOwnerForm() : IdentifyMaster())) {
    Window(1, 1, kScreenWidth, kScreenHeight);
    TextColor(LightGray);
    TextBackground(Black);
    ClrScr();
    CloseUserFile();
    return 3;
  }
  for (;;) {
    TextBackground(Blue);
    ClrScr();
    const std::vector<Menu> menus = BuildMenuTable();
    const MenuEntry chosen = ChooseMenuEntry(menus);
    if (chosen.leaves) {
      LeaveSetup();
      return 0;
    }
    OpenWorkWindow();
    if (chosen.action != nullptr) chosen.action();
  }
}

}  // namespace verkado
