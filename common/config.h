// The configuration file "verkado.ini": existence test, default file, the
// table of its keys and one reader per key.
#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/filenames.h"
#include "common/settings.h"

namespace verkado {

inline constexpr std::string_view kIniReaderVersion = "20.06.2000 / V1.002";
inline constexpr std::string_view kConfigWriteErrorText =
    "#0001: EXTREM-ERROR Filesystem, no rewrite verkado.ini...";

// True when "verkado.ini" can be opened and is not empty.
bool ConfigExists();
// Creates "verkado.ini" anew with the 25 default lines. When the file cannot
// be written it leaves no partial file behind and gives false; the caller
// shows kConfigWriteErrorText.
bool WriteDefaultConfig();
// The 25 default lines (without line ends).
std::vector<std::string> DefaultConfigLines();

// The lines of "verkado.ini", each cut to 255 characters (none when missing).
std::vector<std::string> ReadConfigLines();

using ConfigLines = std::span<const std::string>;

// How the settings editor changes a key; NotShown: the editor leaves its lines alone.
enum class SettingKind { Fixed, Switch, ChoiceOfTwo, ChoiceOfFour, Number, NotShown };

struct SettingChange {
  SettingKind kind = SettingKind::NotShown;
  std::array<std::string_view, 4> optionTexts{};   // choices: the rows the editor shows
  std::array<std::string_view, 4> optionValues{};  // choices: the values they stand for
  char mark = 'X';
  int minimum = 0, maximum = 0;  // numbers
  int digits = 2;                // numbers: at least this many digits
  bool percent = false;          // numbers: "%" after the digits
};

// One key of "verkado.ini". A line belongs to the key when it begins with
// `prefix` (the last such line counts); the value starts right after "key=",
// whichever prefix matched. No prefix begins another entry's key.
struct SettingKey {
  std::string_view key;
  std::string_view prefix;
  std::string_view defaultLine;  // its line in a new file; empty: a new file has none
  void (*read)(const SettingKey& self, ConfigLines lines, Settings& s);  // none: read on its own
  // The value as the editor shows it, from read settings; none: never read back.
  std::string (*text)(const Settings& s, const SettingChange& change);
  std::string_view help;  // the editor's help line
  SettingChange change;
  std::string_view editorValue = {};  // the editor's built-in value where the default line's differs
};

// Every key in file order: the 25 of the default file first.
std::span<const SettingKey> SettingKeys();
// A number as the editor writes it: at least `digits` digits, "%" when asked.
std::string SettingNumberText(int digits, bool percent, int number);

// Value of each key from given lines; the last matching line wins. Keys whose
// readers define no result without a line take the current value as fallback.
int MaximalrabattFrom(ConfigLines lines);
int WechselgeldFrom(ConfigLines lines);
int BildschirmschonerFrom(ConfigLines lines);
int LowmwstFrom(ConfigLines lines);
int HighmwstFrom(ConfigLines lines);
int GeburtstagsmailFrom(ConfigLines lines);
int BarcodeautoreturnFrom(ConfigLines lines);
Currency BetragFrom(ConfigLines lines);
ColourScheme FarbeFrom(ConfigLines lines, ColourScheme current);
std::string DruckerportFrom(ConfigLines lines, std::string_view current);
std::string AnschlussFrom(ConfigLines lines, std::string_view current);
bool RabattFrom(ConfigLines lines, bool current);
bool LogoFrom(ConfigLines lines, bool current);
bool SpiegeldiskFrom(ConfigLines lines, bool current);
bool DruckfunktionFrom(ConfigLines lines, bool current);
bool AbschlussFrom(ConfigLines lines, bool current);
bool KundendatenbankFrom(ConfigLines lines, bool current);
bool BarcodemodusFrom(ConfigLines lines, bool current);
bool BarcodeautoeinzelFrom(ConfigLines lines, bool current);
bool OptimierungFrom(ConfigLines lines, bool current);
bool TagesabschlussFrom(ConfigLines lines, bool current);
bool LivesucheFrom(ConfigLines lines, bool current);
bool WarenwirtschaftFrom(ConfigLines lines, bool current);
bool SchubladeFrom(ConfigLines lines, bool current);
// The till's id of the fiscal journal ("kassenid="), blanks trimmed; empty
// when the file has no such line.
std::string KassenidFrom(ConfigLines lines);
// The folder the daily close writes a backup generation into
// ("sicherung="), blanks trimmed; empty when none is set.
std::string SicherungFrom(ConfigLines lines);
// The receipt printer's "bondrucker..." keys, each matched up to its "=" so
// that no specified key and no other of them takes its line; a missing or
// unreadable value keeps its default.
ReceiptPrinter BondruckerFrom(ConfigLines lines);

// The lines no key the editor shows takes: the keys it leaves alone, which its
// rewrite of the file must keep.
std::vector<std::string> OtherConfigLines(ConfigLines lines);

// The readers: each reads "verkado.ini" and gives its key's value.
int ReadMaximalrabatt();
int ReadWechselgeld();
int ReadBildschirmschoner();
int ReadLowmwst();
int ReadHighmwst();
int ReadGeburtstagsmail();
int ReadBarcodeautoreturn();
Currency ReadBetrag();
ColourScheme ReadFarbe(ColourScheme current);
std::string ReadDruckerport(std::string_view current);
std::string ReadAnschluss(std::string_view current);
bool ReadRabatt(bool current);
bool ReadLogo(bool current);
bool ReadSpiegeldisk(bool current);
bool ReadDruckfunktion(bool current);
bool ReadAbschluss(bool current);
bool ReadKundendatenbank(bool current);
bool ReadBarcodemodus(bool current);
bool ReadBarcodeautoeinzel(bool current);
bool ReadOptimierung(bool current);
bool ReadTagesabschluss(bool current);
bool ReadLivesuche(bool current);
bool ReadWarenwirtschaft(bool current);
bool ReadSchublade(bool current);
ReceiptPrinter ReadBondrucker();

// Every key from the given lines into s (current values as fallbacks), then
// the currency text and the colour scheme.
void SettingsFromLines(ConfigLines lines, Settings& s);
// The same from "verkado.ini", read once.
void ReadSettings(Settings& s);

}  // namespace verkado
