// The menu table of setup, the one place that says which function each entry
// runs. Entries whose functions are not built yet have no action.
#include <utility>

#include "common/config.h"
#include "common/settings.h"
#include "setup/setup.h"

namespace verkado {
namespace {

void AddMenu(std::vector<Menu>& menus, std::string title, std::vector<MenuEntry> entries) {
  Menu menu{std::move(title), 2, std::move(entries)};
  if (!menus.empty()) menu.column = menus.back().column + static_cast<int>(menus.back().title.size()) + 2;
  menus.push_back(std::move(menu));
}

bool StockKeepingOn() {
  return ConfigExists() && ReadWarenwirtschaft(Settings{}.warenwirtschaft);
}

}  // namespace

std::vector<Menu> BuildMenuTable() {
  std::vector<Menu> menus;
  AddMenu(menus, "Verkado",
          {{"=> Einstellungen        ", SettingsEditor},
           {"=> Werbetext bearbeiten ", nullptr},
           {"=> Daten pr\x81" "fen         ", nullptr},
           {"=> Benutzerverwaltung   ", NewUserForm},
           {"=> Artikelverwaltung    ", ArticleManager},
           {"=> Lieferantenverwaltung", nullptr},
           {"=> Log-Buch ansehen     ", MenuEventLogView}});
  AddMenu(menus, "IMPORT",
          {{"=> Artikeldaten  Import ", nullptr},
           {"=> Kundendaten   Import ", nullptr},
           {"=> Benutzerdaten Import ", nullptr},
           {"=> Lieferanten   Import ", nullptr}});
  AddMenu(menus, "EXPORT",
          {{"=> Artikeldaten Export ", nullptr},
           {"=> Kundendaten  Export ", nullptr},
           {"=> Kassenbuch   Export ", nullptr},
           {"=> Lieferanten  Export ", nullptr},
           {"=> Arbeitszeit  Export ", nullptr}});
  std::vector<MenuEntry> reports = {{"=> Monatsauswertung ges. ", MenuMonthlyReport},
                                    {"=> Mitarbeiterauswertung ", MenuEmployeeReport},
                                    {"=> Arbeitszeitauswertung ", MenuWorkingTimeReport}};
  if (ReportStoreExists()) reports.push_back({"=> letzten Report drucken", MenuPrintLastReport});
  AddMenu(menus, "REPORTS", std::move(reports));
  if (StockKeepingOn()) {
    AddMenu(menus, "WARENWIRTSCHAFT",
            {{"Bestellvorschlag", MenuStockReport}, {"Bestellmanager  ", nullptr}});
  }
  AddMenu(menus, "ENDE",
          {{"Setup beenden! ", nullptr, true}, {"\x9a" "ber Setup...  ", ShowAboutBox}});
  return menus;
}

}  // namespace verkado
