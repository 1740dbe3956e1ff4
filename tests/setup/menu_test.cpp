// The setup menu: the bar, the keys, the entries that come and go, the
// about box and the end.
#include <filesystem>

#include "platform/console.h"
#include "platform/files.h"
#include "tests/setup/setup_fixture.h"
#include "tests/support/temp_dir.h"

namespace setuptest {
namespace {

using namespace verkado;
using namespace platform::key;

class Menu : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    WriteUsers(kUsers);
    PushIdentification();
  }
  static void StockKeeping(bool on) {
    verkado::testing::Spit("verkado.ini", std::string("version=2.02\r\nwarenwirtschaft=") +
                                              (on ? "ein" : "aus") + "\r\n");
  }
};

TEST_F(Menu, BarWithoutStockKeeping) {
  StockKeeping(false);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(Row(1), " Verkado  IMPORT  EXPORT  REPORTS  ENDE" + std::string(29, ' ') + "Setup 2.02  ");
  EXPECT_EQ(platform::CellAt(2, 1).attr, Attr(15, 5));   // the current menu
  EXPECT_EQ(platform::CellAt(11, 1).attr, Attr(15, 3));
  EXPECT_EQ(platform::CellAt(69, 1).attr, Attr(14, 3));
  EXPECT_EQ(platform::CellAt(40, 10).attr & 0x70, 0x10);  // blue below
}

TEST_F(Menu, StockKeepingAddsWarenwirtschaftBeforeEnde) {
  StockKeeping(true);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(Text(27, 1, 32), "REPORTS  WARENWIRTSCHAFT  ENDE  ");
}

TEST_F(Menu, LeftFromTheFirstMenuReachesEndeAndEnterEndsAtOnce) {
  StockKeeping(true);
  Arrow(Left);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(platform::CellAt(53, 1).attr, Attr(15, 5));
  EXPECT_EQ(platform::CellAt(2, 1).attr, Attr(15, 3));
  EXPECT_EQ(Text(53, 2, 10), std::string(10, ' '));  // list closed
  PushIdentification();
  Arrow(Left);
  platform::headless::PushKey(Enter);
  EXPECT_EQ(Run(), 0);
}

// A failure with no message of its own (here: fehler.txt cannot be written
// when the journal entry of an import fails) is said inside the work window,
// never on row 25 below setup's frame.
TEST_F(Menu, AMessageOfLastResortStaysInTheWorkWindow) {
  namespace fs = std::filesystem;
  verkado::testing::Spit("improduk.csv", "1;Apfel;7;1,50\r\n");
  fs::permissions("USRDAT.SDB", fs::perms::owner_read | fs::perms::owner_write);  // nothing to log at start
  fs::create_directory("FISKAL.JNL");
  fs::create_directory("fehler.txt");
  Arrow(Right);
  platform::headless::PushKey(Enter);
  platform::headless::PushKey(Enter);  // "=> Artikeldaten  Import "
  EXPECT_EQ(Run(), -1);                // the success message waits for Esc
  const std::string message = "Fehlerprotokoll fehler.txt kann nicht geschrieben werden!";
  int shownOn = 0;
  for (int y = 1; y <= platform::kScreenHeight; ++y)
    if (Row(y).find(message) != std::string::npos) shownOn = y;
  EXPECT_GE(shownOn, 3);
  EXPECT_LE(shownOn, 23);
  EXPECT_EQ(Text(2, shownOn, static_cast<int>(message.size())), message);
  EXPECT_NE(Row(14).find("IMPORT erfolgreich beendet![ESC]"), std::string::npos) << Row(14);  // window row 12
  EXPECT_EQ(Text(1, 25, 60).find("Fehlerprotokoll"), std::string::npos);
}

TEST_F(Menu, DownOpensTheListAndMovesTheMark) {
  Arrow(Down);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(Text(2, 2, 24), "=> Einstellungen        ");
  EXPECT_EQ(Text(2, 3, 24), "=> Werbetext bearbeiten ");
  EXPECT_EQ(platform::CellAt(2, 2).attr, Attr(15, 3));
  EXPECT_EQ(platform::CellAt(2, 3).attr, Attr(15, 4));
  EXPECT_EQ(Text(2, 8, 24), "=> Log-Buch ansehen     ");
}

TEST_F(Menu, RightWrapsAndClosesTheOpenList) {
  Arrow(Down);
  Arrow(Right, 5);  // five menus without stock keeping: back to the first
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(platform::CellAt(2, 1).attr, Attr(15, 5));
  EXPECT_EQ(Text(2, 2, 24), std::string(24, ' '));
  EXPECT_EQ(platform::CellAt(2, 2).attr & 0x70, 0x10);  // closed in blue
}

TEST_F(Menu, LastReportEntryOnlyWithAReportStore) {
  for (const bool store : {false, true}) {
    if (store) verkado::testing::Spit("REPORTS.SDB", "");
    platform::headless::Reset();
    PushIdentification();
    Arrow(Right, 3);
    Arrow(Down);
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(Text(27, 4, 25), "=> Arbeitszeitauswertung ");
    EXPECT_EQ(Text(27, 5, 25), store ? "=> letzten Report drucken" : std::string(25, ' '));
  }
}

TEST_F(Menu, AboutBoxWaitsForAKey) {
  Arrow(Left);
  Arrow(Down);
  platform::headless::PushKey(Enter);
  EXPECT_EQ(Run(), -1);  // the box waits
  EXPECT_EQ(Text(16, 8, 1), "\xda");
  EXPECT_EQ(Text(62, 16, 1), "\xd9");
  EXPECT_EQ(Text(17, 9, 26), "                Setup 2.02");
  EXPECT_EQ(Text(17, 10, 44), "      Setup f\x81r Verkado ab Version 2.0      ");
  EXPECT_EQ(Text(17, 14, 44), "           (Stand:23.06.2000)            " + std::string(3, ' '));
  EXPECT_EQ(platform::CellAt(17, 9).attr, Attr(0, 2));
}

TEST_F(Menu, AboutBoxThenEnterOpensTheFirstList) {
  Arrow(Left);
  Arrow(Down);                         // opens the list at the second entry
  platform::headless::PushKey(Enter);  // chooses "Über Setup..."
  platform::headless::PushKey(Enter);  // leaves the box and opens menu 1
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(platform::CellAt(2, 2).attr, Attr(15, 4));
  EXPECT_EQ(Text(2, 2, 24), "=> Einstellungen        ");
  EXPECT_EQ(Text(62, 8, 1), "\xbf");  // the box's frame stays below the list
}

TEST_F(Menu, SwitchingStockKeepingOffRemovesItsMenuNextTime) {
  StockKeeping(true);
  platform::headless::PushKey(Enter);
  platform::headless::PushKey(Enter);  // "=> Einstellungen"
  Arrow(Down, 13);                     // entry 14, warenwirtschaft
  platform::headless::PushKey(Enter);
  Arrow(Down);
  platform::headless::PushKey(Enter);
  platform::headless::PushKey(Esc);
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(Text(27, 1, 14), "REPORTS  ENDE ");
  const auto lines = TextLines("verkado.ini");
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[13], "warenwirtschaft=aus");
}

}  // namespace
}  // namespace setuptest
