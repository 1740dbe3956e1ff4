// The readers of "verkado.ini": positions, interpretation, limits and
// fallbacks of every key, over lines and over the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/config.h"
#include "tests/support/temp_dir.h"

namespace verkado {
namespace {

using Lines = std::vector<std::string>;

// Each case is a configuration line, the number reader to apply to it and the value that reader
// must give.
struct NumberCase {
  const char* line;
  int (*reader)(ConfigLines);
  int expected;
};

TEST(ConfigReaders, NumberAndDigitValuesWithTheirLimits) {
  // Limits are kept in two ways. Wechselgeld, bildschirmschoner, geburtstagsmail and
  // barcodeautoreturn clamp a listed out-of-range value to a bound: 30 gives 25, 75 gives 59, 9
  // gives 7. Maximalrabatt, lowmwst and highmwst drop it for their default: 00 gives 15, 51 gives
  // 7, 55 gives 16. A single "5" reads as 50 for bildschirmschoner and lowmwst, while "7" stays 7
  // for wechselgeld.
  const NumberCase cases[] = {
      {"maximalrabatt=15%      [01-99]", MaximalrabattFrom, 15},
      {"maximalrabatt=5%", MaximalrabattFrom, 15},  // "5%" is no number: 0 -> 15
      {"maximalrabatt=05%", MaximalrabattFrom, 5},
      {"maximalrabatt=00", MaximalrabattFrom, 15},
      {"maximalrabatt=99", MaximalrabattFrom, 99},
      {"maximalrabatt= 7", MaximalrabattFrom, 7},   // leading blank skipped
      {"maximalrabatt=7 ", MaximalrabattFrom, 15},  // trailing blank: not a number
      {"maximalrabatt=-5", MaximalrabattFrom, 15},  // no valid discount below 1
      {"maximalrabatt=", MaximalrabattFrom, 15},
      {"maximum=42", MaximalrabattFrom, 15},  // any "maxim" line is this key
      {"wechselgeld=05", WechselgeldFrom, 5},
      {"wechselgeld=01", WechselgeldFrom, 2},
      {"wechselgeld=30", WechselgeldFrom, 25},
      {"wechselgeld=7", WechselgeldFrom, 7},  // line ends early: "7"
      {"wechselgeld=xx", WechselgeldFrom, 2},
      {"bildschirmschoner=10   [00-59]", BildschirmschonerFrom, 10},
      {"bildschirmschoner=5", BildschirmschonerFrom, 50},
      {"bildschirmschoner=x5", BildschirmschonerFrom, 15},
      {"bildschirmschoner=", BildschirmschonerFrom, 10},
      {"bildschirmschoner=00", BildschirmschonerFrom, 0},
      {"bildschirmschoner=75", BildschirmschonerFrom, 59},
      {"lowmwst=07%", LowmwstFrom, 7},
      {"lowmwst=7%", LowmwstFrom, 7},  // 70 is above 50
      {"lowmwst=50", LowmwstFrom, 50},
      {"lowmwst=51", LowmwstFrom, 7},
      {"lowmwst=00", LowmwstFrom, 7},
      {"lowmwst=5", LowmwstFrom, 50},
      {"highmwst=16%", HighmwstFrom, 16},
      {"highmwst=19", HighmwstFrom, 19},
      {"highmwst=00", HighmwstFrom, 16},
      {"highmwst=55", HighmwstFrom, 16},
      {"geburtstagsmail=7      [0-7]", GeburtstagsmailFrom, 7},
      {"geburtstagsmail=9", GeburtstagsmailFrom, 7},
      {"geburtstagsmail=3", GeburtstagsmailFrom, 3},
      {"geburtstagsmail=", GeburtstagsmailFrom, 0},
      {"barcodeautoreturn=13", BarcodeautoreturnFrom, 13},
      {"barcodeautoreturn=20", BarcodeautoreturnFrom, 15},
      {"barcodeautoreturn=-3", BarcodeautoreturnFrom, 0},
      {"barcodeautoreturn=5x", BarcodeautoreturnFrom, 0},
  };
  for (const NumberCase& c : cases) {
    // Each line sits between two unrelated lines, so a reader that took a neighbour's value would
    // fail.
    const Lines lines = {"rabatt=ein", c.line, "logo=aus"};
    EXPECT_EQ(c.reader(lines), c.expected) << c.line;
  }
}

TEST(ConfigReaders, NumberKeysWithoutALineGiveTheirFixedResult) {
  // "bild" does not reach the bildschirmschoner reader, because it gives 0 here but 10 for an
  // empty "bildschirmschoner=". Each reader without a line gives the fixed value shown.
  const Lines lines = {"version=2.0", "farbe=standard", "maxi", "bild"};
  EXPECT_EQ(MaximalrabattFrom(lines), 15);
  EXPECT_EQ(WechselgeldFrom(lines), 2);
  EXPECT_EQ(BildschirmschonerFrom(lines), 0);
  EXPECT_EQ(LowmwstFrom(lines), 7);
  EXPECT_EQ(HighmwstFrom(lines), 16);
  EXPECT_EQ(GeburtstagsmailFrom(lines), 0);
  EXPECT_EQ(BarcodeautoreturnFrom(lines), 0);
  EXPECT_EQ(BetragFrom(lines), Currency::DM);
}

// The reader takes the lines and the current value it falls back to.
struct SwitchCase {
  const char* line;
  bool (*reader)(ConfigLines, bool);
  bool expected;
};

TEST(ConfigReaders, YesNoKeysInBothSenses) {
  // The keys read in two senses. Rabatt and logo are on only for the exact "=ein" right after the
  // key, while optimierung and schublade are off only for the exact "=aus". Blanks, another letter
  // case or a short value all give the other answer.
  const SwitchCase cases[] = {
      {"rabatt=ein", RabattFrom, true},
      {"rabatt=aus", RabattFrom, false},
      {"rabatt = ein", RabattFrom, false},  // blanks shift the value
      {"rabatt=EIN", RabattFrom, false},
      {"rabatt=ei", RabattFrom, false},
      {"logout=ein", LogoFrom, false},  // "logo" prefix: value "t=e"
      {"optimierung=aus", OptimierungFrom, false},
      {"optimierung = aus", OptimierungFrom, true},
      {"optimierung=", OptimierungFrom, true},
      {"schublade=aus", SchubladeFrom, false},
      {"schublade=AUS", SchubladeFrom, true},
  };
  for (const SwitchCase& c : cases) {
    // Running each case with both current values shows that a matching line overrides the current
    // value entirely.
    for (bool current : {false, true}) {
      EXPECT_EQ(c.reader(Lines{c.line}, current), c.expected) << c.line << " " << current;
    }
  }
}

TEST(ConfigReaders, KeysWithoutALineKeepTheCurrentValue) {
  // "anschl" is enough to match the anschluss key, while no line here matches rabatt, optimierung,
  // farbe or druckerport.
  const Lines lines = {"druckfunktion=ein", "anschl"};
  for (bool current : {false, true}) {
    EXPECT_EQ(RabattFrom(lines, current), current);
    EXPECT_EQ(OptimierungFrom(lines, current), current);
  }
  EXPECT_EQ(FarbeFrom(lines, ColourScheme::BlackWhite), ColourScheme::BlackWhite);
  EXPECT_EQ(FarbeFrom(lines, ColourScheme::Standard), ColourScheme::Standard);
  EXPECT_EQ(DruckerportFrom(lines, "LPT3"), "LPT3");
  EXPECT_EQ(AnschlussFrom(lines, "COM1"), "");  // "anschl" matches; its value is empty
  EXPECT_EQ(AnschlussFrom(Lines{}, "COM1"), "COM1");
}

TEST(ConfigReaders, SingleCharacterAndTextValues) {
  // Only the exact "DM" selects DM; lower case or an empty value gives EUR.
  EXPECT_EQ(BetragFrom(Lines{"betrag=DM"}), Currency::DM);
  EXPECT_EQ(BetragFrom(Lines{"betrag=dm"}), Currency::EUR);
  EXPECT_EQ(BetragFrom(Lines{"betrag=EUR"}), Currency::EUR);
  EXPECT_EQ(BetragFrom(Lines{"betrag="}), Currency::EUR);
  // "farbe=sw" gives Standard even when the current scheme is BlackWhite, while "b/w" gives
  // BlackWhite.
  EXPECT_EQ(FarbeFrom(Lines{"farbe=sw"}, ColourScheme::BlackWhite), ColourScheme::Standard);
  EXPECT_EQ(FarbeFrom(Lines{"farbe=b/w"}, ColourScheme::Standard), ColourScheme::BlackWhite);
  EXPECT_EQ(DruckerportFrom(Lines{"druckerport=COM1"}, "LPT1"), "COM1");
  // The hint after "LPT2" is dropped and "COM1xyz" reads as "COM1", so at most four characters are
  // kept. A shorter value such as "LP" stays as it is.
  EXPECT_EQ(DruckerportFrom(Lines{"druckerport=LPT2       [x]"}, "LPT1"), "LPT2");
  EXPECT_EQ(DruckerportFrom(Lines{"druckerport=LP"}, "LPT1"), "LP");
  // "druckfunktion" is not a druckerport line, so the given value is kept.
  EXPECT_EQ(DruckerportFrom(Lines{"druckfunktion=ein"}, "LPT1"), "LPT1");
  EXPECT_EQ(AnschlussFrom(Lines{"anschluss=COM1xyz"}, "COM2"), "COM1");
}

// The daily close's backup folder: the text after "sicherung=" without its
// outer blanks and a bracketed comment; no other key takes its line.
TEST(ConfigReaders, TheBackupFolder) {
  const struct {
    Lines lines;
    const char* folder;
  } cases[] = {
      {{}, ""},
      {{"sicherung="}, ""},
      {{"sicherung=  /media/usb/sicherung   [Ordner]"}, "/media/usb/sicherung"},
      {{"sicherung=alt", "sicherung=../Kopien der Kasse"}, "../Kopien der Kasse"},
      {{"sicherungen=x", "spiegeldisk=ein", "schublade=ein"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SicherungFrom(c.lines), c.folder) << ::testing::PrintToString(c.lines);
  // OtherConfigLines keeps the sicherung line and drops the schublade line.
  EXPECT_EQ(OtherConfigLines(Lines{"schublade=aus", "sicherung=/x"}), Lines{"sicherung=/x"});
}

TEST(ConfigReaders, TheLastMatchingLineWins) {
  // A later "aus" beats an earlier "ein", and an unrelated line between two matches changes
  // nothing.
  EXPECT_FALSE(LogoFrom(Lines{"logo=ein", "logo=aus"}, true));
  EXPECT_TRUE(LogoFrom(Lines{"logo=aus", "x", "logo=ein"}, false));
  // A last line with an unusable value is not skipped: "highmwst=00" wins over 19 and falls back
  // to 16.
  EXPECT_EQ(HighmwstFrom(Lines{"highmwst=19", "highmwst=00"}), 16);
  EXPECT_EQ(DruckerportFrom(Lines{"druckerport=COM1", "druckerport=LPT2"}, ""), "LPT2");
}

// Every position of every key, once with the default values and once with
// each yes/no value turned round.
TEST(ConfigReaders, DefaultFileAndItsOppositeGiveEveryKeyItsValue) {
  // Every field starts opposite to its default, so reading the default lines must change each one.
  Settings s;
  s.farbe = ColourScheme::BlackWhite;
  s.rabatt = s.druckfunktion = s.livesuche = s.optimierung = s.warenwirtschaft = false;
  s.kundendatenbank = s.logo = false;
  s.abschluss = s.spiegeldisk = s.barcodemodus = s.barcodeautoeinzel = s.schublade = true;
  s.tagesabschluss = true;
  // Empty ports make a missing druckerport or anschluss line show up.
  s.druckerport = s.anschluss = "";
  SettingsFromLines(DefaultConfigLines(), s);
  EXPECT_EQ(s.farbe, ColourScheme::Standard);
  EXPECT_EQ(s.betrag, Currency::DM);
  EXPECT_EQ(s.currencyText, "DM ");
  EXPECT_EQ(s.maximalrabatt, 15);
  EXPECT_EQ(s.bildschirmschoner, 10);
  EXPECT_EQ(s.wechselgeld, 5);
  EXPECT_EQ(s.druckerport, "LPT1");
  EXPECT_EQ(s.anschluss, "COM2");
  EXPECT_EQ(s.barcodeautoreturn, 0);
  EXPECT_EQ(s.lowmwst, 7);
  EXPECT_EQ(s.highmwst, 16);
  EXPECT_EQ(s.geburtstagsmail, 7);
  const std::pair<const char*, bool Settings::*> switches[] = {
      {"rabatt", &Settings::rabatt}, {"druckfunktion", &Settings::druckfunktion},
      {"livesuche", &Settings::livesuche}, {"optimierung", &Settings::optimierung},
      {"abschluss", &Settings::abschluss}, {"spiegeldisk", &Settings::spiegeldisk},
      {"warenwirtschaft", &Settings::warenwirtschaft}, {"barcodemodus", &Settings::barcodemodus},
      {"barcodeautoeinzel", &Settings::barcodeautoeinzel},
      {"kundendatenbank", &Settings::kundendatenbank}, {"logo", &Settings::logo},
      {"schublade", &Settings::schublade}, {"tagesabschluss", &Settings::tagesabschluss}};
  const Lines defaults = DefaultConfigLines();
  Lines flipped;
  // The first "=ein" or "=aus" in each line is swapped; lines with neither are kept as they are.
  for (std::string line : defaults) {
    if (auto p = line.find("=ein"); p != std::string::npos) line.replace(p, 4, "=aus");
    else if (auto q = line.find("=aus"); q != std::string::npos) line.replace(q, 4, "=ein");
    flipped.push_back(line);
  }
  // t begins from the defaults just read, so each yes/no value it shows afterwards comes from the
  // flipped lines.
  Settings t = s;
  SettingsFromLines(flipped, t);
  for (const auto& [key, member] : switches) {
    const std::string switchedOn = std::string(key) + "=ein";
    // The expected sense of each key is taken from whether its default line starts with "key=ein".
    const bool on = std::any_of(defaults.begin(), defaults.end(),
                                [&](const std::string& l) { return l.starts_with(switchedOn); });
    EXPECT_EQ(s.*member, on) << key;
    EXPECT_EQ(t.*member, !on) << key;
  }
}

TEST(ConfigReaders, ColourSchemeAndCurrencyTextFollowTheirKeys) {
  Settings s;
  SettingsFromLines(Lines{"farbe=bw", "betrag=EUR"}, s);
  EXPECT_EQ(s.currencyText, "EUR");
  EXPECT_EQ(s.colourWork, 0);
  EXPECT_EQ(s.colourPanel, 7);
  EXPECT_EQ(s.colourAlertBack, 0);
  EXPECT_EQ(s.colourAlertText, 15);
  EXPECT_EQ(s.colourHint, 7);
  EXPECT_EQ(s.colourInput, 15);
}

// Prefixes are matched without regard to what follows, so a key whose line
// another key's prefix matched would be read by both.
TEST(ConfigTable, EachKeyTakesItsOwnLineAndNoOther) {
  // For each key in the table, "key=" must start with its own prefix, its default line must start
  // with "key=", and no other key's prefix may match it.
  for (const SettingKey& k : SettingKeys()) {
    const std::string line = std::string(k.key) + "=";
    EXPECT_TRUE(line.starts_with(k.prefix)) << k.key;
    if (!k.defaultLine.empty()) {
      EXPECT_TRUE(k.defaultLine.starts_with(line)) << k.key;
    }
    for (const SettingKey& other : SettingKeys()) {
      if (&other != &k) {
        EXPECT_FALSE(line.starts_with(other.prefix)) << k.key << " / " << other.prefix;
      }
    }
    // The editor's rewrite keeps exactly the lines of the keys it does not show.
    const bool kept = !OtherConfigLines(Lines{line + "x"}).empty();
    EXPECT_EQ(kept, k.change.kind == SettingKind::NotShown) << k.key;
  }
}

}  // namespace
}  // namespace verkado
