// The article handlers of the price editor, goods receipt and ordering, driven
// through AcceptArticle as the entry line does.
#include "common/basket.h"
#include "pos/article_search.h"
#include "sale_fixture.h"

namespace verkado::testing {
namespace {

using platform::headless::PushKeys;

// Two articles: "Seife" at index 0 and "Tee" at index 1 with number 4711, stock 3, purchase price
// 2.40 and the order mark set. Every handler below works on record 1.
class ModeTest : public SaleTest {
 protected:
  void SetUp() override {
    SaleTest::SetUp();
    ArticleRecord tea = Article("4711", Name30("Tee"), 4.3, 3);
    tea.purchasePrice = 2.4;
    tea.ordered = true;
    Master({Article("1", Name30("Seife"), 2.5), tea});
  }
  // The article found by name on the entry line, then Enter with `keys` queued.
  void Accept(int mode, const char* keys) {
    // goodsReceiptActive follows the mode and priceEditing is cleared, so a call never inherits
    // the flags of the one before.
    SessionState& st = session();
    st.mode = mode;
    st.goodsReceiptActive = mode == ModeGoodsReceipt;
    st.priceEditing = false;
    st.entry = "Tee";
    SearchArticle(st.entry);
    PushKeys(keys);
    AcceptArticle();
    // Every queued key must be used, so a handler that asks fewer questions than the keys answer
    // fails here.
    EXPECT_EQ(platform::headless::PendingKeys(), 0u) << keys;
  }
};

TEST_F(ModeTest, PriceEditorChangesTheRecordFoundAndLogsItsNumber) {
  // The cases run in order on the same record and log, so values carry over: 3.5 is logged once,
  // Escape leaves both unchanged, and 0 adds the second entry.
  const struct { const char* keys; double price; int logged; } cases[] = {
      {"3.5\r", 3.5, 1},
      {"\x1b", 3.5, 1},  // Escape keeps the price and logs nothing
      {"0\r", 0, 2},     // an entered 0 makes an open-price article
  };
  for (const auto& c : cases) {
    Accept(ModePriceEditor, c.keys);
    EXPECT_NEAR(ReadArticle(1).price, c.price, 1e-9) << c.keys;
    const std::string log = ShopLog();
    int entries = 0;
    // Counting starts at the first Preiseditor entry for 4711 and then counts every ";400;" after
    // it.
    for (size_t at = log.find(";400;Preiseditor;4711;"); at != std::string::npos; at = log.find(";400;", at + 1))
      ++entries;
    EXPECT_EQ(entries, c.logged) << c.keys;
    EXPECT_EQ(BasketCount(), 0);
  }
}

TEST_F(ModeTest, GoodsReceiptAddsToStockAndClearsTheOrderMark) {
  Accept(ModeGoodsReceipt, "12\r");
  const ArticleRecord tea = ReadArticle(1);
  EXPECT_EQ(tea.stock, 15);
  EXPECT_FALSE(tea.ordered);
  EXPECT_NE(ShopLog().find(";200;Wareneingang Art.Nr.:4711;15;"), std::string::npos);
  EXPECT_EQ(Row(7).substr(31, 26), "neuer Bestand:15 St\x81" "ck    ");
  EXPECT_EQ(BasketCount(), 0);
  // Neither an entered 0 nor Escape changes the stock of 15 reached above.
  for (const char* keys : {"0\r", "\x1b"}) {
    Accept(ModeGoodsReceipt, keys);
    EXPECT_EQ(ReadArticle(1).stock, 15) << keys;
  }
}

TEST_F(ModeTest, GoodsReceiptHoldsStockAtTheFieldLimit) {
  // 32000 + 1000 would be 33000, but the stock stops at 32767, the largest signed 16-bit value.
  WriteArticle(1, [] { ArticleRecord a = ReadArticle(1); a.stock = 32000; return a; }());
  Accept(ModeGoodsReceipt, "1000\r");
  EXPECT_EQ(ReadArticle(1).stock, 32767);
}

TEST_F(ModeTest, OrderLineTakesThePurchasePriceAndLeavesTheStock) {
  // Five at the purchase price of 2.40 give a line total of 12.00. The sale price of 4.30 is not
  // used, and the stock stays at 3.
  Accept(ModeOrder, "5\r");
  ASSERT_EQ(BasketCount(), 1);
  const BasketRecord line = ReadBasketLine(0);
  EXPECT_NEAR(line.unitPrice, 2.4, 1e-9);
  EXPECT_NEAR(line.lineTotal, 12.0, 1e-9);
  EXPECT_EQ(line.quantity, 5);
  EXPECT_EQ(ReadArticle(1).stock, 3);
  EXPECT_TRUE(session().basketNotEmpty);
  EXPECT_NE(ShopLog().find(";211;Bestellung Art.Nr.:4711;5;"), std::string::npos);
  EXPECT_EQ(Row(10).substr(1, 6), "01 Tee");  // shown like a sale line
  Accept(ModeOrder, "\x1b");
  EXPECT_EQ(BasketCount(), 1);
}

TEST_F(ModeTest, OrderPromptNamesTheStockWithoutABlank) {
  session().mode = ModeOrder;
  session().entry = "Tee";
  SearchArticle("Tee");
  // With no keys queued, the handler throws while it waits at the quantity prompt, so rows 7 and 8
  // still show the prompt.
  EXPECT_THROW(AcceptArticle(), platform::headless::KeysExhausted);
  EXPECT_EQ(Row(7).substr(31, 33), "Noch 3St\x81" "ck - Wieviele Bestellen?");
  EXPECT_EQ(Row(8).substr(60, 16), "Anzahl:     Stk.");
}

}  // namespace
}  // namespace verkado::testing
