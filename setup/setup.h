// The owner's maintenance program: its run, the identification, the menu and
// the functions the menu reaches.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace verkado {

inline constexpr std::string_view kSetupDate = "23.06.2000";

// Runs setup on the current directory; args without the program name.
// Gives the exit code: 0 after "Setup beenden!", 3 for an empty name.
int RunSetup(std::span<const std::string> args);

// Opens "ABASE.SDB" when it exists, makes sure "kunden.sdb" exists and
// keeps "usrdat.SDB" open (created empty when missing).
void OpenSetupFiles();
// "usrdat.SDB" open again after a function closed it for its own work.
void ReopenSetupUserFile();

// The master's name and code against record 0; false for an empty name.
bool IdentifyMaster();
// With no user yet: the owner's name and code (twice) become record 0; false
// for an empty name or a list that cannot be written.
bool FirstOwnerForm();

// --- The menu ---
using SetupAction = void (*)();
struct MenuEntry {
  std::string text;               // with its trailing blanks
  SetupAction action = nullptr;   // nullptr: nothing happens
  bool leaves = false;            // "Setup beenden!"
};
struct Menu {
  std::string title;
  int column = 2;
  std::vector<MenuEntry> entries;
};
// The menu bar as it is now: WARENWIRTSCHAFT only with stock keeping on,
// "=> letzten Report drucken" only with a report store.
std::vector<Menu> BuildMenuTable();
// Draws the bar, reads keys until a choice; gives the chosen entry.
const MenuEntry& ChooseMenuEntry(const std::vector<Menu>& menus);
// The frame and the cleared work window an action runs in.
void OpenWorkWindow();
void ShowAboutBox();
// Clears the screen with the goodbye line and closes "usrdat.SDB".
void LeaveSetup();

// --- Functions behind the menu ---
void SettingsEditor();
void NewUserForm();
// One run of the article form; true when it asks to be started again.
bool NewArticleForm();
void ArticleManager();  // the form again and again while it asks so

// The report library's entries (the report issue connects them).
bool ReportStoreExists();
void MenuMonthlyReport();
void MenuEmployeeReport();
void MenuWorkingTimeReport();
void MenuPrintLastReport();
void MenuEventLogView();
void MenuStockReport();

}  // namespace verkado
