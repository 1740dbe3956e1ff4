// The settings editor's entries from the configuration table: built-in
// values, loading through the readers, and writing "verkado.ini" whole.
#include "common/config.h"
#include "common/filenames.h"
#include "common/rewrite.h"
#include "common/settings.h"
#include "setup/settings_editor.h"

namespace verkado {
namespace {

// The value a new file has: the default line's word after "key=".
std::string BuiltInValue(const SettingKey& k) {
  if (!k.editorValue.empty()) return std::string(k.editorValue);
  const std::string_view value = k.defaultLine.substr(k.key.size() + 1);
  return std::string(value.substr(0, value.find(' ')));
}

SettingEntry EntryOf(const SettingKey& k) {
  const SettingChange& c = k.change;
  const size_t options = c.kind == SettingKind::ChoiceOfFour ? 4 : c.kind == SettingKind::ChoiceOfTwo ? 2 : 0;
  SettingEntry e{std::string(k.key), BuiltInValue(k), std::string(k.help), c.kind, {}, {}, c.mark,
                 c.minimum, c.maximum, c.digits, c.percent};
  for (size_t i = 0; i < options; ++i) {
    e.optionTexts.emplace_back(c.optionTexts[i]);
    e.optionValues.emplace_back(c.optionValues[i]);
  }
  return e;
}

}  // namespace

std::string NumberValueText(const SettingEntry& e, int number) {
  return SettingNumberText(e.digits, e.percent, number);
}

std::vector<SettingEntry> BuiltInSettings() {
  std::vector<SettingEntry> table;
  for (const SettingKey& k : SettingKeys())
    if (k.change.kind != SettingKind::NotShown) table.push_back(EntryOf(k));
  return table;
}

std::vector<SettingEntry> LoadSettingsTable() {
  std::vector<SettingEntry> table;
  if (!ConfigExists()) return BuiltInSettings();
  // Keys without a line in an existing file keep what the till starts with.
  Settings read;
  SettingsFromLines(ReadConfigLines(), read);
  for (const SettingKey& k : SettingKeys()) {
    if (k.change.kind == SettingKind::NotShown) continue;
    table.push_back(EntryOf(k));
    if (k.text) table.back().value = k.text(read, k.change);
  }
  return table;
}

std::vector<std::string> SettingsFileLines(const std::vector<SettingEntry>& table) {
  std::vector<std::string> lines;
  for (const SettingEntry& e : table) lines.push_back(e.key + "=" + e.value);
  return lines;
}

bool SaveSettingsTable(const std::vector<SettingEntry>& table) {
  std::string text;
  for (const std::string& line : SettingsFileLines(table)) text += line + "\r\n";
  // Lines the editor does not show (the printer's "bondrucker" keys, ...)
  // stay; none of them is taken by a key it shows, so order is free.
  for (const std::string& line : OtherConfigLines(ReadConfigLines())) text += line + "\r\n";
  return RewriteTextFile(files::kConfig, files::kConfigScratch, text);
}

}  // namespace verkado
