// The configuration file "verkado.ini": existence test, default file and one
// reader per key, each taking its value from fixed character positions.
#pragma once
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
// be written it shows kConfigWriteErrorText, leaves no partial file behind and
// gives false; the caller ends the program.
bool WriteDefaultConfig();
// The 25 default lines (without line ends).
std::vector<std::string> DefaultConfigLines();

// The lines of "verkado.ini", each cut to 255 characters (none when missing).
std::vector<std::string> ReadConfigLines();

using ConfigLines = std::span<const std::string>;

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

// The lines no reader of the 25 keys (nor "version") takes: the keys of later
// capabilities, which a rewrite of the file must keep.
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
