// Selling a line: quantity, open price, stock and the line discount; the
// basket window with its scrolling.
#include "pos/article_search.h"
#include "pos/basket_view.h"
#include "sale_fixture.h"

namespace verkado::testing {
namespace {

using platform::headless::PushKeys;

class BasketTest : public SaleTest {
 protected:
  // Optimisation is off so that selling does not reorder articles; Obst lose has price 0, and Leer
  // has stock 0.
  void SetUp() override {
    SaleTest::SetUp();
    settings().optimierung = false;
    Master({Article("1", Name30("Seife"), 20.0, 3), Article("2", Name30("Pfand"), -0.5, 0),
            Article("3", Name30("Obst lose"), 0.0, 5), Article("4", Name30("Leer"), 4.0, 0)});
  }
  void Sell(const char* number, const char* keys) {
    PushKeys(keys);
    // A "#" before the number makes the search find the article by number.
    session().entry = std::string("#") + number;
    SearchArticle(session().entry);
    AcceptArticle();
    // Every queued key must be consumed by the sale, so no dialogue waits unanswered.
    EXPECT_EQ(platform::headless::PendingKeys(), 0u) << "keys left after selling " << number;
  }
};

TEST_F(BasketTest, QuantityAndDiscountMakeTheLine) {
  struct Case {
    const char* keys;     // quantity, then the discount dialogue
    int quantity;
    double lineTotal;
    double unitPrice;
  } cases[] = {
      {"2,5\r0\r0\r", 3, 60.0, 20.0},             // 2,5 rounds to 3; no discount
      {"1\r10\rJ", 1, 18.0, 18.0},                // 10 % on 20,00
      {"2\r0\r36\rj", 2, 36.0, 18.0},             // final price 36 on 40,00 is 10 %
      {"1\r20\r10\rj", 1, 18.0, 18.0},            // 20 % refused with maximalrabatt 15
      {"1\r0\r20\r25\r16\r18\rJ", 1, 18.0, 18.0}, // final prices 20, 25 asked again, 16 is 20 %
      {"1\r10\rNJ0\r0\r", 1, 20.0, 20.0},         // N, then a correction: dialogue again
      {"1\r10\rNn", 1, 20.0, 20.0},               // N and no correction: no discount
      {"1\r\x1b\x1b", 1, 20.0, 20.0},             // Escape in both fields
  };
  for (const Case& c : cases) {
    // Each case starts from a stock of 3 and a fresh basket, so it yields exactly one line.
    ArticleRecord a = ReadArticle(0);
    a.stock = 3;
    WriteArticle(0, a);
    ASSERT_TRUE(StartBasket());
    Sell("1", c.keys);
    ASSERT_EQ(BasketCount(), 1) << c.keys;
    const BasketRecord line = ReadBasketLine(0);
    EXPECT_EQ(line.quantity, c.quantity) << c.keys;
    EXPECT_NEAR(line.lineTotal, c.lineTotal, 1e-9) << c.keys;
    EXPECT_NEAR(line.unitPrice, c.unitPrice, 1e-9) << c.keys;
  }
}

TEST_F(BasketTest, TheLimitMessageShowsMaximalRabatt) {
  // A final price of 16 on 20.00 is 20%, above the limit, so the dialogue asks again and runs out
  // of keys.
  PushKeys("1\r0\r16\r");
  session().entry = "#1";
  SearchArticle(session().entry);
  EXPECT_THROW(AcceptArticle(), platform::headless::KeysExhausted);
  EXPECT_EQ(Row(1).substr(0, 20), "Maximal 15% !       ");
}

TEST_F(BasketTest, ConfirmedDiscountIsLogged) {
  Sell("1", "1\r10\rJ");
  // The log entry shows the rate with two decimals, the list price and the discounted price.
  EXPECT_NE(ShopLog().find("10,00% Rabatt gegeben auf 20,00DM =18,00DM "), std::string::npos);
}

// Alt+F3 arrives as 0 and 'j', Alt+F7 as 0 and 'n': neither byte answers
// "Ist das OK?" or "KORREKTUR???", so no discount is granted or logged.
TEST_F(BasketTest, ExtendedKeysAreNoAnswerToTheDiscountQuestions) {
  using platform::headless::PushExtended;
  namespace key = platform::key;
  PushKeys("1\r10\r");
  PushExtended(key::AltF1 + 2);
  PushKeys("N");
  PushExtended(key::AltF1 + 6);
  PushKeys("J0\r0\r");  // a correction: the dialogue again, this time without discount
  session().entry = "#1";
  SearchArticle(session().entry);
  AcceptArticle();
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
  ASSERT_EQ(BasketCount(), 1);
  EXPECT_NEAR(ReadBasketLine(0).lineTotal, 20.0, 1e-9);
  EXPECT_EQ(ShopLog().find("Rabatt gegeben"), std::string::npos) << ShopLog();
}

// A quantity of 0 and an Escape both leave the basket empty and the stock unchanged.
TEST_F(BasketTest, QuantityZeroOrEscapeStoresNothing) {
  Sell("1", "0\r");
  Sell("1", "5\x1b");
  EXPECT_EQ(BasketCount(), 0);
  EXPECT_EQ(ReadArticle(0).stock, 3);
  EXPECT_FALSE(session().basketNotEmpty);
}

TEST_F(BasketTest, StockKeepingLimitsTheQuantity) {
  settings().warenwirtschaft = true;
  settings().rabatt = false;
  // With a stock of 3, the quantities 5 and 4 are refused and 2 is accepted, leaving a stock of 1;
  // with discounts off, no discount dialogue follows.
  Sell("1", "5\r4\r2\r");
  EXPECT_EQ(Row(7).substr(60, 11), "           ");  // cleared after the line was stored
  ASSERT_EQ(BasketCount(), 1);
  EXPECT_EQ(ReadBasketLine(0).quantity, 2);
  EXPECT_EQ(ReadArticle(0).stock, 1);
}

TEST_F(BasketTest, WithoutStockKeepingStockIsLeftAlone) {
  settings().rabatt = false;
  // Without stock keeping, 5 is sold although only 3 are in stock.
  Sell("1", "5\r");
  EXPECT_EQ(ReadBasketLine(0).quantity, 5);
  EXPECT_EQ(ReadArticle(0).stock, 3);
}

TEST_F(BasketTest, UnavailableArticleIsRefused) {
  for (bool stockKeeping : {false, true}) {
    settings().warenwirtschaft = stockKeeping;
    // A stock of 0 is refused whatever the setting, before any quantity is asked.
    Sell("4", "");
    EXPECT_EQ(Row(7).substr(52, 24), "Artikel nicht verf\x81gbar!");
  }
  EXPECT_EQ(BasketCount(), 0);
}

TEST_F(BasketTest, NegativeLineSkipsDiscountAndStock) {
  settings().warenwirtschaft = true;
  // Two at -0.50 give -1.00; the stock stays 0 and no discount is offered.
  Sell("2", "2\r");
  ASSERT_EQ(BasketCount(), 1);
  EXPECT_NEAR(ReadBasketLine(0).lineTotal, -1.0, 1e-9);
  EXPECT_EQ(ReadArticle(1).stock, 0);
  EXPECT_NE(Row(1).substr(0, 20), "   Rabatt geben     ");
}

TEST_F(BasketTest, OpenPriceIsAskedAndDiscounted) {
  // Quantity 3 at an open price of 2.50, less 10%, gives a unit price of 2.25 and a total of 6.75.
  Sell("3", "3\r2,5\r10\rJ");
  ASSERT_EQ(BasketCount(), 1);
  const BasketRecord line = ReadBasketLine(0);
  EXPECT_NEAR(line.lineTotal, 6.75, 1e-9);
  EXPECT_NEAR(line.unitPrice, 2.25, 1e-9);
  EXPECT_EQ(Row(8).substr(57, 19), "=>Preis: 2.5    DM ");
}

TEST_F(BasketTest, EscapeAtTheOpenPriceStoresNothing) {
  settings().warenwirtschaft = true;
  for (const char* price : {"\x1b", "2,5\x1b"}) {
    // Escape before or after typing a price both store nothing and leave the stock at 5.
    Sell("3", (std::string("1\r") + price).c_str());
    EXPECT_EQ(BasketCount(), 0) << price;
    EXPECT_EQ(ReadArticle(2).stock, 5) << price;
    EXPECT_FALSE(session().basketNotEmpty) << price;
  }
}

TEST_F(BasketTest, AnOpenPriceOfZeroEndsTheDiscountAtOnce) {
  // Quantity 1 at price 0 takes no discount keys: the line is stored with a total of 0.
  Sell("3", "1\r0\r");
  ASSERT_EQ(BasketCount(), 1);
  EXPECT_EQ(ReadBasketLine(0).lineTotal, 0.0);
}

TEST_F(BasketTest, PromotionMovesTheSoldArticleToTheFront) {
  settings().optimierung = true;
  settings().rabatt = false;
  Sell("3", "1\r1\r");
  EXPECT_EQ(ReadArticle(0).number, "3");
  SearchArticle("#1");
  // After article 3 moves to the front, article 1 is found one place further back.
  EXPECT_EQ(session().currentArticleIndex, 1);
}

TEST_F(BasketTest, TwelveLinesScrollInAWindowOfEleven) {
  std::vector<BasketRecord> lines;
  // The prices are 1 to 12 with quantity 1 each, so the sum is 78.
  for (int i = 1; i <= 12; ++i) lines.push_back(Line(Name30("Art " + std::to_string(i)), i, 1));
  Basket(lines);
  ShowBasket();
  EXPECT_EQ(Row(10).substr(1, 9), "12 Art 12");
  EXPECT_EQ(Row(20).substr(1, 8), "02 Art 2");
  EXPECT_EQ(CellAt(75, 20).ch, 25);
  EXPECT_EQ(CellAt(75, 20).attr & 15, platform::LightRed);
  EXPECT_NEAR(session().saleTotal, 78.0, 1e-9);
  session().basketScroll += 1;
  ShowBasket();
  EXPECT_EQ(Row(10).substr(1, 9), "11 Art 11");
  EXPECT_EQ(Row(20).substr(1, 8), "01 Art 1");
  EXPECT_EQ(CellAt(75, 20).ch, 24);
  // Twelve lines in eleven rows allow a scroll of at most 1, so 6 is set back to 1.
  session().basketScroll += 5;  // clamped to the last window
  ShowBasket();
  EXPECT_EQ(session().basketScroll, 1);
}

TEST_F(BasketTest, BasketRowLayoutAndCancelledLines) {
  // The cancelled line takes no row and adds nothing: 3 x 2.50 + 4.00 = 11.50.
  Basket({Line(Name30("Seife"), 2.5, 3, 7), Line("- Storno -", 0, 0, 0), Line(Name30("Tee"), 4.0, 1, 19)});
  session().partner.salutation = "Frau";
  session().partner.line2 = "Erika Mustermann-Schulze";
  ShowBasket();
  EXPECT_EQ(Row(10).substr(1, 75), "02 " + Name30("Tee") + "     4.00 DM      1 Stk.  16%     4.00 DM ");
  EXPECT_EQ(Row(11).substr(1, 75), "01 " + Name30("Seife") + "     2.50 DM      3 Stk.   7%     7.50 DM ");
  EXPECT_EQ(Row(12), std::string(76, ' '));
  // The customer line is cut after 31 characters.
  EXPECT_EQ(Row(21).substr(0, 31), "KUNDE:Frau Erika Mustermann-Sch");
  // All lines fit, so the arrow cell stays blank.
  EXPECT_EQ(CellAt(75, 20).ch, ' ');
  EXPECT_NEAR(session().saleTotal, 11.5, 1e-9);
}

}  // namespace
}  // namespace verkado::testing
