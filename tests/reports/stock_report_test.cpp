// LIEFERCheck: which articles are listed, the latest sale from the cash
// book, the entry screen and the two failure messages.
#include "common/filenames.h"
#include "report_fixture.h"
#include "reports/stock_report.h"

namespace verkado::testing {
namespace {

using platform::headless::PushKeys;

// Every article shares number "1"; only its name, stock and ordered flag differ.
ArticleRecord Article(std::string name, int stock, bool ordered = false) {
  ArticleRecord a;
  a.number = "1";
  a.name = Name30(std::move(name));
  a.stock = static_cast<int16_t>(stock);
  a.ordered = ordered;
  return a;
}

class StockReportTest : public ReportTest {
 protected:
  // Of the five articles, Seife (5), Tee (0 but ordered), Wein (0) and Salz (-2) are at or below a
  // limit of 5; the cash book has two Seife sales, a "#"-prefixed Wein booking and a lower-case
  // "seife" one.
  void Shop() {
    WriteRecords<ArticleRecord>(files::kArticles, {Article("Seife", 5), Article("Brot", 6), Article("Tee", 0, true),
                                              Article("Wein", 0), Article("Salz", -2)});
    WriteRecords<CashBookRecord>("CBASE2.SDB", {
        Booking(Name30("Seife"), 4.28, 2, 7, "03.05.2001"), Booking(Name30("Brot"), 1, 1, 7, "04.05.2001"),
        Booking(Name30("Seife"), 2.14, 1, 7, "10.05.2001"), Booking("#" + Name30("Wein"), 0, 3, 7, "11.05.2001"),
        Booking(Name30("seife"), 2.14, 9, 7, "12.05.2001")});
  }
};

TEST_F(StockReportTest, ListsArticlesAtOrBelowTheLimitWithTheirLatestSale) {
  Shop();
  PushKeys("5\r");
  // Limit 5 gives the header "geringer als 6": Brot (6) and the ordered Tee are left out, and
  // Seife's latest sale is 10.05 because the later lower-case "seife" booking does not match.
  LIEFERCheck();
  EXPECT_EQ(StoreLines(), (std::vector<std::string>{
                              "LIEFERCheck  *   Produkte, deren Menge geringer als 6 Stk. ist...",
                              Name30("Seife") + ",5 Stk.,LK:10.05.2001/1 Stk.",
                              Name30("Wein") + ",0 Stk.,",
                              Name30("Salz") + ",-2 Stk.,",
                          }));
  // The entry screen.
  EXPECT_TRUE(RowShows(1, 1, " Verkado                   \xc4\xf0\xc4\xc4 LieferCheck \xc4\xf0\xc4\xc4"));
  // From column 2, row 3 holds 72 equal characters.
  EXPECT_EQ(platform::RowText(3).substr(1, 72), std::string(72, '\xc4'));
  EXPECT_TRUE(RowShows(2, 5, "Suche nach Produkten, die die Mindestmenge von 5    St\x81" "ck unterschreiten"));
  EXPECT_EQ(platform::CellAt(2, 4).attr, 0x4e);   // yellow on red
  EXPECT_EQ(platform::CellAt(49, 5).attr, 0x01);  // blue on black
  EXPECT_TRUE(RowShows(2, 7, "Bitte haben Sie einen kleinen Augenblick Geduld..."));
}

TEST_F(StockReportTest, EscapeMeansLimitZero) {
  Shop();
  // Escape drops the typed 7: the limit becomes 0, so the header reads 1 and Wein follows it.
  PushKeys("7\x1b");
  LIEFERCheck();
  const std::vector<std::string> lines = StoreLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "LIEFERCheck  *   Produkte, deren Menge geringer als 1 Stk. ist...");
  EXPECT_EQ(lines[1], Name30("Wein") + ",0 Stk.,");
}

TEST_F(StockReportTest, NothingListedGivesTheTwoLineDocument) {
  Shop();
  PushKeys("-5\r");  // the editor takes no minus sign: 5 it is
  // The articles are rewritten after the keys are queued, leaving only Brot above the limit and
  // the ordered Tee.
  WriteRecords<ArticleRecord>(files::kArticles, {Article("Brot", 6), Article("Tee", 0, true)});
  LIEFERCheck();
  EXPECT_EQ(StoreLines(), (std::vector<std::string>{
                              "LIEFERCheck  *   Produkte, deren Menge geringer als 6 Stk. ist...",
                              "Es wurden keine Produkte mit diesem Suchkriterium gefunden.  <ESC>"}));
}

TEST_F(StockReportTest, EmptyCashBookGivesLinesWithoutLastSale) {
  Shop();
  WriteRecords<CashBookRecord>("CBASE2.SDB", {});
  PushKeys("5\r");
  LIEFERCheck();
  // With no sales, Seife's line ends after its stock with nothing after the comma.
  EXPECT_EQ(StoreLines()[1], Name30("Seife") + ",5 Stk.,");
}

TEST_F(StockReportTest, MissingFilesSayWhyAndKeepTheStore) {
  // A store from before must survive both failures below.
  StartReport();
  AddReportLine("alt");
  EndReport();
  PushKeys("\x1b");
  // The fresh shop has no cash book file at all, so the first failure is about sales.
  LIEFERCheck();
  EXPECT_TRUE(RowShows(1, 2, "LIEFERCheck - Fehler: In der Kasse wurden noch keine Ums\x84tze erfasst..."));
  // An empty cash book passes the first check, and the missing article file then gives the second
  // message.
  WriteRecords<CashBookRecord>("CBASE2.SDB", {});
  PushKeys("\x1b");
  LIEFERCheck();
  EXPECT_TRUE(RowShows(1, 2, "LIEFERCheck - Fehler: In der Artikeldatenbank wurden keine Artikel erfasst..."));
  EXPECT_EQ(StoreLines(), std::vector<std::string>{"alt"});
  // Each message waits for and consumes its Escape.
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
}

}  // namespace
}  // namespace verkado::testing
