// The settings editor's table: the 25 entries of "verkado.ini" with their
// built-in values, kinds and help texts, loaded and written whole.
#pragma once
#include <string>
#include <vector>

#include "common/config.h"

namespace verkado {

struct SettingEntry {
  std::string key;
  std::string value;
  std::string help;
  SettingKind kind = SettingKind::Fixed;
  std::vector<std::string> optionTexts;   // the choices' row texts
  std::vector<std::string> optionValues;  // the values they stand for
  char mark = 'X';
  int minimum = 0, maximum = 0;           // numbers
  int digits = 2;                         // numbers: at least this many digits
  bool percent = false;                   // numbers: "%" after the digits
};

// The table with the built-in values: the keys of the configuration table
// the editor shows, in file order.
std::vector<SettingEntry> BuiltInSettings();
// The built-in table with the values of "verkado.ini" when it exists.
std::vector<SettingEntry> LoadSettingsTable();
// "key=value" per entry, in table order.
std::vector<std::string> SettingsFileLines(const std::vector<SettingEntry>& table);
// Writes "verkado.ini" whole through a scratch file; false leaves the old file.
bool SaveSettingsTable(const std::vector<SettingEntry>& table);
// The value text of a number entry.
std::string NumberValueText(const SettingEntry& e, int number);

}  // namespace verkado
