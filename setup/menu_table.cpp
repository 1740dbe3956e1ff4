// The menu table of setup, the one place that says which function each entry
// runs. Entries whose functions are not built yet have no action.
#include <utility>

#include "common/config.h"
#include "common/settings.h"
#include "journal/entry.h"
#include "platform/files.h"
#include "setup/advertising.h"
#include "setup/data_check.h"
#include "setup/data_screens.h"
#include "setup/setup.h"
#include "setup/supplier_manager.h"

namespace verkado {
namespace {

// Each menu's column follows the one before it: that column plus the title's length plus two, with
// the first menu at 2. So "Verkado" sits at 2, IMPORT at 11, EXPORT at 19 and REPORTS at 27. ENDE
// then sits at 36, or at 53 when WARENWIRTSCHAFT (15 letters, at 36) comes between.
void AddMenu(std::vector<Menu>& menus, std::string title, std::vector<MenuEntry> entries) {
  Menu menu{std::move(title), 2, std::move(entries)};
  if (!menus.empty()) menu.column = menus.back().column + static_cast<int>(menus.back().title.size()) + 2;
  menus.push_back(std::move(menu));
}

// The short circuit keeps the configuration reader from running when no configuration exists, and
// stock keeping then counts as off.
bool StockKeepingOn() {
  return ConfigExists() && ReadWarenwirtschaft(Settings{}.warenwirtschaft);
}

}  // namespace

// The table is built afresh on every call, so the entries that depend on files (the DSFinV-K
// export, the last-report print and the stock menu) follow the files as they are at that moment.
// The order of the AddMenu calls is the order of the bar.
std::vector<Menu> BuildMenuTable() {
  std::vector<Menu> menus;
  AddMenu(menus, "Verkado",
          {{"=> Einstellungen        ", SettingsEditor},
           {"=> Werbetext bearbeiten ", AdvertisingEditor},
           {"=> Daten pr\x81" "fen         ", DatabaseCheck},
           {"=> Benutzerverwaltung   ", NewUserForm},
           {"=> Artikelverwaltung    ", ArticleManager},
           {"=> Lieferantenverwaltung", SupplierManager},
           {"=> Log-Buch ansehen     ", MenuEventLogView}});
  AddMenu(menus, "IMPORT",
          {{"=> Artikeldaten  Import ", ArticleImport},
           {"=> Kundendaten   Import ", CustomerImport},
           {"=> Benutzerdaten Import ", UserImport},
           {"=> Lieferanten   Import ", SupplierImport}});
  std::vector<MenuEntry> exports = {{"=> Artikeldaten Export ", ArticleExport},
                                    {"=> Kundendaten  Export ", CustomerExport},
                                    {"=> Kassenbuch   Export ", CashBookExport},
                                    {"=> Lieferanten  Export ", SupplierExport},
                                    {"=> Arbeitszeit  Export ", WorkingTimeExport}};
  // Only a shop with a fiscal journal has something to export for the tax office.
  if (dos::FileExists(journal::kJournalFile)) exports.push_back({"=> DSFinV-K     Export ", DsfinvkExport});
  AddMenu(menus, "EXPORT", std::move(exports));
  std::vector<MenuEntry> reports = {{"=> Monatsauswertung ges. ", MenuMonthlyReport},
                                    {"=> Mitarbeiterauswertung ", MenuEmployeeReport},
                                    {"=> Arbeitszeitauswertung ", MenuWorkingTimeReport}};
  if (ReportStoreExists()) reports.push_back({"=> letzten Report drucken", MenuPrintLastReport});
  AddMenu(menus, "REPORTS", std::move(reports));
  // The whole menu is left out, not only its entries, so ENDE moves left when stock keeping is
  // off.
  if (StockKeepingOn()) {
    AddMenu(menus, "WARENWIRTSCHAFT",
            {{"Bestellvorschlag", MenuStockReport}, {"Bestellmanager  ", nullptr}});
  }
  // "Setup beenden!" is recognised by its flag, which the run checks before any action, so its
  // null action is never called.
  AddMenu(menus, "ENDE",
          {{"Setup beenden! ", nullptr, true}, {"\x9a" "ber Setup...  ", ShowAboutBox}});
  return menus;
}

}  // namespace verkado
