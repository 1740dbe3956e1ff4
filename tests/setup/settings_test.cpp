// The settings editor: loading through the readers, the four kinds of
// change with their wrap-arounds, and the file written whole on Esc.
#include <filesystem>

#include "platform/console.h"
#include "platform/files.h"
#include "setup/settings_editor.h"
#include "setup/setup.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/escpos_decoder.h"
#include "tests/support/temp_dir.h"

namespace setuptest {
namespace {

using namespace verkado;
using namespace platform::key;
using verkado::testing::Spit;

// Runs SettingsEditor directly in the work window rather than through the menu. A key script
// either ends with Esc, so the editor returns and saves, or it runs out, so the test reads the
// screen as the editor left it while waiting for the next key.
class Editor : public SetupTest {
 protected:
  // Runs the editor in the work window; false when the keys ran out.
  static bool Edit() {
    // The editor draws inside this window, which is why the tests below add one or two to window
    // coordinates to get screen coordinates.
    OpenWorkWindow();
    try {
      SettingsEditor();
      return true;
    } catch (const platform::headless::KeysExhausted&) {
      // KeysExhausted means the editor was still waiting for input. Tests that expect false read
      // the screen at that moment, and nothing has been saved.
      return false;
    }
  }
  // The file's line of entry n (1-based).
  static std::string Line(int n) { return TextLines("verkado.ini").at(static_cast<size_t>(n - 1)); }
  // Keys: to entry n, Enter, the change keys, Enter, Esc.
  static void Change(int entry, unsigned char scan, int times) {
    // Entry 1 is the starting mark, so entry n takes n - 1 Downs; for example entry 9 takes 8
    // Downs. With times 0, the two Enters confirm the value that is shown without changing it.
    Arrow(Down, entry - 1);
    platform::headless::PushKey(Enter);
    Arrow(scan, times);
    platform::headless::PushKey(Enter);
    platform::headless::PushKey(Esc);
  }
};

// Lines the editor does not show (keys of later capabilities) follow the 25.
TEST_F(Editor, EscAtOnceWritesTheTwentyFiveKeysInOrder) {
  // The keys here are out of order, version says 1.0, and some keys are not among the editor's 25.
  // The expected result shows the 25 entries in editor order, version forced to 2.02, the file's
  // own values kept, and the extra keys appended in file order, except logout, which has no line.
  Spit("verkado.ini", "version=1.0\r\nkasse=ein\r\nlowmwst=07%\r\ndruckerport=COM1\r\nfarbe=b/w\r\n"
                      "bondrucker=escpos\r\nmaximalrabatt=05%\r\nbildschirmschoner=00\r\nlogout=x\r\n"
                      "bondrucker_breite=32\r\ngeburtstagsmail=3\r\nsicherung=/media/usb/sicherung\r\n");
  platform::headless::PushKey(Esc);
  ASSERT_TRUE(Edit());
  const std::vector<std::string> lines = TextLines("verkado.ini");
  const std::vector<std::string> expected = {
      "version=2.02", "farbe=b/w", "betrag=DM", "rabatt=ein", "maximalrabatt=05%",
      "bildschirmschoner=00", "wechselgeld=02", "druckfunktion=ein", "druckerport=COM1",
      "livesuche=ein", "optimierung=ein", "abschluss=aus", "spiegeldisk=aus", "warenwirtschaft=aus",
      "barcodemodus=aus", "barcodeautoreturn=00", "barcodeautoeinzel=aus", "kundendatenbank=ein",
      "logo=aus", "lowmwst=07%", "highmwst=16%", "schublade=aus", "anschluss=COM2",
      "tagesabschluss=aus", "geburtstagsmail=3", "kasse=ein", "bondrucker=escpos", "bondrucker_breite=32",
      "sicherung=/media/usb/sicherung"};
  EXPECT_EQ(lines, expected);
  // TextLines strips the line ends, so the raw file is read to prove the saved lines still end in
  // CR LF.
  EXPECT_NE(verkado::testing::Slurp(dos::ExistingPath("verkado.ini")).find("=ein\r\n"), std::string::npos);
  // VERKADO.TMP is the scratch file of the save, as the failed-save test shows. After a successful
  // save it must be gone.
  EXPECT_FALSE(dos::FileExists("VERKADO.TMP"));
}

// The temporary directory starts empty, so every entry takes its built-in value. Index 13 is entry
// 14 and index 24 is entry 25.
TEST_F(Editor, WithoutAFileTheBuiltInValuesAreWritten) {
  platform::headless::PushKey(Esc);
  ASSERT_TRUE(Edit());
  std::vector<std::string> expected;
  for (const SettingEntry& e : BuiltInSettings()) expected.push_back(e.key + "=" + e.value);
  EXPECT_EQ(TextLines("verkado.ini"), expected);
  EXPECT_EQ(expected[13], "warenwirtschaft=ein");
  EXPECT_EQ(expected[24], "geburtstagsmail=7");
}

// F2 prints the test page on the port the editor shows, with the receipt
// printer's table, width, cut and drawer from the file.
TEST_F(Editor, F2PrintsTheTestPage) {
  // The test page for LPT2 is written to a file in the temporary directory named by VERKADO_LPT2,
  // so its bytes can be decoded afterwards.
  const std::string printed = (std::filesystem::current_path() / "lpt2.out").string();
  ::setenv("VERKADO_LPT2", printed.c_str(), 1);
  Spit("verkado.ini", "druckerport=LPT2\r\nbondrucker=escpos\r\nbondrucker_breite=42\r\n"
                      "bondrucker_schnitt=teil\r\nbondrucker_schublade=2\r\n");
  // F2 comes before Esc, so the page prints while the editor is still open.
  platform::headless::PushExtended(F2);
  platform::headless::PushKey(Esc);
  ASSERT_TRUE(Edit());
  ::unsetenv("VERKADO_LPT2");
  // A width of 42 produces the ruler line of 42 digits. The Tabelle 19 text matches the argument
  // of the second event.
  const auto events = verkado::testing::DecodeEscPos(verkado::testing::Slurp(printed));
  const std::vector<std::string> lines = verkado::testing::PrintedLines(events);
  const std::vector<std::string> expected = {
      "Verkado Drucker-Testseite", "ESC/POS, Tabelle 19, 42 Zeichen",
      "Umlaute: \x84\x94\x81 \x8e\x99\x9a \xe1", "Euro: \xd5  ", "         1         2         3         4  ",
      "123456789012345678901234567890123456789012", "<cut>"};
  EXPECT_EQ(lines, expected);
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[1].args, std::vector<int>{19});
  // The cut comes second to last with argument 1 because the file sets bondrucker_schnitt=teil.
  // The drawer pulse follows it as the very last event.
  EXPECT_EQ(events[events.size() - 2].args, std::vector<int>{1});  // partial cut
  EXPECT_EQ(events.back().kind, verkado::testing::PrinterEvent::Pulse);
  EXPECT_EQ(events.back().args, (std::vector<int>{0, 25, 125}));
  bool hint = false;
  // The F2 hint may stand on any of the 25 rows.
  for (int row = 1; row <= 25; ++row) hint |= platform::RowText(row).find("<F2> - Drucker-Testseite") != std::string::npos;
  EXPECT_TRUE(hint);
}

// start is written as the file's only line, so all other entries keep their built-in values.
// written is the whole expected line of that entry.
struct ChangeCase {
  const char* start;  // the file's line for the entry, "" for the built-in value
  int entry;
  unsigned char scan;
  int times;
  const char* written;
};

// The text serves both for failure output and, through ReadableName, as the test name. For
// example, {"", 4, Down, 1, "rabatt=aus"} gives "entry 4 Down 1 gives rabatt=aus" and the name
// entry_4_Down_1_gives_rabatt_aus. Any scan code other than Down is written as Up.
std::string CaseText(const ChangeCase& c) {
  std::string text = "entry " + std::to_string(c.entry) + (c.scan == Down ? " Down " : " Up ") +
                     std::to_string(c.times) + " gives " + c.written;
  if (*c.start != '\0') text += " from " + std::string(c.start);
  return text;
}
// gtest calls this to print a parameter in a failure message.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << CaseText(c); }

class Changes : public Editor, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(Changes, WriteTheChosenValue) {
  const ChangeCase& c = GetParam();
  if (*c.start != '\0') Spit("verkado.ini", std::string(c.start) + "\r\n");
  Change(c.entry, c.scan, c.times);
  ASSERT_TRUE(Edit());
  // Line n holds entry n because the save always writes the 25 entries first, in editor order.
  EXPECT_EQ(Line(c.entry), c.written) << c.start;
}

// The cases show the ranges as the editor enforces them. Version cannot change. rabatt toggles, so
// two Ups bring back ein. The port list wraps over four values: from the built-in LPT1, two Downs
// reach COM1, four Downs come back to LPT1, and one Up wraps to COM2. A stored LPT3 stays as it is
// until it is moved, and one Down then gives LPT1. maximalrabatt wraps between 01% and 50% in both
// directions.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Changes,
    ::testing::Values(ChangeCase{"", 1, Down, 0, "version=2.02"},  // fixed
                      ChangeCase{"", 4, Down, 1, "rabatt=aus"},
                      ChangeCase{"", 4, Up, 2, "rabatt=ein"},
                      ChangeCase{"", 2, Down, 1, "farbe=b/w"},
                      ChangeCase{"", 3, Up, 1, "betrag=EUR"},
                      ChangeCase{"", 23, Down, 1, "anschluss=COM1"},
                      ChangeCase{"", 9, Down, 2, "druckerport=COM1"},
                      ChangeCase{"", 9, Up, 1, "druckerport=COM2"},
                      ChangeCase{"", 9, Down, 4, "druckerport=LPT1"},
                      ChangeCase{"druckerport=LPT3", 9, Down, 0, "druckerport=LPT3"},
                      ChangeCase{"druckerport=LPT3", 9, Down, 1, "druckerport=LPT1"},
                      ChangeCase{"lowmwst=07%", 20, Down, 0, "lowmwst=07%"},
                      ChangeCase{"maximalrabatt=50%", 5, Down, 1, "maximalrabatt=01%"},
                      ChangeCase{"maximalrabatt=01%", 5, Up, 1, "maximalrabatt=50%"},
                      ChangeCase{"", 6, Down, 6, "bildschirmschoner=00"},
                      ChangeCase{"", 7, Up, 5, "wechselgeld=15"},
                      ChangeCase{"", 21, Down, 3, "highmwst=19%"},
                      ChangeCase{"", 25, Down, 1, "geburtstagsmail=0"},
                      ChangeCase{"geburtstagsmail=0", 25, Up, 1, "geburtstagsmail=7"}),
    [](const ::testing::TestParamInfo<ChangeCase>& p) { return ReadableName(CaseText(p.param)); });

// Up on entry 1 wraps round to entry 25. Its label, value and help text then show, because the
// keys run out.
TEST_F(Editor, UpOnTheFirstEntryShowsTheLast) {
  Arrow(Up);
  ASSERT_FALSE(Edit());
  // Work window row 4 is screen row 6; column c is screen column c + 1.
  EXPECT_EQ(Text(4, 6, 11), "Eintrag: 25");
  EXPECT_EQ(Text(16, 6, 17), "geburtstagsmail=7");
  EXPECT_EQ(Text(4, 12, 57), "Schaltet die Geburtstagsvorschau (in Tagen) ein oder aus.");
  EXPECT_EQ(platform::CellAt(13, 6).attr, Attr(15, 3));
  EXPECT_EQ(platform::CellAt(16, 6).attr, Attr(15, 1));
}

// Each case starts from a reset console and a one-line file. Zero values are shown with "(aus)",
// while 04 is shown plain. The trailing blanks in shown prove that the field is cleared to its
// full width.
TEST_F(Editor, OffNumbersShowAus) {
  struct Case { const char* file; int entry; int x; const char* shown; };
  const Case cases[] = {{"bildschirmschoner=00", 6, 5, "00 (aus)   "},
                        {"geburtstagsmail=0", 25, 5, "0 (aus)               "},
                        {"barcodeautoreturn=04", 16, 5, "04      "}};
  for (const Case& c : cases) {
    platform::headless::Reset();
    Spit("verkado.ini", std::string(c.file) + "\r\n");
    Arrow(Down, c.entry - 1);
    platform::headless::PushKey(Enter);
    ASSERT_FALSE(Edit());
    EXPECT_EQ(Text(c.x, 8, static_cast<int>(std::string(c.shown).size())), c.shown) << c.file;
  }
}

// Eight Downs reach entry 9. Only the stored port carries [*].
TEST_F(Editor, FourWayChoiceMarksTheStoredPort) {
  Spit("verkado.ini", "druckerport=COM1\r\n");
  Arrow(Down, 8);
  platform::headless::PushKey(Enter);
  ASSERT_FALSE(Edit());
  EXPECT_EQ(Text(4, 7, 8), "[ ] LPT1");
  EXPECT_EQ(Text(4, 9, 8), "[*] COM1");
  EXPECT_EQ(Text(4, 10, 8), "[ ] COM2");
}

// A directory named VERKADO.TMP makes the scratch file impossible to create. Change ends with Esc,
// which triggers the save, and the error message then waits for the 'x' key. verkado.ini must keep
// its old content.
TEST_F(Editor, AFailedSaveKeepsTheOldFileAndSaysSo) {
  Spit("verkado.ini", "rabatt=aus\r\n");
  std::filesystem::create_directory("VERKADO.TMP");  // the scratch file cannot be made
  Change(4, Down, 1);
  platform::headless::PushKey('x');  // the message waits for a key
  ASSERT_TRUE(Edit());
  EXPECT_EQ(TextLines("verkado.ini"), std::vector<std::string>{"rabatt=aus"});
  // The message stands on the window's last row; the editor above it did
  // not move (its title is still on the window's first row).
  EXPECT_EQ(Text(2, 23, 38), "Es trat ein Fehler auf: verkado.ini...");
  EXPECT_NE(Row(3).find("Verkado Setup"), std::string::npos) << Row(3);
}

}  // namespace
}  // namespace setuptest
