// Start and end of the till: first start, arguments, graphics check, the end
// sequence with and without basket lines, and the exit batch file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "common/articles.h"
#include "common/basket.h"
#include "common/log.h"
#include "common/records.h"
#include "common/settings.h"
#include "platform/console.h"
#include "platform/files.h"
#include "pos/article_search.h"
#include "pos/basket_entry.h"
#include "pos/main_loop.h"
#include "pos/session.h"
#include "pos/shutdown.h"
#include "pos/startup.h"
#include "till_fixture.h"

namespace tilltest {
namespace {

using namespace platform;
using verkado::session;
using verkado::settings;

// Checks every screen row from 1 to kScreenHeight and returns true at the first row whose text
// contains the given string, so a text broken across two rows is never found.
bool ScreenHas(const std::string& text) {
  for (int y = 1; y <= kScreenHeight; ++y) {
    if (RowText(y).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(TillTest, FirstStartInEmptyShopCreatesFilesAndEndsWithoutUsers) {
  PrepareShop();
  // In a shop with no user records, the run creates its files and then returns 4, because the user
  // database cannot be reached.
  EXPECT_EQ(Run(), 4);
  for (const char* name : {"verkado.ini", "Verkado.BAT", "VerkExit.BAT", "shoplog.txt", "ABASE.SDB",
                           "LBASE.SDB", "kunden.sdb", "usrdat.SDB"}) {
    EXPECT_TRUE(dos::FileExists(name)) << name;
  }
  EXPECT_EQ(TextLines("Verkado.BAT").size(), 4u);
  EXPECT_EQ(TextLines("Verkado.BAT")[2], "@Verkado.EXE");
  EXPECT_EQ(TextLines("VerkExit.BAT").size(), 2u);
  // One "angelegt" entry for each record file, in the order ABASE, LBASE, KUNDEN, USRDAT, follows
  // the header line, and the program start is logged only after all four.
  const std::vector<std::string> expected = {
      "Datum;Zeit;Benutzer;Code;Aktion;Daten;",
      "Kein Benutzer;001;ABASE.SDB angelegt;;",
      "Kein Benutzer;001;LBASE.SDB angelegt;;",
      "Kein Benutzer;001;KUNDEN.SDB angelegt;;",
      "Kein Benutzer;001;USRDAT.SDB angelegt;;",
      "Kein Benutzer;000;Programmstart;;"};
  EXPECT_EQ(LogEntries(), expected);
  EXPECT_TRUE(ScreenHas("FEHLER: Auf die Benutzerdatenbank kann nicht zugegriffen werden !"));
}

TEST_F(TillTest, WrongDirectoryEndsWithCode2AndTouchesNothing) {
  // With no PrepareShop, the current directory is not a shop, so the run stops with code 2 before
  // it writes the ini file or the log.
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(Row(1).substr(0, 61), "Verkado - Ein Problem mit dem aktuellen Verzeichnis trat auf!");
  EXPECT_FALSE(dos::FileExists("verkado.ini"));
  EXPECT_FALSE(dos::FileExists("shoplog.txt"));
}

TEST_F(TillTest, UnwritableShopGivesFE004AndCode2) {
  PrepareShop();
  WriteUsers(kUsers);
  ASSERT_EQ(chmod(".", 0555), 0);
  if (access(".", W_OK) == 0) {
    // Root writes into any directory: a directory in the log's place keeps
    // the log from being opened or created all the same.
    chmod(".", 0755);
    ASSERT_EQ(mkdir("SHOPLOG.TXT", 0755), 0);
  }
  // The run is made while the directory cannot be written, and the permissions are given back
  // right after it, before any check. This way a failed expectation cannot leave the directory
  // locked for the fixture's cleanup.
  const int code = Run();
  chmod(".", 0755);
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(ScreenHas("Fehler: Auf das Programmverzeichnis kann nicht zugegriffen werden. [CODE:FE004]"));
}

TEST_F(TillTest, StatusLineStaysUntilTheSecondsMoveOn) {
  // The clock starts one second before the minute ends. ShowStartStatus keeps the line until the
  // seconds change, so the clock reads second 0 afterwards.
  testclock::Set({2000, 7, 16, 9, 5, 59, 0}, 10);
  verkado::ShowStartStatus("Lese Voreinstellungen...");
  // The status text is padded to 41 columns from column 17: here that is the 24 characters of the
  // text plus 17 blanks.
  EXPECT_EQ(Row(14).substr(16, 41), "Lese Voreinstellungen..." + std::string(17, ' '));
  EXPECT_EQ(CellAt(17, 14).attr, Attr(platform::DarkGray, platform::LightGray));
  EXPECT_EQ(platform::Now().second, 0);  // waited into the next minute
}

TEST_F(TillTest, VersionScreen) {
  PrepareShop();
  // "/?" shows the version screen and ends with 0 before any log exists, which is why shoplog.txt
  // is missing afterwards.
  EXPECT_EQ(Run({"/?"}), 0);
  EXPECT_EQ(Row(1).substr(0, 8), "Verkado ");
  EXPECT_EQ(Row(3).substr(0, 23), "Kassensystem f\x81r MS-DOS");
  EXPECT_EQ(Row(4).substr(0, 47), "Version: 2.1-free Release 2 - Stand: 16.07.2000");
  EXPECT_EQ(Row(5).substr(0, 50), "~~~~~~~~ 23.06.2000 / V3.22 // 20.06.2000 / V1.002");
  EXPECT_EQ(Row(6), std::string(79, '_') + " ");
  EXPECT_FALSE(dos::FileExists("shoplog.txt"));
}

TEST_F(TillTest, ArgumentsSetHoursAndDebug) {
  struct Case {
    std::vector<std::string> args;
    bool timeBar, debug;
    int from, to;
  };
  // A lone "/time" keeps the start hours 14 and 19. A missing second hour gives 0, and a
  // non-numeric first hour gives 0. "/TIME" and "/D" change nothing, so the arguments are matched
  // case by case.
  const Case cases[] = {
      {{"/time", "8", "18"}, true, false, 8, 18}, {{"/time"}, true, false, 14, 19},
      {{"/time", "8"}, true, false, 8, 0},        {{"/time", "x", "18"}, true, false, 0, 18},
      {{"/TIME", "8", "18"}, false, false, 14, 19}, {{"/d"}, false, true, 14, 19},
      {{"/D"}, false, false, 14, 19},
  };
  for (const Case& c : cases) {
    // The start values are reset before each case, so no case inherits the hours or flags of the
    // one before.
    verkado::SetStartValues();
    verkado::ApplyArguments(c.args);
    EXPECT_EQ(session().timeBar, c.timeBar) << c.args[0];
    EXPECT_EQ(session().debug, c.debug) << c.args[0];
    EXPECT_EQ(session().timeFrom, c.from) << c.args[0];
    EXPECT_EQ(session().timeTo, c.to) << c.args[0];
  }
}

TEST_F(TillTest, WithoutGraphicsDriverNoLogoAndNoScreenSaver) {
  PrepareShop(false);
  WriteUsers(kUsers);
  headless::PushKey(key::Esc);
  headless::PushExtended(key::F10);
  EXPECT_EQ(Run(), 0);
  EXPECT_FALSE(settings().logo);
  EXPECT_FALSE(session().screenSaverEnabled);
}

// A start batch that already exists is left word for word. The exit batch's own line is replaced,
// leaving the two standard lines.
TEST_F(TillTest, ExistingStartBatchIsKeptAndExitBatchRewritten) {
  PrepareShop();
  WriteUsers(kUsers);
  Touch("Verkado.BAT", "@ECHO eigene Zeile");
  Touch("VerkExit.BAT", "@setup.exe /master");
  headless::PushKey(key::Esc);
  headless::PushExtended(key::F10);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(TextLines("Verkado.BAT"), std::vector<std::string>{"@ECHO eigene Zeile"});
  EXPECT_EQ(TextLines("VerkExit.BAT").size(), 2u);
}

TEST_F(TillTest, CtrlF10WritesSetupLinesIntoExitBatch) {
  PrepareShop();
  WriteUsers(kUsers);
  PushLogin("1000");
  // CtrlF1 + 9 is Ctrl+F10: the end with setup requested.
  headless::PushExtended(key::CtrlF1 + 9);
  EXPECT_EQ(Run(), 0);
  const auto lines = TextLines("VerkExit.BAT");
  // The exit batch grows to six lines, with the setup call at index 3 and the call back into
  // Verkado.bat at index 5. The log shows the setup under MEIER, and the last entry has no user.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[3], "@setup.exe /master");
  EXPECT_EQ(lines[5], "@CALL Verkado.bat");
  const auto log = LogEntries();
  EXPECT_NE(std::find(log.begin(), log.end(), "MEIER;000;Setup aufgerufen;;"), log.end());
  EXPECT_EQ(log.back(), "Kein Benutzer;000;Programm beendet;;");
  EXPECT_TRUE(ScreenHas("Verkado wurde ordnungsgem\x84\xe1 beendet."));
}

// A basket of a sold article and a deposit line, in sale mode with stock keeping.
// A basket filled through the sale itself: three pieces of the first "Milch"
// (stock 5), two deposits, and an open-price bouquet sold five times from a
// stock of 2. A second "Milch" under another number must never gain stock.
class EndWithBasket : public TillTest {
 protected:
  void SetUp() override {
    TillTest::SetUp();
    PrepareShop();
    verkado::SetStartValues();
    // Stock keeping is on. Discount, optimisation and single barcode entry are off, so each sale
    // asks only for the answers pushed below.
    settings().warenwirtschaft = true;
    settings().rabatt = false;
    settings().optimierung = false;
    settings().barcodeautoeinzel = false;
    const verkado::ArticleRecord articles[] = {{"1", "Milch", 7, 1.29, 5, "", "", false, 0.8},
                                               {"2", "Pfand", 16, -0.15, 0, "", "", false, 0},
                                               {"3", "Milch", 7, 1.29, 5, "", "", false, 0.8},
                                               {"4", "Blumen", 16, 0, 2, "", "", false, 0}};
    WriteRecords("ABASE.SDB", std::vector<verkado::ArticleRecord>(std::begin(articles), std::end(articles)));
    ASSERT_TRUE(verkado::OpenEventLog());
    // The file is opened only when it is not already open, so an open handle is never opened a
    // second time.
    if (!verkado::ArticleFile().IsOpen()) {
      ASSERT_TRUE(verkado::OpenArticleFile());
    }
    ASSERT_TRUE(verkado::StartBasket());
    // The sales run inside the work window, and the window goes back to the full 80 by 25
    // afterwards.
    Window(2, 2, 77, 23);
    struct Sale { const char* number; const char* keys; };
    for (const Sale sale : {Sale{"#1", "3\r"}, {"#2", "2\r"}, {"#4", "5\r1\r"}}) {
      headless::PushKeys(sale.keys);
      verkado::SearchArticle(sale.number);
      verkado::AcceptArticle();
    }
    Window(1, 1, 80, 25);
    ASSERT_EQ(verkado::BasketCount(), 3);
    // Milch falls from 5 to 2 after 3 are sold. The deposit has no stock to take. The bouquet
    // falls from 2 to 0 even though 5 were sold.
    ExpectStocks({2, 0, 5, 0});
  }
  static void ExpectStocks(const std::vector<int>& stocks) {
    // Records are read by position, so a promotion changes which article each expected value
    // belongs to.
    for (size_t i = 0; i < stocks.size(); ++i)
      EXPECT_EQ(verkado::ReadArticle(static_cast<int64_t>(i)).stock, stocks[i]) << "article " << i;
  }
};

// Turns the ProgramEnd that EndTill throws into its exit code. The value -1 means EndTill
// returned, so the end was refused.
int EndCode(bool setup) {
  try {
    verkado::EndTill(setup);
  } catch (const verkado::ProgramEnd& end) {
    return end.code;
  }
  return -1;  // refused: the program goes on
}

TEST_F(EndWithBasket, NoKeepsBasketAndStockYesGivesBackWhatWasTaken) {
  // "x" is passed over and "n" refuses the end, so the basket and the stock stay unchanged.
  headless::PushKeys("xn");
  EXPECT_EQ(EndCode(false), -1);
  EXPECT_EQ(verkado::BasketCount(), 3);
  ExpectStocks({2, 0, 5, 0});

  headless::PushKeys("j");
  EXPECT_EQ(EndCode(false), 0);
  EXPECT_EQ(headless::PendingKeys(), 0u);
  // The article file is opened again for the reads after the end.
  ASSERT_TRUE(verkado::OpenArticleFile());
  ExpectStocks({5, 0, 5, 2});  // the bouquet gets back the 2 it gave, not 5
  EXPECT_TRUE(dos::FileExists("WARENKRB.TMP"));
}

TEST_F(EndWithBasket, RefusedCtrlF10ThenF10EndsWithoutSetup) {
  headless::PushKeys("N");
  // A refused Ctrl+F10 still leaves setupRequested set. Even so, the plain F10 that follows writes
  // no setup lines.
  EXPECT_EQ(EndCode(true), -1);
  EXPECT_TRUE(session().setupRequested);
  headless::PushKeys("J");
  EXPECT_EQ(EndCode(false), 0);
  EXPECT_EQ(TextLines("VerkExit.BAT").size(), 2u);
}

TEST_F(EndWithBasket, CycleWithoutUserGivesStockBackBeforeTheBasketGoes) {
  session().userActive = false;  // nobody logged in at F5, or logged out before it
  // With no active user, EndSaleCycle gives the stock back first and then removes WARENKRB.TMP.
  verkado::EndSaleCycle();
  ExpectStocks({5, 0, 5, 2});
  EXPECT_FALSE(dos::FileExists("WARENKRB.TMP"));
}

TEST_F(EndWithBasket, StockIsGivenBackOnceAndAfterAPromotionStillToItsArticle) {
  // After article 2 moves to the front, the order is Milch 3 (5), Milch 1 (2), Pfand (0), Blumen
  // (0). The two calls to give back raise Milch 1 to 5 and Blumen to 2 only once, giving {5, 5, 0,
  // 2}.
  verkado::PromoteArticle(2);  // the other "Milch" moves to the front
  verkado::GiveBackBasketStock();
  verkado::GiveBackBasketStock();
  EXPECT_EQ(verkado::ReadArticle(0).number, "3");
  ExpectStocks({5, 5, 0, 2});
}

TEST_F(EndWithBasket, WithoutStockKeepingNothingIsTakenOrGivenBack) {
  // The first give-back restores the stock. With stock keeping switched off, the new sale of 2
  // Milch neither takes stock nor gives any back.
  verkado::GiveBackBasketStock();
  ExpectStocks({5, 0, 5, 2});
  settings().warenwirtschaft = false;
  ASSERT_TRUE(verkado::StartBasket());
  Window(2, 2, 77, 23);
  headless::PushKeys("2\r");
  verkado::SearchArticle("#1");
  verkado::AcceptArticle();
  ASSERT_EQ(verkado::BasketCount(), 1);
  verkado::GiveBackBasketStock();
  ExpectStocks({5, 0, 5, 2});
}

}  // namespace
}  // namespace tilltest
