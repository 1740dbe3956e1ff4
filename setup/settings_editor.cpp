// The settings editor: browse the 25 settings, change one with the arrow
// keys, and write "verkado.ini" whole on Esc.
#include "setup/settings_editor.h"

#include <cstdlib>

#include "common/config.h"
#include "platform/console.h"
#include "setup/setup.h"
#include "setup/test_page.h"

namespace verkado {
namespace {

using namespace platform;

constexpr size_t kPrinterPortEntry = 8;  // "druckerport"

void DrawEditorScreen() {
  const std::string mark = "\xc4\xf0\xc4\xc4";
  ClrScr();
  WriteLn(" Setup" + std::string(19, ' ') + mark + " Verkado Setup " + mark);
  TextColor(Yellow);
  TextBackground(Green);
  for (int row = 4; row <= 20; ++row) WriteAt(2, row, std::string(72, ' '));
  WriteAt(2, 3, std::string(72, '\xc4'));
  WriteAt(2, 19, std::string(72, '\xc4'));
  TextColor(White);
  WriteAt(3, 20, "<RETURN> -  Ver\x84ndern der Parameter   <ESC> - Speichern und Ende  ");
  // The test page is offered where a receipt printer is set up.
  if (ReadBondrucker().kind == PrinterKind::EscPos) WriteAt(3, 18, "<F2> - Drucker-Testseite");
}

void ShowEntry(const std::vector<SettingEntry>& table, int current) {
  const SettingEntry& e = table[static_cast<size_t>(current)];
  TextColor(Yellow);
  TextBackground(Green);
  WriteAt(3, 4, std::string(66, ' '));
  WriteAt(49, 4, "\x12");
  WriteAt(3, 4, "Eintrag: ");
  WriteAt(3, 9, "Details:");
  TextColor(White);
  TextBackground(Cyan);
  const int number = current + 1;
  WriteAt(12, 4, (number < 10 ? "0" : "") + std::to_string(number));
  TextBackground(Blue);
  WriteAt(14, 4, std::string(35, ' '));
  WriteAt(15, 4, e.key + "=" + e.value);
  WriteAt(3, 10, std::string(70, ' '));
  WriteAt(3, 10, e.help);
}

void ClearChangeArea() {
  TextColor(Yellow);
  TextBackground(Green);
  for (int row = 5; row <= 8; ++row) WriteAt(2, row, std::string(72, ' '));
}

// Extended Up or Down as -1 or +1; Enter as 0 with `done`; anything else 0.
int ReadStep(bool& done) {
  const unsigned char key = ReadKey();
  done = key == key::Enter;
  if (key != 0) return 0;
  const unsigned char scan = ReadKey();
  if (scan == key::Down) return 1;
  if (scan == key::Up) return -1;
  return 0;
}

// Rows `firstRow`.. of the options with the mark in row `chosen` (none when
// -1); Up and Down walk round, each key stores the marked option; Enter ends.
void ChangeChoice(SettingEntry& e, int firstRow, int chosen) {
  const int count = static_cast<int>(e.optionTexts.size());
  for (int i = 0; i < count; ++i) WriteAt(3, firstRow + i, e.optionTexts[static_cast<size_t>(i)]);
  for (bool done = false; !done;) {
    if (chosen >= 0) WriteAt(4, firstRow + chosen, std::string(1, e.mark));
    const int step = ReadStep(done);
    if (chosen >= 0) WriteAt(4, firstRow + chosen, " ");
    // An unknown stored value marks nothing: Down starts at the first row, Up at the last.
    if (step != 0) chosen = chosen < 0 ? (step > 0 ? 0 : count - 1) : (chosen + step + count) % count;
    if (chosen >= 0) e.value = e.optionValues[static_cast<size_t>(chosen)];
  }
}

int MatchingOption(const SettingEntry& e) {
  for (size_t i = 0; i < e.optionValues.size(); ++i)
    if (e.optionValues[i] == e.value) return static_cast<int>(i);
  return -1;
}

void ChangeSwitch(SettingEntry& e) {
  e.optionTexts = {"[ ] ein  ", "[ ] aus"};
  e.optionValues = {"ein", "aus"};
  ChangeChoice(e, 6, e.value == "ein" ? 0 : 1);
}

void ShowNumber(const SettingEntry& e) {
  const bool wide = e.key == "bildschirmschoner" || e.key == "barcodeautoreturn";
  if (e.key == "geburtstagsmail") {
    WriteAt(4, 6, e.value + " Tage vorher erinnern    ");
    if (e.value == "0") WriteAt(6, 6, "(aus)               ");
    return;
  }
  WriteAt(4, 6, e.value + std::string(wide ? 6 : 2, ' '));
  if (wide && e.value == "00") WriteAt(7, 6, "(aus)");
}

int StartingNumber(const SettingEntry& e) {
  const std::string head = e.value.substr(0, static_cast<size_t>(e.digits));
  if (head.empty()) return 0;
  char* end = nullptr;
  const long n = std::strtol(head.c_str(), &end, 10);
  return *end == '\0' ? static_cast<int>(n) : 0;
}

void ChangeNumber(SettingEntry& e) {
  int number = StartingNumber(e);
  for (bool done = false; !done;) {
    ShowNumber(e);
    number += ReadStep(done);
    if (number > e.maximum) number = e.minimum;
    if (number < e.minimum) number = e.maximum;
    e.value = NumberValueText(e, number);
  }
}

void ChangeEntry(SettingEntry& e) {
  ClearChangeArea();
  switch (e.kind) {
    case SettingKind::Fixed:
    case SettingKind::NotShown: break;
    case SettingKind::Switch: ChangeSwitch(e); break;
    case SettingKind::ChoiceOfTwo: ChangeChoice(e, 6, MatchingOption(e) == 0 ? 0 : 1); break;
    case SettingKind::ChoiceOfFour: ChangeChoice(e, 5, MatchingOption(e)); break;
    case SettingKind::Number: ChangeNumber(e); break;
  }
  ClearChangeArea();
}

}  // namespace

void SettingsEditor() {
  std::vector<SettingEntry> table = LoadSettingsTable();
  const int entries = static_cast<int>(table.size());
  DrawEditorScreen();
  int current = 0;
  for (;;) {
    ShowEntry(table, current);
    const unsigned char key = ReadKey();
    if (key == key::Esc) break;
    if (key == key::Enter) ChangeEntry(table[static_cast<size_t>(current)]);
    if (key != 0) continue;
    const unsigned char scan = ReadKey();
    if (scan == key::Down) current = (current + 1) % entries;
    if (scan == key::Up) current = (current + entries - 1) % entries;
    if (scan == key::F2) PrintTestPage(table[kPrinterPortEntry].value);
  }
  if (!SaveSettingsTable(table)) {
    TextColor(Black);
    TextBackground(LightGray);
    // On the window's last row, below the editor's box; a line end there
    // would scroll the editor up.
    GotoXY(1, 21);
    Write("Es trat ein Fehler auf: verkado.ini...");
    // The menu clears the window at once: the failure must be seen first.
    ReadKey();
  }
}

}  // namespace verkado
