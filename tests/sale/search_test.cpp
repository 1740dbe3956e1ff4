// The live search and Enter on the entry line.
#include <stdlib.h>

#include "common/customers.h"
#include "common/texts.h"
#include "pos/article_search.h"
#include "pos/basket_entry.h"
#include "pos/checkout.h"
#include "pos/main_loop.h"
#include "pos/shutdown.h"
#include "sale_fixture.h"

namespace verkado::testing {
namespace {

class SearchTest : public SaleTest {
 protected:
  void SetUp() override {
    SaleTest::SetUp();
    FillMaster();
  }
  void FillMaster() {
    Master({Article("4711", Name30("Seife Rose"), 2.5),
            Article("471", Name30("4711 K\x94lnisch Wasser"), 9.9),
            Article("47", Name30("\x8e" "pfel"), 1.2),
            Article("12345", Name30("\x84pfel rot"), 1.5),
            Article("abc", Name30("Zucker"), 0.99)});
  }
};

struct SearchCase {
  const char* text;
  bool barcode;
  const char* found;  // number found, "" for none
};

TEST_F(SearchTest, FindsTheFirstMatchByKindOfSearch) {
  const SearchCase cases[] = {
      {"4711", false, "471"},   // a name search: names beginning with 4711
      {"#4711", false, "4711"}, // "#" searches numbers
      {"#47", false, "4711"},   // numbers match by prefix, first record wins
      {"4711", true, "4711"},   // bar-code mode: numbers without "#"
      {"#4711", true, "471"},   // and names with it
      {"seife", false, "4711"}, // a to z ignore case
      {"\x84pfel", false, "12345"},  // lower-case umlaut matches only itself
      {"#ABC", false, ""},      // numbers keep their case
      {"", false, "4711"},      // an empty key matches record 0
      {"#", false, "4711"},
      {"Birne", false, ""},
  };
  for (const SearchCase& c : cases) {
    settings().barcodemodus = c.barcode;
    SearchArticle(c.text);
    EXPECT_EQ(session().foundNumber, c.found) << "entry '" << c.text << "' barcode " << c.barcode;
  }
}

TEST_F(SearchTest, ShowsTheArticleAndTheCompletionHint) {
  session().entry = "#47";
  SearchArticle(session().entry);
  EXPECT_EQ(Row(7).substr(0, 45), Name30("Seife Rose") + " (Art.Nr.:4711)");
  EXPECT_EQ(CellAt(1, 7).attr >> 4, platform::Magenta);
  EXPECT_EQ(Row(8).substr(22, 6), "#4711 ");
  EXPECT_EQ(CellAt(23, 8).attr & 15, settings().colourInput);  // typed part
  EXPECT_EQ(CellAt(27, 8).attr & 15, settings().colourHint);   // completion
  EXPECT_EQ(session().currentArticle.price, 2.5);
}

// The hint lines up under what was typed: "#" in front exactly when the
// entry has one, in both modes and whatever barcodeautoreturn says.
TEST_F(SearchTest, TheHintLinesUpWithTheTypedText) {
  struct Case {
    bool barcode;
    int autoReturn;
    const char* typed;
    const char* shown;  // entry line from column 23
  } cases[] = {
      {true, 0, "4", "4711 "},             // a number in bar-code mode
      {true, 0, "123", "12345 "},
      {true, 13, "47", "4711 "},
      {true, 0, "#zuc", "#zucker "},       // a name after "#"
      {false, 0, "#47", "#4711 "},
      {false, 13, "#47", "#4711 "},
      {false, 0, "seif", "seife Rose "},
  };
  for (const Case& c : cases) {
    settings().barcodemodus = c.barcode;
    settings().barcodeautoreturn = c.autoReturn;
    platform::headless::PushKeys(std::string(c.typed) + "\t");
    InputCycle();
    EXPECT_EQ(Row(8).substr(22, std::string(c.shown).size()), c.shown) << c.typed << " barcode " << c.barcode;
  }
}

// "#KD" and a number is a customer search, never an article: after "#K" found
// an article by name (bar-code mode) or by number, the Enter of the customer
// entry sells nothing, asks no quantity (F9's 1) and takes no stock.
TEST_F(SearchTest, ACustomerEntrySellsNothingWhateverItsFirstCharactersFound) {
  CustomerRecord c;
  c.number = 1;
  c.salutation = "Herr";
  c.firstName = "Klaus";
  c.lastName = "Hoffmann";
  AppendCustomer(c);
  Master({Article("K1", Name30("Kaffee 500 g"), 4.99), Article("KD7", Name30("KD-Tee"), 2.5)});
  settings().barcodeautoeinzel = true;
  for (const bool barcode : {true, false}) {
    settings().barcodemodus = barcode;
    session().partner = Partner{};
    platform::headless::PushKeys("#KD1\r");
    InputCycle();
    EXPECT_EQ(platform::headless::PendingKeys(), 0u);
    EXPECT_EQ(BasketCount(), 0) << "barcode " << barcode;
    EXPECT_EQ(ReadArticle(0).stock, 10) << "barcode " << barcode;
    EXPECT_EQ(ReadArticle(1).stock, 10) << "barcode " << barcode;
    EXPECT_EQ(session().partner.line2, "Klaus Hoffmann");
  }
}

TEST_F(SearchTest, NamesTheKindOfSearchThatFoundNothing) {
  SearchArticle("#999");
  EXPECT_NE(Row(7).find("Artikelnummer unbekannt. Bitte Eingabe \x81" "berpr\x81" "fen!"), std::string::npos);
  EXPECT_EQ(CellAt(1, 7).attr & 15, platform::Black);
  SearchArticle("Birne");
  EXPECT_EQ(Row(7).find("Artikel unbekannt. Bitte Eingabe \x81" "berpr\x81" "fen!"), 0u);
  EXPECT_EQ(CellAt(1, 7).attr & 15, platform::White);
  EXPECT_EQ(Row(8).substr(0, 22), "Artikelnummer/Artikel:");
}

TEST_F(SearchTest, TheFiftyFifthCharacterIsSearchedInFull) {
  std::string entry(54, 'Z');
  session().entry = entry + "U";
  SearchArticle(session().entry);  // "ZZZ...U" no longer matches "Zucker" nor anything else
  EXPECT_TRUE(session().foundNumber.empty());
  session().entry = "Zucker" + std::string(49, ' ');  // longer than any name
  SearchArticle(session().entry);
  EXPECT_TRUE(session().foundNumber.empty());
  EXPECT_EQ(Row(8).substr(22, 54), session().entry.substr(0, 54));  // the line shows what fits
}

TEST_F(SearchTest, EnterWithoutAFreshMatchReportsProductNotFound) {
  SearchArticle("Birne");
  AcceptArticle();
  EXPECT_EQ(Row(7).find("Produkt nicht gefunden!"), 0u);
  EXPECT_EQ(BasketCount(), 0);
}

TEST_F(SearchTest, EnterWithLiveSearchOffSearchesFirstAndSellsRecordZero) {
  settings().livesuche = false;
  settings().barcodeautoeinzel = true;
  settings().rabatt = false;
  session().entry = "";
  AcceptArticle();
  ASSERT_EQ(BasketCount(), 1);
  EXPECT_EQ(ReadBasketLine(0).name, Name30("Seife Rose"));
  EXPECT_TRUE(session().foundNumber.empty());
}

TEST_F(SearchTest, AnEmptyMasterFindsNothing) {
  ASSERT_TRUE(CreateArticleFile());
  SearchArticle("");
  EXPECT_NE(Row(7).find("Artikel unbekannt"), std::string::npos);
  AcceptArticle();
  EXPECT_EQ(Row(7).find("Produkt nicht gefunden!"), 0u);
}

// The first index a plain scan of the file finds, for comparison with the
// in-memory copy the search uses.
long ScanFile(std::string_view key, bool byNumber) {
  const std::string wanted = byNumber ? std::string(key) : UpperText(key);
  for (int64_t i = 0, n = ArticleCount(); i < n; ++i) {
    const ArticleRecord a = ReadArticle(i);
    const std::string text = byNumber ? a.number : UpperText(a.name);
    if (text.compare(0, wanted.size(), wanted) == 0 && text.size() >= wanted.size()) return static_cast<long>(i);
  }
  return -1;
}

void RenameRecord4() {
  ArticleRecord a = ReadArticle(4);
  a.name = Name30("Honig");
  WriteArticle(4, a);
}
void PromoteRecord4() { PromoteArticle(4); }
void EmptyMaster() { ASSERT_TRUE(CreateArticleFile()); }
void ReopenReplacedMaster() {
  ArticleFile().Close();
  dos::RecordFile other;
  ASSERT_TRUE(other.Create("ABASE.SDB", ArticleRecord::kSize));
  other.Append(Encode(Article("999", Name30("Honig"), 3.0)));
  other.Close();
  ASSERT_TRUE(OpenArticleFile());
}
// The same number of records, so only the reopening tells the files apart.
void ReopenThroughTheEventLog() {
  CloseEventLog();
  dos::RecordFile other;
  ASSERT_TRUE(other.Create("ABASE.SDB", ArticleRecord::kSize));
  for (int i = 0; i < 5; ++i) other.Append(Encode(Article("99" + std::to_string(i), Name30("Honig"), 3.0)));
  other.Close();
  ASSERT_TRUE(OpenEventLog());
}
void SellRecord(const char* entry) {
  settings().barcodeautoeinzel = true;
  settings().rabatt = false;
  SearchArticle(entry);
  AcceptArticle();
}
void SellRecord3WithPromotion() { SellRecord("#12345"); }
void SellRecord0WithoutMove() { SellRecord("#4711"); }  // record 0 never moves
void GiveStockBack() {
  SellRecord("#abc");
  GiveBackBasketStock();
}
void MarkOrder() {
  session().mode = ModeOrder;
  ASSERT_TRUE(InsertBasketLine(Line(Name30("Zucker"), 1.0, 1)));
  ::setenv("VERKADO_LPT1", "printer.out", 1);
  platform::headless::PushKeys("x");  // ends the change display
  Checkout();
  ::unsetenv("VERKADO_LPT1");
}

struct WritePath {
  const char* name;
  void (*write)();
};

TEST_F(SearchTest, EveryWritePathIsSeenByTheNextSearch) {
  const WritePath paths[] = {
      {"WriteArticle", RenameRecord4},
      {"PromoteArticle", PromoteRecord4},
      {"CreateArticleFile", EmptyMaster},
      {"OpenArticleFile", ReopenReplacedMaster},
      {"event log start", ReopenThroughTheEventLog},
      {"sale with promotion", SellRecord3WithPromotion},
      {"sale without a move", SellRecord0WithoutMove},
      {"stock given back", GiveStockBack},
      {"order marked", MarkOrder},
  };
  const char* keys[] = {"#4711", "#47", "#1", "#abc", "#999", "Seife", "\x84pfel", "Zuc", "Hon", "4711", ""};
  for (const WritePath& path : paths) {
    ASSERT_TRUE(CreateArticleFile());
    FillMaster();
    ASSERT_TRUE(StartBasket());
    session() = SessionState{};
    SearchArticle("Zuc");  // the copy is taken before the write
    path.write();
    for (const char* key : keys) {
      const bool byNumber = key[0] == '#';
      const std::string_view k = byNumber ? std::string_view(key + 1) : std::string_view(key);
      EXPECT_EQ(SearchArticleIndex(k, byNumber), ScanFile(k, byNumber)) << path.name << ", key " << key;
    }
    const long zucker = ScanFile("abc", true);
    if (zucker < 0) continue;
    SearchArticle("#abc");
    EXPECT_EQ(session().currentArticle.stock, ReadArticle(zucker).stock) << path.name;
    EXPECT_EQ(session().currentArticle.ordered, ReadArticle(zucker).ordered) << path.name;
  }
}

TEST_F(SearchTest, TheSaleMovesItsArticleToTheFrontOfTheSearch) {
  settings().warenwirtschaft = true;
  SellRecord3WithPromotion();
  EXPECT_EQ(SearchArticleIndex("12345", true), 0);
  EXPECT_EQ(SearchArticleIndex("4711", true), 1);
  EXPECT_EQ(ReadArticle(0).stock, 9);
  GiveBackBasketStock();
  SearchArticle("#12345");
  EXPECT_EQ(session().currentArticle.stock, 10);
}

std::vector<std::string>& customerSearches() {
  static std::vector<std::string> texts;
  return texts;
}
void RecordCustomerSearch(const std::string& number) { customerSearches().push_back(number); }

TEST_F(SearchTest, CustomerEntriesReachTheCustomerSearchEvenWithAutomaticEnter) {
  customerSearches().clear();
  SetCustomerSearch(RecordCustomerSearch);
  settings().barcodemodus = true;
  settings().barcodeautoreturn = 4;
  SearchArticle("#47");
  platform::headless::PushKeys("#KD1001\r");
  InputCycle();  // "#KD1" has four characters but starts with "#": no automatic Enter
  SetCustomerSearch(nullptr);
  EXPECT_EQ(customerSearches(), (std::vector<std::string>{"", "1", "10", "100", "1001"}));
  EXPECT_EQ(session().entry, "#KD1001");
  EXPECT_EQ(BasketCount(), 0);  // the earlier article match was not sold
  EXPECT_EQ(platform::headless::PendingKeys(), 0u);
}

TEST_F(SearchTest, CustomerEntriesAreNotArticleSearches) {
  SearchArticle("#47");
  SearchArticle("#KD1001");
  EXPECT_EQ(session().foundNumber, "");  // nothing an Enter could sell
}

}  // namespace
}  // namespace verkado::testing
