// "verkado.ini" on disk: existence, the default file byte for byte, reading
// once or key by key, long lines and binary garbage.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "common/config.h"
#include "platform/console.h"
#include "tests/support/fault_seam.h"
#include "tests/support/temp_dir.h"

namespace verkado {
namespace {

using testing::Slurp;
using testing::Spit;
using testing::TempDir;
namespace faults = testing::faults;

// These are the 24 lines expected, in order, after the version line of a new file. Each value is
// padded so its bracketed hint starts at column 23.
const char* const kDefaultLines[] = {
    "farbe=standard         [b/w]",         "betrag=DM              [EUR]",
    "rabatt=ein             [aus]",         "maximalrabatt=15%      [01-99]",
    "bildschirmschoner=10   [00-59]",       "wechselgeld=05         [02-25]",
    "druckfunktion=ein      [aus]",         "druckerport=LPT1       [LPT2/3/COM1/2]",
    "livesuche=ein          [aus]",         "optimierung=ein        [aus]",
    "abschluss=aus          [ein]",         "spiegeldisk=aus        [ein]",
    "warenwirtschaft=ein    [aus]",         "barcodemodus=aus       [ein]",
    "barcodeautoreturn=00   [00-15]",       "barcodeautoeinzel=aus  [ein]",
    "kundendatenbank=ein    [aus]",         "logo=ein               [aus]",
    "lowmwst=07%            [00-25]",       "highmwst=16%           [00-25]",
    "schublade=aus          [ein]",         "anschluss=COM2         [COM1]",
    "tagesabschluss=aus     [ein]",         "geburtstagsmail=7      [0-7]"};

TEST(ConfigFile, ExistsOnlyWhenItHasContent) {
  TempDir shop;
  // Three states are checked: no file, an empty file, and a one-byte file under the upper-case
  // name. Only the last counts as existing.
  EXPECT_FALSE(ConfigExists());
  Spit("verkado.ini", "");
  EXPECT_FALSE(ConfigExists());
  // The empty file is removed so the upper-case file is the only one present.
  std::filesystem::remove("verkado.ini");
  Spit("VERKADO.INI", "x");
  EXPECT_TRUE(ConfigExists());
}

TEST(ConfigFile, DefaultFileIsTheTwentyFiveLinesWithCrLf) {
  TempDir shop;
  // The file must be one version line followed by the 24 lines above, each ending in CR LF.
  ASSERT_TRUE(WriteDefaultConfig());
  const std::string bytes = Slurp("VERKADO.INI");  // new files get upper-case names
  std::string expected;
  for (const char* line : kDefaultLines) expected += std::string(line) + "\r\n";
  ASSERT_GT(bytes.size(), expected.size());
  EXPECT_EQ(bytes.substr(bytes.size() - expected.size()), expected);
  // Whatever precedes those lines must be exactly one line: it begins with "version=2.0  [", ends
  // with "]\r\n" and holds no other line feed.
  const std::string first = bytes.substr(0, bytes.size() - expected.size());
  EXPECT_TRUE(first.starts_with("version=2.0  [")) << first;
  EXPECT_TRUE(first.ends_with("]\r\n")) << first;
  EXPECT_EQ(first.find('\n'), first.size() - 1);
  // Every hint must start at the same column.
  for (const char* line : kDefaultLines) EXPECT_EQ(std::string(line).find('['), 23u) << line;
  EXPECT_TRUE(ConfigExists());
}

// Two ways writing can fail are tried: a directory under the file's name, or the fault seam
// failing the first write.
TEST(ConfigFile, DefaultFileThatCannotBeWrittenIsReportedAndLeavesNoFile) {
  // Cannot be put in place (a directory in the way) / cannot be written (disk full).
  const std::function<void()> obstacles[] = {
      [] { std::filesystem::create_directory("verkado.ini"); },
      [] {
        faults::Start();
        faults::FailNth(dos::FileOp::Write, 1);
      }};
  for (const auto& obstacle : obstacles) {
    TempDir shop;
    // The headless console is reset on each run, so the row check below sees only what
    // WriteDefaultConfig itself printed.
    platform::headless::Reset();
    obstacle();
    // Failure must be returned, nothing may be shown on row 1, and neither the file nor the
    // scratch file files::kConfigScratch may be left behind.
    EXPECT_FALSE(WriteDefaultConfig());
    // Stop runs before the checks, so the existence checks are not affected by the seam.
    faults::Stop();
    EXPECT_EQ(platform::RowText(1), std::string(80, ' '));  // the caller says it
    EXPECT_FALSE(ConfigExists());
    EXPECT_FALSE(dos::FileExists(files::kConfigScratch));
  }
}

// Each reader and the read-once form take what the file says (keys without
// a line keep the value they are given), each checked against the value
// written, not against one another.
TEST(ConfigFile, ReadersAndTheReadOnceTakeTheirValuesFromTheFile) {
  TempDir shop;
  // One line ends in a bare LF instead of CR LF. Optimierung and schublade have no line at all.
  Spit("verkado.ini",
       "farbe=b/w\r\nbetrag=EUR\r\nrabatt=aus\r\nmaximalrabatt=30\r\nbildschirmschoner=5\r\n"
       "wechselgeld=12\nlogo=aus\r\nlowmwst=05%\r\nhighmwst=19\r\nanschluss=COM1\r\n"
       "druckerport=COM2\r\ngeburtstagsmail=3\r\nbarcodeautoreturn=08\r\nlivesuche=aus\r\n");
  Settings s;
  // These two are set before reading, so the lack of a line shows up as the value kept.
  s.optimierung = false;
  s.schublade = true;
  ReadSettings(s);
  struct Number { const char* key; int read; int once; int expected; };
  // "bildschirmschoner=5" reads as 50, the same result the readers' own cases give for that line.
  const Number numbers[] = {
      {"maximalrabatt", ReadMaximalrabatt(), s.maximalrabatt, 30},
      {"bildschirmschoner", ReadBildschirmschoner(), s.bildschirmschoner, 50},
      {"wechselgeld", ReadWechselgeld(), s.wechselgeld, 12},
      {"lowmwst", ReadLowmwst(), s.lowmwst, 5},
      {"highmwst", ReadHighmwst(), s.highmwst, 19},
      {"geburtstagsmail", ReadGeburtstagsmail(), s.geburtstagsmail, 3},
      {"barcodeautoreturn", ReadBarcodeautoreturn(), s.barcodeautoreturn, 8}};
  for (const Number& n : numbers) {
    EXPECT_EQ(n.read, n.expected) << n.key;
    EXPECT_EQ(n.once, n.expected) << n.key;
  }
  struct Switch { const char* key; bool read; bool once; bool expected; };
  const Switch switches[] = {{"rabatt", ReadRabatt(true), s.rabatt, false},
                             {"logo", ReadLogo(true), s.logo, false},
                             {"livesuche", ReadLivesuche(true), s.livesuche, false},
                             {"optimierung (no line)", ReadOptimierung(false), s.optimierung, false},
                             {"schublade (no line)", ReadSchublade(true), s.schublade, true}};
  for (const Switch& w : switches) {
    EXPECT_EQ(w.read, w.expected) << w.key;
    EXPECT_EQ(w.once, w.expected) << w.key;
  }
  // The text and enum keys are checked the same way. currencyText and colourPanel follow from
  // betrag and farbe.
  EXPECT_EQ(ReadFarbe(ColourScheme::Standard), ColourScheme::BlackWhite);
  EXPECT_EQ(s.farbe, ColourScheme::BlackWhite);
  EXPECT_EQ(ReadBetrag(), Currency::EUR);
  EXPECT_EQ(s.betrag, Currency::EUR);
  EXPECT_EQ(ReadAnschluss("COM2"), "COM1");
  EXPECT_EQ(s.anschluss, "COM1");
  EXPECT_EQ(ReadDruckerport("LPT1"), "COM2");
  EXPECT_EQ(s.druckerport, "COM2");
  EXPECT_EQ(s.currencyText, "EUR");
  EXPECT_EQ(s.colourPanel, 7);
}

TEST(ConfigFile, ALongLineIsReadAsItsFirst255Characters) {
  TempDir shop;
  // The rest of the long line must not count as a line of its own.
  Spit("verkado.ini", "druckerport=COM1" + std::string(239, 'x') + "logo=aus" +
                          std::string(40, 'y') + "\r\nhighmwst=19\r\n");
  const auto lines = ReadConfigLines();
  // There must be only two lines: the dropped tail does not form a third.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), 255u);
  EXPECT_TRUE(ReadLogo(true));
  EXPECT_EQ(ReadDruckerport("LPT1"), "COM1");
  EXPECT_EQ(ReadHighmwst(), 19);
}

TEST(ConfigFile, BinaryGarbageGivesValuesWithinTheirLimits) {
  TempDir shop;
  // The fixed seed 42 makes the 20 rounds of 4096 random bytes repeat on each run.
  std::mt19937 random(42);
  for (int round = 0; round < 20; ++round) {
    std::string bytes(4096, '\0');
    // Ctrl-Z ends a text (tested with the text reader): not in this garbage.
    for (char& c : bytes) {
      c = static_cast<char>(random() % 256);
      // Byte 0x1A is replaced because it would end the text early and hide the lines appended
      // after the garbage.
      if (c == '\x1a') c = 'z';
    }
    // Known lines among the garbage, some glued to it.
    bytes += "\nhighmwst=19\r\nmaximalrabatt=" + std::string(1, bytes[7]) + "\n";
    Spit("verkado.ini", bytes);
    Settings s;
    ReadSettings(s);
    // Whatever the garbage, each numeric field stays within its range and each port text has at
    // most four characters.
    EXPECT_EQ(s.highmwst, 19);
    EXPECT_GE(s.maximalrabatt, 1);
    EXPECT_LE(s.maximalrabatt, 99);
    EXPECT_GE(s.wechselgeld, 2);
    EXPECT_LE(s.wechselgeld, 25);
    EXPECT_GE(s.bildschirmschoner, 0);
    EXPECT_LE(s.bildschirmschoner, 59);
    EXPECT_GE(s.lowmwst, 1);
    EXPECT_LE(s.lowmwst, 50);
    EXPECT_GE(s.geburtstagsmail, 0);
    EXPECT_LE(s.geburtstagsmail, 7);
    EXPECT_GE(s.barcodeautoreturn, 0);
    EXPECT_LE(s.barcodeautoreturn, 15);
    EXPECT_LE(s.druckerport.size(), 4u);
    EXPECT_LE(s.anschluss.size(), 4u);
  }
}

}  // namespace
}  // namespace verkado
