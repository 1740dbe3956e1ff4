// Login and logout with their working-time records, the main screen in both
// colour schemes, and the key loop: idle timer, automatic Enter, F5, F8, F9.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/basket.h"
#include "common/config.h"
#include "common/log.h"
#include "common/texts.h"
#include "common/settings.h"
#include "common/users.h"
#include "platform/console.h"
#include "platform/files.h"
#include "pos/main_loop.h"
#include "pos/main_screen.h"
#include "pos/session.h"
#include "pos/startup.h"
#include "pos/working_time.h"
#include "till_fixture.h"

namespace tilltest {
namespace {

using namespace platform;
using verkado::session;
using verkado::settings;

// True only when some log entry equals `entry` exactly.
bool LogHas(const std::string& entry) {
  const auto log = TillTest::LogEntries();
  return std::find(log.begin(), log.end(), entry) != log.end();
}

// The fixed clock of 16.07.2000 09:05:00 is what the date and time strings in these tests are
// checked against.
class LoginTest : public TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    PrepareShop(false);  // no status lines: the clock may stand still
    WriteUsers(kUsers);
    testclock::Set({2000, 7, 16, 9, 5, 0, 0}, 0);
  }
};

// The clock stands still, so login and logout both read 09:05:00 and the work time is zero.
TEST_F(LoginTest, RightCodeRecordsLoginAndLogout) {
  PushLogin("2000", 1);
  headless::PushExtended(key::F10);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(LogHas("SCHULZ;000;Benutzer angemeldet;;"));
  EXPECT_TRUE(LogHas("Kein Benutzer;000;Benutzer abgemeldet;;"));
  const auto times = TimeRecords();
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(times[0].userNumber, "1");
  EXPECT_EQ(times[0].date, "16.07.2000");
  EXPECT_EQ(times[0].loginTime, "09:05:00");
  EXPECT_EQ(times[0].logoutTime, "09:05:00");
  EXPECT_EQ(times[0].workTime, "00:00:00");
  EXPECT_EQ(times[0].turnover, "0,00");  // copied from the day's turnover file
}

// F1 shows the help file through the report viewer; Escape returns to the
// redrawn main screen.
TEST_F(LoginTest, HelpKeyShowsTheHelpFile) {
  Touch("HILFE.TXT", "Hilfe zur Kasse");
  PushLogin("2000", 1);
  headless::PushExtended(key::F1);
  headless::PushKeys("\x1b");
  headless::PushExtended(key::F10);
  EXPECT_EQ(Run(), 0);
  // No key left over shows that the Esc was read by the viewer and the F10 by the main loop.
  EXPECT_EQ(headless::PendingKeys(), 0u);
  dos::RecordFile store;
  ASSERT_TRUE(store.Open("REPORTS.SDB", verkado::ReportLineRecord::kSize));
  EXPECT_EQ(store.Count(), 1);
}

// The wrong code writes no time record; only the second login's record is there.
TEST_F(LoginTest, WrongCodeStartsOverAndLowerCaseCodeMatches) {
  PushLogin("1234");
  PushLogin("1000");
  headless::PushExtended(key::F10);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(headless::PendingKeys(), 0u);
  EXPECT_EQ(TimeRecords().size(), 1u);
  EXPECT_TRUE(LogHas("MEIER;000;Benutzer angemeldet;;"));
}

TEST_F(LoginTest, EscEndsLoginWithoutUser) {
  struct Case {
    const char* what;
    std::vector<unsigned char> keys;
  };
  // Each case ends the login without a user; the F10 then ends the till.
  const Case cases[] = {{"Esc in the list", {key::Esc}},
                        {"Esc at the code", {key::Enter, key::Esc}},
                        {"empty code, then Esc", {key::Enter, key::Enter, key::Esc}}};
  for (const Case& c : cases) {
    // Keys left over by the previous case are cleared first.
    headless::Reset();
    for (unsigned char k : c.keys) headless::PushKey(k);
    headless::PushExtended(key::F10);
    EXPECT_EQ(Run(), 0) << c.what;
    EXPECT_TRUE(LogHas("Kein Benutzer;100;Benutzer ohne Anmeldung;;")) << c.what;
    EXPECT_FALSE(LogHas("MEIER;000;Benutzer angemeldet;;")) << c.what;
    EXPECT_TRUE(TimeRecords().empty()) << c.what;
    // Without this, the next case's log check could be met by this case's entry.
    dos::DeleteFile("shoplog.txt");
  }
}

TEST_F(LoginTest, NameLongerThan15IsNeverFound) {
  WriteUsers({{"0", "Max", "Mustermann-Schmidt", "1"}});
  headless::PushKey(key::Enter);
  // The first Enter takes the only user in the list.
  headless::PushKey(key::Enter);  // unknown: the login starts over
  headless::PushKey(key::Esc);
  headless::PushExtended(key::F10);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(headless::PendingKeys(), 0u);
  EXPECT_TRUE(LogHas("Kein Benutzer;100;Benutzer ohne Anmeldung;;"));
}

// The data modules give their failures back; the till's screens say them.
TEST_F(LoginTest, FilesThatCannotBeMadeAreSaidOnTheScreen) {
  // A directory where the file should be makes it impossible to write; the failure text must start
  // row 1.
  std::filesystem::remove("verkado.ini");
  std::filesystem::create_directory("verkado.ini");
  headless::Reset();
  verkado::ReadConfiguration();
  EXPECT_EQ(RowText(1).substr(0, verkado::kConfigWriteErrorText.size()), verkado::kConfigWriteErrorText);
  std::filesystem::create_directory("USERX1.SDB");
  headless::Reset();
  EXPECT_FALSE(verkado::OpenTurnoverFile());
  // The turnover file fails the same way: its message is on row 2, and the cursor ends on row 3
  // below it.
  EXPECT_EQ(RowText(2).substr(0, 25), "FEHLER: Umsatzanalyse (1)");
  EXPECT_EQ(WhereY(), 3);
}

TEST_F(LoginTest, ModeChoiceWithStockKeeping) {
  Touch("verkado.ini", "x");
  dos::TextFile ini;
  ASSERT_TRUE(ini.Create("verkado.ini"));
  ini.WriteLine("warenwirtschaft=ja");
  ini.Close();
  verkado::Settings probe;
  verkado::ReadSettings(probe);
  // Any value other than "aus" turns stock keeping on, so "ja" does.
  ASSERT_TRUE(probe.warenwirtschaft) << "only \"aus\" switches stock keeping off";
  // Up from mode 1 wraps to the last mode, 4.
  headless::PushExtended(key::Up);  // 1 -> 4
  headless::PushExtended(key::Up);  // 4 -> 3
  headless::PushKey(key::Enter);
  PushLogin("1000");
  headless::PushExtended(key::F5);  // refused in goods receipt
  headless::PushExtended(key::F10);
  EXPECT_EQ(Run(), 0);
  // The chosen mode 3 is logged before anyone logs in, hence "Kein Benutzer".
  EXPECT_TRUE(LogHas("Kein Benutzer;000;Modus;3;"));
  EXPECT_TRUE(session().goodsReceiptActive);
}

// A second login on the same day adds to the record instead of writing a new one: the first login
// 08:00:00 and the last logout 21:00:00 stay, and the work time is the sum 09:30:15 (08:00 to
// 17:30:15) plus 02:00:00 (19:00 to 21:00), which is 11:30:15.
TEST_F(TillTest, SecondLoginOfTheDayKeepsFirstLoginAndAddsOnlyItsOwnPeriod) {
  PrepareShop();
  verkado::SetStartValues();
  WriteUsers(kUsers);
  ASSERT_TRUE(verkado::OpenEventLog());
  session().currentUserNumber = "0";
  dos::RecordFile turnover;
  ASSERT_TRUE(turnover.Create("USERX1.SDB", verkado::UserTurnoverRecord::kSize));
  // Turnover 12.5 with 2 sales for user "0" on this date; the time record takes them over as
  // "12,50" and 2.
  turnover.Append(verkado::Encode(verkado::UserTurnoverRecord{"16.07.2000", "0", 12.5, 2}));
  turnover.Close();

  auto login = [](int hour) {
    testclock::Set({2000, 7, 16, hour, 0, 0, 0}, 0);
    dos::RecordFile f;
    ASSERT_TRUE(verkado::OpenTimeFile(f));
    verkado::RecordLoginTime(f);
    f.Close();
    // The session's login time has to follow each login, since the work time of 11:30:15 only
    // comes out if each logout counts from its own login, not from the record's first one.
    session().currentLoginTime = verkado::TwoDigits(hour) + ":00:00";
  };
  login(8);
  testclock::Set({2000, 7, 16, 17, 30, 15, 0}, 0);
  verkado::RecordLogoutTime();
  login(19);
  testclock::Set({2000, 7, 16, 21, 0, 0, 0}, 0);
  verkado::RecordLogoutTime();

  const auto times = TimeRecords();
  ASSERT_EQ(times.size(), 1u);
  EXPECT_EQ(times[0].loginTime, "08:00:00");
  EXPECT_EQ(times[0].logoutTime, "21:00:00");
  EXPECT_EQ(times[0].workTime, "11:30:15");
  EXPECT_EQ(times[0].turnover, "12,50");
  EXPECT_EQ(times[0].salesCount, 2);
}

TEST(WorkingTime, MinutesSinceLogin) {
  // The seconds of the login time are dropped: 07:00:59 to 17:10 gives 10:10, and an empty login
  // time counts from 00:00.
  EXPECT_EQ(verkado::WorkingTimeText("08:05:00", "09:00"), "00:55");
  EXPECT_EQ(verkado::WorkingTimeText("07:00:59", "17:10"), "10:10");
  EXPECT_EQ(verkado::WorkingTimeText("", "00:07"), "00:07");
}

TEST_F(TillTest, TodayFiguresToggle) {
  PrepareShop();
  verkado::SetStartValues();
  WriteUsers(kUsers);
  ASSERT_TRUE(verkado::OpenEventLog());
  session().currentUserNumber = "0";
  verkado::FillMessageTable();
  verkado::DrawMainScreen();
  // The first call shows the figures and the second clears their rows, so the key toggles.
  verkado::ShowTodayFigures();  // builds the turnover file from the user list
  EXPECT_TRUE(session().figuresShown);
  EXPECT_EQ(Row(3).substr(1, 20), "Ihr heutiger Umsatz:");
  EXPECT_EQ(Row(4).substr(1, 7), "DM 0.00");
  verkado::ShowTodayFigures();
  EXPECT_FALSE(session().figuresShown);
  EXPECT_EQ(Row(3).substr(1, 20), std::string(20, ' '));
}

// --- Main screen ---

TEST_F(TillTest, MainScreenCellsInBothSchemes) {
  for (auto scheme : {verkado::ColourScheme::Standard, verkado::ColourScheme::BlackWhite}) {
    // Start values are set again in each pass, so the second scheme does not inherit state from
    // the first.
    verkado::SetStartValues();
    settings().farbe = scheme;
    verkado::ApplyColourScheme(settings());
    const auto& s = settings();
    verkado::FillMessageTable();
    verkado::DrawMainScreen();
    // Window row r is screen row r + 1, window column c screen column c + 1.
    EXPECT_EQ(Row(9).substr(1, 22), "Artikelnummer/Artikel:");
    EXPECT_EQ(CellAt(2, 9).attr, Attr(s.colourInput, s.colourWork));
    EXPECT_EQ(CellAt(2, 7).ch, 0xcd);
    EXPECT_EQ(CellAt(2, 8).attr >> 4, platform::Magenta);
    EXPECT_EQ(Row(22).substr(1, 6), "KUNDE:");
    EXPECT_EQ(Row(22).substr(33, 17), "\xb0\xb1Verk\xb1\xb0" "BENUTZER:");
    EXPECT_EQ(Row(22).substr(50, 13), "Kein Benutzer");
    EXPECT_EQ(Row(23).substr(1, 11), "F2=Anmelden");
    EXPECT_EQ(Row(23).substr(41, 15), "F5 -> Abschluss");
    EXPECT_EQ(Row(23).substr(69, 7), "F1 -> ?");
    EXPECT_EQ(CellAt(76, 23).attr, Attr(platform::LightRed, s.colourPanel));
    EXPECT_EQ(CellAt(36, 23).ch, 'S');
    EXPECT_EQ(CellAt(37, 23).ch, 'R');
    EXPECT_EQ(CellAt(36, 23).attr, Attr(platform::LightCyan, platform::Blue));
    EXPECT_EQ(Row(22).substr(70, 7), "Verkado");
    EXPECT_EQ(CellAt(71, 22).attr, Attr(platform::LightCyan, s.colourPanel));
    EXPECT_EQ(CellAt(2, 2).attr >> 4, s.colourPanel);
    EXPECT_EQ(CellAt(2, 12).attr >> 4, s.colourWork);
    EXPECT_FALSE(session().redraw);
  }
}

TEST_F(TillTest, MessageTableOfEachMode) {
  struct Case { int mode; std::string f4, f5, status; };
  const Case cases[] = {{1, "F4=Kunde", "F5 -> Abschluss", "KUNDE:"},
                        {2, "F4=Lief.", "F5 -> Bestellen", "LIEF.:"},
                        {3, "        ", "               ", "MODUS: WARENEINGANG"},
                        {4, "        ", "               ", "MODUS: PREIS-EDITOR"}};
  for (const Case& c : cases) {
    session().mode = c.mode;
    verkado::FillMessageTable();
    const auto& m = verkado::messageTable();
    EXPECT_EQ(m.f4Label, c.f4);
    EXPECT_EQ(m.f5Label, c.f5);
    // The status line and panel label are padded to fixed widths of 75 and 32 whatever the mode.
    EXPECT_EQ(m.statusLine1.size(), 75u);
    EXPECT_EQ(m.statusLine1.substr(0, c.status.size()), c.status);
    EXPECT_EQ(m.panelLabel.size(), 32u);
    EXPECT_EQ(m.statusLine2.substr(33, 6), "\xb1" "ado2\xb1");
  }
}

// --- Key loop ---

TEST(IdleTimer, TargetWrapsAndStartsOncePerKey) {
  struct Case { int minute, idle, target; };
  // The target is (minute + idle) modulo 60: 10+55 gives 5, 50+10 gives 0, 3+10 gives 13.
  for (const Case& c : {Case{10, 55, 5}, Case{50, 10, 0}, Case{3, 10, 13}, Case{0, 59, 59}}) {
    verkado::IdleTimer t;
    t.Restart(c.minute, c.idle);
    EXPECT_EQ(t.target, c.target) << c.minute << "+" << c.idle;
  }
  verkado::IdleTimer t;
  t.Restart(10, 10);
  // Due fires when the minute reaches the target with the screen saver on, then not again until
  // the next Restart.
  EXPECT_FALSE(t.Due(19, true));
  EXPECT_FALSE(t.Due(20, false));  // screen saver disabled
  EXPECT_TRUE(t.Due(20, true));
  EXPECT_FALSE(t.Due(20, true));   // not again until the next key
  t.Restart(20, 10);
  EXPECT_TRUE(t.Due(30, true));
}

class KeyLoop : public TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    verkado::SetStartValues();
    // The test turns live search off for the whole fixture.
    settings().livesuche = false;
    ASSERT_TRUE(verkado::OpenEventLog());  // the article search needs the master
    verkado::FillMessageTable();
    verkado::DrawMainScreen();
  }
};

TEST_F(KeyLoop, AutomaticEnterOnlyInBarcodeMode) {
  // With barcode mode on, 13 characters end the entry by themselves, so of "4001234500017X" the X
  // is still pending.
  settings().barcodeautoreturn = 13;
  settings().barcodemodus = true;
  headless::PushKeys("4001234500017X");
  verkado::InputCycle();
  EXPECT_EQ(headless::PendingKeys(), 1u);  // ended by the automatic Enter

  headless::Reset();
  settings().barcodemodus = false;
  // Without barcode mode the 14 characters go into the entry and the Tab ends it.
  headless::PushKeys("4001234500017X\t");
  verkado::InputCycle();
  EXPECT_EQ(headless::PendingKeys(), 0u);
  EXPECT_EQ(session().entry, "4001234500017X");

  headless::Reset();
  settings().barcodemodus = true;
  headless::PushKeys("#001234500017X\t");  // "#" entries never end by themselves
  verkado::InputCycle();
  EXPECT_EQ(session().entry, "#001234500017X");
}

TEST_F(KeyLoop, BackspaceAndIgnoredKeys) {
  headless::PushKeys("AB");
  headless::PushKey(key::Backspace);
  // Backspace takes the B away and the Esc is ignored, so the entry is "AC".
  headless::PushKey(key::Esc);
  headless::PushKeys("C\t");
  verkado::InputCycle();
  EXPECT_EQ(session().entry, "AC");
}

TEST_F(KeyLoop, F8AndF9SwitchAndShowIndicators) {
  verkado::RunCommandKey(key::F8);
  // Rabatt starts on, so the first F8 turns it off and blanks the R; F9 sets barcodeautoeinzel,
  // which blanks the S.
  EXPECT_FALSE(settings().rabatt);
  EXPECT_EQ(CellAt(37, 23).ch, ' ');
  verkado::RunCommandKey(key::F8);
  EXPECT_TRUE(settings().rabatt);
  EXPECT_EQ(CellAt(37, 23).ch, 'R');
  verkado::RunCommandKey(key::F9);
  EXPECT_TRUE(settings().barcodeautoeinzel);
  EXPECT_EQ(CellAt(36, 23).ch, ' ');
  verkado::RunCommandKey(key::F9);
  EXPECT_EQ(CellAt(36, 23).ch, 'S');
  EXPECT_EQ(CellAt(36, 23).attr, Attr(platform::LightCyan, platform::Blue));
}

TEST_F(KeyLoop, F5EndsInputExceptInGoodsReceipt) {
  // In goods receipt F5 is refused; otherwise it ends the input and keeps what was typed.
  session().goodsReceiptActive = true;
  verkado::RunCommandKey(key::F5);
  EXPECT_FALSE(session().finishInput);
  session().goodsReceiptActive = false;
  headless::PushKeys("12");
  headless::PushExtended(key::F5);
  verkado::InputCycle();
  EXPECT_TRUE(session().finishInput);
  EXPECT_EQ(session().entry, "12");
}

TEST_F(KeyLoop, PartnerQuestionRepeatsUntilNo) {
  session().mode = verkado::ModeOrder;
  ASSERT_TRUE(verkado::StartBasket());  // as in every sale cycle: the list redraws the basket
  // The x gets no answer, J opens the list, Esc returns to the question, and n ends it; no key may
  // be left.
  headless::PushKeys("xJ\x1bn");  // J opens the supplier list, Esc leaves it
  verkado::PartnerQuestion();
  EXPECT_EQ(headless::PendingKeys(), 0u);
  session().mode = verkado::ModeSale;
  settings().kundendatenbank = false;
  // In sale mode without the customer database the question is skipped, so no keys are needed.
  verkado::PartnerQuestion();  // asks nothing: no key is read
}

}  // namespace
}  // namespace tilltest
