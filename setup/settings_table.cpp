// The 25 settings of the editor: built-in values, loading through the
// configuration readers, and writing "verkado.ini" whole.
#include <utility>

#include "common/config.h"
#include "common/filenames.h"
#include "common/rewrite.h"
#include "common/settings.h"
#include "setup/settings_editor.h"

namespace verkado {
namespace {

SettingEntry Fixed(std::string key, std::string value, std::string help) {
  return {std::move(key), std::move(value), std::move(help), SettingKind::Fixed, {}, {}, 'X', 0, 0, 2, false};
}

SettingEntry Switch(std::string key, std::string value, std::string help) {
  return {std::move(key), std::move(value), std::move(help), SettingKind::Switch, {}, {}, 'X', 0, 0, 2, false};
}

SettingEntry Choice(std::string key, std::string value, std::string help,
                    std::vector<std::string> texts, std::vector<std::string> values, char mark) {
  const SettingKind kind = texts.size() == 4 ? SettingKind::ChoiceOfFour : SettingKind::ChoiceOfTwo;
  return {std::move(key), std::move(value), std::move(help), kind, std::move(texts), std::move(values),
          mark, 0, 0, 2, false};
}

SettingEntry Number(std::string key, std::string value, std::string help, int minimum, int maximum,
                    int digits, bool percent) {
  return {std::move(key), std::move(value), std::move(help), SettingKind::Number, {}, {}, 'X',
          minimum, maximum, digits, percent};
}

std::string OnOff(bool on) { return on ? "ein" : "aus"; }

// Values the readers give for every entry but "version"; keys without a
// line in an existing file keep what the till starts with.
std::vector<std::string> ReadValues(ConfigLines lines) {
  const Settings start;
  const auto number = [](const SettingEntry& e, int n) { return NumberValueText(e, n); };
  const std::vector<SettingEntry> t = BuiltInSettings();
  return {
      FarbeFrom(lines, start.farbe) == ColourScheme::Standard ? "standard" : "b/w",
      BetragFrom(lines) == Currency::DM ? "DM" : "EUR",
      OnOff(RabattFrom(lines, start.rabatt)),
      number(t[4], MaximalrabattFrom(lines)),
      number(t[5], BildschirmschonerFrom(lines)),
      number(t[6], WechselgeldFrom(lines)),
      OnOff(DruckfunktionFrom(lines, start.druckfunktion)),
      DruckerportFrom(lines, start.druckerport),
      OnOff(LivesucheFrom(lines, start.livesuche)),
      OnOff(OptimierungFrom(lines, start.optimierung)),
      OnOff(AbschlussFrom(lines, start.abschluss)),
      OnOff(SpiegeldiskFrom(lines, start.spiegeldisk)),
      OnOff(WarenwirtschaftFrom(lines, start.warenwirtschaft)),
      OnOff(BarcodemodusFrom(lines, start.barcodemodus)),
      number(t[15], BarcodeautoreturnFrom(lines)),
      OnOff(BarcodeautoeinzelFrom(lines, start.barcodeautoeinzel)),
      OnOff(KundendatenbankFrom(lines, start.kundendatenbank)),
      OnOff(LogoFrom(lines, start.logo)),
      number(t[19], LowmwstFrom(lines)),
      number(t[20], HighmwstFrom(lines)),
      OnOff(SchubladeFrom(lines, start.schublade)),
      AnschlussFrom(lines, start.anschluss),
      OnOff(TagesabschlussFrom(lines, start.tagesabschluss)),
      number(t[24], GeburtstagsmailFrom(lines)),
  };
}

}  // namespace

std::string NumberValueText(const SettingEntry& e, int number) {
  std::string text = std::to_string(number);
  if (static_cast<int>(text.size()) < e.digits && number >= 0)
    text = std::string(static_cast<size_t>(e.digits) - text.size(), '0') + text;
  return e.percent ? text + "%" : text;
}

std::vector<SettingEntry> BuiltInSettings() {
  return {
      Fixed("version", "2.02", "Gibt die Version von Verkado an, f\x81r die diese Einstellungen gelten."),
      Choice("farbe", "standard", "Bestimmt das Aussehen des Bildschirmes: Farbe oder Schwarz/Weiss",
             {"[ ] Farbe (standard)", "[ ] Schwarz/Wei\xe1 (b/w)"}, {"standard", "b/w"}, 'X'),
      Choice("betrag", "DM", "Bestimmt die W\x84hrung aller Betr\x84ge in Verkado: DM oder EUR",
             {"[ ] DM  ", "[ ] EURO"}, {"DM", "EUR"}, 'X'),
      Switch("rabatt", "ein", "Schaltet die Abfrage des Rabattes ein oder aus."),
      Number("maximalrabatt", "15%", "Bestimmt, welcher h\x94" "chste Rabatt mit Verkado gegeben werden kann.",
             1, 50, 2, true),
      Number("bildschirmschoner", "10", "Gibt an, nach wieviel Minuten der Bildschirmschoner aktiv wird.",
             0, 15, 2, false),
      Number("wechselgeld", "05", "Bestimmt die Dauer der Wechselgeldanzeige.", 1, 15, 2, false),
      Switch("druckfunktion", "ein", "Dient dem Ein-/Ausschalten des automatischen Belegdruckes."),
      Choice("druckerport", "LPT1", "Bestimmt den Port, an dem der Belegdrucker angeschlossen ist.",
             {"[ ] LPT1", "[ ] LPT2", "[ ] COM1", "[ ] COM2"}, {"LPT1", "LPT2", "COM1", "COM2"}, '*'),
      Switch("livesuche", "ein", "Schaltet das LiveSuchSystem ein oder aus."),
      Switch("optimierung", "ein", "Schaltet die Optimierung der Artikeldatenbank ein oder aus."),
      Switch("abschluss", "aus", "Bestimmt, ob Dateien mit Umsatzdaten erstellt werden."),
      Switch("spiegeldisk", "aus", "Schaltet die Kopie der Abschlussdaten auf Laufwerk A: ein oder aus."),
      Switch("warenwirtschaft", "ein", "Schaltet die Warenwirtschaft ein oder aus."),
      Switch("barcodemodus", "aus", "Schaltet den Barcodemodus ein oder aus."),
      Number("barcodeautoreturn", "00", "Bestimmt die Stellenzahl der Barcodes.", 0, 15, 2, false),
      Switch("barcodeautoeinzel", "aus", "Schaltet die 1-St\x81" "ck-Automatik ein oder aus."),
      Switch("kundendatenbank", "ein", "Schaltet die Kundendatenabfrage nach dem Kauf ein oder aus."),
      Switch("logo", "ein", "Bestimmt, ob das Startlogo angezeigt werden soll oder nicht."),
      Number("lowmwst", "07%", "Bestimmt die H\x94he des erm\x84\xe1igten Steuersatzes in Prozent.", 1, 25, 2,
             true),
      Number("highmwst", "16%", "Bestimmt die H\x94he des normalen Steuersatzes in Prozent.", 1, 35, 2, true),
      Switch("schublade", "aus", "Schaltet die Kassenschublade ein oder aus."),
      Choice("anschluss", "COM2", "Bestimmt den Anschluss der Kassenschublade.", {"[ ] COM1  ", "[ ] COM2  "},
             {"COM1", "COM2"}, '*'),
      Switch("tagesabschluss", "aus", "Schaltet die Tagesabschlussanfrage ein oder aus."),
      Number("geburtstagsmail", "7", "Schaltet die Geburtstagsvorschau (in Tagen) ein oder aus.", 0, 7, 1,
             false),
  };
}

std::vector<SettingEntry> LoadSettingsTable() {
  std::vector<SettingEntry> table = BuiltInSettings();
  if (!ConfigExists()) return table;
  const std::vector<std::string> lines = ReadConfigLines();
  const std::vector<std::string> values = ReadValues(lines);
  for (size_t i = 0; i < values.size(); ++i) table[i + 1].value = values[i];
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
  // stay; none of them is taken by a reader of the 25, so order is free.
  for (const std::string& line : OtherConfigLines(ReadConfigLines())) text += line + "\r\n";
  return RewriteTextFile(files::kConfig, files::kConfigScratch, text);
}

}  // namespace verkado
